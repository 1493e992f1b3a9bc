// Checks the shots and the save file of TRENK2's demo game against what the
// demo is made from (tools/demo/trenk2_demo.h): the verbs of
// demo_compare.h (screen, between, count, more, fewer, exactly, alike and
// window: message window 0 in its place) and
//   trenk2_demo_check anim N SHOT.bmp
//       the frame animation's frame N
//   trenk2_demo_check slot FILE.SAV N SHOT.bmp|bg:B VARIABLE=VALUE...
//       file slot N is saved, its thumbnail the shot (or background B)
//       taken at every (640 / 240, 480 / 180)th pixel, its variables those
//       values
//   trenk2_demo_check batch FILE
//       the checks of FILE, one a line (demo_compare.h's RunBatch)
// Prints what differs; exit status 0 when it holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/e2e/demo_compare.h"
#include "tests/e2e/demo_shot.h"
#include "tools/demo/trenk2_demo.h"

namespace {

using namespace trenk2_demo;
using demo_shot::At;
using demo_shot::Load;
using demo_shot::Near;
using demo_compare::Equal;

uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
  if (at + 4 > f.size()) return 0;
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}

int Slot(int argc, char** argv) {
  std::vector<uint8_t> f;
  if (!plat::ReadWholeFile(argv[2], f)) return std::printf("cannot read %s\n", argv[2]), 1;
  const int slot = std::atoi(argv[3]);
  const size_t at = U32(f, 3344 + 64 * static_cast<size_t>(slot));
  constexpr size_t kThumb = 16 + 40, kInfo = kThumb + 240 * 180 * 3, kVariables = kInfo + 160 + 256;
  if (at < 5456 || at + kVariables + 4 * 2048 > f.size()) return std::printf("slot %d has no record\n", slot), 1;
  if (std::strncmp(argv[4], "bg:", 3) == 0) {
    const fixtures::Picture b = Background(std::atoi(argv[4] + 3));
    demo_shot::shot.assign(b.pixels.begin(), b.pixels.end());
  } else if (!Load(argv[4])) {
    return 1;
  }
  int bad = 0;
  for (int32_t y = 0; y < 180; ++y)
    for (int32_t x = 0; x < 240; ++x) {
      const size_t p = at + kThumb + (static_cast<size_t>(y) * 240 + x) * 3;
      const uint32_t got = f[p] | f[p + 1] << 8 | f[p + 2] << 16;
      const uint32_t want = At(x * 640 / 240, y * 480 / 180);
      if (got != want && bad++ < 3) std::printf("thumbnail (%d, %d) %06X, the screen %06X\n", x, y, got, want);
    }
  for (int i = 5; i < argc; ++i) {
    int variable = 0, value = 0;
    if (std::sscanf(argv[i], "%d=%d", &variable, &value) != 2) return std::printf("bad %s\n", argv[i]), 1;
    const int32_t got = static_cast<int32_t>(U32(f, at + kVariables + 4 * static_cast<size_t>(variable)));
    if (got != value && ++bad) std::printf("variable %d is %d, not %d\n", variable, got, value);
  }
  return bad ? 1 : 0;
}

int Run(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  const demo_compare::Frame frame{kWindowX, kWindowY, kWindowW, kWindowH, kFrameColour};
  if (const int shown = demo_compare::RunWindowedVerb(argc, argv, Background, frame); shown >= 0) return shown;
  if (verb == "anim" && argc == 4) {
    if (!Load(argv[3])) return 1;
    return Equal(AnimFrame(std::atoi(argv[2])), {}, "animation");
  }
  if (verb == "slot" && argc >= 5) return Slot(argc, argv);
  std::printf("usage: trenk2_demo_check screen|between|anim|count|more|fewer|exactly|alike|window|slot|batch ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) { return demo_compare::Main(argc, argv, Run); }
