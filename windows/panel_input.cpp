/*
 * Turns mouse and key events into item states and asks the owner to draw, click and repaint. The
 * mouse handlers get their item from the owner's hit test; key events are sorted by HandleKeyDown
 * and HandleKeyUp into the owner's key operations, for which the arrow, Enter and Escape handlers
 * hold the default steps. They share the hover, focus and key items, where kNoItem means none. Of
 * the held bytes only the key byte is written here, so the caller has to keep the mouse bytes for
 * the guards to work.
 */
#include "windows/panel_input.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/keys.h"

namespace engine {

CPanelInput::CPanelInput(IPanelInputOwner* owner, PressRule rule) : owner_(owner), press_rule_(rule) {}

CPanelInput::~CPanelInput() = default;

// ---------------------------------------------------------------------------
// Strings.

void CPanelInput::SetStringSlot(int32_t i, const char* text) {
  if (i < 0 || i >= kPanelSlots || !text) return;
  // The old string goes first, so a failed allocation leaves the slot null; a null text, refused
  // above, leaves it unchanged.
  m_strings[static_cast<size_t>(i)].reset();
  size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1]();
  if (!copy) return;
  std::memcpy(copy, text, n);
  m_strings[static_cast<size_t>(i)].reset(copy);
}

const char* CPanelInput::StringSlot(int32_t i) const {
  if (i < 0 || i >= kPanelSlots) return nullptr;
  return m_strings[static_cast<size_t>(i)].get();
}

void CPanelInput::ClearStringSlots() {
  for (auto& s : m_strings) s.reset();
}

// ---------------------------------------------------------------------------
// Hit plane and rectangles.

bool CPanelInput::SetHitRect(int32_t i, const plat::Rect& rect, int32_t value) {
  if (i < 0 || i >= kPanelHitRects) return false;
  m_hitRects[static_cast<size_t>(i)] = CPanelHitRect{rect, 1, value};
  return true;
}

bool CPanelInput::SetHitPlane(const uint8_t* bytes, int32_t columns, int32_t rows, ptrdiff_t stride) {
  // Dropping the old plane first means a failure leaves none, and ItemAt then goes by the
  // rectangles alone.
  m_hitMask.reset();
  if (!bytes && columns > 0 && rows > 0) return false;
  // Bytes the copy does not reach stay 0, which ItemAt reads as item 0, not as no item.
  std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[kHitMaskWidth * kHitMaskHeight]());
  if (!mask) return false;
  const int32_t cols = std::clamp(columns, 0, kHitMaskWidth);
  const int32_t used_rows = std::clamp(rows, 0, kHitMaskHeight);
  // Source rows are stepped by their own stride, not by the clamped width: of an 800-column source
  // 640 bytes a row are taken.
  for (int32_t y = 0; y < used_rows; ++y)
    std::memcpy(&mask[static_cast<size_t>(y) * kHitMaskWidth], bytes + y * stride, static_cast<size_t>(cols));
  m_hitMask = std::move(mask);
  return true;
}

bool CPanelInput::ClearHitPlane() {
  if (!m_hitMask) m_hitMask.reset(new (std::nothrow) uint8_t[kHitMaskWidth * kHitMaskHeight]);
  if (!m_hitMask) return false;
  std::memset(m_hitMask.get(), kNoItem, static_cast<size_t>(kHitMaskWidth) * kHitMaskHeight);
  return true;
}

// The plane's answer is final: an item there that the filter refuses does not fall through to the
// rectangles. Only 255 in the plane, a point outside it or no plane leads to them.
int32_t CPanelInput::ItemAt(const plat::Point* point) {
  if (!point) return owner_->InputFilter(kNoItem);
  const int32_t x = point->x, y = point->y;
  if (m_hitMask && x >= 0 && x < kHitMaskWidth && y >= 0 && y < kHitMaskHeight) {
    int32_t item = m_hitMask[static_cast<size_t>(y) * kHitMaskWidth + x];
    if (item != kNoItem) return owner_->InputFilter(item);
  }
  // The scan does not stop at a hit, so the highest index wins where rectangles overlap. Edges do
  // not count: left 10 and right 20 hold x from 11 to 19.
  int32_t item = kNoItem;
  for (int32_t i = 0; i < kPanelHitRects; ++i) {
    const CPanelHitRect& h = m_hitRects[static_cast<size_t>(i)];
    if (h.enabled && h.rect.left < x && x < h.rect.right && h.rect.top < y && y < h.rect.bottom) item = i;
  }
  return owner_->InputFilter(item);
}

// ---------------------------------------------------------------------------
// Navigation.

bool CPanelInput::SetNavLinks(int32_t i, uint8_t up, uint8_t down, uint8_t left, uint8_t right, uint8_t up2,
                              uint8_t down2, uint8_t left2, uint8_t right2) {
  if (i < 0 || i >= kPanelNavRecords) return false;
  CPanelNavLinks& n = m_navLinks[static_cast<size_t>(i)];
  n.first = {up, down, left, right};
  n.second = {up2, down2, left2, right2};
  n.valid = 1;
  return true;
}

int32_t CPanelInput::NavLink(int32_t item, uint32_t key, bool second) const {
  int dir;
  switch (key) {
    case plat::kVkUp: dir = CPanelNavLinks::kUp; break;
    case plat::kVkDown: dir = CPanelNavLinks::kDown; break;
    case plat::kVkLeft: dir = CPanelNavLinks::kLeft; break;
    case plat::kVkRight: dir = CPanelNavLinks::kRight; break;
    default: return item;
  }
  // Items 64 and above (and "no item") have no record, so no link.
  if (item < 0 || item >= kPanelNavRecords) return kNoItem;
  const CPanelNavLinks& n = m_navLinks[static_cast<size_t>(item)];
  return (second ? n.second : n.first)[static_cast<size_t>(dir)];
}

// Worked case: from focus 3 the first Down link gives 5; if the filter refuses 5, its second Down
// link gives 7, which becomes the focus if accepted.
void CPanelInput::MoveFocusBy(uint32_t key) {
  if (m_focusItem != kNoItem) owner_->InputDrawNormal(m_focusItem, 0);
  // A hovered item replaces the focus as the starting point, so the arrows go on from there.
  if (m_hoverItem != kNoItem) {
    owner_->InputDrawNormal(m_hoverItem, 0);
    m_focusItem = m_hoverItem;
    m_hoverItem = kNoItem;
  }
  const int32_t start = m_focusItem;
  int32_t target = start == kNoItem ? m_defaultFocus : NavLink(start, key, false);
  for (int32_t tries = 1; owner_->InputFilter(target) == kNoItem;) {
    target = NavLink(target, key, true);
    if (target == m_focusItem) break;
    // This ends a ring of refused items that never passes the start: tries begins at 1, so at most
    // 63 second links are followed.
    if (++tries >= kPanelNavRecords) break;
  }
  // The search can end on a refused target, so the filter decides again and may leave no focus.
  const int32_t final_item = owner_->InputFilter(target);
  owner_->InputDrawHighlighted(final_item, final_item != start ? 1 : 0);
  owner_->InputInvalidate();
  m_focusItem = final_item;
  m_hoverItem = kNoItem;
}

// ---------------------------------------------------------------------------
// Dirty rectangle.

void CPanelInput::WidenDirty(const plat::Rect& r) {
  m_dirty.left = std::min(m_dirty.left, r.left);
  m_dirty.top = std::min(m_dirty.top, r.top);
  m_dirty.right = std::max(m_dirty.right, r.right);
  m_dirty.bottom = std::max(m_dirty.bottom, r.bottom);
}

void CPanelInput::AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  WidenDirty(plat::Rect{left, top, right, bottom});
  m_isDirty = 1;
}

void CPanelInput::ResetDirty() {
  // An inside-out rectangle, so the first one added replaces it: widening by 10, 20, 30, 40 gives
  // exactly that, while zeros would hold left and top at 0.
  m_dirty = plat::Rect{kHitMaskWidth, kHitMaskHeight, 0, 0};
  m_isDirty = 0;
}

bool CPanelInput::FlushDirty() {
  if (!m_isDirty) return false;
  // The owner gets a reference to m_dirty, so the reset has to come after the repaint.
  owner_->InputRepaint(m_dirty);
  ResetDirty();
  return true;
}

// ---------------------------------------------------------------------------
// Mouse.

void CPanelInput::HandleLButtonDown(const plat::Point* point) {
  if (!owner_->InputAccepted() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  const int32_t item = owner_->InputHitTest(point);
  bool changed = false;
  if (m_focusItem != kNoItem) {
    owner_->InputDrawNormal(m_focusItem, 0);
    m_focusItem = kNoItem;
    changed = true;
  }
  if (m_hoverItem != kNoItem) {
    owner_->InputDrawNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
    changed = true;
  }
  if (item != kNoItem) {
    // An item acts on the button going down, not on its release.
    owner_->InputDrawPressed(item, 1);
    owner_->InputInvalidate();
    // Under kKeyItem the item stays the key item, and ArrowKeyDown ignores arrows until that is
    // cleared.
    if (press_rule_ == PressRule::kKeyItem)
      m_lastClicked = m_keyItem = item;
    else
      m_lastClicked = m_hoverItem = m_focusItem = item;
    // The item fields are set before the click, so the owner's click operation already finds this
    // item in m_lastClicked.
    owner_->InputClick(item);
    FlushDirty();
  } else if (changed) {
    FlushDirty();
  }
}

void CPanelInput::HandleLButtonUp(const plat::Point* point) {
  if (!owner_->InputAccepted() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  const int32_t item = owner_->InputHitTest(point);
  if (item != kNoItem) {
    // On a release over the hovered item itself this draws it normal, so the highlighted drawing
    // must come second to stay.
    if (m_hoverItem != kNoItem) owner_->InputDrawNormal(m_hoverItem, 0);
    owner_->InputDrawHighlighted(item, 0);
    m_hoverItem = item;
    owner_->InputInvalidate();
  } else if (m_hoverItem != kNoItem) {
    owner_->InputDrawNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
    owner_->InputInvalidate();
  }
}

void CPanelInput::DropHoverAndFocus() {
  if (m_hoverItem != kNoItem) {
    owner_->InputDrawNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
  }
  if (m_focusItem != kNoItem) {
    owner_->InputDrawNormal(m_focusItem, 0);
    m_focusItem = kNoItem;
  }
}

void CPanelInput::HandleRButtonDown() {
  if (!owner_->InputAccepted() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  DropHoverAndFocus();
  owner_->InputInvalidate();
}

void CPanelInput::HandleMouseMove(const plat::Point* point) {
  if (!owner_->InputAccepted() || IsHeld(kHeldRight)) return;
  const int32_t item = owner_->InputHitTest(point);
  // An event without real movement must not take the focus from the arrow keys. m_lastPointer is
  // only read here, so the caller has to update it after this call.
  if (!point || (point->x == m_lastPointer.x && point->y == m_lastPointer.y)) return;
  bool changed = false;
  if (m_focusItem != kNoItem) {
    // If focus and hover differ, the focus is drawn normal and the hover is settled below. If they
    // are one item and the pointer has left it, both are dropped at once. If the pointer is still
    // on it, it keeps its drawing and stays as hover.
    if (m_focusItem != m_hoverItem) {
      owner_->InputDrawNormal(m_focusItem, 0);
    } else if (item != m_focusItem) {
      owner_->InputDrawNormal(m_focusItem, 0);
      m_hoverItem = kNoItem;
    }
    m_focusItem = kNoItem;
    changed = true;
  }
  if (item != kNoItem) {
    if (item != m_hoverItem) {
      if (m_hoverItem != kNoItem) owner_->InputDrawNormal(m_hoverItem, 0);
      owner_->InputDrawHighlighted(item, 1);
      changed = true;
    }
    m_hoverItem = item;
  } else if (m_hoverItem != kNoItem) {
    owner_->InputDrawNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
    owner_->InputInvalidate();
    return;
  }
  if (changed) owner_->InputInvalidate();
}

// ---------------------------------------------------------------------------
// Keys.

namespace {

// The dispatched key of a virtual key code; false for the others.
bool DispatchedKey(uint32_t vk, bool down, PanelKey& out) {
  switch (vk) {
    case plat::kVkTab: out = PanelKey::kTab; return true;
    case plat::kVkReturn: out = PanelKey::kEnter; return true;
    case plat::kVkControl: out = PanelKey::kCtrl; return true;
    case plat::kVkEscape: out = PanelKey::kEscape; return true;
    case plat::kVkPrior: out = PanelKey::kPageUp; return true;
    case plat::kVkNext: out = PanelKey::kPageDown; return true;
    case plat::kVkEnd: out = PanelKey::kEnd; return true;
    case plat::kVkHome: out = PanelKey::kHome; return true;
    case plat::kVkLeft: out = PanelKey::kLeft; return true;
    case plat::kVkUp: out = PanelKey::kUp; return true;
    case plat::kVkRight: out = PanelKey::kRight; return true;
    case plat::kVkDown: out = PanelKey::kDown; return true;
    // Function key codes are consecutive, so F1 + 3 is F4; answering false on the press leaves
    // only the release to be dispatched.
    case plat::kVkF1 + 3: out = PanelKey::kF4; return !down;
    default: return false;
  }
}

}  // namespace

void CPanelInput::HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!owner_->InputAccepted() || IsHeld(kHeldLeft) || IsHeld(kHeldRight)) return;
  PanelKey k;
  // While a key is held, Enter does nothing until it is released.
  if (DispatchedKey(key, true, k) && !(k == PanelKey::kEnter && IsHeld(kHeldKey)))
    owner_->InputKey(k, true, key, repeat, flags);
  // Set after the dispatch, so the first Enter finds the byte clear and its auto-repeats find it
  // set. Undispatched keys set it too, and mouse presses are then ignored.
  m_held[kHeldKey] = 1;
}

void CPanelInput::HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  // The mouse buttons are not checked, so one pressed meanwhile cannot keep the key byte set.
  if (!owner_->InputAccepted()) return;
  PanelKey k;
  if (DispatchedKey(key, false, k)) owner_->InputKey(k, false, key, repeat, flags);
  m_held[kHeldKey] = 0;
}

void CPanelInput::ArrowKeyDown(uint32_t key) {
  if (m_keyItem == kNoItem) owner_->InputMoveFocus(key);
}

void CPanelInput::EnterKeyDown() {
  // The focus goes before the hover. A refused item leaves no key item, so EnterKeyUp then does
  // nothing either.
  m_keyItem = owner_->InputFilter(m_focusItem != kNoItem ? m_focusItem : m_hoverItem);
  if (m_keyItem == kNoItem) return;
  owner_->InputDrawPressed(m_keyItem, 1);
  // Unlike in HandleLButtonDown, m_lastClicked still names the earlier item during this click.
  owner_->InputClick(m_keyItem);
  m_lastClicked = m_keyItem;
  owner_->InputInvalidate();
}

void CPanelInput::EnterKeyUp(bool running) {
  if (m_keyItem == kNoItem) return;
  if (running) {
    // Asked again because the click may have changed what the filter accepts.
    if (owner_->InputFilter(m_keyItem) != kNoItem)
      owner_->InputDrawHighlighted(m_keyItem, 0);
    else
      owner_->InputDrawNormal(m_keyItem, 0);
    owner_->InputInvalidate();
    m_focusItem = m_keyItem;
    m_keyItem = kNoItem;
  } else {
    m_keyItem = kNoItem;
    m_focusItem = kNoItem;
  }
}

// Chooses no item itself: m_keyItem has to be set beforehand, and that item is pressed and
// clicked.
void CPanelInput::EscapeKeyDown() {
  DropHoverAndFocus();
  owner_->InputDrawPressed(m_keyItem, 1);
  owner_->InputClick(m_keyItem);
  m_lastClicked = m_keyItem;
  FlushDirty();
  m_held[kHeldKey] = 1;
}

void CPanelInput::EscapeKeyUp() {
  m_keyItem = kNoItem;
  FlushDirty();
  m_held[kHeldKey] = 0;
}

}  // namespace engine
