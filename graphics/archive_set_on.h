// The main window's archive sets on the archive set of storage/: the data
// set interfaces of engine/ (IArchiveSet, IImageArchive) over CArchiveSet
// and CImageArchive. The data folder a set opens is resolved in the game
// folder (an unknown one leaves the set empty).
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_objects.h"
#include "graphics/image_archive.h"
#include "platform/files.h"
#include "storage/archive_set.h"

namespace engine {

template <class Base, class Set = CArchiveSet>
class ArchiveSetOn : public Base {
 public:
  explicit ArchiveSetOn(std::filesystem::path game_folder) : game_folder_(std::move(game_folder)) {}
  bool Open(const std::string& folder, const std::string& base, const std::string& ext) override {
    std::optional<std::filesystem::path> dir = plat::ResolveInFolder(game_folder_, folder);
    if (!dir) {
      set_.CloseAll();
      return true;
    }
    return set_.Open(*dir, base, ext);
  }
  bool OpenFile(std::string_view name, bool quiet) override { return set_.OpenFile(name, quiet); }
  void CloseFile() override { set_.CloseFile(); }
  int32_t Read(void* buffer, int32_t n) override { return set_.Read(buffer, n); }
  int32_t Skip(int32_t n) override { return set_.Skip(n); }
  int32_t GetFileSize() override { return set_.GetFileSize(); }
  std::unique_ptr<IEntryStream> Locate(std::string_view name) override { return set_.Locate(name); }
  int32_t GetLocatedSize() override { return set_.GetLocatedSize(); }
  bool IsEmpty() const override { return set_.IsEmpty(); }

 protected:
  std::filesystem::path game_folder_;
  Set set_;
};

class ImageArchiveOn final : public ArchiveSetOn<IImageArchive, CImageArchive> {
 public:
  using ArchiveSetOn::ArchiveSetOn;
  std::unique_ptr<CSurface> LoadImage(std::string_view name, bool quiet) override {
    return set_.LoadImage(name, quiet);
  }
  std::unique_ptr<CSurface> LoadIndexedImage(std::string_view name) override { return set_.LoadIndexedImage(name); }
};

}  // namespace engine
