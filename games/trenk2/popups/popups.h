// TRENK2's popups. They are KOLVEN's: the skin and its frame tiles, the
// drag, the wheel handed to the focus popup (or the popup itself) unless
// the left button is held, the arrow keys' search for the next item, the
// log window's keys. What differs is the item popup's text items, drawn in
// six colours with a key colour, and its right button, which are the forms
// SORBE's item popup has too (the shared item selection's), and the text
// popup's typing delay, the settings' text speed as it stands, with its
// page, margin and character steps in the paged form SORBE's text popups
// have (a cleared page one pixel past the right edge, a resize moving only
// the margins, a one-byte character half the font size wide).
//
// TRENK2's scenarios prepare the popups through the script's popup
// commands; the program never gives them a window of their own, as
// KOLVEN's never does.
#pragma once
#include <cstdint>

#include "popups/item_popup_wnd.h"
#include "popups/text_popup_wnd.h"

namespace trenk2 {

class CItemPopupWnd : public engine::CItemPopupWnd {
 public:
  explicit CItemPopupWnd(engine::CPopupOverlayHost* host) : engine::CItemPopupWnd(host) {}

  // Text, background, shadow, then the same three highlighted; each
  // 0xRRGGBB (red the highest byte).
  void SetColors(uint32_t text, uint32_t background, uint32_t shadow, uint32_t hl_text, uint32_t hl_background,
                 uint32_t hl_shadow);
  // Index below 32: in use with `text` in (x, y)-(x + width, y + height);
  // redrawn when the window is up.
  void SetTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width, int32_t height);
  // Takes the window away (a drag of its frame gives up its capture first)
  // or gives it back after such a hiding; false when there was nothing to do.
  bool SetHidden(bool hide);
  void DrawItem(int32_t i, bool highlighted);

  void OnRButtonDown(uint32_t flags, plat::Point point) override;

  enum Colour { kText, kBackground, kShadow, kHlText, kHlBackground, kHlShadow };
  uint8_t m_colours[6][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 0}, {0, 0, 160}, {0, 0, 0}};
  uint8_t m_keyColour[3] = {0, 0, 0};
  // 1: a right click during a selection goes to the main window.
  uint32_t m_rightPasses = 0;

 protected:
  void DrawItemText(int32_t i, bool highlighted) override { DrawItem(i, highlighted); }

 private:
  uint8_t m_hiddenByCall = 0;
};

class CTextPopupWnd : public engine::CTextPopupWnd {
 public:
  CTextPopupWnd(engine::CPopupOverlayHost* host, uint8_t kind);
};

}  // namespace trenk2
