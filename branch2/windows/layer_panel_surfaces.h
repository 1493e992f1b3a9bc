// The panels' surfaces over the second branch's layer manager and image
// loader: layers 0-7, the screen capture and the quiet loads. The message
// window draws into its own frame and the screen manager's surfaces give
// its captured screen and thumbnail strip, so these three answer null here.
#pragma once
#include <map>
#include <memory>
#include <utility>

#include "branch2/windows/panel_surfaces.h"
#include "platform/fonts.h"

namespace branch2 {

class CImageArchive;
class CLayerManager;
class CMessageWindowSet;

class CLayerPanelSurfaces : public IPanelSurfaces {
 public:
  CLayerPanelSurfaces(CLayerManager& layers, CImageArchive* images) : layers_(layers), images_(images) {}

  // The message windows whose log the backlog reads (null: none).
  void SetMessageLog(CMessageWindowSet* set) { log_ = set; }

  CAlphaSurface* LayerSurface(int32_t n) override;
  CAlphaSurface* MessageWindowSurface() override { return nullptr; }
  CAlphaSurface* CapturedScreen() override { return nullptr; }
  CAlphaSurface* ThumbnailStrip() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> CaptureScreen() override;
  std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) override;
  std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view name) override;
  int32_t MessageWindowState() override;
  int32_t EffectSpeed() override;
  bool HasLogHistory() override;
  bool HasPartFade() override { return true; }
  // The shared panel font of that height, made once and kept.
  plat::Font* TextFont(int32_t height, bool bold) override;
  void RelayoutLog() override;
  int32_t LogPageCount() override;
  bool LogPageVoice(int32_t page, std::string& out) override;
  int32_t LogPageSpeaker(int32_t page) override;
  bool DrawLogPage(int32_t page, int32_t x, int32_t y, CAlphaSurface& target, uint32_t colour,
                   uint32_t shadow) override;
  bool FadePart(CAlphaSurface& shown, const CAlphaSurface& source, int32_t x, int32_t y, int32_t width,
                int32_t height, int32_t dest_x, int32_t dest_y, int32_t duration, bool no_skip) override;

 private:
  CLayerManager& layers_;
  CImageArchive* images_;
  CMessageWindowSet* log_ = nullptr;
  std::map<std::pair<int32_t, bool>, std::unique_ptr<plat::Font>> fonts_;
};

}  // namespace branch2
