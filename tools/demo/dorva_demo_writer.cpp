// Writes DORVA's demo game folder from the demo's pictures, scenarios and
// the sounds the build made. A player's save container ("DORVA.SAV") and
// the window place and user settings in "DORVA.SUF" stay as they were.
//   dorva_demo_writer OUTPUT_FOLDER SOUNDS_FOLDER
#include "tools/demo/dorva_demo.h"
#include "tools/demo/player_files.h"

int main(int argc, char** argv) { return demo::RunWriter(argc, argv, "DORVA.SAV", "DORVA.SUF", dorva_demo::WriteGame); }
