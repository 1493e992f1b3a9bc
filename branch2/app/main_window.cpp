#include "branch2/app/main_window.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/engine_app.h"
#include "app/window_host.h"
#include "branch2/app/click_areas.h"
#include "branch2/app/engine_app.h"
#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "sound/panel_sound.h"
#include "sound/sound_system.h"
#include "storage/archive_set.h"
#include "windows/cursor_set.h"

namespace branch2 {

namespace {

// The sound system's questions (own status 1 and 2).
constexpr const char* kNoAdpcm =
    "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？";
constexpr const char* kNoSoundDevice =
    "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？";
// The music kind of CD audio.
constexpr uint8_t kMusicCd = 4;
constexpr uint32_t kSlotBase = 21000;

// Where each of the window's sets is built, at start and again by op 240:
// the data folder (0-2, 3 the voice folder), the cache's entries (0 none)
// and the access hint.
struct SetPlace {
  size_t folder;
  uint32_t cache;
  bool sequential;
};
SetPlace PlaceOf(engine::ArchiveKind kind) {
  switch (kind) {
    case engine::kArchiveImage: return {1, 10, false};
    case engine::kArchiveMusic: return {2, 0, true};
    case engine::kArchiveEffect: return {1, 3, false};
    case engine::kArchiveVoice: return {3, 0, false};
    default: return {1, 3, false};  // the other data
  }
}
// Ops 43 and 44 show a text in a message window and wait until the window
// is done with it.
bool IsWindowTextOp(int32_t state) { return state == 43 || state == 44; }

}  // namespace

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<MastovFactory> factory)
    : engine::CMainWndBase(app, factory ? std::move(factory) : std::make_unique<MastovFactory>(app.ctx())),
      mastov_app_(app),
      mastov_(static_cast<MastovFactory*>(factory_.get())) {}

// In MASTOV's order; every pointer may be null when the creation stopped early.
CMainWnd::~CMainWnd() {
  auto drop = [this](auto& p, const char* name) {
    if (!p) return;
    p.reset();
    m_lifeLog.push_back(std::string("delete ") + name);
  };
  if (ctx_.windows.host == m_windowHost.get()) ctx_.windows.host = nullptr;
  if (ctx_.windows.message_host == m_windowHost.get()) ctx_.windows.message_host = nullptr;
  if (ctx_.windows.sound == m_panelSound.get()) ctx_.windows.sound = nullptr;
  m_panelSound.reset();
  drop(m_script, "script context");
  DeleteMessageWindows();
  drop(m_layers, "layer manager");
  drop(m_images, "image set");
  if (ctx_.windows.sound == m_panelSound.get()) ctx_.windows.sound = nullptr;
  m_panelSound.reset();
  drop(m_sound, "sound system");
  drop(m_musicSet, "WMSC");
  drop(m_effectSet, "SE");
  drop(m_voiceSet, "VOICE");
  drop(m_dataSet, "DATA");
  drop(m_movie, "movie player");
  drop(m_cursorSet, "cursor set");
  drop(m_cdAudio, "CD-audio player");
  if (m_mixer) m_mixer->Close();
  drop(m_mixer, "mixer");
  drop(m_clickAreas, "click areas");
  m_screenManager = nullptr;
  drop(m_screens, "screen manager");
}

std::unique_ptr<CPlainSet> CMainWnd::MakeSet(engine::ArchiveKind kind) {
  const SetPlace place = PlaceOf(kind);
  std::optional<std::filesystem::path> f = engine::ResolveDataFolder(place.folder);
  if (!f) return std::make_unique<CPlainSet>();
  return mastov_->CreateDataSet(*f, ctx_.app.m_archiveNames[kind], place.cache, place.sequential);
}

bool CMainWnd::BuildSet(CArchiveSet& set, engine::ArchiveKind kind, std::string_view base) {
  const SetPlace place = PlaceOf(kind);
  std::optional<std::filesystem::path> f = engine::ResolveDataFolder(place.folder);
  if (!f) {
    set.Clear();
    return false;
  }
  return set.Build(*f, base, place.cache, place.sequential);
}

CArchiveSet* CMainWnd::SetOf(engine::ArchiveKind kind) {
  switch (kind) {
    case engine::kArchiveImage: return m_images.get();
    case engine::kArchiveMusic: return m_musicSet.get();
    case engine::kArchiveEffect: return m_effectSet.get();
    case engine::kArchiveVoice: return m_voiceSet.get();
    case engine::kArchiveData: return m_dataSet.get();
    default: return nullptr;
  }
}

bool CMainWnd::OnCreate() {
  plat::Window& w = ctx_.platform->window();
  engine::EngineSettings& s = ctx_.settings;
  auto step = [this](const char* name) { m_lifeLog.push_back(name); };
  if (!BaseCreate()) return false;
  m_created = 1;
  step("movie player");
  if (!(m_movie = factory_->CreateMoviePlayer(w))) return false;
  step("CD-audio player");
  if (!(m_cdAudio = mastov_->CreateCdAudioPlayer(mastov_app_.m_cdDrive, 2, 17))) return false;
  step("mixer");
  if (!(m_mixer = factory_->CreateMixer())) return false;
  m_cdAudio->ConnectMixer(m_mixer.get());
  step("sound system");
  if (!CreateMastovSoundSystem()) return false;
  if (engine::ISoundManager* sm = sound()) sm->SetEffectMute(s.m_effectsOn == 0);
  m_mixer->SetVolume(0, 255);
  m_windowHost = std::make_unique<engine::MainWindowHost>(*this);
  ctx_.windows.host = m_windowHost.get();
  ctx_.windows.message_host = m_windowHost.get();
  step("layer manager");
  if (!(m_layers = factory_->CreateLayerManager()) || !m_layers->Init()) return false;
  step("image set");
  // Every picture comes through the image set; without a source the window
  // is refused.
  m_images = std::make_unique<CImageArchive>();
  const std::string& images = ctx_.app.m_archiveNames[engine::kArchiveImage];
  if (!BuildSet(*m_images, engine::kArchiveImage, images) || m_images->IsEmpty()) {
    ShowMessage(engine::FormatResourceString(engine::kStrLinkedFileUnusable, images),
                plat::kBoxOk | plat::kBoxIconStop);
    return false;
  }
  if (CLayerManager* lm = layerManager()) {
    lm->SetImages(m_images.get());
    lm->SetQuitQuery([this] { return IsQuitting(); });
  }
  if (!CreateMessageWindows()) return false;
  // The script's windows 5 and above: the button window, an object only.
  m_buttonWindow = std::make_unique<CButtonWindowHolder>(
      [images = m_images.get()](std::string_view name) { return images->LoadImage(name, false); });
  step("data sets");
  m_musicSet = MakeSet(engine::kArchiveMusic);
  m_effectSet = MakeSet(engine::kArchiveEffect);
  m_voiceSet = MakeSet(engine::kArchiveVoice);
  m_dataSet = MakeSet(engine::kArchiveData);
  if ((m_panelSound = factory_->CreatePanelSound(m_sound.get(), m_effectSet.get(), m_voiceSet.get())))
    ctx_.windows.sound = m_panelSound.get();
  if (FullScreen()) {
    step("shown again");
    w.Show();
  }
  step("save file");
  if (!(m_saveFile = factory_->CreateSaveFile())) return false;
  m_saveFile->Open(SaveFileWritePath());
  step("script context");
  if (!(m_script = factory_->CreateScriptContext()) || !m_script->HasCodeBlock()) return false;
  // A context without scenario sources has said so and stopped: the start ends.
  if (auto* s2 = dynamic_cast<CScriptContext*>(m_script.get()); s2 && s2->m_stopped) return false;
  if (m_messageWindows) m_messageWindows->SetScript(dynamic_cast<CScriptContext*>(m_script.get()));
  // The frame animations load through the image set the layer manager has.
  m_layers->Connect(engine::LayerLinks{nullptr, m_dataSet.get(), m_saveFile.get(), m_script.get()});
  step("cursor set");
  if (!(m_cursorSet = factory_->CreateCursorSet(w, m_dataSet.get()))) return false;
  m_cursorSet->SetDefaultCursor(-2);
  step("screen manager");
  if (auto manager = mastov_->CreateScreens(m_panelSurfaces.get())) {
    m_screenManager = manager.get();
    m_screens = std::move(manager);
    m_screens->ConnectHost(this);
    m_screenManager->ConnectWindow(this);
    m_screenManager->ConnectGame(&m_screensGame);
    m_screens->Init();
  }
  // MASTOV's click areas, connected to the script with the shared ones'
  // objects, then to the second branch's layers and images.
  m_areaInput = std::make_unique<engine::PlatformClickAreaInput>(
      *ctx_.platform, this, m_cancelKey, [this](const std::optional<plat::Rect>& r) { SetCursorClip(r); });
  auto areas = std::make_unique<CClickAreas>(*m_areaInput, ctx_.platform);
  areas->ConnectBranch(layerManager(), m_images.get());
  m_clickAreas = std::move(areas);
  ConnectScript();
  if (auto* s2 = dynamic_cast<engine::ScriptContextBase*>(m_script.get())) s2->SetCdAudio(m_cdAudio->player());
  step("frame timer");
  mastov_app_.frameTimer().Start();
  step("channel volumes");
  if (engine::ISoundManager* sm = sound()) {
    sm->SetChannelVolume(0, s.m_effectVolume);
    sm->SetChannelVolume(32, s.m_voiceVolume);
  }
  return true;
}

bool CMainWnd::CreateMastovSoundSystem() {
  engine::EngineSettings& s = ctx_.settings;
  if (!(m_sound = factory_->CreateSoundSystem(this))) return false;
  uint32_t result = 0;
  const uint8_t status = m_sound->Init(&result);
  const char* text = nullptr;
  if ((status & 0x0F) == 1) {
    text = kNoAdpcm;
  } else if ((status & 0x0F) == 2) {
    s.m_voiceOn = 0;
    s.m_effectsOn = 0;
    s.m_musicOn = 1;
    text = kNoSoundDevice;
  }
  if (!text) return true;
  char code[48];
  std::snprintf(code, sizeof code, " ( CODE = %d:%x )", status >> 4, result & 0xFFFFu);
  return ShowMessage(engine::Sjis(text) + code, plat::kBoxYesNo | plat::kBoxIconExclamation) != plat::kAnswerNo;
}

void CMainWnd::CreateWindowObjects() { m_lifeLog.push_back("button window"); }

bool CMainWnd::CreateMessageWindows() {
  CLayerManager* lm = layerManager();
  if (!lm) return true;
  m_panelSurfaces = std::make_unique<CLayerPanelSurfaces>(*lm, m_images.get());
  if (!(m_messageWindows = mastov_->CreateMessageWindowSet(m_panelSurfaces.get()))) return false;
  m_panelSurfaces->SetMessageLog(m_messageWindows.get());
  lm->SetMessageWindows(m_messageWindows.get());
  return true;
}

void CMainWnd::DeleteMessageWindows() {
  if (CLayerManager* lm = layerManager()) lm->SetMessageWindows(nullptr);
  m_messageWindows.reset();
  m_panelSurfaces.reset();
}

void CMainWnd::LinkProgramObjects(engine::ScriptLinks& links) {
  if (m_messageWindows) links.messages = m_messageWindows.get();
  links.popups = m_buttonWindow.get();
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
  if (engine::ISoundManager* sm = sound()) sm->StopChannel(33, false);
  // A movie in any state stops here, a running one too: it would go on
  // decoding into a window that is gone.
  if (m_movie && m_movie->State() != 255) {
    m_displaySwitch = 0;
    m_movie->Stop();
  }
  if (m_mixer) {
    m_mixer->RestoreLine(0, 0);
    if (m_mixer->HasLine(1)) m_mixer->RestoreLine(1, 0);
    if (m_mixer->HasLine(2)) m_mixer->RestoreLine(2, 0);
  }
  while (m_fadeThreadRunning.load()) ctx_.platform->clock().Sleep(100);
  mastov_app_.frameTimer().Stop();
  m_lifeLog.push_back("destroyed");
}

void CMainWnd::HandleMessage(const plat::Message& m) {
  using K = plat::MsgKind;
  if (RouteMastovInput(m)) return;
  // The shared activation, size and pause handling; the CD audio pauses and
  // resumes with the rest of the media, the frame timer with the program.
  const uint8_t resumed = m_mediaResumed;
  engine::CMainWndBase::HandleMessage(m);
  if (m_cdAudio && resumed != m_mediaResumed) {
    if (m_mediaResumed) m_cdAudio->Resume();
    else m_cdAudio->Pause();
  }
  if (m.kind == K::kAppActivate) mastov_app_.frameTimer().SetPaused(false);
  if (m.kind == K::kAppDeactivate) mastov_app_.frameTimer().SetPaused(true);
}

void CMainWnd::SwitchWindowMode() {
  if (m_quitting || mastov_app_.g_scriptEnded || (m_script && m_script->HasEnded())) return;
  SetDisplayMode(FullScreen() ? 0 : 1, 0);
}

void CMainWnd::SlowTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  engine::ISoundManager* sm = sound();
  engine::IScriptContext* script = m_script.get();
  if (m_layers) m_layers->UpdateScrollAndShake(now);
  if (m_cdAudio) m_cdAudio->FadeStep(now);
  if (sm && script) {
    sm->UpdateFades(now);
    if (!sm->IsChannelPlaying(33)) script->SetChannelState(33, 0);
    int32_t waited = script->GetWaitedSeChannel();
    bool ended = false;
    for (int32_t c = 0; c < 32; ++c) {
      if (sm->IsChannelPlaying(c)) continue;
      if (script->GetChannelState(c) == 4) {
        script->SetChannelState(c, 0);
        sm->StopChannel(c, true);
        ended = true;
      }
      if (c == waited) {
        script->ClearWaitedSeChannel();
        waited = -1;
        FinishScriptInstruction();
      }
    }
    if (script->GetVoiceState() && CheckVoiceEnd()) ended = true;
    if (ended) UpdateWaitCursor();
  }
  // The colour fill of op 85: the music stops first, then its wait ends.
  if (m_musicStopPending == 1 && !m_fadeThreadRunning.load()) {
    if (ctx_.settings.m_bgmType != kMusicCd && sm && sm->IsChannelPlaying(33)) {
      sm->StopChannel(33, true);
      return;
    }
    if (ctx_.settings.m_bgmType == kMusicCd && m_cdAudio && m_cdAudio->IsDeviceOpen()) {
      m_cdAudio->CloseDevice();
      return;
    }
    FinishScriptInstruction();
    m_musicStopPending = 0;
    m_rightButtonActive = m_savedRightButton;
  }
  if (m_active) {
    if (m_screens) m_screens->Step(mastov_app_.frameTimer().Now());
    if (m_layers) m_layers->UpdateMessageWindows();
  }
}

uint32_t CMainWnd::IdleDue(uint32_t now) {
  if (!IsShownNotMinimized()) return engine::kIdleNothingDue;
  if (m_musicStopPending == 1 || (m_movie && m_movie->State() == 1)) return engine::kIdleEveryCall;
  uint32_t due = engine::kIdleNothingDue;
  if (m_layers) due = std::min(due, m_layers->IdleDue(now));
  if (engine::ISoundManager* sm = sound()) due = std::min(due, sm->IdleDue());
  if (m_screens) due = std::min(due, m_screens->IdleDue());
  if (m_screens && m_screens->IsAnyScreenOpen()) {
    // The script does not resume while a system screen is open: the
    // screens' own due time covers the step after the last one closes.
  } else if (auto* s = dynamic_cast<CScriptContext*>(m_script.get())) {
    // A timed wait is due at its end, a click wait only with input, the
    // text of ops 43 and 44 when the message window (which times itself)
    // ends it; the other states look again on the next call.
    if (s->m_state == kStateTimed) due = std::min(due, engine::IdleDueAt(now, s->m_waitUntil));
    else if (s->m_state != kStateClick && s->m_state != kStateMessageClick && !IsWindowTextOp(s->m_state))
      due = engine::kIdleEveryCall;
  } else if (m_script) {
    due = std::min(due, m_script->IdleDue(now));
  }
  return due;
}

void CMainWnd::KeepMixerLevels(ProgramMixerLevels& levels) { KeepSavedLevels(levels); }

void CMainWnd::RestoreMixerLevels(const ProgramMixerLevels& levels) { RestoreSavedLevels(levels); }

std::string CMainWnd::GetSaveFilePath(size_t n) const {
  if (n == 0) return {};
  std::string path = ctx_.app.m_dataFolders[0] + ctx_.profile.save_file;
  if (path.size() > n - 1) path.resize(n - 1);
  return path;
}

uint32_t CMainWnd::GetSlotSize(bool whole_file) const {
  const uint32_t flags = m_script ? m_script->FlagCount() : 0;
  const uint32_t vars = m_script ? m_script->VariableCount() : 0;
  const uint32_t one = kSlotBase + (flags + 7) / 8 + 4 * vars;
  return whole_file ? one * ctx_.profile.slot_count : one;
}

bool CMainWnd::SetThreadPriority(int32_t level) {
  if (level < 0 || level > 4) return false;
  return SetMainThreadPriority(level);
}

int32_t CMainWnd::ShowMessage(std::string_view text, uint32_t flags) {
  const uint8_t in_box = m_inMessageBox;
  const uint8_t input = m_gameInputActive;
  m_inMessageBox = 1;
  m_gameInputActive = 0;
  const int32_t answer = engine::CMainWndBase::ShowMessage(text, flags);
  m_inMessageBox = in_box;
  m_gameInputActive = input;
  return answer;
}

void CMainWnd::Repaint(const plat::Rect* area, bool) { RepaintRect(area ? *area : plat::kScreenRect); }

engine::IDataSet* CMainWnd::ArchiveSetOf(engine::ArchiveKind kind) { return SetOf(kind); }

bool CMainWnd::ReopenArchiveSet(engine::ArchiveKind kind, std::string_view base) {
  CArchiveSet* set = SetOf(kind);
  if (!set) return false;
  // The streamed music's file goes before its set.
  if (kind == engine::kArchiveMusic) set->CloseFile();
  // Built again in place: whatever reads through the set keeps it.
  return BuildSet(*set, kind, base) && !set->IsEmpty();
}

// The sets say nothing of a name they do not have: each command that looks
// one up has its own message for it.
engine::IDataSet* CMainWnd::FindSeFile(std::string_view name, bool) {
  return FindSoundFile(m_effectSet.get(), name, true);
}

engine::IDataSet* CMainWnd::FindVoiceFile(std::string_view name, bool) {
  return FindSoundFile(m_voiceSet.get(), name, true);
}

engine::IDataSet* CMainWnd::FindBgmFile(std::string_view name, bool) {
  return FindSoundFile(m_musicSet.get(), name, true);
}

std::unique_ptr<engine::IEntryStream> CMainWnd::OpenBgmStreamFile(std::string_view name) {
  return m_musicSet ? m_musicSet->Locate(name) : nullptr;
}

}  // namespace branch2
