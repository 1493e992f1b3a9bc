// SORBE's image archive: its pictures are format 1 alone, so a format-2
// entry gives no surface.
#pragma once
#include <memory>
#include <string_view>

#include "graphics/archive_set_on.h"

namespace sorbe {

class CImageArchive final : public engine::ArchiveSetOn<engine::IImageArchive, engine::CImageArchive> {
 public:
  using ArchiveSetOn::ArchiveSetOn;
  std::unique_ptr<engine::CSurface> LoadImage(std::string_view name, bool quiet) override {
    return set_.LoadFormat1Image(name, quiet);
  }
  std::unique_ptr<engine::CSurface> LoadIndexedImage(std::string_view name) override {
    return set_.LoadIndexedImage(name);
  }
};

}  // namespace sorbe
