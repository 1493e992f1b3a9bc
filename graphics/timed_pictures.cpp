// The fades and rule transitions in their first form: each shows its final
// picture at once.
#include "engine/engine_context.h"
#include "graphics/layer_manager.h"

namespace engine {

void CLayerManager::EndScriptWait() {
  if (links_.script) links_.script->EndWait();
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
        screen->Blit(plat::Point{area.left, area.top}, *from,
                     plat::Rect{0, 0, plat::kScreenWidth, plat::kScreenHeight});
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

}  // namespace engine
