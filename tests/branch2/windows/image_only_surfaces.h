// Panel surfaces for tests that give only images by name: no layers, no
// message-window surface, no captures.
#pragma once
#include <memory>
#include <string_view>

#include "branch2/windows/panel_surfaces.h"

namespace branch2::testing {

class ImageOnlySurfaces : public IPanelSurfaces {
 public:
  CAlphaSurface* LayerSurface(int32_t) override { return nullptr; }
  CAlphaSurface* MessageWindowSurface() override { return nullptr; }
  CAlphaSurface* CapturedScreen() override { return nullptr; }
  CAlphaSurface* ThumbnailStrip() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> CaptureScreen() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view) override { return nullptr; }
};

}  // namespace branch2::testing
