// SORBE's main frame: its message map, popup menu 131's items and states,
// the right, left and middle buttons around the menu, the skip commands,
// the log window taking the input, and the MCI notices each going to the
// device they come from.
#include <gtest/gtest.h>

#include "engine/private_messages.h"
#include "fixtures/smf_writer.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/app/sorbe_popup_menu.h"
#include "games/sorbe/sound/mci_midi_player.h"
#include "platform/keys.h"
#include "platform/ui/automation.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_host.h"
#include "sorbe_app_fixture.h"
#include "sound/read_stream.h"

namespace sorbe::testing {
namespace {

using engine::Sjis;
using plat::ui::Modal;
using R = CMainWnd::Route;

class SorbeFrameTest : public SorbeAppFixture {
 protected:
  // Set here so that both are in place before Start() makes the app. A test that needs more of the
  // real parts, such as cfg_.real_midi, sets it before its own Start().
  SorbeFrameTest() {
    cfg_.real_popup_menu = true;
    real_script_ = true;
  }
  CMainWnd& Start() {
    TestSorbeApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    return *app.window;
  }
  CChildWindowStandIn& Child(int32_t i) { return *static_cast<CChildWindowStandIn*>(app_->window->child(i)); }
  engine::IScriptContext& Script() { return *app_->window->script(); }
  // A press or a release of `button` at `p` as the frame gets it.
  void Button(plat::MsgKind kind, uint32_t button, plat::Point p = {320, 240}) {
    const bool down = kind == plat::MsgKind::kButtonDown;
    // The key state is set before the message, in both its forms, so code that asks for the button
    // while handling the message finds what the message says. The frame gets the message straight,
    // not through the queue; what it posts in turn needs a Pump().
    platform_->input().SetSync(static_cast<uint8_t>(button), down);
    platform_->input().SetLive(static_cast<uint8_t>(button), down);
    plat::Message m{kind, button};
    m.x = p.x;
    m.y = p.y;
    app_->window->HandleMessage(m);
  }
  void Click(uint32_t button, plat::Point p = {320, 240}) {
    Button(plat::MsgKind::kButtonDown, button, p);
    Button(plat::MsgKind::kButtonUp, button, p);
  }
  // The menu's next showing: its texts recorded, then `take` chosen (0: closed).
  void OnMenu(int32_t take) {
    // The choice has to be registered before the click, because the menu opens and closes inside
    // the right click's HandleMessage(). take is captured by value, as the callback runs after
    // OnMenu() has returned.
    app_->window->uiHost()->automation().On(Modal::Kind::kMenu, 131, [this, take](plat::ui::Driver& d) {
      ++menus_shown;
      keep_skip_seen = app_->window->GetKeepSkip();
      if (take) d.Choose(take);
      else d.Key(plat::kVkEscape);
    });
  }
  void ShowText() {
    // With both flags set, child 0 counts as a shown text window: GetChildWindowsState() then
    // gives 1, and 2 once command 2002 has hidden it.
    Child(0).script_shown = true;
    Child(0).visible = true;
  }
  int menus_shown = 0;
  bool keep_skip_seen = false;
};

TEST_F(SorbeFrameTest, TheMapHasItsFiftyFiveRoutes) {
  EXPECT_EQ(CMainWnd::MessageMap().size(), 55u);
  const struct {
    uint32_t code;
    R route;
  } cases[] = {{2002, R::kOwn},       {32775, R::kOwn},    {32802, R::kOwn},       {32811, R::kOwn},
               {0x510, R::kOwn},      {0x3B9, R::kOwn},    {0x411, R::kNothing},   {32804, R::kShared},
               {32773, R::kShared},   {32774, R::kShared}, {32776, R::kShared},    {32800, R::kShared},
               {32801, R::kShared},   {32803, R::kShared}, {32812, R::kLogWindow}, {0x441, R::kShared},
               {32783, R::kNothing},  {32786, R::kNothing}, {32795, R::kNothing},  {32799, R::kNothing}};
  for (const auto& c : cases) EXPECT_EQ(CMainWnd::RouteOf(c.code), c.route) << c.code;
}

TEST_F(SorbeFrameTest, TheDebugCommandsChangeNothing) {
  CMainWnd& w = Start();
  ShowText();
  // The skip is on and a window is shown beforehand, so a command that stopped the one or hid the
  // other would be seen.
  Script().SetSkipping(1);
  const uint8_t read = Script().GetReadSkipFlags();
  for (uint32_t c : {32783u, 32784u, 32785u, 32786u, 32795u, 32796u, 32797u, 32798u, 32799u}) {
    w.SendCommand(c);
    Pump();
  }
  EXPECT_TRUE(Child(0).visible);
  EXPECT_TRUE(Script().IsSkipping(true));
  EXPECT_EQ(Script().GetReadSkipFlags(), read);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(w.GetChildWindowsState(), 1);
  app_->ExitInstance();
}

// Each item's text, check and enabling against the state.
TEST(SorbePopupMenuTest, TheItemsFollowTheBytesAndTheState) {
  SorbePopupMenu menu;
  ASSERT_NE(menu.Load(131), nullptr);
  const plat::ui::Menu& m = *menu.popup();
  const std::vector<int32_t> order = {32804, 2002, 0, 32775, 32773, 32774, 0, 32802, 32811, 0,
                                      32803, 0,    32812, 0, 32776, 0,     32800, 32801};
  ASSERT_EQ(m.count(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == 0) EXPECT_TRUE(m.item(i).separator) << i;
    else EXPECT_EQ(m.item(i).id, order[i]) << i;
  }
  // The cases change a copy of this state, in which the items are allowed as far as the bytes and
  // files go. log_lines and right_click are left as they are; 32812 is enabled when a case sets
  // both, and either one alone is not enough.
  SorbeMenuState all;
  all.enables.fill(1);
  all.windows_state = 1;
  all.save_file = all.help_file = true;
  struct Case {
    const char* what;
    void (*change)(SorbeMenuState&);
    int32_t item;
    const char* text;  // null: not looked at
    bool enabled;
    bool checked;
  };
  // windows_state is 1 for shown, 2 for hidden and 0 for none: 2002 offers to hide at 1 and to
  // show at 2 and 0, grayed at 0. The enables bytes go by position: 0 is for 32804, 3 for 32775, 5
  // for 32774, 7 for 32802, 8 for 32811, 10 for 32800 and 11 for 32801. A display_modes of 1 or 2
  // grays 32804 even with its byte on.
  const Case cases[] = {
      {"in a window", [](SorbeMenuState&) {}, 32804, "フルスクリーンモード", true, false},
      {"full screen", [](SorbeMenuState& s) { s.full_screen = true; }, 32804, "ウィンドウモード", true, false},
      {"full screen not allowed", [](SorbeMenuState& s) { s.display_modes = 2; s.full_screen = true; }, 32804,
       "ウィンドウモード", false, false},
      {"no window allowed", [](SorbeMenuState& s) { s.display_modes = 1; }, 32804, "ウィンドウモード", false, false},
      {"its byte off", [](SorbeMenuState& s) { s.enables[0] = 0; }, 32804, nullptr, false, false},
      {"windows shown", [](SorbeMenuState&) {}, 2002, "ウィンドウの消去", true, false},
      {"windows hidden", [](SorbeMenuState& s) { s.windows_state = 2; }, 2002, "ウィンドウの表示", true, false},
      {"no windows", [](SorbeMenuState& s) { s.windows_state = 0; }, 2002, "ウィンドウの表示", false, false},
      {"properties", [](SorbeMenuState& s) { s.enables[3] = 0; }, 32775, "プロパティ(&P)", false, false},
      {"load with a file", [](SorbeMenuState&) {}, 32773, "LOAD(&L)", true, false},
      {"load without a file", [](SorbeMenuState& s) { s.save_file = false; }, 32773, nullptr, false, false},
      {"save off", [](SorbeMenuState& s) { s.enables[5] = 0; }, 32774, "SAVE(&S)", false, false},
      {"help without a file", [](SorbeMenuState& s) { s.help_file = false; }, 32776, "HELP(&H)", false, false},
      {"skip off", [](SorbeMenuState&) {}, 32802, "メッセージスキップ(&M)", true, false},
      {"skipping", [](SorbeMenuState& s) { s.skipping = true; }, 32802, "メッセージスキップ(&M)", true, true},
      {"skip byte off", [](SorbeMenuState& s) { s.enables[7] = 0; }, 32802, nullptr, false, false},
      {"read skip on", [](SorbeMenuState& s) { s.read_skip = true; }, 32811, "既読メッセージスキップ(&F)", true, true},
      {"read skip byte off", [](SorbeMenuState& s) { s.enables[8] = 0; }, 32811, nullptr, false, false},
      {"no log lines", [](SorbeMenuState& s) { s.right_click = true; }, 32812, "既読メッセージの再表示(&R)", false,
       false},
      {"log lines", [](SorbeMenuState& s) { s.log_lines = s.right_click = true; }, 32812, nullptr, true, false},
      {"log lines, right click off", [](SorbeMenuState& s) { s.log_lines = true; }, 32812, nullptr, false, false},
      {"auto mode off", [](SorbeMenuState&) {}, 32803, "オートクリック", true, false},
      {"auto mode on", [](SorbeMenuState& s) { s.auto_mode = true; }, 32803, "オートクリック解除", true, false},
      {"no property sheet", [](SorbeMenuState& s) { s.property_sheet = false; }, 32803, nullptr, false, false},
      {"title", [](SorbeMenuState& s) { s.enables[10] = 0; }, 32800, "タイトルに戻る(&T)", false, false},
      {"quit", [](SorbeMenuState& s) { s.enables[11] = 0; }, 32801, "ゲーム終了(&Q)", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Apply() writes into the loaded menu, so it is loaded anew and no text or check from the case
    // before can make this one pass.
    ASSERT_NE(menu.Load(131), nullptr);
    SorbeMenuState st = all;
    c.change(st);
    menu.Apply(st);
    const plat::ui::Menu& now = *menu.popup();
    if (c.text) EXPECT_EQ(now.Text(c.item), Sjis(c.text));
    EXPECT_EQ(!now.IsGrayed(c.item), c.enabled);
    EXPECT_EQ(now.IsChecked(c.item), c.checked);
  }
}

TEST_F(SorbeFrameTest, ARightClickOpensTheMenuEvenWithRightClickDisabled) {
  CMainWnd& w = Start();
  ShowText();
  // The right click is turned off by hand; the menu must open all the same, and
  // IsRightClickEnabled() is true again once it has closed.
  w.m_backlogAllowed = 0;
  OnMenu(0);
  Click(plat::kVkRButton);
  EXPECT_EQ(menus_shown, 1);
  EXPECT_TRUE(w.IsRightClickEnabled()) << "set again after the menu";
  // This outlives the menu itself: Escape has closed it, yet the byte holds until the next left
  // release.
  EXPECT_TRUE(w.IsPopupMenuOpen());
  EXPECT_FALSE(keep_skip_seen) << "nothing skips";
  // A middle click while the menu's byte holds does nothing.
  Click(plat::kVkMButton);
  Pump();
  EXPECT_TRUE(Child(0).visible);
  // A left release clears it; the middle button then hides the windows.
  Click(plat::kVkLButton);
  EXPECT_FALSE(w.IsPopupMenuOpen());
  Click(plat::kVkMButton);
  Pump();
  EXPECT_FALSE(Child(0).visible);
  // While skipping the menu keeps the skip, until the next left release.
  Script().SetSkipping(1);
  OnMenu(0);
  Click(plat::kVkRButton);
  EXPECT_TRUE(keep_skip_seen);
  EXPECT_TRUE(w.GetKeepSkip());
  // With this setting on, a left click in the client area stops the skip. {700, 500} lies outside
  // it, so the release clears the menu's byte and the skip goes on.
  ctx_->settings.m_clickCancelsSkip = 1;
  Click(plat::kVkLButton, {700, 500});
  EXPECT_FALSE(w.GetKeepSkip());
  EXPECT_TRUE(Script().IsSkipping(true)) << "a release outside the client area stops nothing";
  app_->ExitInstance();
}

TEST_F(SorbeFrameTest, TheMenusCommandsDoTheirActions) {
  Start();
  ShowText();
  // One pass through the menu: the choice is set up, the right click shows the menu, and Pump()
  // runs whatever the choice left in the queue.
  auto take = [&](int32_t command) {
    OnMenu(command);
    Click(plat::kVkRButton);
    Pump();
  };
  take(32802);
  EXPECT_TRUE(Script().IsSkipping(true));
  take(32802);
  EXPECT_FALSE(Script().IsSkipping(true));
  take(32811);
  EXPECT_EQ(Script().GetReadSkipFlags() & 2, 2);
  take(32811);
  EXPECT_EQ(Script().GetReadSkipFlags() & 2, 0);
  take(2002);
  EXPECT_FALSE(Child(0).visible);
  // Skip chosen from the menu leaves hidden windows hidden (the menu's byte
  // holds until the next left release).
  take(32802);
  EXPECT_FALSE(Child(0).visible);
  Script().SetSkipping(0);
  take(2002);
  EXPECT_TRUE(Child(0).visible);
  // Two passes each for 32802 and 32811, then 2002, 32802 and 2002; the skip stopped by hand in
  // between shows no menu.
  EXPECT_EQ(menus_shown, 7);
  app_->ExitInstance();
}

TEST_F(SorbeFrameTest, HideWindowsTwiceShowsThemAgain) {
  CMainWnd& w = Start();
  ShowText();
  // Sent straight to the frame, with no menu and no Pump(): the state is 2 as soon as the call
  // returns, so the command acts at once.
  w.SendCommand(2002);
  EXPECT_EQ(w.GetChildWindowsState(), 2);
  w.SendCommand(2002);
  EXPECT_EQ(w.GetChildWindowsState(), 1);
  EXPECT_TRUE(Child(0).visible);
  app_->ExitInstance();
}

TEST_F(SorbeFrameTest, ALeftClickInTheClientAreaStopsTheSkipAlsoAfterTheMenu) {
  Start();
  ShowText();
  ctx_->settings.m_clickCancelsSkip = 1;
  Script().SetSkipping(1);
  Click(plat::kVkLButton);
  EXPECT_FALSE(Script().IsSkipping(true));
  // The skip now comes from the menu, whose byte still holds. One left click has to do both: clear
  // the byte and stop the skip.
  OnMenu(32802);
  Click(plat::kVkRButton);
  Pump();
  ASSERT_TRUE(Script().IsSkipping(true));
  Click(plat::kVkLButton);
  EXPECT_FALSE(Script().IsSkipping(true));
  // Without the setting the skip goes on.
  ctx_->settings.m_clickCancelsSkip = 0;
  Script().SetSkipping(1);
  Click(plat::kVkLButton);
  EXPECT_TRUE(Script().IsSkipping(true));
  // These are the three left clicks; the right click for the menu is not among them, and a press
  // that stops the skip is passed on all the same.
  EXPECT_EQ(Child(0).presses.size(), 3u) << "the text windows get the presses";
  app_->ExitInstance();
}

// The notices of the one MCI message, each to its own device.
TEST_F(SorbeFrameTest, AnMciNoticeActsOnlyOnSuccessAndOnlyForItsDevice) {
  cfg_.real_midi = true;
  // A result of 2 is a notice other than success. playing and channel33 are what the frame leaves
  // behind: a one-shot's own end stops the player and sets channel 33 to 0, while a looping song
  // keeps the 1 and starts over.
  struct Case {
    const char* what;
    uint8_t loop;
    uintptr_t result;
    bool from_midi;
    bool playing;
    uint8_t channel33;
  } cases[] = {{"not a success", 0, 2, true, true, 1},
               {"another device's end", 0, engine::kMciNotifySuccessful, false, true, 1},
               {"a one-shot's end", 0, engine::kMciNotifySuccessful, true, false, 0},
               {"a looping song's end", 1, engine::kMciNotifySuccessful, true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMainWnd& w = Start();
    auto* midi = dynamic_cast<CMciMidiPlayer*>(w.midi());
    ASSERT_NE(midi, nullptr);
    fixtures::Smf smf;
    smf.format = 0;
    auto& t = smf.Add();
    t.Tempo(0, 500000).NoteOn(0, 0, 60, 100).End(480);  // 500 ms
    std::vector<uint8_t> bytes = smf.Bytes();
    engine::MemoryReadStream in(bytes);
    ASSERT_TRUE(midi->Open(&in, static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(midi->Play(nullptr, c.loop), 1u);
    // Set to 1 by hand, so the 0 after a one-shot's end shows that the notice cleared it.
    Script().SetChannelState(33, 1);
    // 600 ms is past the song's 500, yet IsPlaying() stays true in the first two cases: the end
    // counts when its notice is handled, not when the time runs out.
    platform_->clock().Sleep(600);
    // The device's own notice is left aside: the case gives its own.
    plat::Message m;
    while (platform_->TakeMessage(m)) {
    }
    const intptr_t device = c.from_midi ? static_cast<intptr_t>(midi->device()) : static_cast<intptr_t>(midi->device()) + 1;
    plat::Message notice{plat::MsgKind::kPrivate, engine::kMsgMciNotify};
    notice.wparam = c.result;
    notice.lparam = device;
    w.HandleMessage(notice);
    EXPECT_EQ(midi->IsPlaying(), c.playing);
    EXPECT_EQ(Script().GetChannelState(33), c.channel33);
    if (c.loop) {
      // 999 fails the check if GetPosition() leaves it alone. A song left at its end would read
      // about 500, so a value below 50 means it was started again.
      uint32_t ms = 999;
      ASSERT_TRUE(midi->GetPosition(0, &ms, nullptr, nullptr));
      EXPECT_LT(ms, 50u) << "played again from the start";
    }
    app_->ExitInstance();
  }
}

}  // namespace
}  // namespace sorbe::testing
