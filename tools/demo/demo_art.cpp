// The demo's pictures, drawn with integer arithmetic only, so every build and
// the end-to-end test draw the same pixels.
#include <cstdlib>

#include "fixtures/cursor_writer.h"
#include "tools/demo/demo_game.h"
#include "tools/demo/demo_pixels.h"

namespace demo {

namespace {

using fixtures::Picture;

}  // namespace

// A beach at evening: the sky, a sun low over the sea, waves, sand.
Picture Background() {
  Picture p = fixtures::FlatPicture(640, 480, 0);
  constexpr int32_t kHorizon = 290, kShore = 390;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint32_t c;
      if (y < kHorizon) {
        c = OpaqueRgb(Mix(40, 250, y, kHorizon), Mix(70, 170, y, kHorizon), Mix(150, 140, y, kHorizon));
        if (InCircle(x, y, 180, 250, 46)) c = OpaqueRgb(255, 230, 150);
      } else if (y < kShore) {
        const int32_t wave = (x / 4 + y * 3) % 23 == 0 ? 40 : 0;
        c = OpaqueRgb(Mix(60, 30, y - kHorizon, kShore - kHorizon) + wave, Mix(90, 120, y - kHorizon, kShore - kHorizon) + wave,
                Mix(150, 170, y - kHorizon, kShore - kHorizon) + wave);
        // The sun's path on the water.
        if (std::abs(x - 180) < 30 - (y - kHorizon) / 5 && (y / 3) % 2 == 0) c = OpaqueRgb(250, 210, 140);
      } else {
        const int32_t grain = ((x * 7 + y * 13) % 11) - 5;
        c = OpaqueRgb(230 + grain, 200 + grain, 150 + grain);
      }
      p.At(x, y) = c;
    }
  return p;
}

// A girl in a white and blue dress: dark hair, her face, neck, a dress that
// widens to its hem and two arms.
Picture Character() {
  Picture p = fixtures::FlatPicture(kCharaW, kCharaH, 0);
  constexpr int32_t kHeadX = 100, kHeadY = 70, kHeadR = 46;
  const uint32_t hair = OpaqueRgb(60, 35, 30), skin = OpaqueRgb(250, 215, 190), dress = OpaqueRgb(240, 240, 250),
                 sash = OpaqueRgb(60, 90, 170), eye = OpaqueRgb(50, 40, 60);
  for (int32_t y = 0; y < kCharaH; ++y)
    for (int32_t x = 0; x < kCharaW; ++x) {
      uint32_t c = 0;
      const int32_t dx = x - kHeadX;
      if (InCircle(x, y, kHeadX, kHeadY, kHeadR + 8) && (y < kHeadY - 12 || std::abs(dx) > 34)) c = hair;
      if (!c && InCircle(x, y, kHeadX, kHeadY, kHeadR)) {
        c = skin;
        if ((InCircle(x, y, kHeadX - 17, kHeadY + 4, 5) || InCircle(x, y, kHeadX + 17, kHeadY + 4, 5))) c = eye;
      }
      if (!c && y >= kHeadY + kHeadR - 4 && y < 135 && std::abs(dx) <= 12) c = skin;
      if (!c && y >= 135) {
        const int32_t half = 34 + (y - 135) * 50 / (kCharaH - 135);
        if (std::abs(dx) <= half) c = (y >= 215 && y < 230) ? sash : dress;
        // The arms, a little apart from the dress.
        else if (y < 300 && std::abs(dx) > half + 4 && std::abs(dx) <= half + 18) c = y < 200 ? dress : skin;
      }
      p.At(x, y) = c;
    }
  return p;
}

// The message window: deep blue, lighter towards its foot, a thin light edge.
Picture WindowFrame() {
  Picture p = fixtures::FlatPicture(640, kWindowH, 0);
  for (int32_t y = 0; y < kWindowH; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const bool edge = x < 3 || x >= 637 || y < 3 || y >= kWindowH - 3;
      p.At(x, y) = edge ? OpaqueRgb(200, 210, 240) : OpaqueRgb(20, 30, Mix(60, 100, y, kWindowH));
    }
  return p;
}

// The sea at night with its moon, or the town's lit windows at dusk.
Picture EndCard(int32_t route) {
  Picture p = fixtures::FlatPicture(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint32_t c;
      if (route == 0) {
        c = y < 300 ? OpaqueRgb(10, 20, Mix(40, 90, y, 300)) : OpaqueRgb(10, 30, Mix(90, 50, y - 300, 180));
        if (InCircle(x, y, 480, 110, 36)) c = OpaqueRgb(240, 240, 210);
        if (y >= 300 && std::abs(x - 480) < 24 && (y / 4) % 2 == 0) c = OpaqueRgb(200, 200, 170);
      } else {
        c = OpaqueRgb(Mix(250, 120, y, 480), Mix(150, 60, y, 480), Mix(90, 80, y, 480));
        // Houses of different heights along the street, with lit windows.
        const int32_t house = x / 80, top = 220 + (house * 37) % 90;
        if (y >= top) {
          c = OpaqueRgb(50 + house * 5, 35, 45);
          if ((x % 80) >= 15 && (x % 80) < 65 && (x % 16) < 8 && ((y - top) % 30) >= 10 && ((y - top) % 30) < 20)
            c = OpaqueRgb(255, 220, 120);
        }
      }
      p.At(x, y) = c;
    }
  return p;
}

// The title: the beach under a late evening sky, the sun half sunk, and a
// box with a light edge for each of the five items.
Picture Title() {
  Picture p = fixtures::FlatPicture(640, 480, 0);
  constexpr int32_t kHorizon = 300;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint32_t c;
      if (y < kHorizon) {
        c = OpaqueRgb(Mix(30, 230, y, kHorizon), Mix(20, 110, y, kHorizon), Mix(80, 90, y, kHorizon));
        if (InCircle(x, y, 160, kHorizon, 60)) c = OpaqueRgb(255, 200, 120);
      } else {
        const int32_t wave = (x / 5 + y * 2) % 19 == 0 ? 30 : 0;
        c = OpaqueRgb(Mix(120, 20, y - kHorizon, 180) + wave, Mix(70, 40, y - kHorizon, 180) + wave,
                Mix(90, 80, y - kHorizon, 180) + wave);
        if (std::abs(x - 160) < 50 - (y - kHorizon) / 4 && (y / 3) % 2 == 0) c = OpaqueRgb(240, 180, 110);
      }
      p.At(x, y) = c;
    }
  for (int32_t i = 0; i < kTitleItems; ++i) {
    const int32_t top = kTitleItemY + i * kTitleItemGap;
    for (int32_t y = top; y < top + kTitleItemH; ++y)
      for (int32_t x = kTitleItemX; x < kTitleItemX + kTitleItemW; ++x) {
        const bool edge = x < kTitleItemX + 2 || x >= kTitleItemX + kTitleItemW - 2 || y < top + 2 ||
                          y >= top + kTitleItemH - 2;
        p.At(x, y) = edge ? OpaqueRgb(210, 200, 230) : OpaqueRgb(30, 25, Mix(70, 50, y - top, kTitleItemH));
      }
  }
  return p;
}

// The wait cursor: eight dots in a ring, a bright one going round, 100 ms a
// step; the hot spot is the ring's centre.
fixtures::Bytes WaitCursor() {
  constexpr int32_t kSize = 32, kCentre = 15, kRing = 10, kDot = 3, kDots = 8;
  // The dots' places, counted clockwise from the top (sine and cosine of
  // 45-degree steps, times 1000).
  constexpr int32_t kSin[kDots] = {0, 707, 1000, 707, 0, -707, -1000, -707};
  constexpr int32_t kCos[kDots] = {1000, 707, 0, -707, -1000, -707, 0, 707};
  std::vector<fixtures::Bytes> frames;
  for (int32_t f = 0; f < kDots; ++f) {
    fixtures::Cursor c;
    c.width = c.height = kSize;
    c.hot_x = c.hot_y = kCentre;
    c.argb.assign(kSize * kSize, 0);
    for (int32_t d = 0; d < kDots; ++d) {
      const int32_t cx = kCentre + kRing * kSin[d] / 1000, cy = kCentre - kRing * kCos[d] / 1000;
      // The lead dot, the one behind it, the rest.
      const int32_t behind = (f - d + kDots) % kDots;
      const uint32_t fill = behind == 0 ? OpaqueRgb(255, 200, 120) : behind == 1 ? OpaqueRgb(230, 150, 110) : OpaqueRgb(200, 200, 220);
      for (int32_t y = cy - kDot - 1; y <= cy + kDot + 1; ++y)
        for (int32_t x = cx - kDot - 1; x <= cx + kDot + 1; ++x) {
          if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
          if (InCircle(x, y, cx, cy, kDot)) c.argb[static_cast<size_t>(y * kSize + x)] = fill;
          else if (InCircle(x, y, cx, cy, kDot + 1)) c.argb[static_cast<size_t>(y * kSize + x)] = kOpaque;
        }
    }
    frames.push_back(fixtures::CursorFile(c));
  }
  return fixtures::AnimatedCursorFile(frames, {}, std::vector<uint32_t>(kDots, 6));
}

}  // namespace demo
