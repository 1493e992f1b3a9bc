#include "app/stand_ins.h"

#include "platform/files.h"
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

bool StandInArchiveSet::Open(const std::string& folder, const std::string& base, const std::string& ext) {
  archives_.clear();
  ext_ = ext.empty() ? "" : "." + ext;
  std::optional<std::filesystem::path> dir = plat::ResolveInFolder(game_folder_, folder);
  if (!dir) return true;
  for (int i = 0; i < 100; ++i) {
    std::string name = i == 0 ? base : base + std::to_string(i);
    std::optional<std::filesystem::path> p = plat::ResolveInFolder(*dir, name);
    std::error_code ec;
    if (!p) break;
    if (std::filesystem::is_directory(*p, ec)) archives_.push_back(*p);
  }
  return true;
}

bool StandInArchiveSet::ReadEntry(std::string_view name, std::vector<uint8_t>& out) {
  if (!plat::IsPlainFileName(name)) return false;
  std::string full(name);
  if (full.find('.') == std::string::npos) full += ext_;
  for (auto it = archives_.rbegin(); it != archives_.rend(); ++it) {
    std::optional<std::filesystem::path> p = plat::ResolveInFolder(*it, full);
    if (p && plat::ReadWholeFile(*p, out)) return true;
  }
  return false;
}

}  // namespace engine
