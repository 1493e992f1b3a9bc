// Writes MASTOV's demo game folder from the demo's pictures, scenarios and
// the sounds and movie the build made. Every build writes the folder afresh,
// but a player's save file "MASTOV.SAV" and the window place and user
// settings in "MASTOV.SUF" stay as they were.
//   mastov_demo_writer OUTPUT_FOLDER MEDIA_FOLDER
#include "tools/demo/mastov_demo.h"
#include "tools/demo/player_files.h"

int main(int argc, char** argv) {
  return demo::RunWriter(argc, argv, "MASTOV.SAV", "MASTOV.SUF", mastov_demo::WriteGame);
}
