// The application object: start-up (setup file, single instance, display and
// MIDI checks, keyboard state, main window), the idle loop that drives the
// whole engine, and shut-down.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "platform/display.h"
#include "platform/ico.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/single_instance.h"

namespace engine {

class CMainWnd;
class CMainWndBase;
class EngineFactory;

// What the command line adds to a start.
struct StartOptions {
  bool force_window = false;  // as if F8 were held at start
  uint32_t max_ms = 0;        // end as if the quit were confirmed after this many ms (0: never)
  std::filesystem::path screenshot;  // 24-bit BMP of the last frame, written at exit
};

// Reads up to `max` numbers of a setup value the way "%d,%d,..." reads them:
// blanks before a number are skipped, the comma must follow at once, the first
// mismatch ends it. Returns how many were read.
int ParseSetupNumbers(std::string_view text, int32_t* out, int max);

enum class StartResult { kRunning, kOtherInstance, kStopped, kSetupUnusable };

class CEngineApp {
 public:
  CEngineApp(EngineContext& ctx, std::filesystem::path program_folder, StartOptions options = {});
  virtual ~CEngineApp();
  CEngineApp(const CEngineApp&) = delete;
  CEngineApp& operator=(const CEngineApp&) = delete;

  // Nonzero to run.
  virtual int32_t InitInstance();
  // 0 once the script has ended, else 1.
  virtual int32_t OnIdle(int32_t count);
  virtual int32_t ExitInstance();
  // Start-up, the message loop, shut-down. Returns the process's exit status.
  int32_t Run();
  // Dispatches waiting messages, then one idle call (one turn of the loop).
  // After an idle call that found nothing to run the loop sleeps until a
  // message comes or IdleWaitMs has passed; under virtual time it moves on
  // 1 ms, as it always has, so a headless run keeps its frames and sound.
  // False once the loop has ended.
  bool RunOnce();
  // How long the loop may sleep now, 1 ms to a second: until the soonest of
  // what the main window's parts have due, the pointer check's next 17 ms
  // step when it has something to let go, and the --max-ms limit.
  uint32_t IdleWaitMs();
  // `due` (ms from now) cut to the --max-ms limit's moment when one is set.
  uint32_t WithinTimeLimit(uint32_t due);
  // The time the idle call's cadences count in (KOLVEN: the clock's).
  virtual uint32_t IdleNow();
  // A nested loop for a modal box or dialog drawn by the engine: messages go
  // to `handle`, the idle processing does not run, until `done` says so or
  // the program is told to quit (then false; the quit stays queued).
  // `idle`, when given, runs each time no message is waiting. With
  // kPollDone `done` is asked again every ms; with kOnMessage only a
  // message can change its answer (a dialog ends on its input), so in a
  // window the loop sleeps until one comes (or the --max-ms limit).
  enum class ModalWake { kPollDone, kOnMessage };
  bool RunModalLoop(const std::function<void(const plat::Message&)>& handle, const std::function<bool()>& done,
                    const std::function<void()>& idle = nullptr, ModalWake wake = ModalWake::kPollDone);
  // A quit signal arrived: the quit is confirmed (once). True when it acted.
  bool CheckQuitSignal();
  // The --max-ms time is up: the frame of this moment is kept for the
  // screenshot (a menu or dialog over the game included) and the quit is
  // confirmed (once). True when it acted. Checked by the modal loops too.
  bool CheckTimeLimit();
  // The frame kept when the --max-ms time ran out (empty before).
  const std::vector<uint32_t>& frame_at_limit() const { return frame_at_limit_; }

  // Reads the setup file into the settings; always succeeds. Each program
  // reads its own keys, from the shared pieces below.
  virtual int32_t ReadConfig();
  void WriteConfig();
  std::filesystem::path GetConfigPath() const;
  // A value of section "StartUpInfo", at most size - 1 bytes.
  std::string ReadStartupInfoString(const char* key, const char* def, size_t size) const;
  // The display check and then the program's device questions; 0 ends the start.
  int32_t CheckDisplay();
  // F8, W or --window give window mode; a depth below 16 bits is refused
  // with its message; the display capabilities force or keep the choice.
  int32_t CheckDisplayModes();
  // What the program asks about its devices before the window (KOLVEN: the
  // MIDI question); 0 ends the start.
  virtual int32_t CheckDevices();
  // The 640 x 480 mode of the depth, kept as the full-screen mode; with
  // `match_refresh` only one at the desktop's refresh rate.
  bool FindFullScreenMode(int32_t depth, bool match_refresh = true);
  // The display check's finder (KOLVEN: the refresh rate must match).
  virtual bool FindDisplayMode(int32_t depth) { return FindFullScreenMode(depth); }
  // The program's objects (KOLVEN's factory); the start's probes come from it.
  virtual std::unique_ptr<EngineFactory> MakeProgramFactory();
  // The program's MIDI player, made for the question, can play.
  bool MidiUsable();
  bool CheckSingleInstance(const std::string& name, bool bring_to_top);
  bool RegisterWindowClass();

  // The window's icon: the setup file's "ICON" file (inside the game folder),
  // else the program's own.
  const plat::IconImage& AppIcon() const { return m_appIcon; }

  // The program's main window; each program makes its own (KOLVEN's
  // through CreateMainWindow).
  virtual std::unique_ptr<CMainWndBase> MakeMainWindow();
  // KOLVEN's main window.
  virtual std::unique_ptr<CMainWnd> CreateMainWindow();

  EngineContext& ctx() { return ctx_; }
  EngineSettings& settings() { return ctx_.settings; }
  AppState& state() { return ctx_.app; }
  // KOLVEN's main window (null while there is none, or for another program's).
  CMainWnd* mainWindow();
  // The program's main window, whichever program's it is.
  CMainWndBase* mainWindowBase() { return main_wnd_.get(); }
  CKeyboardState* keyboard() { return keyboard_.get(); }
  StartResult start_result() const { return start_result_; }
  // True when the last idle call found nothing to run (the loop may wait a little).
  bool idle_found_nothing() const { return idle_found_nothing_; }

  // Idle clock.
  uint32_t m_frameBase = 0;
  uint32_t m_slowBase = 0;
  plat::DisplayMode m_fullScreenMode;
  uint8_t m_mmxProbe = 1;

  // Process-wide idle state.
  uint32_t g_scriptEnded = 0;
  uint8_t g_animPhase = 0;
  uint32_t g_lastCheckTime = 0;
  uint32_t g_lastAnimStepTime = 0;

 protected:
  // The pieces of the setup file every program reads the same way.
  // The file itself (an unreadable one reads as empty).
  void LoadSetupFile();
  // A setup file that is a symbolic link out of the game folder is not read
  // (as a data file's link would not be): the program starts on the
  // defaults, and the write at the end replaces the link by a file.
  bool SetupFileRefused() const;
  // "ICON" (decoded at 32 px, else the program's own), "HELP", "TITLE" ("NoTitle").
  void ReadIconHelpTitle();
  // "BGMTYPE" as a number (0 without it).
  int32_t ReadBgmType() const;
  // The window position centred on the desktop.
  void PlaceWindowCentred();
  // The settings' start values before "UserSetup": switches on, volumes 128,
  // window mode, text speed 3.
  void SetDefaultSettings();
  // "UserSetup": "%d,%d,%d,%d,%d,%d,%d,%d,%d" as full screen, voice, sound
  // effects, music (each 0/1), voice, effect and music volume, text speed,
  // text shown; the numbers read replace the start values, an empty value
  // keeps them all.
  void ReadUserSetup();

  // The idle call's cadences, shared by the programs: the frame update every
  // 17 ms and the slow update, alternating with the frame animation's step
  // while one plays (10 ms apart, the slow update every 50 ms then).
  struct IdleCadence {
    bool alternating = false;
    bool ticked = false;
    bool stepped = false;
  };
  // Ctrl up ends the held skip, Shift up clears the Shift state.
  void ClearReleasedSkipKeys(CMainWndBase& w);
  IdleCadence BeginIdleCadence(CMainWndBase& w, uint32_t now);
  // Whether the frame update and the window's step (StepAnimation) take
  // turns 10 ms apart now (KOLVEN: while a frame animation plays).
  virtual bool AlternatesIdleSteps(CMainWndBase& w);
  // While the window is shown and not minimised: the resumption and, when it
  // lets the script go on, one instruction; an instruction that reports the
  // end destroys the window and ends the script.
  void RunScriptStep(CMainWndBase& w, uint32_t now);
  // Remembers, at time `t`, which of the two ran in alternation mode.
  void EndIdleCadence(const IdleCadence& c, uint32_t t);

  EngineContext& ctx_;
  plat::Platform& platform_;
  StartOptions options_;
  plat::IniFile setup_;
  plat::IconImage m_appIcon;
  bool setup_usable_ = true;
  std::unique_ptr<CKeyboardState> keyboard_;
  std::unique_ptr<CMainWndBase> main_wnd_;
  plat::SingleInstance instance_;
  StartResult start_result_ = StartResult::kStopped;
  bool idle_found_nothing_ = false;
  bool loop_ended_ = false;
  bool quit_requested_ = false;
  uint32_t start_time_ = 0;
  // The frame when the --max-ms time ran out (empty before).
  std::vector<uint32_t> frame_at_limit_;
  int32_t idle_count_ = 0;
  uint32_t busy_idles_ = 0;
  // The last wait of the loop was longer than a millisecond.
  bool slept_ = false;

  // The inactive window's share of the idle call (and of a sleep while
  // inactive): the cadences keep their phase and the time since the last
  // call counts as paused (a later program's may count none).
  virtual void FollowInactiveTime(uint32_t now);
};

}  // namespace engine
