// Writes SORBE's demo game folder from the demo's pictures, scenarios and
// the sounds and movie the build made.
//   sorbe_demo_writer OUTPUT_FOLDER MEDIA_FOLDER
#include <cstdio>

#include "tools/demo/sorbe_demo.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER MEDIA_FOLDER\n", argv[0]);
    return 2;
  }
  if (!sorbe_demo::WriteGame(argv[1], argv[2])) {
    std::fprintf(stderr, "cannot write the demo game into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
