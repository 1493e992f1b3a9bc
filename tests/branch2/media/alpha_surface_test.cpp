/*
 * Checks how a 32-bit surface with a separate alpha plane, and its 8-bit palette form, clip, copy,
 * blend, fill, stretch and draw text. MakePatterned fills a surface from a start value, so a
 * second surface made from the same value stands for the state before a drawing call. Expected
 * values come from plain arithmetic in the tests or from the shared engine code, and are compared
 * with the stored bytes. A pixel's fourth byte and the alpha plane are two separate stores, and
 * much of the checking is about which of them an operation touches.
 */
#include "branch2/media/alpha_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "graphics/box_font.h"
#include "graphics/surface.h"

namespace branch2 {
namespace {

using engine::MakeColorRef;
using engine::testing::BoxFont;

// The bytes are copied out with memcpy, so the read needs no aligned pointer and breaks no
// aliasing rule. On a little-endian machine the value reads 0xAARRGGBB: blue is the first byte in
// memory and the fourth byte lands in the top eight bits.
uint32_t PixelAt(const CAlphaSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v;
}
void SetPixel(CAlphaSurface& s, int32_t x, int32_t y, uint32_t v) { std::memcpy(s.ColorPlane().At32(x, y), &v, 4); }
uint8_t AlphaAt(const CAlphaSurface& s, int32_t x, int32_t y) { return s.AlphaPlane().Row(y)[x]; }

// A 32-bit surface with an alpha plane; every pixel a value of its own.
void MakePatterned(CAlphaSurface& s, int32_t w, int32_t h, uint32_t start, bool plane) {
  // A failed assertion returns from this helper alone, because it is a void function; the calling
  // test carries on with whatever surface it has.
  ASSERT_TRUE(s.Create(w, h, 0));
  if (plane) ASSERT_TRUE(s.AllocAlphaPlane(w, h, false));
  uint32_t x = start;
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) {
      // One step of a linear congruential generator, wrapping in 32 bits. The pattern depends on
      // nothing but the start value and the size, which is what lets a test build an identical
      // twin to compare with.
      x = x * 1103515245u + 12345u;
      SetPixel(s, c, r, x);
      // The plane has no row padding, so pixel (c, r) is at r * w + c. Its value takes bits 13 to
      // 20, not the bits 24 to 31 that form the pixel's fourth byte, so code that reads the wrong
      // one of the two stores shows up as a difference.
      if (plane) s.m_alphaPlane[r * w + c] = static_cast<uint8_t>(x >> 13);
    }
}

// Worked in int, where the largest sum is 255 * 256 = 65280, and then truncated, not rounded. With
// d = 64, s = 128 and a = 128 it gives (8192 + 16384) / 256 = 96.
uint8_t Blended(uint8_t d, uint8_t s, uint8_t a) { return static_cast<uint8_t>((d * (256 - a) + s * a) / 256); }

class AlphaSurfaceTest : public ::testing::Test {
 protected:
  // The surfaces are not handed this context, yet setting its language changes how they space
  // antialiased text. The fixture is built anew for each test, so a language set in one does not
  // carry over to the next.
  engine::EngineContext ctx_{nullptr, engine::ProgramProfile::Kolven()};
};

TEST_F(AlphaSurfaceTest, CreationAndItsSizeCap) {
  CAlphaSurface s;
  EXPECT_EQ(s.m_bitsPerPixel, 0);
  // 100000 x 100000 is 10,000,000,000 pixels, more than 32 bits can count, so the size has to be
  // refused before a wrapped product is used for the allocation.
  EXPECT_FALSE(s.Create(100000, 100000, 0));
  EXPECT_FALSE(s.Create(0, 10, 0));
  EXPECT_FALSE(s.Create(-4, 10, 0));
  // A refused size must leave no bits behind; the same object is then created normally below.
  EXPECT_FALSE(s.m_bits);
  ASSERT_TRUE(s.Create(5, 3, 7));
  EXPECT_EQ(s.m_bitsPerPixel, 32);
  EXPECT_FALSE(s.HasAlphaPlane());
  EXPECT_EQ(s.m_recordCount, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(s, x, y), 0u);
  // The plane has a size cap of its own, and a refusal leaves the surface usable and without a
  // plane.
  EXPECT_FALSE(s.AllocAlphaPlane(100000, 100000, true));
  EXPECT_FALSE(s.HasAlphaPlane());

  uint8_t palette[1024];
  for (int i = 0; i < 1024; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  CAlphaSurface p;
  EXPECT_FALSE(p.Create8(100000, 100000, palette));
  EXPECT_FALSE(p.Create8(4, 4, nullptr));
  ASSERT_TRUE(p.Create8(5, 2, palette));
  EXPECT_EQ(p.m_bitsPerPixel, 8);
  EXPECT_EQ(p.ColorPlane().stride, 8) << "8-bit rows are padded to 4 bytes";
  // Entry 3 starts at byte 12. Its red byte, 14 * 7 = 98, is kept, while the 105 handed in as its
  // fourth byte must come back as 0 in the next check.
  EXPECT_EQ(p.Palette()[4 * 3 + 2], palette[4 * 3 + 2]);
  EXPECT_EQ(p.Palette()[4 * 3 + 3], 0) << "the reserved byte is 0";
  EXPECT_EQ(s.Palette(), nullptr);
}

// The clipping steps, destination 100 x 80, source 50 x 40.
struct ClipCase {
  const char* what;
  plat::Point dest;
  plat::Rect src;
  plat::Point want_dest;
  plat::Rect want_src;  // empty: nothing drawn
};

TEST_F(AlphaSurfaceTest, ClipBlitTable) {
  // Moving one edge moves the other side along with it. With the position at (-10, -5), ten
  // columns and five rows are cut from the source's left and top and the position becomes (0, 0);
  // at (95, 75) just 100 - 95 = 5 columns and 80 - 75 = 5 rows remain. The huge positions lie
  // within 648 of the ends of the int32 range, where careless sums would overflow.
  const ClipCase cases[] = {
      {"inside", {10, 10}, {0, 0, 50, 40}, {10, 10}, {0, 0, 50, 40}},
      {"partly left of the source: the point moves right as far", {10, 10}, {-7, 0, 20, 20}, {17, 10}, {0, 0, 20, 20}},
      {"partly above the source", {10, 10}, {0, -3, 20, 20}, {10, 13}, {0, 0, 20, 20}},
      {"reversed rectangle", {0, 0}, {50, 40, 0, 0}, {0, 0}, {0, 0, 50, 40}},
      {"left of the destination", {-10, -5}, {0, 0, 50, 40}, {0, 0}, {10, 5, 50, 40}},
      {"over the bottom-right edge", {95, 75}, {0, 0, 50, 40}, {95, 75}, {0, 0, 5, 5}},
      {"past the right edge", {100, 0}, {0, 0, 50, 40}, {}, {}},
      {"source rectangle outside the source", {0, 0}, {60, 0, 70, 10}, {}, {}},
      {"huge positions", {2147483000, -2147483000}, {0, 0, 50, 40}, {}, {}},
  };
  CAlphaSurface d, s;
  ASSERT_TRUE(d.Create(100, 80, 0));
  ASSERT_TRUE(s.Create(50, 40, 0));
  engine::CSurface kd, ks;
  ASSERT_TRUE(kd.Create(100, 80, 1));
  ASSERT_TRUE(ks.Create(50, 40, 1));
  for (const ClipCase& c : cases) {
    // ClipBlit rewrites both arguments in place, so each case works on copies and keeps its own
    // values for the Blit calls further down.
    plat::Point p = c.dest;
    plat::Rect r = c.src;
    d.ClipBlit(p, s, r);
    // The first branch's surfaces clip with the same arithmetic.
    plat::Point kp = c.dest;
    plat::Rect kr = c.src;
    kd.ClipBlit(kp, ks, kr);
    // Compared before the empty cases are skipped, so the two kinds of surface must agree on these
    // four values even when nothing is left to draw.
    EXPECT_EQ(kr.left, r.left) << c.what;
    EXPECT_EQ(kr.right, r.right) << c.what;
    EXPECT_EQ(kp.x, p.x) << c.what;
    EXPECT_EQ(kp.y, p.y) << c.what;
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
    // Blit clips for itself and returns the area drawn in destination coordinates. For the
    // position (95, 75) that area starts at column 95 and ends at row 75 + 5 = 80.
    const plat::Rect out = d.Blit(c.dest, s, c.src);
    EXPECT_EQ(out.left, p.x) << c.what;
    EXPECT_EQ(out.bottom, p.y + r.Height()) << c.what;
  }
}

struct BlendCase {
  const char* what;
  uint32_t dest;
  uint32_t source;
  uint8_t alpha;
};

// Each of the four bytes is (d * (256 - a) + s * a) / 256; alpha 0 leaves
// the pixel as it is, alpha 255 gives (d + 255 * s) / 256.
TEST_F(AlphaSurfaceTest, BlendAlphaTable) {
  const BlendCase cases[] = {
      {"alpha 0 leaves the pixel", 0x80402010u, 0xFFFFFFFFu, 0},
      {"alpha 255", 0x10203040u, 0xF0E0D0C0u, 255},
      {"alpha 255 over white", 0xFFFFFFFFu, 0x00000000u, 255},
      {"alpha 128", 0x00FF8040u, 0xFF0080C0u, 128},
      {"alpha 1", 0x7F7F7F7Fu, 0xFFFFFFFFu, 1},
  };
  // The same table runs through the plain kernels and through the best ones this machine has, and
  // both must give identical bytes. Where the best level is the plain one, the second pass merely
  // repeats the first.
  for (engine::SimdLevel level : {engine::SimdLevel::kPlain, engine::BestSimdLevel()}) {
    engine::UsePixelKernels(level);
    for (const BlendCase& c : cases) {
      // A row of 19 pixels, so the SIMD forms run their wide and their tail steps.
      CAlphaSurface d, s;
      ASSERT_TRUE(d.Create(19, 1, 0));
      ASSERT_TRUE(s.Create(19, 1, 0));
      ASSERT_TRUE(s.AllocAlphaPlane(19, 1, false));
      d.Fill(0, 0, 0, 0);
      for (int x = 0; x < 19; ++x) {
        SetPixel(d, x, 0, c.dest);
        SetPixel(s, x, 0, c.source);
        s.m_alphaPlane[x] = c.alpha;
      }
      d.BlendAlpha(0, 0, 19, 1, s, 0, 0);
      uint32_t want = 0;
      // The four bytes are blended independently, the fourth like the colours. For the alpha 128
      // row they come to 0x80, 0x80, 0x7F and 0x7F from the lowest up, as 255 * 128 / 256 is cut
      // to 127, so the pixel is 0x7F7F8080.
      for (int k = 0; k < 4; ++k)
        want |= uint32_t{Blended(static_cast<uint8_t>(c.dest >> (8 * k)), static_cast<uint8_t>(c.source >> (8 * k)),
                                 c.alpha)}
                << (8 * k);
      // Checks the expectation itself: at alpha 0 the formula is d * 256 / 256, which loses
      // nothing.
      if (c.alpha == 0) EXPECT_EQ(want, c.dest);
      for (int x = 0; x < 19; ++x) EXPECT_EQ(PixelAt(d, x, 0), want) << c.what << " at " << x;
    }
  }
  // The chosen kernels stay in force after the loop, so the plain ones are put back for whatever
  // runs next.
  engine::UsePixelKernels(engine::SimdLevel::kPlain);

  // Without a plane in the source, or on an 8-bit surface, nothing is blended.
  CAlphaSurface d, s;
  ASSERT_TRUE(d.Create(2, 2, 0));
  ASSERT_TRUE(s.Create(2, 2, 0));
  s.Fill(9, 9, 9, 9);
  // The destination still holds the zeros it was created with and the source is full of nines, so
  // a blend or a plain copy would both be visible.
  d.BlendAlpha(0, 0, 2, 2, s, 0, 0);
  EXPECT_EQ(PixelAt(d, 1, 1), 0u);
}

TEST_F(AlphaSurfaceTest, DrawTransparentBlendsOrCopiesThenOrsThePlanes) {
  // A source without plane onto a destination with one: the colours are
  // copied and the destination's alpha stays.
  CAlphaSurface dest, plain;
  MakePatterned(dest, 6, 5, 1, true);
  MakePatterned(plain, 4, 3, 2, false);
  // The plane of a 6 x 5 surface is 30 bytes; the copy is compared whole after the drawing.
  const std::vector<uint8_t> alpha_before(dest.m_alphaPlane, dest.m_alphaPlane + 30);
  const plat::Rect drawn = dest.DrawTransparent(plat::Point{1, 1}, plain, plat::Rect{0, 0, 4, 3});
  EXPECT_EQ(drawn.left, 1);
  EXPECT_EQ(drawn.right, 5);
  EXPECT_EQ(drawn.bottom, 4);
  // The comparison takes in the fourth byte too: the source's is copied with the colours although
  // the destination's plane stays as it was.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(dest, x + 1, y + 1), PixelAt(plain, x, y)) << x << "," << y;
  EXPECT_EQ(std::vector<uint8_t>(dest.m_alphaPlane, dest.m_alphaPlane + 30), alpha_before);

  // A source with a plane: blended through it, then the planes ORed.
  CAlphaSurface dest2, layered;
  MakePatterned(dest2, 6, 5, 3, true);
  MakePatterned(layered, 4, 3, 4, true);
  CAlphaSurface before;
  // Same size and start value as dest2, so this holds what dest2 looked like before the drawing.
  MakePatterned(before, 6, 5, 3, true);
  dest2.DrawTransparent(plat::Point{2, 1}, layered, plat::Rect{0, 0, 4, 3});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      // No upper limit on x is needed: the source is 4 wide and drawn at column 2, so it ends
      // exactly at the surface's width of 6.
      const bool inside = x >= 2 && y >= 1 && y < 4;
      uint32_t want = PixelAt(before, x, y);
      uint8_t want_alpha = AlphaAt(before, x, y);
      if (inside) {
        const uint32_t sp = PixelAt(layered, x - 2, y - 1);
        // The blend weight comes from the source's alpha plane, not from the fourth byte of its
        // pixels.
        const uint8_t a = AlphaAt(layered, x - 2, y - 1);
        want = 0;
        for (int k = 0; k < 4; ++k)
          want |= uint32_t{Blended(static_cast<uint8_t>(PixelAt(before, x, y) >> (8 * k)),
                                   static_cast<uint8_t>(sp >> (8 * k)), a)}
                  << (8 * k);
        if (a == 0) want = PixelAt(before, x, y);
        // ORing can set bits but not clear them, so the destination's alpha does not fall: 0x50
        // with 0x0F becomes 0x5F. Outside the drawn area both stores must be unchanged.
        want_alpha = static_cast<uint8_t>(want_alpha | a);
      }
      EXPECT_EQ(PixelAt(dest2, x, y), want) << x << "," << y;
      EXPECT_EQ(AlphaAt(dest2, x, y), want_alpha) << x << "," << y;
    }

  // Nothing left after clipping: nothing drawn, an empty rectangle.
  EXPECT_TRUE(dest2.DrawTransparent(plat::Point{6, 0}, layered, plat::Rect{0, 0, 4, 3}).Empty());
}

TEST_F(AlphaSurfaceTest, FillWithAlphaZeroMakesTheSurfaceTransparent) {
  CAlphaSurface s;
  MakePatterned(s, 7, 4, 5, true);
  // Fill writes the colour bytes and the alpha plane together; the antialiased text tests rely on
  // that to clear a surface between two drawings.
  s.Fill(0, 0, 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(PixelAt(s, x, y), 0u);
      EXPECT_EQ(AlphaAt(s, x, y), 0);
    }
  s.Fill(1, 2, 3, 200);
  // The arguments go in as red, green, blue, alpha. 200 is 0xC8 and lands in the fourth byte as
  // well as in the plane.
  EXPECT_EQ(PixelAt(s, 6, 3), 0xC8010203u);
  EXPECT_EQ(AlphaAt(s, 6, 3), 200);
  // An 8-bit surface is not filled.
  uint8_t palette[1024] = {};
  CAlphaSurface p;
  ASSERT_TRUE(p.Create8(3, 3, palette));
  p.Fill(1, 2, 3, 4);
  EXPECT_EQ(p.ColorPlane().Row(2)[2], 0);
}

TEST_F(AlphaSurfaceTest, BlitCopiesColourAloneAndWithAlphaThePlane) {
  CAlphaSurface dest, src;
  MakePatterned(dest, 5, 5, 6, true);
  MakePatterned(src, 3, 3, 7, true);
  const std::vector<uint8_t> alpha_before(dest.m_alphaPlane, dest.m_alphaPlane + 25);
  // Blit leaves the destination's plane alone even though both surfaces have one.
  dest.Blit(plat::Point{2, 2}, src, plat::Rect{0, 0, 3, 3});
  EXPECT_EQ(PixelAt(dest, 4, 4), PixelAt(src, 2, 2));
  EXPECT_EQ(std::vector<uint8_t>(dest.m_alphaPlane, dest.m_alphaPlane + 25), alpha_before);
  // The 2 x 2 block starting at (1, 1) of the source goes to the destination's corner, so (1, 1)
  // receives source (2, 2). Pixel (2, 2), index 2 * 5 + 2 = 12 in the plane, lies just outside and
  // keeps its old alpha.
  dest.BlitWithAlpha(plat::Point{0, 0}, src, plat::Rect{1, 1, 3, 3});
  EXPECT_EQ(PixelAt(dest, 1, 1), PixelAt(src, 2, 2));
  EXPECT_EQ(AlphaAt(dest, 1, 1), AlphaAt(src, 2, 2));
  EXPECT_EQ(AlphaAt(dest, 2, 2), alpha_before[12]);

  // Within one surface, overlapping: as if copied through a buffer.
  CAlphaSurface self, copy;
  MakePatterned(self, 6, 6, 8, true);
  MakePatterned(copy, 6, 6, 8, true);
  // Source and target overlap by one step down and right. A plain forward copy would write (1, 1)
  // first and then read it again as the source of (2, 2), smearing the first pixel along the
  // diagonal.
  self.BlitWithAlpha(plat::Point{1, 1}, self, plat::Rect{0, 0, 5, 5});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(PixelAt(self, x + 1, y + 1), PixelAt(copy, x, y));
      EXPECT_EQ(AlphaAt(self, x + 1, y + 1), AlphaAt(copy, x, y));
    }

  // An 8-bit source is copied through its colours, fourth byte 0.
  uint8_t palette[1024] = {};
  palette[5 * 4 + 0] = 0x11;
  palette[5 * 4 + 1] = 0x22;
  palette[5 * 4 + 2] = 0x33;
  palette[5 * 4 + 3] = 0x44;
  CAlphaSurface indexed;
  ASSERT_TRUE(indexed.Create8(3, 2, palette));
  indexed.ColorPlane().Row(1)[2] = 5;
  CAlphaSurface out;
  ASSERT_TRUE(out.Create(3, 2, 0));
  out.Fill(9, 9, 9, 9);
  out.BlitColorOnly(plat::Point{0, 0}, indexed, plat::Rect{0, 0, 3, 2});
  // Index 5 is looked up as blue 0x11, green 0x22, red 0x33; the palette's 0x44 must not get
  // through. The other indices are 0 and give black, which also shows that the nines were
  // overwritten.
  EXPECT_EQ(PixelAt(out, 2, 1), 0x00332211u);
  EXPECT_EQ(PixelAt(out, 0, 0), 0u);
}

TEST_F(AlphaSurfaceTest, StretchAndFills) {
  CAlphaSurface src, dest;
  MakePatterned(src, 4, 4, 9, false);
  ASSERT_TRUE(dest.Create(8, 8, 0));
  dest.StretchFrom(src, plat::Rect{0, 0, 4, 4}, plat::Rect{2, 2, 6, 6});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(dest, x + 2, y + 2), PixelAt(src, x, y)) << "equal sizes copy";
  CAlphaSurface flat, big;
  ASSERT_TRUE(flat.Create(2, 2, 0));
  flat.Fill(10, 20, 30, 40);
  ASSERT_TRUE(big.Create(6, 6, 0));
  // Scaling a surface of one colour gives that colour whichever source pixels are picked, so the
  // expected value does not depend on the resampling.
  big.StretchFrom(flat, plat::Rect{0, 0, 2, 2}, plat::Rect{0, 0, 6, 6});
  EXPECT_EQ(PixelAt(big, 5, 5), 0x280A141Eu);

  CAlphaSurface s;
  MakePatterned(s, 5, 4, 10, true);
  const std::vector<uint8_t> alpha_before(s.m_alphaPlane, s.m_alphaPlane + 20);
  const uint32_t corner = PixelAt(s, 0, 0);
  // The rectangle reaches far past the 5 x 4 surface and is clipped, so the last pixel (4, 3) is
  // filled. These fills write 0 to the fourth byte and do not touch the alpha plane.
  s.FillRectColor(plat::Rect{1, 1, 50, 50}, MakeColorRef(1, 2, 3));
  EXPECT_EQ(PixelAt(s, 4, 3), 0x00010203u);
  EXPECT_EQ(PixelAt(s, 0, 0), corner);
  // Three columns and rows lie outside, leaving the single pixel (0, 0).
  s.FillRectPattern(plat::Rect{-3, -3, 1, 1}, 4, 5, 6);
  EXPECT_EQ(PixelAt(s, 0, 0), 0x00040506u);
  s.FillRectRgb(plat::Rect{4, 0, 5, 1}, 7, 8, 9);
  EXPECT_EQ(PixelAt(s, 4, 0), 0x00070809u);
  EXPECT_EQ(std::vector<uint8_t>(s.m_alphaPlane, s.m_alphaPlane + 20), alpha_before);

  // Into a drawing context: the rectangle put in order, clipped.
  std::vector<uint8_t> frame(6 * 5 * 4, 0);
  // The context draws straight into frame, 6 x 5 pixels with 6 * 4 = 24 bytes a row, so the vector
  // has to outlive it.
  engine::DrawContext dc{engine::PixelPlane{frame.data(), 6, 5, 24}};
  plat::Rect r{3, 2, 0, 0};
  // The rectangle is put in order in the caller's variable but the clipping is not written back:
  // right stays 3 although just columns 4 and 5 of the frame are free. The frame's (5, 4) then
  // shows source pixel (1, 0).
  s.BlitToDC(dc, r, plat::Point{4, 4});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 3);
  uint32_t v;
  std::memcpy(&v, dc.plane.At32(5, 4), 4);
  EXPECT_EQ(v, PixelAt(s, 1, 0));
}

TEST_F(AlphaSurfaceTest, StringsShadowSpacingAndTheirAdvances) {
  BoxFont font(8);
  CAlphaSurface s;
  ASSERT_TRUE(s.Create(40, 12, 0));
  // '.' is one pixel at the cell's top left; the shadow goes first at (+2, +1).
  EXPECT_EQ(s.DrawString(3, 2, MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255), &font, 8, "..", true), 8);
  EXPECT_EQ(PixelAt(s, 3, 2), 0x00FF0000u);
  EXPECT_EQ(PixelAt(s, 5, 3), 0x000000FFu);
  EXPECT_EQ(PixelAt(s, 7, 2), 0x00FF0000u);  // the second character, 8 / 2 on
  EXPECT_EQ(PixelAt(s, 9, 3), 0x000000FFu);
  // A CP932 character is two bytes and one cell.
  EXPECT_EQ(s.DrawStringPlain(0, 0, 0xFFFFFF, &font, 8, "\x82\xA0.", false), 12);
  // Spacing after each character, counted in the advance; the r, g, b form.
  CAlphaSurface t;
  ASSERT_TRUE(t.Create(40, 12, 0));
  // Each character takes 4 + 3 = 7, the last one included, so the dots stand at 0, 7 and 14 and
  // the advance is 21. Column 4, where an unspaced second dot would be, stays empty.
  EXPECT_EQ(t.DrawStringSpacedRgb(0, 0, 1, 2, 3, &font, 8, "...", false, 3), 21);
  EXPECT_EQ(PixelAt(t, 7, 0), 0x00010203u);
  EXPECT_EQ(PixelAt(t, 14, 0), 0x00010203u);
  EXPECT_EQ(PixelAt(t, 4, 0), 0u);

  // The smooth form is the shared smoothed text, character by character.
  CAlphaSurface smooth;
  ASSERT_TRUE(smooth.Create(20, 12, 0));
  smooth.Fill(0, 0, 0, 0);
  EXPECT_EQ(smooth.DrawStringPlainRgb(2, 1, 255, 255, 255, &font, 8, "#", true), 4);
  std::vector<uint8_t> ref(20 * 12 * 4, 0);
  engine::DrawContext dc{engine::PixelPlane{ref.data(), 20, 12, 80}, engine::DrawContext::Kind::kColor32, &font,
                         0xFFFFFF};
  engine::DrawAntialiasedText(dc, 2, 1, "#", 1);
  // The whole buffer is compared, fourth bytes included, so the surface's smoothed text must match
  // the engine's to the byte.
  EXPECT_EQ(std::memcmp(ref.data(), smooth.m_bits, ref.size()), 0);

  // Nothing drawn on an 8-bit surface; the advance still counted.
  uint8_t palette[1024] = {};
  CAlphaSurface p;
  ASSERT_TRUE(p.Create8(8, 8, palette));
  EXPECT_EQ(p.DrawString(0, 0, 0xFFFFFF, 0, &font, 8, "ab", true), 8);
  EXPECT_EQ(p.ColorPlane().Row(0)[0], 0);
}

// Antialiased text with the box font (height 4, so 8 at twice the size):
// '.' inks one of a block's four sub-pixels, 'L' three, '#' whole blocks.
TEST_F(AlphaSurfaceTest, AntialiasedTextCoverageTable) {
  struct Case {
    const char* text;
    // x, y is where the text is drawn; px, py is the pixel whose alpha is checked.
    int32_t x, y;
    int32_t px, py;
    uint8_t alpha;
  };
  // Alpha does not grow in proportion to the ink: one, two, three and four sub-pixels give 128,
  // 170, 212 and 255. The '#' is 5 sub-pixels wide at this size, so its third column is half inked
  // and gets 170.
  const Case cases[] = {
      {".", 1, 1, 1, 1, 128}, {"L", 2, 1, 2, 1, 212}, {"#", 0, 0, 0, 0, 255}, {"#", 0, 0, 2, 3, 170},
  };
  BoxFont font(4);
  const uint32_t colour = MakeColorRef(10, 20, 30);
  for (const Case& c : cases) {
    CAlphaSurface s;
    ASSERT_TRUE(s.Create(8, 8, 0));
    ASSERT_TRUE(s.AllocAlphaPlane(8, 8, false));
    s.Fill(7, 7, 7, 7);  // pixels without ink keep this
    EXPECT_EQ(s.DrawStringAntialiased(c.x, c.y, colour, 0, &font, 4, c.text, false), 2) << c.text;
    EXPECT_EQ(AlphaAt(s, c.px, c.py), c.alpha) << c.text;
    // Inked pixels take the text colour unmixed, with the coverage as fourth byte and plane value;
    // nothing of the sevens beneath remains.
    EXPECT_EQ(PixelAt(s, c.px, c.py), (uint32_t{c.alpha} << 24) | 0x000A141Eu) << c.text;
    EXPECT_EQ(PixelAt(s, 7, 7), 0x07070707u) << c.text;
    EXPECT_EQ(AlphaAt(s, 7, 7), 7) << c.text;
  }
}

TEST_F(AlphaSurfaceTest, AntialiasedShadowAndTheUntouchedLastRow) {
  BoxFont font(4);
  CAlphaSurface s;
  ASSERT_TRUE(s.Create(8, 8, 0));
  // With the last argument true the plane is expected to start as zeros: the check at (2, 2)
  // relies on it, since no Fill comes before the drawing.
  ASSERT_TRUE(s.AllocAlphaPlane(8, 8, true));
  s.DrawStringAntialiased(1, 1, MakeColorRef(10, 20, 30), MakeColorRef(1, 2, 3), &font, 4, "L", true);
  EXPECT_EQ(AlphaAt(s, 1, 1), 212);
  EXPECT_EQ(AlphaAt(s, 3, 3), 128) << "two rows down, two columns right";
  EXPECT_EQ(PixelAt(s, 3, 3), 0x80010203u);
  EXPECT_EQ(AlphaAt(s, 2, 2), 0);
  // Text wins over its own shadow; shadows off the surface are dropped.
  CAlphaSurface b;
  ASSERT_TRUE(b.Create(8, 8, 0));
  ASSERT_TRUE(b.AllocAlphaPlane(8, 8, true));
  // The text covers columns 5 to 7 and rows 0 to 3. Its shadow starts two further right and down,
  // so column 7 is all of it that is on the surface: rows 2 and 3 there keep the text's 170, rows
  // 4 and 5 get the shadow's 128.
  b.DrawStringAntialiased(5, 0, 0xFFFFFF, MakeColorRef(1, 1, 1), &font, 4, "#", true);
  for (int y = 0; y < 4; ++y)
    for (int x = 5; x < 8; ++x) EXPECT_EQ(AlphaAt(b, x, y), x < 7 ? 255 : 170) << x << "," << y;
  EXPECT_EQ(AlphaAt(b, 7, 5), 128);
  EXPECT_EQ(AlphaAt(b, 7, 4), 128);
  EXPECT_EQ(AlphaAt(b, 6, 5), 0);

  // A box that reaches the bottom: every row is written but the last.
  CAlphaSurface c;
  ASSERT_TRUE(c.Create(6, 4, 0));
  ASSERT_TRUE(c.AllocAlphaPlane(6, 4, false));
  c.Fill(7, 7, 7, 7);
  // The four-row box fills the four-row surface exactly. In the coverage table the same glyph row
  // is written, because that surface goes on below it.
  c.DrawStringAntialiased(0, 0, 0xFFFFFF, 0, &font, 4, "#", false);
  EXPECT_EQ(AlphaAt(c, 0, 2), 255);
  EXPECT_EQ(AlphaAt(c, 0, 3), 7);
  EXPECT_EQ(PixelAt(c, 1, 3), 0x07070707u);

  // Without an alpha plane nothing is drawn and the result is 0.
  CAlphaSurface none;
  ASSERT_TRUE(none.Create(8, 8, 0));
  // The result is 0 and not the width of the text, unlike DrawString on an 8-bit surface, which
  // still counts the advance.
  EXPECT_EQ(none.DrawStringAntialiased(0, 0, 0xFFFFFF, 0, &font, 4, "#", false), 0);
  EXPECT_EQ(PixelAt(none, 0, 0), 0u);
}

TEST_F(AlphaSurfaceTest, AntialiasedTextKeepsItsBuffersAndHalvesMeasuredAdvances) {
  BoxFont font(4), tall(8);
  CAlphaSurface s;
  ASSERT_TRUE(s.Create(32, 12, 0));
  ASSERT_TRUE(s.AllocAlphaPlane(32, 12, true));
  // Japanese: each character half the cell.
  EXPECT_EQ(s.DrawStringAntialiased(0, 0, 0xFFFFFF, 0, &font, 6, "..", false), 6);
  EXPECT_EQ(AlphaAt(s, 3, 0), 128);
  // The work plane is clean again for the next text: only its own glyphs.
  s.Fill(0, 0, 0, 0);
  EXPECT_EQ(s.DrawStringAntialiased(0, 4, 0xFFFFFF, 0, &font, 6, ".", false), 3);
  EXPECT_EQ(AlphaAt(s, 0, 0), 0);
  EXPECT_EQ(AlphaAt(s, 3, 0), 0);
  EXPECT_EQ(AlphaAt(s, 0, 4), 128);
  // Another height: the double-size font is made again (8 -> 16 high, '#'
  // nine sub-pixels wide).
  s.Fill(0, 0, 0, 0);
  s.DrawStringAntialiased(0, 0, 0xFFFFFF, 0, &tall, 8, "#", false);
  // Nine sub-pixels make four full columns and a half one, hence 255 in column 3 and 170 in column
  // 4. Rows 0 to 7 are inked and row 8 is clear.
  EXPECT_EQ(AlphaAt(s, 3, 7), 255);
  EXPECT_EQ(AlphaAt(s, 4, 7), 170);
  EXPECT_EQ(AlphaAt(s, 0, 8), 0);
  // English measures on the double-size font and halves it: '.' of the
  // 8-high double font measures 5, halved 2.
  ctx_.language = 1;
  s.Fill(0, 0, 0, 0);
  // The halving is done per character: 5 / 2 = 2, twice, is 4. Halving the measured total of 10
  // would give 5.
  EXPECT_EQ(s.DrawStringAntialiased(0, 0, 0xFFFFFF, 0, &font, 6, "..", false), 2 * ((8 / 2 + 1) / 2));
  EXPECT_EQ(AlphaAt(s, 2, 0), 128);
  ctx_.language = 4;
  EXPECT_EQ(s.DrawStringAntialiased(0, 0, 0xFFFFFF, 0, &font, 6, "..", false), 0);
}

TEST_F(AlphaSurfaceTest, RecreatingWithAnotherSizeRemakesTheTextBuffer) {
  BoxFont font(4);
  CAlphaSurface s;
  ASSERT_TRUE(s.Create(4, 4, 0));
  // The plane is larger than the 4 x 4 surface on purpose: it still serves after the surface is
  // created again at 16 x 16, so the text buffer is what has to change size. The second text at
  // (12, 12) would lie outside a buffer kept from the first.
  ASSERT_TRUE(s.AllocAlphaPlane(16, 16, true));
  s.DrawStringAntialiased(0, 0, 0xFFFFFF, 0, &font, 4, ".", false);
  ASSERT_TRUE(s.Create(16, 16, 0));
  EXPECT_EQ(s.DrawStringAntialiased(12, 12, 0xFFFFFF, 0, &font, 4, ".", false), 2);
  EXPECT_EQ(AlphaAt(s, 12, 12), 128);
}

}  // namespace
}  // namespace branch2
