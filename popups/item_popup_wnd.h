// CItemPopupWnd: a skinned popup of up to 32 items, shown as an icon grid
// (icons cut from an item image, each with a label) or as a text list, from
// which the player picks one while the script waits; the index chosen goes
// into a script variable.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "windows/choice_records.h"
#include "engine/engine_objects.h"
#include "popups/item_selection.h"
#include "popups/vnq_wnd.h"

namespace engine {

struct PopupColor {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const PopupColor&) const = default;
  uint32_t Ref() const;
};

// The items, their hit tests and the choice are CItemSelection's.
class CItemPopupWnd : public CVNQWnd, public CItemSelection, public IItemPopup {
 public:
  explicit CItemPopupWnd(CPopupOverlayHost* host);

  virtual uint8_t GetWindowKind() const { return 2; }

  // False when the picture is missing (the archive reports it; cell size 0).
  bool SetItemImage(const char* name, uint8_t cell_size);
  void SetItem(int32_t i, int32_t row, int32_t x, int32_t y);
  void Refresh();
  void LayoutAndDraw();
  void ClearHighlights() override;
  void DrawItemLabel(int32_t i, bool highlighted);

  // What the engine adds for a popup that offers choices: the item count
  // and mode, a label and a rectangle of an item, and the wait itself.
  void SetItemCount(uint8_t count);
  void SetDisplayMode(bool icon_grid);
  void SetItemText(int32_t i, const char* text, const plat::Rect& rect);
  void BeginChoiceWait(int32_t variable);

  int32_t OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;

  // IPopupWindow.
  bool HasWindow() const override { return m_visible != 0; }
  plat::Rect ScreenRect() const override { return WindowRect(); }
  bool IsVisible() const override { return m_visible != 0; }
  void SetValueByte(uint8_t) override {}

  // Fields, in the order the engine knows them (the items' own are
  // CItemSelection's).
  PopupColor m_keyColor{0, 0, 0};
  PopupColor m_labelColor{255, 255, 255};
  PopupColor m_barColor{0, 0, 0};
  PopupColor m_shadowColor{0, 0, 0};
  PopupColor m_highlightBarColor{0, 0, 160};
  uint8_t m_textList = 0;
  uint8_t m_centre = 1;
  uint8_t m_bar = 0;
  std::array<CTextRecord, kPopupItems> m_texts{};
  int32_t m_textCount = 0;

 protected:
  void DrawItemText(int32_t i, bool highlighted) override { DrawItemLabel(i, highlighted); }

 private:
  void DrawLabelIn(const plat::Rect& rect, const std::string& text, const PopupColor& label,
                   const PopupColor& shadow, const PopupColor* bar, plat::Point icon_place);
};

}  // namespace engine
