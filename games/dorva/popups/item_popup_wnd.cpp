/*
 * Places and draws the text of one popup item. Drawing skips an unused or empty item, then takes
 * its point from the layout function, so position is decided in one place.
 */
#include "games/dorva/popups/item_popup_wnd.h"

namespace dorva {

plat::Point CItemPopupWnd::ItemTextPlace(int32_t i) const {
  // An index outside the items gives the zero point instead of reading past the array.
  if (i < 0 || i >= engine::kPopupItems) return plat::Point{};
  const engine::CItemRecord& r = m_items[static_cast<size_t>(i)];
  const int32_t fh = m_fontHeight;
  if (m_iconGrid) return plat::Point{r.x + m_cellSize + 8, r.y + (m_cellSize - fh) / 2};
  if (!m_centre) return plat::Point{r.rect.left, r.rect.top};
  // Centred by the text's half-width cells, as the shared popup measures it.
  const int32_t bytes = static_cast<int32_t>(r.text.size());
  // Six bytes at font height 20 are 60 wide, so between 100 and 300 the text starts at 170.
  return plat::Point{(r.rect.left + r.rect.right - bytes * fh / 2) / 2, (r.rect.top + r.rect.bottom - fh) / 2};
}

void CItemPopupWnd::DrawItemText(int32_t i, bool) {
  if (i < 0 || i >= engine::kPopupItems || !m_backBuffer) return;
  const engine::CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (!r.used || r.text.empty()) return;
  const plat::Point at = ItemTextPlace(i);
  m_backBuffer->DrawString(at.x, at.y, m_labelColor.Ref(), m_shadowColor.Ref(), font(), m_fontHeight, r.text.c_str(),
                           true);
}

}  // namespace dorva
