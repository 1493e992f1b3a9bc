// The scroll view and the shake are stepped by the 50 ms tick and end the
// script's wait when they finish.
#include "graphics/screen_motion.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"

namespace engine {

namespace {

constexpr plat::Rect kScreen = plat::kScreenRect;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// `p` + d kept within [lo, hi]: the limited d.
int32_t LimitMove(int32_t p, int64_t d, int32_t lo, int32_t hi) {
  // The sum is made in 64 bits, and the limits are put in order first because std::clamp needs its
  // lower bound not above the upper one.
  int64_t to = std::clamp<int64_t>(int64_t{p} + d, std::min(lo, hi), std::max(lo, hi));
  return static_cast<int32_t>(to - p);
}

}  // namespace

void ScreenMotion::Update(uint32_t now) {
  if (mode == 2)
    StepScrollView(now);
  else if (mode == 3)
    StepShake(now);
}

// The mode is put aside whatever `what` says; only the two flags depend on it. Suspending and
// resuming must come in pairs, since a second suspend would save the already cleared 0 over the
// stored mode.
void ScreenMotion::Suspend(uint8_t what, bool suspend) {
  const bool view = what == 2 || what >= 255, shaking = what == 3 || what >= 255;
  auto move = [suspend](uint8_t& running, uint8_t& saved) {
    if (suspend) {
      saved = running;
      running = 0;
    } else {
      running = saved;
      saved = 0;
    }
  };
  move(mode, suspended_mode);
  if (view) move(scroll_view_on, suspended_scroll_on);
  if (shaking) move(shake.on, suspended_shake_on);
}

// ---------------------------------------------------------------------------
// Scroll view.

bool ScreenMotion::BeginScrollView(int32_t kind, int32_t layer, const plat::Rect& source, const plat::Rect& viewport,
                                   plat::Point start, plat::Point end, int32_t duration) {
  ScrollViewState& v = scroll;
  const int32_t slot = layer < 0 ? -1 : layer % 128;
  plat::Point size;
  if (slot < 0 || !host_.MotionLayerSize(slot, size)) return false;
  v.clicked = 0;
  v.applied = plat::Point{};
  v.layer = static_cast<uint8_t>(slot);
  // A duration below 1 (none given, or skipping now) is one millisecond.
  v.duration = duration <= 0 || host_.MotionSkipRequested() ? 1 : duration;
  v.kind = static_cast<uint8_t>(kind >= 0 && kind < 6 ? kind : 0);
  v.source = plat::Rect{std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, size.x),
                        std::min(source.bottom, size.y)};
  v.viewport = plat::Rect{
      std::clamp(viewport.left, 0, plat::kScreenWidth), std::clamp(viewport.top, 0, plat::kScreenHeight),
      std::clamp(viewport.right, 0, plat::kScreenWidth), std::clamp(viewport.bottom, 0, plat::kScreenHeight)};
  v.viewport_width = v.viewport.Width();
  v.viewport_height = v.viewport.Height();
  if (v.source.Width() <= v.viewport_width && v.source.Height() <= v.viewport_height) return false;
  // Start and end pulled back so that the view stays inside the source.
  const int32_t right = v.source.right - v.viewport_width, bottom = v.source.bottom - v.viewport_height;
  // With a source from 0 to 2000 and a viewport 640 wide, `right` is 1360, so a start at 1500
  // becomes 1360.
  v.start =
      plat::Point{std::min(std::max(start.x, v.source.left), right), std::min(std::max(start.y, v.source.top), bottom)};
  v.end = plat::Point{std::min(std::max(end.x, v.source.left), right), std::min(std::max(end.y, v.source.top), bottom)};
  v.view = plat::Rect{v.start.x, v.start.y, v.start.x + v.viewport_width, v.start.y + v.viewport_height};
  v.delta = plat::Point{v.end.x - v.start.x, v.end.y - v.start.y};
  // Kinds 0 to 2 run by time at once. The others only set scroll_view_on below and stand still
  // until a drag moves them (3 and 4) or a click sets them going (3).
  if (v.kind <= 2) mode = 2;
  v.last_cursor = host_.MotionPointer();
  // Draws the start position into the screen surface before the repaint shows it.
  MoveScrollView(0, 0, true);
  host_.MotionRepaint(v.viewport);
  scroll_view_on = 1;
  v.elapsed = 0;
  v.last_tick = host_.MotionClock();
  return true;
}

// The edges are added in 64 bits and limited, so no move can wrap them round. Only a commit has
// the host draw the view; the steps in between just ask for a repaint.
void ScreenMotion::MoveScrollView(int32_t dx, int32_t dy, bool commit) {
  ScrollViewState& v = scroll;
  v.view = plat::Rect{Clamp32(int64_t{v.view.left} + dx), Clamp32(int64_t{v.view.top} + dy),
                      Clamp32(int64_t{v.view.right} + dx), Clamp32(int64_t{v.view.bottom} + dy)};
  if (!commit) {
    host_.MotionRepaint(kScreen);
    return;
  }
  host_.MotionDrawView(v);
}

// The last view is committed to the screen surface while the scroll view still counts as on. The
// script's wait ends last, when the flag and mode are already clear.
void ScreenMotion::EndScrollView() {
  MoveScrollView(0, 0, true);
  scroll_view_on = 0;
  host_.MotionRepaint(scroll.viewport);
  mode = 0;
  host_.MotionDone();
}

// The offset is worked out afresh from the start each time, so rounding never adds up. With delta
// 300, duration 1000 and elapsed 250 it is 75; if 50 is already applied, the view moves by 25.
void ScreenMotion::StepScrollView(uint32_t now) {
  ScrollViewState& v = scroll;
  // The unsigned difference survives a wrap of the clock. The cap of 200 makes a stall lengthen
  // the motion instead of letting the view jump.
  const uint32_t dt = std::min<uint32_t>(now - v.last_tick, 200);
  v.last_tick = now;
  // Stopping exactly at the duration makes the last offset the whole delta, without a rounding
  // loss, which the test for the end relies on.
  v.elapsed = static_cast<int32_t>(std::min<int64_t>(int64_t{v.elapsed} + dt, v.duration));
  const int32_t dx = LimitMove(v.start.x, int64_t{v.delta.x} * v.elapsed / v.duration, v.source.left, v.source.right);
  const int32_t dy = LimitMove(v.start.y, int64_t{v.delta.y} * v.elapsed / v.duration, v.source.top, v.source.bottom);
  if (dx != v.applied.x || dy != v.applied.y) {
    MoveScrollView(dx - v.applied.x, dy - v.applied.y, false);
    v.applied = plat::Point{dx, dy};
  }
  const bool at_end = v.start.x + dx == v.end.x && v.start.y + dy == v.end.y;
  if (!host_.MotionSkipRequested() && !at_end) return;
  // Finished, or skipped where it stands.
  EndScrollView();
}

// Only the first click counts until another view begins, and it also ends dragging. Kinds 1 and 3
// go on from the current view to the same end, 2 and 4 stop where they stand, and 0 and 5 only
// take note of it.
void ScreenMotion::OnScrollClick() {
  ScrollViewState& v = scroll;
  if (!scroll_view_on || v.clicked) return;
  v.clicked = 1;
  switch (v.kind) {
    case 1:
    case 3: {
      const plat::Point old_delta = v.delta;
      // The start moves to the current view, so the offset already applied must go back to 0, or
      // the next step would subtract it again.
      v.applied = plat::Point{};
      mode = 2;
      v.start = plat::Point{v.view.left, v.view.top};
      v.view = plat::Rect{v.start.x, v.start.y, v.start.x + v.viewport_width, v.start.y + v.viewport_height};
      if (v.kind == 3) {
        const int64_t old_distance =
            std::max<int64_t>(std::abs(int64_t{old_delta.x}) + std::abs(int64_t{old_delta.y}), 1);
        const int64_t left =
            std::max<int64_t>(std::abs(int64_t{v.end.x} - v.start.x) + std::abs(int64_t{v.end.y} - v.start.y), 1);
        // Keeps the pace of the original path, in whole milliseconds per pixel: 5000 ms over 600
        // pixels is 8 each, so 300 pixels left take 2400 ms. A pace below 1 gives the minimum
        // duration of 1.
        v.duration = static_cast<int32_t>(std::clamp<int64_t>(v.duration / old_distance * left, 1, INT32_MAX));
      } else {
        // The rest runs three times as fast: 3000 ms left become 1000.
        v.duration = std::max((v.duration - v.elapsed) / 3, 1);
      }
      v.delta = plat::Point{v.end.x - v.start.x, v.end.y - v.start.y};
      v.elapsed = 0;
      v.last_tick = host_.MotionClock();
      break;
    }
    case 2:
    case 4: EndScrollView(); break;
    default: break;
  }
}

// A drag must begin inside the viewport to move the view.
void ScreenMotion::HitScrollView(plat::Point point) {
  if (scroll_view_on) scroll.drag_armed = scroll.viewport.Contains(point) ? 1 : 0;
}

void ScreenMotion::OnScrollDrag(uint32_t flags, plat::Point point) {
  ScrollViewState& v = scroll;
  if (!scroll_view_on || (v.kind != 3 && v.kind != 4) || v.clicked) return;
  if (flags == 1) {
    if (v.viewport.Contains(point) && v.drag_armed) {
      // Last minus new, so the picture follows the pointer: from x 300 to 280 the view moves 20 to
      // the right over the layer.
      int32_t dx = v.last_cursor.x - point.x, dy = v.last_cursor.y - point.y;
      // The view may move only as far as the source's edges. The upper bound is raised to the
      // lower one where the view is wider than the source, as std::clamp needs ordered bounds.
      dx = std::clamp(dx, v.source.left - v.view.left,
                      std::max(v.source.left - v.view.left, v.source.right - v.view.right));
      dy = std::clamp(dy, v.source.top - v.view.top,
                      std::max(v.source.top - v.view.top, v.source.bottom - v.view.bottom));
      MoveScrollView(dx, dy, false);
    } else {
      // Leaving the viewport disarms the drag; coming back does not resume it without a new hit.
      v.drag_armed = 0;
    }
  }
  // Kept up to date even when nothing moves, so a later drag starts from the pointer's latest
  // place and not with a jump.
  v.last_cursor = point;
}

// ---------------------------------------------------------------------------
// Shake.

bool ScreenMotion::BeginShake(int32_t count, int32_t ax, int32_t ay, int32_t duration) {
  if (count < 1 || duration < 1 || (ax < 1 && ay < 1)) return false;
  ShakeState& s = shake;
  s.on = 1;
  s.count = count;
  s.ax = std::clamp(ax, 0, plat::kScreenWidth);
  s.ay = std::clamp(ay, 0, plat::kScreenHeight);
  s.duration = duration;
  // Due at the first tick.
  s.next_step = host_.MotionClock() - 1;
  s.phase = 0;
  s.cycles = 0;
  s.border_x = s.border_y = 0;
  mode = 3;
  return true;
}

void ScreenMotion::StepShake(uint32_t now) {
  ShakeState& s = shake;
  if (plat::TimeDiff(now, s.next_step) <= 0) return;
  // Each cycle has two steps: 1000 ms with a count of 5 gives 100 ms a step. The delay counts from
  // this tick, so a late step is not made up for.
  s.next_step = now + static_cast<uint32_t>(s.duration / (int64_t{s.count} * 2));
  switch (s.phase) {
    case 0:
      // The first move is half a swing, the later ones are whole: with ax 10 they are -10, +20,
      // -20, so the picture alternates between 10 left and 10 right. The strip then lies at 630 or
      // at 0.
      s.scroll_x = -s.ax, s.scroll_y = -s.ay;
      s.border_x = plat::kScreenWidth - s.ax, s.border_y = plat::kScreenHeight - s.ay;
      s.phase = 2;
      break;
    case 1:
      s.scroll_x = -2 * s.ax, s.scroll_y = -2 * s.ay;
      s.border_x = plat::kScreenWidth - s.ax, s.border_y = plat::kScreenHeight - s.ay;
      s.phase = 2;
      break;
    default:
      ++s.cycles;
      s.scroll_x = 2 * s.ax, s.scroll_y = 2 * s.ay;
      s.border_x = s.border_y = 0;
      s.phase = 1;
      break;
  }
  // Cycles are counted on the swing back only, so with a count of 1 the second step already ends
  // the shake.
  if (s.cycles != s.count) {
    // The picture at its new place, with the uncovered strips black (the
    // paint follows the phase).
    host_.MotionRepaint(kScreen);
    return;
  }
  // The phase is cleared before the repaint, because the paint follows it and must now show the
  // picture at rest.
  s.on = 0;
  s.phase = 0;
  mode = 0;
  host_.MotionRepaint(kScreen);
  host_.MotionDone();
}

}  // namespace engine
