// Writes TRENK2's or TRENK's demo game folder from the demo's pictures,
// scenarios and the sounds the build made. A player's save file
// ("<NAME>.SAV") and the window place and user settings in "<NAME>.SUF"
// stay as they were.
//   trenk2_demo_writer NAME OUTPUT_FOLDER SOUNDS_FOLDER   (NAME: TRENK2 or TRENK)
#include <cstdio>
#include <string>

#include "tools/demo/player_files.h"
#include "tools/demo/trenk2_demo.h"

namespace {

bool WriteTrenk2(const std::filesystem::path& folder, const std::filesystem::path& media) {
  return trenk2_demo::WriteGame(folder, media, "TRENK2");
}
bool WriteTrenk(const std::filesystem::path& folder, const std::filesystem::path& media) {
  return trenk2_demo::WriteGame(folder, media, "TRENK");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc > 1 ? argv[1] : "";
  if (name != "TRENK2" && name != "TRENK") {
    std::fprintf(stderr, "usage: trenk2_demo_writer TRENK2|TRENK OUTPUT_FOLDER SOUNDS_FOLDER\n");
    return 2;
  }
  const bool trenk2 = name == "TRENK2";
  return demo::RunWriter(argc - 1, argv + 1, trenk2 ? "TRENK2.SAV" : "TRENK.SAV", trenk2 ? "TRENK2.SUF" : "TRENK.SUF",
                         trenk2 ? WriteTrenk2 : WriteTrenk);
}
