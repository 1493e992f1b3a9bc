// Writes SORBE's demo game folder from the demo's pictures, scenarios and
// the sounds and movie the build made. Every build writes the folder afresh,
// but what a player made in it stays: the save file "SORBE.SAV" as it was,
// and the window place and user settings the program wrote into "SORBE.SUF"
// (the rest of that file is the demo's own, as the build writes it).
//   sorbe_demo_writer OUTPUT_FOLDER MEDIA_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "tools/demo/sorbe_demo.h"

namespace {

namespace fs = std::filesystem;

// The lines of the setup file the program writes at its end.
constexpr const char* kPlayerKeys[] = {"WndPos", "UserSetup"};

struct PlayerFiles {
  bool has_save = false;
  std::vector<uint8_t> save;
  plat::IniFile setup;
};

PlayerFiles Keep(const fs::path& folder) {
  PlayerFiles kept;
  std::error_code ec;
  if (fs::is_regular_file(folder / "SORBE.SAV", ec)) kept.has_save = plat::ReadWholeFile(folder / "SORBE.SAV", kept.save);
  if (!plat::IniFile::Load(folder / "SORBE.SUF", kept.setup)) kept.setup = plat::IniFile();
  return kept;
}

bool PutBack(const fs::path& folder, const PlayerFiles& kept) {
  if (kept.has_save && !plat::WriteWholeFile(folder / "SORBE.SAV", kept.save.data(), kept.save.size())) return false;
  plat::IniFile setup;
  if (!plat::IniFile::Load(folder / "SORBE.SUF", setup)) return false;
  bool changed = false;
  for (const char* key : kPlayerKeys) {
    if (!kept.setup.HasKey("GameInfo", key)) continue;
    setup.SetString("GameInfo", key, kept.setup.GetString("GameInfo", key, "", 256));
    changed = true;
  }
  return !changed || setup.Save(folder / "SORBE.SUF");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER MEDIA_FOLDER\n", argv[0]);
    return 2;
  }
  const PlayerFiles kept = Keep(argv[1]);
  if (!sorbe_demo::WriteGame(argv[1], argv[2]) || !PutBack(argv[1], kept)) {
    std::fprintf(stderr, "cannot write the demo game into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
