// The second branch's message window in choice use: the shuffle on the
// generator set to known states, press and release, the report of op 24's mode 3, unused
// items, the bar's height, centring by byte count and the keys.
#include <gtest/gtest.h>

#include "message_window_fixture.h"
#include "platform/keys.h"

namespace branch2 {
namespace {

// The window at (20, 340); its default text area's top left is (16, 16).
class Branch2ChoicesTest : public Branch2MessageWindowTest {
 protected:
  // Items 0..n-1 one under the other, 20 high, from text area y 0.
  void Items(int n) {
    // A step of 24 with a height of 20 leaves gaps of 4, so no point belongs to two items. Item 1
    // covers y 24 to 44 of the text area, which is 40 to 60 in the window.
    for (int k = 0; k < n; ++k) win.SetChoiceItem(k, "ABCD", 10, 24 * k, 200, 20);
  }
  // A window point as the main window's client point.
  static plat::Point Client(int32_t x, int32_t y) { return plat::Point{20 + x, 340 + y}; }
  void Down(plat::Point p) { win.OnLButtonDown(0, p.x, p.y); }
  void Up(plat::Point p) { win.OnLButtonUp(0, p.x, p.y); }
  void Move(plat::Point p) { win.OnMouseMove(0, p.x, p.y); }
  // The middle of item k's rectangle, as a client point.
  plat::Point Over(int32_t k) {
    // Reads the rectangle whether or not the item is used, so it can also aim at unused items.
    // Item 0 spans (26, 16) to (226, 36), its middle is (126, 26), and the client point is (146,
    // 366).
    const plat::Rect& r = win.ChoiceItem(k).rect;
    return Client((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  uint8_t AlphaAt(int32_t x, int32_t y) {
    const CAlphaSurface& s = *win.TextSurface();
    // Rows are stepped by the alpha plane's own width, not the surface's. There is no bounds
    // check, so the point must lie inside the plane.
    return s.m_alphaPlane[static_cast<size_t>(y) * static_cast<size_t>(s.m_alphaWidth) + static_cast<size_t>(x)];
  }
};

TEST_F(Branch2ChoicesTest, TheShuffleMovesEveryUsedItemAndOnlyTheirPlaces) {
  struct Case {
    std::vector<int> used;
    uint32_t state;
  } cases[] = {{{0, 1}, 1}, {{0, 1}, 2}, {{3, 9}, 77}, {{5}, 1}, {{0, 1, 2}, 1}, {{0, 1, 2}, 5},
               {{0, 1, 2}, 123456}, {{1, 4, 6, 30}, 9}};
  for (const Case& c : cases) {
    // Item 31 keeps a rectangle but is not used.
    win.SetChoiceItem(31, "unused", 0, 500, 40, 10);
    // The order matters: the clear takes away item 31's used mark but leaves its rectangle, and
    // the items set after it are the only used ones.
    win.ClearChoiceItems();
    // Each item gets its own y, so a top edge identifies the place: item 9 starts at 16 + 90 =
    // 106.
    for (int k : c.used) win.SetChoiceItem(k, std::to_string(k).c_str(), 0, 10 * k, 40, 10);
    const plat::Rect unused_before = win.ChoiceItem(31).rect;
    // Set right before the shuffle, so that each case draws from a known state whatever the
    // earlier cases used up.
    world.ctx().random.SetState(c.state);
    win.ShuffleChoices();
    for (int k : c.used) {
      const plat::Rect& r = win.ChoiceItem(k).rect;
      EXPECT_EQ(win.ChoiceItem(k).text, std::to_string(k)) << "the text stays with the index";
      if (c.used.size() == 1) {
        EXPECT_EQ(r.top, 16 + 10 * k) << "a single item stays";
      } else {
        // The shuffle must leave no used item where it was, which is stricter than a random order.
        // With two items that means a swap for any generator state.
        EXPECT_NE(r.top, 16 + 10 * k) << "item " << k << " kept its place, generator state " << c.state;
      }
    }
    EXPECT_EQ(win.ChoiceItem(31).rect.top, unused_before.top) << "an unused item does not move";
  }
}

TEST_F(Branch2ChoicesTest, APressAndReleaseOverOneItemPicksItAndOtherReleasesPickNothing) {
  Items(3);
  win.BeginChoice(3, 2);
  // The first argument is the variable that receives the answer and the second the mode. Mode 0
  // reads back as kInputFinish: a pick is written and the script's wait ended.
  win.SetInputMode(7, 0);
  ASSERT_EQ(win.ChoiceInputMode(), CMessageWindow::kInputFinish);
  // Press and release must meet on the same item. Dragging from 0 to 1 picks neither, writes no
  // variable, and still forgets the pressed item.
  Down(Over(0));
  Up(Over(1));
  EXPECT_EQ(win.SelectedChoice(), CMessageWindow::kNoSelection);
  EXPECT_EQ(links.ended, 0);
  EXPECT_EQ(links.variables.count(7), 0u);
  EXPECT_EQ(win.PressedChoice(), -1);

  Down(Over(2));
  Up(Over(2));
  EXPECT_EQ(win.SelectedChoice(), 2);
  EXPECT_EQ(links.variables[7], 2);
  EXPECT_EQ(links.ended, 1) << "the script goes on";
  // A finished pick turns input off, so a further click cannot end the wait twice.
  EXPECT_EQ(win.ChoiceInputMode(), CMessageWindow::kInputNone);

  // Mode 1 only selects.
  win.SetInputMode(8, 1);
  Down(Over(1));
  Up(Over(1));
  // Here the pick stays in the window: variable 8 is never written and the count of ended waits
  // remains at 1 from the pick before.
  EXPECT_EQ(win.SelectedChoice(), 1);
  EXPECT_EQ(links.variables.count(8), 0u);
  EXPECT_EQ(links.ended, 1);
}

TEST_F(Branch2ChoicesTest, TheReportOfModeThree) {
  Items(2);
  win.BeginChoice(2, 2);
  struct Case {
    const char* name;
    int input;  // the mode set before
    bool select, right, inside;
    // A selected item gives its index. Otherwise -1 needs the right button, the cursor over the
    // window and input switched on; if one of these is missing the answer is -2.
    int32_t expected;
  } cases[] = {
      {"selected", 1, true, false, true, 1},
      {"right button over the window", 0, false, true, true, -1},
      {"right button, select mode", 1, false, true, true, -1},
      {"right button outside the window", 0, false, true, false, -2},
      {"nothing and no button", 0, false, false, true, -2},
      {"right button, input off", 2, false, true, true, -2},
  };
  for (const Case& c : cases) {
    // The window's corner is at (20, 340), so the client point (25, 345) is inside it and (5, 5)
    // is outside.
    links.cursor = c.inside ? Client(5, 5) : plat::Point{5, 5};
    links.right_button = false;
    win.SetInputMode(1, 2);  // nothing selected, input off
    if (c.input != 2) win.SetInputMode(1, c.input);
    if (c.select) {
      Down(Over(1));
      Up(Over(1));
    }
    links.right_button = c.right;
    // 99 is none of the expected answers, so a report that was never written shows up as a
    // failure.
    links.variables[3] = 99;
    // Mode 3 waits for nothing: it writes its answer to the given variable during the call itself.
    win.SetInputMode(3, 3);
    EXPECT_EQ(links.variables[3], c.expected) << c.name;
  }
}

TEST_F(Branch2ChoicesTest, UnusedItemsAreNeverDrawnOrLitButTheirRectanglesAreHit) {
  win.SetChoiceColors(0xFFFFFF, 0, 0x102030, 0xFFFF00, 0, 0x304050);
  Items(3);
  // The first pass gives all three items rectangles. After the clear, items 0 and 2 are set again
  // at the same places and item 1 is left with its rectangle alone.
  win.ClearChoiceItems();
  win.SetChoiceItem(0, "A", 10, 0, 200, 20);
  win.SetChoiceItem(2, "C", 10, 48, 200, 20);
  // Item 1 keeps its old rectangle but is not used.
  const plat::Rect r1 = win.ChoiceItem(1).rect;
  ASSERT_EQ(win.ChoiceItem(1).used, 0);
  win.BeginChoice(3, 2);
  EXPECT_EQ(AlphaAt(r1.left + 100, r1.top + 10), 0) << "not drawn";
  // The point is 100 to the right of the item's edge, far past its single letter, so it measures
  // the item's box and not its glyph.
  EXPECT_EQ(AlphaAt(r1.left + 100, win.ChoiceItem(0).rect.top + 10), 255) << "item 0 is";
  win.SetInputMode(1, 0);
  Move(Over(1));
  EXPECT_EQ(win.ChoiceItem(1).state, engine::CItemRecord::kNormal) << "never lit";
  Move(Over(2));
  EXPECT_EQ(win.ChoiceItem(2).state, engine::CItemRecord::kHighlighted);
  EXPECT_TRUE(links.captured) << "an entry captures the mouse";
  Down(Over(1));
  EXPECT_EQ(win.PressedChoice(), 1) << "the button-down hit test finds it";
  Up(Over(1));
  EXPECT_EQ(win.SelectedChoice(), CMessageWindow::kNoSelection) << "a release over it picks nothing";
  // This point is inside the 600 by 120 window but right of every item, so leaving an item without
  // entering another must put its light out.
  Move(Client(590, 110));
  EXPECT_EQ(win.ChoiceItem(2).state, engine::CItemRecord::kNormal);
}

TEST_F(Branch2ChoicesTest, TheBarIsTheFontHeightRoundedUpToTwenty) {
  const struct {
    int32_t font, bar;
  } cases[] = {{16, 20}, {20, 20}, {21, 40}};
  win.SetChoiceItem(0, "A", 10, 40, 100, 30);  // rectangle y 56..86
  for (const auto& c : cases) {
    win.SetFontHeight(c.font);
    // The 8 in the flags asks for the bar. It spans the window from 15 to 585, whatever the item's
    // own width.
    win.BeginChoice(1, 2 | 8);
    const plat::Rect bar = win.ChoiceBackground(0);
    EXPECT_EQ(bar.Height(), c.bar) << c.font;
    EXPECT_EQ(bar.left, 15);
    EXPECT_EQ(bar.right, win.Width() - 15);
    // The bar may be taller than the item: at font height 21 it is 40 high and runs from 51 to 91,
    // past the rectangle's 56 to 86. At 20 it runs from 61 to 81.
    EXPECT_EQ(bar.top, (56 + 86 - c.bar) / 2) << "centred on the rectangle";
  }
  win.BeginChoice(1, 2);
  const plat::Rect box = win.ChoiceBackground(0);
  EXPECT_EQ(box.left, 26) << "without the bar, the rectangle";
  EXPECT_EQ(box.Height(), 30);
}

TEST_F(Branch2ChoicesTest, CentringCountsBytes) {
  const plat::Rect r{100, 50, 300, 90};
  const struct {
    const char* text;
    int32_t x;
  } cases[] = {{"AB", (400 - 2 * kFont / 2) / 2}, {"\x82\xa0\x82\xa2", (400 - 4 * kFont / 2) / 2}, {"", 200}};
  win.BeginChoice(0, 2 | 4);
  for (const auto& c : cases) {
    // The function gets only a byte count, each byte being taken as half the font height wide.
    // "AB" is 16 wide and starts at 192; two double-byte characters are 32 wide and start at 184.
    const plat::Point at = win.ChoiceTextPosition(r, std::string(c.text).size());
    EXPECT_EQ(at.x, c.x) << c.text;
    EXPECT_EQ(at.y, (140 - kFont) / 2);
  }
  win.BeginChoice(0, 2);
  EXPECT_EQ(win.ChoiceTextPosition(r, 2).x, 100) << "not centred: the top left";
}

TEST_F(Branch2ChoicesTest, ArrowsAndEnterPickAsAClickDoes) {
  Items(3);
  win.BeginChoice(3, 2);
  // With the cursor away from the items, none is lit when input begins, so the first arrow key
  // really starts from nothing.
  links.cursor = plat::Point{5, 5};  // outside the window
  win.SetInputMode(4, 0);
  win.OnKeyDown(plat::kVkDown, 0, 0);
  EXPECT_EQ(win.ChoiceItem(0).state, engine::CItemRecord::kHighlighted) << "from nothing: the top left";
  win.OnKeyDown(plat::kVkDown, 0, 0);
  EXPECT_EQ(win.ChoiceItem(0).state, engine::CItemRecord::kNormal);
  EXPECT_EQ(win.ChoiceItem(1).state, engine::CItemRecord::kHighlighted);
  // The main window's form of Enter: the press at the screen's middle, the
  // key, its release, then the release at (-1, -1) as a key click.
  win.OnLButtonDown(0, 320, 240);
  // The press at (320, 240) lies above the window's top at 340 and hits no item, so it is the key
  // that makes the lit item the pressed one.
  win.OnKeyDown(plat::kVkReturn, 0, 0);
  EXPECT_EQ(win.PressedChoice(), 1);
  win.OnKeyUp(plat::kVkReturn, 0, 0);
  // Must be set before the release: (-1, -1) is over no item, and only the key click lets the
  // pressed item count as picked.
  links.key_click = true;
  win.OnLButtonUp(0, -1, -1);
  EXPECT_EQ(links.variables[4], 1);
  EXPECT_EQ(links.ended, 1);
}

TEST_F(Branch2ChoicesTest, EndingTheChoiceGoesBackToTheTextOrCloses) {
  Items(2);
  win.BeginChoice(2, 2);
  EXPECT_EQ(win.GetUse(), CMessageWindow::kUseChoice);
  win.EndChoice();
  EXPECT_EQ(win.GetUse(), CMessageWindow::kUseText) << "the text was open";
  win.BeginChoice(2, 2);
  win.SetInputMode(1, 0);
  // Close shuts the text but not an open choice. Since the text is now closed, the next EndChoice
  // has nothing to return to and closes the window as well.
  win.Close();
  EXPECT_EQ(win.GetUse(), CMessageWindow::kUseChoice) << "the choice is still open";
  win.EndChoice();
  EXPECT_EQ(win.IsActive(), 0);
  EXPECT_EQ(win.ChoiceCount(), 0);
  EXPECT_EQ(win.ChoiceInputMode(), CMessageWindow::kInputNone);
  // A choice no one sees: the script goes on at once.
  links.ended = 0;
  // The window is closed, so no click could ever answer. Input that finishes the script's wait
  // must then end it during this call, or the script would hang.
  win.SetInputMode(1, 0);
  EXPECT_EQ(links.ended, 1);
}

}  // namespace
}  // namespace branch2
