// SORBE's item popup: up to 32 items as an icon grid or a text list on
// SORBE's popup base, with six colours and a key colour, text items with
// their own rectangles, and the selection protocol of the script: a
// selection begun (the window shown), then awaited, shown without a wait,
// turned off or asked about. The icons, hit tests, the choice on release
// and the pointer's lighting are the engine's item logic (CItemSelection).
// The stand-alone item popup is script window 5 and above; SORBE's text
// popups derive from it.
#pragma once
#include <array>
#include <cstdint>

#include "games/sorbe/app/child_window.h"
#include "games/sorbe/popups/vnq_wnd.h"
#include "popups/item_selection.h"

namespace sorbe {

class CItemPopupWnd : public CVNQWnd, public engine::CItemSelection, public IChildWindow {
 public:
  explicit CItemPopupWnd(engine::CPopupOverlayHost* host);
  ~CItemPopupWnd() override;

  // The icon sheet from the image archive; false when missing (cell size 0).
  bool LoadIconSheet(const char* name, uint8_t cell_size);
  // Index below 32: in use at (x, y) with icon row `row`; refreshed.
  void SetIconItem(int32_t i, int32_t row, int32_t x, int32_t y);
  // Text, background, shadow, then the same three highlighted; each
  // 0xRRGGBB (red the highest byte).
  void SetColors(uint32_t text, uint32_t background, uint32_t shadow, uint32_t hl_text, uint32_t hl_background,
                 uint32_t hl_shadow);
  // Index below 32: in use with `text` in (x, y)-(x + width, y + height);
  // refreshed when shown.
  void SetTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width, int32_t height) override;
  // Flags bit 0 icon grid, 1 text list (neither: icon grid), 2 centred, 3
  // bar; the count kept to 32. The window is shown (false when it cannot be)
  // and the item under the pointer lit at once.
  virtual bool BeginSelection(int32_t count, uint8_t flags);
  // Mode AND 3: 0 awaited (the script waits for the pick), 1 shown without
  // a wait, 2 off, 3 the variable asked: the item under a press, else -1
  // when the pointer is inside with a selection active and the right button
  // down, else -2. Bit 2: a right click passes to the main window.
  virtual void SetSelectMode(int32_t variable, int32_t mode);
  bool Hide() override;
  bool SetHidden(bool hide) override;
  void RedrawItems();
  virtual void DrawItem(int32_t i, bool highlighted);

  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  int32_t OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) override { return ItemButtonDown(flags, x, y); }
  void OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) override { ItemButtonUp(flags, x, y); }
  void OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) override { ItemMouseMove(flags, x, y); }

  // IChildWindow.
  bool HasWindow() const override { return m_shown != 0; }
  plat::Rect ScreenRect() const override { return WindowRect(); }
  bool IsVisible() const override { return m_visible != 0; }
  void SetValueByte(uint8_t value) override { m_valueByte = value; }
  void ClearHighlights() override;
  void Place(const plat::Rect& rect) override;
  void MoveCorner(plat::Point at) override { PlaceAt(at.x, at.y); }
  plat::Point StoredPosition() const override { return plat::Point{m_requestedX, m_requestedY}; }
  void SetShown(bool shown) override { SetHidden(!shown); }
  void SetPaintMode(int32_t mode) override { m_paintMode = mode; }
  int32_t PaintMode() const override { return m_paintMode; }
  void SetEnabled(bool enabled) override { m_enabled = enabled ? 1 : 0; }
  bool IsEnabled() const override { return m_enabled != 0; }
  bool IsBusy() const override { return IsDragging(); }
  bool IsScriptShown() const override { return m_shown != 0; }
  int32_t Mode() const override { return 0; }
  void LeaveMode() override {}
  void FrameStep() override {}
  void SetChoiceColors(uint32_t text, uint32_t background, uint32_t shadow, uint32_t hl_text,
                       uint32_t hl_background, uint32_t hl_shadow) override {
    SetColors(text, background, shadow, hl_text, hl_background, hl_shadow);
  }
  bool EnterSelection(int32_t count, uint8_t flags) override { return BeginSelection(count, flags); }
  bool SelectChoice(int32_t variable, int32_t mode) override;
  void EndSelection() override { Hide(); }
  // A pending drag of the window's frame ends (the frame's keys and its
  // right button); `cancel` keeps the capture as the window's own keys do.
  void EndDrag(bool cancel) override { CVNQWnd::EndDrag(cancel); }
  // Items shown without the script waiting for them (state bit 1) catch
  // the click.
  bool HasClickTarget() const override { return (m_choiceWait & 2) != 0 && m_itemCount > 0; }

  // Colour slots of m_colours.
  enum Colour { kText, kBackground, kShadow, kHlText, kHlBackground, kHlShadow };

  uint32_t m_rightPasses = 0;
  uint8_t m_colours[6][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 0}, {0, 0, 160}, {0, 0, 0}};
  uint8_t m_keyColour[3] = {0, 0, 0};
  std::array<engine::CTextRecord, engine::kPopupItems> m_texts{};
  uint8_t m_textMode = 0;
  uint8_t m_centred = 1;
  uint8_t m_bar = 0;
  uint8_t m_valueByte = 0;

 protected:
  void DrawItemText(int32_t i, bool highlighted) override { DrawItem(i, highlighted); }
  // The pointer's move at its place now (this window's coordinates).
  void MoveAtPointer();
  bool PointerInside() const;
  void Refresh();
};

}  // namespace sorbe
