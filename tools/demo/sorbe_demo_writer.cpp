// Writes SORBE's demo game folder from the demo's pictures, scenarios and
// the sounds and movie the build made. Every build writes the folder afresh,
// but what a player made in it stays: the save file "SORBE.SAV" as it was,
// and the window place and user settings the program wrote into "SORBE.SUF"
// (the rest of that file is the demo's own, as the build writes it).
//   sorbe_demo_writer OUTPUT_FOLDER MEDIA_FOLDER
#include "tools/demo/player_files.h"
#include "tools/demo/sorbe_demo.h"

int main(int argc, char** argv) {
  return demo::RunWriter(argc, argv, "SORBE.SAV", "SORBE.SUF", sorbe_demo::WriteGame);
}
