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

// How the item popups with six colours draw an item's text: text,
// background and shadow, the same three highlighted (red, green, blue
// bytes each), and the key colour: a background equal to it lets the
// window's own background show instead of a fill.
struct ItemTextLook {
  enum Slot { kText, kBackground, kShadow, kHlText, kHlBackground, kHlShadow };
  const uint8_t (*colours)[3] = nullptr;  // six
  const uint8_t* key = nullptr;           // three
  bool centred = true;
  // A bar 15 pixels in from either side, a whole number of 20-pixel rows
  // high, centred on the item, in place of its rectangle.
  bool bar = false;
  // The window's shadow switch for its strings.
  bool shadow = true;
};
// Six 0xRRGGBB colours (red the highest byte) as ItemTextLook keeps them.
void UnpackItemColours(const uint32_t (&rgb)[6], uint8_t (&out)[6][3]);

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

  // The forms the item popups with six colours share (SORBE's and the
  // programs built on its popups, and TRENK2's on KOLVEN's window).
  // Index below 32: the item in use with `text` in (x, y)-(x + width,
  // y + height); false (nothing changed) for any other index.
  bool StoreTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width, int32_t height);
  // Item i into the back buffer: in icon-grid mode its caption right of its
  // cell in the normal colours; else its text in its rectangle (or bar),
  // the background filled or, at the key colour, the window's own.
  void DrawTextItem(int32_t i, bool highlighted, const ItemTextLook& look);
  // The right button while the main window is enabled: with no selection
  // under way, or with `passes`, the click goes to the main window; a
  // press outside the window while it holds the capture goes there too and
  // ends the capture; unless the left button is down as well, a selection
  // the script waits for ends with -1.
  void SelectionRightButton(uint32_t flags, plat::Point point, bool passes);
  // Before the window is hidden during a drag of its frame: the drag's
  // capture is given up.
  void ReleaseDragCapture(bool hide);

  ChoiceSink m_sink;

 private:
  CVNQWnd& window_;
};

}  // namespace engine
