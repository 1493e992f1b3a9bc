// Checks the shots and the save container of DORVA's demo game against what
// the demo is made from (tools/demo/dorva_demo.h): the verbs screen,
// between and count of demo_compare.h, and
//   dorva_demo_check window SHOT.bmp
//       message window 0 in its place: its frame's colour where no text is
//   dorva_demo_check slot DORVA.SAV N SHOT.bmp VARIABLE=VALUE...
//   dorva_demo_check container DORVA.SAV
//       the save container's verbs of container_check.h
//   dorva_demo_check batch FILE
//       the checks of FILE, one a line (demo_compare.h's RunBatch)
// Prints what differs; exit status 0 when it holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/container_check.h"
#include "tests/e2e/demo_compare.h"
#include "tests/e2e/demo_shot.h"
#include "tools/demo/dorva_demo.h"

namespace {

using namespace dorva_demo;

// The stores of a DORVA context: 2048 flags, 2048 variables.
constexpr container_check::Stores kStores{2048, 2048, kReadFlagCount};

int Run(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (const int shared = demo_compare::RunSharedVerb(argc, argv, Background); shared >= 0) return shared;
  if (verb == "window" && argc == 3) {
    if (!demo_shot::Load(argv[2])) return 1;
    return demo_compare::WindowFrame(kWindowX, kWindowY, kWindowW, kWindowH, kFrameColour);
  }
  if (const int saved = container_check::RunContainerVerb(argc, argv, kStores); saved >= 0) return saved;
  std::printf("usage: dorva_demo_check screen|between|count|more|fewer|exactly|window|slot|container|batch ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "batch") return demo_compare::RunBatch(argv[2], Run);
  return Run(argc, argv);
}
