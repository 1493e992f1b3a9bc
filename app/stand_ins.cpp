#include "app/stand_ins.h"

#include "platform/window.h"

namespace engine {

uint8_t StandInSoundSystem::Init(uint32_t* result) {
  if (result) *result = 0;
  return 0;
}

bool StandInLayerManager::Init() {
  screen_.assign(static_cast<size_t>(plat::kScreenWidth) * plat::kScreenHeight, 0);
  return true;
}

void StandInLayerManager::Paint(plat::Window& window, const plat::Rect* area) {
  if (screen_.empty()) return;
  window.Present(screen_.data(), plat::kScreenWidth, area ? *area : plat::kScreenRect);
}

}  // namespace engine
