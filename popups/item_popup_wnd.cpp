/*
 * Draws a popup's items into the back buffer and turns keys and right clicks into a choice.
 * Setters fill the item records, LayoutAndDraw paints them over the restored background, and
 * Refresh passes the result on to the screen. Mouse presses, moves and releases go straight to
 * CItemSelection, which shares the records, the highlight states and the choice wait with the key
 * handling here. A wait opened by BeginChoiceWait ends through EndChoiceWith, with an item's index
 * or -1.
 */
#include "popups/item_popup_wnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/window_services.h"
#include "graphics/pixel_kernels.h"
#include "platform/keys.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"
#include "windows/cursor_set.h"

namespace engine {

uint32_t PopupColor::Ref() const { return MakeColorRef(r, g, b); }

// CVNQWnd is the first base, so the window is already built when CItemSelection is given a
// reference to it.
CItemPopupWnd::CItemPopupWnd(CPopupOverlayHost* host) : CVNQWnd(host), CItemSelection(static_cast<CVNQWnd&>(*this)) {}

bool CItemPopupWnd::SetItemImage(const char* name, uint8_t cell_size) {
  // The old image goes first, so a failed load leaves no image and a cell size of 0, and the icon
  // grid is then not drawn.
  m_itemImage.reset();
  IImageArchive* images = PopupImages();
  if (images && name) m_itemImage = images->LoadImage(name, false);
  m_cellSize = m_itemImage ? cell_size : 0;
  return m_itemImage != nullptr;
}

// Places the item's icon cell, with its top-left corner at x, y, and redraws at once if the popup
// is visible. The row is kept in one byte.
void CItemPopupWnd::SetItem(int32_t i, int32_t row, int32_t x, int32_t y) {
  if (i < 0 || i >= kPopupItems) return;
  CItemRecord& r = m_items[static_cast<size_t>(i)];
  r.used = 1;
  r.icon_row = static_cast<uint8_t>(row);
  r.x = x;
  r.y = y;
  Refresh();
}

void CItemPopupWnd::SetItemCount(uint8_t count) {
  m_itemCount = static_cast<uint8_t>(std::min<int32_t>(count, kPopupItems));
}

void CItemPopupWnd::SetDisplayMode(bool icon_grid) {
  m_iconGrid = icon_grid ? 1 : 0;
  m_textList = icon_grid ? 0 : 1;
}

// Unlike SetItem this draws nothing; the label appears at the next Refresh. A null text becomes an
// empty one.
void CItemPopupWnd::SetItemText(int32_t i, const char* text, const plat::Rect& rect) {
  if (i < 0 || i >= kPopupItems) return;
  CItemRecord& r = m_items[static_cast<size_t>(i)];
  r.used = 1;
  r.text = text ? text : "";
  r.rect = rect;
}

// Both indices start at -1, so neither an earlier press nor an earlier highlight can answer the
// new wait.
void CItemPopupWnd::BeginChoiceWait(int32_t variable) {
  m_resultVariable = variable;
  m_choiceWait = 1;
  m_hoverIndex = m_chosenIndex = -1;
}

void CItemPopupWnd::Refresh() {
  if (!m_visible) return;
  LayoutAndDraw();
  const int32_t e = Edge();
  // The redrawn area leaves out the frame: kFrameCell at the left and right, Edge() at the top and
  // bottom.
  RedrawArea(kFrameCell, e, m_width - kFrameCell, m_height - e);
}

void CItemPopupWnd::LayoutAndDraw() {
  if (!m_backBuffer || !m_background) return;
  // Wipes the labels and highlights of the last drawing before the items are painted anew.
  RestoreBackBuffer();
  if (m_iconGrid && m_itemImage) {
    for (int32_t i = 0; i < m_itemCount; ++i) DrawIconItem(i, 0);
  } else if (m_textList) {
    for (int32_t i = 0; i < m_itemCount; ++i) DrawItemText(i, false);
    for (int32_t i = 0; i < std::min(m_textCount, kPopupItems); ++i) {
      const CTextRecord& t = m_texts[static_cast<size_t>(i)];
      // The low byte is red: 0x00A000FF gives r = 0xFF, g = 0, b = 0xA0.
      const PopupColor label{static_cast<uint8_t>(t.color), static_cast<uint8_t>(t.color >> 8),
                             static_cast<uint8_t>(t.color >> 16)};
      const PopupColor shadow{static_cast<uint8_t>(t.shadow_color), static_cast<uint8_t>(t.shadow_color >> 8),
                              static_cast<uint8_t>(t.shadow_color >> 16)};
      DrawLabelIn(t.rect, t.text, label, shadow, nullptr, plat::Point{});
    }
  }
  // The items were drawn plain, so their states must say so; Return then picks nothing until an
  // item is highlighted again.
  for (CItemRecord& r : m_items) r.state = 0;
}

void CItemPopupWnd::ClearHighlights() {
  if (!m_visible) return;
  for (int32_t i = 0; i < kPopupItems; ++i) {
    CItemRecord& r = m_items[static_cast<size_t>(i)];
    if (!r.state) continue;
    // Cleared before the redraw, since RedrawItem draws the item by its state.
    r.state = 0;
    if (r.used) RedrawItem(i);
  }
  CaptureMouse(false);
}

void CItemPopupWnd::DrawLabelIn(const plat::Rect& rect, const std::string& text, const PopupColor& label,
                                const PopupColor& shadow, const PopupColor* bar, plat::Point icon_place) {
  if (!m_backBuffer) return;
  const int32_t fh = m_fontHeight;
  int32_t x = rect.left, y = rect.top;
  if (m_iconGrid) {
    // The label stands 8 pixels right of the icon and is centred on its height: a 32-pixel cell
    // and a 16-pixel font put it at +40, +8.
    x = icon_place.x + m_cellSize + 8;
    y = icon_place.y + (m_cellSize - fh) / 2;
  } else {
    if (m_centre) {
      const int32_t bytes = static_cast<int32_t>(text.size());
      // A byte counts as half the font height in width: 10 bytes at 16 make 80 pixels, which in a
      // rectangle from 100 to 300 start at 160. For language 1 the text stays at the left edge and
      // is centred only vertically.
      x = PopupLanguage() == 1 ? rect.left : (rect.left + rect.right - bytes * fh / 2) / 2;
      y = (rect.top + rect.bottom - fh) / 2;
    }
    const PopupColor fill = bar ? *bar : m_barColor;
    plat::Rect area = rect;
    if (m_bar) {
      // The bar's height is rounded up to a multiple of 20, so a 24-pixel font gets 40, centred on
      // the rectangle and 15 pixels short of both window sides.
      const int32_t h = (fh + 19) / 20 * 20;
      const int32_t top = (rect.top + rect.bottom - h) / 2;
      area = plat::Rect{15, top, m_width - 15, top + h};
    }
    // The key colour stands for no fill: the background is copied back, which also wipes an
    // earlier highlight bar and text there.
    if (fill == m_keyColor) {
      if (m_background) m_backBuffer->Blit(plat::Point{area.left, area.top}, *m_background, area);
    } else {
      m_backBuffer->FillRectRgb(area, fill.r, fill.g, fill.b);
    }
  }
  if (!text.empty())
    m_backBuffer->DrawString(x, y, label.Ref(), shadow.Ref(), font(), fh, text.c_str(), true);
}

void CItemPopupWnd::DrawItemLabel(int32_t i, bool highlighted) {
  if (i < 0 || i >= kPopupItems) return;
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (!r.used) return;
  // Highlighting changes only the bar; label and shadow keep their colours.
  const PopupColor bar = highlighted ? m_highlightBarColor : m_barColor;
  DrawLabelIn(r.rect, r.text, m_labelColor, m_shadowColor, &bar, plat::Point{r.x, r.y});
}

int32_t CItemPopupWnd::OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) { return ItemButtonDown(flags, x, y); }

void CItemPopupWnd::OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) { ItemButtonUp(flags, x, y); }

void CItemPopupWnd::OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) { ItemMouseMove(flags, x, y); }

void CItemPopupWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (!host() || !host()->parent().IsEnabled()) return;
  if (m_captureFlag) {
    // Popup coordinates plus the popup's position give those of the main window.
    const plat::Point main{point.x + m_x, point.y + m_y};
    if (plat::kScreenRect.Contains(main)) {
      host()->parent().OnRButtonDown(flags, main);
      CaptureMouse(false);
    }
  }
  // While the left button is held, a right click does not cancel the choice.
  if (flags & kMkLButton) return;
  m_chosenIndex = -1;
  EndChoiceWith(-1);
}

void CItemPopupWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  // m_chosenIndex outlives its highlight, so the item's state is checked too before Return may
  // take it.
  const bool highlighted = m_chosenIndex >= 0 && m_chosenIndex < kPopupItems &&
                           m_items[static_cast<size_t>(m_chosenIndex)].state != 0;
  if (key == plat::kVkReturn && m_choiceWait >= 1 && highlighted) {
    Choose(m_chosenIndex);
    return;
  }
  if (key >= plat::kVkLeft && key <= plat::kVkDown) {
    const int32_t from = m_chosenIndex;
    // With nothing chosen yet (-1) this gives 0, so the first arrow key highlights item 0 if it is
    // used.
    const int32_t to = FindItemByArrow(from, key);
    if (from >= 0 && from < kPopupItems && from != to) {
      m_items[static_cast<size_t>(from)].state = 0;
      RedrawItem(from);
    }
    if (to >= 0 && to < kPopupItems && m_items[static_cast<size_t>(to)].used) {
      m_items[static_cast<size_t>(to)].state = 1;
      m_chosenIndex = to;
      RedrawItem(to);
    }
    return;
  }
  CVNQWnd::OnKeyDown(key, repeat, flags);
}

}  // namespace engine
