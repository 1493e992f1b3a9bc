/*
 * Keeps the item records of a popup and turns mouse and arrow input into one choice. Moves and
 * presses change an item's state (0 plain, 1 highlighted, 2 pressed) and redraw it; a release over
 * a valid item goes through Choose to EndChoiceWith, which writes the script variable and ends the
 * wait. Icon grids and text lists share the records but differ in hit area, drawing and the
 * meaning of m_hoverIndex. Pixels go into the window's back buffer first, and RedrawArea then
 * brings the changed part to the screen.
 */
#include "popups/item_selection.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/pixel_kernels.h"
#include "platform/keys.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"
#include "popups/vnq_wnd.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

// The cursor shown while the pointer is on the frame of a popup that can be dragged.
constexpr int32_t kFrameCursor = 2;

}  // namespace

// Columns in the item image run highlighted, pressed, plain; with 32-pixel cells a plain icon is
// cut from x = 64.
int32_t IconColumnOfState(uint8_t state) {
  switch (state) {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
  }
}

// Draws the item by its present state, so callers set the state first. The index is not checked
// here.
void CItemSelection::RedrawItem(int32_t i) {
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (m_iconGrid) {
    DrawIconItem(i, r.state);
    window_.RedrawArea(r.x, r.y, r.x + m_cellSize, r.y + m_cellSize);
  } else {
    DrawItemText(i, r.state != 0);
    const int32_t fh = window_.m_fontHeight;
    // Wider than the item's rectangle because the bar spans the window from 15 to width - 15 and
    // may stand out above and below the text.
    window_.RedrawArea(std::min(r.rect.left, 15), r.rect.top - fh, std::max(r.rect.right, window_.m_width - 15),
                       r.rect.bottom + fh);
  }
}

// Tells the host to send the mouse to this popup or to stop; m_captureFlag records the wish even
// when there is no host.
void CItemSelection::CaptureMouse(bool on) {
  m_captureFlag = on ? 1 : 0;
  CPopupOverlayHost* host = window_.host();
  if (!host) return;
  if (on) host->SetCapture(&window_);
  else host->ReleaseCapture(&window_);
}

void CItemSelection::DrawIconItem(int32_t i, uint8_t state) {
  CSurface* back = window_.m_backBuffer.get();
  if (i < 0 || i >= kPopupItems || !back) return;
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (!r.used) return;
  const int32_t c = m_cellSize;
  if (window_.m_background)
    back->Blit(plat::Point{r.x, r.y}, *window_.m_background, plat::Rect{r.x, r.y, r.x + c, r.y + c});
  if (!m_itemImage || c == 0) return;
  // State picks the column and icon_row the row: state 0 and row 3 with 48-pixel cells cut from
  // 96, 144.
  const int32_t sx = IconColumnOfState(state) * c, sy = r.icon_row * c;
  back->DrawTransparent(plat::Point{r.x, r.y}, *m_itemImage, plat::Rect{sx, sy, sx + c, sy + c});
  if (!r.text.empty()) DrawItemText(i, state != 0);
}

// Splits 0xRRGGBB values into red, green, blue bytes: 0xFF8000 becomes 255, 128, 0.
void UnpackItemColours(const uint32_t (&rgb)[6], uint8_t (&out)[6][3]) {
  for (size_t i = 0; i < 6; ++i) {
    out[i][0] = static_cast<uint8_t>(rgb[i] >> 16);
    out[i][1] = static_cast<uint8_t>(rgb[i] >> 8);
    out[i][2] = static_cast<uint8_t>(rgb[i]);
  }
}

// Turns a corner and a size into the edges of the item's rectangle; nothing is drawn. False, with
// no change, when the index is out of range.
bool CItemSelection::StoreTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  if (i < 0 || i >= kPopupItems) return false;
  CItemRecord& r = m_items[static_cast<size_t>(i)];
  r.used = 1;
  r.text = text ? text : "";
  r.rect = plat::Rect{x, y, x + width, y + height};
  return true;
}

void CItemSelection::DrawTextItem(int32_t i, bool highlighted, const ItemTextLook& look) {
  CSurface* back = window_.m_backBuffer.get();
  if (i < 0 || i >= kPopupItems || !back || !look.colours || !look.key) return;
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (!r.used) return;
  const int32_t size = window_.m_fontHeight;
  auto ref = [](const uint8_t* c) { return MakeColorRef(c[0], c[1], c[2]); };
  using L = ItemTextLook;
  // In the grid the label has no fill and keeps its plain colours, whatever `highlighted` says.
  if (m_iconGrid) {
    if (!r.text.empty())
      back->DrawString(r.x + m_cellSize + 8, r.y + (m_cellSize - size) / 2, ref(look.colours[L::kText]),
                       ref(look.colours[L::kShadow]), window_.font(), size, r.text.c_str(), look.shadow);
    return;
  }
  const plat::Rect& rect = r.rect;
  int32_t x = rect.left, y = rect.top;
  if (look.centred) {
    // Half the font size per byte: 12 bytes at size 20 count as 120 pixels.
    const int32_t width = static_cast<int32_t>(r.text.size()) * size / 2;
    x = PopupLanguage() == 1 ? rect.left : (rect.right - width + rect.left) / 2;
    y = (rect.bottom - size + rect.top) / 2;
  }
  const uint8_t* text = look.colours[highlighted ? L::kHlText : L::kText];
  const uint8_t* fill = look.colours[highlighted ? L::kHlBackground : L::kBackground];
  const uint8_t* shadow = look.colours[highlighted ? L::kHlShadow : L::kShadow];
  plat::Rect area = rect;
  if (look.bar) {
    // Rounded up to a multiple of 20, so size 20 gives 20 and size 21 gives 40. The bar then runs
    // from 15 to the window width less 15.
    const int32_t h = (size + 19) / 20 * 20;
    const int32_t top = (rect.top + rect.bottom - h) / 2;
    area = plat::Rect{15, top, 15 + window_.m_width - 30, top + h};
  }
  // A fill equal to the key colour means the background shows through, so that part of it is
  // copied back.
  if (fill[0] == look.key[0] && fill[1] == look.key[1] && fill[2] == look.key[2]) {
    if (window_.m_background) back->Blit(plat::Point{area.left, area.top}, *window_.m_background, area);
  } else {
    back->FillRectRgb(area, fill[0], fill[1], fill[2]);
  }
  if (!r.text.empty())
    back->DrawString(x, y, ref(text), ref(shadow), window_.font(), size, r.text.c_str(), look.shadow);
}

// With no choice pending, or with `passes` set, the click belongs to the main window and the
// choice is left alone. Otherwise it cancels the choice with -1, unless the left button is held; a
// captured click outside the popup but on the game screen also goes to the main window.
void CItemSelection::SelectionRightButton(uint32_t flags, plat::Point point, bool passes) {
  CPopupOverlayHost* host = window_.host();
  if (!host || !host->parent().IsEnabled()) return;
  const plat::Point main{point.x + window_.m_x, point.y + window_.m_y};
  if (m_choiceWait == 0 || passes) {
    host->parent().OnRButtonDown(flags, main);
    return;
  }
  const bool captured = m_captureFlag || host->Capture() == &window_;
  const bool inside = plat::Rect{0, 0, window_.m_width, window_.m_height}.Contains(point);
  if (captured && !inside && plat::kScreenRect.Contains(main)) {
    host->parent().OnRButtonDown(flags, main);
    CaptureMouse(false);
  }
  if (flags & kMkLButton) return;
  m_chosenIndex = -1;
  EndChoiceWith(-1);
}

// Gives the mouse back when the popup is hidden in the middle of a drag.
void CItemSelection::ReleaseDragCapture(bool hide) {
  if (hide && window_.m_dragging && window_.host()) window_.host()->ReleaseCapture(&window_);
}

plat::Point CItemSelection::ItemPlace(int32_t i) const {
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  return m_iconGrid ? plat::Point{r.x, r.y} : plat::Point{r.rect.left, r.rect.top};
}

// Looks for two candidates in one pass: the closest item in the key's direction, and the farthest
// one on the opposite side, used for wrapping round. With items at x = 0, 100 and 200 in one row,
// Left from 200 goes to 100, and Left from 0 finds nothing nearer and wraps to 200. Without a
// usable current item the answer is 0.
int32_t FindItemByArrow(const ArrowTarget* items, size_t n, int32_t count, int32_t current, uint32_t key) {
  if (!items || current < 0 || static_cast<size_t>(current) >= n || !items[current].enabled) return 0;
  if (key < plat::kVkLeft || key > plat::kVkDown) return current;
  const plat::Point cur = items[current].place;
  const int32_t X = cur.x, Y = cur.y;
  // The start is the screen edge the key points to; its other coordinate sets the first sideways
  // limit. Left from y = 400 on a 480-high screen thus accepts items up to 80 pixels off.
  plat::Point start{plat::kScreenWidth, plat::kScreenHeight};
  if (key == plat::kVkLeft) start = plat::Point{0, plat::kScreenHeight};
  if (key == plat::kVkUp) start = plat::Point{plat::kScreenWidth, 0};
  plat::Point near_at = start, wrap_at = start;
  int32_t near = -1, wrap = -1;
  const int32_t last = std::clamp<int32_t>(count, 0, static_cast<int32_t>(n));
  for (int32_t i = 0; i < last; ++i) {
    if (i == current || !items[i].enabled) continue;
    const plat::Point p = items[i].place;
    const int32_t x = p.x, y = p.y;
    bool is_near = false, is_wrap = false;
    switch (key) {
      case plat::kVkLeft:
        // A candidate must be no worse than the last one both along the key's direction and
        // sideways, so on a tie the later item wins.
        is_near = x < X && x >= near_at.x && std::abs(Y - y) <= std::abs(Y - near_at.y);
        is_wrap = x > X && x >= wrap_at.x && std::abs(Y - y) <= std::abs(Y - wrap_at.y);
        break;
      case plat::kVkUp:
        is_near = y < Y && y >= near_at.y && std::abs(X - x) <= std::abs(X - near_at.x);
        is_wrap = y > Y && y >= wrap_at.y && std::abs(X - x) <= std::abs(X - wrap_at.x);
        break;
      case plat::kVkRight:
        is_near = x > X && x <= near_at.x && std::abs(Y - y) <= std::abs(Y - near_at.y);
        is_wrap = x < X && x <= wrap_at.x && std::abs(Y - y) <= std::abs(Y - wrap_at.y);
        break;
      default:  // down
        is_near = y > Y && y <= near_at.y && std::abs(X - x) <= std::abs(X - near_at.x);
        is_wrap = y < Y && y <= wrap_at.y && std::abs(X - x) <= std::abs(X - wrap_at.x);
        break;
    }
    if (is_near) {
      near = i;
      near_at = p;
    }
    if (is_wrap) {
      wrap = i;
      wrap_at = p;
    }
  }
  if (near >= 0) return near;
  if (wrap >= 0) return wrap;
  // Neither candidate found: the unchanged index tells the caller that nothing moves.
  return current;
}

// Compares squared distances from the origin, in 64 bits so that the squares cannot overflow: (30,
// 40) gives 2500 and beats (0, 60) with 3600. On a tie the lower index stays; -1 when no item is
// enabled.
int32_t FindItemNearestTopLeft(const ArrowTarget* items, size_t n, int32_t count) {
  int32_t pick = -1;
  int64_t best = 0;
  const int32_t last = items ? std::clamp<int32_t>(count, 0, static_cast<int32_t>(n)) : 0;
  for (int32_t i = 0; i < last; ++i) {
    if (!items[i].enabled) continue;
    const int64_t x = items[i].place.x, y = items[i].place.y;
    const int64_t d = x * x + y * y;
    if (pick < 0 || d < best) {
      pick = i;
      best = d;
    }
  }
  return pick;
}

int32_t CItemSelection::FindItemByArrow(int32_t current, uint32_t key) const {
  std::array<ArrowTarget, kPopupItems> targets;
  for (int32_t i = 0; i < kPopupItems; ++i)
    targets[static_cast<size_t>(i)] = ArrowTarget{ItemPlace(i), m_items[static_cast<size_t>(i)].used != 0};
  // The qualifier is needed because the member of the same name hides the free function.
  return engine::FindItemByArrow(targets.data(), targets.size(), m_itemCount, current, key);
}

// In the grid only the icon's square is hit, not the label beside it.
bool CItemSelection::InCell(int32_t i, int32_t x, int32_t y) const {
  const CItemRecord& r = m_items[static_cast<size_t>(i)];
  if (m_iconGrid)
    return plat::Rect{r.x, r.y, r.x + m_cellSize, r.y + m_cellSize}.Contains(plat::Point{x, y});
  return r.rect.Contains(plat::Point{x, y});
}

// Returns 1 when no choice is pending and 0 otherwise. Where items overlap, the one with the
// lowest index is hit.
int32_t CItemSelection::ItemButtonDown(uint32_t, int32_t x, int32_t y) {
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
    // A miss stores the count itself, which ItemButtonUp rejects as past the last item.
    m_hoverIndex = hit;
  }
  return 0;
}

// Acts only while m_choiceWait is 1 and then clears it, so a wait is answered once. The variable
// is set before the wait ends, so the script finds the answer when it goes on.
void CItemSelection::EndChoiceWith(int32_t value) {
  if (m_choiceWait != 1) return;
  if (m_sink.set_variable) m_sink.set_variable(m_resultVariable, value);
  if (m_sink.end_wait) m_sink.end_wait();
  m_choiceWait = 0;
}

void CItemSelection::Choose(int32_t index) {
  m_chosenIndex = index;
  EndChoiceWith(index);
  // Forgotten so that a later release cannot choose the same item again without a new press.
  m_hoverIndex = -1;
}

void CItemSelection::OnReleaseWithoutChoice() {
  if (CPopupOverlayHost* host = window_.host()) host->parent().CancelMediaWait();
}

void CItemSelection::ItemButtonUp(uint32_t, int32_t, int32_t) {
  CaptureMouse(false);
  if (m_choiceWait < 1) {
    OnReleaseWithoutChoice();
    return;
  }
  bool valid = false;
  if (m_iconGrid) {
    // The release point is ignored: state 2 already tells that the pointer is on the pressed icon,
    // because ItemMouseMove takes it away when the pointer leaves.
    if (m_hoverIndex >= 0 && m_hoverIndex < kPopupItems && m_items[static_cast<size_t>(m_hoverIndex)].state == 2) {
      m_items[static_cast<size_t>(m_hoverIndex)].state = 1;
      RedrawItem(m_hoverIndex);
      valid = true;
    } else {
      m_hoverIndex = -1;
    }
  } else {
    // A text list takes the item that was pressed, wherever the button is let go.
    valid = m_hoverIndex >= 0 && m_hoverIndex < m_itemCount;
  }
  if (valid) Choose(m_hoverIndex);
}

void CItemSelection::ItemMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (CCursorSet* c = PopupCursors()) {
    if (window_.m_draggable && window_.HitFrame(x, y)) c->ShowCursorNow(kFrameCursor);
    else c->RestoreCursor();
  }
  const bool inside = plat::Rect{0, 0, window_.m_width, window_.m_height}.Contains(plat::Point{x, y});
  // Once the pointer is off the popup but still on the game screen, the capture is given up so
  // that the main window gets the mouse.
  if (m_captureFlag && !inside && plat::kScreenRect.Contains(plat::Point{x + window_.m_x, y + window_.m_y}))
    CaptureMouse(false);
  if (m_choiceWait < 1) return;
  const int32_t count = std::min<int32_t>(m_itemCount, kPopupItems);
  if (!m_iconGrid) {
    // A button held down without a press on this popup must not highlight items.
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
      // Redrawing only on a change keeps plain mouse moves cheap.
      if (r.state != want) {
        r.state = want;
        RedrawItem(i);
      }
    }
    // Captured while an item is under the pointer, so that the move off the popup still arrives
    // here and clears the highlight.
    CaptureMouse(any);
    return;
  }
  if ((flags & kMkLButton) && m_hoverIndex >= 0 && m_hoverIndex < count) {
    CItemRecord& r = m_items[static_cast<size_t>(m_hoverIndex)];
    // Dragging off the pressed icon shows it plain, and coming back presses it again; moves
    // without the button change no icon.
    const uint8_t want = InCell(m_hoverIndex, x, y) ? 2 : 0;
    if (r.state != want) {
      r.state = want;
      RedrawItem(m_hoverIndex);
    }
  }
}

}  // namespace engine
