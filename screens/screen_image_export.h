// Carries out a script's screen-image request: the layer it names is copied
// at once and the screen-save dialog opens over the game, proposing a name in
// the picture folder "BMP" of the game's first data folder. A prefix that is
// not one plain file-name component (a folder part, "..", a drive) is
// refused: nothing opens and nothing is written, and the refusal is logged.
#pragma once
#include <filesystem>

#include "engine/engine_objects.h"

namespace engine {

class EngineContext;

class CScreenImageExport final : public IScreenImageExport {
 public:
  explicit CScreenImageExport(EngineContext& ctx) : ctx_(ctx) {}

  void ConnectData(ILayerManager* layers, IImageArchive* images) override {
    layers_ = layers;
    images_ = images;
  }
  void HandleRequest(const ScreenImageRequest& request) override;

  // The game's picture folder (it need not exist yet).
  std::filesystem::path PictureFolder() const;

 private:
  EngineContext& ctx_;
  ILayerManager* layers_ = nullptr;
  IImageArchive* images_ = nullptr;
};

// True when the prefix may stand before the number in a file name: empty, or
// one plain file-name component.
bool AcceptablePrefix(std::string_view prefix_cp932);

}  // namespace engine
