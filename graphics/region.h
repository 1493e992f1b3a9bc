// A region of the screen as the strip effects use it: a list of rectangles
// (every region of the effects is a union of axis-aligned strips). Blits and
// presents through a region go rectangle by rectangle; rectangles may
// overlap, which only means a pixel is copied twice from the same source.
#pragma once
#include <vector>

#include "platform/types.h"

namespace engine {

class Region {
 public:
  void Clear() { rects_.clear(); }
  // Adds a rectangle (an empty one adds nothing).
  void Add(const plat::Rect& r) {
    if (!r.Empty()) rects_.push_back(r);
  }
  void Offset(int32_t dx, int32_t dy) {
    for (plat::Rect& r : rects_) r = plat::Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  // The parts inside `clip`.
  Region Clipped(const plat::Rect& clip) const {
    Region out;
    for (const plat::Rect& r : rects_) out.Add(r.Intersect(clip));
    return out;
  }
  bool Empty() const { return rects_.empty(); }
  const std::vector<plat::Rect>& rects() const { return rects_; }

 private:
  std::vector<plat::Rect> rects_;
};

}  // namespace engine
