// Stand-ins for the engine objects whose own classes are still to come. Each
// honours its interface and does nothing more; the factory swaps it for the
// real class when that exists (the popups).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_objects.h"

namespace engine {

class EngineContext;

class StandInPopup final : public IItemPopup {
 public:
  bool HasWindow() const override { return false; }
  plat::Rect ScreenRect() const override { return plat::Rect{}; }
  bool IsVisible() const override { return false; }
  void SetValueByte(uint8_t) override {}
  void ClearHighlights() override {}
};

}  // namespace engine
