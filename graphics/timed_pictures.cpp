// The timed pictures of the layer manager in their first form: each shows
// its final picture at once. The transition effects, the fades, the rule
// transitions, the scroll view and the shake replace them with their steps.
#include <algorithm>

#include "engine/engine_context.h"
#include "graphics/layer_manager.h"

namespace engine {

void CLayerManager::EndScriptWait() {
  if (links_.script) links_.script->EndWait();
}

void CLayerManager::RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx,
                                  int32_t dy, int32_t duration, int32_t, int32_t, int32_t, int32_t, int32_t effect) {
  const CSurface* src = Layer(layer);
  CSurface* screen = GetScreenSurface();
  if (!src || !screen || !m_visible) {
    EndScriptWait();
  } else if (effect == 17 && duration <= 0) {
    CopyLayerRect(layer, x, y, width, height, 0, dx, dy);
  } else if (effect >= 0 && effect <= 27 && (effect < 18 || effect > 21)) {
    plat::Point p{dx, dy};
    plat::Rect r{x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
                 static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX))};
    screen->ClipBlit(p, *src, r);
    if (!r.Empty()) {
      if (effect == 10 || effect == 12)
        screen->FillRectRgb(plat::Rect{p.x, p.y, p.x + r.Width(), p.y + r.Height()}, 0, 0, 0);
      else
        screen->Blit(p, *src, r);
    }
  }
  Repaint(plat::kScreenRect);
}

void CLayerManager::FadeIn(int32_t, int32_t layer, uint8_t red, uint8_t green, uint8_t blue) {
  if (CSurface* screen = GetScreenSurface()) {
    const plat::Rect area{m_visibleX, m_visibleY, m_visibleX + plat::kScreenWidth, m_visibleY + plat::kScreenHeight};
    if (layer < 0) {
      screen->FillRectRgb(area, red, green, blue);
    } else {
      // An absent layer fades in to black.
      screen->FillRectRgb(area, 0, 0, 0);
      if (const CSurface* from = Layer(layer))
        screen->Blit(plat::Point{area.left, area.top}, *from, plat::Rect{0, 0, plat::kScreenWidth, plat::kScreenHeight});
    }
  }
  Repaint(plat::kScreenRect);
  EndScriptWait();
}

void CLayerManager::RuleTransition(int32_t, int32_t layer, int32_t, int32_t, int32_t, std::string_view) {
  const CSurface* src = Layer(layer);
  CSurface* screen = GetScreenSurface();
  if (!src || !screen || !m_visible) {
    EndScriptWait();
    return;
  }
  screen->Blit(plat::Point{0, 0}, *src, plat::Rect{0, 0, plat::kScreenWidth, plat::kScreenHeight});
  Repaint(plat::kScreenRect);
}

bool CLayerManager::BeginScrollView(int32_t, int32_t, const plat::Rect&, const plat::Rect&, plat::Point, plat::Point,
                                    int32_t) {
  return false;
}

bool CLayerManager::BeginShake(int32_t, int32_t, int32_t, int32_t) { return false; }

}  // namespace engine
