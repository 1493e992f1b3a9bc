// The item popup and the text popups: items, icon cells by state, the arrow
// navigation, choosing, the text area per skin kind, the wait mark and the
// string slots.
#include <gtest/gtest.h>

#include <climits>

#include "popup_world.h"

namespace engine::testing {
namespace {

// Valid indexes are 0 to 31. The bad ones start just past the end, at 32, and include -1; none may
// mark a record as used, while 31 must still be taken.
TEST(ItemPopup, ItemsOutOfRangeAreIgnored) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  for (int32_t i : {32, 33, 255, 1000, -1}) p->SetItem(i, 1, 10, 10);
  for (const CItemRecord& r : p->m_items) EXPECT_EQ(r.used, 0);
  p->SetItem(31, 1, 10, 20);
  EXPECT_EQ(p->m_items[31].used, 1);
  EXPECT_EQ(p->m_items[31].icon_row, 1);
  EXPECT_EQ(p->m_items[31].y, 20);
  EXPECT_EQ(p->GetWindowKind(), 2);
}

// The state picks the column of the icon image and the second argument of SetItem its row. States
// 0, 1 and 2 map to columns 2, 0 and 1, so the column is not the state itself.
TEST(ItemPopup, TheIconCellColumnFollowsTheItemState) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(p->SetItemImage("ICONS", 16));
  p->SetDisplayMode(true);
  p->SetItemCount(2);
  p->SetItem(0, 1, 20, 20);
  p->SetItem(1, 0, 50, 20);
  struct Case {
    uint8_t state;
    int32_t column;
  } cases[] = {{0, 2}, {1, 0}, {2, 1}};
  for (const Case& c : cases) {
    p->DrawIconItem(0, c.state);
    // Item 0 lies at (20, 20) with 16 pixel cells, so (28, 28) is well inside its icon and (19,
    // 28), one pixel to its left, must still show the skin.
    EXPECT_EQ(Rgb(*p->m_backBuffer, 28, 28), IconCellColor(c.column, 1)) << int(c.state);
    EXPECT_EQ(Rgb(*p->m_backBuffer, 19, 28), kPlainColor);
  }
  // Shown: the grid is laid out in the normal column and reaches the screen.
  p->MoveTo(200, 100);
  ASSERT_TRUE(p->CreatePopupWindow());
  p->Refresh();
  // With the window at (200, 100), the point (28, 28) of item 0 is (228, 128) on the screen, and
  // item 1 at (50, 20) is probed at (258, 128).
  EXPECT_EQ(pw.Frame(228, 128), IconCellColor(2, 1));
  EXPECT_EQ(pw.Frame(258, 128), IconCellColor(2, 0));
  // A press in a choice wait shows the pressed cell; the release chooses.
  std::vector<std::pair<int32_t, int32_t>> chosen;
  int ended = 0;
  // The first callback gets the variable and the chosen value, the second one the end of the wait.
  p->SetChoiceSink({[&](int32_t var, int32_t v) { chosen.push_back({var, v}); }, [&] { ++ended; }});
  p->BeginChoiceWait(7);
  // The press at (255, 125) is (55, 25) in the window, inside item 1, which covers 50 to 66 across
  // and 20 to 36 down. It turns to column 1, and after the release to column 0.
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonDown, 255, 125));
  EXPECT_EQ(pw.Frame(258, 128), IconCellColor(1, 0));
  EXPECT_EQ(pw.set.host().Focus(), p.get());  // the popup keeps the focus while choosing
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonUp, 255, 125));
  EXPECT_EQ(pw.Frame(258, 128), IconCellColor(0, 0));
  // The 7 is the number given to BeginChoiceWait, handed back with item 1.
  EXPECT_EQ(chosen, (std::vector<std::pair<int32_t, int32_t>>{{7, 1}}));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(p->m_choiceWait, 0);
}

TEST(ItemPopup, AMissingItemImageDrawsNoIcons) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  EXPECT_FALSE(p->SetItemImage("NOSUCH", 16));
  // A cell size of 0 is what a failed load leaves behind; the drawing below must cope with it and
  // leave the skin bare.
  EXPECT_EQ(p->m_cellSize, 0);
  EXPECT_EQ(pw.w.Boxes().size(), 1u);  // the archive reports the missing picture
  p->SetDisplayMode(true);
  p->SetItemCount(1);
  p->SetItem(0, 0, 20, 20);
  p->LayoutAndDraw();
  EXPECT_EQ(Rgb(*p->m_backBuffer, 28, 28), kPlainColor);
}

// A popup with items at the given places (icon-grid mode), `count` items.
void Place(CItemPopupWnd& p, const std::vector<std::pair<int32_t, plat::Point>>& items, uint8_t count) {
  // The icon-grid mode makes the arrow search go by the icon places set here; in the other mode it
  // goes by the text rectangles. `count` may be smaller than the number of items placed, or may
  // take in records that were never set.
  p.SetDisplayMode(true);
  p.SetItemCount(count);
  for (const auto& [i, at] : items) p.SetItem(i, 0, at.x, at.y);
}

TEST(ItemPopup, TheArrowKeysFindTheNearItemInTheirDirectionOrWrapToTheFarthest) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  // A 3 x 2 grid: 0 1 2 / 3 4 5.
  std::vector<std::pair<int32_t, plat::Point>> grid;
  // The column is i % 3 and the row i / 3, 40 pixels apart: item 5 lands at (100, 60).
  for (int32_t i = 0; i < 6; ++i) grid.push_back({i, plat::Point{20 + i % 3 * 40, 20 + i / 3 * 40}});
  Place(*p, grid, 6);
  struct Case {
    int32_t from;
    uint32_t key;
    int32_t want;
  } cases[] = {
      {0, plat::kVkRight, 1}, {1, plat::kVkRight, 2}, {2, plat::kVkRight, 0},  // wraps to the row's start
      {4, plat::kVkLeft, 3},  {3, plat::kVkLeft, 5},                           // wraps to the row's end
      {0, plat::kVkDown, 3},  {3, plat::kVkDown, 0},  {4, plat::kVkUp, 1},   {1, plat::kVkUp, 4},
      {4, plat::kVkReturn, 4},                                                   // not an arrow: stays
      {40, plat::kVkRight, 0}, {-1, plat::kVkRight, 0}, {9, plat::kVkRight, 0},  // no such current item
  };
  // For example, Left from item 3 finds nothing further left and wraps to 5, the far end of the
  // same row, not to 2 in the row above. Starting from 40, -1 or 9, which name no item here, gives
  // 0.
  for (const Case& c : cases) EXPECT_EQ(p->FindItemByArrow(c.from, c.key), c.want) << c.from << " " << c.key;
}

TEST(ItemPopup, ArrowTiesGoToTheHigherIndexAndUnusedOrUncountedRecordsArePassedOver) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> ties = pw.set.MakeItemPopup();
  // Items 1 and 2 share one place, so only the index can decide between them.
  Place(*ties, {{0, {100, 100}}, {1, {200, 100}}, {2, {200, 100}}}, 3);
  EXPECT_EQ(ties->FindItemByArrow(0, plat::kVkRight), 2);
  std::unique_ptr<CItemPopupWnd> gap = pw.set.MakeItemPopup();
  Place(*gap, {{0, {100, 100}}, {2, {300, 100}}}, 3);  // record 1 unused
  EXPECT_EQ(gap->FindItemByArrow(0, plat::kVkRight), 2);
  std::unique_ptr<CItemPopupWnd> counted = pw.set.MakeItemPopup();
  // Item 2 is nearer than item 1, at 200 against 300, but a count of 2 keeps it out until the
  // count is raised.
  Place(*counted, {{0, {100, 100}}, {1, {300, 100}}, {2, {200, 100}}}, 2);
  EXPECT_EQ(counted->FindItemByArrow(0, plat::kVkRight), 1);  // the scan stops at record 2
  counted->SetItemCount(3);
  EXPECT_EQ(counted->FindItemByArrow(0, plat::kVkRight), 2);
}

TEST(ItemPopup, ArrowKeysMoveTheHighlightAndEnterChooses) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(p->SetItemImage("ICONS", 16));
  Place(*p, {{0, {10, 10}}, {1, {40, 10}}}, 2);
  ASSERT_TRUE(p->CreatePopupWindow());
  std::vector<int32_t> chosen;
  // The callback for the end of the wait may be left empty.
  p->SetChoiceSink({[&](int32_t, int32_t v) { chosen.push_back(v); }, nullptr});
  p->BeginChoiceWait(3);
  // Puts the highlight on item 0 by hand. Index and state are set together, as the arrow key has
  // to move both: item 0 falls back to state 0 and item 1 gets state 1.
  p->m_chosenIndex = 0;
  p->m_items[0].state = 1;
  p->OnKeyDown(plat::kVkRight, 0, 0);
  EXPECT_EQ(p->m_chosenIndex, 1);
  EXPECT_EQ(p->m_items[1].state, 1);
  EXPECT_EQ(p->m_items[0].state, 0);
  // Item 1 lies at (40, 10), so this is a point inside its icon; column 0 is the one for state 1.
  EXPECT_EQ(pw.Frame(48, 18), IconCellColor(0, 0));
  p->OnKeyDown(plat::kVkReturn, 0, 0);
  EXPECT_EQ(chosen, std::vector<int32_t>{1});
  // The right button cancels a choice with -1.
  p->BeginChoiceWait(3);
  // The left button is set as up, so that the right button's press stands alone. The point (30,
  // 30) lies below both icons, which end at 26, so the cancel does not depend on hitting an item.
  pw.platform().input().SetSync(plat::kVkLButton, false);
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonDown, 30, 30, plat::kVkRButton));
  EXPECT_EQ(chosen, (std::vector<int32_t>{1, -1}));
}

TEST(TextPopup, TheTextAreaMarginsFollowTheSkinKind) {
  PopupWorld pw;
  std::unique_ptr<CTextPopupWnd> framed = pw.set.MakeTextPopup(0);
  framed->Resize(200, 100);
  ASSERT_TRUE(framed->LoadSkin(1, "FRAME"));
  // The width of 200 comes out as 192. With margins of 16 at the sides and 10 above and below, the
  // area runs from 16 to 176 and from 10 to 90.
  ASSERT_TRUE(framed->Resize(200, 100));  // 192 x 100
  std::unique_ptr<CTextPopupWnd> plain = pw.set.MakeTextPopup(1);
  // The plain skin has 16 on all four sides, which gives 96 - 16 = 80 and 60 - 16 = 44.
  ASSERT_TRUE(plain->LoadSkin(0, "PLAIN"));  // 96 x 60
  struct Case {
    CTextPopupWnd* p;
    plat::Rect want;
  } cases[] = {{framed.get(), {16, 10, 176, 90}}, {plain.get(), {16, 16, 80, 44}}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.p->m_textLeft, c.want.left);
    EXPECT_EQ(c.p->m_textTop, c.want.top);
    EXPECT_EQ(c.p->m_textRight, c.want.right);
    EXPECT_EQ(c.p->m_textBottom, c.want.bottom);
    // The text cursor starts at the top left corner of the area, so loading or resizing a skin
    // must place it too.
    EXPECT_EQ(c.p->m_cursorX, c.want.left);
    EXPECT_EQ(c.p->m_cursorY, c.want.top);
  }
  // The smallest frame keeps the area inside its edges.
  ASSERT_TRUE(framed->Resize(10, 10));
  // A request for 10 x 10 ends at the smallest frame, 48 x 40, whose area is still 32 - 16 = 16
  // wide and 30 - 10 = 20 high.
  EXPECT_EQ(framed->m_textRight, 48 - 16);
  EXPECT_EQ(framed->m_textBottom, 40 - 10);
  EXPECT_EQ(framed->GetWindowKind(), 0);
  EXPECT_EQ(plain->GetWindowKind(), 1);
}

// The mark is 16 x 16 and the window 96 x 60, so its top left corner can go no further than (80,
// 44). The two coordinates are limited separately: (90, 10) becomes (80, 10).
TEST(TextPopup, AWaitMarkOutsideTheWindowIsKeptInside) {
  PopupWorld pw;
  std::unique_ptr<CTextPopupWnd> p = pw.set.MakeTextPopup(0);
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(p->SetWaitMarkImage("MARK"));
  EXPECT_EQ(p->m_waitMarkFrames, 3);
  struct Case {
    int32_t x, y, want_x, want_y;
  } cases[] = {{500, 500, 80, 44}, {-5, -5, 0, 0}, {30, 20, 30, 20}, {90, 10, 80, 10}};
  for (const Case& c : cases) {
    p->SetWaitMarkPosition(c.x, c.y, 1);
    EXPECT_EQ(p->WaitMarkPlace().x, c.want_x);
    EXPECT_EQ(p->WaitMarkPlace().y, c.want_y);
  }
  ASSERT_TRUE(p->CreatePopupWindow());
  p->SetWaitMarkPosition(500, 500, 1);
  p->DrawWaitMark(0);
  EXPECT_EQ(pw.Frame(80, 44), 0xF0F0F0u);
  // The last pixel of the window, which shows that the whole mark fits when it is pushed into the
  // corner.
  EXPECT_EQ(pw.Frame(95, 59), 0xF0F0F0u);
  p->EraseWaitMark();
  // Erasing has to bring the skin back under the mark, not just stop drawing it.
  EXPECT_EQ(pw.Frame(80, 44), kPlainColor);
  p->ClearWaitMark();
  EXPECT_EQ(p->m_waitMarkFrames, 0);
  EXPECT_FALSE(p->SetWaitMarkImage("NOSUCH"));
}

// Counts from 0 to 256 are accepted. Zero succeeds but leaves no block, so a true result does not
// mean that m_strings can be read.
TEST(TextPopup, AStringSlotBlockOfAHugeCountIsRefusedAndLeavesNoSlots) {
  PopupWorld pw;
  std::unique_ptr<CTextPopupWnd> p = pw.set.MakeTextPopup(0);
  struct Case {
    int32_t n;
    bool ok;
    int32_t slots;
  } cases[] = {{2, true, 2}, {0, true, 0}, {256, true, 256}, {257, false, 0}, {510, false, 0},
               {INT_MAX, false, 0}, {-1, false, 0}, {INT_MIN, false, 0}};
  for (const Case& c : cases) {
    // Starts each case with 8 slots in place, so that a refused count is seen to drop the old
    // block as well: after 257 both the count and the pointer are cleared.
    ASSERT_TRUE(p->SetStringSlots(8));
    EXPECT_EQ(p->SetStringSlots(c.n), c.ok) << c.n;
    EXPECT_EQ(p->m_stringSlots, c.slots) << c.n;
    EXPECT_EQ(p->m_strings != nullptr, c.slots > 0) << c.n;
  }
  ASSERT_TRUE(p->SetStringSlots(3));
  // A new block must be zeroed throughout, so that its slots read as empty strings before they are
  // set.
  for (int32_t i = 0; i < 3 * kStringSlotBytes; ++i) ASSERT_EQ(p->m_strings[static_cast<size_t>(i)], 0);
}

TEST(TextPopup, AClickInAClickWaitGoesOnWithTheText) {
  PopupWorld pw;
  std::unique_ptr<CTextPopupWnd> p = pw.set.MakeTextPopup(0);
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(p->CreatePopupWindow());
  // State 2 is the click wait. The press only takes the capture; it is the release that moves the
  // state on to 1, gives the capture back and makes the parent cancel its media wait.
  p->m_textState = 2;
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonDown, 40, 30));
  EXPECT_EQ(p->m_clickCaptured, 1);
  EXPECT_EQ(pw.set.host().Capture(), p.get());
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonUp, 40, 30));
  EXPECT_EQ(p->m_textState, 1);
  EXPECT_EQ(p->m_clickCaptured, 0);
  EXPECT_EQ(pw.set.host().Capture(), nullptr);
  EXPECT_EQ(pw.parent.log, std::vector<std::string>{"cancel media wait"});
}


// The shared search over item places, as the item popups and TRENK2's
// choices call it.
TEST(ArrowSearch, ATableOfLayouts) {
  using engine::ArrowTarget;
  struct Case {
    const char* name;
    std::vector<ArrowTarget> items;
    int32_t current;
    uint32_t key;
    int32_t want;
  };
  // Disabled and at (0, 0), nearer the corner than the other items, so a search that forgot to
  // check the flag would pick it.
  const ArrowTarget off{{0, 0}, false};
  auto at = [](int32_t x, int32_t y) { return ArrowTarget{{x, y}, true}; };
  const std::vector<ArrowTarget> row = {at(100, 100), at(200, 100), at(300, 100)};
  const std::vector<ArrowTarget> column = {at(100, 100), at(100, 200), at(100, 300)};
  // In the "nearer row" case both candidates are 100 to the right of the current item, one 80
  // lower and the other 10, so the second is taken. In the disabled case the item at 150 would be
  // nearest, but the answer is the one at 300.
  const Case cases[] = {
      {"left with an item left", row, 1, plat::kVkLeft, 0},
      {"left at the row's start wraps furthest right", row, 0, plat::kVkLeft, 2},
      {"right with an item right", row, 1, plat::kVkRight, 2},
      {"right at the row's end wraps furthest left", row, 2, plat::kVkRight, 0},
      {"up", column, 2, plat::kVkUp, 1},
      {"up at the top wraps to the bottom", column, 0, plat::kVkUp, 2},
      {"down", column, 0, plat::kVkDown, 1},
      {"down at the bottom wraps to the top", column, 2, plat::kVkDown, 0},
      // Two items equally far along: the nearer across wins, a tie the later.
      {"the nearer row wins", {at(100, 100), at(200, 180), at(200, 110)}, 0, plat::kVkRight, 2},
      {"a tie goes to the later", {at(100, 100), at(200, 100), at(200, 100)}, 0, plat::kVkRight, 2},
      {"a disabled item is passed over", {at(100, 100), ArrowTarget{{150, 100}, false}, at(300, 100)}, 0,
       plat::kVkRight, 2},
      {"a single enabled item keeps it (left)", {off, at(100, 100), off}, 1, plat::kVkLeft, 1},
      {"a single enabled item keeps it (right)", {off, at(100, 100), off}, 1, plat::kVkRight, 1},
      {"a single enabled item keeps it (up)", {off, at(100, 100), off}, 1, plat::kVkUp, 1},
      {"a single enabled item keeps it (down)", {off, at(100, 100), off}, 1, plat::kVkDown, 1},
      {"not an arrow keeps it", row, 1, plat::kVkReturn, 1},
      {"a disabled current answers 0", {at(1, 1), off}, 1, plat::kVkLeft, 0},
      {"no such current answers 0", row, 7, plat::kVkLeft, 0},
  };
  for (const Case& c : cases) {
    // The table's size and the count of items taking part are passed separately; here they are
    // equal, and the check after the loop gives a smaller count.
    EXPECT_EQ(engine::FindItemByArrow(c.items.data(), c.items.size(), static_cast<int32_t>(c.items.size()),
                                      c.current, c.key),
              c.want)
        << c.name;
  }
  // Only the first `count` take part.
  EXPECT_EQ(engine::FindItemByArrow(row.data(), row.size(), 2, 1, plat::kVkRight), 0);
  // Nothing lit: the item nearest the top left.
  const std::vector<ArrowTarget> scattered = {at(300, 20), at(40, 60), off, at(10, 400)};
  // Neither coordinate decides alone: item 0 is highest and item 3 furthest left, yet item 1 at
  // (40, 60) is nearest to the corner.
  EXPECT_EQ(engine::FindItemNearestTopLeft(scattered.data(), scattered.size(), 4), 1);
  // With nothing to search the answer is -1, unlike FindItemByArrow, which answers 0 when there is
  // no current item.
  EXPECT_EQ(engine::FindItemNearestTopLeft(scattered.data(), scattered.size(), 0), -1);
}

TEST(ItemPopup, TheListLayoutSearchesByTheTextRectanglesAndTheGridByTheIcons) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  p->SetItemCount(2);
  // The icons lie in a row, the text rectangles in a column.
  p->SetItem(0, 0, 20, 20);
  p->SetItem(1, 0, 80, 20);
  // The two rectangles stand one above the other while the icons stand side by side, so each key
  // shows which of the two layouts the search has used.
  p->SetItemText(0, "a", plat::Rect{20, 20, 60, 40});
  p->SetItemText(1, "b", plat::Rect{20, 80, 60, 100});
  p->SetDisplayMode(true);
  EXPECT_EQ(p->FindItemByArrow(0, plat::kVkRight), 1);
  EXPECT_EQ(p->FindItemByArrow(0, plat::kVkDown), 0);  // the row has nothing below or above
  // The same items and keys now give the opposite answers, with nothing changed but the mode.
  p->SetDisplayMode(false);
  EXPECT_EQ(p->FindItemByArrow(0, plat::kVkDown), 1);
  EXPECT_EQ(p->FindItemByArrow(0, plat::kVkRight), 0);  // the column has nothing beside it
}

}  // namespace
}  // namespace engine::testing
