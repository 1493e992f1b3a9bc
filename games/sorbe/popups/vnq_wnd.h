// SORBE's popup window base: the engine's skinned popup (its skin, its
// painting over what lies beneath, the frame drag, positions and redraws)
// that gets its overlay window when shown and loses it when hidden, draws
// its own text with its own font and colours, and hands the right button
// and the keys on to the main window. Every SORBE popup (the item popup,
// the text popups) derives from it.
//
// The base's m_fontHeight and m_charWidth are this window's font size (16
// at start) and character cell width; m_draggable is the flag that lets
// the player drag the window by its frame (a window without it stays at its
// requested position); m_visible is set while the window is shown and not
// hidden.
#pragma once
#include <cstdint>

#include "popups/vnq_wnd.h"

namespace sorbe {

class CVNQWnd : public engine::CVNQWnd {
 public:
  explicit CVNQWnd(engine::CPopupOverlayHost* host);

  // Kinds 0 and 1 only: the back buffer (restored from the skin with
  // `restore_background`) and the capture made when missing, the window
  // moved to its requested position unless the player may drag it, then
  // its overlay window made on top. True when shown (or already shown).
  virtual bool Show(bool restore_background);
  // The overlay window destroyed (what lay under it composed again, the
  // popups above included) and the back buffer restored; false when not shown.
  virtual bool Hide();
  // While shown: hide 1 takes the window off the screen without destroying
  // it, hide 0 shows it again. A window that is not of the hideable sort is
  // only repainted (false).
  virtual bool SetHidden(bool hide);
  // While shown, the requested position taken again.
  void Reposition();
  // While the window exists, is enabled and shown: the paint mode stored and
  // the rectangle (client coordinates) repainted at once.
  void RepaintRect(int32_t mode, int32_t left, int32_t top, int32_t right, int32_t bottom);

  // The font of the current language at the font size, bold and italic
  // from the flags; false without the language's font settings or a font.
  bool CreateFont();
  // Below 1 or unchanged: ignored; else the font is made again.
  void SetFontSize(int32_t size);
  // which 0 bold, 1 italic, 2 spacing (the text's shadow switch, see
  // m_spacing); with `recreate` the font is made again.
  void SetFontFlag(int32_t which, int32_t value, bool recreate);
  // kind 0 the text colour, 1 the shadow colour, 2 the third colour.
  void SetColor(int32_t kind, uint8_t r, uint8_t g, uint8_t b);
  // Draws into the back buffer (the shadow with m_spacing set) and repaints
  // the text's rectangle; the advance.
  int32_t DrawText(int32_t x, int32_t y, const char* text);
  // Each character's width in the window's font plus 1; 0 for null.
  int32_t MeasureText(const char* text);

  // The window's messages: the right button goes on to the main window (at
  // the same screen place); a left press on the frame of a draggable window
  // starts the drag, elsewhere it is the item press; keys are recorded and
  // go on to the main window's key handling.
  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  void OnRButtonUp(uint32_t flags, plat::Point point) override;
  void OnLButtonDown(uint32_t flags, plat::Point point) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  // Whether a key pressed on the popup also goes to the main window (SORBE:
  // every one; VANTIS: none, the popup's own keys aside).
  void SetKeysForwarded(bool on) { m_forwardKeys = on ? 1 : 0; }
  bool KeysForwarded() const { return m_forwardKeys != 0; }
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void DestroyWindow() override;

  // The window exists (shown, hidden or not).
  bool IsShown() const { return m_shown != 0; }
  // A window the main window shows and hides with the others.
  virtual bool IsHideable() const { return true; }
  // A frame drag runs: the main loop waits for it.
  bool IsDragging() const { return m_dragging != 0; }

  uint8_t m_textColour[3] = {255, 255, 255};
  uint8_t m_shadowColour[3] = {0, 0, 0};
  uint8_t m_thirdColour[3] = {0, 0, 0};
  uint8_t m_bold = 0;
  uint8_t m_italic = 0;
  // The third style byte (ops 40 and 248, bit 2): passed to the string
  // drawer as its last argument, which draws the shadow when it is set.
  uint8_t m_spacing = 0;
  uint8_t m_shown = 0;
  uint8_t m_hidden = 0;
  uint8_t m_enabled = 1;
  int32_t m_paintMode = 0;

 protected:
  uint8_t m_forwardKeys = 1;
  // The point in main-window client coordinates.
  plat::Point ToMain(plat::Point p) const { return plat::Point{p.x + m_x, p.y + m_y}; }
};

}  // namespace sorbe
