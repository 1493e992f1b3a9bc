// Checks the shots and the save container of PELIM's demo game against what
// the demo is made from (tools/demo/pelim_demo.h): the verbs of
// demo_compare.h (screen, between, count, more, fewer, exactly, alike and
// window: message window 0 in its place) and
//   pelim_demo_check slot PELIM.SAV N SHOT.bmp VARIABLE=VALUE...
//   pelim_demo_check container PELIM.SAV
//       the save container's verbs of container_check.h
//   pelim_demo_check batch FILE
//       the checks of FILE, one a line (demo_compare.h's RunBatch)
// Prints what differs; exit status 0 when it holds.
#include "tests/e2e/container_check.h"
#include "tools/demo/pelim_demo.h"

int main(int argc, char** argv) {
  using namespace pelim_demo;
  // The stores of a PELIM context: 2048 flags, 2048 variables.
  return container_check::DemoMain(argc, argv,
                                   {"pelim_demo_check", Background,
                                    {kWindowX, kWindowY, kWindowW, kWindowH, kFrameColour},
                                    {2048, 2048, kReadFlagCount}});
}
