// The checks of the demo's story scenes (tools/demo/sorbe_demo_scenes.h),
// verbs of sorbe_demo_check:
//   scrolled SHOT [X0,Y0,X1,Y1...]
//       the screen is a view of the wide background (the rectangles left
//       out); prints its offset "X Y"
//   framed SHOT
//       text popup 1 at its place: its framed skin, and its first line's
//       one-byte coded squares in its text colour
//   scenesprite SHOT
//       the text's sprite on one of its frames (printed); its marker state
//       after the test of its variable: "ended", "not-ended" or "none"
//   choice SHOT HOVERED
//       text popup 1's two items, the hovered one on its highlight
//   blocks SHOT RRGGBB PITCH
//       within text popup 0, the number of characters of PITCH pixels that
//       the pixels of that colour span (the squares of a message)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/demo_shot.h"
#include "tests/e2e/popup_demo_check.h"
#include "tools/demo/sorbe_demo.h"
#include "tools/demo/sorbe_demo_scenes.h"

namespace {

using namespace sorbe_demo;
using demo_shot::At;
using demo_shot::Near;
using popup_demo_check::Count;
using popup_demo_check::Rect;

// The wide background's place of a colour it has.
bool WidePlace(uint32_t c, int32_t& x, int32_t& y) {
  const int32_t high = static_cast<int32_t>(c & 0xFF) - 0x40;
  if (high < 0) return false;
  x = static_cast<int32_t>(c >> 16 & 0xFF) + 256 * (high / 0x30);
  y = static_cast<int32_t>(c >> 8 & 0xFF) + 256 * (high % 0x30 / 0x0C);
  return WideColour(x, y) == c;
}

int Scrolled(char** rects, int count) {
  std::vector<Rect> out;
  if (!popup_demo_check::ParseRects(rects, count, out)) return 2;
  auto skipped = [&out](int32_t x, int32_t y) {
    return std::any_of(out.begin(), out.end(), [x, y](const Rect& r) { return r.Holds(x, y); });
  };
  // The offset from the bottom right corner, which no rectangle covers.
  int32_t wx = 0, wy = 0;
  if (skipped(639, 479) || !WidePlace(At(639, 479), wx, wy)) {
    std::printf("the corner %06x is no colour of the wide background\n", At(639, 479));
    return 1;
  }
  const int32_t ox = wx - 639, oy = wy - 479;
  if (ox < 0 || oy < 0 || ox + 640 > kWideWidth || oy + 480 > kWideHeight) {
    std::printf("offset %d %d lies outside the wide background\n", ox, oy);
    return 1;
  }
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (!skipped(x, y) && At(x, y) != WideColour(x + ox, y + oy)) {
        std::printf("pixel %d,%d is %06x, not %06x of the view at %d %d\n", x, y, At(x, y), WideColour(x + ox, y + oy),
                    ox, oy);
        return 1;
      }
  std::printf("%d %d\n", ox, oy);
  return 0;
}

// The first line's band of text popup 1 (the text and its shadow).
const Rect kFrameLine{kFrameX + kFrameTextLeft, kFrameY + kFrameTextTop, kFrameX + kFrameW - 16,
                      kFrameY + kFrameTextTop + 22};

int Framed() {
  for (int32_t y = 0; y < kFrameH; ++y)
    for (int32_t x = 0; x < kFrameW; ++x) {
      if (kFrameLine.Holds(kFrameX + x, kFrameY + y)) continue;
      if (At(kFrameX + x, kFrameY + y) != FramedColour(x, y)) {
        std::printf("popup 1's pixel %d,%d is %06x, not the framed skin's %06x\n", x, y, At(kFrameX + x, kFrameY + y),
                    FramedColour(x, y));
        return 1;
      }
    }
  for (int32_t i = 0; i < kFrameSquares; ++i) {
    const int32_t x = kFrameX + kFrameTextLeft + 16 * i, y = kFrameY + kFrameTextTop + 2;
    const int n = Count(Rect{x + 4, y + 4, x + 12, y + 12}, kFrameText, 40);
    if (n < 56) {
      std::printf("square %d of the first line: %d of 64 pixels in the text colour\n", i, n);
      return 1;
    }
  }
  return 0;
}

int SceneSprite() {
  const Rect r{kSceneSpriteX, kSceneSpriteY, kSceneSpriteX + kSceneSpriteSize, kSceneSpriteY + kSceneSpriteSize};
  int frame = -1;
  for (int32_t f = 0; f < kSceneFrames && frame < 0; ++f)
    if (Count(r, SceneSpriteColour(f), 0) == kSceneSpriteSize * kSceneSpriteSize) frame = f;
  if (frame < 0) {
    std::printf("the sprite's place (%06x) shows none of its frames\n", At(r.x0, r.y0));
    return 1;
  }
  const Rect m{kMarkerX, kMarkerY, kMarkerX + kMarkerSize, kMarkerY + kMarkerSize};
  const int all = kMarkerSize * kMarkerSize;
  const char* marker = Count(m, kMarkerEnded, 0) == all ? "ended" : Count(m, kMarkerNotEnded, 0) == all ? "not-ended" : "none";
  std::printf("frame %d %s\n", frame, marker);
  return 0;
}

int Choice(int32_t hovered) {
  bool ok = true;
  for (int32_t i = 0; i < kChoiceItems; ++i) {
    const int32_t x = kFrameX + kChoiceLeft, y = kFrameY + kChoiceTop + kChoicePitch * i;
    const Rect r{x, y, x + kChoiceW, y + kChoiceH};
    const int text = Count(r, kChoiceText, 40), bar = Count(r, kChoiceHighlight, 8);
    if (text < 20) {
      std::printf("item %d shows no text (%d pixels)\n", i, text);
      ok = false;
    }
    if ((i == hovered) != (bar > 100)) {
      std::printf("item %d has %d pixels of the highlight\n", i, bar);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

int Blocks(uint32_t colour, int32_t pitch) {
  int32_t left = 640, right = -1;
  for (int32_t y = kTextY; y < kTextY + kTextH; ++y)
    for (int32_t x = kTextX; x < kTextX + kTextW; ++x)
      if (Near(At(x, y), colour, 40)) left = std::min(left, x), right = std::max(right, x);
  std::printf("%d\n", right < left || pitch < 1 ? 0 : (right - left + 1 + pitch / 2) / pitch);
  return 0;
}

}  // namespace

// -1 when `argv[1]` is none of these verbs.
int SceneCheck(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  const bool loaded = argc > 2 && (kind == "scrolled" || kind == "framed" || kind == "scenesprite" ||
                                   kind == "choice" || kind == "blocks");
  if (!loaded) return -1;
  if (!demo_shot::Load(argv[2])) return 2;
  if (kind == "scrolled") return Scrolled(argv + 3, argc - 3);
  if (kind == "framed" && argc == 3) return Framed();
  if (kind == "scenesprite" && argc == 3) return SceneSprite();
  if (kind == "choice" && argc == 4) return Choice(std::atoi(argv[3]));
  if (kind == "blocks" && argc == 5)
    return Blocks(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 16)), std::atoi(argv[4]));
  return 2;
}
