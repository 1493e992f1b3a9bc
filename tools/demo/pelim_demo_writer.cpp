// Writes PELIM's demo game folder from the demo's pictures, scenarios and
// the sounds and CD tracks the build made. A player's save container
// ("PELIM.SAV") and the window place and user settings in "PELIM.SUF" stay
// as they were.
//   pelim_demo_writer OUTPUT_FOLDER SOUNDS_FOLDER
#include "tools/demo/pelim_demo.h"
#include "tools/demo/player_files.h"

int main(int argc, char** argv) { return demo::RunWriter(argc, argv, "PELIM.SAV", "PELIM.SUF", pelim_demo::WriteGame); }
