/*
 * Carries the part of a main window that the programs share: it creates the window, follows
 * activation, size and display-mode changes, paints, and runs modals and other programs. Messages
 * enter through HandleMessage, which passes them to the handlers; while an engine modal runs they
 * pass HandleModalMessage first, which diverts the modal's input. Activation has two halves:
 * OnActivateApp marks it pending, then OnActivate or OnSize completes it, with
 * m_activationPending, m_windowActive and m_displayMode carrying the state between them. The
 * engine objects may be null at many points, so the small forwarding methods test them and fall
 * back to false, 0 or nothing.
 */
#include "app/main_window_base.h"

#include <algorithm>
#include <cstdio>
#include <optional>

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

// String 30017.
constexpr const char* kArchiveUnusable = "連結ファイル %s が使用できません。";

}  // namespace

// The engine modals run in the application's nested loop: no idle
// processing (the script and the animations stand still), the audio goes on.
class CMainWndBase::ModalLoop final : public plat::ui::ModalLoop {
 public:
  explicit ModalLoop(CMainWndBase& w) : w_(w) {}
  // Runs until done() holds, passing messages to HandleModalMessage and giving the overlay its
  // idle time. ModalLoopStarted goes first, so the input filter's state belongs to this modal
  // before its first message arrives.
  bool Run(const std::function<bool()>& done) override {
    w_.ModalLoopStarted();
    return w_.app_.RunModalLoop([this](const plat::Message& m) { w_.HandleModalMessage(m); }, done,
                                [this] { w_.m_ui->Idle(); }, CEngineApp::ModalWake::kOnMessage);
  }

 private:
  CMainWndBase& w_;
};

// Takes the start values from the profile and makes no engine object yet: the window and the
// overlay come in Create, the rest from OnCreate.
CMainWndBase::CMainWndBase(CEngineApp& app, std::unique_ptr<EngineFactory> factory)
    : app_(app), ctx_(app.ctx()), factory_(std::move(factory)) {
  const ProgramProfile& p = ctx_.profile;
  m_backlogAllowed = p.start_backlog_allowed;
  m_menuEnables[kMenuEnableLoad] = p.start_load_enabled;
  m_menuEnables[kMenuEnableSave] = p.start_save_enabled;
}

// What the program's window has not deleted goes in the shared order; every
// pointer may be null when the creation stopped early.
CMainWndBase::~CMainWndBase() {
  // Shell bars still hidden for full screen are put back; with none remembered this does nothing.
  ShowShellBars(true);
  // The context's entries are cleared when they still point at this window's host, so a host
  // registered by someone else stays in place.
  if (ctx_.windows.host == m_windowHost.get()) ctx_.windows.host = nullptr;
  if (ctx_.windows.message_host == m_windowHost.get()) ctx_.windows.message_host = nullptr;
  // The script goes first because ConnectScript gave it raw pointers to the layers, the movie, the
  // mixer and others released below.
  m_script.reset();
  m_layers.reset();
  m_imageArchive.reset();
  m_sound.reset();
  m_movie.reset();
  m_cursorSet.reset();
  if (m_mixer) m_mixer->Close();
  m_mixer.reset();
  m_shellBars.clear();
  m_screens.reset();
  m_saveFile.reset();
  // The overlay was given the modal loop as a raw pointer, so it goes before the loop.
  m_ui.reset();
  m_uiLoop.reset();
  if (ctx_.host == this) ctx_.host = nullptr;
}

bool CMainWndBase::FullScreen() const { return ctx_.settings.m_fullScreen != 0; }

int32_t CMainWndBase::MusicLine() const { return ctx_.profile.bgm_mixer_line; }

IArchiveSet* CMainWndBase::archives(ArchiveKind kind) {
  switch (kind) {
    case kArchiveImage: return m_imageArchive.get();
    default: return nullptr;
  }
}

// Returns 1 with the window shown and painted, or 0. The order matters: the overlay and its loop
// exist before OnCreate, so a message box can already be asked for while the engine objects are
// being built.
int32_t CMainWndBase::Create() {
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
  // Set before OnCreate, so that objects built there find their host in the context; a refused
  // creation clears it again.
  ctx_.host = this;
  if (!OnCreate()) {
    // A refused creation still destroys the window, with its handler.
    OnDestroy();
    w.Destroy();
    ctx_.host = nullptr;
    return 0;
  }
  w.Show();
  // Runs after Show, so what the program makes here can count on a visible window.
  CreateWindowObjects();
  RepaintRect(plat::kScreenRect);
  return 1;
}

// Called once the engine objects exist: m_script is used without a test, while other objects may
// be null and are passed on as null. The links are plain pointers, so ownership stays with this
// window, and an object replaced later would need connecting again. The click areas are made first
// because their pointer is among the links.
void CMainWndBase::ConnectScript() {
  CreateClickAreas();
  ScriptLinks links;
  links.sound = sound();
  links.cursors = m_cursorSet.get();
  links.host = this;
  // The layer manager fills three roles for the script: messages, layers and windows.
  links.messages = m_layers.get();
  links.layers = m_layers.get();
  links.windows = m_layers.get();
  links.movie = m_movie.get();
  links.save = m_saveFile.get();
  links.graphics = m_layers ? m_layers->graphics() : nullptr;
  links.sound_manager = sound();
  links.soundSystem = m_sound.get();
  links.midi = midi();
  links.mixer = m_mixer.get();
  links.areas = m_clickAreas.get();
  links.screens = m_screens.get();
  IPopupService* popups = factory_->Popups();
  links.popups = popups ? popups->script() : nullptr;
  LinkProgramObjects(links);
  m_script->Connect(links);
}

// Succeeds when the set opens and holds at least one archive. A set that opens but is empty counts
// as a failure and brings the same message, which names the archive's base name.
bool CMainWndBase::OpenImageArchive() {
  const std::string& base = ctx_.app.m_archiveNames[kArchiveImage];
  if (!(m_imageArchive = factory_->CreateImageArchive())) return false;
  if (OpenSetOf(*m_imageArchive, kArchiveImage, base) && !m_imageArchive->IsEmpty())
    return true;
  ShowMessage(FormatText(Sjis(kArchiveUnusable), base), plat::kBoxOk | plat::kBoxIconStop);
  return false;
}

bool CMainWndBase::OpenSetOf(IArchiveSet& set, ArchiveKind kind, const std::string& base) {
  // The voices have their own data folder; each kind its default extension.
  const size_t folder = kind == kArchiveVoice ? 2 : 1;
  const std::string& ext = ctx_.profile.archive_extensions[static_cast<size_t>(kind)];
  return set.Open(ctx_.app.m_dataFolders[folder], base, ext.c_str());
}

std::filesystem::path CMainWndBase::DataFolderPath(size_t n) const {
  const AppState& a = ctx_.app;
  std::optional<std::filesystem::path> p = plat::ResolveInFolder(a.m_programFolder, a.m_dataFolders[n]);
  return p ? *p : a.m_programFolder;
}

bool CMainWndBase::HasWindow() const { return ctx_.platform->window().Exists(); }

bool CMainWndBase::IsShownNotMinimized() const {
  const plat::Window& w = ctx_.platform->window();
  return w.Exists() && w.IsVisible() && !w.IsMinimized();
}

// OnDestroy runs while the window still exists, and kQuit is posted last, so the message loop ends
// after the teardown. A second call finds no window and returns, so neither step happens twice.
void CMainWndBase::DestroyWindow() {
  plat::Window& w = ctx_.platform->window();
  if (!w.Exists()) return;
  OnDestroy();
  w.Destroy();
  ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kQuit});
}

void CMainWndBase::QuitConfirmed() {
  // Set before the teardown, so that IsClosing and IsQuitting already answer true to whatever
  // OnDestroy calls.
  m_quitting = 1;
  DestroyWindow();
}

// `window` carries the CMainWndBase pointer as an integer, and null gives 0. On yes the close is
// posted instead of done here, so the confirmation screen that called back can finish before the
// window goes. On no the script is set to wait for input again.
uint32_t CMainWndBase::OnQuitConfirmed(int32_t yes, uintptr_t window) {
  auto* self = reinterpret_cast<CMainWndBase*>(window);
  if (!self) return 0;
  if (yes) {
    self->m_quitting = 1;
    self->ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kClose});
  } else if (self->m_script) {
    self->m_script->ArmWaitInput();
  }
  return 1;
}

void CMainWndBase::SetConfirmKind(int32_t screen, int32_t kind) {
  if (m_screens) m_screens->SetScreenVariant(screen, kind);
}

bool CMainWndBase::OpenConfirmScreen(const char* text, ConfirmCallback callback, uintptr_t argument) {
  return m_screens && m_screens->OpenConfirm(text, callback, argument);
}

bool CMainWndBase::IsButtonHeld(int32_t button) const {
  return button >= 0 && button < 3 && m_buttonDown[static_cast<size_t>(button)] != 0;
}

// The command is handled before this returns, through the virtual HandleMessage, so a derived
// window sees it as it would a chosen menu command. TrackPopupMenu posts its command instead.
void CMainWndBase::SendCommand(uint32_t command) {
  plat::Message m{plat::MsgKind::kCommand};
  m.code = command;
  HandleMessage(m);
}

void CMainWndBase::ClearScriptInputState() {
  if (m_script) m_script->ClearInputState();
}

void CMainWndBase::ScreenStackOverflow() {
  if (m_script) m_script->StopOnStackOverflow();
}

void CMainWndBase::HandleMessage(const plat::Message& m) {
  using K = plat::MsgKind;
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
    default:
      break;
  }
}

// A skipped change returns 0, the same as success. m_displayMode starts at 255, so the first call
// for either mode passes the comparison. A force of 1 overrides that comparison alone: the window
// must still exist and m_created be set.
int32_t CMainWndBase::ChangeDisplayMode(int32_t full, int32_t force) {
  plat::Platform& p = *ctx_.platform;
  if ((full == m_displayMode && force != 1) || !m_created || !p.window().Exists()) return 0;
  plat::DesktopShell& desk = p.desktop();
  int32_t result;
  if (full) {
    // The other programs' windows are remembered before the resolution changes, and the other
    // branch puts them back after the desktop's own mode has returned.
    desk.RememberOtherWindows();
    result = desk.SwitchToMode(app_.m_fullScreenMode);
  } else {
    result = desk.SwitchToRegistryMode();
    desk.RestoreOtherWindows();
  }
  p.clock().Sleep(30);
  if (result == 0) ShowTaskbar(!full, true);
  // Recorded whatever the result, so the same mode asked for again without force returns at the
  // top.
  m_displayMode = full ? 1 : 0;
  return result;
}

// Applies the whole change: the setting, the display mode, the window's form, the taskbar and the
// work area. The right button is off until the end, then gets its former state back.
void CMainWndBase::SetDisplayMode(int32_t mode, int32_t force) {
  plat::Platform& p = *ctx_.platform;
  plat::Window& w = p.window();
  uint8_t right = m_rightButtonActive;
  m_rightButtonActive = 0;
  if (mode == 1) {
    // Written before the window is touched, because FullScreen() reads this setting and OnMove and
    // PlaceWindow decide by it.
    ctx_.settings.m_fullScreen = 1;
    ChangeDisplayMode(1, force);
    w.SetFullScreen(true);
    w.SetTopmost(true);
    ShowTaskbar(false, true);
    p.desktop().SetWorkArea(plat::kScreenRect);
  } else {
    ctx_.settings.m_fullScreen = 0;
    ChangeDisplayMode(0, force);
    // ChangeDisplayMode returns early when window mode was the last one applied or m_created is
    // not set; this call asks for the registry mode in those cases too.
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

// The taskbar is placed and shown or hidden, then the shell bars follow if asked, and the notice
// that it moved goes out last, when everything is in its new place. Without a taskbar the shell
// bars are still handled.
void CMainWndBase::ShowTaskbar(bool show, bool also_bars) {
  plat::DesktopShell& desk = ctx_.platform->desktop();
  bool found = desk.FindTaskbar();
  if (found) {
    desk.PlaceTaskbar(show);
    desk.ShowTaskbarWindow(show);
  }
  if (also_bars) ShowShellBars(show);
  if (found) desk.NotifyTaskbarMoved();
}

// The first hide looks up the bars and remembers their handles; a repeated hide reuses the list
// instead of searching again while they are away. Showing puts back exactly those bars and empties
// the list, so the next hide searches afresh.
void CMainWndBase::ShowShellBars(bool show) {
  plat::DesktopShell& desk = ctx_.platform->desktop();
  if (!show) {
    if (m_shellBars.empty()) m_shellBars = desk.FindShellBars();
    for (uint32_t h : m_shellBars) desk.PlaceShellBar(h, false);
  } else {
    for (uint32_t h : m_shellBars) desk.PlaceShellBar(h, true);
    m_shellBars.clear();
  }
}

void CMainWndBase::PlaceWindow() {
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

bool CMainWndBase::IsActiveWindow() const { return ctx_.platform->window().HasFocus(); }

// Deactivation is carried out at once, while activation is just marked pending: OnActivate
// finishes it, or OnSize if the window is still minimised. m_active is cleared first, so OnMove
// ignores moves caused by leaving full screen.
void CMainWndBase::OnActivateApp(bool active) {
  if (!active) {
    m_active = 0;
    m_screenCursorDone = 0;
    m_activationPending = 0;
    HandleActivation(false);
    PauseOrResume(false);
    // The releases may go to another program, so held buttons are forgotten here.
    m_buttonDown = {};
  } else {
    m_active = 1;
    m_activationPending = 1;
  }
}

void CMainWndBase::OnActivate(bool active) {
  if (!active) {
    m_windowActive = 0;
    return;
  }
  m_windowActive = 1;
  // For a minimised window the pending mark and m_windowActive both stay set, which is the pair
  // OnSize tests on restore. Otherwise the activation is completed here and both are cleared, so
  // OnSize does not repeat it.
  if (m_activationPending && !ctx_.platform->window().IsMinimized()) {
    HandleActivation(true);
    PauseOrResume(true);
    m_activationPending = 0;
    m_windowActive = 0;
  }
}

void CMainWndBase::HandleActivation(bool active) {
  plat::Window& w = ctx_.platform->window();
  if (!active) {
    // Leaving full screen first stores the popup places, then returns to the desktop's mode and
    // minimises. With m_modal set, as in a message box or RunProgram in full screen, the mode and
    // the window stay as they are.
    if (FullScreen() && m_deactivationMinimizes) {
      RememberPopupPlacements();
      if (!m_modal) {
        ChangeDisplayMode(0, 0);
        if (w.IsVisible()) w.Minimize();
      }
      if (!IsActiveWindow()) ShowTaskbar(true, true);
    }
    // A cleared m_deactivationMinimizes spares one deactivation: EndMovie clears it, and this line
    // arms it again.
    m_deactivationMinimizes = 1;
    return;
  }
  if (FullScreen()) {
    ShowTaskbar(false, true);
    // Does nothing when the mode is still 1, as after a deactivation during a modal.
    ChangeDisplayMode(1, 0);
    RestoreChildWindows();
  }
}

void CMainWndBase::PauseOrResume(bool resume) {
  plat::Platform& p = *ctx_.platform;
  if (!resume) {
    // Noted before the m_enabled test, so a deactivation during a modal also counts as a pause.
    // That test then leaves the media running, and m_mediaResumed keeps its value, so the matching
    // activation does not resume what was not stopped.
    m_wasPaused = 1;
    if (!m_enabled) return;
    m_mediaResumed = 0;
    PauseOrResumeMedia(false);
    ClearPopupHighlights();
    // An empty rectangle frees the pointer. m_cursorClip keeps the area, so the return can confine
    // it again.
    p.window().ClipCursor(plat::Rect{});
    if (m_script) m_script->PausePlayTimer(true);
    return;
  }
  // The first activation at start is not a return: nothing was paused, so
  // the sound has nothing to settle and the first music starts at once.
  if (m_wasPaused) m_reactivated = 1;
  // Ctrl or Shift may have been let go while another program had the keyboard, with no key-up
  // arriving here; their skips would otherwise go on without the key.
  if (!p.KeyHeld(plat::kVkControl)) ToggleSkipMode(-1);
  if (!p.KeyHeld(plat::kVkShift)) FollowShiftKey(false);
  if (m_mediaResumed) return;
  m_mediaResumed = 1;
  PauseOrResumeMedia(true);
}

void CMainWndBase::PauseOrResumeMedia(bool resume) {
  plat::Platform& p = *ctx_.platform;
  if (!resume) {
    if (IMidiPlayer* mp = midi()) mp->SetPaused(1);
    if (m_movie) m_movie->Pause();
    if (m_mixer) {
      m_mixer->RestoreLine(0, 0);
      if (m_mixer->HasLine(MusicLine())) m_mixer->RestoreLine(MusicLine(), 0);
    }
    return;
  }
  if (m_active && m_mixer) {
    m_mixer->SetVolume(0, 255);
    if (m_mixer->HasLine(MusicLine())) {
      m_mixer->ReadVolume(MusicLine());
      m_mixer->SetVolume(MusicLine(), ctx_.settings.m_musicVolume);
    }
  }
  if (IMidiPlayer* mp = midi()) mp->SetPaused(0);
  if (m_movie && m_movie->State() == 2) m_movie->Resume();
  if (m_cursorClip) p.window().ClipCursor(*m_cursorClip);
  if (m_script) m_script->PausePlayTimer(false);
}

void CMainWndBase::FollowShiftKey(bool pressed) {
  if (m_script) m_script->SetShiftHeldSkip(pressed ? 1 : 0);
}

// The return path from OnSize. Marking the media as resumed keeps a later PauseOrResume(true) from
// doing it again. Unlike PauseOrResumeMedia it starts a movie in state 2 with Play, and leaves the
// cursor and play timer to the caller.
void CMainWndBase::ResumeMedia(bool play_again) {
  m_mediaResumed = 1;
  if (m_mixer) {
    m_mixer->SetVolume(0, 255);
    if (m_mixer->HasLine(MusicLine())) m_mixer->SetVolume(MusicLine(), ctx_.settings.m_musicVolume);
  }
  if (IMidiPlayer* mp = midi()) mp->SetPaused(0);
  if (play_again && m_movie && m_movie->State() == 2) m_movie->Play();
}

void CMainWndBase::OnSize(bool minimized) {
  // Read before m_minimized is overwritten, since the test further down needs to know whether this
  // is a return from minimised.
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
  // A full-screen return completed just above has set m_displayMode to 1, so with m_active set
  // this block is skipped and PlaceWindow alone remains. In window mode the display mode is not 1,
  // so a restore from minimised comes through here.
  if (!m_active || (was_minimized && m_displayMode != 1)) {
    if (FullScreen()) {
      ChangeDisplayMode(1, 0);
      RestoreChildWindows();
    }
    ResumeMedia(true);
    m_active = 1;
    if (m_cursorClip) ctx_.platform->window().ClipCursor(*m_cursorClip);
    if (m_script) m_script->PausePlayTimer(false);
  }
  PlaceWindow();
}

// Keeps the place that PlaceWindow and SetDisplayMode later move the window to. Moves in full
// screen, while inactive, minimised or topmost are not the player's choice of place and would
// spoil it.
void CMainWndBase::OnMove(int32_t x, int32_t y) {
  const plat::Window& w = ctx_.platform->window();
  if (!FullScreen() && m_active && !w.IsMinimized() && !w.IsTopmost()) {
    ctx_.app.m_windowX = x;
    ctx_.app.m_windowY = y;
  }
}

void CMainWndBase::OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) {
  switch (code) {
    case kMsgThreadPriority:
      SetMainThreadPriority(static_cast<int32_t>(wparam));
      break;
    case kMsgStreamStopped:
      // The script's record of channel 33 is set to 0 along with the stop, so the two agree.
      if (ISoundManager* sm = sound()) sm->StopChannel(33, false);
      if (m_script) m_script->SetChannelState(33, 0);
      break;
    case kMsgMovieEvent: {
      if (!IsShownNotMinimized() || !m_movie || m_movie->State() != 1) break;
      int32_t r = m_movie->HandleEvents();
      // An answer of 1 gets one more look after 200 ms; after that only 2 ends the movie. The
      // script's instruction is finished with it if the script is in wait state 243, so a movie it
      // does not wait for leaves its current wait alone.
      if (r == 1) {
        ctx_.platform->clock().Sleep(200);
        r = m_movie->HandleEvents();
      }
      if (r != 2) break;
      EndMovie(m_script && m_script->GetWaitState() == 243);
      break;
    }
    default:
      break;
  }
}

bool CMainWndBase::SetMainThreadPriority(int32_t level) { return ctx_.platform->SetCurrentThreadPriority(level); }

// An open system screen is painted in place of the layers, not over them. The overlays come last,
// since either picture would cover them; a null area makes them redraw over the whole screen
// rectangle.
void CMainWndBase::OnPaint(const plat::Rect* area) {
  plat::Window& w = ctx_.platform->window();
  if (m_screens && m_screens->IsAnyScreenOpen()) {
    m_screens->PaintBackBuffer(w, area);
  } else if (m_layers) {
    m_layers->Paint(w, area);
  }
  // The popups' overlay windows and an engine modal stay over what the game repainted.
  PaintOverlays(area ? *area : plat::kScreenRect);
}

void CMainWndBase::PaintOverlays(const plat::Rect& area) {
  if (IPopupService* popups = factory_->Popups()) popups->GamePainted(area);
  if (m_ui && m_ui->Active()) m_ui->GamePainted(area);
}

void CMainWndBase::PaintLayers(const plat::Rect* area) {
  if (m_layers) m_layers->Paint(ctx_.platform->window(), area);
}

void CMainWndBase::RepaintRect(const plat::Rect& area) {
  if (area.Empty()) return;
  OnPaint(&area);
}

int32_t CMainWndBase::ShowMessage(std::string_view text, uint32_t flags) {
  return ShowMessageWithCaption(text, ctx_.app.m_titleText, flags);
}

// The former values are put back instead of plain defaults, so modals can nest: a box opened from
// a dialog saves m_modal as 1 and restores 1, and the dialog's own end brings back 0. While `run`
// goes on, m_modal keeps HandleActivation from leaving full screen and the cleared m_enabled keeps
// PauseOrResume from stopping the media.
template <class F>
int32_t CMainWndBase::AsModal(F run) {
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
int32_t CMainWndBase::ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) {
  const plat::Window& w = ctx_.platform->window();
  bool overlay = m_ui && w.Exists() && w.IsVisible() && ctx_.platform->WindowsSeen();
  return AsModal([&] {
    return overlay ? m_ui->ShowMessageBox(text, caption, flags) : ctx_.platform->ShowMessageBox(text, caption, flags);
  });
}

int32_t CMainWndBase::RunModalDialog(plat::ui::Dialog& dialog) {
  if (!m_ui || !HasWindow()) return -1;
  return AsModal([&] { return m_ui->DoModal(dialog); });
}

// Returns the chosen command, or 0 for none. With post_command it is also queued as kCommand and
// handled after the caller has returned, so such a caller must not carry it out itself.
int32_t CMainWndBase::TrackPopupMenu(plat::ui::Menu& menu, plat::Point at, bool post_command) {
  if (!m_ui || !HasWindow()) return 0;
  int32_t command = m_ui->TrackMenu(menu, at);
  if (command != 0 && post_command)
    ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kCommand, static_cast<uint32_t>(command)});
  return command;
}

// Only what IsModalInput accepts goes to the modal; activation, size and movie events still reach
// the window, so switching away works during a dialog.
void CMainWndBase::HandleModalMessage(const plat::Message& m) {
  if (m_ui && plat::ui::UiHost::IsModalInput(m)) {
    m_ui->HandleMessage(m);
    return;
  }
  HandleMessage(m);
}

// The two strings are joined without a separator, so a non-empty folder name has to end in one.
std::string CMainWndBase::GetSaveFilePath() const { return ctx_.app.m_dataFolders[0] + ctx_.profile.save_file; }

std::filesystem::path CMainWndBase::SaveFileWritePath() const {
  const std::filesystem::path folder = DataFolderPath(0);
  std::optional<std::filesystem::path> p = plat::PathForWrite(folder, ctx_.profile.save_file);
  return p ? *p : folder / ctx_.profile.save_file;
}

// The flags are stored as bits, rounded up to whole bytes: 8 flags take (8 + 7) / 8 = 1 byte, 9
// take 2. Without a script both counts are 0, so the size is meaningful once the script exists.
uint32_t CMainWndBase::SaveSlotSize(bool all) const {
  uint32_t flags = m_script ? m_script->FlagCount() : 0;
  uint32_t vars = m_script ? m_script->VariableCount() : 0;
  const SaveLayout layout = SaveLayout::Of(ctx_.profile);
  const uint32_t one = static_cast<uint32_t>(layout.SlotSize((flags + 7) / 8, vars));
  return all ? one * layout.slots : one;
}

void CMainWndBase::Reactivate(int32_t mode) {
  if (m_layers) m_layers->HideAllMessageWindows(mode == 2);
  ctx_.platform->window().Raise();
}

int32_t CMainWndBase::GetMessageWindowsState() { return m_layers ? m_layers->GetMessageWindowsState() : 0; }

// The area is remembered as well as applied, because a pause frees the pointer and activation,
// restore and a mode switch apply it again from m_cursorClip.
void CMainWndBase::SetCursorClip(const std::optional<plat::Rect>& area) {
  m_cursorClip = area;
  ctx_.platform->window().ClipCursor(area ? *area : plat::Rect{});
}

uint32_t CMainWndBase::JoystickButtons() { return m_screens ? m_screens->JoystickButtons() : 0; }

// Of the buttons only the left one is cleared; the right and middle keep their state.
void CMainWndBase::ClearInputBytes() {
  m_buttonDown[0] = 0;
  m_enterHeld = 0;
  m_quickPress = 0;
}

bool CMainWndBase::IsSystemScreenOpen() { return m_screens && m_screens->IsAnyScreenOpen(); }

void CMainWndBase::CommitScreens() {
  if (m_screens) m_screens->CommitAll();
}

void CMainWndBase::SetMessageWindowsPointer(const plat::Point* point) {
  if (m_layers) m_layers->SetMessageWindowsPointer(point);
}

void CMainWndBase::ReadSlotThumbnails(CSurface& strip) {
  ReadThumbnailStrip(m_saveFile.get(), SaveLayout::Of(ctx_.profile), strip);
}

bool CMainWndBase::IsMidiFading() {
  IMidiPlayer* mp = midi();
  return mp && mp->IsFading();
}

bool CMainWndBase::IsMidiDeviceOpen() {
  IMidiPlayer* mp = midi();
  return mp && mp->IsDeviceAvailable();
}

void CMainWndBase::SetScreenVariant(int32_t n, int32_t value) {
  if (m_screens) m_screens->SetScreenVariant(n, value);
}

void CMainWndBase::SetScreenString(int32_t n, int32_t i, const std::string& text) {
  if (m_screens) m_screens->SetScreenString(n, i, text);
}

void CMainWndBase::SetMenuEnable(MenuEnable item, bool on) {
  if (item >= 0 && static_cast<size_t>(item) < m_menuEnables.size())
    m_menuEnables[static_cast<size_t>(item)] = on ? 1 : 0;
}

// Lines that do not exist keep their `kept` mark false, which is how RestoreMixerLevels knows to
// leave them alone.
void CMainWndBase::KeepMixerLevels(ProgramMixerLevels& levels) {
  for (int32_t line = 0; line < 2; ++line) {
    if (!m_mixer || !m_mixer->HasLine(line)) continue;
    levels.volumes[static_cast<size_t>(line)] = m_mixer->ReadVolume(line);
    levels.kept[static_cast<size_t>(line)] = true;
  }
}

// The mixer is used without a null test: a `kept` mark is set only when there was one.
void CMainWndBase::RestoreMixerLevels(const ProgramMixerLevels& levels) {
  for (int32_t line = 0; line < 2; ++line)
    if (levels.kept[static_cast<size_t>(line)]) m_mixer->SetVolume(line, levels.volumes[static_cast<size_t>(line)]);
}

void CMainWndBase::KeepSavedLevels(ProgramMixerLevels& levels, int32_t lines) {
  // Holds the count within the array: 5 becomes 3, and -1 becomes 0, which keeps nothing.
  const int32_t kept = std::clamp<int32_t>(lines, 0, static_cast<int32_t>(levels.volumes.size()));
  for (int32_t line = 0; line < kept; ++line) {
    if (!m_mixer || !m_mixer->HasLine(line)) continue;
    levels.volumes[static_cast<size_t>(line)] = m_mixer->GetSavedVolume(line);
    levels.kept[static_cast<size_t>(line)] = true;
  }
}

void CMainWndBase::RestoreSavedLevels(const ProgramMixerLevels& levels) {
  if (!m_mixer) return;
  for (int32_t line = 0; line < 3; ++line)
    if (levels.kept[static_cast<size_t>(line)]) m_mixer->SetSavedVolume(line, levels.volumes[static_cast<size_t>(line)]);
  m_mixer->SetVolume(0, 255);
}

// Returns the program's exit code, or -1 when it could not be started. Every step taken before the
// start (hiding or m_modal, the levels, the sound) is undone afterwards, unless the window went
// away meanwhile.
int32_t CMainWndBase::RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  plat::Platform& p = *ctx_.platform;
  plat::Window& w = p.window();
  const bool full = FullScreen();
  ProgramMixerLevels levels;
  if (!full) {
    w.Hide();
  } else {
    // Losing the focus to the program would otherwise make HandleActivation leave full screen and
    // minimise. m_enabled is untouched, so the media is still paused on deactivation.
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
                        // Once the program has ended it is not waited for again, even if the loop
                        // asks once more.
                        if (!ended) ended = p.WaitForChild(pid, 30, &code);
                        return ended;
                      });
  }
  if (sm) sm->SetOutputPaused(false);
  // A quit handled inside the loop may have destroyed the window; nothing of it is touched then.
  if (!w.Exists()) return pid >= 0 ? code : -1;
  if (full) RestoreMixerLevels(levels);
  if (full) m_modal = 0;
  // Without force the display mode itself is left alone if it is still the one applied last, but
  // the window's form, taskbar and work area are set again in case the program changed them.
  SetDisplayMode(full ? 1 : 0, 0);
  w.Show();
  RepaintRect(plat::kScreenRect);
  w.Raise();
  if (!full) {
    // Topmost on and straight off again lifts the window above the others without keeping it
    // there.
    w.SetTopmost(true);
    w.SetTopmost(false);
  }
  return pid >= 0 ? code : -1;
}

void CMainWndBase::OpenWithDesktop(const std::string& target) {
  ctx_.platform->processes().OpenWithDesktop(target);
  ctx_.platform->window().Raise();
}

uint32_t CMainWndBase::NativeWindowId() { return ctx_.platform->window().NativeId(); }

// False when the kind has no set here or the set is empty after opening; the result of the opening
// itself is not consulted.
bool CMainWndBase::ReopenArchiveSet(ArchiveKind kind, std::string_view base) {
  IArchiveSet* set = archives(kind);
  if (!set) return false;
  // The set is opened anew in place: the objects that read from it keep it.
  OpenSetOf(*set, kind, std::string(base));
  return !set->IsEmpty();
}

void CMainWndBase::BringToTop() { ctx_.platform->window().Raise(); }

// On success the entry is open in `set`, and `set` itself is returned; null means no set or no
// such entry.
IDataSet* CMainWndBase::FindSoundFile(IDataSet* set, std::string_view name, bool quiet) {
  std::string file = ctx_.profile.wav_names_as_ogg ? WavNameAsOgg(name) : std::string(name);
  if (!set) return nullptr;
  // A program that takes sound names as they stand looks a name without an
  // extension up as a wave file first, then as an Ogg file, in the sets of
  // the kinds its profile marks.
  bool retry = false;
  for (int k = 0; k < kArchiveKinds; ++k)
    if (static_cast<IDataSet*>(archives(static_cast<ArchiveKind>(k))) == set)
      retry = ctx_.profile.bare_sound_name_retry[static_cast<size_t>(k)];
  if (!ctx_.profile.wav_names_as_ogg && retry && file.find('.') == std::string::npos) {
    // For example "DOOR" is tried as "DOOR.WAV" and then as "DOOR.OGG". The first try is quiet
    // whatever the caller asked, since a miss there is expected; the second follows `quiet`.
    if (set->OpenFile(file + ".WAV", true)) return set;
    file += ".OGG";
  }
  if (!set->OpenFile(file, quiet)) return nullptr;
  return set;
}

void CMainWndBase::SetChannelState(int32_t channel, uint8_t state) {
  if (m_script) m_script->SetChannelState(channel, state);
}

// With the pointer outside the client area a release may not arrive, so held buttons and key
// states are dropped instead of staying set.
void CMainWndBase::FrameTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  if (!ctx_.platform->PointerInClient()) {
    m_buttonDown = {};
    if (ctx_.keyboard) ctx_.keyboard->ClearDownAndUp();
  }
}

bool CMainWndBase::StepAnimation(uint32_t now) {
  if (!IsShownNotMinimized() || !m_layers) return false;
  return m_layers->RunGsf(now);
}

// Tests the same state that FrameTick clears, without changing it, so the two have to be kept in
// step: something cleared there but not tested here would not wake the idle loop.
bool CMainWndBase::PointerCheckHasWork() const {
  if (!IsShownNotMinimized() || ctx_.platform->input().PointerInClient()) return false;
  auto any = [](const CKeyboardState::Bits& b) {
    for (uint32_t w : b)
      if (w) return true;
    return false;
  };
  const CKeyboardState* kb = ctx_.keyboard;
  return m_buttonDown[0] || m_buttonDown[1] || m_buttonDown[2] || (kb && (any(kb->m_down) || any(kb->m_up)));
}

bool CMainWndBase::CheckVoiceEnd() {
  ISoundManager* sm = sound();
  if (!sm || !m_script || sm->IsChannelPlaying(32)) return false;
  m_script->SetChannelState(32, 1);
  // The voice state is read before it is reset below; a 2 means the script waits for this voice,
  // so its instruction ends now.
  if (m_script->GetVoiceState() == 2) FinishScriptInstruction();
  m_script->SetVoiceState(0);
  return true;
}

void CMainWndBase::UpdateWaitCursor() {
  if (!m_cursorSet) return;
  if (m_layers && m_layers->IsMessageWindowWaitingForClick()) m_cursorSet->SetOverrideCursor(0);
  else m_cursorSet->ClearOverrideCursor();
}

void CMainWndBase::FinishScriptInstruction() {
  if (m_script) m_script->EndWait();
}

// Needs an existing movie, as m_movie is not tested. The next deactivation is exempted from
// minimising, and HandleActivation arms that again.
void CMainWndBase::EndMovie(bool finish_instruction) {
  m_deactivationMinimizes = 0;
  m_movie->Stop();
  if (m_cursorSet) m_cursorSet->ClearOverrideCursor();
  if (finish_instruction) FinishScriptInstruction();
  plat::Window& w = ctx_.platform->window();
  w.Raise();
  if (FullScreen()) w.SetTopmost(true);
}

}  // namespace engine
