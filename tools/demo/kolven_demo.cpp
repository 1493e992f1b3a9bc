// Writes KOLVEN's demo game folder from the demo's pictures, scenarios and
// the sounds make_sounds.sh made. A player's save file "KOLVEN.SAV" and the
// window place and user settings in "KOLVEN.SUF" stay as they were.
//   kolven_demo_writer OUTPUT_FOLDER SOUNDS_FOLDER
#include "tools/demo/demo_game.h"
#include "tools/demo/player_files.h"

int main(int argc, char** argv) { return demo::RunWriter(argc, argv, "KOLVEN.SAV", "KOLVEN.SUF", demo::WriteGame); }
