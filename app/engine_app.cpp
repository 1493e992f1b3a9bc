/*
 * Starts the engine, paces its main loop and keeps the setup file. Run calls InitInstance, repeats
 * RunOnce until a quit message is taken, then calls ExitInstance even if the start failed. RunOnce
 * handles the waiting messages, lets OnIdle advance frames and script, and sleeps for the time
 * IdleWaitMs works out. Settings and window state live in the shared context, while m_frameBase
 * and m_slowBase carry the tick phases from pass to pass. The setup must be read before the
 * instance check, and the keyboard state must exist before the window does.
 */
#include "app/engine_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "engine/text_helpers.h"
#include "graphics/pixel_kernels.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/quit_signal.h"
#include "sound/midi_player.h"
#include "sound/mixer_volume.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWarning = "警告";

// The longest sleep of the idle loop: every wake source is known (input and
// window events on the display connection, posted messages, the parts' own
// due times), and this bounds the delay of anything that would change
// without telling all the same.
constexpr uint32_t kLongestIdleWaitMs = 1000;

}  // namespace

// Reads integers separated by commas and returns how many were read; out beyond that count is left
// as it was. Space is skipped before a number but not before a comma, so "1, -2,x" gives 1 and -2,
// while "5 ,6" gives only 5.
int ParseSetupNumbers(std::string_view s, int32_t* out, int max) {
  size_t i = 0;
  int n = 0;
  while (n < max) {
    if (n > 0) {
      if (i >= s.size() || s[i] != ',') break;
      ++i;
    }
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    size_t start = i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size() || s[i] < '0' || s[i] > '9') {
      i = start;
      break;
    }
    // Unsigned arithmetic wraps where a signed overflow would be undefined, so 4294967295 comes
    // out as -1.
    uint32_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10u + static_cast<uint32_t>(s[i++] - '0');
    out[n++] = static_cast<int32_t>(neg ? 0u - v : v);
  }
  return n;
}

CEngineApp::CEngineApp(EngineContext& ctx, fs::path program_folder, StartOptions options)
    : ctx_(ctx), platform_(*ctx.platform), options_(std::move(options)) {
  ctx_.settings = EngineSettings{};
  ctx_.app = AppState{};
  ctx_.app.m_programFolder = std::move(program_folder);
  ctx_.app.m_voiceTestCount = ctx_.profile.voice_test_count;
  ctx_.language = 0;
  ctx_.fixed_pitch_metrics = 0;
  ctx_.random.SetState(platform_.clock().Now());
}

CEngineApp::~CEngineApp() {
  // The window goes first, because its click areas hold the keyboard pointer they took from the
  // context.
  main_wnd_.reset();
  ctx_.keyboard = nullptr;
  keyboard_.reset();
}

fs::path CEngineApp::GetConfigPath() const {
  std::optional<fs::path> p = plat::PathForWrite(ctx_.app.m_programFolder, ctx_.profile.setup_file);
  return p ? *p : ctx_.app.m_programFolder / ctx_.profile.setup_file;
}

std::string CEngineApp::ReadStartupInfoString(const char* key, const char* def, size_t size) const {
  return setup_.GetString("StartUpInfo", key, def, size);
}

bool CEngineApp::SetupFileRefused() const { return plat::LinkLeadsOut(GetConfigPath()); }

void CEngineApp::LoadSetupFile() {
  // After a refused or unreadable file setup_ is empty, so each read gives its default.
  if (SetupFileRefused() || !plat::IniFile::Load(GetConfigPath(), setup_)) setup_ = plat::IniFile();
}

void CEngineApp::ReadIconHelpTitle() {
  AppState& a = ctx_.app;
  a.m_iconFileName = ReadStartupInfoString("ICON", "", 260);
  m_appIcon = plat::IconImage{};
  if (!a.m_iconFileName.empty()) {
    std::vector<uint8_t> bytes;
    std::optional<fs::path> p = plat::ResolveInFolder(a.m_programFolder, a.m_iconFileName);
    if (p && plat::ReadWholeFile(*p, bytes)) plat::DecodeIcon(bytes.data(), bytes.size(), 32, m_appIcon);
  }
  if (m_appIcon.argb.empty()) m_appIcon = plat::DefaultIcon();
  a.m_helpFileName = ReadStartupInfoString("HELP", "", 260);
  a.m_titleText = ReadStartupInfoString("TITLE", "NoTitle", 260);
}

int32_t CEngineApp::ReadBgmType() const {
  std::string bgm = ReadStartupInfoString("BGMTYPE", "0", 256);
  int32_t bgm_value = 0;
  ParseSetupNumbers(bgm, &bgm_value, 1);
  return bgm_value;
}

void CEngineApp::PlaceWindowCentred() {
  AppState& a = ctx_.app;
  // Centred on the desktop (signed, so a desktop narrower than 640 keeps the
  // window on screen's left edge instead of far off it).
  plat::DisplayInfo d = platform_.Display();
  // A 1920 by 1080 desktop gives x = 1280 / 2 - 2 = 638 and y = 600 / 2 - 10 = 290.
  a.m_windowX = (d.desktop.width - 640) / 2 - 2;
  a.m_windowY = (d.desktop.height - 480) / 2 - 10;
}

// Has to run before ReadUserSetup, which replaces only the values its list contains.
void CEngineApp::SetDefaultSettings() {
  EngineSettings& s = ctx_.settings;
  s.m_messageModeScheme = 0;
  s.m_textModeAllowed = s.m_voiceModeAllowed = s.m_textVoiceModeAllowed = 1;
  s.m_speedAdjustable = s.m_voiceTestEnabled = s.m_effectTestEnabled = 1;
  s.m_textShown = s.m_voiceControlsEnabled = s.m_effectControlsEnabled = s.m_musicControlsEnabled = 1;
  s.m_spareSwitch = s.m_clickCancelsSkip = 1;
  s.m_voiceOn = s.m_effectsOn = s.m_musicOn = 1;
  s.m_fullScreen = 0;
  s.m_voiceVolume = s.m_musicVolume = s.m_effectVolume = 128;
  s.m_messageSpeed = 3;
}

void CEngineApp::ReadUserSetup() {
  EngineSettings& s = ctx_.settings;
  std::string user = setup_.GetString("GameInfo", "UserSetup", "", 256);
  if (user.empty()) return;
  // The order of the nine values must match WriteConfig. A shorter list sets only its first
  // fields: "1,0,1" sets full screen, voice and effects and leaves the rest unchanged.
  int32_t v[9];
  int n = ParseSetupNumbers(user, v, 9);
  if (n > 0) s.m_fullScreen = v[0] ? 1 : 0;
  if (n > 1) s.m_voiceOn = v[1] ? 1 : 0;
  if (n > 2) s.m_effectsOn = v[2] ? 1 : 0;
  if (n > 3) s.m_musicOn = v[3] ? 1 : 0;
  // The volumes and the speed keep only their low byte, so 300 becomes 44.
  if (n > 4) s.m_voiceVolume = static_cast<uint8_t>(v[4]);
  if (n > 5) s.m_effectVolume = static_cast<uint8_t>(v[5]);
  if (n > 6) s.m_musicVolume = static_cast<uint8_t>(v[6]);
  if (n > 7) s.m_messageSpeed = static_cast<uint8_t>(v[7]);
  if (n > 8) s.m_textShown = v[8] ? 1 : 0;
}

int32_t CEngineApp::ReadConfig() {
  EngineSettings& s = ctx_.settings;
  AppState& a = ctx_.app;
  LoadSetupFile();

  std::string key = ReadStartupInfoString("KEY", "", 260);
  if (!key.empty()) {
    a.m_registryKeyPath.Assign(("SOFTWARE\\" + key).c_str());
  } else {
    a.m_registryKeyPath = CStringBuffer();
  }
  ReadIconHelpTitle();
  int32_t bgm_value = ReadBgmType();
  // The lowest of the three bits wins: 3 gives type 1 and 6 gives type 2. With none of them set
  // the type stays as it was.
  if (bgm_value & 1) s.m_bgmType = 1;
  else if (bgm_value & 2) s.m_bgmType = 2;
  else if (bgm_value & 4) s.m_bgmType = 4;

  a.m_startScenarioName = ctx_.profile.start_scenario;
  for (std::string& f : a.m_dataFolders) f = ".\\";
  for (size_t k = 0; k < a.m_archiveNames.size(); ++k) a.m_archiveNames[k] = ctx_.profile.archive_names[k];

  // The temporary sequencer (the program's) and mixer tell whether MIDI
  // works and what the wave line's volume was.
  const bool midi_usable = MidiUsable();
  auto mixer = std::make_unique<CMixerVolume>(platform_.mixer());

  PlaceWindowCentred();
  SetDefaultSettings();
  // Comes between the defaults and the user's list: the mixer's volume replaces the default 128,
  // and a saved setting still overrides it.
  if (!midi_usable && s.m_bgmType == 1) s.m_musicVolume = mixer->GetSavedVolume(0);
  ReadUserSetup();
  mixer->Close();
  return 1;
}

void CEngineApp::WriteConfig() {
  // InitInstance clears this for a file that exists but cannot be read as text; saving then would
  // replace what the file holds.
  if (!setup_usable_) return;
  const EngineSettings& s = ctx_.settings;
  const AppState& a = ctx_.app;
  // Nine numbers of at most 11 characters and eight commas need 107 characters, so 160 is enough.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d,%d", a.m_windowX, a.m_windowY);
  setup_.SetString("GameInfo", "WndPos", buf);
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d,%d,%d", s.m_fullScreen ? 1 : 0,
                static_cast<int>(s.m_voiceOn), static_cast<int>(s.m_effectsOn), static_cast<int>(s.m_musicOn),
                s.m_voiceVolume, s.m_effectVolume, s.m_musicVolume, s.m_messageSpeed,
                static_cast<int>(s.m_textShown));
  setup_.SetString("GameInfo", "UserSetup", buf);
  if (!setup_.Save(GetConfigPath())) {
    std::fprintf(stderr, "could not write the setup file %s\n", GetConfigPath().c_str());
  }
}

bool CEngineApp::CheckSingleInstance(const std::string& name, bool bring_to_top) {
  return instance_.Acquire(name, bring_to_top ? &platform_.queue() : nullptr) ==
         plat::SingleInstance::Result::kOtherRuns;
}

bool CEngineApp::RegisterWindowClass() {
  // The desktop has no window classes; the class name stays as the window's
  // identity for the window manager.
  return true;
}

bool CEngineApp::FindFullScreenMode(int32_t depth, bool match_refresh) {
  plat::DisplayInfo d = platform_.Display();
  // The refresh rate has to match only when asked for and when the desktop itself is at least
  // 640x480. Otherwise the first 640x480 mode of the depth is taken.
  bool keep_rate = match_refresh && d.desktop.width >= 640 && d.desktop.height >= 480;
  int32_t rate = keep_rate ? d.desktop.refresh : 0;
  for (const plat::DisplayMode& m : d.modes) {
    if (m.width == 640 && m.height == 480 && m.depth == depth && (!keep_rate || m.refresh == rate)) {
      m_fullScreenMode = m;
      return true;
    }
  }
  return false;
}

int32_t CEngineApp::CheckDisplay() {
  if (!CheckDisplayModes()) return 0;
  return CheckDevices();
}

int32_t CEngineApp::CheckDisplayModes() {
  EngineSettings& s = ctx_.settings;
  AppState& a = ctx_.app;
  if (options_.force_window || platform_.AsyncKeyHeld(plat::kVkF8) || platform_.AsyncKeyHeld(plat::kVkW))
    s.m_fullScreen = 0;
  plat::DisplayInfo d = platform_.Display();
  int32_t depth = d.desktop.depth;
  if (depth < 16) {
    platform_.ShowMessageBox(Sjis("現在の環境では色数が少ないため、アプリケーションを実行できません。\n"
                                  "ハイカラー以上のモードで実行して下さい。"),
                             Sjis(kWarning), plat::kBoxOk | plat::kBoxIconExclamation);
    return 0;
  }
  // Bit 1 says that a full-screen mode was found, bit 2 that the desktop is larger than 640x480 in
  // both directions. With 3 the earlier choice stands, with 2 a window is set, and with 0 or 1
  // full screen is set, even over the window option above.
  a.m_displayCaps = FindDisplayMode(depth) ? 1 : 0;
  if (d.desktop.width > 640 && d.desktop.height > 480) a.m_displayCaps |= 2;
  if (a.m_displayCaps == 0 || a.m_displayCaps == 1) s.m_fullScreen = 1;
  else if (a.m_displayCaps == 2) s.m_fullScreen = 0;
  return 1;
}

std::unique_ptr<EngineFactory> CEngineApp::MakeProgramFactory() { return std::make_unique<KolvenFactory>(ctx_); }

// Builds a factory and a probe only for this question; both are freed on return, the probe first.
// A null factory or probe counts as no MIDI.
bool CEngineApp::MidiUsable() {
  std::unique_ptr<EngineFactory> factory = MakeProgramFactory();
  std::unique_ptr<IMidiPlayer> probe = factory ? factory->CreateMidiProbe() : nullptr;
  return probe && probe->IsDeviceAvailable();
}

int32_t CEngineApp::CheckDevices() {
  if (!MidiUsable()) {
    int32_t answer = platform_.ShowMessageBox(Sjis("この環境ではＭＩＤＩの再生が出来ません。続行しますか？"),
                                              Sjis(kWarning), plat::kBoxYesNo);
    if (answer != plat::kAnswerYes) return 0;
  }
  return 1;
}

std::unique_ptr<CMainWndBase> CEngineApp::MakeMainWindow() { return CreateMainWindow(); }

std::unique_ptr<CMainWnd> CEngineApp::CreateMainWindow() { return std::make_unique<CMainWnd>(*this); }

CMainWnd* CEngineApp::mainWindow() { return dynamic_cast<CMainWnd*>(main_wnd_.get()); }

int32_t CEngineApp::InitInstance() {
  // Stands for each early return below that sets no result of its own; Run turns it into exit code
  // 1.
  start_result_ = StartResult::kStopped;
  ctx_.settings.m_mmxAvailable = m_mmxProbe;
  // The pixel kernels are chosen once, here: SIMD forms only where the probe allows them.
  SelectPixelKernels(ctx_.settings.m_mmxAvailable != 0);

  // A setup file that is not text is refused before anything reads or rewrites it.
  fs::path setup_path = GetConfigPath();
  std::string bytes;
  std::error_code ec;
  const bool refused = SetupFileRefused();
  if (refused)
    std::fprintf(stderr, "the setup file %s is a symbolic link out of the game folder: not read, the defaults used\n",
                 setup_path.c_str());
  // A file that does not exist is fine and gives the defaults. Only one that exists but cannot be
  // read or is not text stops the start.
  if (!refused && fs::exists(setup_path, ec) &&
      (!plat::ReadWholeFile(setup_path, bytes) || !plat::IniFile::LooksLikeText(bytes))) {
    setup_usable_ = false;
    start_result_ = StartResult::kSetupUnusable;
    platform_.ShowMessageBox(Sjis("データファイル ") + setup_path.filename().string() + Sjis(" が使用できません。"),
                             Sjis(kWarning), plat::kBoxOk | plat::kBoxIconStop);
    return 0;
  }
  ReadConfig();
  // The title from ReadConfig is the instance name, so this check cannot come earlier.
  if (CheckSingleInstance(ctx_.app.m_titleText, true)) {
    start_result_ = StartResult::kOtherInstance;
    return 0;
  }
  ctx_.app.m_rorodoZadaz = "RorodoZadaz:" + ctx_.app.m_titleText;
  if (!RegisterWindowClass()) return 0;
  if (!CheckDisplay()) return 0;
  platform_.window().SetSystemCursor(plat::SystemCursor::kArrow);
  keyboard_ = std::make_unique<CKeyboardState>(&platform_);
  // The window's click areas take this pointer from the context when they are made, so it is set
  // first.
  ctx_.keyboard = keyboard_.get();
  main_wnd_ = MakeMainWindow();
  int32_t r = main_wnd_->Create();
  if (r == 1) {
    start_result_ = StartResult::kRunning;
    start_time_ = platform_.clock().Now();
    return 1;
  }
  main_wnd_.reset();
  ctx_.keyboard = nullptr;
  keyboard_.reset();
  return r;
}

int32_t CEngineApp::ExitInstance() {
  // Run also comes here after a failed start, so the window and the keyboard state may not exist.
  WriteConfig();
  if (main_wnd_) {
    if (main_wnd_->HasWindow()) main_wnd_->DestroyWindow();
    main_wnd_.reset();
  }
  instance_.Release();
  ctx_.keyboard = nullptr;
  keyboard_.reset();
  return 0;
}

int32_t CEngineApp::OnIdle(int32_t count) {
  AppState& a = ctx_.app;
  plat::Clock& clock = platform_.clock();
  // Assumes a pass without work. RunScriptStep clears it when the script can go on, and RunOnce
  // sleeps while it stays set.
  idle_found_nothing_ = true;
  if (g_scriptEnded) return 0;
  CMainWndBase* w = main_wnd_.get();
  if (!w) return 0;
  if (!w->IsActive()) {
    FollowInactiveTime(clock.Now());
    return 1;
  }
  a.m_idleClock = clock.Now();

  ClearReleasedSkipKeys(*w);
  // One reading serves the decisions of this pass. EndIdleCadence gets a fresh one, so the 10 ms
  // guard starts after the work is done.
  const uint32_t now = clock.Now();
  IdleCadence cadence = BeginIdleCadence(*w, now);
  RunScriptStep(*w, now);
  EndIdleCadence(cadence, clock.Now());
  return 1;
}

void CEngineApp::ClearReleasedSkipKeys(CMainWndBase& w) {
  if (IScriptIdle* script = w.script()) {
    if (!platform_.KeyHeld(plat::kVkControl)) script->ClearCtrlHeldSkip();
    if (!platform_.KeyHeld(plat::kVkShift)) script->SetShiftHeldSkip(0);
  }
}

// Runs what is due in this pass and reports it in the result. Normally frame updates follow a 17
// ms phase and SlowTick runs in each pass. While a GSF plays, a pass does at most one of a frame
// update and an animation step: g_animPhase 1 means a frame update came last and a step is next.
// The guard holds both back for 10 ms after either.
CEngineApp::IdleCadence CEngineApp::BeginIdleCadence(CMainWndBase& w, uint32_t now) {
  IdleCadence c;
  c.alternating = AlternatesIdleSteps(w);
  bool guard = false;
  if (!c.alternating) {
    g_animPhase = 0;
    g_lastCheckTime = 0;
    g_lastAnimStepTime = 0;
  } else {
    guard = (g_lastCheckTime != 0 && now - g_lastCheckTime < 10) ||
            (g_lastAnimStepTime != 0 && now - g_lastAnimStepTime < 10);
  }
  auto frame_update = [&] {
    w.FrameUpdate((now - m_frameBase) / 17, now);
    // Keeps the remainder, so the ticks hold their rhythm: 40 ms after the base gives 40 / 17 = 2
    // ticks, and the new base lies 6 ms back.
    m_frameBase = now - (now - m_frameBase) % 17;
    c.ticked = true;
  };
  if (!(c.alternating && (g_animPhase == 1 || guard)) && plat::Elapsed(now, m_frameBase, 17)) frame_update();
  if (!c.alternating) {
    w.SlowTick(now);
    m_slowBase = now - (now - m_slowBase) % 50;
  } else {
    if (!guard && !c.ticked) c.stepped = w.StepAnimation(now);
    if (plat::Elapsed(now, m_slowBase, 50)) {
      w.SlowTick(now);
      m_slowBase = now - (now - m_slowBase) % 50;
    }
  }
  // It was the step's turn but StepAnimation did nothing, so a due frame update runs instead.
  // Otherwise phase 1 would hold frames back until a step succeeds.
  if (c.alternating && g_animPhase == 1 && !guard && !c.stepped && plat::Elapsed(now, m_frameBase, 17))
    frame_update();
  return c;
}

bool CEngineApp::AlternatesIdleSteps(CMainWndBase& w) {
  ILayerIdle* layers = w.layers();
  return layers && layers->IsGsfPlaying();
}

void CEngineApp::RunScriptStep(CMainWndBase& w, uint32_t now) {
  if (!w.IsShownNotMinimized()) return;
  IScriptIdle* script = w.script();
  // While ResumeWait says the script still waits, nothing runs and the pass counts as idle.
  if (!script || !script->ResumeWait(now)) return;
  idle_found_nothing_ = false;
  if (script->Step() == 0) {
    w.DestroyWindow();
    g_scriptEnded = 1;
  }
}

void CEngineApp::EndIdleCadence(const IdleCadence& c, uint32_t t) {
  if (!c.alternating || !(c.ticked || c.stepped)) return;
  // The guard takes 0 as no time recorded, so a clock reading of 0 is stored as 1.
  if (t == 0) t = 1;
  if (c.ticked) {
    g_lastCheckTime = t;
    g_animPhase = 1;
  }
  if (c.stepped) {
    g_lastAnimStepTime = t;
    g_animPhase = 0;
  }
}

void CEngineApp::FollowInactiveTime(uint32_t now) {
  AppState& a = ctx_.app;
  // Moves both phases on without running ticks, so a window that becomes active again does not
  // catch up the whole pause at once.
  m_frameBase = now - (now - m_frameBase) % 17;
  m_slowBase = now - (now - m_slowBase) % 50;
  // Only the time since the last call is added, so repeated calls do not count twice: from 1000,
  // calls at 1300 and 1350 add 300 and then 50.
  a.m_pausedTime += now - a.m_idleClock;
  a.m_idleClock = now;
}

uint32_t CEngineApp::IdleNow() { return platform_.clock().Now(); }

uint32_t CEngineApp::IdleWaitMs() {
  CMainWndBase* w = main_wnd_.get();
  if (!w || g_scriptEnded) return 1;
  const uint32_t now = IdleNow();
  uint32_t due = kLongestIdleWaitMs;
  if (w->IsActive()) {
    due = std::min(due, w->IdleDue(now));
    // The moment of the frame tick's next step, as FrameTick tests it (strictly after).
    // A window whose ticks only count down for a while wakes for the first with work.
    if (w->PointerCheckHasWork() || w->WantsFrameTicks()) {
      // With 2 ticks that only count down, the due time is base + 18 + 34 = base + 52, when 52 /
      // 17 = 3 ticks have passed. The cap of 1000 / 17 = 58 keeps the product small.
      const uint32_t idle = w->WantsFrameTicks() ? std::min(w->IdleFrameTicks(), kLongestIdleWaitMs / 17) : 0;
      due = std::min(due, IdleDueAt(now, m_frameBase + 18 + 17 * idle));
    }
  }
  return std::max<uint32_t>(WithinTimeLimit(due), 1);
}

uint32_t CEngineApp::WithinTimeLimit(uint32_t due) {
  if (!options_.max_ms) return due;
  return std::min(due, IdleDueAt(platform_.clock().Now(), start_time_ + options_.max_ms));
}

bool CEngineApp::RunOnce() {
  if (loop_ended_) return false;
  // After a long sleep of an inactive window the time slept is paused time
  // up to this moment, before an activation among the messages ends it.
  if (slept_ && main_wnd_ && !main_wnd_->IsActive() && !g_scriptEnded) FollowInactiveTime(platform_.clock().Now());
  slept_ = false;
  platform_.PumpEvents();
  plat::Message m;
  while (platform_.TakeMessage(m)) {
    if (m.kind == plat::MsgKind::kQuit) {
      loop_ended_ = true;
      return false;
    }
    idle_count_ = 0;
    if (main_wnd_) main_wnd_->HandleMessage(m);
  }
  // Still returns true: the loop ends only when a later call takes the quit message.
  if (CheckTimeLimit() || CheckQuitSignal()) return true;
  int32_t more = OnIdle(idle_count_++);
  if (!more || idle_found_nothing_) {
    // Nothing is ready: give the processor up until the next thing is due.
    // (An idle call that wants no more until a message comes, as a program
    // whose window is inactive answers, sleeps as long as the loop may.)
    const uint32_t wait = !platform_.IsHeadless() ? IdleWaitMs() : 1;
    slept_ = wait > 1;
    platform_.WaitForEvents(wait);
  } else if (platform_.IsHeadless() && ++busy_idles_ % 16 == 0) {
    // Headless time moves only when the engine waits; a scenario that never
    // waits still sees its clock go on.
    platform_.WaitForEvents(1);
  }
  return true;
}

bool CEngineApp::CheckTimeLimit() {
  // quit_requested_ makes the time limit and the quit signal confirm the quit only once between
  // them. The unsigned difference stays right when the 32-bit clock wraps.
  if (!options_.max_ms || quit_requested_ || !main_wnd_ || !main_wnd_->HasWindow() ||
      static_cast<uint32_t>(platform_.clock().Now() - start_time_) < options_.max_ms)
    return false;
  // Taken before QuitConfirmed, because the window goes then and Run may need this picture for the
  // screenshot.
  frame_at_limit_ = platform_.window().Frame();
  quit_requested_ = true;
  main_wnd_->QuitConfirmed();
  return true;
}

// A quit signal is a confirmed quit: the window goes and the loops end.
bool CEngineApp::CheckQuitSignal() {
  if (!plat::QuitSignalled() || quit_requested_ || !main_wnd_ || !main_wnd_->HasWindow()) return false;
  quit_requested_ = true;
  main_wnd_->QuitConfirmed();
  return true;
}

// Works through messages until done() holds and returns true, or returns false when a quit message
// comes. idle runs only in rounds that brought no message.
bool CEngineApp::RunModalLoop(const std::function<void(const plat::Message&)>& handle,
                              const std::function<bool()>& done, const std::function<void()>& idle,
                              ModalWake wake) {
  // Headless time moves by the waits: there the loop steps a ms at a time
  // whatever it waits for, so a run's frames do not depend on the wake.
  const bool sleeps = wake == ModalWake::kOnMessage && !platform_.IsHeadless();
  while (!done()) {
    platform_.PumpEvents();
    plat::Message m;
    bool any = false;
    // done() is asked again before each message, so those behind the one that finished this loop
    // stay queued for the outer loop.
    while (!done() && platform_.TakeMessage(m)) {
      any = true;
      if (m.kind == plat::MsgKind::kQuit) {
        // Put back so that the loop around this one takes it and ends as well.
        platform_.queue().Post(m);
        return false;
      }
      handle(m);
    }
    // The quit posted for a signal or the time limit ends this loop with its next round.
    if (CheckTimeLimit() || CheckQuitSignal()) continue;
    if (any || done()) continue;
    if (idle) idle();
    if (!done()) platform_.WaitForEvents(sleeps ? std::max<uint32_t>(WithinTimeLimit(kLongestIdleWaitMs), 1) : 1);
  }
  return true;
}

int32_t CEngineApp::Run() {
  int32_t ok = InitInstance();
  if (ok) {
    while (RunOnce()) {
    }
  }
  if (!options_.screenshot.empty()) {
    const std::vector<uint32_t>& f = frame_at_limit_.empty() ? platform_.window().Frame() : frame_at_limit_;
    if (!plat::WriteBmp24(options_.screenshot, f.data(), plat::kScreenWidth, plat::kScreenHeight,
                          plat::kScreenWidth)) {
      std::fprintf(stderr, "could not write the screenshot %s\n", options_.screenshot.c_str());
    }
  }
  ExitInstance();
  // Finding another instance is a normal end with code 0; an unusable setup file or a start that
  // stopped gives 1.
  switch (start_result_) {
    case StartResult::kRunning:
    case StartResult::kOtherInstance:
      return 0;
    default:
      return 1;
  }
}

}  // namespace engine
