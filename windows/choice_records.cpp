/*
 * Works out where selectable items sit and which one an arrow key reaches, using only the records
 * passed in and keeping nothing between calls. The shuffle and the arrow search both read the
 * records' rectangles, so the arrows follow the places as they stand after a shuffle, while
 * indexes and texts stay put. The remaining functions turn one rectangle into a background box, a
 * text position and an alpha fill. Sums of script coordinates are made in 64 bits and clamped, so
 * extreme values cannot overflow.
 */
#include "windows/choice_records.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/random.h"
#include "graphics/pixel_kernels.h"
#include "platform/keys.h"

namespace engine {

namespace {

// Rectangle arithmetic of script values kept in range.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

bool IsArrow(uint32_t key) {
  return key == plat::kVkLeft || key == plat::kVkUp || key == plat::kVkRight || key == plat::kVkDown;
}

}  // namespace

void ShuffleChoicePlaces(CItemRecord* items, size_t n, RuntimeRandom& random) {
  std::vector<size_t> used;
  for (size_t i = 0; i < n; ++i) {
    if (items[i].used) used.push_back(i);
  }
  // Sattolo's walk: r below j, so every record moves.
  for (size_t j = used.size(); j-- > 1;) {
    // The loop tests j before lowering it: three used records give j = 2, then 1, while none or
    // one skip the body, so the remainder never divides by zero.
    const size_t r = static_cast<size_t>(random.Next()) % j;
    std::swap(items[used[j]].rect, items[used[r]].rect);
  }
}

int32_t FindChoiceByArrow(const CItemRecord* items, size_t n, int32_t count, int32_t current, uint32_t key) {
  count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(n));
  auto used = [&](int32_t i) { return items[static_cast<size_t>(i)].used != 0; };
  auto rect = [&](int32_t i) -> const plat::Rect& { return items[static_cast<size_t>(i)].rect; };
  if (current == -1) {
    // Nothing highlighted: the record nearest the top-left corner, among
    // those below the top edge first, else among those above it.
    for (int pass = 0; pass < 2; ++pass) {
      int32_t pick = -1;
      // The screen size is the starting limit. A record replaces the pick only when it is no worse
      // in both top and left, and a tie goes to the later one: after (100, 50), a record at (20,
      // 80) is refused because 80 > 50.
      int64_t best_left = 640, best_top = 480;
      for (int32_t i = 0; i < count; ++i) {
        if (!used(i)) continue;
        const int64_t left = rect(i).left, top = rect(i).top;
        const bool eligible = pass == 0 ? top > 0 : top < 0;
        if (eligible && top <= best_top && std::llabs(left) <= std::llabs(best_left)) {
          pick = i;
          best_left = left;
          best_top = top;
        }
      }
      if (pick >= 0) return pick;
    }
    return -1;
  }
  // The range is tested before used(), which indexes the array unchecked.
  if (current < 0 || current >= static_cast<int32_t>(n) || !used(current)) return 0;
  if (!IsArrow(key)) return current;
  // Along the arrow and across it; the direction pick is the nearest record
  // ahead, the wrap pick the farthest one behind.
  const bool horizontal = key == plat::kVkLeft || key == plat::kVkRight;
  const bool backwards = key == plat::kVkLeft || key == plat::kVkUp;
  auto along = [&](int32_t i) -> int64_t { return horizontal ? rect(i).left : rect(i).top; };
  auto across = [&](int32_t i) -> int64_t { return horizontal ? rect(i).top : rect(i).left; };
  const int64_t ca = along(current), cb = across(current);
  struct Pick {
    int32_t index = -1;
    int64_t along = 0, across = 0;
  };
  const int64_t along_start = backwards ? 0 : (horizontal ? 640 : 480);
  const int64_t across_start = horizontal ? 480 : 640;
  Pick ahead{-1, along_start, across_start}, wrap{-1, along_start, across_start};
  // One test serves both picks. Going down from top 300 with others at 100 and 200 in the same
  // column, nothing is ahead; wrap takes 100 and then refuses 200, so the move lands on the
  // farthest record behind.
  auto better = [&](int64_t a, const Pick& p) { return backwards ? a >= p.along : a <= p.along; };
  auto nearer = [&](int64_t b, const Pick& p) { return std::llabs(b - cb) <= std::llabs(p.across - cb); };
  for (int32_t i = 0; i < count; ++i) {
    if (i == current || !used(i)) continue;
    const int64_t a = along(i), b = across(i);
    const bool is_ahead = backwards ? a < ca : a > ca;
    const bool is_behind = backwards ? a > ca : a < ca;
    if (is_ahead && better(a, ahead) && nearer(b, ahead)) ahead = Pick{i, a, b};
    if (is_behind && better(a, wrap) && nearer(b, wrap)) wrap = Pick{i, a, b};
  }
  if (ahead.index >= 0) return ahead.index;
  if (wrap.index >= 0) return wrap.index;
  return current;
}

plat::Rect ChoiceBackgroundRect(const plat::Rect& r, int32_t font_height, int32_t width, bool bar) {
  if (!bar) return r;
  // Integer division rounds up: a font height of 24 gives 40. In a rectangle from 100 to 130 the
  // bar then runs from 95 to 135.
  const int32_t h = (std::max(font_height, 0) + 19) / 20 * 20;
  const int32_t top = Clamped((int64_t{r.top} + r.bottom - h) / 2);
  return plat::Rect{15, top, width - 15, Clamped(int64_t{top} + h)};
}

plat::Point ChoiceTextAt(const plat::Rect& r, size_t bytes, int32_t font_height, bool centre) {
  if (!centre) return plat::Point{r.left, r.top};
  // Ten bytes at font height 24 count as 120 wide, so between 100 and 300 the text starts at 140.
  // A text wider than the rectangle starts left of it.
  const int64_t width = static_cast<int64_t>(bytes) * font_height / 2;
  return plat::Point{Clamped((int64_t{r.left} + r.right - width) / 2),
                     Clamped((int64_t{r.top} + r.bottom - font_height) / 2)};
}

void SetBackgroundAlpha(uint8_t* plane, int32_t width, int32_t height, const plat::Rect& box, uint32_t colour) {
  // Clipping to the plane first keeps every row's memset inside the buffer, whose rows are `width`
  // bytes with no padding.
  const plat::Rect r = box.Intersect(plat::Rect{0, 0, width, height});
  if (!plane || r.Empty()) return;
  const uint8_t alpha = IsBlackColorRef(colour) ? 0 : 255;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memset(plane + static_cast<size_t>(y) * static_cast<size_t>(width) + r.left, alpha,
                static_cast<size_t>(r.Width()));
  }
}

}  // namespace engine
