// Small value types shared by every layer.
#pragma once
#include <cstdint>

namespace plat {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

// Half-open rectangle: left/top inside, right/bottom outside.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  // Also true of an inverted rectangle, whose Width or Height is negative.
  bool Empty() const { return left >= right || top >= bottom; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Intersect(const Rect& o) const;
  Rect Union(const Rect& o) const;
};

// Rectangles that only touch do not overlap: {0,0,10,10} with {10,0,20,10} gives left 10 and right
// 10, which is empty and comes back as all zeros.
inline Rect Rect::Intersect(const Rect& o) const {
  Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top,
         right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
  if (r.Empty()) return Rect{};
  return r;
}

// The bounding box of both. An empty side is passed over, so a default rectangle does not stretch
// the result to 0,0.
inline Rect Rect::Union(const Rect& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return Rect{left < o.left ? left : o.left, top < o.top ? top : o.top,
              right > o.right ? right : o.right, bottom > o.bottom ? bottom : o.bottom};
}

// The game screen is always 640x480.
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr Rect kScreenRect{0, 0, kScreenWidth, kScreenHeight};

}  // namespace plat
