/*
 * Finds which of up to 64 script-switched screen areas the pointer or the arrow keys have chosen,
 * and reports the choice to script variables. HitTest finds the area at a point from the
 * rectangles or from the 640x480 byte map. StartClickAreaWait opens a wait that the window's move
 * and release handlers carry on until EndClickAreaWait writes the answers, while PollClickAreas
 * answers at once from the selection. Waits, polls and key handling share m_areaCount,
 * m_selectedArea and the highlight bytes. Connect has to supply the script before an area can
 * count as on.
 */
#include "app/click_areas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/engine_objects.h"
#include "engine/keyboard_state.h"
#include "engine/script_host.h"
#include "graphics/layer_manager.h"
#include "graphics/surface.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "script/flag_set.h"
#include "script/script_core.h"
#include "script/variable_set.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

constexpr int32_t kAreaWaitOpcode = 133;
constexpr uint32_t kJoystickButton0 = 0x10;
constexpr uint32_t kJoystickButton1 = 0x20;

bool InClient(int32_t x, int32_t y) {
  return x >= 0 && x < CClickAreas::kMapWidth && y >= 0 && y < CClickAreas::kMapHeight;
}

// Script rectangles may hold any numbers: sums are taken in 64 bits and
// brought back into range.
int32_t Clamp32(int64_t v) {
  // With right = 2147483647 and left = -1 the width is 2147483648, one too many for 32 bits, and
  // comes back as 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Right and bottom are exclusive, so two areas side by side with a common edge do not both hold a
// point on it.
bool Contains(const plat::Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The link index of an arrow key: up, down, left, right; -1 for other keys.
int32_t LinkIndex(uint32_t vk) {
  switch (vk) {
    case plat::kVkUp: return 0;
    case plat::kVkDown: return 1;
    case plat::kVkLeft: return 2;
    case plat::kVkRight: return 3;
    default: return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The input over the platform.

plat::Point PlatformClickAreaInput::PointerClient() { return platform_.PointerPos(); }
bool PlatformClickAreaInput::IsSystemScreenOpen() { return host_ && host_->IsSystemScreenOpen(); }
uint32_t PlatformClickAreaInput::JoystickButtons() { return host_ ? host_->JoystickButtons() : 0; }
bool PlatformClickAreaInput::LiveRightButton() { return platform_.AsyncKeyHeld(plat::kVkRButton); }

void PlatformClickAreaInput::ClipCursor(const std::optional<plat::Rect>& client) {
  if (clip_)
    clip_(client);
  else
    platform_.window().ClipCursor(client ? *client : plat::Rect{});
}

// The pointer record moves at once (the next poll reads it there), the real
// pointer with it.
void PlatformClickAreaInput::MoveCursor(int32_t x, int32_t y) {
  platform_.input().pointer = plat::Point{x, y};
  platform_.window().WarpCursor(plat::Point{x, y});
}

// ---------------------------------------------------------------------------

CClickAreas::~CClickAreas() = default;

void CClickAreas::Connect(ScriptCore* script, CLayerManager* layers, IImageArchive* images, CCursorSet* cursors,
                          CKeyboardState* keyboard) {
  // Only plain pointers are kept and nothing here frees them, so the objects must outlive their
  // use or Connect must be called again.
  script_ = script;
  layers_ = layers;
  images_ = images;
  cursors_ = cursors;
  keyboard_ = keyboard;
}

// --- Cursor ----------------------------------------------------------------

bool CClickAreas::LoadCursorFile(int32_t n, std::string_view name) {
  return cursors_ && cursors_->LoadCursorFile(n, name);
}

void CClickAreas::SetDefaultCursor(int32_t n) {
  if (cursors_) cursors_->SetDefaultCursor(n);
}

int32_t CClickAreas::CurrentCursorSlot() { return cursors_ ? cursors_->GetCurrentSlot() : -1; }

void CClickAreas::SetCursorClip(const std::optional<plat::Rect>& client) { input_.ClipCursor(client); }

void CClickAreas::MoveCursor(int32_t x, int32_t y) { input_.MoveCursor(x, y); }

// --- Areas -----------------------------------------------------------------

void CClickAreas::DefineArea(int32_t i, const plat::Rect& r, uint8_t kind, uint16_t number, uint8_t red,
                             uint8_t green, uint8_t blue) {
  // Any index is wrapped into 0..63: 64 becomes 0 and -1 becomes -1 + 64 = 63. The second
  // remainder is needed because % keeps the sign of a negative number.
  ClickArea& a = m_clickAreas[static_cast<size_t>(((i % kAreas) + kAreas) % kAreas)];
  a.rect = r;
  a.kind = kind;
  a.number = number;
  a.red = red;
  a.green = green;
  a.blue = blue;
}

// The flag or variable is read anew at each call, so a script can switch an area without defining
// it again. Without a script each area is off.
bool CClickAreas::IsOn(const ClickArea& a) const {
  if (!script_) return false;
  if (a.kind == 0) return script_->m_flags && script_->m_flags->TestBit(a.number);
  return script_->m_variables && script_->m_variables->Get(a.number) != 0;
}

bool CClickAreas::IsClickAreaActive(int32_t i) const {
  return i >= 0 && i < kAreas && IsOn(m_clickAreas[static_cast<size_t>(i)]);
}

// Enabled means on and below the count in use, active only means on. With a count of 5, area 7 can
// be active and reached by the arrow keys, yet PollArea answers -1 for it.
bool CClickAreas::IsClickAreaEnabled(int32_t i) const { return i >= 0 && i < Count() && IsClickAreaActive(i); }

int32_t CClickAreas::HitTest(int32_t x, int32_t y) const {
  // Without a map, or outside it, this is -1 and equals no index, so the rectangles alone decide.
  const int32_t map = ChoiceLayoutAt(x, y);
  for (int32_t i = 0; i < Count(); ++i) {
    const ClickArea& a = m_clickAreas[static_cast<size_t>(i)];
    // The lowest index wins where areas overlap. A map byte of 5 puts the point in area 5 even
    // outside that area's rectangle, but only while area 5 is on.
    if (IsOn(a) && (Contains(a.rect, x, y) || map == i)) return i;
  }
  return -1;
}

void CClickAreas::DrawClickArea(int32_t i) {
  if (!layers_ || i < 0 || i >= kAreas) return;
  const ClickArea& a = m_clickAreas[static_cast<size_t>(i)];
  // Area rectangles count from the visible part of the layer, so its position is added: left 100
  // with the visible part at 640 fills from 740.
  const plat::Point at = layers_->VisiblePosition();
  layers_->FillLayerRect(layers_->VisibleLayer(), a.red, a.green, a.blue, Clamp32(int64_t{a.rect.left} + at.x),
                         Clamp32(int64_t{a.rect.top} + at.y), Clamp32(int64_t{a.rect.right} - a.rect.left),
                         Clamp32(int64_t{a.rect.bottom} - a.rect.top), true);
}

void CClickAreas::SetVariable(uint32_t n, int32_t v) {
  if (script_) script_->SetVariable(static_cast<int32_t>(n), v);
}

void CClickAreas::ResetClickLatches() {
  if (keyboard_) keyboard_->ResetClickLatches();
}

void CClickAreas::StartClickAreaWait(uint32_t area_var, uint32_t button_var, uint8_t count, bool right_button,
                                     bool) {
  m_areaResultVar = area_var;
  m_buttonResultVar = button_var;
  // HitTest and the loop below go by Count(), so the count must be set before them.
  m_areaCount = count;
  m_areaWaitMode = right_button ? 2 : 1;
  for (int32_t i = 0; i < Count(); ++i) m_clickAreas[static_cast<size_t>(i)].highlighted = 0;
  // The pointer may already rest on an area. OnPointerMove draws only when the area changes, so
  // the first highlight is made here.
  const plat::Point p = input_.PointerClient();
  const int32_t hit = HitTest(p.x, p.y);
  if (hit >= 0) {
    m_clickAreas[static_cast<size_t>(hit)].highlighted = 1;
    DrawClickArea(hit);
  }
  ResetClickLatches();
}

void CClickAreas::EndClickAreaWait(int32_t x, int32_t y, int32_t button) {
  SetVariable(m_areaResultVar, HitTest(x, y));
  SetVariable(m_buttonResultVar, button);
  // The fill inverts, so one more draw takes the highlight off the screen. The bytes stay set
  // until StartClickAreaWait clears them for the next wait.
  for (int32_t i = 0; i < Count(); ++i)
    if (m_clickAreas[static_cast<size_t>(i)].highlighted) DrawClickArea(i);
  m_areaWaitMode = 0;
  // Only the wait this object started is finished; a wait that another
  // command has taken over since is left alone.
  if (script_ && script_->GetWaitState() == kAreaWaitOpcode) script_->EndWait();
}

void CClickAreas::PollClickAreas(uint32_t area_var, uint32_t button_var, uint8_t count, bool right_button,
                                 bool click_mode) {
  // While a system screen is open neither variable is written and no key is cleared.
  if (input_.IsSystemScreenOpen()) return;
  const plat::Point p = input_.PointerClient();
  const bool inside = InClient(p.x, p.y);
  const CKeyboardState* kb = keyboard_;
  auto down = [kb](uint32_t vk) { return kb && kb->IsDown(vk); };
  // The answer is -2 for a pointer that does not count and -1 when no enabled area is selected. A
  // selection still answers while the pointer is outside, unless the left button is held there.
  int32_t area;
  // Over a visible child window of the program the pointer is over no area.
  if (input_.OverChildWindow(p)) {
    area = -2;
  } else if (!inside && m_selectedArea < 0) {
    area = -2;
  } else if (down(plat::kVkLButton) && !inside) {
    area = -2;
  } else {
    m_areaCount = count;
    area = PollArea(p);
  }
  SetVariable(area_var, area);
  SetVariable(button_var, PollButton(right_button, click_mode));

  // Cleared only after PollButton has read it, so that a cancel already answered is not reported
  // again by the next poll.
  input_.ClearCancelKey();
  if (keyboard_) keyboard_->ClearDownAndUp();
}

int32_t CClickAreas::PollArea(plat::Point) const {
  return m_selectedArea >= 0 && IsClickAreaEnabled(m_selectedArea) ? m_selectedArea : -1;
}

int32_t CClickAreas::PollButton(bool right_button, bool click_mode) {
  const CKeyboardState* kb = keyboard_;
  auto down = [kb](uint32_t vk) { return kb && kb->IsDown(vk); };
  auto up = [kb](uint32_t vk) { return kb && kb->IsUp(vk); };
  // A later match replaces an earlier one, so the order of the tests is the priority. In held mode
  // Return with Escape gives -1, and the left button on top of them gives 2.
  int32_t b = 0;
  if (click_mode) {
    if (right_button && input_.CancelKey()) b = -1;
    if (up(plat::kVkReturn)) b = 2;
    if (kb && kb->WentDown(plat::kVkLButton) && up(plat::kVkLButton)) b = 2;
  } else {
    if (right_button && down(plat::kVkRButton)) b = -1;
    const uint32_t joystick = input_.JoystickButtons();
    if (joystick & kJoystickButton0) b = 2;
    if (joystick & kJoystickButton1) b = -1;
    if (down(plat::kVkReturn)) b = 2;
    if (down(plat::kVkEscape)) b = -1;
    if (input_.LiveRightButton()) b = -1;
    if (down(plat::kVkLButton)) b = 2;
  }
  return b;
}

void CClickAreas::SetAreaLinks(int32_t i, const std::array<int32_t, 8>& links) {
  std::array<int8_t, 9>& l = m_areaLinks[static_cast<size_t>(((i % kAreas) + kAreas) % kAreas)];
  // The remainder keeps its sign, so -1 stays -1 and still names no area, while 64 becomes 0. The
  // result lies in -63..63 and fits a signed byte.
  for (size_t k = 0; k < links.size(); ++k) l[k] = static_cast<int8_t>(links[k] % kAreas);
  l[8] = 1;
}

void CClickAreas::SelectArea(int32_t n) {
  n %= kAreas;
  // Negative numbers name no area: the start stays.
  if (n >= 0) m_keyStartArea = static_cast<uint8_t>(n);
  // Without a selection the next arrow key begins at m_keyStartArea, unless it first finds the
  // pointer over an area.
  m_selectedArea = -1;
  input_.ClearCancelKey();
}

// --- Key navigation --------------------------------------------------------

int32_t CClickAreas::NavigateByLinks(int32_t c, uint32_t vk) const {
  const int32_t k = LinkIndex(vk);
  if (k < 0 || c < 0 || c >= kAreas) return c;
  // The first hop uses the key's direct link, later hops the alternate of the area just refused.
  // For Right k is 3: entry 3 of area c is tried, and if that area is off, entry 7 of that area.
  int32_t candidate = m_areaLinks[static_cast<size_t>(c)][static_cast<size_t>(k)];
  // Alternates can form a ring of switched-off areas. The limit of 64 hops, one for each possible
  // area, makes the search end.
  for (int32_t step = 0; step < kAreas; ++step) {
    // A link to no area (negative) leads nowhere: the selection stays.
    if (candidate < 0 || candidate == c) return c;
    if (IsNavigable(candidate)) return candidate;
    candidate = m_areaLinks[static_cast<size_t>(candidate)][static_cast<size_t>(k + 4)];
  }
  return c;
}

int32_t CClickAreas::NavigateGeometric(int32_t c, uint32_t vk) const {
  if (c < 0 || c >= kAreas || !IsNavigable(c)) return c;
  const plat::Rect& C = m_clickAreas[static_cast<size_t>(c)].rect;
  const bool horizontal_key = vk == plat::kVkLeft || vk == plat::kVkRight;
  if (!horizontal_key && vk != plat::kVkUp && vk != plat::kVkDown) return c;
  // Left and Up look for the largest coordinate, Right and Down for the smallest.
  const bool largest = vk == plat::kVkLeft || vk == plat::kVkUp;
  int32_t nearest = -1;
  int32_t wrap = -1;
  int32_t nearest_at = 0;
  int32_t wrap_at = 0;
  // Equal coordinates count as better too, so of several areas at the same coordinate the highest
  // index wins.
  auto better = [largest](int32_t v, int32_t best) { return largest ? v >= best : v <= best; };
  for (int32_t i = 0; i < Count(); ++i) {
    if (i == c || !IsNavigable(i)) continue;
    const plat::Rect& r = m_clickAreas[static_cast<size_t>(i)].rect;
    bool overlap;
    int32_t v;
    int32_t own;
    // Two spans overlap when together they are longer than the space they cover.
    auto overlaps = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
      // Spans 10..30 and 20..40 cover 30 but add up to 40, so they overlap. Spans 10..20 and
      // 20..30 cover 20 and add up to 20, so touching is not enough.
      return std::max(a1, b1) - std::min(a0, b0) < (a1 - a0) + (b1 - b0);
    };
    if (horizontal_key) {
      overlap = overlaps(r.top, r.bottom, C.top, C.bottom);
      v = r.left;
      own = C.left;
    } else {
      overlap = overlaps(r.left, r.right, C.left, C.right);
      v = r.top;
      own = C.top;
    }
    if (!overlap) continue;
    // The nearest lies on the key's side, the wrap candidate on the other.
    const bool key_side = largest ? v < own : v > own;
    const bool other_side = largest ? v > own : v < own;
    // For Right from a left edge of 100, with others at 50, 200 and 300, the nearest is 200. With
    // only 50 and 80 the smallest, 50, is the wrap target. An area at exactly 100 is on neither
    // side and is passed over.
    if (key_side && (nearest < 0 || better(v, nearest_at))) {
      nearest = i;
      nearest_at = v;
    } else if (other_side && (wrap < 0 || (largest ? v >= wrap_at : v <= wrap_at))) {
      wrap = i;
      wrap_at = v;
    }
  }
  if (nearest >= 0) return nearest;
  if (wrap >= 0) return wrap;
  return c;
}

void CClickAreas::MoveSelection(int32_t to) {
  if (m_selectedArea >= 0) m_clickAreas[static_cast<size_t>(m_selectedArea)].highlighted = 0;
  m_clickAreas[static_cast<size_t>(to)].highlighted = 1;
  m_selectedArea = static_cast<int8_t>(to);
}

void CClickAreas::OnArrowKey(uint32_t vk) {
  if (LinkIndex(vk) < 0) return;
  int32_t c = m_selectedArea;
  // After a pointer move the first arrow key starts from the area under the pointer; later ones
  // start from the selection.
  if (!m_keyNavStarted) {
    const plat::Point p = input_.PointerClient();
    c = HitTest(p.x, p.y);
    m_keyNavStarted = 1;
  }
  const bool linked = c >= 0 && c < kAreas && m_areaLinks[static_cast<size_t>(c)][8];
  int32_t start = linked ? NavigateByLinks(c, vk) : NavigateGeometric(c, vk);
  if (start < 0) start = m_keyStartArea;
  const bool backwards = vk == plat::kVkLeft || vk == plat::kVkUp;
  // The target itself is tried first. If it is off, the search runs on in the key's direction and
  // wraps: Left from 1 tries 1, 0, 63, 62 and so on.
  for (int32_t tries = 0; tries < kAreas; ++tries) {
    const int32_t i = (((start + (backwards ? -tries : tries)) % kAreas) + kAreas) % kAreas;
    if (IsNavigable(i)) {
      MoveSelection(i);
      return;
    }
  }
  // No area is on: the selection stays as it was.
}

// --- The window's handlers -------------------------------------------------

int32_t CClickAreas::HighlightedArea() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (m_clickAreas[static_cast<size_t>(i)].highlighted) return i;
  return -1;
}

void CClickAreas::OnPointerMove(int32_t x, int32_t y) {
  if (m_areaWaitMode != 0) {
    const int32_t marked = HighlightedArea();
    const int32_t hit = HitTest(x, y);
    // A move within the same area draws nothing, as a second inverting fill would take the
    // highlight away.
    if (marked != hit) {
      if (marked >= 0) {
        DrawClickArea(marked);
        m_clickAreas[static_cast<size_t>(marked)].highlighted = 0;
      }
      if (hit >= 0) {
        DrawClickArea(hit);
        m_clickAreas[static_cast<size_t>(hit)].highlighted = 1;
      }
    }
  }
  // A move message for the same point must not undo a selection made with the arrow keys.
  if (x != m_lastMovePoint[0] || y != m_lastMovePoint[1]) {
    m_keyNavStarted = 0;
    m_selectedArea = static_cast<int8_t>(HitTest(x, y));
    m_lastMovePoint = {x, y};
  }
}

bool CClickAreas::OnLeftRelease(int32_t x, int32_t y, bool key_click) {
  bool ended = false;
  // A release outside the client ends the wait only when an area is selected or a key acted as the
  // button.
  if ((m_selectedArea >= 0 || key_click || InClient(x, y)) && m_areaWaitMode != 0) {
    EndClickAreaWait(x, y, 1);
    ended = true;
  }
  if (!key_click) {
    m_keyNavStarted = 0;
    m_selectedArea = static_cast<int8_t>(HitTest(x, y));
  }
  return ended;
}

bool CClickAreas::OnRightRelease(int32_t x, int32_t y) {
  if (m_areaWaitMode != 2) return false;
  EndClickAreaWait(x, y, -1);
  return true;
}

// --- Choice layout ---------------------------------------------------------

bool CClickAreas::LayerPixels(int32_t layer, PixelPlane& plane, uint8_t& bits) const {
  const CSurface* surface = layers_ ? layers_->Layer(layer % 128) : nullptr;
  if (!surface) return false;
  plane = surface->ColorPlane();
  bits = surface->m_bitsPerPixel;
  return true;
}

uint8_t* CClickAreas::LayoutMap() {
  // Made on first use: 640 * 480 = 307200 bytes, all zero because make_unique clears the array.
  if (!m_choiceLayout) m_choiceLayout = std::make_unique<uint8_t[]>(size_t{kMapWidth} * kMapHeight);
  return m_choiceLayout.get();
}

int32_t CClickAreas::ChoiceLayoutAt(int32_t x, int32_t y) const {
  if (!m_choiceLayout || !InClient(x, y)) return -1;
  return m_choiceLayout[static_cast<size_t>(y) * kMapWidth + static_cast<size_t>(x)];
}

void CClickAreas::FreeChoiceLayout() { m_choiceLayout.reset(); }

bool CClickAreas::LoadChoiceLayout(std::string_view name, int32_t x, int32_t y) {
  if (name.empty() || x > kMapWidth || y > kMapHeight || !images_) return false;
  std::unique_ptr<CSurface> image = images_->LoadIndexedImage(name);
  return image && CopyChoiceLayout(*image, x, y);
}

bool CClickAreas::CopyChoiceLayout(const CSurface& image, int32_t x, int32_t y) {
  if (image.m_bitsPerPixel != 8) return false;
  return CopyChoiceLayoutPlane(image.ColorPlane(), x, y);
}

bool CClickAreas::CopyChoiceLayoutPlane(const PixelPlane& plane, int32_t x, int32_t y) {
  if (x > kMapWidth || y > kMapHeight || !plane.Valid()) return false;
  uint8_t* map = LayoutMap();
  // Only the part of the picture that falls on the map is copied, whatever
  // the position.
  const int64_t first_col = std::max<int64_t>(0, -int64_t{x});
  // At x = -10 a picture 100 wide gives columns 10..99, copied to map columns 0..89. At x = 600
  // only its first 40 columns fit. An x of 640 leaves no column, which still counts as success.
  const int64_t last_col = std::min<int64_t>(plane.width, int64_t{kMapWidth} - x);
  if (first_col >= last_col) return true;
  for (int64_t r = std::max<int64_t>(0, -int64_t{y}); r < plane.height && y + r < kMapHeight; ++r)
    std::memcpy(map + static_cast<size_t>(y + r) * kMapWidth + static_cast<size_t>(x + first_col),
                plane.Row(static_cast<int32_t>(r)) + first_col, static_cast<size_t>(last_col - first_col));
  return true;
}

void CClickAreas::MarkChoiceLayout(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start_x,
                                   int32_t start_y, int32_t mark, bool skip_empty) {
  PixelPlane plane;
  uint8_t bits = 0;
  // Tested before LayoutMap, so a missing layer does not create a map.
  if (!LayerPixels(layer, plane, bits)) return;
  uint8_t* map = LayoutMap();
  const int64_t row_end = std::min<int64_t>(int64_t{y} + h, kMapHeight);
  const int64_t col_end = std::min<int64_t>(int64_t{x} + w, kMapWidth);
  // Map positions and source pixels outside the map or the surface are skipped.
  for (int64_t row = std::max<int64_t>(start_y, 0); row < row_end; ++row) {
    const int64_t src_row = row - start_y;
    for (int64_t col = std::max<int64_t>(start_x, 0); col < col_end; ++col) {
      uint8_t& out = map[static_cast<size_t>(row) * kMapWidth + static_cast<size_t>(col)];
      const bool inside = plane.Valid() && src_row < plane.height && col < plane.width;
      if (!inside) continue;
      uint32_t pixel = 0;
      if (bits == 32) {
        std::memcpy(&pixel, plane.At32(static_cast<int32_t>(col), static_cast<int32_t>(src_row)), 4);
      } else if (bits == 8) {
        // The index itself decides: zero is empty.
        pixel = plane.Row(static_cast<int32_t>(src_row))[col];
      } else {
        out = 0;
        continue;
      }
      // Any nonzero pixel stores the low byte of mark, so 260 becomes 4. With skip_empty, earlier
      // marks under empty pixels survive.
      if (pixel != 0)
        out = static_cast<uint8_t>(mark);
      else if (!skip_empty)
        out = 0;
    }
  }
}

}  // namespace engine
