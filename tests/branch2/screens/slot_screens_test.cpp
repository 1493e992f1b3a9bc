// MASTOV's load and save screens: the page they open on and the newest
// badge, which tiles can be chosen, the page keys and the wheel with their
// wraps, Escape and the right button, the load and the save through the
// question box (and their failures), and the slot texts' layout.
#include "branch2/screens/save_load_screens.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "screen_fixture.h"

namespace branch2::testing {
namespace {

using A = ScreenArt;

// A colour reference keeps red in its lowest byte, so 0x2D380E is red 0E, green 38, blue 2D. Rgb()
// puts red highest, which gives 0x0E382D.
constexpr uint32_t kShadowRgb = 0x0E382D;  // the colour reference 0x2D380E on the screen

// Fills two slots on different pages and makes the later one the newest, so a screen opens on page
// 2 unless a test changes game.newest before calling Open.
class SlotScreenTest : public ScreenTest {
 protected:
  SlotScreenTest() {
    // A page holds ten tiles, so a slot number is page * 10 + tile: slot 3 is tile 3 of page 0,
    // and slot 27 is tile 7 of page 2.
    game.slots[3] = {plat::SystemTime{2025, 4, 0, 5, 6, 7, 8, 0}, "TITLE3", "TEXT3"};
    game.slots[27] = {plat::SystemTime{2026, 1, 0, 2, 3, 4, 5, 0}, "TITLE27", "TEXT27"};
    game.newest = 27;
  }
  // Opens the load or save screen and runs the one frame that brings it to kRunning. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  CSlotScreen& Open(int32_t n) {
    EXPECT_TRUE(n == CScreenManager::kLoad ? manager.OpenLoad() : manager.OpenSave());
    EXPECT_TRUE(FrameAt(plat::Point{1, 1}));
    auto& s = ScreenAs<CSlotScreen>(n);
    EXPECT_EQ(s.m_state, CPanel::kRunning);
    return s;
  }
  // The badge's corner in tile i.
  uint32_t BadgeProbe(int32_t i) { return Rgb(Canvas(), A::Tile(i).left + 118, A::Tile(i).top + 8); }
  // Looks for an exact colour, not a near one, with the right and bottom edges left out.
  bool HasPixel(const plat::Rect& r, uint32_t rgb) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x)
        if (Rgb(Canvas(), x, y) == rgb) return true;
    return false;
  }
};

const int32_t kBoth[] = {CScreenManager::kLoad, CScreenManager::kSave};

TEST_F(SlotScreenTest, BothOpenOnTheNewestSlotsPageWithTheBadgeOnItsTile) {
  for (int32_t n : kBoth) {
    SCOPED_TRACE(n);
    CSlotScreen& s = Open(n);
    EXPECT_EQ(s.m_page, 2);
    EXPECT_EQ(s.m_view, CSlotScreen::kViewList);
    EXPECT_TRUE(Near(BadgeProbe(7), SlotPart(25)));
    // The other nine tiles are probed too, so a badge drawn on every tile would fail.
    for (int32_t i = 0; i < 10; ++i)
      if (i != 7) EXPECT_FALSE(Near(BadgeProbe(i), SlotPart(25))) << i;
    // The page's tab shows selected, the others normal.
    EXPECT_TRUE(Near(Rgb(Canvas(), Middle(A::Tab(2)).x, Middle(A::Tab(2)).y), SlotPart(9)));
    EXPECT_TRUE(Near(Rgb(Canvas(), Middle(A::Tab(1)).x, Middle(A::Tab(1)).y), SlotPart(4)));
    // The screen has to be closed fully before the next pass, or the second screen would open on
    // top of the first without a capture of its own.
    Key(plat::kVkEscape);
    CloseAll();
    EXPECT_FALSE(manager.IsAnyOpen());
    EXPECT_EQ(Rgb(Canvas(), 5, 5), A::kCapture);  // the canvas from before shown again
  }
}

TEST_F(SlotScreenTest, WithoutAManualSaveTheLoadScreenOpensOnPageZeroWithoutABadge) {
  // -1 stands for no newest slot. It must be set before Open, since the page is chosen from it.
  game.newest = -1;
  CSlotScreen& s = Open(CScreenManager::kLoad);
  EXPECT_EQ(s.m_page, 0);
  for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(Near(BadgeProbe(i), SlotPart(25))) << i;
  // Slot 3's tile: its texts, each with its shadow in the colour reference's bytes.
  EXPECT_TRUE(HasPixel(A::Tile(3), kShadowRgb));
  EXPECT_TRUE(HasPixel(A::Tile(3), 0xFFFFFF));
  // The empty tile next to it has no white pixel, which shows that the white found in tile 3 comes
  // from its texts and not from the tile's picture.
  EXPECT_FALSE(HasPixel(A::Tile(2), 0xFFFFFF));
}

TEST_F(SlotScreenTest, OnlyTheSaveScreenLetsEmptyTilesBeHoveredAndChosen) {
  for (int32_t n : kBoth) {
    SCOPED_TRACE(n);
    // Slot 3 as the newest opens page 0, where tile and slot numbers are the same: tile 3 is used
    // and tile 4 is empty.
    game.newest = 3;
    CSlotScreen& s = Open(n);
    ASSERT_TRUE(FrameAt(Middle(A::Tile(4))));
    EXPECT_EQ(s.m_hoverItem, n == CScreenManager::kLoad ? kNoItem : 4);
    Click(Middle(A::Tile(4)));
    // The click on the empty tile is dropped by the load screen but opens the question on the save
    // screen. There the question has to be answered with Escape before a tile can be hovered
    // again.
    EXPECT_EQ(s.m_view, n == CScreenManager::kLoad ? CSlotScreen::kViewList : CSlotScreen::kViewQuestion);
    // A used tile is hovered with its frame in both.
    if (s.m_view == CSlotScreen::kViewQuestion) Key(plat::kVkEscape);
    ASSERT_TRUE(FrameAt(Middle(A::Tile(3))));
    EXPECT_EQ(s.m_hoverItem, 3);
    EXPECT_TRUE(Near(Rgb(Canvas(), Middle(A::Tile(3)).x, Middle(A::Tile(3)).y), SlotPart(27)));
    Key(plat::kVkEscape);
    CloseAll();
  }
}

TEST_F(SlotScreenTest, PageKeysAndTheWheelWrapAtTheScreensLastPage) {
  struct Case {
    int32_t screen;
    int32_t last;
  };
  // The load screen has one page more than the save screen: going back from page 0 leads to 5 in
  // the first and to 4 in the second.
  for (Case c : {Case{CScreenManager::kLoad, 5}, Case{CScreenManager::kSave, 4}}) {
    SCOPED_TRACE(c.screen);
    game.newest = 3;
    CSlotScreen& s = Open(c.screen);
    ASSERT_EQ(s.m_page, 0);
    Key(plat::kVkPrior);
    EXPECT_EQ(s.m_page, c.last);
    Key(plat::kVkNext);
    EXPECT_EQ(s.m_page, 0);
    // A positive wheel step goes a page back like Page Up, a negative one a page on like Page
    // Down.
    manager.OnMouseWheel(0, 120, nullptr);
    EXPECT_EQ(s.m_page, c.last);
    manager.OnMouseWheel(0, -120, nullptr);
    EXPECT_EQ(s.m_page, 0);
    // One more step leaves page 0, so the tab checks below tell the current page's tab from the
    // first one.
    manager.OnMouseWheel(0, -120, nullptr);
    EXPECT_EQ(s.m_page, 1);
    // The page's tab cannot be chosen again; the others can.
    EXPECT_EQ(s.FilterItem(CSlotScreen::TabOf(1)), kNoItem);
    EXPECT_EQ(s.FilterItem(CSlotScreen::TabOf(0)), CSlotScreen::TabOf(0));
    Key(plat::kVkEscape);
    CloseAll();
  }
}

TEST_F(SlotScreenTest, TheSaveScreenRefusesThePageFiveTabAndTheQuestionOnlyItsTwoPlaneValues) {
  CSlotScreen& save = Open(CScreenManager::kSave);
  EXPECT_EQ(save.FilterItem(CSlotScreen::kLastTab), kNoItem);
  Click(Middle(A::Tile(0)));
  ASSERT_EQ(save.m_view, CSlotScreen::kViewQuestion);
  EXPECT_EQ(save.m_focusItem, CSlotScreen::kYes);
  // In the question 0 and 1 are turned into the Yes and No items, while the item number itself
  // passes unchanged. In the list the same small numbers are tiles, so 2 and 5 must be refused
  // here.
  EXPECT_EQ(save.FilterItem(0), CSlotScreen::kYes);
  EXPECT_EQ(save.FilterItem(1), CSlotScreen::kNo);
  EXPECT_EQ(save.FilterItem(CSlotScreen::kNo), CSlotScreen::kNo);
  for (int32_t item : {2, 5, 16, 19, 200}) EXPECT_EQ(save.FilterItem(item), kNoItem) << item;
}

TEST_F(SlotScreenTest, EscapeAndTheRightButtonAnswerNoInTheQuestionAndGoBackInTheList) {
  struct Case {
    const char* name;
    void (*press)(SlotScreenTest&);
  };
  const Case cases[] = {
      {"escape", [](SlotScreenTest& t) { t.Key(plat::kVkEscape); }},
      {"right button", [](SlotScreenTest& t) { t.manager.OnRButtonDown(0, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSlotScreen& s = Open(CScreenManager::kLoad);
    Click(Middle(A::Tile(7)));
    ASSERT_EQ(s.m_view, CSlotScreen::kViewQuestion);
    EXPECT_TRUE(Near(Rgb(Canvas(), A::kSlotBox.left + 2, A::kSlotBox.top + 2), A::kLoadBox));
    // Reading the sounds also empties the list, so only what the press plays is compared below.
    Sounds();
    c.press(*this);
    EXPECT_EQ(s.m_view, CSlotScreen::kViewList);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SE002@35"});
    // The background colour at the box's corner shows that the page was drawn again over the
    // closed box.
    EXPECT_EQ(Rgb(Canvas(), A::kSlotBox.left + 2, A::kSlotBox.top + 2), A::kLoadBackground);
    EXPECT_EQ(s.m_state, CPanel::kRunning);
    // The same press now meets the list instead of the question, so it closes the screen.
    c.press(*this);
    EXPECT_EQ(s.m_state, CPanel::kFinishing);
    CloseAll();
    EXPECT_TRUE(game.loads.empty());
  }
}

TEST_F(SlotScreenTest, YesLoadsCommitsAndLeavesTheCanvasInLayerZero) {
  CSlotScreen& s = Open(CScreenManager::kLoad);
  Click(Middle(A::Tile(7)));
  Click(Middle(A::kSlotYes));
  // Tile 7 on page 2 is slot 2 * 10 + 7 = 27.
  EXPECT_EQ(game.loads, std::vector<int32_t>{27});
  // This has to be asked before CloseAll, because the manager answers false once the last screen
  // has closed.
  EXPECT_TRUE(manager.IsLoadDone());
  EXPECT_EQ(s.m_state, CPanel::kFinishing);
  CloseAll();
  EXPECT_FALSE(manager.IsAnyOpen());
  // The screen's last picture (the box over the page) went into layer 0.
  EXPECT_TRUE(Near(Rgb(*surfaces.layers[0], A::kSlotBox.left + 2, A::kSlotBox.top + 2), A::kLoadBox));
}

TEST_F(SlotScreenTest, AFailedLoadAppliesNothingAndStaysInTheList) {
  game.load_fails = true;
  CSlotScreen& s = Open(CScreenManager::kLoad);
  Click(Middle(A::Tile(7)));
  Click(Middle(A::kSlotYes));
  // The attempt is recorded even though it fails, so the checks below are about what the screen
  // does after a refused load, not about a load never tried.
  EXPECT_EQ(game.loads, std::vector<int32_t>{27});
  EXPECT_FALSE(manager.IsLoadDone());
  EXPECT_EQ(s.m_state, CPanel::kRunning);
  EXPECT_EQ(s.m_view, CSlotScreen::kViewList);
}

TEST_F(SlotScreenTest, SavingMarksTheSlotAndMovesTheBadgeAtOnce) {
  CSlotScreen& s = Open(CScreenManager::kSave);
  // Makes sure the badge starts on tile 7, so that its move to tile 2 is a real change.
  ASSERT_TRUE(Near(BadgeProbe(7), SlotPart(25)));
  // An empty slot on the same page: the question box for an empty slot.
  Click(Middle(A::Tile(2)));
  EXPECT_TRUE(Near(Rgb(Canvas(), A::kSlotBox.left + 2, A::kSlotBox.top + 2), A::kSaveBox));
  Sounds();
  Click(Middle(A::kSlotYes));
  // Tile 2 on page 2 is slot 22. The save is followed by a reload of that slot alone, then the
  // used mark, the newest slot and the badge follow without the page being reopened.
  EXPECT_EQ(game.saves, std::vector<int32_t>{22});
  EXPECT_EQ(game.reloads, std::vector<int32_t>{22});
  EXPECT_TRUE(s.SlotUsed(22));
  EXPECT_EQ(s.m_newest, 22);
  EXPECT_EQ(s.m_view, CSlotScreen::kViewList);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"SE001@35"});
  EXPECT_TRUE(Near(BadgeProbe(2), SlotPart(25)));
  EXPECT_FALSE(Near(BadgeProbe(7), SlotPart(25)));
  // Over a used slot: the overwrite box.
  Click(Middle(A::Tile(7)));
  EXPECT_TRUE(Near(Rgb(Canvas(), A::kSlotBox.left + 2, A::kSlotBox.top + 2), A::kOverwriteBox));
  Click(Middle(A::kSlotYes));
  // The list keeps the first save, so both slots appear in order. The outer parentheses keep the
  // macro from splitting its argument at the comma.
  EXPECT_EQ(game.saves, (std::vector<int32_t>{22, 27}));
  EXPECT_TRUE(Near(BadgeProbe(7), SlotPart(25)));
  EXPECT_FALSE(Near(BadgeProbe(2), SlotPart(25)));
  EXPECT_EQ(s.m_state, CPanel::kRunning);  // a save keeps the screen open
}

TEST_F(SlotScreenTest, AFailedSaveChangesNoMarkBadgeOrStrip) {
  game.save_fails = true;
  CSlotScreen& s = Open(CScreenManager::kSave);
  Click(Middle(A::Tile(2)));
  Click(Middle(A::kSlotYes));
  EXPECT_EQ(game.saves, std::vector<int32_t>{22});
  // The reload comes only after a save that worked; a failed one still returns to the list but
  // leaves slot 27 as the newest.
  EXPECT_TRUE(game.reloads.empty());
  EXPECT_FALSE(s.SlotUsed(22));
  EXPECT_EQ(s.m_newest, 27);
  EXPECT_EQ(s.m_view, CSlotScreen::kViewList);
  EXPECT_TRUE(Near(BadgeProbe(7), SlotPart(25)));
  EXPECT_FALSE(Near(BadgeProbe(2), SlotPart(25)));
}

TEST_F(SlotScreenTest, TheQuestionForAnEmptySlotShowsTheClocksTimeAndTheCurrentTexts) {
  // The current entry's own time is left blank, so a right date in the box can only have come from
  // the clock.
  game.current = {plat::SystemTime{}, "NOW", "CURRENT"};
  Open(CScreenManager::kSave);
  // Opening the page has already drawn the texts of its used tile, so the record is emptied before
  // the click.
  surfaces.font.drawn.clear();
  Click(Middle(A::Tile(2)));
  // The clock is read again after the box was drawn, so the comparison needs it to give the same
  // second both times.
  const plat::SystemTime t = platform().LocalTime();
  char date[32];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d:%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                t.second);
  // Each text twice: its shadow, then itself.
  EXPECT_EQ(surfaces.font.drawn, std::string(date) + date + "CURRENTCURRENT");
  surfaces.font.drawn.clear();
  Key(plat::kVkEscape);
  Click(Middle(A::Tile(7)));  // a used slot: its own time and texts
  // Slot 27's stored time, with the year cut to two digits and the third field of the time left
  // out.
  EXPECT_EQ(surfaces.font.drawn, "26/01/02 03:04:05" "26/01/02 03:04:05" "TEXT27TEXT27");
}

TEST_F(SlotScreenTest, TextLinesFollowTheModeAndEndOnWholeCharacters) {
  CSlotScreen& s = ScreenAs<CSlotScreen>(CScreenManager::kSave);
  const std::string title = "HEADING";
  // 25 single bytes, then a two-byte character whose lead byte is the 26th.
  const std::string text = std::string(25, 'a') + "\x82\xA0" + std::string(30, 'b');
  struct Case {
    int32_t mode;
    std::vector<std::string> lines;
  };
  // Mode 6 gives the first of the three lines to the title, so the last 6 b's are dropped. Modes 0
  // and 5 leave the title out and have room for the whole text.
  const Case cases[] = {
      {0, {std::string(25, 'a'), "\x82\xA0" + std::string(24, 'b'), std::string(6, 'b')}},
      {6, {"HEADING", std::string(25, 'a'), "\x82\xA0" + std::string(24, 'b')}},
      {5, {std::string(25, 'a'), "\x82\xA0" + std::string(24, 'b'), std::string(6, 'b')}},
  };
  for (const Case& c : cases) {
    s.m_mode = c.mode;
    EXPECT_EQ(s.TextLines(title, text), c.lines) << c.mode;
  }
  s.m_mode = 0;
  // 80 bytes would need a fourth line, since three hold 78; the last two are cut off.
  EXPECT_EQ(s.TextLines(title, std::string(80, 'c')).size(), 3u);
  EXPECT_TRUE(s.TextLines(title, "").empty());
}

}  // namespace
}  // namespace branch2::testing
