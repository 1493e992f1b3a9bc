/*
 * Checks the surface class pixel by pixel: creation, clipping, fills, copies, blends, scaling and
 * drawing into a frame buffer. Each test builds its own surfaces, so the tests share no state and
 * can run in any order. The third argument of Create picks the mode: 0 gives a 1-bit mask in which
 * a set bit means transparent, 1 gives no mask but allows an alpha plane. SetPixel writes colour
 * only, so a test that needs matching mask bits sets them itself or goes through a method that
 * does. Creation is wrapped in ASSERT_TRUE, which leaves the test before any plane of a failed
 * surface is touched.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "surface_checks.h"

namespace engine {
namespace {

using testing::MaskBit;
using testing::PixelAt;
using testing::SetPixel;
using testing::Speckle;

TEST(Surface, CreationAndSizes) {
  CSurface s;
  EXPECT_EQ(s.GetSize().x, 0);
  EXPECT_EQ(s.m_lastPartIndex, 0);
  ASSERT_TRUE(s.Create(33, 7, 0));
  EXPECT_EQ(s.m_bitsPerPixel, 32);
  EXPECT_EQ(s.GetSize().x, 33);
  EXPECT_EQ(s.GetSize().y, 7);
  EXPECT_EQ(s.ColorPlane().stride, 33 * 4);  // no row padding
  // 33 pixels need 33 bits, so 5 bytes, which round up to 8.
  EXPECT_EQ(s.MaskPlane().stride, 8);        // 1-bit rows padded to 4 bytes
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s.m_bits) % 64, 0u);
  EXPECT_EQ(PixelAt(s, 32, 6), 0u);  // black, opaque
  EXPECT_FALSE(MaskBit(s, 32, 6));

  CSurface a;
  ASSERT_TRUE(a.Create(4, 4, 1));
  EXPECT_FALSE(a.HasMask());
  // Sizes beyond the cap are refused before anything is allocated.
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {20000, 1}, {8192, 8192}}) {
    // 20000 x 1 holds fewer pixels than the 200 x 150 surface created in ClipBlitTable, so it must
    // be refused for its side and not for its area.
    CSurface big;
    EXPECT_FALSE(big.Create(w, h, 0)) << w << "x" << h;
  }
  uint8_t colours[1024] = {};
  CSurface e;
  ASSERT_TRUE(e.Create8(5, 2, colours));
  EXPECT_EQ(e.m_bitsPerPixel, 8);
  // Unlike 32-bit rows, which are a multiple of 4 bytes at any width, 8-bit rows need padding: 5
  // bytes become 8.
  EXPECT_EQ(e.ColorPlane().stride, 8);
  EXPECT_TRUE(e.HasMask());
}

// One row of the clipping table: the position and rectangle passed in, and what they must be after
// clipping. When want_src is empty the position is not checked, so want_dest can stay at its
// default.
struct ClipCase {
  const char* what;
  plat::Point dest;
  plat::Rect src;
  plat::Point want_dest;
  plat::Rect want_src;  // empty: nothing drawn
};

// Destination 100 x 80, source 50 x 40.
TEST(Surface, ClipBlitTable) {
  // Cutting the source on the left or top moves the destination by the same amount, and the
  // reverse. A source left of -5 at destination 10 becomes source 0 at 15; a destination of -10
  // becomes 0 with the source starting at 10. The pair at -50 and -49 marks the exact limit for a
  // source 50 wide: at -49 one column, number 49, is left.
  const ClipCase cases[] = {
      {"inside", {10, 10}, {0, 0, 50, 40}, {10, 10}, {0, 0, 50, 40}},
      {"left of and above the source", {10, 10}, {-5, -3, 20, 20}, {15, 13}, {0, 0, 20, 20}},
      {"reversed rectangle", {0, 0}, {50, 40, 0, 0}, {0, 0}, {0, 0, 50, 40}},
      {"negative destination", {-10, -5}, {0, 0, 50, 40}, {0, 0}, {10, 5, 50, 40}},
      {"over the bottom-right edge", {95, 75}, {0, 0, 50, 40}, {95, 75}, {0, 0, 5, 5}},
      {"past the right edge", {100, 0}, {0, 0, 50, 40}, {}, {}},
      {"past the bottom edge", {0, 80}, {0, 0, 50, 40}, {}, {}},
      {"left by the whole width", {-50, 0}, {0, 0, 50, 40}, {}, {}},
      {"left by one less", {-49, 0}, {0, 0, 50, 40}, {0, 0}, {49, 0, 50, 40}},
      {"empty source rectangle", {5, 5}, {10, 10, 10, 30}, {}, {}},
      {"source rectangle outside the source", {0, 0}, {60, 0, 70, 10}, {}, {}},
      {"source rectangle larger than the source", {0, 0}, {-20, -20, 500, 500}, {20, 20}, {0, 0, 50, 40}},
      {"huge positions", {2147483000, -2147483000}, {0, 0, 50, 40}, {}, {}},
  };
  CSurface d, s;
  ASSERT_TRUE(d.Create(100, 80, 0));
  ASSERT_TRUE(s.Create(50, 40, 0));
  for (const ClipCase& c : cases) {
    // ClipBlit changes both arguments in place, so it works on copies and the table's own values
    // stay available for the Blit calls below.
    plat::Point p = c.dest;
    plat::Rect r = c.src;
    d.ClipBlit(p, s, r);
    if (c.want_src.Empty()) {
      EXPECT_TRUE(r.Empty()) << c.what;
      EXPECT_TRUE(d.Blit(c.dest, s, c.src).Empty()) << c.what;
      continue;
    }
    EXPECT_EQ(p.x, c.want_dest.x) << c.what;
    EXPECT_EQ(p.y, c.want_dest.y) << c.what;
    EXPECT_EQ(r.left, c.want_src.left) << c.what;
    EXPECT_EQ(r.top, c.want_src.top) << c.what;
    EXPECT_EQ(r.right, c.want_src.right) << c.what;
    EXPECT_EQ(r.bottom, c.want_src.bottom) << c.what;
    // Blit gets the unclipped values and must reach the same result by itself; it returns the area
    // drawn in destination coordinates.
    plat::Rect out = d.Blit(c.dest, s, c.src);
    EXPECT_EQ(out.left, p.x) << c.what;
    EXPECT_EQ(out.right, p.x + r.Width()) << c.what;
  }
  // A source larger than the destination is cut to it.
  CSurface big;
  ASSERT_TRUE(big.Create(200, 150, 0));
  plat::Point p{0, 0};
  plat::Rect r{0, 0, 200, 150};
  d.ClipBlit(p, big, r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 80);
}

TEST(Surface, FillSetsTransparencyByColour) {
  CSurface m;
  ASSERT_TRUE(m.Create(9, 3, 0));
  m.Fill(0, 0, 0);
  // Nine pixels take more than one mask byte, so the loop also covers the bit in the second byte
  // of the row.
  for (int x = 0; x < 9; ++x) EXPECT_TRUE(MaskBit(m, x, 2));
  m.Fill(1, 2, 3);
  EXPECT_EQ(PixelAt(m, 8, 2), 0x00010203u);
  for (int x = 0; x < 9; ++x) EXPECT_FALSE(MaskBit(m, x, 0));

  CSurface a;
  ASSERT_TRUE(a.Create(4, 2, 1));
  ASSERT_TRUE(a.AllocAlphaPlane(4, 2, true));
  a.Fill(10, 0, 0);
  // Index 7 is the last pixel of the 4 x 2 plane, so the fill has to reach the end of it.
  EXPECT_EQ(a.m_alphaPlane[7], 255);
  a.Fill(0, 0, 0);
  EXPECT_EQ(a.m_alphaPlane[0], 0);

  uint8_t colours[1024] = {};
  CSurface e;
  ASSERT_TRUE(e.Create8(4, 1, colours));
  e.Fill(9, 9, 9);  // an 8-bit surface is not filled
  EXPECT_EQ(e.m_bits[0], 0);
}

// Mask-mode source onto mask-mode destination, every combination of the two
// masks: the destination shows through under transparent source pixels, and
// stays transparent only where both were.
TEST(Surface, DrawTransparentMaskTruthTable) {
  CSurface d, s;
  ASSERT_TRUE(d.Create(4, 1, 0));
  ASSERT_TRUE(s.Create(4, 1, 0));
  // Read by column, the two arrays give the four pairs: both opaque, only the source clear, only
  // the destination clear, both clear.
  const bool dst_clear[4] = {false, false, true, true};
  const bool src_clear[4] = {false, true, false, true};
  for (int x = 0; x < 4; ++x) {
    // Adding x makes each pixel's colour different, so a pixel taken from the wrong column fails
    // the test.
    SetPixel(d, x, 0, 0x00102030u + x);
    SetBit1(d.MaskPlane(), x, 0, dst_clear[x]);
    SetPixel(s, x, 0, src_clear[x] ? 0u : 0x00A0B0C0u + x);
    SetBit1(s.MaskPlane(), x, 0, src_clear[x]);
  }
  plat::Rect out = d.DrawTransparent(plat::Point{0, 0}, s, plat::Rect{0, 0, 4, 1});
  EXPECT_EQ(out.right, 4);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(PixelAt(d, x, 0), src_clear[x] ? 0x00102030u + x : 0x00A0B0C0u + x) << x;
    EXPECT_EQ(MaskBit(d, x, 0), dst_clear[x] && src_clear[x]) << x;
  }
}

TEST(Surface, DrawTransparentOfAlphaSources) {
  CSurface d, s;
  ASSERT_TRUE(d.Create(2, 1, 0));
  ASSERT_TRUE(s.Create(2, 1, 1));
  SetPixel(s, 0, 0, 0x00FFFFFFu);
  SetPixel(s, 1, 0, 0x00FFFFFFu);
  // Without an alpha plane: an opaque copy.
  d.DrawTransparent(plat::Point{0, 0}, s, plat::Rect{0, 0, 2, 1});
  EXPECT_EQ(PixelAt(d, 1, 0), 0x00FFFFFFu);
  // With one: a blend; 128 of white over black gives 127.
  d.Fill(0, 0, 0);
  ASSERT_TRUE(s.AllocAlphaPlane(2, 1, true));
  s.m_alphaPlane[0] = 128;
  d.DrawTransparent(plat::Point{0, 0}, s, plat::Rect{0, 0, 2, 1});
  // 128 * 255 = 32640, and 32640 >> 8 = 127 = 0x7F in each channel.
  EXPECT_EQ(PixelAt(d, 0, 0) & 0xFFFFFF, 0x007F7F7Fu);
  EXPECT_EQ(PixelAt(d, 1, 0), 0u);          // alpha 0 leaves the destination
  // The black fill above set this bit. It stays set although the pixel is now grey, so a caller
  // that needs the mask to match must update it after a blend.
  EXPECT_TRUE(MaskBit(d, 0, 0));            // a blend leaves the mask alone
}

TEST(Surface, BlendAlphaPinnedValues) {
  CSurface d, s;
  ASSERT_TRUE(d.Create(3, 1, 0));
  ASSERT_TRUE(s.Create(3, 1, 1));
  ASSERT_TRUE(s.AllocAlphaPlane(3, 1, false));
  const uint8_t alpha[3] = {255, 1, 0};
  std::memcpy(s.m_alphaPlane, alpha, 3);
  for (int x = 0; x < 3; ++x) {
    SetPixel(s, x, 0, 0x00C8C8C8u);  // 200
    SetPixel(d, x, 0, 0x00646464u);  // 100
  }
  d.BlendAlpha(0, 0, 3, 1, s, 0, 0);
  // The weights are alpha and 256 - alpha: (51000 + 100) >> 8 = 199. Full alpha therefore still
  // lets 1/256 of the destination in, and the result is cut down, not rounded.
  EXPECT_EQ(PixelAt(d, 0, 0) & 0xFF, (200 * 255 + 100) >> 8);  // 199, not 200
  EXPECT_EQ(PixelAt(d, 1, 0) & 0xFF, (200 * 1 + 100 * 255) >> 8);
  EXPECT_EQ(PixelAt(d, 2, 0) & 0xFF, 100);
  // Clipped: a blend at (-1, 0) uses source column 1 at destination 0.
  const uint8_t shifted[3] = {0, 255, 0};
  std::memcpy(s.m_alphaPlane, shifted, 3);
  d.Fill(0, 0, 0);
  d.BlendAlpha(-1, 0, 3, 1, s, 0, 0);
  // Over black only the source term is left: 200 * 255 = 51000, and 51000 >> 8 = 199.
  EXPECT_EQ(PixelAt(d, 0, 0) & 0xFF, 199);
  EXPECT_EQ(PixelAt(d, 1, 0) & 0xFF, 0);
  // An 8-bit surface on either side: nothing.
  uint8_t colours[1024] = {};
  CSurface e;
  ASSERT_TRUE(e.Create8(3, 1, colours));
  e.BlendAlpha(0, 0, 3, 1, s, 0, 0);
  EXPECT_EQ(e.m_bits[0], 0);
}

TEST(Surface, CreateMaskBitmapRowsAndBits) {
  CSurface s;
  ASSERT_TRUE(s.Create(40, 2, 0));
  // White everywhere first, so that the two pixels set below are the only black ones and account
  // for every bit expected.
  s.Fill(255, 255, 255);
  SetPixel(s, 0, 0, 0);
  SetPixel(s, 32, 1, 0xFF000000u);  // the fourth byte does not count
  MonoBitmap bm;
  ASSERT_TRUE(s.CreateMaskBitmap(0, 0, 33, 2, bm));
  // 33 pixels round up to 64 bits a row, and the reported width is this padded one, not the width
  // asked for.
  EXPECT_EQ(bm.stride, 8);
  EXPECT_EQ(bm.width, 64);
  EXPECT_EQ(bm.height, 2);
  // A black pixel gives a set bit, and the leftmost pixel of a byte is its highest bit.
  EXPECT_EQ(bm.bits[0], 0x80);
  EXPECT_EQ(bm.bits[8 + 4], 0x80);  // pixel 32 of row 1
  EXPECT_EQ(bm.bits[1], 0);
  // Cut to the surface; refused in alpha mode.
  ASSERT_TRUE(s.CreateMaskBitmap(30, -5, 100, 100, bm));
  // Rows -5 to 94 were asked for and the surface has only rows 0 and 1.
  EXPECT_EQ(bm.height, 2);
  CSurface a;
  ASSERT_TRUE(a.Create(4, 4, 1));
  EXPECT_FALSE(a.CreateMaskBitmap(0, 0, 4, 4, bm));
}

// A surface blitted onto itself, overlapping in each direction, gives what a
// copy of the source rectangle made first would give (colour and mask).
TEST(Surface, SelfBlitOverlapsLikeAMemmove) {
  // The sign of each move decides which rows and columns must be copied first. A fixed order would
  // overwrite source pixels before reading them in some of these cases.
  const plat::Point moves[] = {{3, 2}, {-3, 2}, {3, -2}, {-3, -2}, {0, 1}, {1, 0}};
  for (plat::Point mv : moves) {
    CSurface s;
    ASSERT_TRUE(s.Create(20, 16, 0));
    Speckle(s, 77);
    std::vector<uint32_t> before(20 * 16);
    std::vector<bool> mask_before(20 * 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        before[y * 20 + x] = PixelAt(s, x, y);
        mask_before[y * 20 + x] = MaskBit(s, x, y);
      }
    // Moved by up to 3 columns and 2 rows, this rectangle stays within columns 1 to 17 and rows 2
    // to 13, so clipping plays no part here.
    const plat::Rect src{4, 4, 15, 12};
    s.Blit(plat::Point{4 + mv.x, 4 + mv.y}, s, src);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        // Maps each pixel back to where it came from. If that lies outside the source rectangle,
        // the pixel was not written and must hold its old value.
        int sx = x - mv.x, sy = y - mv.y;
        bool inside = sx >= src.left && sx < src.right && sy >= src.top && sy < src.bottom;
        int from = inside ? sy * 20 + sx : y * 20 + x;
        ASSERT_EQ(PixelAt(s, x, y), before[from]) << mv.x << "," << mv.y << " at " << x << "," << y;
        ASSERT_EQ(MaskBit(s, x, y), mask_before[from]) << mv.x << "," << mv.y << " at " << x << "," << y;
      }
  }
}

TEST(Surface, IndexedSourceBlitsThroughItsColourTable) {
  uint8_t colours[1024] = {};
  colours[4 * 7 + 0] = 0x11;  // blue
  colours[4 * 7 + 1] = 0x22;
  colours[4 * 7 + 2] = 0x33;  // red
  colours[4 * 7 + 3] = 0x99;  // ignored
  CSurface e;
  ASSERT_TRUE(e.Create8(3, 2, colours));
  // Pixel (1, 0) uses entry 7; the others keep index 0, whose entry is black.
  e.m_bits[1] = 7;
  SetBit1(e.MaskPlane(), 2, 1, true);
  CSurface d;
  ASSERT_TRUE(d.Create(3, 2, 0));
  d.Fill(1, 1, 1);
  d.Blit(plat::Point{0, 0}, e, plat::Rect{0, 0, 3, 2});
  EXPECT_EQ(PixelAt(d, 1, 0), 0x00332211u);  // fourth byte 0
  EXPECT_EQ(PixelAt(d, 0, 0), 0u);
  // The fill had made all of d opaque, so this bit can only come from the source's mask.
  EXPECT_TRUE(MaskBit(d, 2, 1));  // the mask is copied as well
  EXPECT_FALSE(MaskBit(d, 1, 1));
}

TEST(Surface, BlitWithAlphaCopiesThePlane) {
  CSurface d, s;
  ASSERT_TRUE(d.Create(4, 4, 1));
  ASSERT_TRUE(s.Create(4, 4, 1));
  ASSERT_TRUE(d.AllocAlphaPlane(4, 4, true));
  ASSERT_TRUE(s.AllocAlphaPlane(4, 4, false));
  for (int i = 0; i < 16; ++i) s.m_alphaPlane[i] = static_cast<uint8_t>(i * 10);
  // At (1, 1) only 3 x 3 pixels fit. Destination (3, 3) gets source (2, 2), which is index 2 * 4 +
  // 2 = 10 and value 100.
  d.BlitWithAlpha(plat::Point{1, 1}, s, plat::Rect{0, 0, 4, 4});
  EXPECT_EQ(d.m_alphaPlane[1 * 4 + 1], 0);
  EXPECT_EQ(d.m_alphaPlane[3 * 4 + 3], 100);  // from source (2, 2)
  EXPECT_EQ(d.m_alphaPlane[0], 0);
}

TEST(Surface, BlitColorOnlyKeepsTheMask) {
  CSurface d, s;
  ASSERT_TRUE(d.Create(2, 1, 0));
  ASSERT_TRUE(s.Create(2, 1, 0));
  s.Fill(0, 0, 0);  // all transparent
  // The mask bit here stays set from the fill, yet the colour must arrive: the source's mask is
  // not consulted either.
  SetPixel(s, 0, 0, 0x00FF0000u);
  d.BlitColorOnly(plat::Point{0, 0}, s, plat::Rect{0, 0, 2, 1});
  EXPECT_EQ(PixelAt(d, 0, 0), 0x00FF0000u);
  EXPECT_FALSE(MaskBit(d, 1, 0));
}

TEST(Surface, StretchBlitMaskedScalesAndRebuildsTheMask) {
  CSurface s, d;
  ASSERT_TRUE(s.Create(2, 2, 0));
  ASSERT_TRUE(d.Create(6, 6, 0));
  SetPixel(s, 0, 0, 0x00FFFFFFu);
  SetPixel(s, 1, 0, 0x00102030u);
  SetPixel(s, 1, 1, 0x00405060u);  // (0, 1) stays black
  // Each source pixel covers 2 x 2 destination pixels from (1, 1) on. Destination (4, 2) maps to
  // column (4 - 1) / 2 = 1 and row (2 - 1) / 2 = 0.
  d.StretchBlitMasked(s, plat::Rect{0, 0, 2, 2}, plat::Rect{1, 1, 5, 5});
  EXPECT_EQ(PixelAt(d, 1, 1), 0x00FFFFFFu);
  EXPECT_EQ(PixelAt(d, 4, 2), 0x00102030u);
  EXPECT_EQ(PixelAt(d, 2, 4), 0u);
  // The source's own mask still marks its black pixel opaque, so the new bit is derived from the
  // colour and not copied.
  EXPECT_TRUE(MaskBit(d, 2, 4));    // black: transparent
  EXPECT_FALSE(MaskBit(d, 4, 4));
  EXPECT_FALSE(MaskBit(d, 0, 0));   // outside the rectangle: as it was
  // Rectangles reaching outside either surface are cut, not overrun.
  d.StretchBlitMasked(s, plat::Rect{-5, -5, 50, 50}, plat::Rect{-10, -10, 100, 100});
}

TEST(Surface, BlitsIntoADrawContext) {
  CSurface s;
  ASSERT_TRUE(s.Create(4, 2, 0));
  s.Fill(0, 0, 0);
  SetPixel(s, 1, 0, 0x00ABCDEFu);
  // The fill made every pixel transparent and SetPixel did not change that, so the masked draw
  // would skip this pixel without the cleared bit.
  SetBit1(s.MaskPlane(), 1, 0, false);
  std::vector<uint32_t> frame(8 * 8, 0x00111111u);
  DrawContext dc{PixelPlane{reinterpret_cast<uint8_t*>(frame.data()), 8, 8, 32}};
  plat::Rect r{4, 2, 0, 0};  // reversed: normalised in place
  s.BlitMaskedToDC(dc, r, plat::Point{6, 7});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 4);
  // At (6, 7) only two columns and one row fit in the 8 x 8 frame, and source (1, 0) lands on its
  // last pixel.
  EXPECT_EQ(frame[7 * 8 + 7], 0x00ABCDEFu);
  EXPECT_EQ(frame[7 * 8 + 6], 0x00111111u);  // transparent: the frame shows
  s.BlitToDC(dc, r, plat::Point{-1, 0});
  EXPECT_EQ(frame[0], 0x00ABCDEFu);
  // Source pixel (2, 0) is transparent but its black is written: BlitToDC ignores the mask.
  EXPECT_EQ(frame[1], 0u);
}

TEST(Surface, FillRectAndXorRect) {
  CSurface s;
  ASSERT_TRUE(s.Create(10, 10, 0));
  Speckle(s, 3);
  std::vector<uint32_t> before;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) before.push_back(PixelAt(s, x, y));
  // Twice with the same colour restores the colour; the mask follows black pixels.
  s.XorRect(plat::Rect{-3, 2, 7, 20}, 1, 2, 3);
  s.XorRect(plat::Rect{-3, 2, 7, 20}, 1, 2, 3);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(PixelAt(s, x, y), before[y * 10 + x]);
  SetPixel(s, 2, 2, 0x00010203u);
  s.XorRect(plat::Rect{2, 2, 3, 3}, 3, 2, 1);  // colour reference red 3 = pixel 0x030201
  // 0x010203 ^ 0x030201 = 0x020002.
  EXPECT_EQ(PixelAt(s, 2, 2) & 0xFFFFFF, 0x00020002u);
  // The same value again, as red 2, green 0, blue 2, turns the pixel black, which must also set
  // its mask bit.
  s.XorRect(plat::Rect{2, 2, 3, 3}, 2, 0, 2);
  EXPECT_EQ(PixelAt(s, 2, 2) & 0xFFFFFF, 0u);
  EXPECT_TRUE(MaskBit(s, 2, 2));

  s.FillRectRgb(plat::Rect{8, 8, 20, 20}, 0, 0, 0);
  EXPECT_TRUE(MaskBit(s, 9, 9));
  EXPECT_EQ(PixelAt(s, 9, 9), 0u);
  s.FillRectColor(plat::Rect{8, 8, 9, 9}, MakeColorRef(5, 6, 7));
  EXPECT_EQ(PixelAt(s, 8, 8), 0x00050607u);
  EXPECT_FALSE(MaskBit(s, 8, 8));
  // The second fill covers only pixel (8, 8), so its neighbour stays transparent from the black
  // fill.
  EXPECT_TRUE(MaskBit(s, 9, 8));
}

}  // namespace
}  // namespace engine
