// CItemSelection: what every item popup does with its items, whichever
// program's window shows them: up to 32 item records as an icon grid (cells
// cut from an item image, their column by the item's state) or as text
// rectangles, the hit tests, the press, the release that chooses (the index
// into the script variable, the wait ended), the lighting under the moving
// pointer and the arrow keys' search for the next item. The window that owns
// it draws the items' texts its own way (DrawItemText).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/surface.h"
#include "windows/choice_records.h"

namespace engine {

class CVNQWnd;

constexpr int32_t kPopupItems = 32;

// An item as the arrow keys see it: its place (whichever of its places the
// owner's layout uses) and whether it can take the highlight.
struct ArrowTarget {
  plat::Point place;
  bool enabled = false;
};

// The arrow keys' search over the `n` items of `items`, of which the first
// `count` take part: from item `current`, Left picks among the enabled items
// left of it the one furthest right whose vertical distance is not larger
// than the best so far, else wraps to the one furthest right; Right mirrors
// it; Up and Down the same vertically with the horizontal distance. The
// search area starts at the screen's edges; ties go to the later item. A
// current item that is not an enabled one answers 0; a key that is not an
// arrow, or no item to go to, keeps `current`. Item popups and TRENK2's
// choices share it.
int32_t FindItemByArrow(const ArrowTarget* items, size_t n, int32_t count, int32_t current, uint32_t key);
// The enabled item of the first `count` nearest the screen's top left (the
// first arrow key with nothing highlighted), -1 when none is.
int32_t FindItemNearestTopLeft(const ArrowTarget* items, size_t n, int32_t count);

// Icon sheet columns by item state: normal, highlighted, pressed.
int32_t IconColumnOfState(uint8_t state);

class CItemSelection {
 public:
  explicit CItemSelection(CVNQWnd& window) : window_(window) {}
  virtual ~CItemSelection() = default;
  CItemSelection(const CItemSelection&) = delete;
  CItemSelection& operator=(const CItemSelection&) = delete;

  // What the choice does: the variable receives the index, then the
  // script's wait ends (both do nothing when unset).
  struct ChoiceSink {
    std::function<void(int32_t variable, int32_t value)> set_variable;
    std::function<void()> end_wait;
  };
  void SetChoiceSink(ChoiceSink sink) { m_sink = std::move(sink); }

  // The item's cell restored from the window's background, then its icon in
  // the column of `state` and its text.
  void DrawIconItem(int32_t i, uint8_t state);
  int32_t FindItemByArrow(int32_t current, uint32_t key) const;

  // The item handlers (the window's coordinates as CVNQWnd gives them).
  int32_t ItemButtonDown(uint32_t flags, int32_t x, int32_t y);
  void ItemButtonUp(uint32_t flags, int32_t x, int32_t y);
  void ItemMouseMove(uint32_t flags, int32_t x, int32_t y);

  // The choice state: 0 none, 1 the script waits for it, 2 shown without a wait.
  int32_t m_choiceWait = 0;
  std::unique_ptr<CSurface> m_itemImage;
  uint8_t m_cellSize = 0;
  std::array<CItemRecord, kPopupItems> m_items{};
  uint8_t m_itemCount = 0;
  uint8_t m_iconGrid = 0;
  int32_t m_hoverIndex = -1;
  int32_t m_resultVariable = -1;
  int32_t m_captureFlag = 0;
  int32_t m_chosenIndex = -1;

 protected:
  // Item i's text, highlighted or not, drawn into the back buffer.
  virtual void DrawItemText(int32_t i, bool highlighted) = 0;
  // The item's place for the arrow keys: its icon in icon-grid mode, else
  // its rectangle's top left.
  plat::Point ItemPlace(int32_t i) const;
  bool InCell(int32_t i, int32_t x, int32_t y) const;
  // The variable receives `index` and the wait ends when the script waits.
  void Choose(int32_t index);
  void EndChoiceWith(int32_t value);
  void RedrawItem(int32_t i);
  void CaptureMouse(bool on);
  // A button-up outside a choice: the main window's media wait ends.
  virtual void OnReleaseWithoutChoice();

  ChoiceSink m_sink;

 private:
  CVNQWnd& window_;
};

}  // namespace engine
