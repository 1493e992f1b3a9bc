// Checks the shots and the save file of TRENK2's demo game against what the
// demo is made from (tools/demo/trenk2_demo.h):
//   trenk2_demo_check screen N SHOT.bmp [X0,Y0,X1,Y1...]
//       the shot equals background N (within 1 a channel), the rectangles
//       given left out (the message window, text)
//   trenk2_demo_check between A B SHOT.bmp [X0,Y0,X1,Y1...]
//       a step of a transition from background A to B: every pixel one of
//       the two or between them, both seen (the rectangles left out)
//   trenk2_demo_check anim N SHOT.bmp
//       the frame animation's frame N
//   trenk2_demo_check count SHOT.bmp X0,Y0,X1,Y1 RRGGBB
//       prints how many pixels of the rectangle are that colour (within 24)
//   trenk2_demo_check window SHOT.bmp
//       message window 0 in its place: its frame's colour where no text is
//   trenk2_demo_check slot FILE.SAV N SHOT.bmp|bg:B VARIABLE=VALUE...
//       file slot N is saved, its thumbnail the shot (or background B)
//       taken at every (640 / 240, 480 / 180)th pixel, its variables those
//       values
// Prints what differs; exit status 0 when it holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/e2e/demo_shot.h"
#include "tools/demo/trenk2_demo.h"

namespace {

using namespace trenk2_demo;
using demo_shot::At;
using demo_shot::Load;
using demo_shot::Near;

struct Rect {
  int32_t x0, y0, x1, y1;
  bool Holds(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

bool ParseRect(const char* s, Rect& r) {
  return std::sscanf(s, "%d,%d,%d,%d", &r.x0, &r.y0, &r.x1, &r.y1) == 4;
}

int Equal(const fixtures::Picture& want, const std::vector<Rect>& out, const char* what) {
  int bad = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      bool skip = false;
      for (const Rect& r : out) skip = skip || r.Holds(x, y);
      if (skip || Near(At(x, y), want.At(x, y) & 0xFFFFFF)) continue;
      if (bad++ < 3) std::printf("%s: (%d, %d) is %06X, not %06X\n", what, x, y, At(x, y), want.At(x, y) & 0xFFFFFF);
    }
  if (bad) std::printf("%s: %d pixels differ\n", what, bad);
  return bad ? 1 : 0;
}

bool Between(uint32_t got, uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int g = (got >> shift) & 0xFF, x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    if (g < std::min(x, y) - 1 || g > std::max(x, y) + 1) return false;
  }
  return true;
}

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

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "screen" && argc >= 4) {
    if (!Load(argv[3])) return 1;
    std::vector<Rect> out;
    for (int i = 4; i < argc; ++i) {
      Rect r{};
      if (!ParseRect(argv[i], r)) return std::printf("bad rectangle %s\n", argv[i]), 1;
      out.push_back(r);
    }
    return Equal(Background(std::atoi(argv[2])), out, "screen");
  }
  if (verb == "anim" && argc == 4) {
    if (!Load(argv[3])) return 1;
    return Equal(AnimFrame(std::atoi(argv[2])), {}, "animation");
  }
  if (verb == "between" && argc >= 5) {
    if (!Load(argv[4])) return 1;
    std::vector<Rect> out;
    for (int i = 5; i < argc; ++i) {
      Rect r{};
      if (!ParseRect(argv[i], r)) return std::printf("bad rectangle %s\n", argv[i]), 1;
      out.push_back(r);
    }
    const fixtures::Picture a = Background(std::atoi(argv[2])), b = Background(std::atoi(argv[3]));
    int outside = 0, as_a = 0, as_b = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        const uint32_t pa = a.At(x, y) & 0xFFFFFF, pb = b.At(x, y) & 0xFFFFFF, got = At(x, y);
        bool skip = pa == pb;
        for (const Rect& r : out) skip = skip || r.Holds(x, y);
        if (skip) continue;
        if (!Between(got, pa, pb)) ++outside;
        as_a += Near(got, pa) && !Near(got, pb);
        as_b += Near(got, pb) && !Near(got, pa);
      }
    if (outside) std::printf("%d pixels are neither picture nor between them\n", outside);
    if (!outside && as_a + as_b > 0 && (as_a == 0 || as_b == 0) && as_a + as_b > 200000)
      std::printf("the shot is one picture alone (%d of the first, %d of the second)\n", as_a, as_b);
    return outside || (as_a == 0 || as_b == 0) && as_a + as_b > 200000 ? 1 : 0;
  }
  if (verb == "count" && argc == 5) {
    Rect r{};
    if (!Load(argv[2]) || !ParseRect(argv[3], r)) return 1;
    const uint32_t colour = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 16));
    int n = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) n += Near(At(x, y), colour, 24);
    std::printf("%d\n", n);
    return 0;
  }
  if (verb == "window" && argc == 3) {
    if (!Load(argv[2])) return 1;
    // The frame's colour at the window's corners and along its bottom row,
    // below any line of text.
    int bad = 0;
    for (int32_t x = kWindowX; x < kWindowX + kWindowW; x += 8)
      bad += !Near(At(x, kWindowY + kWindowH - 2), kFrameColour);
    bad += !Near(At(kWindowX + 1, kWindowY + 1), kFrameColour) + !Near(At(kWindowX + kWindowW - 2, kWindowY + 1), kFrameColour);
    if (bad) std::printf("%d probes of the window's frame are not its colour\n", bad);
    return bad ? 1 : 0;
  }
  if (verb == "slot" && argc >= 5) return Slot(argc, argv);
  std::printf("usage: trenk2_demo_check screen|between|anim|count|window|slot ...\n");
  return 2;
}
