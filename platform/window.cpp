/*
 * Holds the parts of the window that need no backend: the up-arrow picture, the timing of animated
 * cursors, and the frame with the overlay on top. A picture posted from any thread waits in
 * posted_ under the mutex until FlushOverlay moves it to shown_ and draws it into the frame.
 * CopyIntoFrame draws the overlay again over whatever it has just copied, so game presents do not
 * wipe it out.
 */
#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace plat {

// Writes kUpArrowSize squared pixels, 1024 in all, so the buffer must hold that many. The head
// widens by one pixel a side per row, from x = 15 at row 1 to x = 4..26 at row 12.
void UpArrowCursorImage(uint32_t* argb) {
  constexpr uint32_t kClear = 0x00000000u, kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
  const int32_t n = kUpArrowSize;
  for (int32_t i = 0; i < n * n; ++i) argb[i] = kClear;
  auto inside = [](int32_t x, int32_t y) {
    // Head: a triangle from the tip (15, 1) down to row 12; shaft: columns 12..18 down to row 30.
    if (y >= 1 && y <= 12) return x >= 15 - (y - 1) && x <= 15 + (y - 1);
    if (y > 12 && y <= 30) return x >= 12 && x <= 18;
    return false;
  };
  for (int32_t y = 0; y < n; ++y) {
    for (int32_t x = 0; x < n; ++x) {
      if (!inside(x, y)) continue;
      // A shape pixel with one of its four neighbours outside the shape belongs to the black
      // outline.
      bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      argb[y * n + x] = edge ? kBlack : kWhite;
    }
  }
}

CursorTimeline::CursorTimeline(std::vector<CursorStep> steps) : steps_(std::move(steps)) {
  for (const CursorStep& s : steps_) total_ms_ += s.ms;
}

int32_t CursorTimeline::FrameAt(uint64_t elapsed, uint32_t* until_next) const {
  if (until_next) *until_next = UINT32_MAX;
  if (steps_.empty()) return 0;
  // Past this test total_ms_ is above 0, which the modulo below relies on.
  if (!Animates()) return steps_.front().frame;
  // With steps of 100 and 50 ms, an elapsed time of 270 gives t = 120; the first step takes off
  // 100, and the second is shown with 30 ms to go. A step of 0 ms is never shown.
  uint64_t t = elapsed % total_ms_;
  for (const CursorStep& s : steps_) {
    if (t < s.ms) {
      if (until_next) *until_next = static_cast<uint32_t>(s.ms - t);
      return s.frame;
    }
    t -= s.ms;
  }
  return steps_.back().frame;
}

bool IsCursorAnimation(const std::vector<CursorPicture>& frames, const std::vector<CursorStep>& steps) {
  if (steps.empty()) return false;
  for (const CursorStep& s : steps)
    if (s.frame < 0 || static_cast<size_t>(s.frame) >= frames.size()) return false;
  for (const CursorPicture& f : frames)
    if (f.width <= 0 || f.height <= 0 || f.argb.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height))
      return false;
  return true;
}

uint32_t Window::CreateAnimatedCursor(const std::vector<CursorPicture>& frames, const std::vector<CursorStep>& steps) {
  // Checked first because front() needs a step and its frame number must be a valid index.
  if (!IsCursorAnimation(frames, steps)) return 0;
  const CursorPicture& f = frames[static_cast<size_t>(steps.front().frame)];
  return CreateCursor(f.argb.data(), f.width, f.height, f.hot);
}

void Window::CopyIntoFrame(const uint32_t* pixels, int32_t pitch, const Rect& area) {
  Rect r = area.Intersect(kScreenRect);
  if (r.Empty() || !pixels) return;
  // Source and frame use the same coordinates, so pixels must point at the picture's top-left
  // corner, not at the corner of the area.
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memcpy(&frame_[static_cast<size_t>(y) * kScreenWidth + r.left],
                pixels + static_cast<ptrdiff_t>(y) * pitch + r.left,
                static_cast<size_t>(r.Width()) * sizeof(uint32_t));
  }
  if (!shown_.area.Empty()) DrawOverlay(r);
}

// A picture whose pixel count does not fit its area is dropped, which keeps the indexing in
// DrawOverlay within bounds. A second post before the flush replaces the first.
void Window::PostOverlay(const Rect& area, std::vector<uint32_t> pixels) {
  if (area.Empty() || pixels.size() != static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height())) return;
  std::lock_guard<std::mutex> l(overlay_mu_);
  posted_ = Overlay{area, std::move(pixels)};
  overlay_posted_ = true;
}

void Window::ClearOverlay() {
  std::lock_guard<std::mutex> l(overlay_mu_);
  // The waiting picture goes too; otherwise the next flush would bring the overlay back.
  posted_ = Overlay{};
  overlay_posted_ = false;
  shown_ = Overlay{};
}

bool Window::HasOverlay() const {
  std::lock_guard<std::mutex> l(overlay_mu_);
  // A waiting post decides over what is on screen now.
  return overlay_posted_ ? !posted_.area.Empty() : !shown_.area.Empty();
}

void Window::FlushOverlay() {
  {
    // The lock covers only the handover, so a posting thread does not wait for the drawing.
    std::lock_guard<std::mutex> l(overlay_mu_);
    if (!overlay_posted_) return;
    overlay_posted_ = false;
    shown_ = std::move(posted_);
    posted_ = Overlay{};
  }
  if (shown_.area.Empty()) return;
  const Rect r = shown_.area.Intersect(kScreenRect);
  if (r.Empty()) return;
  DrawOverlay(r);
  if (Exists()) ShowFrameArea(r);
}

void Window::DrawOverlay(const Rect& clip) {
  const Rect r = shown_.area.Intersect(clip).Intersect(kScreenRect);
  if (r.Empty()) return;
  const int32_t w = shown_.area.Width();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    // The source is indexed from the overlay's own corner: an area starting at x = -10 is copied
    // from its column 10 to frame column 0.
    std::memcpy(&frame_[static_cast<size_t>(y) * kScreenWidth + r.left],
                &shown_.pixels[static_cast<size_t>(y - shown_.area.top) * w + (r.left - shown_.area.left)],
                static_cast<size_t>(r.Width()) * sizeof(uint32_t));
  }
}

}  // namespace plat
