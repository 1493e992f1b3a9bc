// Three screen motions of the layer manager: the scroll view (a part of a
// large layer shown through a viewport, moved by time or by dragging), the
// shake of the whole picture, and the reveal transitions (strips from the
// centre outward or from the edges inward). The scroll view and the shake
// are stepped by the 50 ms tick and end the script's wait when they finish;
// the reveals draw to their end at once.
#include <algorithm>
#include <cstdlib>

#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "graphics/layer_manager.h"
#include "platform/platform.h"

namespace engine {

namespace {

constexpr plat::Rect kScreen = plat::kScreenRect;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void CLayerManager::UpdateScrollAndShake(uint32_t now) {
  if (m_mode == 2)
    StepScrollView(now);
  else if (m_mode == 3)
    StepShake(now);
}

// ---------------------------------------------------------------------------
// Scroll view.

bool CLayerManager::BeginScrollView(int32_t kind, int32_t layer, const plat::Rect& source, const plat::Rect& viewport,
                                    plat::Point start, plat::Point end, int32_t duration) {
  ScrollViewState& v = m_scroll;
  const int32_t slot = Slot(layer);
  const CSurface* surface = Layer(layer);
  if (!surface) return false;
  v.clicked = 0;
  v.applied = plat::Point{};
  v.layer = static_cast<uint8_t>(slot);
  // A duration below 1 (none given, or skipping now) is one millisecond.
  v.duration = duration <= 0 || SkipRequested() ? 1 : duration;
  v.kind = static_cast<uint8_t>(kind >= 0 && kind < 6 ? kind : 0);
  v.source = plat::Rect{std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, surface->m_width),
                        std::min(source.bottom, surface->m_height)};
  v.viewport = plat::Rect{
      std::clamp(viewport.left, 0, plat::kScreenWidth), std::clamp(viewport.top, 0, plat::kScreenHeight),
      std::clamp(viewport.right, 0, plat::kScreenWidth), std::clamp(viewport.bottom, 0, plat::kScreenHeight)};
  v.viewport_width = v.viewport.Width();
  v.viewport_height = v.viewport.Height();
  if (v.source.Width() <= v.viewport_width && v.source.Height() <= v.viewport_height) return false;
  // Start and end pulled back so that the view stays inside the source.
  const int32_t right = v.source.right - v.viewport_width, bottom = v.source.bottom - v.viewport_height;
  v.start =
      plat::Point{std::min(std::max(start.x, v.source.left), right), std::min(std::max(start.y, v.source.top), bottom)};
  v.end = plat::Point{std::min(std::max(end.x, v.source.left), right), std::min(std::max(end.y, v.source.top), bottom)};
  v.view = plat::Rect{v.start.x, v.start.y, v.start.x + v.viewport_width, v.start.y + v.viewport_height};
  v.delta = plat::Point{v.end.x - v.start.x, v.end.y - v.start.y};
  if (v.kind <= 2) m_mode = 2;
  v.last_cursor = ctx_.platform ? ctx_.platform->PointerPos() : plat::Point{};
  MoveScrollView(0, 0, true);
  Repaint(v.viewport);
  m_scrollViewOn = 1;
  v.elapsed = 0;
  v.last_tick = ClockNow();
  return true;
}

void CLayerManager::MoveScrollView(int32_t dx, int32_t dy, bool commit) {
  ScrollViewState& v = m_scroll;
  v.view = plat::Rect{Clamp32(int64_t{v.view.left} + dx), Clamp32(int64_t{v.view.top} + dy),
                      Clamp32(int64_t{v.view.right} + dx), Clamp32(int64_t{v.view.bottom} + dy)};
  if (!commit) {
    Repaint(kScreen);
    return;
  }
  CSurface* screen = GetScreenSurface();
  const CSurface* layer = m_layers[v.layer % kLayerCount].get();
  if (screen && layer)
    screen->Blit(plat::Point{v.viewport.left + m_visibleX, v.viewport.top + m_visibleY}, *layer, v.view);
}

namespace {

// `p` + d kept within [lo, hi]: the limited d.
int32_t LimitMove(int32_t p, int64_t d, int32_t lo, int32_t hi) {
  int64_t to = std::clamp<int64_t>(int64_t{p} + d, std::min(lo, hi), std::max(lo, hi));
  return static_cast<int32_t>(to - p);
}

}  // namespace

void CLayerManager::StepScrollView(uint32_t now) {
  ScrollViewState& v = m_scroll;
  const uint32_t dt = std::min<uint32_t>(now - v.last_tick, 200);
  v.last_tick = now;
  v.elapsed = static_cast<int32_t>(std::min<int64_t>(int64_t{v.elapsed} + dt, v.duration));
  const int32_t dx = LimitMove(v.start.x, int64_t{v.delta.x} * v.elapsed / v.duration, v.source.left, v.source.right);
  const int32_t dy = LimitMove(v.start.y, int64_t{v.delta.y} * v.elapsed / v.duration, v.source.top, v.source.bottom);
  if (dx != v.applied.x || dy != v.applied.y) {
    MoveScrollView(dx - v.applied.x, dy - v.applied.y, false);
    v.applied = plat::Point{dx, dy};
  }
  const bool at_end = v.start.x + dx == v.end.x && v.start.y + dy == v.end.y;
  if (!SkipRequested() && !at_end) return;
  // Finished, or skipped where it stands.
  MoveScrollView(0, 0, true);
  m_scrollViewOn = 0;
  Repaint(v.viewport);
  m_mode = 0;
  EndScriptWait();
}

void CLayerManager::OnScrollClick() {
  ScrollViewState& v = m_scroll;
  if (!m_scrollViewOn || v.clicked) return;
  v.clicked = 1;
  switch (v.kind) {
    case 1:
    case 3: {
      const plat::Point old_delta = v.delta;
      v.applied = plat::Point{};
      m_mode = 2;
      v.start = plat::Point{v.view.left, v.view.top};
      v.view = plat::Rect{v.start.x, v.start.y, v.start.x + v.viewport_width, v.start.y + v.viewport_height};
      if (v.kind == 3) {
        const int64_t old_distance =
            std::max<int64_t>(std::abs(int64_t{old_delta.x}) + std::abs(int64_t{old_delta.y}), 1);
        const int64_t left =
            std::max<int64_t>(std::abs(int64_t{v.end.x} - v.start.x) + std::abs(int64_t{v.end.y} - v.start.y), 1);
        v.duration = static_cast<int32_t>(std::clamp<int64_t>(v.duration / old_distance * left, 1, INT32_MAX));
      } else {
        v.duration = std::max((v.duration - v.elapsed) / 3, 1);
      }
      v.delta = plat::Point{v.end.x - v.start.x, v.end.y - v.start.y};
      v.elapsed = 0;
      v.last_tick = ClockNow();
      break;
    }
    case 2:
    case 4:
      MoveScrollView(0, 0, true);
      m_scrollViewOn = 0;
      Repaint(v.viewport);
      m_mode = 0;
      EndScriptWait();
      break;
    default: break;
  }
}

void CLayerManager::HitScrollView(plat::Point point) {
  if (m_scrollViewOn) m_scroll.drag_armed = m_scroll.viewport.Contains(point) ? 1 : 0;
}

void CLayerManager::OnScrollDrag(uint32_t flags, plat::Point point) {
  ScrollViewState& v = m_scroll;
  if (!m_scrollViewOn || (v.kind != 3 && v.kind != 4) || v.clicked) return;
  if (flags == 1) {
    if (v.viewport.Contains(point) && v.drag_armed) {
      int32_t dx = v.last_cursor.x - point.x, dy = v.last_cursor.y - point.y;
      dx = std::clamp(dx, v.source.left - v.view.left,
                      std::max(v.source.left - v.view.left, v.source.right - v.view.right));
      dy = std::clamp(dy, v.source.top - v.view.top,
                      std::max(v.source.top - v.view.top, v.source.bottom - v.view.bottom));
      MoveScrollView(dx, dy, false);
    } else {
      v.drag_armed = 0;
    }
  }
  v.last_cursor = point;
}

// ---------------------------------------------------------------------------
// Shake.

bool CLayerManager::BeginShake(int32_t count, int32_t ax, int32_t ay, int32_t duration) {
  if (count < 1 || duration < 1 || (ax < 1 && ay < 1)) return false;
  ShakeState& s = m_shake;
  s.on = 1;
  s.count = count;
  s.ax = std::max(ax, 0);
  s.ay = std::max(ay, 0);
  s.duration = duration;
  // Due at the first tick.
  s.next_step = ClockNow() - 1;
  s.phase = 0;
  s.cycles = 0;
  s.border_x = s.border_y = 0;
  m_mode = 3;
  return true;
}

void CLayerManager::StepShake(uint32_t now) {
  ShakeState& s = m_shake;
  if (plat::TimeDiff(now, s.next_step) <= 0) return;
  s.next_step = now + static_cast<uint32_t>(s.duration / (int64_t{s.count} * 2));
  switch (s.phase) {
    case 0:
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
  if (s.cycles != s.count) {
    // The picture at its new place, with the uncovered strips black (the
    // paint follows the phase).
    Repaint(kScreen);
    return;
  }
  s.on = 0;
  s.phase = 0;
  m_mode = 0;
  Repaint(kScreen);
  EndScriptWait();
}

// ---------------------------------------------------------------------------
// Reveal transitions (effects 22 to 25): two strips a step, at most 8 lines
// each, no waiting between steps and no skip.

void CLayerManager::RevealTransition(int32_t duration, int32_t kind) {
  const TransitionWork& t = m_transition;
  const bool columns = kind == 0 || kind == 1;
  const bool from_centre = kind == 0 || kind == 2;
  const int64_t lines = columns ? t.width : t.height;
  const int64_t half = (lines + 1) / 2;
  const uint64_t d = duration <= 0 ? 1 : static_cast<uint64_t>(duration);
  const uint32_t start = ClockNow();
  int64_t i = 0;
  while (i < half) {
    const uint64_t elapsed = static_cast<uint32_t>(PollClock() - start);
    const int64_t target =
        std::min<int64_t>({i + 8, static_cast<int64_t>(std::min<uint64_t>(elapsed * half / d, INT32_MAX)), half});
    if (target <= i) continue;
    const int64_t s = target - i;
    const int64_t a = from_centre ? (lines - half) + i : i;
    const int64_t b = from_centre ? half - s - i : lines - s - i;
    Region strips;
    strips.Add(Strip(Clamp32(a), Clamp32(a + s), columns));
    strips.Add(Strip(Clamp32(b), Clamp32(b + s), columns));
    CopyToScreen(strips);
    PresentStep(strips);
    i = target;
  }
  Repaint(WindowRectOfTransition());
}

}  // namespace engine
