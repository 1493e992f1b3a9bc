#include "platform/window.h"

#include <cstddef>
#include <cstring>

namespace plat {

void Window::CopyIntoFrame(const uint32_t* pixels, int32_t pitch, const Rect& area) {
  Rect r = area.Intersect(kScreenRect);
  if (r.Empty() || !pixels) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memcpy(&frame_[static_cast<size_t>(y) * kScreenWidth + r.left],
                pixels + static_cast<ptrdiff_t>(y) * pitch + r.left,
                static_cast<size_t>(r.Width()) * sizeof(uint32_t));
  }
}

}  // namespace plat
