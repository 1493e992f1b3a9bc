// Writes VANTIS's demo game folder from the demo's pictures, scenarios and
// the sounds and movie the build made. Every build writes the folder afresh,
// but what a player made in it stays: the save file "VANTIS.SAV" as it was,
// and the window place and user settings the program wrote into "VANTIS.SUF"
// (the rest of that file is the demo's own, as the build writes it).
//   vantis_demo_writer OUTPUT_FOLDER MEDIA_FOLDER
#include "tools/demo/player_files.h"
#include "tools/demo/vantis_demo.h"

int main(int argc, char** argv) {
  return demo::RunWriter(argc, argv, "VANTIS.SAV", "VANTIS.SUF", vantis_demo::WriteGame);
}
