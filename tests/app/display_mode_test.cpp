// Window mode and full screen, activation, minimising and restoring, and the
// window position, on the headless backend with its traced desktop stand-ins.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.h"
#include "fake_engine.h"
#include "platform/keys.h"

namespace engine::testing {
namespace {

using T = plat::ScriptedEvent::Type;

// Counts whole lines that are equal, not parts of lines.
size_t Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

// True when `want` appears in `have` in this order (other lines may come between).
bool InOrder(const std::vector<std::string>& have, const std::vector<std::string>& want) {
  // i is the next wanted line. It moves on only at a match, so a line that is wanted twice has to
  // appear twice, and the result is true once i has passed the last one.
  size_t i = 0;
  for (const std::string& l : have)
    if (i < want.size() && l == want[i]) ++i;
  return i == want.size();
}

class DisplayModeTest : public AppFixture {
 protected:
  // Does the work of MakeApp by hand, because the application here is the fake one with its log
  // and configuration. The setup file comes first, since InitInstance reads the mode from it, and
  // the platform precedes the context that points to it.
  void Start(bool full) {
    WriteSetup(std::string("[GameInfo]\r\nUserSetup=") + (full ? "1" : "0") + ",1,1,1,128,128,128,3,1\r\n");
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<FakeEngineApp>(*ctx_, folder_, log_, cfg_);
    // app_ holds the base type, so this plain pointer keeps the way to the fakes. It does not own
    // the object and is valid only until app_ is replaced.
    fake_app_ = app.get();
    app_ = std::move(app);
    ASSERT_EQ(app_->InitInstance(), 1);
    Pump();
  }
  // Several turns, so that work which one turn leaves for the next is finished before the test
  // looks.
  void Pump() {
    for (int i = 0; i < 4; ++i) app_->RunOnce();
  }
  // Hands one desktop event to the platform and lets the loop deal with it, so a test can check
  // the result on the next line.
  void Event(T type, int32_t x = 0, int32_t y = 0) {
    plat::ScriptedEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    platform_->Apply(e);
    Pump();
  }
  CMainWnd& wnd() { return *app_->mainWindow(); }
  FakeFactory& fakes() { return *fake_app_->fakes; }
  std::vector<std::string>& trace() { return platform_->desktop().trace; }

  EngineLog log_;
  FakeConfig cfg_;
  FakeEngineApp* fake_app_ = nullptr;
};

TEST_F(DisplayModeTest, FullScreenStartSwitchesOnceAndTheEndRestoresTheDesktop) {
  Start(true);
  EXPECT_EQ(wnd().m_displayMode, 1);
  EXPECT_TRUE(platform_->window().IsFullScreen());
  EXPECT_EQ(Count(trace(), "display 640x480 -> 0"), 1u);
  // The task bar and both shell bars go down before the switch, and again after it.
  EXPECT_TRUE(InOrder(trace(), {"window create full", "window show", "find taskbar", "taskbar bottom", "taskbar hide",
                                "find bars 2", "bar 0 bottom", "bar 1 bottom", "taskbar moved", "remember windows",
                                "display 640x480 -> 0", "find taskbar", "taskbar bottom", "taskbar hide",
                                "bar 0 bottom", "bar 1 bottom", "taskbar moved"}));
  // Cleared so that the exact comparison below covers the end alone.
  trace().clear();
  app_->ExitInstance();
  // Compared as a whole, so an extra step fails too. The desktop mode returns before the windows
  // and bars are put back, and the program's own window goes last.
  std::vector<std::string> want = {"display desktop -> 0", "restore windows", "find taskbar", "taskbar top",
                                   "taskbar show",         "bar 0 top",       "bar 1 top",    "taskbar moved",
                                   "window destroy"};
  EXPECT_EQ(trace(), want);
  EXPECT_NE(ReadSetup().find("UserSetup=1,"), std::string::npos);
}

// Focus lost and regained, minimised and restored, in both orders the desktop
// may give them; with the modal flag; in window mode.
TEST_F(DisplayModeTest, ActivationTable) {
  struct Case {
    const char* what;
    bool full;
    bool modal;
    // When false, the next loss of focus leaves the full-screen window up. It serves for one
    // deactivation, which sets it to 1 again.
    bool minimizes;  // m_deactivationMinimizes before the events
    std::vector<T> events;
    int display_mode;
    bool minimized;
    size_t switches;   // "display 640x480" after the start
    size_t pauses;     // MIDI paused
    size_t resumes;    // MIDI resumed
    size_t movie_resumes;
  } cases[] = {
      {"full, focus lost", true, false, true, {T::kFocusLost}, 0, true, 0, 1, 0, 0},
      {"full, lost, restored, regained", true, false, true, {T::kFocusLost, T::kRestore, T::kFocusGained}, 1, false,
       1, 1, 1, 1},
      {"full, lost, regained, restored", true, false, true, {T::kFocusLost, T::kFocusGained, T::kRestore}, 1, false,
       1, 1, 1, 1},
      {"full, modal, focus lost", true, true, true, {T::kFocusLost}, 1, false, 0, 1, 0, 0},
      {"full, a movie was stopped, focus lost", true, false, false, {T::kFocusLost}, 1, false, 0, 1, 0, 0},
      // Window mode never applies a display mode.
      {"window, lost and regained", false, false, true, {T::kFocusLost, T::kFocusGained}, 255, false, 0, 1, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The rows share one test object, so the fixture is taken down and set up by hand to give each
    // row a new folder and application; the log is emptied because the counts below run over all
    // of it.
    TearDown();
    SetUp();
    log_ = EngineLog{};
    Start(k.full);
    CMainWnd& w = wnd();
    // The movie is set to state 1 as if running; the pause must turn it into 2 and the return into
    // 1 again.
    fakes().movie->state = 1;
    w.m_buttonDown = {1, 1, 0};
    w.m_modal = k.modal ? 1 : 0;
    w.m_deactivationMinimizes = k.minimizes ? 1 : 0;
    // The start itself may already have resumed the music, so only the lines added after this
    // point count.
    int resumes_before = static_cast<int>(Count(log_.lines, "midi resume"));
    trace().clear();
    for (T e : k.events) Event(e);
    // 255 in the window row is the value from before any mode was applied; 0 is the desktop's mode
    // and 1 is 640x480.
    EXPECT_EQ(w.m_displayMode, k.display_mode);
    EXPECT_EQ(platform_->window().IsMinimized(), k.minimized);
    EXPECT_EQ(Count(trace(), "display 640x480 -> 0"), k.switches);
    EXPECT_EQ(Count(log_.lines, "midi pause"), k.pauses);
    EXPECT_EQ(Count(log_.lines, "midi resume") - static_cast<size_t>(resumes_before), k.resumes);
    // The movie may go on by either call, so the sum is checked: it must be continued once, not
    // twice, whichever order the events came in.
    EXPECT_EQ(Count(log_.lines, "movie play") + Count(log_.lines, "movie resume"), k.movie_resumes);
    EXPECT_EQ(w.m_deactivationMinimizes, 1) << "set again by the deactivation";
    if (k.events.back() == T::kFocusLost) {
      // Everything the pause touches.
      EXPECT_EQ(w.m_active, 0);
      EXPECT_EQ(w.m_mediaResumed, 0);
      EXPECT_EQ(w.m_buttonDown, (std::array<uint8_t, 3>{0, 0, 0}));
      EXPECT_TRUE(log_.Has("script timer pause"));
      EXPECT_TRUE(log_.Has("mixer restore 1"));
      EXPECT_TRUE(log_.Has("item popup clear highlights"));
      EXPECT_EQ(fakes().movie->state, 2);
      // All three conditions are needed for giving the desktop back. The mode changes before the
      // window is minimised, and the task bar comes last.
      if (k.full && !k.modal && k.minimizes) {
        EXPECT_TRUE(InOrder(trace(), {"display desktop -> 0", "window minimize", "taskbar show"}));
      } else {
        EXPECT_EQ(Count(trace(), "display desktop -> 0"), 0u);
      }
    } else {
      EXPECT_EQ(w.m_active, 1);
      EXPECT_EQ(w.m_mediaResumed, 1);
      // Restore and focus can come in either order, and the return is complete only after both;
      // nothing may be left pending then.
      EXPECT_EQ(w.m_activationPending, 0);
      EXPECT_EQ(fakes().movie->state, 1);
    }
  }
}

TEST_F(DisplayModeTest, SwitchingModesAndTheSetupFileFollows) {
  Start(false);
  CMainWnd& w = wnd();
  // Switched off as a script would do it, together with a pointer confinement, to see that both
  // outlast the change of mode.
  w.m_rightButtonActive = 0;
  w.SetCursorClip(plat::Rect{10, 10, 100, 100});
  trace().clear();
  w.SetDisplayMode(1, 0);
  EXPECT_EQ(ctx_->settings.m_fullScreen, 1);
  EXPECT_TRUE(platform_->window().IsFullScreen());
  EXPECT_TRUE(platform_->window().IsTopmost());
  EXPECT_TRUE(InOrder(trace(), {"remember windows", "display 640x480 -> 0", "taskbar hide", "window full",
                                "window topmost 1", "taskbar hide", "work area 640x480"}));
  EXPECT_EQ(platform_->hwindow().clip_.right, 100) << "the confinement is applied again";
  EXPECT_EQ(w.m_rightButtonActive, 0) << "the script's switch is kept";
  trace().clear();
  w.SetDisplayMode(0, 0);
  EXPECT_EQ(ctx_->settings.m_fullScreen, 0);
  EXPECT_FALSE(platform_->window().IsFullScreen());
  EXPECT_EQ(Count(trace(), "display desktop -> 0"), 2u) << "the desktop mode once more after the change";
  EXPECT_TRUE(InOrder(trace(), {"display desktop -> 0", "restore windows", "taskbar show", "display desktop -> 0",
                                "window windowed", "taskbar show", "window topmost 0", "window move 190,134",
                                "work area default"}));
  // Ends in full screen although the start was in a window, so the 1 in the file can only come
  // from the switch.
  w.SetDisplayMode(1, 0);
  app_->ExitInstance();
  EXPECT_NE(ReadSetup().find("UserSetup=1,1,1,1,"), std::string::npos) << ReadSetup();
}

TEST_F(DisplayModeTest, ChangeDisplayModeGuardsAndAFailedSwitchLeavesTheTaskbar) {
  Start(false);
  CMainWnd& w = wnd();
  // 255 matches neither mode, so the first call is not taken for a repeat even when it asks for
  // the desktop's mode.
  EXPECT_EQ(w.m_displayMode, 255);
  EXPECT_EQ(w.ChangeDisplayMode(0, 0), 0);
  EXPECT_EQ(w.m_displayMode, 0);
  trace().clear();
  EXPECT_EQ(w.ChangeDisplayMode(0, 0), 0);
  EXPECT_TRUE(trace().empty()) << "the mode applied last, not forced";
  w.ChangeDisplayMode(0, 1);
  EXPECT_EQ(Count(trace(), "display desktop -> 0"), 1u) << "forced";
  trace().clear();
  // The failed switch returns its code and ends there: the trace has no task bar line after it.
  // m_displayMode still takes the requested 1, so it tells what was asked for last, not what is on
  // screen.
  platform_->desktop().display_change_result = -2;
  EXPECT_EQ(w.ChangeDisplayMode(1, 0), -2);
  EXPECT_EQ(trace(), (std::vector<std::string>{"remember windows", "display 640x480 -> -2"}));
  EXPECT_EQ(w.m_displayMode, 1);
  // Without a task bar only the shell bars move.
  platform_->desktop().display_change_result = 0;
  platform_->desktop().taskbar_present = false;
  trace().clear();
  w.ShowTaskbar(false, true);
  // The missing task bar does not end the work early: both shell bars still go down, but there is
  // no "taskbar moved" line.
  EXPECT_EQ(trace(), (std::vector<std::string>{"find taskbar: none", "find bars 2", "bar 0 bottom", "bar 1 bottom"}));
}

// The places (5, 5) and (7, 7) come while the window is minimised or inactive and must not replace
// 300,200, which is both the place for the restore and the text written at the end.
TEST_F(DisplayModeTest, MovesInWindowModeAreWrittenAsWndPos) {
  Start(false);
  Event(T::kWindowMoved, 300, 200);
  EXPECT_EQ(ctx_->app.m_windowX, 300);
  EXPECT_EQ(ctx_->app.m_windowY, 200);
  // Not while minimised or inactive.
  Event(T::kMinimize);
  Event(T::kWindowMoved, 5, 5);
  EXPECT_EQ(ctx_->app.m_windowX, 300);
  Event(T::kRestore);
  EXPECT_EQ(platform_->hwindow().position_.x, 300) << "the restore puts the window back at its place";
  Event(T::kFocusLost);
  Event(T::kWindowMoved, 7, 7);
  EXPECT_EQ(ctx_->app.m_windowX, 300);
  app_->ExitInstance();
  EXPECT_NE(ReadSetup().find("WndPos=300,200\r\n"), std::string::npos) << ReadSetup();
}

TEST_F(DisplayModeTest, MovesInFullScreenAreIgnored) {
  Start(true);
  // Full screen reports the corner (0, 0); storing it would lose the place for the next time in
  // window mode.
  int32_t x = ctx_->app.m_windowX;
  Event(T::kWindowMoved, 0, 0);
  EXPECT_EQ(ctx_->app.m_windowX, x);
}

TEST_F(DisplayModeTest, ResumeEndsTheSkipsWhoseKeysAreUp) {
  Start(false);
  // The activation at start is no return to the program: the sound does not wait for it.
  EXPECT_EQ(wnd().m_reactivated, 0);
  FakeScript& s = *fakes().script;
  Event(T::kFocusLost);
  // The skips are set while the focus is away and no key is held, as when Ctrl or Shift was let go
  // in another program and the release never arrived here. The return has to look at the keys
  // itself, or the skip would go on.
  s.ctrl_skip = 1;
  s.shift_skip = 1;
  Event(T::kFocusGained);
  EXPECT_EQ(s.ctrl_skip, 0);
  EXPECT_EQ(s.shift_skip, 0);
  EXPECT_EQ(wnd().m_reactivated, 1);
}

}  // namespace
}  // namespace engine::testing
