#include "app/main_window.h"

#include <algorithm>
#include <cstdio>

#include "app/engine_app.h"
#include "app/window_host.h"
#include "engine/popup_service.h"
#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/ui/ui_host.h"
#include "screens/slot_thumbnails.h"
#include "storage/save_file.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

constexpr const char* kWarning = "警告";
// The sound system's questions (own status 1 and 2).
constexpr const char* kNoAdpcm =
    "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？";
constexpr const char* kNoSoundDevice =
    "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？";
// String 30017.
constexpr const char* kArchiveUnusable = "連結ファイル %s が使用できません。";
constexpr const char* kQuitQuestion = "ゲームを終了しますか？";
constexpr int32_t kConfirmScreen = 3;
constexpr int32_t kConfirmQuit = 1;

}  // namespace

// The engine modals run in the application's nested loop: no idle
// processing (the script and the animations stand still), the audio goes on.
class CMainWnd::ModalLoop final : public plat::ui::ModalLoop {
 public:
  explicit ModalLoop(CMainWnd& w) : w_(w) {}
  bool Run(const std::function<bool()>& done) override {
    w_.ModalLoopStarted();
    return w_.app_.RunModalLoop([this](const plat::Message& m) { w_.HandleModalMessage(m); }, done,
                                [this] { w_.m_ui->Idle(); });
  }

 private:
  CMainWnd& w_;
};

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<EngineFactory> factory)
    : app_(app), ctx_(app.ctx()), factory_(std::move(factory)) {
  if (!factory_) factory_ = std::make_unique<KolvenFactory>(ctx_);
}

// Deletes the engine objects in their order; every pointer may be null when
// the creation stopped early.
CMainWnd::~CMainWnd() {
  ShowShellBars(true);
  if (ctx_.windows.host == m_windowHost.get()) ctx_.windows.host = nullptr;
  if (ctx_.windows.message_host == m_windowHost.get()) ctx_.windows.message_host = nullptr;
  m_script.reset();
  m_settingsSheet.reset();
  m_systemSheets.reset();
  m_layers.reset();
  m_imageArchive.reset();
  if (ctx_.windows.sound == m_panelSound.get()) ctx_.windows.sound = nullptr;
  m_panelSound.reset();
  m_sound.reset();
  m_midi.reset();
  m_midiArchives.reset();
  m_musicArchives.reset();
  m_effectArchives.reset();
  m_voiceArchives.reset();
  m_dataArchives.reset();
  m_movie.reset();
  m_logWindow.reset();
  m_itemPopup.reset();
  for (auto& p : m_textPopups) p.reset();
  m_cursorSet.reset();
  if (m_mixer) m_mixer->Close();
  m_mixer.reset();
  if (m_popupMenu) m_popupMenu->Destroy();
  m_popupMenu.reset();
  m_shellBars.clear();
  m_screenExport.reset();
  m_screens.reset();
  m_saveFile.reset();
  m_ui.reset();
  m_uiLoop.reset();
  if (ctx_.host == this) ctx_.host = nullptr;
}

bool CMainWnd::FullScreen() const { return ctx_.settings.m_fullScreen != 0; }

int32_t CMainWnd::MusicLine() const { return ctx_.profile.bgm_mixer_line; }

IArchiveSet* CMainWnd::archives(ArchiveKind kind) {
  switch (kind) {
    case kArchiveMidi: return m_midiArchives.get();
    case kArchiveMusic: return m_musicArchives.get();
    case kArchiveEffect: return m_effectArchives.get();
    case kArchiveVoice: return m_voiceArchives.get();
    case kArchiveData: return m_dataArchives.get();
    case kArchiveImage: return m_imageArchive.get();
    default: return nullptr;
  }
}

int32_t CMainWnd::Create() {
  plat::Window& w = ctx_.platform->window();
  const AppState& a = ctx_.app;
  if (!w.Create(a.m_titleText, FullScreen(), plat::Point{a.m_windowX, a.m_windowY})) return 0;
  const plat::IconImage& icon = app_.AppIcon();
  w.SetIcon(icon.argb.data(), icon.width, icon.height);
  m_ui = std::make_unique<plat::ui::UiHost>(*ctx_.platform);
  m_ui->SetLanguage(ctx_.language);
  m_uiLoop = std::make_unique<ModalLoop>(*this);
  m_ui->SetModalLoop(m_uiLoop.get());
  m_ui->SetInputFilter([this](plat::Message& m, plat::ui::Modal& top) { return FilterModalInput(m, top); });
  ctx_.host = this;
  if (!OnCreate()) {
    // A refused creation still destroys the window, with its handler.
    OnDestroy();
    w.Destroy();
    ctx_.host = nullptr;
    return 0;
  }
  w.Show();
  CreateWindowObjects();
  RepaintRect(plat::kScreenRect);
  return 1;
}

void CMainWnd::CreateWindowObjects() {
  // The popups are objects only: none gets a window of its own.
  m_itemPopup = factory_->CreateItemPopup();
  for (int32_t i = 0; i < 5; ++i) m_textPopups[static_cast<size_t>(i)] = factory_->CreateTextPopup(i);
  m_logWindow = factory_->CreateLogWindow();
}

bool CMainWnd::OnCreate() {
  plat::Window& w = ctx_.platform->window();
  EngineSettings& s = ctx_.settings;
  if (!BaseCreate()) return false;
  m_created = 1;
  if (!(m_movie = factory_->CreateMoviePlayer(w))) return false;
  if (!(m_midi = factory_->CreateMidiPlayer())) return false;
  if (!(m_mixer = factory_->CreateMixer())) return false;
  if (!CreateSoundSystem()) return false;
  if (ISoundManager* sm = sound()) sm->SetEffectMute(s.m_effectsOn == 0);
  m_mixer->SetVolume(0, 255);
  m_windowHost = std::make_unique<MainWindowHost>(*this);
  ctx_.windows.host = m_windowHost.get();
  ctx_.windows.message_host = m_windowHost.get();
  if (!(m_layers = factory_->CreateLayerManager()) || !m_layers->Init()) return false;
  if (!OpenImageArchive()) return false;
  OpenArchiveSet(m_midiArchives, kArchiveMidi);
  OpenArchiveSet(m_musicArchives, kArchiveMusic);
  OpenArchiveSet(m_effectArchives, kArchiveEffect);
  OpenArchiveSet(m_voiceArchives, kArchiveVoice);
  OpenArchiveSet(m_dataArchives, kArchiveData);
  if (!m_midiArchives || !m_musicArchives || !m_effectArchives || !m_voiceArchives || !m_dataArchives)
    return false;
  if ((m_panelSound = factory_->CreatePanelSound(m_sound.get(), m_effectArchives.get(), m_voiceArchives.get())))
    ctx_.windows.sound = m_panelSound.get();
  if (FullScreen()) w.Show();
  if (!(m_saveFile = factory_->CreateSaveFile())) return false;
  {
    std::optional<std::filesystem::path> p =
        plat::PathForWrite(DataFolderPath(0), ctx_.profile.save_file);
    m_saveFile->Open(p ? *p : DataFolderPath(0) / ctx_.profile.save_file);
  }
  if (!(m_script = factory_->CreateScriptContext()) || !m_script->HasCodeBlock()) return false;
  m_layers->Connect(LayerLinks{m_imageArchive.get(), m_dataArchives.get(), m_saveFile.get(), m_script.get()});
  if (!(m_cursorSet = factory_->CreateCursorSet(w, m_dataArchives.get()))) return false;
  m_cursorSet->SetDefaultCursor(-2);
  if (!(m_popupMenu = factory_->CreatePopupMenu())) return false;
  if (!(m_screens = factory_->CreateScreenManager())) return false;
  m_screens->ConnectHost(this);
  m_screens->Init();
  if (!(m_screenExport = factory_->CreateScreenImageExport())) return false;
  m_screenExport->ConnectData(m_layers.get(), m_imageArchive.get());
  ConnectScript();
  m_systemSheets = factory_->CreateSystemSheets(*this);
  return true;
}

void CMainWnd::ConnectScript() {
  CreateClickAreas();
  ScriptLinks links;
  links.sound = sound();
  links.cursors = m_cursorSet.get();
  links.host = this;
  links.messages = m_layers.get();
  links.layers = m_layers.get();
  links.windows = m_layers.get();
  links.movie = m_movie.get();
  links.save = m_saveFile.get();
  links.graphics = m_layers ? m_layers->graphics() : nullptr;
  links.sound_manager = sound();
  links.soundSystem = m_sound.get();
  links.midi = m_midi.get();
  links.mixer = m_mixer.get();
  links.areas = m_clickAreas.get();
  links.popup_menu = m_popupMenu.get();
  links.screens = m_screens.get();
  IPopupService* popups = factory_->Popups();
  links.popups = popups ? popups->script() : nullptr;
  m_script->Connect(links);
}

bool CMainWnd::CreateSoundSystem() {
  EngineSettings& s = ctx_.settings;
  if (!(m_sound = factory_->CreateSoundSystem(this))) return false;
  uint32_t result = 0;
  uint8_t status = m_sound->Init(&result);
  uint32_t kind = status & 0x0F;
  uint32_t step = status >> 4;
  const char* text = nullptr;
  if (kind == 1) {
    text = kNoAdpcm;
  } else if (kind == 2) {
    s.m_voiceOn = 0;
    s.m_effectsOn = 0;
    if (!m_midi->IsDeviceAvailable()) s.m_musicOn = 0;
    text = kNoSoundDevice;
  }
  if (!text) return true;
  char code[48];
  std::snprintf(code, sizeof code, " ( CODE = %u:%x )", step, result & 0xFFFFu);
  std::string message = Sjis(text) + code;
  return ShowMessageWithCaption(message, Sjis(kWarning), plat::kBoxYesNo) != plat::kAnswerNo;
}

bool CMainWnd::OpenImageArchive() {
  const std::string& base = ctx_.app.m_archiveNames[kArchiveImage];
  if (!(m_imageArchive = factory_->CreateImageArchive())) return false;
  if (OpenSetOf(*m_imageArchive, kArchiveImage, base) && !m_imageArchive->IsEmpty())
    return true;
  ShowMessage(FormatText(Sjis(kArchiveUnusable), base), plat::kBoxOk | plat::kBoxIconStop);
  return false;
}

void CMainWnd::OpenArchiveSet(std::unique_ptr<IArchiveSet>& slot, ArchiveKind kind) {
  slot = factory_->CreateArchiveSet(kind);
  if (slot) OpenSetOf(*slot, kind, ctx_.app.m_archiveNames[static_cast<size_t>(kind)]);
}

bool CMainWnd::OpenSetOf(IArchiveSet& set, ArchiveKind kind, const std::string& base) {
  // The voices have their own data folder; each kind its default extension.
  const size_t folder = kind == kArchiveVoice ? 2 : 1;
  const char* ext = kind == kArchiveImage  ? "GGD"
                    : kind == kArchiveMidi ? "MID"
                    : kind == kArchiveData ? ""
                                           : "ogg";
  return set.Open(ctx_.app.m_dataFolders[folder], base, ext);
}

std::filesystem::path CMainWnd::DataFolderPath(size_t n) const {
  const AppState& a = ctx_.app;
  std::optional<std::filesystem::path> p = plat::ResolveInFolder(a.m_programFolder, a.m_dataFolders[n]);
  return p ? *p : a.m_programFolder;
}

void CMainWnd::OnDestroy() {
  plat::Window& w = ctx_.platform->window();
  ChangeDisplayMode(0, 0);
  if (m_script) m_script->WritePersistentData();
  m_destroying = 1;
  if (m_cursorClip) {
    m_cursorClip.reset();
    w.ClipCursor(plat::Rect{});
  }
  if (m_midi) {
    m_midi->Stop();
    m_midi->ClearCurrentSong();
  }
  if (ISoundManager* sm = sound()) sm->StopChannel(33, false);
  if (m_movie && (m_movie->State() == 1 || m_movie->State() == 2)) {
    m_deactivationMinimizes = 0;
    m_movie->Stop();
  }
  if (m_mixer) {
    m_mixer->RestoreLine(0, 0);
    if (m_mixer->HasLine(1)) m_mixer->RestoreLine(1, 0);
  }
  while (m_fadeThreadRunning.load()) ctx_.platform->clock().Sleep(100);
}

bool CMainWnd::HasWindow() const { return ctx_.platform->window().Exists(); }

bool CMainWnd::IsShownNotMinimized() const {
  const plat::Window& w = ctx_.platform->window();
  return w.Exists() && w.IsVisible() && !w.IsMinimized();
}

void CMainWnd::DestroyWindow() {
  plat::Window& w = ctx_.platform->window();
  if (!w.Exists()) return;
  OnDestroy();
  w.Destroy();
  ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kQuit});
}

void CMainWnd::QuitConfirmed() {
  m_quitting = 1;
  DestroyWindow();
}

void CMainWnd::OnClose() {
  const bool movie_playing = m_movie && m_movie->State() == 1;
  if (!m_quitting && !movie_playing && m_screens) {
    if (m_screens->IsOpen(kConfirmScreen)) return;
    SetConfirmKind(kConfirmScreen, kConfirmQuit);
    if (OpenConfirmScreen(Sjis(kQuitQuestion).c_str(), &CMainWnd::OnQuitConfirmed, reinterpret_cast<uintptr_t>(this)))
      return;
  }
  m_quitting = 1;
  if (m_popupMenu) {
    m_popupMenu->Destroy();
    m_popupMenu.reset();
  }
  DestroyWindow();
}

uint32_t CMainWnd::OnQuitConfirmed(int32_t yes, uintptr_t window) {
  auto* self = reinterpret_cast<CMainWnd*>(window);
  if (!self) return 0;
  if (yes) {
    self->m_quitting = 1;
    self->ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kClose});
  } else if (self->m_script) {
    self->m_script->ArmWaitInput();
  }
  return 1;
}

void CMainWnd::SetConfirmKind(int32_t screen, int32_t kind) {
  if (m_screens) m_screens->SetScreenVariant(screen, kind);
}

bool CMainWnd::OpenConfirmScreen(const char* text, ConfirmCallback callback, uintptr_t argument) {
  return m_screens && m_screens->OpenConfirm(text, callback, argument);
}

bool CMainWnd::IsButtonHeld(int32_t button) const {
  return button >= 0 && button < 3 && m_buttonDown[static_cast<size_t>(button)] != 0;
}

void CMainWnd::SendCommand(uint32_t command) {
  plat::Message m{plat::MsgKind::kCommand};
  m.code = command;
  HandleMessage(m);
}

void CMainWnd::ClearScriptInputState() {
  if (m_script) m_script->ClearInputState();
}

void CMainWnd::ScreenStackOverflow() {
  if (m_script) m_script->StopOnStackOverflow();
}

void CMainWnd::HandleMessage(const plat::Message& m) {
  using K = plat::MsgKind;
  // The mouse, the keys and the commands (app/input_routing.cpp).
  if (RouteInput(m)) return;
  switch (m.kind) {
    case K::kAppDeactivate:
      OnActivateApp(false);
      break;
    case K::kAppActivate:
      OnActivateApp(true);
      break;
    case K::kWindowActivate:
      OnActivate(m.param != 0);
      break;
    case K::kMinimized:
      OnSize(true);
      break;
    case K::kRestored:
      OnSize(false);
      break;
    case K::kMoved:
      OnMove(m.x, m.y);
      break;
    case K::kPrivate:
      OnPrivateMessage(m.code, m.wparam, m.lparam);
      break;
    case K::kRaise: {
      plat::Window& w = ctx_.platform->window();
      if (w.IsMinimized()) w.Restore();
      w.Raise();
      break;
    }
    case K::kClose:
      OnClose();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Display modes. The display itself is never switched (full screen is the
// desktop's mode with the picture scaled); the desktop shell's stand-ins keep
// the order of the calls around the window's own changes.

int32_t CMainWnd::ChangeDisplayMode(int32_t full, int32_t force) {
  plat::Platform& p = *ctx_.platform;
  if ((full == m_displayMode && force != 1) || !m_created || !p.window().Exists()) return 0;
  plat::DesktopShell& desk = p.desktop();
  int32_t result;
  if (full) {
    desk.RememberOtherWindows();
    result = desk.SwitchToMode(app_.m_fullScreenMode);
  } else {
    result = desk.SwitchToRegistryMode();
    desk.RestoreOtherWindows();
  }
  p.clock().Sleep(30);
  if (result == 0) ShowTaskbar(!full, true);
  m_displayMode = full ? 1 : 0;
  return result;
}

void CMainWnd::SetDisplayMode(int32_t mode, int32_t force) {
  plat::Platform& p = *ctx_.platform;
  plat::Window& w = p.window();
  uint8_t right = m_rightButtonActive;
  m_rightButtonActive = 0;
  if (mode == 1) {
    ctx_.settings.m_fullScreen = 1;
    ChangeDisplayMode(1, force);
    w.SetFullScreen(true);
    w.SetTopmost(true);
    ShowTaskbar(false, true);
    p.desktop().SetWorkArea(plat::kScreenRect);
  } else {
    ctx_.settings.m_fullScreen = 0;
    ChangeDisplayMode(0, force);
    p.desktop().SwitchToRegistryMode();
    w.SetFullScreen(false);
    ShowTaskbar(true, true);
    w.SetTopmost(false);
    w.Move(plat::Point{ctx_.app.m_windowX, ctx_.app.m_windowY});
    p.desktop().RestoreWorkArea();
  }
  // The confinement is kept in client coordinates, so it only needs applying again.
  if (m_cursorClip) w.ClipCursor(*m_cursorClip);
  RepaintRect(plat::kScreenRect);
  m_rightButtonActive = right;
}

void CMainWnd::ShowTaskbar(bool show, bool also_bars) {
  plat::DesktopShell& desk = ctx_.platform->desktop();
  bool found = desk.FindTaskbar();
  if (found) {
    desk.PlaceTaskbar(show);
    desk.ShowTaskbarWindow(show);
  }
  if (also_bars) ShowShellBars(show);
  if (found) desk.NotifyTaskbarMoved();
}

void CMainWnd::ShowShellBars(bool show) {
  plat::DesktopShell& desk = ctx_.platform->desktop();
  if (!show) {
    if (m_shellBars.empty()) m_shellBars = desk.FindShellBars();
    for (uint32_t h : m_shellBars) desk.PlaceShellBar(h, false);
  } else {
    for (uint32_t h : m_shellBars) desk.PlaceShellBar(h, true);
    m_shellBars.clear();
  }
}

void CMainWnd::PlaceWindow() {
  plat::Window& w = ctx_.platform->window();
  if (FullScreen()) {
    w.SetFullScreen(true);
    w.SetTopmost(true);
  } else {
    w.SetFullScreen(false);
    w.SetTopmost(false);
    w.Move(plat::Point{ctx_.app.m_windowX, ctx_.app.m_windowY});
  }
}

// ---------------------------------------------------------------------------
// Activation.

bool CMainWnd::IsActiveWindow() const { return ctx_.platform->window().HasFocus(); }

void CMainWnd::OnActivateApp(bool active) {
  if (!active) {
    m_active = 0;
    m_screenCursorDone = 0;
    m_activationPending = 0;
    HandleActivation(false);
    PauseOrResume(false);
    m_buttonDown = {};
  } else {
    m_active = 1;
    m_activationPending = 1;
  }
}

void CMainWnd::OnActivate(bool active) {
  if (!active) {
    m_windowActive = 0;
    return;
  }
  m_windowActive = 1;
  if (m_activationPending && !ctx_.platform->window().IsMinimized()) {
    HandleActivation(true);
    PauseOrResume(true);
    m_activationPending = 0;
    m_windowActive = 0;
  }
}

void CMainWnd::HandleActivation(bool active) {
  plat::Window& w = ctx_.platform->window();
  if (!active) {
    if (FullScreen() && m_deactivationMinimizes) {
      auto remember = [this](size_t i, const IPopupWindow* p) {
        if (!p || !p->HasWindow() || !m_savedPopupRects[i].Empty()) return;
        m_savedPopupRects[i] = p->ScreenRect();
        m_savedPopupVisible[i] = p->IsVisible();
      };
      for (size_t i = 0; i < 5; ++i) remember(i, m_textPopups[i].get());
      remember(5, m_itemPopup.get());
      if (!m_modal) {
        ChangeDisplayMode(0, 0);
        if (w.IsVisible()) w.Minimize();
      }
      if (!IsActiveWindow()) ShowTaskbar(true, true);
    }
    m_deactivationMinimizes = 1;
    return;
  }
  if (FullScreen()) {
    ShowTaskbar(false, true);
    ChangeDisplayMode(1, 0);
  }
}

void CMainWnd::PauseOrResume(bool resume) {
  plat::Platform& p = *ctx_.platform;
  if (!resume) {
    m_wasPaused = 1;
    if (!m_enabled) return;
    m_mediaResumed = 0;
    if (m_midi) m_midi->SetPaused(1);
    if (m_movie) m_movie->Pause();
    if (m_mixer) {
      m_mixer->RestoreLine(0, 0);
      if (m_mixer->HasLine(MusicLine())) m_mixer->RestoreLine(MusicLine(), 0);
    }
    if (m_itemPopup) m_itemPopup->ClearHighlights();
    p.window().ClipCursor(plat::Rect{});
    if (m_script) m_script->PausePlayTimer(true);
    return;
  }
  // The first activation at start is not a return: nothing was paused, so
  // the sound has nothing to settle and the first music starts at once.
  if (m_wasPaused) m_reactivated = 1;
  if (!p.KeyHeld(plat::kVkControl)) ToggleSkipMode(-1);
  if (!p.KeyHeld(plat::kVkShift) && m_script) m_script->SetShiftHeldSkip(0);
  if (m_mediaResumed) return;
  m_mediaResumed = 1;
  if (m_active && m_mixer) {
    m_mixer->SetVolume(0, 255);
    if (m_mixer->HasLine(MusicLine())) {
      m_mixer->ReadVolume(MusicLine());
      m_mixer->SetVolume(MusicLine(), ctx_.settings.m_musicVolume);
    }
  }
  if (m_midi) m_midi->SetPaused(0);
  if (m_movie && m_movie->State() == 2) m_movie->Resume();
  if (m_cursorClip) p.window().ClipCursor(*m_cursorClip);
  if (m_script) m_script->PausePlayTimer(false);
}

void CMainWnd::ResumeMedia(bool play_again) {
  m_mediaResumed = 1;
  if (m_mixer) {
    m_mixer->SetVolume(0, 255);
    if (m_mixer->HasLine(MusicLine())) m_mixer->SetVolume(MusicLine(), ctx_.settings.m_musicVolume);
  }
  if (m_midi) m_midi->SetPaused(0);
  if (play_again && m_movie && m_movie->State() == 2) m_movie->Play();
}

void CMainWnd::OnSize(bool minimized) {
  bool was_minimized = m_minimized != 0;
  m_minimized = minimized ? 1 : 0;
  m_sized = 1;
  if (m_activationPending && m_windowActive) {
    // The window was activated while minimised; its activation is completed
    // now that it is back, media included.
    HandleActivation(true);
    if (!minimized) {
      PauseOrResume(true);
      m_activationPending = 0;
      m_windowActive = 0;
    }
  }
  if (minimized) return;
  if (!m_active || (was_minimized && m_displayMode != 1)) {
    if (FullScreen()) ChangeDisplayMode(1, 0);
    ResumeMedia(true);
    m_active = 1;
    if (m_cursorClip) ctx_.platform->window().ClipCursor(*m_cursorClip);
    if (m_script) m_script->PausePlayTimer(false);
  }
  PlaceWindow();
}

void CMainWnd::OnMove(int32_t x, int32_t y) {
  const plat::Window& w = ctx_.platform->window();
  if (!FullScreen() && m_active && !w.IsMinimized() && !w.IsTopmost()) {
    ctx_.app.m_windowX = x;
    ctx_.app.m_windowY = y;
  }
}

// ---------------------------------------------------------------------------
// Private messages, painting, message boxes.

void CMainWnd::OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) {
  switch (code) {
    case kMsgThreadPriority:
      SetMainThreadPriority(static_cast<int32_t>(wparam));
      break;
    case kMsgStreamStopped:
      if (ISoundManager* sm = sound()) sm->StopChannel(33, false);
      if (m_script) m_script->SetChannelState(33, 0);
      break;
    case kMsgMovieEvent: {
      if (!IsShownNotMinimized() || !m_movie || m_movie->State() != 1) break;
      int32_t r = m_movie->HandleEvents();
      if (r == 1) {
        ctx_.platform->clock().Sleep(200);
        r = m_movie->HandleEvents();
      }
      if (r != 2) break;
      EndMovie(m_script && m_script->GetWaitState() == 243);
      break;
    }
    case kMsgScreenImage:
    {
      if (m_screenRequests.empty()) break;
      ScreenImageRequest request = m_screenRequests.front();
      m_screenRequests.pop_front();
      // Nothing is saved once the program quits or the script has ended.
      if (m_quitting || (m_script && m_script->HasEnded())) break;
      if (m_screenExport) m_screenExport->HandleRequest(request);
      break;
    }
    default:
      break;
  }
}

bool CMainWnd::SetMainThreadPriority(int32_t level) { return ctx_.platform->SetCurrentThreadPriority(level); }

void CMainWnd::OnPaint(const plat::Rect* area) {
  plat::Window& w = ctx_.platform->window();
  if (m_screens && m_screens->IsAnyScreenOpen()) {
    m_screens->PaintBackBuffer(w, area);
  } else if (m_layers) {
    m_layers->Paint(w, area);
  }
  // The popups' overlay windows and an engine modal stay over what the game repainted.
  if (IPopupService* popups = factory_->Popups()) popups->GamePainted(area ? *area : plat::kScreenRect);
  if (m_ui && m_ui->Active()) m_ui->GamePainted(area ? *area : plat::kScreenRect);
}

void CMainWnd::PaintLayers(const plat::Rect* area) {
  if (m_layers) m_layers->Paint(ctx_.platform->window(), area);
}

void CMainWnd::RepaintRect(const plat::Rect& area) {
  if (area.Empty()) return;
  OnPaint(&area);
}

int32_t CMainWnd::ShowMessage(std::string_view text, uint32_t flags) {
  return ShowMessageWithCaption(text, ctx_.app.m_titleText, flags);
}

template <class F>
int32_t CMainWnd::AsModal(F run) {
  uint8_t right = m_rightButtonActive;
  uint8_t modal = m_modal;
  bool enabled = m_enabled;
  m_rightButtonActive = 0;
  m_modal = 1;
  m_enabled = false;
  int32_t r = run();
  m_enabled = enabled;
  m_modal = modal;
  m_rightButtonActive = right;
  return r;
}

// Once the window is up (and seen), boxes are drawn over the game in it;
// before, the platform's box stands in (which reaches the player too).
int32_t CMainWnd::ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) {
  const plat::Window& w = ctx_.platform->window();
  bool overlay = m_ui && w.Exists() && w.IsVisible() && ctx_.platform->WindowsSeen();
  return AsModal([&] {
    return overlay ? m_ui->ShowMessageBox(text, caption, flags) : ctx_.platform->ShowMessageBox(text, caption, flags);
  });
}

int32_t CMainWnd::RunModalDialog(plat::ui::Dialog& dialog) {
  if (!m_ui || !HasWindow()) return -1;
  return AsModal([&] { return m_ui->DoModal(dialog); });
}

int32_t CMainWnd::TrackPopupMenu(plat::ui::Menu& menu, plat::Point at, bool post_command) {
  if (!m_ui || !HasWindow()) return 0;
  int32_t command = m_ui->TrackMenu(menu, at);
  if (command != 0 && post_command)
    ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kCommand, static_cast<uint32_t>(command)});
  return command;
}

void CMainWnd::HandleModalMessage(const plat::Message& m) {
  if (m_ui && plat::ui::UiHost::IsModalInput(m)) {
    m_ui->HandleMessage(m);
    return;
  }
  HandleMessage(m);
}

// ---------------------------------------------------------------------------
// Save-file helpers and small services.

std::string CMainWnd::GetSaveFilePath() const { return ctx_.app.m_dataFolders[0] + ctx_.profile.save_file; }

uint32_t CMainWnd::SaveSlotSize(bool all) const {
  uint32_t flags = m_script ? m_script->FlagCount() : 0;
  uint32_t vars = m_script ? m_script->VariableCount() : 0;
  const SaveLayout layout = SaveLayout::Of(ctx_.profile);
  const uint32_t one = static_cast<uint32_t>(layout.SlotSize((flags + 7) / 8, vars));
  return all ? one * layout.slots : one;
}

uint32_t CMainWnd::GetSaveDataOffset(bool from_header) const {
  if (!from_header) return 4;
  return m_saveFile ? m_saveFile->HeaderFirstField() : 0;
}

void CMainWnd::Reactivate(int32_t mode) {
  if (m_layers) m_layers->HideAllMessageWindows(mode == 2);
  ctx_.platform->window().Raise();
}

int32_t CMainWnd::GetMessageWindowsState() { return m_layers ? m_layers->GetMessageWindowsState() : 0; }

void CMainWnd::KeepPropertySheetOnTop() {
  ISettingsSheet* sheet = m_settingsSheet.get();
  if (!sheet && m_systemSheets) sheet = m_systemSheets->OpenSettingsSheet();
  if (sheet) sheet->KeepOnTop();
}

void CMainWnd::SetCursorClip(const std::optional<plat::Rect>& area) {
  m_cursorClip = area;
  ctx_.platform->window().ClipCursor(area ? *area : plat::Rect{});
}

// ---------------------------------------------------------------------------
// What the script asks of the window.

uint32_t CMainWnd::JoystickButtons() { return m_screens ? m_screens->JoystickButtons() : 0; }

void CMainWnd::ClearInputBytes() {
  m_buttonDown[0] = 0;
  m_enterHeld = 0;
  m_quickPress = 0;
}

bool CMainWnd::IsSystemScreenOpen() { return m_screens && m_screens->IsAnyScreenOpen(); }

void CMainWnd::CommitScreens() {
  if (m_screens) m_screens->CommitAll();
}

void CMainWnd::SetMessageWindowsPointer(const plat::Point* point) {
  if (m_layers) m_layers->SetMessageWindowsPointer(point);
}

void CMainWnd::ReadSlotThumbnails(CSurface& strip) {
  ReadThumbnailStrip(m_saveFile.get(), SaveLayout::Of(ctx_.profile), strip);
}

bool CMainWnd::IsMidiFading() { return m_midi && m_midi->IsFading(); }

bool CMainWnd::IsMidiDeviceOpen() { return m_midi && m_midi->IsDeviceAvailable(); }

void CMainWnd::SetScreenVariant(int32_t n, int32_t value) {
  if (m_screens) m_screens->SetScreenVariant(n, value);
}

void CMainWnd::SetScreenString(int32_t n, int32_t i, const std::string& text) {
  if (m_screens) m_screens->SetScreenString(n, i, text);
}

void CMainWnd::SetTextPopupValue(uint8_t value) {
  for (auto& p : m_textPopups)
    if (p) p->SetValueByte(value);
}

void CMainWnd::SetMenuEnable(MenuEnable item, bool on) {
  if (item >= 0 && static_cast<size_t>(item) < m_menuEnables.size())
    m_menuEnables[static_cast<size_t>(item)] = on ? 1 : 0;
}

int32_t CMainWnd::RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  plat::Platform& p = *ctx_.platform;
  plat::Window& w = p.window();
  const bool full = FullScreen();
  ProgramMixerLevels levels;
  if (!full) {
    w.Hide();
  } else {
    m_modal = 1;
    KeepMixerLevels(levels);
  }
  // The sound device stays ours: the channels keep what they hold and are
  // only silent while the program runs.
  ISoundManager* sm = sound();
  if (sm) sm->SetOutputPaused(true);
  int code = -1;
  const pid_t pid = p.processes().Start(program, args, ctx_.app.m_programFolder);
  if (pid >= 0) {
    bool ended = false;
    code = 0;
    // Waits of 30 ms for the program, the window's messages handled between
    // them; a quit stops the waiting (the program goes on by itself).
    app_.RunModalLoop([this](const plat::Message& m) { HandleMessage(m); },
                      [&] {
                        if (!ended) ended = p.WaitForChild(pid, 30, &code);
                        return ended;
                      });
  }
  if (sm) sm->SetOutputPaused(false);
  if (!w.Exists()) return pid >= 0 ? code : -1;
  if (full) RestoreMixerLevels(levels);
  if (full) m_modal = 0;
  SetDisplayMode(full ? 1 : 0, 0);
  w.Show();
  RepaintRect(plat::kScreenRect);
  w.Raise();
  if (!full) {
    w.SetTopmost(true);
    w.SetTopmost(false);
  }
  return pid >= 0 ? code : -1;
}

void CMainWnd::KeepMixerLevels(ProgramMixerLevels& levels) {
  for (int32_t line = 0; line < 2; ++line) {
    if (!m_mixer || !m_mixer->HasLine(line)) continue;
    levels.volumes[static_cast<size_t>(line)] = m_mixer->ReadVolume(line);
    levels.kept[static_cast<size_t>(line)] = true;
  }
}

void CMainWnd::RestoreMixerLevels(const ProgramMixerLevels& levels) {
  for (int32_t line = 0; line < 2; ++line)
    if (levels.kept[static_cast<size_t>(line)]) m_mixer->SetVolume(line, levels.volumes[static_cast<size_t>(line)]);
}

void CMainWnd::OpenWithDesktop(const std::string& target) {
  ctx_.platform->processes().OpenWithDesktop(target);
  ctx_.platform->window().Raise();
}

uint32_t CMainWnd::NativeWindowId() { return ctx_.platform->window().NativeId(); }

bool CMainWnd::ReopenArchiveSet(ArchiveKind kind, std::string_view base) {
  IArchiveSet* set = archives(kind);
  if (!set) return false;
  // The set is opened anew in place: the objects that read from it keep it.
  OpenSetOf(*set, kind, std::string(base));
  return !set->IsEmpty();
}

void CMainWnd::BringToTop() { ctx_.platform->window().Raise(); }

void CMainWnd::RequestScreenImage(const ScreenImageRequest& request) {
  m_screenRequests.push_back(request);
  plat::Message m{plat::MsgKind::kPrivate};
  m.code = kMsgScreenImage;
  m.wparam = request.value;
  ctx_.platform->queue().Post(m);
}

IDataSet* CMainWnd::FindSoundFile(IDataSet* set, std::string_view name, bool quiet) {
  std::string file = ctx_.profile.wav_names_as_ogg ? WavNameAsOgg(name) : std::string(name);
  if (!set || !set->OpenFile(file, quiet)) return nullptr;
  return set;
}

IDataSet* CMainWnd::FindSeFile(std::string_view name, bool quiet) {
  return FindSoundFile(m_effectArchives.get(), name, quiet);
}

IDataSet* CMainWnd::FindVoiceFile(std::string_view name, bool quiet) {
  return FindSoundFile(m_voiceArchives.get(), name, quiet);
}

IDataSet* CMainWnd::FindBgmFile(std::string_view name, bool quiet) {
  return FindSoundFile(m_musicArchives.get(), name, quiet);
}

std::unique_ptr<IEntryStream> CMainWnd::OpenBgmStreamFile(std::string_view name) {
  if (!m_musicArchives) return nullptr;
  std::string file = ctx_.profile.wav_names_as_ogg ? WavNameAsOgg(name) : std::string(name);
  // The set's default extension, as its own lookups add it.
  if (file.find('.') == std::string::npos) file += ".ogg";
  return m_musicArchives->Locate(file);
}

void CMainWnd::SetChannelState(int32_t channel, uint8_t state) {
  if (m_script) m_script->SetChannelState(channel, state);
}

// ---------------------------------------------------------------------------
// Idle ticks.

void CMainWnd::FrameTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  if (!ctx_.platform->PointerInClient()) {
    m_buttonDown = {};
    if (ctx_.keyboard) ctx_.keyboard->ClearDownAndUp();
  }
}

bool CMainWnd::StepAnimation(uint32_t now) {
  if (!IsShownNotMinimized() || !m_layers) return false;
  return m_layers->RunGsf(now);
}

void CMainWnd::SlowTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  ISoundManager* sound_ = sound();
  IScriptContext* script_ = m_script.get();
  if (m_layers) m_layers->UpdateScrollAndShake(now);
  if (sound_ && script_) {
    sound_->UpdateFades(now);
    if (!sound_->IsChannelPlaying(33)) script_->SetChannelState(33, 0);
    int32_t waited = script_->GetWaitedSeChannel();
    bool ended = false;
    for (int32_t c = 0; c < 32; ++c) {
      if (sound_->IsChannelPlaying(c)) continue;
      if (script_->GetChannelState(c) == 4) {
        script_->SetChannelState(c, 0);
        ended = true;
        sound_->StopChannel(c, true);
      }
      if (c == waited) {
        script_->ClearWaitedSeChannel();
        waited = -1;
        FinishScriptInstruction();
      }
    }
    if (script_->GetVoiceState()) ended = CheckVoiceEnd();
    if (ended) UpdateWaitCursor();
  }
  if (m_musicStopPending == 1 && !m_fadeThreadRunning.load() && script_) {
    uint8_t kind = script_->GetMusicKind();
    if (kind == 1 && m_midi && m_midi->IsPlaying()) {
      m_midi->Stop();
    } else if (kind == 2 && sound_ && sound_->IsChannelPlaying(33)) {
      sound_->StopChannel(33, true);
    } else {
      FinishScriptInstruction();
      m_musicStopPending = 0;
      m_rightButtonActive = m_savedRightButton;
    }
  }
  if (m_active) {
    if (!m_screenCursorDone) {
      if (m_screens && m_screens->IsAnyScreenOpen()) m_screens->RestoreTopScreenCursor();
      m_screenCursorDone = 1;
    }
    if (m_screens) m_screens->Step(ctx_.app.GameClock());
    if (m_layers) m_layers->UpdateMessageWindows();
  }
}

uint32_t CMainWnd::IdleDue(uint32_t now) {
  if (!IsShownNotMinimized()) return kIdleNothingDue;
  if (m_musicStopPending == 1 || !m_screenCursorDone || (m_movie && m_movie->State() == 1)) return kIdleEveryCall;
  uint32_t due = kIdleNothingDue;
  // The message windows and screens run on the game clock, which moves with
  // the clock while the window is active.
  if (m_layers) due = std::min(due, m_layers->IdleDue(now - ctx_.app.m_pausedTime));
  if (ISoundManager* s = sound()) due = std::min(due, s->IdleDue());
  if (m_screens) due = std::min(due, m_screens->IdleDue());
  if (m_script) due = std::min(due, m_script->IdleDue(now));
  return due;
}

bool CMainWnd::PointerCheckHasWork() const {
  if (!IsShownNotMinimized() || ctx_.platform->input().PointerInClient()) return false;
  auto any = [](const CKeyboardState::Bits& b) {
    for (uint32_t w : b)
      if (w) return true;
    return false;
  };
  const CKeyboardState* kb = ctx_.keyboard;
  return m_buttonDown[0] || m_buttonDown[1] || m_buttonDown[2] || (kb && (any(kb->m_down) || any(kb->m_up)));
}

bool CMainWnd::CheckVoiceEnd() {
  ISoundManager* sm = sound();
  if (!sm || !m_script || sm->IsChannelPlaying(32)) return false;
  m_script->SetChannelState(32, 1);
  if (m_script->GetVoiceState() == 2) FinishScriptInstruction();
  m_script->SetVoiceState(0);
  return true;
}

void CMainWnd::UpdateWaitCursor() {
  if (!m_cursorSet) return;
  if (m_layers && m_layers->IsMessageWindowWaitingForClick()) m_cursorSet->SetOverrideCursor(0);
  else m_cursorSet->ClearOverrideCursor();
}

void CMainWnd::FinishScriptInstruction() {
  if (m_script) m_script->EndWait();
}

void CMainWnd::EndMovie(bool finish_instruction) {
  m_deactivationMinimizes = 0;
  m_movie->Stop();
  if (m_cursorSet) m_cursorSet->ClearOverrideCursor();
  if (finish_instruction) FinishScriptInstruction();
  plat::Window& w = ctx_.platform->window();
  w.Raise();
  if (FullScreen()) w.SetTopmost(true);
}

}  // namespace engine
