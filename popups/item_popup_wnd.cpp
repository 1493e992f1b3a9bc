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

namespace {

constexpr int32_t kFrameCursor = 2;

}  // namespace

int32_t IconColumnOfState(uint8_t state) {
  switch (state) {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
  }
}

uint32_t PopupColor::Ref() const { return MakeColorRef(r, g, b); }

CItemPopupWnd::CItemPopupWnd(CPopupOverlayHost* host) : CVNQWnd(host) {}

bool CItemPopupWnd::SetItemImage(const char* name, uint8_t cell_size) {
  m_itemImage.reset();
  IImageArchive* images = PopupImages();
  if (images && name) m_itemImage = images->LoadImage(name, false);
  m_cellSize = m_itemImage ? cell_size : 0;
  return m_itemImage != nullptr;
}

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

void CItemPopupWnd::SetItemText(int32_t i, const char* text, const plat::Rect& rect) {
  if (i < 0 || i >= kPopupItems) return;
  CItemRecord& r = m_items[static_cast<size_t>(i)];
  r.used = 1;
  r.text = text ? text : "";
  r.rect = rect;
}

void CItemPopupWnd::BeginChoiceWait(int32_t variable) {
  m_resultVariable = variable;
  m_choiceWait = 1;
  m_hoverIndex = m_chosenIndex = -1;
}

void CItemPopupWnd::Refresh() {
  if (!m_visible) return;
  LayoutAndDraw();
  const int32_t e = Edge();
  RedrawArea(kFrameCell, e, m_width - kFrameCell, m_height - e);
}

void CItemPopupWnd::LayoutAndDraw() {
  if (!m_backBuffer || !m_background) return;
  RestoreBackBuffer();
  if (m_iconGrid && m_itemImage) {
    for (int32_t i = 0; i < m_itemCount; ++i) DrawIconItem(i, 0);
  } else if (m_textList) {
    for (int32_t i = 0; i < m_itemCount; ++i) DrawItemLabel(i, false);
    for (int32_t i = 0; i < std::min(m_textCount, kPopupItems); ++i) {
      const CTextRecord& t = m_texts[static_cast<size_t>(i)];
      const PopupColor label{static_cast<uint8_t>(t.color), static_cast<uint8_t>(t.color >> 8),
                             static_cast<uint8_t>(t.color >> 16)};
      const PopupColor shadow{static_cast<uint8_t>(t.shadow_color), static_cast<uint8_t>(t.shadow_color >> 8),
                              static_cast<uint8_t>(t.shadow_color >> 16)};
      DrawLabelIn(t.rect, t.text, label, shadow, nullptr, plat::Point{});
    }
  }
  for (CItemRecord& r : m_items) r.state = 0;
}

void CItemPopupWnd::RedrawItem(int32_t i) {
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (m_iconGrid) {
    DrawIconItem(i, r.state);
    RedrawArea(r.x, r.y, r.x + m_cellSize, r.y + m_cellSize);
  } else {
    DrawItemLabel(i, r.state != 0);
    RedrawArea(std::min(r.rect.left, 15), r.rect.top - m_fontHeight, std::max(r.rect.right, m_width - 15),
               r.rect.bottom + m_fontHeight);
  }
}

void CItemPopupWnd::CaptureMouse(bool on) {
  m_captureFlag = on ? 1 : 0;
  if (!host()) return;
  if (on) host()->SetCapture(this);
  else host()->ReleaseCapture(this);
}

void CItemPopupWnd::ClearHighlights() {
  if (!m_visible) return;
  for (int32_t i = 0; i < kPopupItems; ++i) {
    CItemRecord& r = m_items[static_cast<size_t>(i)];
    if (!r.state) continue;
    r.state = 0;
    if (r.used) RedrawItem(i);
  }
  CaptureMouse(false);
}

void CItemPopupWnd::DrawIconItem(int32_t i, uint8_t state) {
  if (i < 0 || i >= kPopupItems || !m_backBuffer) return;
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (!r.used) return;
  const int32_t c = m_cellSize;
  if (m_background) m_backBuffer->Blit(plat::Point{r.x, r.y}, *m_background, plat::Rect{r.x, r.y, r.x + c, r.y + c});
  if (!m_itemImage || c == 0) return;
  const int32_t sx = IconColumnOfState(state) * c, sy = r.icon_row * c;
  m_backBuffer->DrawTransparent(plat::Point{r.x, r.y}, *m_itemImage, plat::Rect{sx, sy, sx + c, sy + c});
  if (!r.text.empty()) DrawItemLabel(i, state != 0);
}

void CItemPopupWnd::DrawLabelIn(const plat::Rect& rect, const std::string& text, const PopupColor& label,
                                const PopupColor& shadow, const PopupColor* bar, plat::Point icon_place) {
  if (!m_backBuffer) return;
  const int32_t fh = m_fontHeight;
  int32_t x = rect.left, y = rect.top;
  if (m_iconGrid) {
    x = icon_place.x + m_cellSize + 8;
    y = icon_place.y + (m_cellSize - fh) / 2;
  } else {
    if (m_centre) {
      const int32_t bytes = static_cast<int32_t>(text.size());
      x = PopupLanguage() == 1 ? rect.left : (rect.left + rect.right - bytes * fh / 2) / 2;
      y = (rect.top + rect.bottom - fh) / 2;
    }
    const PopupColor fill = bar ? *bar : m_barColor;
    plat::Rect area = rect;
    if (m_bar) {
      const int32_t h = (fh + 19) / 20 * 20;
      const int32_t top = (rect.top + rect.bottom - h) / 2;
      area = plat::Rect{15, top, m_width - 15, top + h};
    }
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
  const PopupColor bar = highlighted ? m_highlightBarColor : m_barColor;
  DrawLabelIn(r.rect, r.text, m_labelColor, m_shadowColor, &bar, plat::Point{r.x, r.y});
}

plat::Point CItemPopupWnd::ItemPlace(int32_t i) const {
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  return m_iconGrid ? plat::Point{r.x, r.y} : plat::Point{r.rect.left, r.rect.top};
}

int32_t CItemPopupWnd::FindItemByArrow(int32_t current, uint32_t key) const {
  if (current < 0 || current >= kPopupItems || !m_items[static_cast<size_t>(current)].used) return 0;
  if (key < plat::kVkLeft || key > plat::kVkDown) return current;
  const plat::Point cur = ItemPlace(current);
  const int32_t X = cur.x, Y = cur.y;
  plat::Point start{plat::kScreenWidth, plat::kScreenHeight};
  if (key == plat::kVkLeft) start = plat::Point{0, plat::kScreenHeight};
  if (key == plat::kVkUp) start = plat::Point{plat::kScreenWidth, 0};
  plat::Point n = start, w = start;
  int32_t near = -1, wrap = -1;
  for (int32_t i = 0; i < kPopupItems; ++i) {
    if (i == current || !m_items[static_cast<size_t>(i)].used) continue;
    if (i >= m_itemCount) break;
    const plat::Point p = ItemPlace(i);
    const int32_t x = p.x, y = p.y;
    bool is_near = false, is_wrap = false;
    switch (key) {
      case plat::kVkLeft:
        is_near = x < X && x >= n.x && std::abs(Y - y) <= std::abs(Y - n.y);
        is_wrap = x > X && x >= w.x && std::abs(Y - y) <= std::abs(Y - w.y);
        break;
      case plat::kVkUp:
        is_near = y < Y && y >= n.y && std::abs(X - x) <= std::abs(X - n.x);
        is_wrap = y > Y && y >= w.y && std::abs(X - x) <= std::abs(X - w.x);
        break;
      case plat::kVkRight:
        is_near = x > X && x <= n.x && std::abs(Y - y) <= std::abs(Y - n.y);
        is_wrap = x < X && x <= w.x && std::abs(Y - y) <= std::abs(Y - w.y);
        break;
      default:  // down
        is_near = y > Y && y <= n.y && std::abs(X - x) <= std::abs(X - n.x);
        is_wrap = y < Y && y <= w.y && std::abs(X - x) <= std::abs(X - w.x);
        break;
    }
    if (is_near) {
      near = i;
      n = p;
    }
    if (is_wrap) {
      wrap = i;
      w = p;
    }
  }
  if (near >= 0) return near;
  if (wrap >= 0) return wrap;
  return current;
}

bool CItemPopupWnd::InCell(int32_t i, int32_t x, int32_t y) const {
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (m_iconGrid)
    return plat::Rect{r.x, r.y, r.x + m_cellSize, r.y + m_cellSize}.Contains(plat::Point{x, y});
  return r.rect.Contains(plat::Point{x, y});
}

int32_t CItemPopupWnd::OnItemButtonDown(uint32_t, int32_t x, int32_t y) {
  if (m_choiceWait < 1) return 1;
  const int32_t count = std::min<int32_t>(m_itemCount, kPopupItems);
  int32_t hit = count;
  for (int32_t i = 0; i < count; ++i)
    if (m_items[static_cast<size_t>(i)].used && InCell(i, x, y)) {
      hit = i;
      break;
    }
  if (m_iconGrid) {
    if (hit < count) {
      m_items[static_cast<size_t>(hit)].state = 2;
      RedrawItem(hit);
      m_hoverIndex = hit;
    }
  } else {
    m_hoverIndex = hit;
  }
  return 0;
}

void CItemPopupWnd::Choose(int32_t index) {
  m_chosenIndex = index;
  if (m_choiceWait == 1) {
    if (m_sink.set_variable) m_sink.set_variable(m_resultVariable, index);
    if (m_sink.end_wait) m_sink.end_wait();
    m_choiceWait = 0;
  }
  m_hoverIndex = -1;
}

void CItemPopupWnd::OnItemButtonUp(uint32_t, int32_t, int32_t) {
  CaptureMouse(false);
  if (m_choiceWait < 1) {
    if (host()) host()->parent().CancelMediaWait();
    return;
  }
  bool valid = false;
  if (m_iconGrid) {
    if (m_hoverIndex >= 0 && m_hoverIndex < kPopupItems && m_items[static_cast<size_t>(m_hoverIndex)].state == 2) {
      m_items[static_cast<size_t>(m_hoverIndex)].state = 1;
      RedrawItem(m_hoverIndex);
      valid = true;
    } else {
      m_hoverIndex = -1;
    }
  } else {
    valid = m_hoverIndex >= 0 && m_hoverIndex < m_itemCount;
  }
  if (valid) Choose(m_hoverIndex);
}

void CItemPopupWnd::OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (CCursorSet* c = PopupCursors()) {
    if (m_draggable && HitFrame(x, y)) c->ShowCursorNow(kFrameCursor);
    else c->RestoreCursor();
  }
  const bool inside = plat::Rect{0, 0, m_width, m_height}.Contains(plat::Point{x, y});
  if (m_captureFlag && !inside && plat::kScreenRect.Contains(plat::Point{x + m_x, y + m_y})) CaptureMouse(false);
  if (m_choiceWait < 1) return;
  const int32_t count = std::min<int32_t>(m_itemCount, kPopupItems);
  if (!m_iconGrid) {
    if ((flags & kMkLButton) && m_hoverIndex < 0) return;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
      CItemRecord& r = m_items[static_cast<size_t>(i)];
      if (!r.used) continue;
      const uint8_t want = InCell(i, x, y) ? 1 : 0;
      if (want) {
        m_chosenIndex = i;
        any = true;
      }
      if (r.state != want) {
        r.state = want;
        RedrawItem(i);
      }
    }
    CaptureMouse(any);
    return;
  }
  if ((flags & kMkLButton) && m_hoverIndex >= 0 && m_hoverIndex < count) {
    CItemRecord& r = m_items[static_cast<size_t>(m_hoverIndex)];
    const uint8_t want = InCell(m_hoverIndex, x, y) ? 2 : 0;
    if (r.state != want) {
      r.state = want;
      RedrawItem(m_hoverIndex);
    }
  }
}

void CItemPopupWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (!host() || !host()->parent().IsEnabled()) return;
  if (m_captureFlag) {
    const plat::Point main{point.x + m_x, point.y + m_y};
    if (plat::kScreenRect.Contains(main)) {
      host()->parent().OnRButtonDown(flags, main);
      CaptureMouse(false);
    }
  }
  if (flags & kMkLButton) return;
  m_chosenIndex = -1;
  if (m_choiceWait == 1) {
    if (m_sink.set_variable) m_sink.set_variable(m_resultVariable, -1);
    if (m_sink.end_wait) m_sink.end_wait();
    m_choiceWait = 0;
  }
}

void CItemPopupWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  const bool highlighted = m_chosenIndex >= 0 && m_chosenIndex < kPopupItems &&
                           m_items[static_cast<size_t>(m_chosenIndex)].state != 0;
  if (key == plat::kVkReturn && m_choiceWait >= 1 && highlighted) {
    Choose(m_chosenIndex);
    return;
  }
  if (key >= plat::kVkLeft && key <= plat::kVkDown) {
    const int32_t from = m_chosenIndex;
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
