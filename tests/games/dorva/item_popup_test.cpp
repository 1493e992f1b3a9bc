// DORVA's item popup by pixel probes on the popup test world: every item's
// caption, lit or not, in the window's text colour over its shadow colour,
// right of its icon cell in the icon layout and at its rectangle's top left
// (or centred with the switch set) in the text layout.
#include "games/dorva/popups/item_popup_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "popups/popup_world.h"

namespace dorva {
namespace {

using engine::testing::PopupWorld;
using engine::testing::Rgb;

constexpr uint32_t kLabel = 0x00FF00, kShadow = 0xFF00FF;  // 0xRRGGBB

class DorvaItemPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pw.set.item(), &p);
    ASSERT_TRUE(p.LoadSkin(0, "PLAIN"));
    ASSERT_TRUE(p.SetItemImage("ICONS", 16));
    p.m_labelColor = engine::PopupColor{0x00, 0xFF, 0x00};
    p.m_shadowColor = engine::PopupColor{0xFF, 0x00, 0xFF};
    p.m_highlightBarColor = engine::PopupColor{0x00, 0x00, 0xA0};
    p.SetItemCount(1);
  }
  // The back buffer's pixels, 0xRRGGBB.
  std::vector<uint32_t> Back() { return engine::testing::Pixels(*p.m_backBuffer); }
  // What `draw` gives with no caption, the caption then drawn at `at` by
  // the test: the picture the popup must show.
  template <class Draw>
  std::vector<uint32_t> WithCaptionAt(plat::Point at, Draw draw) {
    const std::string text = p.m_items[0].text;
    p.m_items[0].text.clear();
    draw();
    p.m_items[0].text = text;
    const engine::CSurface& b = *p.m_backBuffer;
    engine::CSurface want;
    EXPECT_TRUE(want.Create(b.m_width, b.m_height, b.m_alphaMode));
    want.Blit(plat::Point{0, 0}, b, plat::Rect{0, 0, b.m_width, b.m_height});
    want.DrawString(at.x, at.y, p.m_labelColor.Ref(), p.m_shadowColor.Ref(), p.font(), p.m_fontHeight, text.c_str(),
                    true);
    return engine::testing::Pixels(want);
  }
  static int32_t Count(const std::vector<uint32_t>& px, uint32_t rgb) {
    return static_cast<int32_t>(std::count(px.begin(), px.end(), rgb));
  }

  PopupWorld pw;
  // Made by the set as the factory makes it: the set's item popup.
  std::unique_ptr<CItemPopupWnd> owned = pw.set.MakeItemPopupOf<CItemPopupWnd>();
  CItemPopupWnd& p = *owned;
};

TEST_F(DorvaItemPopupTest, IconLayoutCaptionsSitRightOfTheCellInTheTextColoursWhateverTheState) {
  p.SetDisplayMode(true);
  p.SetItem(0, 1, 20, 30);
  p.SetItemText(0, "AB", plat::Rect{100, 100, 200, 140});
  const plat::Point at{20 + 16 + 8, 30 + (16 - p.m_fontHeight) / 2};
  EXPECT_EQ(p.ItemTextPlace(0).x, at.x);
  EXPECT_EQ(p.ItemTextPlace(0).y, at.y);
  for (uint8_t state : {0, 1, 2}) {
    const std::vector<uint32_t> want = WithCaptionAt(at, [&] { p.DrawIconItem(0, state); });
    p.DrawIconItem(0, state);
    const std::vector<uint32_t> got = Back();
    EXPECT_GT(Count(got, kLabel), 0) << int(state);
    EXPECT_GT(Count(got, kShadow), 0) << int(state);
    EXPECT_EQ(got, want) << int(state);
  }
}

TEST_F(DorvaItemPopupTest, TextLayoutCaptionsSitAtTheTopLeftOrCentredWithTheSwitch) {
  p.SetDisplayMode(false);
  p.MoveTo(200, 100);
  ASSERT_TRUE(p.CreatePopupWindow());
  // The plain skin's window is 96 x 60.
  const plat::Rect rect{10, 20, 90, 60};
  p.SetItemText(0, "AB", rect);
  const int32_t fh = p.m_fontHeight;
  struct Case {
    uint8_t centre;
    plat::Point at;
  } cases[] = {{0, {10, 20}}, {1, {(10 + 90 - 2 * fh / 2) / 2, (20 + 60 - fh) / 2}}};
  for (const Case& c : cases) {
    p.m_centre = c.centre;
    // The list drawn whole, then the item lit again: one picture.
    const std::vector<uint32_t> want = WithCaptionAt(c.at, [&] { p.LayoutAndDraw(); });
    p.LayoutAndDraw();
    EXPECT_EQ(Back(), want) << int(c.centre);
    EXPECT_GT(Count(Back(), kLabel), 0);
    // The pointer over it in a choice lights it: the same picture.
    p.BeginChoiceWait(7);
    p.ItemMouseMove(0, 60, 30);
    ASSERT_EQ(p.m_items[0].state, 1);
    EXPECT_EQ(Back(), want) << "lit, " << int(c.centre);
    EXPECT_EQ(Count(Back(), 0x0000A0), 0) << "no bar under a lit item";
  }
}

}  // namespace
}  // namespace dorva
