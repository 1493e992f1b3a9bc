/*
 * Runs a popup whose items are icons or texts, drawn into a back buffer and chosen with the
 * pointer. Items are stored first; BeginSelection then sets the look and the count, draws and
 * shows the window, and SetSelectMode starts, ends or polls the choice. RedrawItems rebuilds the
 * back buffer from the background and the first m_itemCount records, and RedrawAll follows it to
 * bring the result to the window.
 */
#include "games/sorbe/popups/item_popup_wnd.h"

#include <algorithm>
#include <cstring>

#include "engine/window_services.h"
#include "graphics/pixel_kernels.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"

namespace sorbe {

CItemPopupWnd::CItemPopupWnd(engine::CPopupOverlayHost* host)
    : CVNQWnd(host), engine::CItemSelection(static_cast<engine::CVNQWnd&>(*this)) {}

CItemPopupWnd::~CItemPopupWnd() = default;

bool CItemPopupWnd::LoadIconSheet(const char* name, uint8_t cell_size) {
  m_itemImage.reset();
  engine::IImageArchive* images = engine::PopupImages();
  if (images && name) m_itemImage = images->LoadImage(name, false);
  // The old sheet is already gone, so a failed load leaves no sheet and a cell size of 0.
  m_cellSize = m_itemImage ? cell_size : 0;
  return m_itemImage != nullptr;
}

void CItemPopupWnd::Refresh() {
  // Changes made while hidden stay in the records; BeginSelection draws them before it shows the
  // window.
  if (!m_shown) return;
  RedrawItems();
  RedrawAll();
}

void CItemPopupWnd::SetIconItem(int32_t i, int32_t row, int32_t x, int32_t y) {
  if (i < 0 || i >= engine::kPopupItems) return;
  engine::CItemRecord& r = m_items[static_cast<size_t>(i)];
  r.used = 1;
  r.icon_row = static_cast<uint8_t>(row);
  r.x = x;
  r.y = y;
  Refresh();
}

void CItemPopupWnd::SetColors(uint32_t text, uint32_t background, uint32_t shadow, uint32_t hl_text,
                              uint32_t hl_background, uint32_t hl_shadow) {
  engine::UnpackItemColours({text, background, shadow, hl_text, hl_background, hl_shadow}, m_colours);
}

void CItemPopupWnd::SetTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (StoreTextItem(i, text, x, y, width, height)) Refresh();
}

bool CItemPopupWnd::PointerInside() const {
  if (!host() || !host()->platform()) return false;
  return WindowRect().Contains(host()->platform()->PointerPos());
}

void CItemPopupWnd::MoveAtPointer() {
  if (!host() || !host()->platform()) return;
  const plat::Point p = host()->platform()->PointerPos();
  ItemMouseMove(host()->KeyFlags(), p.x - m_x, p.y - m_y);
}

bool CItemPopupWnd::BeginSelection(int32_t count, uint8_t flags) {
  m_rightPasses = 0;
  // Flags 6 (binary 110) means texts, centred. With neither of the two lowest bits set the items
  // are icons, and with both set RedrawItems draws icons.
  m_iconGrid = flags & 1;
  m_textMode = (flags >> 1) & 1;
  m_centred = (flags >> 2) & 1;
  m_bar = (flags >> 3) & 1;
  if (!(flags & 3)) m_iconGrid = 1;
  // The records are 32: a larger count never reaches past them.
  m_itemCount = static_cast<uint8_t>(std::clamp<int32_t>(count, 0, engine::kPopupItems));
  RestoreBackBuffer();
  RedrawItems();
  m_choiceWait = 0;
  m_chosenIndex = -2;
  m_captureFlag = 0;
  const bool shown = Show(false);
  if (shown) {
    // The wait is on just for this one pointer move, made for a pointer that already rests on the
    // window; the choice itself starts with SetSelectMode.
    m_choiceWait = 1;
    MoveAtPointer();
    m_choiceWait = 0;
  }
  return shown;
}

void CItemPopupWnd::SetSelectMode(int32_t variable, int32_t mode) {
  // Bit 2 is separate from the action in the two lowest bits: mode 5 is action 1 with the right
  // button's pass flag set.
  m_rightPasses = (mode >> 2) & 1;
  switch (mode & 3) {
    case 0:
      m_choiceWait = 1;
      m_resultVariable = variable;
      MoveAtPointer();
      break;
    case 1:
      m_choiceWait = 2;
      m_resultVariable = variable;
      m_chosenIndex = -2;
      break;
    case 2:
      m_choiceWait = 0;
      m_hoverIndex = -1;
      m_chosenIndex = -2;
      if (m_captureFlag || (host() && host()->Capture() == this)) CaptureMouse(false);
      Refresh();
      break;
    // Action 3 only polls: the hovered item's index, -1 when a wait is on and the right button is
    // held inside the window, otherwise -2. The wait goes on unchanged.
    default: {
      int32_t value = -2;
      if (m_hoverIndex >= 0 && m_hoverIndex < m_itemCount) {
        value = m_hoverIndex;
      } else if (m_choiceWait != 0 && PointerInside() && host() && host()->platform() &&
                 host()->platform()->KeyHeld(plat::kVkRButton)) {
        value = -1;
      }
      if (m_sink.set_variable) m_sink.set_variable(variable, value);
      break;
    }
  }
}

bool CItemPopupWnd::SelectChoice(int32_t variable, int32_t mode) {
  SetSelectMode(variable, mode);
  return (mode & 3) == 0;
}

bool CItemPopupWnd::Hide() {
  m_choiceWait = 0;
  m_rightPasses = 0;
  // The count is cleared before the redraw, so RedrawItems leaves the bare background in the
  // buffer.
  m_itemCount = 0;
  RedrawItems();
  RedrawAll();
  return CVNQWnd::Hide();
}

bool CItemPopupWnd::SetHidden(bool hide) {
  ReleaseDragCapture(hide);
  return CVNQWnd::SetHidden(hide);
}

void CItemPopupWnd::RedrawItems() {
  if (!m_backBuffer || !m_background) return;
  RestoreBackBuffer();
  for (int32_t i = 0; i < m_itemCount; ++i) {
    if (m_iconGrid) DrawIconItem(i, 0);
    else if (m_textMode) DrawItem(i, false);
  }
  // The rebuilt buffer shows no highlight, so the state of all records is cleared to match,
  // including those past the count.
  for (engine::CItemRecord& r : m_items) r.state = 0;
}

void CItemPopupWnd::DrawItem(int32_t i, bool highlighted) {
  engine::ItemTextLook look;
  look.colours = m_colours;
  look.key = m_keyColour;
  look.centred = m_centred != 0;
  look.bar = m_bar != 0;
  // The shadow with the window's third style byte only, as its own text.
  look.shadow = m_spacing != 0;
  DrawTextItem(i, highlighted, look);
}

void CItemPopupWnd::ClearHighlights() {
  if (!m_shown) return;
  for (int32_t i = 0; i < engine::kPopupItems; ++i) {
    engine::CItemRecord& r = m_items[static_cast<size_t>(i)];
    if (!r.state) continue;
    r.state = 0;
    if (r.used) RedrawItem(i);
  }
  // The capture is given up even when no item was highlighted.
  CaptureMouse(false);
}

// Only the corner is used; the rectangle's size has no effect.
void CItemPopupWnd::Place(const plat::Rect& rect) { MoveTo(rect.left, rect.top); }

void CItemPopupWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  SelectionRightButton(flags, point, m_rightPasses != 0);
}

void CItemPopupWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) { CVNQWnd::OnKeyDown(key, repeat, flags); }

}  // namespace sorbe
