// MASTOV's main window input as tables of event scripts on the real script
// context: the backlog keys, the held skip and Shift against the message
// windows' busy answers, the right click, the close request, the commands
// and what the confirmed quit turns off.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mastov_app_fixture.h"
#include "platform/keys.h"

namespace branch2::testing {
namespace {

using K = plat::MsgKind;

// The second member carries the virtual key here, the button in Button and the command's number in
// Command.
plat::Message Key(K kind, uint32_t vk) { return plat::Message{kind, vk}; }
// The position is in client coordinates: x = 100 lies inside the window and x = 700 beyond its
// right edge.
plat::Message Button(K kind, uint32_t vk, int32_t x, int32_t y) {
  plat::Message m{kind, vk};
  m.x = x;
  m.y = y;
  return m;
}
plat::Message Command(uint32_t id) { return plat::Message{K::kCommand, id}; }

class MastovInputTest : public MastovAppFixture {
 protected:
  void SetUp() override {
    MastovAppFixture::SetUp();
    // Has to be set before MakeApp, so that the application is built over the real script context
    // that Script() returns.
    fake_script_ = false;
  }
  // Makes and starts a new application on each call, so references from an earlier call, also
  // those from Script() and Layers(), must not be used after it. The start is checked with EXPECT
  // because ASSERT can't be used in a function that returns a value. Messages posted during the
  // start may still be waiting; tests that mind them call Pump first.
  RecordingWindow& Window() {
    TestMastovApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    return *app.window;
  }
  CScriptContext& Script() { return *app_->fakes->real_script; }
  engine::testing::FakeLayers& Layers() { return *app_->fakes->fakes_.layers; }
  // The messages handed to the window one by one, and what they posted.
  void Send(RecordingWindow& w, const std::vector<plat::Message>& ms) {
    // The whole list is handled before anything it posted is pumped, so a press and release in one
    // list reach the window with no posted message between them.
    for (const plat::Message& m : ms) w.HandleMessage(m);
    Pump();
  }
};

TEST_F(MastovInputTest, PageUpAndHomeOnReleaseOpenTheBacklogWhileWindowZeroIsBusy) {
  struct Row {
    uint32_t key;
    bool allowed, busy, on_down_only;
    // Counts what the key alone opens. The last row has both conditions met but sends no release,
    // which shows that the press by itself opens nothing.
    uint32_t opens;
  } rows[] = {{plat::kVkPrior, true, true, false, 1}, {plat::kVkHome, true, true, false, 1},
              {plat::kVkPrior, true, false, false, 0}, {plat::kVkHome, false, true, false, 0},
              {plat::kVkHome, true, true, true, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.key) + (r.busy ? " busy" : " no text") + (r.allowed ? "" : " not allowed"));
    RecordingWindow& w = Window();
    CountingScreens& screens = w.CountScreens();
    w.SetBacklogAllowed(r.allowed);
    // Set after Window(), since the fake layers belong to the application just made.
    Layers().busy_window0 = r.busy;
    Send(w, {Key(K::kKeyDown, r.key)});
    if (!r.on_down_only) Send(w, {Key(K::kKeyUp, r.key)});
    EXPECT_EQ(screens.backlogs, r.opens);
    // The wheel turned away from the player and command 32812 ask the same.
    screens.backlogs = 0;
    plat::Message wheel{K::kWheel};
    wheel.param = 120;
    Send(w, {wheel, Command(32812)});
    // The wheel and the command each open the backlog once when it is allowed and window 0 is
    // busy, so a row with 1 opening by key gives 2 here. The row without a release has opens 0
    // although both conditions hold, hence its own 2.
    EXPECT_EQ(screens.backlogs, r.on_down_only ? 2u : 2 * r.opens);
    app_->ExitInstance();
  }
}

TEST_F(MastovInputTest, CtrlAndShiftFollowTheMessageWindows) {
  struct Row {
    const char* what;
    uint32_t key;
    int32_t windows_state;
    bool busy;
    bool held_skip;       // Ctrl: the held skip after the press
    const char* layers;   // Shift: what the layers were told ("" nothing)
  } rows[] = {
      {"Ctrl while text types", plat::kVkControl, 1, true, false, ""},
      {"Ctrl at the message wait", plat::kVkControl, 1, false, true, ""},
      {"Shift with the windows shown and active", plat::kVkShift, 1, false, false, ""},
      {"Shift with no window shown runs 2002", plat::kVkShift, 0, false, false, "layers show windows"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RecordingWindow& w = Window();
    Layers().windows_state = r.windows_state;
    Layers().busy_any = r.busy;
    log_ = EngineLog{};
    Pump();  // the window's own start messages
    // The live key state is set along with the message, as with a real key, so code that looks at
    // either finds the key down.
    platform_->input().SetLive(static_cast<uint8_t>(r.key), true);
    Send(w, {Key(K::kKeyDown, r.key)});
    platform_->input().SetLive(static_cast<uint8_t>(r.key), false);
    // A Ctrl row is judged by the script and a Shift row by the log; the layers text of a Ctrl row
    // is not compared.
    if (r.key == plat::kVkControl) {
      // The live key is already up here, so a held skip that is still on has to be ended by the
      // release message sent next.
      EXPECT_EQ(Script().IsCtrlHeldSkip(), r.held_skip);
      Send(w, {Key(K::kKeyUp, r.key)});
      EXPECT_FALSE(Script().IsCtrlHeldSkip()) << "Ctrl let go ends it";
    } else {
      // Compares the first line the layers logged, or an empty string when they were told nothing.
      EXPECT_EQ(log_.With("layers ").empty() ? std::string() : log_.With("layers ").front(), r.layers);
    }
    app_->ExitInstance();
  }
}

TEST_F(MastovInputTest, TheRightClickSlidesTheWindowsOrOpensTheSystemMenu) {
  struct Row {
    const char* what;
    bool hiding;
    bool game_input;
    bool busy;
    int32_t x;
    bool slides;
    uint32_t menus;
  } rows[] = {
      {"inside with right-click hiding", true, true, false, 100, true, 0},
      {"hiding off, game input off: nothing", false, false, false, 100, false, 0},
      {"hiding off, game input on: the system menu", false, true, false, 100, false, 1},
      {"hiding off, game input on, text typing: slides", false, true, true, 100, true, 0},
      {"outside the client with hiding and no game input", true, false, false, 700, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RecordingWindow& w = Window();
    CountingScreens& screens = w.CountScreens();
    // Settings belong to the context of the current application, so they are changed after
    // Window() and not before.
    ctx_->settings.m_rightClickEnabled = r.hiding ? 1 : 0;
    w.SetGameInputActive(r.game_input);
    Layers().windows_state = 1;
    Layers().busy_any = r.busy;
    // Drops what the start logged, so that a hide found below comes from this click.
    log_ = EngineLog{};
    Send(w, {Button(K::kButtonDown, plat::kVkRButton, r.x, 100), Button(K::kButtonUp, plat::kVkRButton, r.x, 100)});
    EXPECT_EQ(log_.Has("layers hide windows"), r.slides);
    EXPECT_EQ(screens.menus, r.menus);
    // The window may have no click areas, and the check is then left out.
    if (w.clickAreas()) {
      // A click-area wait in mode 1 is not ended by the right button.
      w.clickAreas()->m_areaWaitMode = 1;
      // Sent after the slide and the menu have been checked, so what this extra press does can't
      // disturb those counts.
      Send(w, {Button(K::kButtonDown, plat::kVkRButton, r.x, 100)});
      EXPECT_EQ(w.clickAreas()->m_areaWaitMode, 1);
    }
    app_->ExitInstance();
  }
}

TEST_F(MastovInputTest, TheClickEndsTheVoiceAndMovieWaitsWithTheVoicePlayingOn) {
  struct Row {
    const char* what;
    bool voice_playing;
    uint8_t voice_state;
    bool movie;
    const char* replay;  // the replay name against the voice "V001"
    // A voice wait ends only with voice state 2 and no replay of another voice: state 1 stays
    // waiting, and so does "V002" against "V001".
    bool wait_ends;
  } rows[] = {
      {"the voice waited for", true, 2, false, "", true},
      {"a voice not waited for", true, 1, false, "", false},
      {"a replay of another voice", true, 2, false, "V002", false},
      {"a movie", false, 0, true, "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RecordingWindow& w = Window();
    Pump();
    Layers().windows_state = 1;
    // Channel 32 carries the voice, which is why "sound stop 32" is the line looked for below.
    app_->fakes->fakes_.sound->fake_manager().playing[32] = r.voice_playing;
    if (r.movie) app_->fakes->fakes_.movie->state = 1;
    CScriptContext& s = Script();
    // The names are fixed character arrays; snprintf keeps within their size and ends them with a
    // zero.
    std::snprintf(s.m_voiceName, sizeof s.m_voiceName, "%s", "V001");
    std::snprintf(s.m_replayVoiceName, sizeof s.m_replayVoiceName, "%s", r.replay);
    s.SetVoiceState(r.voice_state);
    // Puts the script into a pending wait by hand. Its end is seen as the change to kStateReady.
    s.m_state = 243;
    log_ = EngineLog{};
    platform_->input().SetLive(plat::kVkLButton, true);
    Send(w, {Button(K::kButtonDown, plat::kVkLButton, 100, 100)});
    platform_->input().SetLive(plat::kVkLButton, false);
    Send(w, {Button(K::kButtonUp, plat::kVkLButton, 100, 100)});
    EXPECT_EQ(s.m_state == kStateReady, r.wait_ends);
    EXPECT_FALSE(log_.Has("sound stop 32")) << "the voice plays on";
    EXPECT_EQ(log_.Has("movie stop"), r.movie);
    if (r.movie) EXPECT_EQ(w.m_displaySwitch, 0);
    // The voice state falls to 0 when its wait ends, although the sound itself goes on.
    if (r.voice_playing && r.wait_ends) EXPECT_EQ(s.GetVoiceState(), 0);
    app_->ExitInstance();
  }
}

TEST_F(MastovInputTest, EnterIsRecordedAndItsPressEndsAClickAreaWait) {
  RecordingWindow& w = Window();
  Pump();
  Layers().windows_state = 1;
  engine::CKeyboardState& k = *ctx_->keyboard;
  // A right press leaves a wait in this mode alone, as the right-click test shows; Enter has to
  // end it.
  if (w.clickAreas()) w.clickAreas()->m_areaWaitMode = 1;
  platform_->input().SetLive(plat::kVkReturn, true);
  Send(w, {Key(K::kKeyDown, plat::kVkReturn)});
  EXPECT_TRUE(k.IsDown(plat::kVkReturn));
  if (w.clickAreas()) EXPECT_EQ(w.clickAreas()->m_areaWaitMode, 0) << "ended as a click at (0, 0)";
  platform_->input().SetLive(plat::kVkReturn, false);
  Send(w, {Key(K::kKeyUp, plat::kVkReturn)});
  EXPECT_TRUE(k.IsUp(plat::kVkReturn));
  EXPECT_FALSE(k.IsDown(plat::kVkLButton)) << "the stand-in press took no button";
  app_->ExitInstance();
}

TEST_F(MastovInputTest, EnterPressesTheMessageWindowsAtTheMiddleWithoutAHeldButton) {
  struct Row {
    bool button_held;
    int32_t windows_state;
    // A held left button does not keep Enter from pressing the windows, while windows state 2
    // does.
    size_t presses;
  } rows[] = {{false, 1, 1}, {true, 1, 1}, {false, 2, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.button_held) + " " + std::to_string(r.windows_state));
    RecordingWindow& w = Window();
    Pump();
    Layers().windows_state = r.windows_state;
    platform_->input().SetLive(plat::kVkLButton, r.button_held);
    platform_->input().SetLive(plat::kVkReturn, true);
    Send(w, {Key(K::kKeyDown, plat::kVkReturn)});
    // ASSERT, because the lines below index the first press.
    ASSERT_EQ(Layers().presses.size(), r.presses);  // once, held button or not
    if (r.presses) {
      // The middle of the 640x480 client: 640 / 2 = 320 and 480 / 2 = 240.
      EXPECT_EQ(Layers().presses[0].x, 320);
      EXPECT_EQ(Layers().presses[0].y, 240);
    }
    platform_->input().SetLive(plat::kVkReturn, false);
    platform_->input().SetLive(plat::kVkLButton, false);
    Send(w, {Key(K::kKeyUp, plat::kVkReturn)});
    app_->ExitInstance();
  }
}

TEST_F(MastovInputTest, TheCloseRequestWhileAMoviePlaysClosesWithoutTheQuestion) {
  RecordingWindow& w = Window();
  // State 1 stands for a playing movie, and that is the only thing set up before the close
  // request.
  app_->fakes->fakes_.movie->state = 1;
  Send(w, {plat::Message{K::kClose}});
  EXPECT_TRUE(w.IsQuitting());
  EXPECT_TRUE(BoxTexts().empty());
  // The close runs to its end inside Send: the quit flag is set and the window is gone without any
  // box being answered.
  EXPECT_FALSE(platform_->window().Exists());
}

TEST_F(MastovInputTest, TheCommandsOnTheScriptAndWhatTheConfirmedQuitTurnsOff) {
  {
    SCOPED_TRACE("32773 and 32774 with load and save enabled");
    // Each command runs on two applications, first with the setting on and then off, so the jump
    // noted in the first can't be mistaken for one in the second.
    for (uint32_t id : {32773u, 32774u}) {
      RecordingWindow& w = Window();
      ctx_->settings.m_scriptedLoadSave = 1;
      Send(w, {Command(id)});
      // The command only notes the jump and the scenario's name. The test never steps the script,
      // so both can still be read here.
      EXPECT_EQ(Script().m_pendingJump, 1);
      // Made a std::string so that the characters are compared and not the address of the array.
      EXPECT_EQ(std::string(Script().m_pendingJumpName), id == 32773u ? "LOADSYS" : "SAVESYS");
      EXPECT_EQ(Script().m_cancelWait, 1) << "no wait pending: the next op 141 ends at once";
      app_->ExitInstance();
      RecordingWindow& off = Window();
      ctx_->settings.m_scriptedLoadSave = 0;
      Send(off, {Command(id)});
      // With the setting off the same command leaves no jump behind.
      EXPECT_EQ(Script().m_pendingJump, 0);
      app_->ExitInstance();
    }
  }
  {
    SCOPED_TRACE("32811 toggles read-skip bit 1; on, it stops a playing voice");
    RecordingWindow& w = Window();
    Layers().windows_state = 1;
    engine::testing::FakeSoundManager& sound = app_->fakes->fakes_.sound->fake_manager();
    sound.playing[32] = true;
    // Skipping is on beforehand, so IsSkipping being false below shows that the command ended it.
    Script().SetSkipping(1);
    log_ = EngineLog{};
    Send(w, {Command(32811)});
    // Only the bit of value 2 is looked at; the other flags may have any value.
    EXPECT_EQ(Script().GetReadSkipFlags() & 2, 2);
    EXPECT_TRUE(log_.Has("sound stop 32"));
    EXPECT_FALSE(Script().IsSkipping(true));
    // Cleared again, or the stop logged by the first toggle would be found by the check after the
    // second.
    log_ = EngineLog{};
    Send(w, {Command(32811)});
    EXPECT_EQ(Script().GetReadSkipFlags() & 2, 0);
    EXPECT_FALSE(log_.Has("sound stop 32")) << "switching it off leaves the voice";
    Send(w, {Command(32803)});
    EXPECT_TRUE(Script().IsAutoMode());
    Send(w, {Command(32803)});
    EXPECT_FALSE(Script().IsAutoMode());
    app_->ExitInstance();
  }
  {
    SCOPED_TRACE("once the quit is confirmed");
    RecordingWindow& w = Window();
    // The windows are shown, window 0 is busy and the backlog is allowed, so that commands 2002
    // and 32812 would act if the quit did not hold them back.
    Layers().windows_state = 1;
    Layers().busy_window0 = true;
    CountingScreens& screens = w.CountScreens();
    w.SetBacklogAllowed(true);
    // Set directly, which skips the question; the window stays open and can still be sent
    // commands.
    w.m_quitting = 1;
    log_ = EngineLog{};
    // Kept from before the commands, since 32804 would show as a change of the display mode.
    const uint8_t mode = w.m_displayMode;
    Send(w, {Command(2002), Command(32803), Command(32804), Command(32811), Command(32812)});
    EXPECT_FALSE(log_.Has("layers hide windows"));
    EXPECT_FALSE(Script().IsAutoMode());
    EXPECT_EQ(w.m_displayMode, mode);
    EXPECT_EQ(Script().GetReadSkipFlags() & 2, 0);
    EXPECT_EQ(screens.backlogs, 0u);
    app_->ExitInstance();
  }
}

// The window's quick-press latch: a press and release that both reach the
// window between two looks of a wait still answer it, once.
TEST_F(MastovInputTest, APressAndReleaseBetweenTwoLooksOfAWaitAreAClick) {
  // The moves a row is built from. Each press or release step sets the live state and sends the
  // message; kLook asks the wait once.
  enum Step { kPress, kLetGo, kEnterPress, kEnterLetGo, kWaitBegins, kLook };
  struct Row {
    const char* what;
    int32_t state;
    std::vector<Step> steps;
    // The slow click traced: idle gives false, held gives false, let go gives true, and after a
    // new wait begins two looks give false, so nothing of the old click is left. In the last row
    // the press came before the wait began, so its release answers nothing; only the next full
    // click does.
    std::vector<bool> looks;  // the answer of each look in turn
  } rows[] = {
      {"a click between two looks of a plain wait", kStateClick, {kPress, kLetGo, kLook}, {true}},
      {"the same in a message wait", kStateMessageClick, {kPress, kLetGo, kLook}, {true}},
      {"Enter pressed and let go between two looks", kStateMessageClick, {kEnterPress, kEnterLetGo, kLook},
       {true}},
      {"a slow click answers once: its release is no quick press later", kStateClick,
       {kLook, kPress, kLook, kLetGo, kLook, kWaitBegins, kLook, kLook},
       {false, false, true, false, false}},
      {"the button held when the wait began is no quick press", kStateMessageClick,
       {kPress, kWaitBegins, kLook, kLetGo, kLook, kPress, kLetGo, kLook},
       {false, false, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RecordingWindow& w = Window();
    Pump();
    CScriptContext& s = Script();
    // Used for the row's start and for kWaitBegins, so a wait can also begin with the button down.
    // ClearInputState drops a press already noted, and only the message wait is armed.
    auto begin = [&] {
      s.ClearInputState();
      s.m_state = r.state;
      s.m_waitInputArmed = r.state == kStateMessageClick ? 1 : 0;
    };
    begin();
    std::vector<bool> looks;
    for (Step step : r.steps) {
      switch (step) {
        case kPress:
          platform_->input().SetLive(plat::kVkLButton, true);
          Send(w, {Button(K::kButtonDown, plat::kVkLButton, 100, 100)});
          break;
        case kLetGo:
          platform_->input().SetLive(plat::kVkLButton, false);
          Send(w, {Button(K::kButtonUp, plat::kVkLButton, 100, 100)});
          break;
        case kEnterPress:
          platform_->input().SetLive(plat::kVkReturn, true);
          Send(w, {Key(K::kKeyDown, plat::kVkReturn)});
          break;
        case kEnterLetGo:
          platform_->input().SetLive(plat::kVkReturn, false);
          Send(w, {Key(K::kKeyUp, plat::kVkReturn)});
          break;
        case kWaitBegins:
          begin();
          break;
        case kLook:
          // The wait is asked directly, so the row decides where each look falls between the
          // messages.
          looks.push_back(s.ClickWaitStep());
          break;
      }
    }
    // Compares the whole sequence, so an answer that comes too early or twice fails as well as a
    // missing one.
    EXPECT_EQ(looks, r.looks);
    app_->ExitInstance();
  }
}

TEST_F(MastovInputTest, BackToTheTitleEndsTheRunningWorkAndStartsTitle) {
  RecordingWindow& w = Window();
  Pump();
  CScriptContext& s = Script();
  // A playing movie, a click-area wait, a cancel mark and a message wait are set up together, so
  // that the return to the title has each of them to end.
  app_->fakes->fakes_.movie->state = 1;
  if (w.clickAreas()) w.clickAreas()->m_areaWaitMode = 1;
  s.m_cancelWait = 1;
  s.m_state = kStateMessageClick;
  log_ = EngineLog{};
  // Called directly and with no Pump after it, so all that is checked below happened within the
  // call.
  w.GoToTitle();
  // Gives the place of a line's first appearance in the log, or the log's size when it is missing.
  auto at = [&](const std::string& line) {
    return std::find(log_.lines.begin(), log_.lines.end(), line) - log_.lines.begin();
  };
  // Only the relative order is checked; other lines may stand between these.
  const std::vector<std::string> order = {"layers stop animation", "sound stop 0",     "sound stop 31",
                                          "movie stop",            "layers close window 0", "layers show text 0 0"};
  for (size_t i = 0; i < order.size(); ++i) {
    // Needed before the comparison: a missing next line counts as the log's size and would pass as
    // later, and this check then catches it on the following turn.
    ASSERT_TRUE(log_.Has(order[i])) << order[i];
    if (i + 1 < order.size()) EXPECT_LT(at(order[i]), at(order[i + 1])) << order[i];
  }
  EXPECT_FALSE(log_.Has("sound stop 32")) << "the voice is left to the new scenario";
  EXPECT_EQ(w.m_displaySwitch, 0) << "stopped as the click handler stops it";
  EXPECT_EQ(s.m_cancelWait, 0u);
  if (w.clickAreas()) EXPECT_EQ(w.clickAreas()->m_areaWaitMode, 0);
  EXPECT_STREQ(s.m_scenarioName, "TITLE");
  EXPECT_EQ(s.m_state, kStateReady);
  // The name and the ready state alone do not show that the scenario runs. Five steps are enough
  // for TITLE to store 7 in variable 5.
  for (int i = 0; i < 5; ++i) s.Step();
  EXPECT_EQ(s.m_variables->Get(5), 7) << "TITLE runs";
  app_->ExitInstance();
}

}  // namespace
}  // namespace branch2::testing
