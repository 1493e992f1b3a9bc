// Three screen motions of the layer manager: the scroll view and the shake
// (the shared motions of graphics/screen_motion.h over this manager's
// layers), and the reveal transitions (strips from the centre outward or
// from the edges inward), which draw to their end at once.
#include <algorithm>
#include <cstdlib>

#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "graphics/layer_manager.h"
#include "platform/platform.h"

namespace engine {

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void CLayerManager::UpdateScrollAndShake(uint32_t now) { m_motion.Update(now); }

// ---------------------------------------------------------------------------
// Scroll view and shake: the shared motions over this manager's layers.

bool CLayerManager::BeginScrollView(int32_t kind, int32_t layer, const plat::Rect& source, const plat::Rect& viewport,
                                    plat::Point start, plat::Point end, int32_t duration) {
  return m_motion.BeginScrollView(kind, layer, source, viewport, start, end, duration);
}

void CLayerManager::MoveScrollView(int32_t dx, int32_t dy, bool commit) { m_motion.MoveScrollView(dx, dy, commit); }
void CLayerManager::StepScrollView(uint32_t now) { m_motion.StepScrollView(now); }
void CLayerManager::OnScrollClick() { m_motion.OnScrollClick(); }
void CLayerManager::HitScrollView(plat::Point point) { m_motion.HitScrollView(point); }
void CLayerManager::OnScrollDrag(uint32_t flags, plat::Point point) { m_motion.OnScrollDrag(flags, point); }
bool CLayerManager::BeginShake(int32_t count, int32_t ax, int32_t ay, int32_t duration) {
  return m_motion.BeginShake(count, ax, ay, duration);
}
void CLayerManager::StepShake(uint32_t now) { m_motion.StepShake(now); }

bool CLayerManager::MotionLayerSize(int32_t slot, plat::Point& size) const {
  const CSurface* s = Layer(slot);
  if (!s) return false;
  size = plat::Point{s->m_width, s->m_height};
  return true;
}

void CLayerManager::MotionDrawView(const ScrollViewState& v) {
  CSurface* screen = GetScreenSurface();
  const CSurface* layer = m_layers[v.layer % kLayerCount].get();
  if (screen && layer)
    screen->Blit(plat::Point{v.viewport.left + m_visibleX, v.viewport.top + m_visibleY}, *layer, v.view);
}

plat::Point CLayerManager::MotionPointer() { return ctx_.platform ? ctx_.platform->PointerPos() : plat::Point{}; }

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
