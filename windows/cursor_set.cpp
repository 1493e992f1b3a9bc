/*
 * Keeps one window cursor handle per slot and decides which slot the window displays. Script
 * numbers pass through SlotOf first, and an empty or invalid slot makes the setters do nothing.
 * SetDefaultCursor and SetOverrideCursor go through ApplyCursor, which skips a slot already
 * current, while ShowCursorNow and RestoreCursor call GiveToWindow directly. Loading a file over
 * the current slot parks the old handle in retired_, and GiveToWindow frees it after the window
 * has a new cursor.
 */
#include "windows/cursor_set.h"

#include "platform/window.h"
#include "windows/cursor_file.h"

namespace engine {

namespace {

// The desktop shapes of slots 0..13.
constexpr plat::SystemCursor kSystemShapes[CCursorSet::kSystemSlots] = {
    plat::SystemCursor::kWait,    plat::SystemCursor::kUpArrow,  plat::SystemCursor::kSizeWE,
    plat::SystemCursor::kSizeNWSE, plat::SystemCursor::kSizeNS,  plat::SystemCursor::kSizeNESW,
    plat::SystemCursor::kSizeAll, plat::SystemCursor::kSizeAll,  plat::SystemCursor::kNo,
    plat::SystemCursor::kArrow,   plat::SystemCursor::kIBeam,    plat::SystemCursor::kCross,
    plat::SystemCursor::kArrow,   plat::SystemCursor::kAppStarting,
};

}  // namespace

CCursorSet::CCursorSet(plat::Window& window, IDataSet* data) : window_(window), data_(data) {
  for (int32_t i = 0; i < kSystemSlots; ++i)
    m_cursors[static_cast<size_t>(i)] = window_.CreateSystemCursor(kSystemShapes[i]);
}

CCursorSet::~CCursorSet() {
  for (uint32_t h : m_cursors)
    if (h) window_.DestroyCursor(h);
  for (uint32_t h : retired_) window_.DestroyCursor(h);
}

// Adding 14 moves the desktop shapes to the front: -14 gives 0, -1 gives 13, 0 gives 14 and 31
// gives 45. Larger numbers wrap, so 32 gives 0. The sum is taken in 64 bits because n near the
// int32_t maximum would overflow.
int32_t CCursorSet::SlotOf(int32_t n) {
  if (n < -kSystemSlots) return -1;
  return static_cast<int32_t>((static_cast<int64_t>(n) + kSystemSlots) % kSlots);
}

bool CCursorSet::HasCursor(int32_t slot) const {
  return slot >= 0 && slot < kSlots && m_cursors[static_cast<size_t>(slot)] != 0;
}

void CCursorSet::GiveToWindow(int32_t slot) {
  window_.SetCursor(m_cursors[static_cast<size_t>(slot)]);
  m_currentSlot = slot;
  // Retired handles go only after SetCursor, since one of them may be what the window was showing
  // until then.
  for (uint32_t h : retired_) window_.DestroyCursor(h);
  retired_.clear();
}

void CCursorSet::ApplyCursor(int32_t slot) {
  if (!HasCursor(slot) || slot == m_currentSlot) return;
  GiveToWindow(slot);
}

void CCursorSet::SetDefaultCursor(int32_t n) {
  int32_t slot = SlotOf(n);
  if (!HasCursor(slot)) return;
  if (m_overrideSlot >= 0) m_overrideSlot = -1;
  m_defaultSlot = slot;
  ApplyCursor(slot);
}

void CCursorSet::SetOverrideCursor(int32_t n) {
  int32_t slot = SlotOf(n);
  if (!HasCursor(slot)) return;
  m_overrideSlot = slot;
  ApplyCursor(slot);
}

void CCursorSet::ShowCursorNow(int32_t n) {
  int32_t slot = SlotOf(n);
  if (HasCursor(slot)) GiveToWindow(slot);
}

void CCursorSet::RestoreCursor() {
  int32_t slot = m_overrideSlot >= 0 ? m_overrideSlot : m_defaultSlot;
  if (HasCursor(slot)) GiveToWindow(slot);
}

void CCursorSet::ClearOverrideCursor() {
  // Compared before the override is dropped. If ShowCursorNow has put another slot on screen
  // since, that cursor stays.
  bool was_current = m_overrideSlot >= 0 && m_overrideSlot == m_currentSlot;
  m_overrideSlot = -1;
  if (was_current) RestoreCursor();
}

bool CCursorSet::LoadCursorFile(int32_t n, std::string_view name) {
  int32_t slot = SlotOf(n);
  if (slot < 0 || !data_) return false;
  // Decoded from memory: no file is written anywhere on the way.
  std::vector<uint8_t> bytes;
  if (!data_->LoadFile(name, true, bytes)) return false;
  CursorFrames cursor;
  if (!ParseCursorFile(bytes.data(), bytes.size(), cursor)) return false;
  // An animated cursor runs on its own from each time it is put on screen.
  const CursorPicture& still = cursor.frames[static_cast<size_t>(cursor.steps.front().frame)];
  uint32_t handle = cursor.steps.size() > 1
                        ? window_.CreateAnimatedCursor(cursor.frames, cursor.steps)
                        : window_.CreateCursor(still.argb.data(), still.width, still.height, still.hot);
  // Up to here the slot is untouched, so each failure leaves the old cursor in place.
  if (!handle) return false;
  uint32_t& cell = m_cursors[static_cast<size_t>(slot)];
  if (cell) {
    // The old cursor may still be on screen; it goes once another one is shown.
    if (slot == m_currentSlot) retired_.push_back(cell);
    else window_.DestroyCursor(cell);
  }
  if (m_defaultSlot == slot) m_defaultSlot = 1;
  if (m_overrideSlot == slot) m_overrideSlot = -1;
  // With no current slot, ApplyCursor cannot mistake the new handle for the one already shown and
  // skip it.
  if (m_currentSlot == slot) m_currentSlot = -1;
  cell = handle;
  return true;
}

}  // namespace engine
