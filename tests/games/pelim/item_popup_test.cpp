// PELIM's item popup against DORVA's: the same list drawn by each, with
// the pointer lighting its text item. PELIM's (the six-colour form) draws a
// lit item in its highlighted colours; DORVA's keeps every caption in the
// window's text colour over its shadow colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../../popups/popup_world.h"
#include "games/dorva/popups/item_popup_wnd.h"
#include "games/trenk2/popups/popups.h"

namespace pelim {
namespace {

using engine::testing::PopupWorld;

constexpr uint32_t kText = 0xFF0000, kFill = 0x0000FF, kLitText = 0x00FF00, kLitFill = 0xFFFF00;
constexpr uint32_t kLabel = 0x00FFFF, kLabelShadow = 0xFF00FF;

int32_t Count(const std::vector<uint32_t>& px, uint32_t rgb) {
  return static_cast<int32_t>(std::count(px.begin(), px.end(), rgb));
}

// The list of one text item drawn and then lit by the pointer in a choice,
// on `p` as the program's factory makes it.
std::vector<uint32_t> LitItem(trenk2::CItemPopupWnd& p) {
  EXPECT_TRUE(p.LoadSkin(0, "PLAIN"));
  p.m_labelColor = engine::PopupColor{0x00, 0xFF, 0xFF};
  p.m_shadowColor = engine::PopupColor{0xFF, 0x00, 0xFF};
  p.SetDisplayMode(false);
  p.MoveTo(200, 100);
  EXPECT_TRUE(p.CreatePopupWindow());
  p.SetItemCount(1);
  p.SetColors(kText, kFill, 0x000001, kLitText, kLitFill, 0x000001);
  p.SetTextItem(0, "AB", 10, 20, 80, 30);
  p.LayoutAndDraw();
  p.BeginChoiceWait(7);
  p.ItemMouseMove(0, 40, 30);
  EXPECT_EQ(p.m_items[0].state, 1) << "the pointer lights the item";
  return engine::testing::Pixels(*p.m_backBuffer);
}

TEST(PelimItemPopup, ALitTextItemTakesTheHighlightedColoursWhereDorvasKeepsTheTextColour) {
  PopupWorld pelim_world;
  // PELIM's factory gives TRENK2's item popup (PelimAppTest checks the type).
  std::unique_ptr<trenk2::CItemPopupWnd> pelim = pelim_world.set.MakeItemPopup<trenk2::CItemPopupWnd>();
  const std::vector<uint32_t> lit = LitItem(*pelim);
  EXPECT_GT(Count(lit, kLitText), 0) << "the caption in the highlighted text colour";
  EXPECT_GT(Count(lit, kLitFill), 0) << "over the highlighted background";
  EXPECT_EQ(Count(lit, kText) + Count(lit, kFill), 0) << "nothing left in the plain colours";

  PopupWorld dorva_world;
  std::unique_ptr<dorva::CItemPopupWnd> dorva = dorva_world.set.MakeItemPopupOf<dorva::CItemPopupWnd>();
  const std::vector<uint32_t> kept = LitItem(*dorva);
  EXPECT_GT(Count(kept, kLabel), 0) << "DORVA's caption in the window's text colour";
  EXPECT_GT(Count(kept, kLabelShadow), 0) << "over its shadow colour";
  EXPECT_EQ(Count(kept, kLitText) + Count(kept, kLitFill), 0) << "DORVA's lit item is not recoloured";
}

}  // namespace
}  // namespace pelim
