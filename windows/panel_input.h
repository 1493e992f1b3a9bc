// The part of a panel that needs no surface: its numbered items (255 is no
// item) with hover, focus, key and last-clicked tracking, the 640x480 hit
// plane and the 64 hit rectangles, the 64 navigation records of the arrow
// keys, the held bytes, the dirty rectangle and its repaint, the 32 string
// slots, and the default mouse and key handlers with their guards. Both
// branches' panels hold one; what it draws, clicks, filters and repaints it
// asks of its owner through IPanelInputOwner, so each branch keeps its own
// surfaces, states and names of the virtual operations.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace engine {

constexpr int32_t kNoItem = 255;
constexpr int32_t kPanelSlots = 32;
constexpr int32_t kPanelHitRects = 64;
constexpr int32_t kPanelNavRecords = 64;
constexpr int32_t kHitMaskWidth = 640;
constexpr int32_t kHitMaskHeight = 480;

struct CPanelHitRect {
  plat::Rect rect;
  uint16_t enabled = 0;
  int32_t value = 0;  // the deriving panel's own use
};

// Where the arrow keys go from an item: the first set, and the second set
// to go on from an item that FilterItem refuses.
struct CPanelNavLinks {
  enum Dir { kUp, kDown, kLeft, kRight };
  std::array<uint8_t, 4> first{};
  std::array<uint8_t, 4> second{};
  uint8_t valid = 0;
};

// The keys the dispatch knows; each goes to the owner's key-down or key-up
// operation of that name (F4 only on its release).
enum class PanelKey { kTab, kEnter, kCtrl, kEscape, kPageUp, kPageDown, kEnd, kHome, kLeft, kUp, kRight, kDown, kF4 };

// A panel class's key operations by PanelKey (in its order), down and up;
// a null entry is a key that operation does not take.
template <class Panel>
struct PanelKeyOperations {
  using Operation = void (Panel::*)(uint32_t key, uint32_t repeat, uint32_t flags);
  std::array<Operation, 13> down;
  std::array<Operation, 13> up;

  void Call(Panel& panel, PanelKey key, bool is_down, uint32_t vk, uint32_t repeat, uint32_t flags) const {
    if (Operation op = (is_down ? down : up)[static_cast<size_t>(key)]) (panel.*op)(vk, repeat, flags);
  }
};

// What the input component asks of the panel holding it. Each call goes to
// the panel's virtual operation of that meaning, so deriving panels still
// override them under their own names.
class IPanelInputOwner {
 public:
  // Open, and in a state that takes mouse and key input.
  virtual bool InputAccepted() = 0;
  virtual int32_t InputHitTest(const plat::Point* point) = 0;
  virtual int32_t InputFilter(int32_t item) = 0;
  virtual void InputMoveFocus(uint32_t key) = 0;
  virtual void InputDrawNormal(int32_t item, int32_t flag) = 0;
  virtual void InputDrawHighlighted(int32_t item, int32_t flag) = 0;
  virtual void InputDrawPressed(int32_t item, int32_t flag) = 0;
  virtual void InputClick(int32_t item) = 0;
  // The panel's (possibly overridden) invalidate operation.
  virtual bool InputInvalidate() = 0;
  virtual void InputKey(PanelKey key, bool down, uint32_t vk, uint32_t repeat, uint32_t flags) = 0;
  // Puts `area` of the screen on the main window at once.
  virtual void InputRepaint(const plat::Rect& area) = 0;

 protected:
  ~IPanelInputOwner() = default;
};

class CPanelInput {
 public:
  enum Held { kHeldLeft, kHeldRight, kHeldMiddle, kHeldKey };
  // What a left press on an item makes of it: the hover, focus and last
  // clicked item (the first branch), or the key and last clicked item (the
  // second branch, whose screens end the press by clearing the key item).
  enum class PressRule { kHoverAndFocus, kKeyItem };

  CPanelInput(IPanelInputOwner* owner, PressRule rule);
  ~CPanelInput();
  // A panel that stays running after a click takes the first rule, so the
  // arrow keys go on moving the focus from the clicked item.
  void SetPressRule(PressRule rule) { press_rule_ = rule; }
  CPanelInput(const CPanelInput&) = delete;
  CPanelInput& operator=(const CPanelInput&) = delete;

  // --- Strings (an index outside 0..31 is ignored) ---------------------------
  void SetStringSlot(int32_t i, const char* text);
  const char* StringSlot(int32_t i) const;
  void ClearStringSlots();

  // --- Hit plane and rectangles ------------------------------------------------
  // Stores hit rectangle i (0..63) and enables it.
  bool SetHitRect(int32_t i, const plat::Rect& rect, int32_t value = 0);
  // A new plane from `rows` rows of `columns` bytes each (`stride` apart):
  // at most 640 columns and 480 rows are taken, the rest of the plane is 0.
  bool SetHitPlane(const uint8_t* bytes, int32_t columns, int32_t rows, ptrdiff_t stride);
  // The plane (made when absent) filled with 255: no item anywhere.
  bool ClearHitPlane();
  void FreeHitPlane() { m_hitMask.reset(); }
  // The plane's item at the point, else the last enabled rectangle holding
  // the point strictly inside, through the owner's filter.
  int32_t ItemAt(const plat::Point* point);

  // --- Navigation --------------------------------------------------------------
  bool SetNavLinks(int32_t i, uint8_t up, uint8_t down, uint8_t left, uint8_t right, uint8_t up2, uint8_t down2,
                   uint8_t left2, uint8_t right2);
  void SetDefaultFocus(int32_t item) { m_defaultFocus = item; }
  void ClearNavLinks() { m_navLinks.fill(CPanelNavLinks{}); }
  // The link of `item` for an arrow key from the first or second set; other
  // keys keep the item. Items without a record have no link.
  int32_t NavLink(int32_t item, uint32_t key, bool second) const;
  // The focus moved by an arrow key through the links, on to the second set
  // while the target is refused, at most 64 steps.
  void MoveFocusBy(uint32_t key);

  // --- Dirty rectangle -----------------------------------------------------------
  // Widens the rectangle and marks it dirty.
  void AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Widens the dirty rectangle without marking it dirty.
  void WidenDirty(const plat::Rect& r);
  void ResetDirty();
  // When marked dirty: the rectangle repainted through the owner and emptied.
  bool FlushDirty();

  // --- The default handlers ----------------------------------------------------------
  void HandleLButtonDown(const plat::Point* point);
  void HandleLButtonUp(const plat::Point* point);
  void HandleRButtonDown();
  void HandleMouseMove(const plat::Point* point);
  // The key dispatch to the owner's key operations (none while a mouse
  // button is held going down; Enter is ignored while a key is held).
  void HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  void HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  // Arrow keys move the focus unless a key item is pressed.
  void ArrowKeyDown(uint32_t key);
  void EnterKeyDown();
  // `running`: the panel is in its running state (the key item is then
  // drawn highlighted or normal and becomes the focus).
  void EnterKeyUp(bool running);
  void EscapeKeyDown();
  void EscapeKeyUp();
  // The hover and then the focus item are drawn normal and forgotten.
  void DropHoverAndFocus();
  void ClearItems() { m_hoverItem = m_focusItem = m_keyItem = m_lastClicked = kNoItem; }
  bool IsHeld(Held h) const { return m_held[h] != 0; }

  // --- Fields ---------------------------------------------------------------------
  int32_t m_hoverItem = kNoItem;
  int32_t m_focusItem = kNoItem;
  int32_t m_keyItem = kNoItem;
  int32_t m_lastClicked = kNoItem;
  plat::Point m_lastPointer;
  std::unique_ptr<uint8_t[]> m_hitMask;
  std::array<CPanelHitRect, kPanelHitRects> m_hitRects{};
  std::array<CPanelNavLinks, kPanelNavRecords> m_navLinks{};
  int32_t m_defaultFocus = 0;
  std::array<uint8_t, 4> m_held{};
  plat::Rect m_dirty{kHitMaskWidth, kHitMaskHeight, 0, 0};
  uint8_t m_isDirty = 0;
  std::array<std::unique_ptr<char[]>, kPanelSlots> m_strings;

 private:
  IPanelInputOwner* owner_;
  PressRule press_rule_;
};

}  // namespace engine
