// TRENK2's own input steps on the real window: Tab as a right click at the
// cursor kept on the screen, Shift's auto mode, and the commands it guards
// (load and save, the quit and title prompts) while a transition runs or
// the script has stopped; Enter's press as a release at the centre; the
// message map's routes.
#include <gtest/gtest.h>

#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "graphics/layer_manager.h"
#include "platform/keys.h"
#include "trenk2_app_fixture.h"

namespace trenk2::testing {
namespace {

// The tests hand these numbers straight to OnCommand. 32773 also stands as a literal in the route
// table of the message map test, where it must find "load", so the two places have to change
// together.
constexpr uint32_t kCmdLoad = 32773, kCmdSave = 32774, kCmdBackToTitle = 32800, kCmdQuit = 32801;

// Handlers are called directly on the window, and Posted() then drains the platform's queue, so a
// test can tell what a handler posted from what it did itself.
class Trenk2InputTest : public Trenk2AppFixture {
 protected:
  // A window started with the pointer moved to (x, y) before anything else.
  RecordingWindow& StartWithPointerAt(int32_t x, int32_t y) {
    // The one scripted move replaces the events a previous case left in options_, and it has to be
    // in place before Start() runs. The Posted() afterwards throws away the messages of the start,
    // so the next Posted() holds nothing but what the tested handler made.
    std::string error;
    options_.events.clear();
    EXPECT_TRUE(plat::ParseInputScript("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n",
                                       options_.events, &error))
        << error;
    RecordingWindow& w = Start();
    Posted();
    return w;
  }
  // A scripted input event now, as the player's keyboard gives it; the
  // messages it makes are taken away.
  void Live(const std::string& event) {
    std::vector<plat::ScriptedEvent> ev;
    // The event is stamped with the current virtual time, so it is due at once and no sleep is
    // needed. A line that fails to parse ends this helper, not the calling test.
    ASSERT_TRUE(plat::ParseInputScript(std::to_string(platform_->clock().Now()) + " " + event + "\n", ev, nullptr));
    platform_->AddEvents(ev);
    // The answer is dropped: the query is made for its effect on the platform, before the queue is
    // drained.
    platform_->AsyncKeyHeld(plat::kVkReturn);
    Posted();
  }
  std::vector<plat::Message> Posted() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (platform_->TakeMessage(m)) out.push_back(m);
    return out;
  }
};

TEST_F(Trenk2InputTest, TabPostsARightClickAtTheCursorKeptOnTheScreen) {
  struct Case {
    // Each axis is limited on its own to 0-639 and 0-479: (700, 500) becomes (639, 479), while
    // (-5, 30) changes only its x and becomes (0, 30). A point inside comes back as it was.
    plat::Point pointer, expected;
  } cases[] = {{{700, 500}, {639, 479}}, {{-5, 30}, {0, 30}}, {{120, 80}, {120, 80}}};
  for (const Case& c : cases) {
    RecordingWindow& w = StartWithPointerAt(c.pointer.x, c.pointer.y);
    w.OnKeyDown(plat::kVkTab, 0, 0);
    std::vector<plat::Message> posted = Posted();
    // The exact count shows that one Tab makes one message, and it guards the reads of posted[0]
    // below.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, plat::MsgKind::kButtonDown);
    EXPECT_EQ(posted[0].code, plat::kVkRButton);
    EXPECT_EQ(posted[0].x, c.expected.x) << c.pointer.x;
    EXPECT_EQ(posted[0].y, c.expected.y) << c.pointer.y;
  }
}

TEST_F(Trenk2InputTest, ShiftStartsAutoModeUnlessTheScriptIsHeld) {
  RecordingWindow& w = Start();
  SkipScript* script = app_->fakes->script;
  // The same key press is made with the flag set and then cleared, so the flag alone accounts for
  // the different result.
  w.m_scriptBlocked = 1;
  w.OnKeyDown(plat::kVkShift, 0, 0);
  EXPECT_EQ(script->auto_mode, 0);
  w.m_scriptBlocked = 0;
  w.OnKeyDown(plat::kVkShift, 0, 0);
  EXPECT_EQ(script->auto_mode, 1);
  // A second press keeps it on.
  w.OnKeyDown(plat::kVkShift, 0, 0);
  EXPECT_EQ(script->auto_mode, 1);
}

TEST_F(Trenk2InputTest, TheScriptedLoadRunsItsEntryAndNothingActsDuringATransition) {
  // This switch is static and is read while the window is being made, so it must be set before
  // Start().
  FakeTrenk2Factory::real_layers = true;
  RecordingWindow& w = Start();
  SkipScript* script = app_->fakes->script;
  ctx_->settings.m_scriptedLoadSave = 1;
  // The cast gives null if the window holds the fake layers, and the check must pass before the
  // transition flag is written through it.
  auto* layers = dynamic_cast<engine::CLayerManager*>(w.layers());
  ASSERT_TRUE(layers);
  layers->m_transitionRunning = 1;
  // No answer is prepared, because the refused commands must not get as far as a prompt.
  options_.answers = {};
  for (uint32_t c : {kCmdLoad, kCmdSave, kCmdQuit, kCmdBackToTitle}) w.OnCommand(c);
  EXPECT_TRUE(script->jumps.empty());
  EXPECT_TRUE(BoxTexts().empty()) << "no prompt during a transition";
  layers->m_transitionRunning = 0;
  w.OnCommand(kCmdLoad);
  w.OnCommand(kCmdSave);
  // With scripted load and save on, each command jumps to its own script entry, in the order
  // given, and the refused commands before have left no jump in the list.
  EXPECT_EQ(script->jumps, (std::vector<std::string>{"LOADSYS", "SAVESYS"}));
  // One cancel for each of the two jumps.
  EXPECT_EQ(script->cancels, 2);
  // Put back because a static value would carry over into the tests that follow.
  FakeTrenk2Factory::real_layers = false;
}

TEST_F(Trenk2InputTest, ThePromptsHoldTheScriptWhileTheyAskAndNoLetsItGoOn) {
  // Used up in the order of the boxes: No to quit, No to the title, then Yes to the title.
  options_.answers = {plat::kAnswerNo, plat::kAnswerNo, plat::kAnswerYes};
  std::vector<int32_t> held_while_asked;
  RecordingWindow* window = nullptr;
  // The callback is set before Start(), while `window` is still null, so it relies on no box
  // appearing until the pointer is filled in below. It samples the hold during the question, which
  // the checks after the commands can't see.
  options_.on_box = [&](const plat::BoxRecord&) { held_while_asked.push_back(window->IsScriptBlocked() ? 1 : 0); };
  RecordingWindow& w = Start();
  window = &w;
  SkipScript* script = app_->fakes->script;
  w.OnCommand(kCmdQuit);
  w.OnCommand(kCmdBackToTitle);
  // After two answers of No the hold is gone, the window isn't quitting, and no scenario, window
  // or sound has been touched.
  EXPECT_EQ(w.m_scriptBlocked, 0);
  EXPECT_FALSE(w.IsScriptBlocked());
  EXPECT_EQ(w.m_quitting, 0);
  EXPECT_TRUE(script->started.empty());
  ScrollLayers* layers = app_->fakes->layers;
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->windows_closed, 0);
  EXPECT_TRUE(log_.With("sound stop").empty());
  w.OnCommand(kCmdBackToTitle);
  EXPECT_EQ(script->started, (std::vector<std::string>{"TITLE"}));
  // Yes: the effect channels 0-31 stopped, every window closed and its
  // choice ended, then the title's scenario.
  std::vector<std::string> effects;
  // Comparing the whole list also shows that no other channel was stopped and that the order runs
  // upwards from 0.
  for (int c = 0; c < 32; ++c) effects.push_back("sound stop " + std::to_string(c));
  EXPECT_EQ(log_.With("sound stop"), effects);
  EXPECT_EQ(layers->windows_closed, 1);
  EXPECT_EQ(layers->choices_ended, 1);
  EXPECT_EQ(w.m_scriptBlocked, 0) << "the title's scenario must run";
  EXPECT_EQ(held_while_asked, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{engine::Sjis("ゲームを終了します。よろしいですか？"),
                                                  engine::Sjis("タイトルに戻ります。よろしいですか？"),
                                                  engine::Sjis("タイトルに戻ります。よろしいですか？")}));
}

TEST_F(Trenk2InputTest, AfterTheScriptStoppedTheCommandsDoNothing) {
  RecordingWindow& w = Start();
  // Set by hand in place of a script that has really stopped, and put back to 0 before the fixture
  // takes the window down.
  w.m_quitting = 1;
  for (uint32_t c : {kCmdLoad, kCmdQuit, kCmdBackToTitle}) w.OnCommand(c);
  EXPECT_TRUE(BoxTexts().empty());
  w.m_quitting = 0;
}

TEST_F(Trenk2InputTest, EntersPressIsAReleaseAtTheCentreThenAKeyAndItsReleaseGoesNoFurther) {
  struct Case {
    const char* what;
    bool held;
    int32_t windows_state;
    // Both release counts are totals since the start of the case. In the first row the press makes
    // the one release and letting go adds none, so the total stays 1; in the second the press
    // makes none and letting go makes the one.
    size_t releases_at_press, keys;
    size_t releases_after;
  } cases[] = {
      {"held, windows shown", true, 1, 1, 1, 1},
      {"posted while up", false, 1, 0, 0, 1},
      {"windows hidden: the release shows them", true, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingWindow& w = Start();
    ScrollLayers* layers = app_->fakes->layers;
    layers->windows_state = c.windows_state;
    // Live() changes the key state the platform reports, while OnKeyDown only delivers the
    // message. Leaving it out gives a press that arrives when the key is already up.
    if (c.held) Live("keydown RETURN");
    w.OnKeyDown(plat::kVkReturn, 0, 0);
    EXPECT_EQ(layers->releases.size(), c.releases_at_press);
    EXPECT_TRUE(layers->presses.empty()) << "no press of the windows";
    EXPECT_EQ(layers->keys.size(), c.keys);
    if (c.releases_at_press == 1 && layers->releases.size() == 1 && layers->keys.size() == 1) {
      // The centre of the 640 x 480 picture.
      EXPECT_EQ(layers->releases[0].x, 320);
      EXPECT_EQ(layers->releases[0].y, 240);
      EXPECT_EQ(layers->keys[0], plat::kVkReturn);
    }
    // A press message whose key is no longer held must not mark the key as down.
    EXPECT_EQ(w.IsKeyDown(), c.held);
    if (c.held) Live("keyup RETURN");
    w.OnKeyUp(plat::kVkReturn, 0, 0);
    EXPECT_FALSE(w.IsKeyDown());
    // A press that acted leaves nothing to its release; otherwise KOLVEN's
    // release off the screen follows (hidden windows shown first).
    EXPECT_EQ(layers->releases.size(), c.releases_after);
    if (c.releases_at_press == 0 && c.windows_state == 2) EXPECT_TRUE(log_.Has("layers show windows"));
  }
}

TEST_F(Trenk2InputTest, APaintIsTheLayerManagersPicture) {
  RecordingWindow& w = Start();
  ScrollLayers* layers = app_->fakes->layers;
  // Counted from here, as the start may have painted already.
  const int before = layers->paints;
  const plat::Rect area{10, 20, 110, 220};
  w.RepaintRect(area);
  EXPECT_EQ(layers->paints, before + 1);
  EXPECT_EQ(layers->painted.left, area.left);
  EXPECT_EQ(layers->painted.bottom, area.bottom);
}

TEST_F(Trenk2InputTest, ARightClickResetsARunningScrollViewWhateverItOpens) {
  struct Case {
    const char* what;
    bool scrolling;
    uint8_t hiding_switch;
    int32_t windows_state;
    int clicks;
  } cases[] = {{"the menu's way", true, 0, 0, 1}, {"the hiding way", true, 1, 2, 1}, {"no scroll view", false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingWindow& w = Start();
    ScrollLayers* layers = app_->fakes->layers;
    layers->scrolling = c.scrolling;
    layers->windows_state = c.windows_state;
    ctx_->settings.m_rightClickEnabled = c.hiding_switch;
    w.OnRButtonDown(0, plat::Point{100, 100});
    // The click reaches the scroll view in both rows that scroll, whatever the hiding switch says,
    // and is left out when nothing scrolls.
    EXPECT_EQ(layers->scroll_clicks, c.clicks);
    EXPECT_EQ(w.m_buttonDown[1], 1);
  }
}

TEST(Trenk2MessageMap, FortyTwoRoutesTrenk2sOwnHandlersAndNothingForWhatItLacks) {
  const auto& map = CMainWnd::MessageMap();
  ASSERT_EQ(map.size(), 42u);
  std::vector<std::string> own;
  for (const CMainWnd::MessageRoute& r : map) {
    ASSERT_NE(r.message, nullptr);
    // The names are gathered in map order, so the comparison below fixes the order of the 15 own
    // routes as well as their set.
    if (r.route == CMainWnd::Route::kOwn) own.emplace_back(r.message);
  }
  EXPECT_EQ(own, (std::vector<std::string>{"WM_CREATE", "WM_PAINT", "WM_MOUSEMOVE", "WM_LBUTTONDOWN", "WM_LBUTTONUP",
                                           "WM_LBUTTONDBLCLK", "WM_RBUTTONDOWN", "WM_RBUTTONDBLCLK", "WM_KEYDOWN",
                                           "WM_KEYUP", "hide windows", "load", "save", "back to title", "quit"}));
  using K = plat::MsgKind;
  struct Case {
    K kind;
    // What the number means depends on the kind: a key code for the buttons, a command number for
    // the commands.
    uint32_t code;
    const char* message;  // null: the map lacks it
  } cases[] = {
      {K::kButtonDown, plat::kVkRButton, "WM_RBUTTONDOWN"},
      {K::kButtonUp, plat::kVkRButton, "WM_RBUTTONUP"},
      {K::kButtonDown, plat::kVkMButton, nullptr},
      {K::kRestored, 0, "WM_SIZE"},
      {K::kCommand, 32775, "properties"},
      {K::kCommand, 32773, "load"},
      {K::kCommand, 32783, nullptr},
      {K::kCommand, 32799, nullptr},
      {K::kPrivate, 0x411, nullptr},
      {K::kPrivate, engine::kMsgMciNotify, "MM_MCINOTIFY"},
  };
  for (const Case& c : cases) {
    const CMainWnd::MessageRoute* r = CMainWnd::RouteOf(c.kind, c.code);
    if (!c.message) {
      EXPECT_EQ(r, nullptr) << c.code;
    } else {
      ASSERT_NE(r, nullptr) << c.message;
      EXPECT_STREQ(r->message, c.message);
    }
  }
}

TEST_F(Trenk2InputTest, TheMiddleButtonGoesNowhere) {
  RecordingWindow& w = Start();
  // This goes through HandleMessage and so through the map, unlike the tests that call a handler
  // directly. Only the code differs between the two sends, so the route decides whether a button
  // is recorded.
  plat::Message m{plat::MsgKind::kButtonDown, plat::kVkMButton};
  w.HandleMessage(m);
  EXPECT_EQ(w.m_buttonDown[2], 0);
  m.code = plat::kVkRButton;
  w.HandleMessage(m);
  EXPECT_EQ(w.m_buttonDown[1], 1) << "the right button is in the map";
}

}  // namespace
}  // namespace trenk2::testing
