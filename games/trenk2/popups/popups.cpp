/*
 * Keeps the item popup's texts, colours and hidden state, and sets the text popup's typing delay.
 * The setters store values; drawing reads them later through DrawItem, which gathers them into one
 * look for the shared text item routine.
 */
#include "games/trenk2/popups/popups.h"

#include "engine/engine_context.h"
#include "popups/popup_overlays.h"

namespace trenk2 {

void CItemPopupWnd::SetColors(uint32_t text, uint32_t background, uint32_t shadow, uint32_t hl_text,
                              uint32_t hl_background, uint32_t hl_shadow) {
  // The list follows the order of the Colour enum, so hl_text lands in row 3 of m_colours.
  engine::UnpackItemColours({text, background, shadow, hl_text, hl_background, hl_shadow}, m_colours);
}

void CItemPopupWnd::SetTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (StoreTextItem(i, text, x, y, width, height)) Refresh();
}

bool CItemPopupWnd::SetHidden(bool hide) {
  ReleaseDragCapture(hide);
  if (hide) {
    if (!m_visible) return false;
    // The drag ends while its window still exists, so this comes before DestroyWindow.
    if (m_dragging) EndDrag(false);
    DestroyWindow();
    // Set only when a visible window was taken away; showing without such a hiding returns false
    // and creates nothing.
    m_hiddenByCall = 1;
    return true;
  }
  if (!m_hiddenByCall) return false;
  m_hiddenByCall = 0;
  return CreatePopupWindow();
}

void CItemPopupWnd::DrawItem(int32_t i, bool highlighted) {
  engine::ItemTextLook look;
  look.colours = m_colours;
  look.key = m_keyColour;
  look.centred = m_centre != 0;
  look.bar = m_bar != 0;
  DrawTextItem(i, highlighted, look);
}

void CItemPopupWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  SelectionRightButton(flags, point, m_rightPasses != 0);
}

CTextPopupWnd::CTextPopupWnd(engine::CPopupOverlayHost* host, uint8_t kind)
    : engine::CTextPopupWnd(host, kind, engine::TextPopupForm::kPaged) {
  // KOLVEN types at twice the settings' delay; TRENK2 at the delay itself.
  if (engine::EngineContext* ctx = engine::EngineContext::Current()) m_charDelay = ctx->settings.m_messageSpeed;
}

}  // namespace trenk2
