// Checks the shots of MASTOV's demo game against the pictures the demo is
// made from (tools/demo/mastov_demo.h) and the screens' art:
//   mastov_demo_check screen MOMENT SHOT.bmp [TOP BOTTOM]
//       the shot equals the demo's screen at MOMENT ("first", "second",
//       "black"), in rows TOP to BOTTOM - 1 when given (the rows the
//       message window leaves alone)
//   mastov_demo_check menu SHOT.bmp STATES
//       the system menu's entries 0-4 over the shot in their states, one
//       letter each: n normal, d disabled (the centre of each entry, within
//       1 a channel: the entries slide in by the part fade's blends)
//   mastov_demo_check box SHOT.bmp
//       the confirmation's box over the shot (within 1 a channel: the
//       part fade's last step)
// Prints what differs; exit status 0 when the shot is such a frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/system_screen_art.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "tools/demo/mastov_demo.h"

namespace {

using M = fixtures::MastovScreenArtLayout;

std::vector<uint32_t> shot;
uint32_t At(int32_t x, int32_t y) { return shot[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF; }

bool Load(const char* path) {
  std::vector<uint8_t> file;
  int32_t w = 0, h = 0;
  if (!plat::ReadWholeFile(path, file) || !plat::ReadBmp(file, w, h, shot) || w != 640 || h != 480) {
    std::printf("cannot read %s as a 640x480 picture\n", path);
    return false;
  }
  return true;
}

bool Rows(const fixtures::Picture& want, int32_t top, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (At(x, y) != (want.At(x, y) & 0xFFFFFF)) {
        std::printf("pixel %d,%d is %06x, not %06x\n", x, y, At(x, y), want.At(x, y) & 0xFFFFFF);
        return false;
      }
  return true;
}

void Fill(fixtures::Picture& p, const plat::Rect& r, uint32_t colour) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) p.At(x, y) = colour;
}

bool Near(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
    if (d > 1 || d < -1) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !Load(argv[2 + (std::strcmp(argv[1], "screen") == 0)])) {
    if (argc < 3) std::printf("usage: %s screen|title|menu|box ...\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  if (kind == "screen" && (argc == 4 || argc == 6)) {
    fixtures::Picture want;
    if (!mastov_demo::Screen(argv[2], want)) {
      std::printf("no moment %s\n", argv[2]);
      return 2;
    }
    const int32_t top = argc == 6 ? std::atoi(argv[4]) : 0, bottom = argc == 6 ? std::atoi(argv[5]) : 480;
    return Rows(want, top, bottom) ? 0 : 1;
  }
  if (kind == "menu" && argc == 4 && std::strlen(argv[3]) == 5) {
    bool ok = true;
    for (int32_t i = 0; i < 5; ++i) {
      const plat::Rect r = M::MenuEntry(i);
      const int32_t part = 4 * i + (argv[3][i] == 'd' ? 4 : 1);
      const uint32_t got = At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      if (!Near(got, fixtures::SystemScreenPartColour(part))) {
        std::printf("entry %d is %06x, not part %d's %06x\n", i, got, part, fixtures::SystemScreenPartColour(part));
        ok = false;
      }
    }
    return ok ? 0 : 1;
  }
  if (kind == "box") {
    const uint32_t want = fixtures::SystemScreenPartColour(M::kSecondParts + 1);
    const uint32_t got = At(M::kBox.left + 10, M::kBox.top + 10);
    if (Near(got, want)) return 0;
    std::printf("the box is %06x, not %06x\n", got, want);
    return 1;
  }
  std::printf("unknown check %s\n", kind.c_str());
  return 2;
}
