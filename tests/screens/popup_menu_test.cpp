// The popup menu's items: where the scenario's two items go in each
// placement mode, the texts and enables the engine's state gives, and the
// scenario's item texts cut on a character boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "screens/popup_menu.h"

namespace engine::testing {
namespace {

// The menu as a line: commands, "-" for separators.
std::string Shape(const plat::ui::Menu& m) {
  std::string out;
  for (size_t i = 0; i < m.count(); ++i) {
    // The space goes in front of each entry but the first, so the line has no trailing blank and
    // can be compared as a whole.
    if (!out.empty()) out += ' ';
    out += m.item(i).separator ? "-" : std::to_string(m.item(i).id);
  }
  return out;
}

// The run of commands that is the same in each placement mode. The scenario's items only go in
// front of it, after 2002, or behind it, so a case spells out just the two ends.
constexpr char kRest[] = "32804 - 32775 32773 32774 - 32802 32811 - 32803 - 32812 - 32776 - 32800 32801";

TEST(PopupMenu, PlacementModesPutTheScenarioItemsInTheirPlaces) {
  const std::string rest = kRest;
  // In the shapes 2005 is item 0 and 2006 is item 1. Mode 0 shows neither, though both have texts.
  // Modes 2 and 3 differ only when item 0 has no text: mode 2 keeps a separator before 2006, mode
  // 3 puts it right after 32801. Modes 4 and 5 put the items in front, with a separator between
  // them in mode 4 and none in mode 5.
  struct Case {
    uint8_t mode;
    bool first, second;
    std::string shape;
  } cases[] = {
      {0, true, true, "2002 " + rest},
      {1, true, true, "2002 2005 - " + rest + " - 2006"},
      {2, true, true, "2002 " + rest + " - 2005 - 2006"},
      {2, false, true, "2002 " + rest + " - 2006"},
      {3, true, true, "2002 " + rest + " - 2005 - 2006"},
      {3, false, true, "2002 " + rest + " 2006"},
      {4, true, true, "2002 2005 - 2006 - " + rest},
      {4, true, false, "2002 2005 - " + rest},
      {5, true, true, "2002 2005 2006 - " + rest},
      {5, true, false, "2002 2005 - " + rest},
      {5, false, true, "2002 2006 - " + rest},
      {1, false, false, "2002 " + rest},
  };
  for (const Case& c : cases) {
    // Each case needs a new menu, since texts and mode stay in the object and would carry over
    // into the next case.
    CPopupMenu menu;
    // An item is absent when it was never given a text; there is no separate switch for that.
    if (c.first) menu.SetItemText(0, "one");
    if (c.second) menu.SetItemText(1, "two");
    menu.SetPlacement(c.mode);
    plat::ui::Menu* m = menu.Load(CPopupMenu::kMenuId);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Shape(*m), c.shape) << "mode " << int(c.mode) << " items " << c.first << c.second;
  }
}

TEST(PopupMenu, ScenarioItemsAreGreyedOnRequestAndOnlyItemsZeroAndOneExist) {
  CPopupMenu menu;
  EXPECT_TRUE(menu.SetItemText(0, "one"));
  EXPECT_TRUE(menu.SetItemText(1, "two"));
  EXPECT_FALSE(menu.SetItemText(2, "x"));
  EXPECT_TRUE(menu.SetItemEnabled(1, 0));
  // The flag must be 0 or 1. The refused 2 must leave item 0 as it was, which the grey check after
  // loading confirms.
  EXPECT_FALSE(menu.SetItemEnabled(0, 2));
  EXPECT_FALSE(menu.SetItemEnabled(2, 1));
  menu.SetPlacement(2);
  plat::ui::Menu* m = menu.Load(CPopupMenu::kMenuId);
  EXPECT_FALSE(m->IsGrayed(kCmdScenarioItem1));
  EXPECT_TRUE(m->IsGrayed(kCmdScenarioItem2));
  EXPECT_EQ(m->Text(kCmdScenarioItem2), "two");
  EXPECT_EQ(menu.Load(132), nullptr);
}

TEST(PopupMenu, AnItemTextByPositionFromTheStringTable) {
  CPopupMenu menu;
  // With a string id as second argument the first is a position in the loaded menu, not a scenario
  // item's index, so the call fails until Load has run.
  EXPECT_FALSE(menu.SetItemText(0, 30025u)) << "no menu loaded";
  plat::ui::Menu* m = menu.Load(CPopupMenu::kMenuId);
  ASSERT_NE(m, nullptr);
  const size_t last = m->count() - 1;
  // The cases take both ends of the valid range and the first position beyond each: the last item
  // is set, one past it and -1 are refused.
  struct Case {
    int32_t position;
    uint32_t string_id;
    bool set;
  } cases[] = {{3, 30025, true}, {1, 30023, true}, {static_cast<int32_t>(last), 30028, true},
               {static_cast<int32_t>(last) + 1, 30025, false}, {-1, 30025, false}};
  for (const Case& c : cases) {
    // The cases share one menu, so shape and texts are recorded again before each call; earlier
    // cases have already changed some texts.
    const std::string shape = Shape(*m);
    std::vector<std::string> texts;
    for (size_t i = 0; i < m->count(); ++i) texts.push_back(m->item(i).text);
    EXPECT_EQ(menu.SetItemText(c.position, c.string_id), c.set) << c.position;
    EXPECT_EQ(Shape(*m), shape) << "the commands stay";
    for (size_t i = 0; i < m->count(); ++i) {
      // A refused position must change no text at all. Testing c.set first also keeps -1 from
      // being converted to an unsigned index.
      const bool changed = c.set && i == static_cast<size_t>(c.position);
      EXPECT_EQ(m->item(i).text, changed ? PopupMenuString(c.string_id) : texts[i]) << c.position << " " << i;
    }
  }
  // Separators count: position 3 is the item after the first one.
  EXPECT_EQ(m->Text(kCmdProperties), PopupMenuString(30025));
  EXPECT_EQ(m->Text(kCmdScreenMode), PopupMenuString(30023));
}

TEST(PopupMenu, ALongItemTextIsCutAtACharacterBoundary) {
  CPopupMenu menu;
  menu.SetItemText(0, std::string(40, 'a'));
  // 15 two-byte characters and one more: 31 bytes would split the 16th.
  const std::string kana = Sjis("あいうえおかきくけこさしすせそた");
  // The x shifts the characters by one byte: 1 + 15 * 2 = 31 bytes fit exactly, and the 16th
  // character is dropped whole.
  menu.SetItemText(1, "x" + kana);
  menu.SetPlacement(2);
  plat::ui::Menu* m = menu.Load(CPopupMenu::kMenuId);
  EXPECT_EQ(m->Text(kCmdScenarioItem1), std::string(31, 'a'));
  EXPECT_EQ(m->Text(kCmdScenarioItem2), "x" + kana.substr(0, 30));
  // Without the x the limit of 31 falls inside the 16th character, so only 15 * 2 = 30 bytes
  // remain. The menu is loaded again to pick up the new text; the placement set before still
  // holds.
  menu.SetItemText(1, kana);
  m = menu.Load(CPopupMenu::kMenuId);
  EXPECT_EQ(m->Text(kCmdScenarioItem2), kana.substr(0, 30)) << "the lead byte that would lose its trail goes too";
}

TEST(PopupMenu, TheEngineStateChoosesTextsAndEnables) {
  struct Case {
    const char* what;
    PopupMenuState st;
    int32_t command;
    const char* text;  // UTF-8; null: not checked
    bool grayed;
  };
  // Builds a state with one window shown and a help file present, then lets the case change only
  // the fields it is about.
  auto with = [](auto f) {
    PopupMenuState s;
    s.windows_state = 1;
    s.help_file = true;
    f(s);
    return s;
  };
  // A toggling item names what choosing it will do, so full screen shows the window mode text.
  // Leaving window mode needs bit 1 of display_caps, which 2 lacks; leaving full screen needs bit
  // 2, which 1 lacks. Save is grey until its enable is set, and showing read text needs both
  // backlog_allowed and log_history.
  const Case cases[] = {
      {"automatic reading off", with([](PopupMenuState&) {}), kCmdAutoMode, "オートクリック", false},
      {"automatic reading on", with([](PopupMenuState& s) { s.auto_mode = true; }), kCmdAutoMode, "オートクリック解除",
       false},
      {"automatic reading not allowed", with([](PopupMenuState& s) { s.auto_allowed = false; }), kCmdAutoMode,
       "オートクリック", true},
      {"window on a large desktop", with([](PopupMenuState&) {}), kCmdScreenMode, "フルスクリーンモード", false},
      {"window without a 640x480 mode", with([](PopupMenuState& s) { s.display_caps = 2; }), kCmdScreenMode,
       "フルスクリーンモード", true},
      {"full screen", with([](PopupMenuState& s) { s.full_screen = true; }), kCmdScreenMode, "ウィンドウモード",
       false},
      {"full screen on a small desktop", with([](PopupMenuState& s) { s.full_screen = true, s.display_caps = 1; }),
       kCmdScreenMode, "ウィンドウモード", true},
      {"one window shown", with([](PopupMenuState&) {}), kCmdShowHideWindows, "ウィンドウの消去", false},
      {"windows hidden", with([](PopupMenuState& s) { s.windows_state = 2; }), kCmdShowHideWindows,
       "ウィンドウの表示", false},
      {"no window open", with([](PopupMenuState& s) { s.windows_state = 0; }), kCmdShowHideWindows,
       "ウィンドウの表示", true},
      {"not skipping", with([](PopupMenuState&) {}), kCmdMessageSkip, "メッセージスキップ実行(&M)", false},
      {"skipping", with([](PopupMenuState& s) { s.skipping = true; }), kCmdMessageSkip, "メッセージスキップ中断(&M)",
       false},
      {"no help file", with([](PopupMenuState& s) { s.help_file = false; }), kCmdHelp, "HELP(&H)", true},
      {"save not allowed", with([](PopupMenuState&) {}), kCmdSave, "SAVE(&S)", true},
      {"save allowed", with([](PopupMenuState& s) { s.enables[kEnableSave] = 1; }), kCmdSave, "SAVE(&S)", false},
      {"back to title blocked", with([](PopupMenuState& s) { s.enables[kEnableBackToTitleMask] = 8; }),
       kCmdBackToTitle, "タイトルに戻る(&T)", true},
      {"no history", with([](PopupMenuState& s) { s.backlog_allowed = true; }), kCmdShowReadText,
       "既読メッセージの再表示(&R)", true},
      {"history and backlog", with([](PopupMenuState& s) { s.backlog_allowed = s.log_history = true; }),
       kCmdShowReadText, "既読メッセージの再表示(&R)", false},
      {"quit", with([](PopupMenuState&) {}), kCmdQuit, "ゲーム終了(&Q)", false},
  };
  for (const Case& c : cases) {
    CPopupMenu menu;
    plat::ui::Menu* m = menu.Load(CPopupMenu::kMenuId);
    // Update works on the menu already loaded, so m, taken before the call, shows the result.
    menu.Update(c.st);
    EXPECT_EQ(m->Text(c.command), Sjis(c.text)) << c.what;
    EXPECT_EQ(m->IsGrayed(c.command), c.grayed) << c.what;
  }
}

TEST(PopupMenu, ShiftAndCtrlLeaveTheSkipItemsAsTheyWere) {
  CPopupMenu menu;
  plat::ui::Menu* m = menu.Load(CPopupMenu::kMenuId);
  PopupMenuState st;
  st.read_skip = true;
  st.ctrl_held = true;
  menu.Update(st);
  EXPECT_FALSE(m->IsChecked(kCmdReadSkip)) << "Ctrl held: the read-text skip item is not prepared";
  EXPECT_EQ(m->Text(kCmdMessageSkip), Sjis("メッセージスキップ実行(&M)"));
  st.ctrl_held = false;
  st.shift_held = true;
  st.skipping = true;
  menu.Update(st);
  EXPECT_TRUE(m->IsChecked(kCmdReadSkip));
  // Although skipping is set, the text is neither the start nor the stop form, and the start form
  // from the first Update is gone too.
  EXPECT_EQ(m->Text(kCmdMessageSkip), Sjis("メッセージスキップ(&M)")) << "Shift alone: the string-table text stays";
  // This call takes no key state, so the held Shift does not matter: true gives the stop text, and
  // false clears the mark the last Update set.
  menu.UpdateSkipItems(true, false);
  EXPECT_EQ(m->Text(kCmdMessageSkip), Sjis("メッセージスキップ中断(&M)"));
  EXPECT_FALSE(m->IsChecked(kCmdReadSkip));
}

}  // namespace
}  // namespace engine::testing
