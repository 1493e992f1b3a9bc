// Where the main window's mouse, keys and commands go, run as event scripts
// on the headless platform against recording fakes: the right button with
// and without hiding allowed, the wheel, Ctrl and the skips, Enter held while
// a box opens, the quit and back-to-title questions, the scenario menu
// entries, the accelerators after a quit, the screens while inactive, the
// popup menu's Tab, the property sheets and the quit signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "app_fixture.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "fake_engine.h"
#include "platform/keys.h"
#include "platform/quit_signal.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_host.h"

namespace engine::testing {
namespace {

using plat::ui::Driver;
using plat::ui::Modal;

// Keeps the skip and mode flags as real state, so a test can set them or read back what the window
// did, and notes the remaining calls in the log. A test finds those notes under the prefix
// "script", as in "script yield".
class RoutingScript : public FakeScript {
 public:
  using FakeScript::FakeScript;
  // Strict asks for the skip proper; otherwise a held Ctrl counts too. With ctrl 1 and skipping 0,
  // a strict call gives false and a loose one true.
  bool IsSkipping(bool strict) const override { return skipping || (!strict && ctrl); }
  void SetSkipping(uint8_t on) override { skipping = on; }
  bool IsCtrlHeldSkip() const override { return ctrl != 0; }
  void SetCtrlHeldSkip(uint8_t on) override {
    ctrl = on;
    // Ending the Ctrl skip ends the other one with it, while starting it leaves skipping as it
    // was.
    if (!on) skipping = 0;
  }
  void CancelSkip() override { Note("cancel skip"); }
  uint8_t GetReadSkipFlags() const override { return read_skip; }
  void SetReadSkipFlags(uint8_t bits) override { read_skip = bits; }
  bool IsAutoMode() const override { return auto_mode != 0; }
  void SetAutoMode(uint8_t on) override { auto_mode = on; }
  void CancelWait() override { Note("cancel wait"); }
  void SetPendingJump(std::string_view name) override { Note("jump " + std::string(name)); }
  void ClearCancelRequest() override { Note("clear cancel"); }
  void ResetStacks() override { Note("reset stacks"); }
  // The note comes before the result, so the log shows the attempt even when the test makes the
  // scenario missing.
  bool CallMenuScenario(std::string_view name) override {
    Note("call " + std::string(name));
    return has_menu_scenario;
  }
  bool LoadScenario(std::string_view name) override {
    Note("load " + std::string(name));
    return load_ok;
  }
  bool StartScenario(std::string_view name) override {
    Note("start " + std::string(name));
    return true;
  }
  void SetYield(bool on) override { Note(on ? "yield" : "no yield"); }
  bool HasEnded() const override { return ended; }

  uint8_t skipping = 0, ctrl = 0, read_skip = 0, auto_mode = 0;
  bool has_menu_scenario = true;
  bool load_ok = true;
  bool ended = false;
};

// Lets a test set what the window asks about the message windows (sliding, history) and notes what
// they are told. windows_state, from the base, is 1 while they are shown and 2 while they are
// hidden.
class RoutingLayers : public FakeLayers {
 public:
  using FakeLayers::FakeLayers;
  // The windows follow what they are told.
  void HideAllMessageWindows(bool hide) override {
    FakeLayers::HideAllMessageWindows(hide);
    // A state of 0 stays 0, whatever is asked. That is why the tests set it to 1 or 2 after Start
    // when they want to see a toggle.
    if (windows_state) windows_state = hide ? 2 : 1;
  }
  bool IsAnyMessageWindowSliding() override { return sliding; }
  bool HasLogHistory() override { return history; }
  void RefreshMessageWindowFaces() override { Note("faces"); }
  void MessageWindowsKeyDown(uint32_t key) override { Note("key down " + std::to_string(key)); }
  void MessageWindowsLButtonDown(uint32_t, int32_t x, int32_t y) override {
    Note("left down " + std::to_string(x) + " " + std::to_string(y));
  }
  void CloseAllMessageWindows() override { Note("close windows"); }
  void ResetMode(uint8_t what) override { Note("reset mode " + std::to_string(what)); }
  void StopAnimation() override { Note("stop animation"); }
  bool sliding = false;
  bool history = true;
};

class RoutingScreens : public FakeScreens {
 public:
  using FakeScreens::FakeScreens;
  // Reports success but leaves `open` alone, so no screen takes the input that follows and a
  // second request in the same test can be counted.
  bool OpenBacklog() override {
    Note("open backlog");
    return true;
  }
  // Releases and wheel turns go to `input` and not to the log, so a test can count exactly what
  // reached the screen.
  void OnLButtonUp(uint32_t, const plat::Point*) override { input.push_back("left up"); }
  void OnRButtonUp(uint32_t, const plat::Point*) override { input.push_back("right up"); }
  void OnMouseWheel(uint32_t, int32_t delta, const plat::Point*) override {
    input.push_back("wheel " + std::to_string(delta));
  }
};

class RoutingPopupMenu : public FakePopupMenu {
 public:
  using FakePopupMenu::FakePopupMenu;
  void UpdateSkipItems(bool skipping, bool read_skip) override {
    Note(std::string("skip items ") + (skipping ? "1" : "0") + (read_skip ? " 1" : " 0"));
  }
};

// Answers a sheet call at once, without any dialog. `during` runs inside the call, which is the
// moment a test can look at the window's state, or change a key, as if the sheet were still up.
class FakeSheets : public ISystemSheets {
 public:
  explicit FakeSheets(EngineLog& log) : log_(log) {}
  int32_t RunSettingsSheet(int32_t page) override {
    log_.Add("sheets settings " + std::to_string(page));
    if (during) during();
    return 1;
  }
  // The line lists just the kinds that are offered: save and load with first page 6 give "sheets
  // data save load 6", neither kind with page 0 gives "sheets data 0".
  int32_t RunLoadSaveSheet(bool save, bool load, int32_t first) override {
    log_.Add(std::string("sheets data ") + (save ? "save " : "") + (load ? "load " : "") + std::to_string(first));
    if (during) during();
    return result;
  }
  // What the load and save sheet returns: the window takes 1 as closed with nothing loaded and 10
  // as a slot loaded.
  int32_t result = 1;
  std::function<void()> during;

 private:
  EngineLog& log_;
};

// Read through references by the app and its factory, so it has to outlive both; the fixture owns
// it. A change counts from the next time a sheets object is created.
struct RoutingConfig {
  bool sheets = true;
};

// Hands out the routing fakes and remembers a plain pointer to each. Ownership goes to the caller,
// so the pointers are good for as long as the caller keeps the parts.
class RoutingFactory : public FakeFactory {
 public:
  RoutingFactory(EngineLog& log, const FakeConfig& cfg, const RoutingConfig& rc) : FakeFactory(log, cfg), log_(log), rc_(rc) {}
  std::unique_ptr<IScriptContext> CreateScriptContext() override {
    auto p = Make("script", &rscript, true);
    // The base class has a pointer of its own with the base type. Both must name the same object,
    // or code that goes through the base would not see this fake; the layers, screens and popup
    // menu do likewise.
    script = rscript;
    return p;
  }
  std::unique_ptr<ILayerManager> CreateLayerManager() override {
    auto p = Make("layers", &rlayers, true);
    layers = rlayers;
    return p;
  }
  std::unique_ptr<IScreenManager> CreateScreenManager() override {
    auto p = Make("screens", &rscreens, true);
    screens = rscreens;
    return p;
  }
  std::unique_ptr<IPopupMenu> CreatePopupMenu() override {
    auto p = Make("popup menu", &rmenu);
    popup_menu = rmenu;
    return p;
  }
  std::unique_ptr<ISystemSheets> CreateSystemSheets(CMainWnd&) override {
    // A null result stands for a program without property sheets, and `sheets` then stays null
    // too.
    if (!rc_.sheets) return nullptr;
    auto p = std::make_unique<FakeSheets>(log_);
    sheets = p.get();
    return p;
  }
  RoutingScript* rscript = nullptr;
  RoutingLayers* rlayers = nullptr;
  RoutingScreens* rscreens = nullptr;
  RoutingPopupMenu* rmenu = nullptr;
  FakeSheets* sheets = nullptr;

 private:
  EngineLog& log_;
  const RoutingConfig& rc_;
};

// Puts the routing factory in place of the base's one and keeps a borrowed pointer to it, which is
// how the fixture reaches the fakes.
class RoutingApp : public FakeEngineApp {
 public:
  RoutingApp(EngineContext& ctx, std::filesystem::path folder, EngineLog& log, const FakeConfig& cfg,
             const RoutingConfig& rc)
      : FakeEngineApp(ctx, std::move(folder), log, cfg), rc_(rc) {}
  std::unique_ptr<FakeFactory> MakeFactory() override {
    auto f = std::make_unique<RoutingFactory>(log_, cfg_, rc_);
    routing = f.get();
    return f;
  }
  RoutingFactory* routing = nullptr;

 private:
  const RoutingConfig& rc_;
};

// Starts the program on the recording fakes, feeds it input and reads the log. Input goes in three
// ways: Input queues timed events that the loop must run to deliver, Send gives one message
// straight to the window, and SendCommand on the window skips the input altogether.
class InputRoutingTest : public AppFixture {
 protected:
  // Builds everything anew from options_, cfg_ and rc_ as they stand, so those are set before the
  // call, while settings, fakes and window fields are set after it. Three turns of the loop have
  // run on return. The log is not cleared, so a test with several cases does that itself.
  CMainWnd& Start() {
    // A case before this one goes first, in the order its parts need.
    app_.reset();
    ctx_.reset();
    platform_.reset();
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<RoutingApp>(*ctx_, folder_, log_, cfg_, rc_);
    // Taken before the move, since f() needs the RoutingApp type to reach `routing`.
    routing_app_ = app.get();
    app_ = std::move(app);
    EXPECT_EQ(app_->InitInstance(), 1);
    for (int i = 0; i < 3; ++i) app_->RunOnce();
    return *app_->mainWindow();
  }
  // Usable after Start, and different after each Start: a reference to a fake from the case before
  // is dead by then.
  RoutingFactory& f() { return *routing_app_->routing; }
  // Scripted input, one event per line, at times relative to now.
  void Input(const std::vector<std::pair<uint32_t, std::string>>& events) {
    std::string text;
    // The event script wants absolute times. With the clock at 1000, {5, "key HOME"} becomes the
    // line "1005 key HOME".
    for (const auto& [ms, e] : events) text += std::to_string(platform_->clock().Now() + ms) + " " + e + "\n";
    std::vector<plat::ScriptedEvent> ev;
    // A line that does not parse fails the test and leaves before any of the events is added.
    ASSERT_TRUE(plat::ParseInputScript(text, ev, nullptr));
    platform_->AddEvents(ev);
  }
  // Runs the loop for `ms` of virtual time.
  void RunFor(uint32_t ms) {
    const uint32_t end = platform_->clock().Now() + ms;
    // The signed difference keeps working when the clock wraps: with an end of 4 and a clock of
    // 0xFFFFFFFE there are 6 ms left, where a plain comparison would stop at once. The loop also
    // stops early when the program ends.
    while (static_cast<int32_t>(end - platform_->clock().Now()) > 0 && app_->RunOnce()) {
    }
  }
  // Goes past the platform's event queue and key state: the window gets the message now, but the
  // platform does not learn of a button being down.
  void Send(plat::MsgKind kind, uint32_t code, int32_t x = 0, int32_t y = 0) {
    plat::Message m{kind, code, x, y};
    app_->mainWindow()->HandleMessage(m);
  }
  // Compares whole lines, so "sound stop 3" does not count "sound stop 32".
  size_t Count(const std::string& line) const {
    return static_cast<size_t>(std::count(log_.lines.begin(), log_.lines.end(), line));
  }
  // Counts toggles in either direction, so a hide followed by a show is 2 although the state is
  // back where it began.
  size_t Shows() const { return Count("layers hide windows") + Count("layers show windows"); }

  EngineLog log_;
  FakeConfig cfg_;
  RoutingConfig rc_;
  RoutingApp* routing_app_ = nullptr;
};

// Each row is one full right click, with the press and the release both sent. The count of toggles
// and the state afterwards are checked together, because two toggles end in the starting state and
// the state alone would look like none.
TEST_F(InputRoutingTest, RightButtonHidesAndShowsTheWindowsAsAllowed) {
  struct Case {
    const char* what;
    uint8_t enabled;
    int32_t state;  // the message windows before
    int32_t x, y;
    uint8_t right_active;
    bool sliding;
    size_t toggles;
    int32_t state_after;
  };
  // The point 700, 10 lies right of the picture and 100, 100 inside it. In the sliding row with
  // the right button active the windows go from 1 to 2 and back to 1.
  const Case cases[] = {
      {"inside, hiding allowed", 1, 1, 100, 100, 0, false, 1, 2},
      {"inside, hiding allowed, hidden", 1, 2, 100, 100, 0, false, 1, 1},
      {"inside, hiding not allowed", 0, 1, 100, 100, 0, false, 0, 1},
      {"outside while hidden: shown", 0, 2, 700, 10, 0, false, 1, 1},
      {"outside while shown: nothing", 1, 1, 700, 10, 0, false, 0, 1},
      {"inside while sliding, right button active: twice", 1, 1, 100, 100, 1, true, 2, 1},
      {"inside while sliding, right button off: once", 1, 1, 100, 100, 0, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has and Count search the whole log, so lines of the case before would otherwise pass for
    // this one's.
    log_.lines.clear();
    CMainWnd& w = Start();
    // Set after Start because Start replaces the context, the window and the fakes.
    ctx_->settings.m_rightClickEnabled = c.enabled;
    f().rlayers->windows_state = c.state;
    f().rlayers->sliding = c.sliding;
    w.m_rightButtonActive = c.right_active;
    Send(plat::MsgKind::kButtonDown, plat::kVkRButton, c.x, c.y);
    EXPECT_EQ(w.m_buttonDown[1], 1);
    Send(plat::MsgKind::kButtonUp, plat::kVkRButton, c.x, c.y);
    RunFor(5);
    EXPECT_EQ(Shows(), c.toggles);
    EXPECT_EQ(f().rlayers->windows_state, c.state_after);
    EXPECT_EQ(w.m_buttonDown[1], 0);
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, WheelOpensTheBacklogOnlyTurnedAwayWhenAllowedWithHistory) {
  struct Case {
    int32_t delta;
    uint8_t allowed;
    bool history;
    bool screen_open;
    bool opens;
  };
  // The first row meets every condition. Each of the others changes one thing: the direction, the
  // permission, the history or the open screen.
  const Case cases[] = {
      {120, 1, true, false, true},   {-120, 1, true, false, false}, {120, 0, true, false, false},
      {120, 1, false, false, false}, {120, 1, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.delta) + " allowed " + std::to_string(c.allowed) + " history " +
                 std::to_string(c.history) + " screen " + std::to_string(c.screen_open));
    log_.lines.clear();
    CMainWnd& w = Start();
    w.m_backlogAllowed = c.allowed;
    f().rlayers->history = c.history;
    f().rscreens->open = c.screen_open;
    Input({{1, "wheel " + std::to_string(c.delta) + " 300 200"}});
    RunFor(10);
    EXPECT_EQ(log_.Has("screens open backlog"), c.opens);
    // An open screen takes the wheel itself.
    EXPECT_EQ(std::count(f().rscreens->input.begin(), f().rscreens->input.end(), "wheel " + std::to_string(c.delta)),
              c.screen_open ? 1 : 0);
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, PageUpAndHomeOpenTheBacklogOnRelease) {
  CMainWnd& w = Start();
  w.m_backlogAllowed = 1;
  Input({{1, "keydown PGUP"}});
  RunFor(5);
  EXPECT_FALSE(log_.Has("screens open backlog"));
  // Letting go of Page Up opens the first backlog. The key event for Home holds press and release
  // together and opens the second, so the count is 2.
  Input({{1, "keyup PGUP"}, {5, "key HOME"}});
  RunFor(20);
  EXPECT_EQ(Count("screens open backlog"), 2u);
}

TEST_F(InputRoutingTest, CtrlHeldSkipsAndStopsTheVoiceUntilReleased) {
  CMainWnd& w = Start();
  RoutingScript& s = *f().rscript;
  f().rlayers->windows_state = 1;
  // Channel 32 is the voice; it must be playing for the skip to have something to stop.
  f().sound->fake_manager().playing[32] = true;
  // The second press without a release between is the keyboard's repeat. The first RunFor ends at
  // 10 ms, before it, and the next one runs past it to 30 ms.
  Input({{1, "keydown CTRL"}, {20, "keydown CTRL"}});
  RunFor(10);
  EXPECT_EQ(s.ctrl, 1);
  EXPECT_TRUE(log_.Has("sound stop 32")) << "the voice stops as the skip starts";
  EXPECT_TRUE(log_.Has("layers faces"));
  // Kept as the base for the later counts: the repeat must add nothing, the release exactly one.
  const size_t faces = Count("layers faces");
  RunFor(20);
  EXPECT_EQ(Count("layers faces"), faces) << "the repeat does not toggle again";
  Input({{1, "keyup CTRL"}});
  RunFor(10);
  EXPECT_EQ(s.ctrl, 0);
  EXPECT_EQ(Count("layers faces"), faces + 1);
  // While the windows are hidden, a skip shows them.
  f().rlayers->windows_state = 2;
  Input({{1, "keydown CTRL"}});
  RunFor(10);
  EXPECT_EQ(f().rlayers->windows_state, 1);
  EXPECT_EQ(s.ctrl, 1);
  (void)w;
}

TEST_F(InputRoutingTest, MenuSkipCommandsAndTheMenuItems) {
  CMainWnd& w = Start();
  RoutingScript& s = *f().rscript;
  f().rlayers->windows_state = 1;
  // 32802 switches the skip and 32811 the skip of read text, each on and off again with the same
  // command. 32803 turns auto mode on.
  w.SendCommand(32802);
  EXPECT_EQ(s.skipping, 1);
  // The number tells which skip is on, 1 for the skip and 2 for read text, and the popup menu's
  // items are told the same.
  EXPECT_EQ(w.UpdateSkipMenuState(true), 1);
  EXPECT_TRUE(log_.Has("popup menu skip items 1 0"));
  w.SendCommand(32802);
  EXPECT_EQ(s.skipping, 0);
  w.SendCommand(32811);
  EXPECT_EQ(s.read_skip, 2);
  EXPECT_EQ(w.UpdateSkipMenuState(true), 2);
  EXPECT_TRUE(log_.Has("popup menu skip items 0 1"));
  w.SendCommand(32811);
  EXPECT_EQ(s.read_skip, 0);
  w.SendCommand(32803);
  EXPECT_EQ(s.auto_mode, 1);
  // The script's own load and save menus.
  ctx_->settings.m_scriptedLoadSave = 1;
  // With the setting on, both commands end the script's wait and jump to a label instead of
  // opening a sheet, hence two cancelled waits in the end.
  w.SendCommand(32773);
  w.SendCommand(32774);
  EXPECT_TRUE(log_.Has("script jump LOADSYS"));
  EXPECT_TRUE(log_.Has("script jump SAVESYS"));
  EXPECT_EQ(Count("script cancel wait"), 2u);
}

// An Enter already held when a question appears does nothing, not even its
// repeats and its release; a new press answers it when released.
TEST_F(InputRoutingTest, EnterHeldWhileABoxOpensDoesNotAnswerIt) {
  // The question comes from the back-to-title command. The keys are queued before it is sent,
  // since the call does not return until the box has been answered.
  struct Case {
    const char* what;
    bool held_first;
    uint32_t press_at;  // the new press; answered at its release 50 ms later
  };
  const Case cases[] = {
      {"held, released, pressed again", true, 200},
      {"held, released, pressed again later", true, 600},
      {"a fresh press", false, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.lines.clear();
    CMainWnd& w = Start();
    if (c.held_first) {
      Input({{1, "keydown RETURN"}});
      RunFor(5);
      // Makes sure that the window saw the first press before the box opens; without that the case
      // would test a fresh press.
      ASSERT_EQ(w.m_enterHeld, 1);
    }
    std::vector<std::pair<uint32_t, std::string>> ev;
    // The repeat at 50 and the release at 100 still belong to the old press. With press_at 200 the
    // new one is let go at 250, and no answer may come before that.
    if (c.held_first) ev = {{50, "keydown RETURN"}, {100, "keyup RETURN"}};
    ev.push_back({c.press_at, "keydown RETURN"});
    ev.push_back({c.press_at + 50, "keyup RETURN"});
    Input(ev);
    const uint32_t start = platform_->clock().Now();
    uint32_t answered_at = 0;
    // The driver step does nothing and the box callback is cleared, so the answer is left to the
    // scripted keys.
    w.uiHost()->automation().On(Modal::Kind::kMessageBox, -1, [](Driver&) {});
    platform_->options().on_box = nullptr;
    w.SendCommand(32800);
    // SendCommand has just come back from the box, so the virtual clock shows when the answer
    // came.
    answered_at = platform_->clock().Now() - start;
    EXPECT_TRUE(log_.Has("script start TITLE")) << "answered yes, the default button";
    EXPECT_GE(answered_at, c.press_at + 50) << "answered on the release of the new press, not before";
    EXPECT_EQ(w.m_modal, 0);
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, BackToTitleEndsTheRunningWorkAndStartsTitle) {
  // Set before Start, which builds the platform from these options.
  options_.answers = {plat::kAnswerYes};
  CMainWnd& w = Start();
  // A movie has to be running, or there would be no stop of it to find in the order below.
  f().movie->state = 1;
  // The search below takes the first occurrence of a line, so whatever Start logged has to go
  // first.
  log_.lines.clear();
  w.SendCommand(32800);
  ASSERT_FALSE(platform_->boxes().empty());
  EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("タイトルに戻ります。よろしいですか？"));
  EXPECT_EQ(platform_->boxes().back().flags, plat::kBoxYesNo | plat::kBoxIconQuestion);
  auto at = [&](const std::string& s) { return std::find(log_.lines.begin(), log_.lines.end(), s) - log_.lines.begin(); };
  // Channels 0 and 31 stand for the sounds that are stopped; the voice on 32 is checked separately
  // because it must go on.
  const std::vector<std::string> order = {"script clear cancel", "layers stop animation", "sound stop 0",
                                          "sound stop 31",       "movie stop",            "layers close windows",
                                          "script start TITLE"};
  // Comparing neighbours is enough for the whole order: seven lines, six comparisons. Other lines
  // may stand between them.
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    ASSERT_TRUE(log_.Has(order[i])) << order[i];
    EXPECT_LT(at(order[i]), at(order[i + 1])) << order[i];
  }
  EXPECT_FALSE(log_.Has("sound stop 32")) << "the voice is left to the new scenario";
}

TEST_F(InputRoutingTest, QuitConfirmedBy32801EndsTheProgramAndWritesTheSetup) {
  struct Case {
    int32_t answer;
    bool quits;
  };
  for (const Case c : {Case{plat::kAnswerNo, false}, Case{plat::kAnswerYes, true}}) {
    SCOPED_TRACE(c.quits ? "yes" : "no");
    options_.answers = {c.answer};
    // A setup file left by the case before would satisfy the last check of this one.
    fs::remove(folder_ / "KOLVEN.SUF");
    CMainWnd& w = Start();
    w.SendCommand(32801);
    ASSERT_FALSE(platform_->boxes().empty());
    EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("ゲームを終了します。よろしいですか？"));
    // The CMainWnd object outlives its window, so its fields can still be read after a yes.
    EXPECT_EQ(w.HasWindow(), !c.quits);
    EXPECT_EQ(w.m_quitting, c.quits ? 1 : 0);
    bool ran = true;
    // After a no all 20 turns run and `ran` stays true; after a yes a turn reports the end and the
    // loop stops early.
    for (int i = 0; i < 20 && ran; ++i) ran = app_->RunOnce();
    EXPECT_EQ(ran, !c.quits) << "the loop ends after a yes";
    app_->ExitInstance();
    EXPECT_FALSE(ReadSetup().empty()) << "the setup file is written at exit";
  }
}

TEST_F(InputRoutingTest, ScenarioMenuEntries) {
  struct Case {
    uint32_t command;
    bool present;
    const char* message;  // UTF-8, empty: none
    bool resets;
  };
  // 2005 calls PPMENU1 and 2006 calls PPMENU2. A missing scenario brings a message box and is no
  // reason to close the window; the stacks are reset for 2006, not for 2005.
  const Case cases[] = {
      {2005, false, "PPMENU1を呼び出せません。", false},
      {2006, false, "PPMENU2を呼び出せません。", true},
      {2005, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    log_.lines.clear();
    CMainWnd& w = Start();
    f().rscript->has_menu_scenario = c.present;
    // Taken after Start, whose turns of the loop may already have changed the counts.
    const int waits = f().rscript->end_waits;
    const size_t boxes = platform_->boxes().size();
    w.SendCommand(c.command);
    EXPECT_EQ(log_.Has("script reset stacks"), c.resets);
    EXPECT_TRUE(log_.Has(std::string("script call PPMENU") + (c.command == 2005 ? "1" : "2")));
    if (*c.message) {
      ASSERT_EQ(platform_->boxes().size(), boxes + 1);
      EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis(c.message));
      EXPECT_EQ(platform_->boxes().back().flags, plat::kBoxOk);
    } else {
      EXPECT_EQ(platform_->boxes().size(), boxes);
    }
    // The instruction finishes either way and the script goes on.
    EXPECT_TRUE(log_.Has("script yield"));
    EXPECT_EQ(f().rscript->end_waits, waits + 1);
    EXPECT_TRUE(w.HasWindow());
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, AltEnterSwitchesTheModeUnlessTheQuitWasConfirmedOrTheScriptEnded) {
  struct Case {
    const char* what;
    bool quit_confirmed;
    bool ended;
    bool switches;
  };
  const Case cases[] = {
      {"playing", false, false, true},
      {"after the quit was confirmed", true, false, false},
      {"after the script ended", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMainWnd& w = Start();
    // The test looks for a change of mode, so it does not depend on the mode the program starts
    // in.
    const uint8_t before = ctx_->settings.m_fullScreen;
    // Calls the question's callback directly with a yes, the window passed as an integer. No box
    // is shown and the window is still there to receive the keys.
    if (c.quit_confirmed) CMainWnd::OnQuitConfirmed(1, reinterpret_cast<uintptr_t>(&w));
    f().rscript->ended = c.ended;
    Send(plat::MsgKind::kSysKeyDown, plat::kVkReturn);
    EXPECT_EQ(ctx_->settings.m_fullScreen != before, c.switches);
    EXPECT_EQ(w.m_enterHeld, 0) << "the accelerator takes the key";
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, AnOpenScreenGetsTheLeftButtonAlwaysAndTheRightOnlyWhileActive) {
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "inactive");
    CMainWnd& w = Start();
    f().rscreens->open = true;
    // The windows are shown, so a right click that got past the screen would have something to
    // hide and would turn up in Shows.
    f().rlayers->windows_state = 1;
    if (!active) {
      Input({{1, "focus lost"}});
      RunFor(5);
      ASSERT_EQ(w.m_active, 0);
    }
    // One full click of each button. The left one must arrive whole in both cases; the right one
    // must arrive whole or not at all, as a release without its press would also be wrong.
    Input({{1, "down left 100 100"}, {5, "up left 100 100"}, {10, "down right 100 100"}, {15, "up right 100 100"}});
    RunFor(30);
    const std::vector<std::string>& in = f().rscreens->input;
    EXPECT_EQ(std::count(in.begin(), in.end(), "left"), 1);
    EXPECT_EQ(std::count(in.begin(), in.end(), "left up"), 1);
    EXPECT_EQ(std::count(in.begin(), in.end(), "right"), active ? 1 : 0);
    EXPECT_EQ(std::count(in.begin(), in.end(), "right up"), active ? 1 : 0);
    EXPECT_EQ(Shows(), 0u) << "the windows are left alone under a screen";
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, EnterAndEscapeWithoutAScreen) {
  CMainWnd& w = Start();
  f().rlayers->windows_state = 1;
  // The press alone, so that the held flag can be seen before the release at the next step clears
  // it.
  Input({{1, "keydown RETURN"}});
  RunFor(5);
  EXPECT_EQ(w.m_enterHeld, 1);
  EXPECT_TRUE(log_.Has("layers key down 13"));
  EXPECT_EQ(w.m_buttonDown[0], 0) << "the key's click is no button";
  Input({{1, "keyup RETURN"}, {5, "key ESC"}});
  RunFor(15);
  EXPECT_EQ(w.m_enterHeld, 0);
  EXPECT_EQ(w.m_cancelKey, 1);
  EXPECT_EQ(f().rlayers->windows_state, 2) << "Escape hides the windows";
  Input({{1, "key SPACE"}});
  RunFor(10);
  EXPECT_EQ(f().rlayers->windows_state, 1) << "Space shows them again";
}

// A tap so quick that its release comes in the same pump of the events as
// its press still is a press when its message is handled.
TEST_F(InputRoutingTest, AQuickTapIsAPressWhenItsMessageIsHandled) {
  Start();
  f().rlayers->windows_state = 1;
  // Press and release carry the same time, so the key is already up again when the press is
  // handled. A handler that asked for the key's present state alone would lose the tap.
  Input({{1, "down left 100 120"}, {1, "up left 100 120"}, {3, "keydown RETURN"}, {3, "keyup RETURN"}});
  RunFor(10);
  EXPECT_TRUE(log_.Has("layers left down 100 120"));
  EXPECT_TRUE(log_.Has("layers key down 13"));
  EXPECT_FALSE(platform_->AsyncKeyHeld(plat::kVkLButton)) << "handled and let go: not held";
  EXPECT_FALSE(platform_->AsyncKeyHeld(plat::kVkReturn));
}

TEST_F(InputRoutingTest, TabInThePopupMenuClosesItAsEscapeDoes) {
  CMainWnd& w = Start();
  plat::ui::Menu m(131);
  m.Append(32775, "Properties");
  m.Append(32801, "Quit");
  // Set by hand, because the test tracks a menu of its own instead of having the window open one.
  w.m_popupMenuOpen = 1;
  // Queued beforehand, since TrackPopupMenu runs its own loop and returns once the menu has
  // closed. The result 0 means that nothing was chosen.
  Input({{5, "key TAB"}});
  EXPECT_EQ(w.TrackPopupMenu(m, plat::Point{320, 200}, true), 0);
  EXPECT_EQ(w.m_popupMenuOpen, 0);
  EXPECT_TRUE(platform_->queue().Empty()) << "no command";
}

TEST_F(InputRoutingTest, CtrlInThePopupMenuKeepsTheSkipAndUpdatesTheItems) {
  CMainWnd& w = Start();
  plat::ui::Menu m(131);
  m.Append(32802, "Skip");
  w.m_popupMenuOpen = 1;
  f().rlayers->windows_state = 1;
  // Ctrl goes down at 5 ms and up at 10, and Escape closes the menu at 15. The items must be
  // updated once for each change while the menu stays open: "1 0", then "0 0".
  Input({{5, "keydown CTRL"}, {10, "keyup CTRL"}, {15, "key ESC"}});
  EXPECT_EQ(w.TrackPopupMenu(m, plat::Point{320, 200}, true), 0);
  EXPECT_EQ(Count("popup menu skip items 1 0"), 1u);
  EXPECT_EQ(Count("popup menu skip items 0 0"), 1u);
  EXPECT_EQ(f().rscript->ctrl, 0);
}

TEST_F(InputRoutingTest, SheetsRunModallyAndALoadedGameStartsLoad) {
  struct Case {
    const char* what;
    int32_t result;
    bool load_ok;
    bool loads;
    bool window_stays;
  };
  const Case cases[] = {
      {"closed", 1, true, false, true},
      {"a slot loaded", 10, true, true, true},
      {"a slot loaded, LOAD missing", 10, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.lines.clear();
    // Without a save file the load pages are not offered and the sheet's log line would be another
    // one.
    std::ofstream(folder_ / "KOLVEN.SAV") << "x";
    CMainWnd& w = Start();
    f().sheets->result = c.result;
    f().rscript->load_ok = c.load_ok;
    w.m_rightButtonActive = 1;
    // Neither value can come from the window's flags, so the checks fail if the sheet did not run
    // at all.
    int right = -1, modal = -1;
    // Holds references to locals of this round, which is fine because the next Start makes a new
    // sheets object with an empty `during`.
    f().sheets->during = [&] {
      right = w.m_rightButtonActive;
      modal = w.m_modal;
    };
    w.SendCommand(32773);
    EXPECT_TRUE(log_.Has("sheets data load 0"));
    // While the sheet is up the right button is off and the window is modal; afterwards the
    // button's earlier 1 is back.
    EXPECT_EQ(right, 0);
    EXPECT_EQ(modal, 1);
    EXPECT_EQ(w.m_rightButtonActive, 1);
    EXPECT_EQ(w.m_modal, 0);
    // A loaded slot clears the stacks and the layers and loads the scenario LOAD. When that one is
    // missing the program cannot go on and the window goes.
    EXPECT_EQ(log_.Has("script reset stacks"), c.loads);
    EXPECT_EQ(log_.Has("script load LOAD"), c.loads);
    EXPECT_EQ(log_.Has("layers reset mode 255"), c.loads);
    EXPECT_EQ(w.HasWindow(), c.window_stays);
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, TheDataSheetOffersWhatIsAllowed) {
  struct Case {
    uint32_t command;
    bool save_file;
    uint8_t save_enabled;
    const char* want;
  };
  // Saving depends on the menu enable and loading on the save file. The sheet opens even when the
  // kind asked for is not available, then with no kind offered.
  const Case cases[] = {
      {32774, true, 1, "sheets data save 0"},
      {32774, true, 0, "sheets data 0"},
      {32773, false, 1, "sheets data 0"},
      {32773, true, 1, "sheets data load 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    log_.lines.clear();
    fs::remove(folder_ / "KOLVEN.SAV");
    if (c.save_file) std::ofstream(folder_ / "KOLVEN.SAV") << "x";
    CMainWnd& w = Start();
    w.m_menuEnables[kMenuEnableSave] = c.save_enabled;
    w.SendCommand(c.command);
    EXPECT_TRUE(log_.Has(c.want));
    app_->ExitInstance();
  }
  // Both kinds with the load pages first.
  std::ofstream(folder_ / "KOLVEN.SAV") << "x";
  log_.lines.clear();
  CMainWnd& w = Start();
  w.m_menuEnables[kMenuEnableSave] = 1;
  w.OpenLoadSaveSheet(3, 2, 1);
  EXPECT_TRUE(log_.Has("sheets data save load 6"));
}

TEST_F(InputRoutingTest, TheSettingsSheetEndsTheHeldSkipOfAKeyLetGoMeanwhile) {
  // KOLVEN's Ctrl skip and Shift-held read skip; auto mode is not Shift's here.
  struct Case {
    const char* key;
    uint8_t vk;
    bool let_go;
  } cases[] = {{"CTRL", plat::kVkControl, true}, {"SHIFT", plat::kVkShift, true}, {"SHIFT", plat::kVkShift, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.let_go ? " let go" : " held"));
    CMainWnd& w = Start();
    f().rlayers->windows_state = 1;
    RoutingScript& script = *f().rscript;
    script.auto_mode = 1;
    Input({{1, std::string("keydown ") + c.key}});
    RunFor(5);
    // The skip must be on before the sheet opens, or finding it off afterwards would prove
    // nothing.
    ASSERT_EQ(c.vk == plat::kVkControl ? script.ctrl : script.shift_skip, 1);
    int in_sheet = -1;
    // The release happens inside the sheet's call and the test runs no turn of the loop before its
    // checks, so the skip has to be ended by the time SendCommand returns.
    f().sheets->during = [&] {
      in_sheet = w.m_inSettingsSheet;
      if (!c.let_go) return;
      plat::ScriptedEvent e;
      e.type = plat::ScriptedEvent::Type::kRelease;
      e.vk = c.vk;
      platform_->Apply(e);
    };
    log_.lines.clear();
    w.SendCommand(32775);
    EXPECT_TRUE(log_.Has("sheets settings 0"));
    EXPECT_EQ(in_sheet, 1);
    EXPECT_EQ(w.m_inSettingsSheet, 0);
    // A key let go under the sheet ends its skip, and a key still held keeps it.
    EXPECT_EQ(c.vk == plat::kVkControl ? script.ctrl : script.shift_skip, c.let_go ? 0 : 1);
    EXPECT_EQ(script.auto_mode, 1);
    app_->ExitInstance();
  }
}

TEST_F(InputRoutingTest, WithoutSheetsTheSheetCommandsDoNothing) {
  // Has to come before Start, because the factory reads it when the window's parts are created.
  rc_.sheets = false;
  CMainWnd& w = Start();
  w.SendCommand(32775);
  w.SendCommand(32773);
  EXPECT_EQ(log_.With("sheets").size(), 0u);
  EXPECT_TRUE(w.HasWindow());
}

TEST_F(InputRoutingTest, AQuitSignalIsAConfirmedQuit) {
  // Must come before the raise: with the default action SIGTERM would end the test program itself.
  plat::InstallQuitSignals();
  plat::ClearQuitSignal();
  CMainWnd& w = Start();
  ::raise(SIGTERM);
  // raise returns after the handler has run, so the flag can be checked at once. The window acts
  // on it in a later turn of the loop.
  EXPECT_TRUE(plat::QuitSignalled());
  bool ran = true;
  for (int i = 0; i < 10 && ran; ++i) ran = app_->RunOnce();
  EXPECT_FALSE(ran);
  EXPECT_EQ(w.m_quitting, 1);
  EXPECT_FALSE(w.HasWindow());
  // The flag and the handlers belong to the whole process. Left as they are, they would make the
  // programs of later tests quit or keep a real signal from ending the run.
  plat::ClearQuitSignal();
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

TEST_F(InputRoutingTest, ArrowsMoveTheClickAreaSelection) {
  CMainWnd& w = Start();
  CClickAreas& areas = *w.clickAreas();
  areas.m_areaCount = 2;
  for (int i = 0; i < 2; ++i) {
    // Two areas side by side, 0 to 50 and 100 to 150.
    areas.m_clickAreas[static_cast<size_t>(i)].rect = plat::Rect{100 * i, 0, 100 * i + 50, 50};
    areas.m_clickAreas[static_cast<size_t>(i)].kind = 1;
  }
  // No script variables: the areas are off, so the selection stays.
  Input({{1, "key RIGHT"}});
  RunFor(5);
  EXPECT_TRUE(log_.Has("layers key down 39"));
  // The arrow goes to the message windows and also starts the selection by keys, even with the
  // areas off.
  EXPECT_EQ(areas.m_keyNavStarted, 1);
}

}  // namespace
}  // namespace engine::testing
