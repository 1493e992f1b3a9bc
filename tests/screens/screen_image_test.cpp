// Screen-image files: the numbered names, the overlay's weights and place,
// and the BMP layout, byte by byte and as ImageMagick reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "fixtures/temp_folder.h"
#include "fixtures/tools.h"
#include "graphics/surface.h"
#include "screens/screen_image.h"
#include "screens/screen_save_dialog.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The name is cut to one byte less than its field. strncpy fills the space after a shorter prefix
// with zeros, so the short prefixes used here end inside the copied part.
ScreenImageRequest Request(const char* prefix, uint32_t digits, bool hex) {
  ScreenImageRequest r;
  std::strncpy(r.name, prefix, sizeof r.name - 1);
  r.digits = digits;
  r.hex = hex ? 1 : 0;
  return r;
}

// Calls pixel once for each place, row by row from the top. It is a plain function pointer, so
// only lambdas that capture nothing fit. Values read 0x00RRGGBB, and memcpy moves the four bytes
// without asking for an aligned pointer.
std::unique_ptr<CSurface> Surface(int32_t w, int32_t h, uint32_t (*pixel)(int32_t, int32_t)) {
  auto s = std::make_unique<CSurface>();
  EXPECT_TRUE(s->Create(w, h, 0));
  PixelPlane p = s->ColorPlane();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = pixel(x, y);
      std::memcpy(p.At32(x, y), &v, 4);
    }
  return s;
}

uint32_t PixelOf(const CSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v;
}

// A file written at `seconds` past a fixed time an hour ago.
void Touch(const fs::path& p, int seconds) {
  // Being static, the base is taken once, at the first call. Two calls with the same seconds
  // therefore give exactly equal times, which the tie tests need.
  static const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // The temporary stream closes at the end of this statement, so the write is finished before the
  // time is set and cannot move it afterwards.
  std::ofstream(p) << "x";
  fs::last_write_time(p, base + std::chrono::seconds(seconds));
}

TEST(ScreenImageNames, NumbersDigitsAndTheirCaps) {
  // The digit count is capped as well as the number: 12 decimal digits become 9, and 8 hex digits
  // become 7, which is why 0xABC prints as 0000abc. Zero digits still print one 0. A number above
  // the maximum, such as 1000 with three digits or 7 with none, comes out as 0.
  struct Case {
    uint32_t digits;
    bool hex;
    uint32_t max;
    uint64_t number;
    const char* name;
  } cases[] = {
      {3, false, 999, 0, "f/shot000.bmp"},     {3, false, 999, 42, "f/shot042.bmp"},
      {3, false, 999, 1000, "f/shot000.bmp"},  {2, true, 255, 10, "f/shot0a.bmp"},
      {2, true, 255, 255, "f/shotff.bmp"},     {0, false, 0, 0, "f/shot0.bmp"},
      {0, true, 0, 7, "f/shot0.bmp"},          {12, false, 999999999, 5, "f/shot000000005.bmp"},
      {8, true, 0x0FFFFFFF, 0xABC, "f/shot0000abc.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenImageRequest r = Request("shot", c.digits, c.hex);
    EXPECT_EQ(MaxFileNumber(c.digits, c.hex), c.max);
    EXPECT_EQ(MakeNumberedName("f/", r, c.number), c.name);
  }
}

TEST(ScreenImageNames, FirstFreeThenTheOldestLowestAmongEqualTimes) {
  fixtures::TempFolder t("vn_names");
  const std::string folder = WithSlash(TextOfPath(t.path()));
  const ScreenImageRequest r = Request("shot", 3, false);
  // In an empty folder number 0 is free, so counting starts there and not at 1.
  EXPECT_EQ(ChooseNumberedName(folder, r), folder + "shot000.bmp");
  for (int i = 0; i < 3; ++i) Touch(t.path() / ("shot00" + std::to_string(i) + ".bmp"), 100);
  // Numbers 0 to 2 exist with the same time, so the choice falls on the first gap, 3. Age plays no
  // part while a number is free.
  EXPECT_EQ(ChooseNumberedName(folder, r), folder + "shot003.bmp");
  EXPECT_EQ(FindOldestNumberedName(folder, r), folder + "shot000.bmp") << "equal times: the lowest number";

  // All 1000 taken: the oldest.
  for (int i = 0; i < 1000; ++i) Touch(t.path() / MakeNumberedName("", r, static_cast<uint64_t>(i)), 200 - (i == 417));
  // The loop also touched the first three files again: all stand at 200 seconds but 417, which
  // stands at 199. That one second alone decides the choice.
  EXPECT_EQ(ChooseNumberedName(folder, r), folder + "shot417.bmp");

  // One hex digit allows just 16 names, h0 to hf, so the full case is reached with few files.
  const ScreenImageRequest h = Request("h", 1, true);
  for (int i = 0; i < 16; ++i) Touch(t.path() / MakeNumberedName("", h, static_cast<uint64_t>(i)), 50);
  // The e file is touched before the c file, so a choice by order of writing would fail the tie
  // check below.
  Touch(t.path() / "he.bmp", 10);
  Touch(t.path() / "hc.bmp", 10);
  EXPECT_EQ(FindFreeNumberedName(folder, h), "") << "all 16 taken";
  EXPECT_EQ(ChooseNumberedName(folder, h), folder + "hc.bmp") << "the oldest, c before e at the same time";
  EXPECT_EQ(FindOldestNumberedName(folder, Request("none", 2, false)), "");
}

TEST(ScreenImageOverlay, WeightsAsTheTableHasThem) {
  // The rows fit d + (o - d) * m / 256, rounded up. For 200 under 100 at 255 that is 200 - 99.6 =
  // 100.4, so 101. Weight 0 keeps the picture's byte, but 255 does not fully replace it: 255 under
  // 0 leaves 1.
  struct Case {
    uint8_t d, o, m, out;
  } cases[] = {
      {0, 255, 128, 128}, {255, 0, 128, 128}, {0, 1, 128, 1},   {1, 0, 128, 1},    {100, 200, 255, 200},
      {200, 100, 255, 101}, {255, 0, 255, 1}, {37, 200, 0, 37}, {200, 37, 0, 200}, {0, 0, 255, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WeighByte(c.d, c.o, c.m), c.out) << int(c.d) << " under " << int(c.o) << " at " << int(c.m);
}

TEST(ScreenImageOverlay, PlacedInTheLowerCornersAndCutToThePicture) {
  auto picture = Surface(640, 480, [](int32_t, int32_t) { return 0x00102030u; });
  auto overlay = Surface(100, 20, [](int32_t, int32_t) { return 0x00FFFFFFu; });
  auto at = [](plat::Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  // The flag picks the right corner: 640 - 100 = 540 across and 480 - 20 = 460 down. The left
  // corner keeps the same height, and without an overlay the place is the origin.
  EXPECT_EQ(at(OverlayPosition(picture.get(), true, overlay.get())), "540,460");
  EXPECT_EQ(at(OverlayPosition(picture.get(), false, overlay.get())), "0,460");
  EXPECT_EQ(at(OverlayPosition(picture.get(), true, nullptr)), "0,0");

  // Without weights black is transparent.
  auto spotted = Surface(4, 2, [](int32_t x, int32_t) { return x % 2 ? 0u : 0x00AABBCCu; });
  auto small = Surface(6, 3, [](int32_t, int32_t) { return 0x00010203u; });
  // The 4 by 2 overlay lands at (2, 1) in the 6 by 3 picture. Picture column 2 is overlay column
  // 0, which is coloured, column 3 is a black one that lets the picture through, and column 1 lies
  // outside the overlay.
  auto c = ComposeOverlay(small.get(), OverlayPosition(small.get(), true, spotted.get()), spotted.get(), nullptr);
  ASSERT_TRUE(c);
  EXPECT_EQ(PixelOf(*c, 2, 1), 0x00AABBCCu);
  EXPECT_EQ(PixelOf(*c, 3, 1), 0x00010203u);
  EXPECT_EQ(PixelOf(*c, 1, 1), 0x00010203u);
  EXPECT_EQ(PixelOf(*small, 2, 1), 0x00010203u) << "the picture itself is left alone";

  // An overlay larger than the picture is cut on every side; a weight image
  // smaller than the overlay weighs the rest 0.
  auto big = Surface(10, 5, [](int32_t, int32_t) { return 0x00FFFFFFu; });
  auto weights = Surface(6, 5, [](int32_t, int32_t) { return 0x00808080u; });
  // The weights cover overlay columns 0 to 5, which are picture columns -4 to 1 after the shift.
  // From picture column 2 on there is no weight and the picture stays.
  c = ComposeOverlay(small.get(), OverlayPosition(small.get(), true, big.get()), big.get(), weights.get());
  ASSERT_TRUE(c);
  // The overlay starts at (-4, -2): picture column x is overlay column x + 4.
  EXPECT_EQ(PixelOf(*c, 0, 0), 0x00808181u) << "weights 128 over white";
  // Each byte is weighed by itself: 1 under 255 at 128 gives 128, 2 gives 128.5 and rounds up to
  // 129, and 3 gives 129. Hence the bytes 80, 81, 81.
  EXPECT_EQ(PixelOf(*c, 1, 2), 0x00808181u);
  EXPECT_EQ(PixelOf(*c, 2, 0), 0x00010203u) << "past the weight image's right edge";
  // A missing picture gives no result, while a missing overlay still gives a surface that holds
  // the picture.
  EXPECT_FALSE(ComposeOverlay(nullptr, {0, 0}, big.get(), nullptr));
  c = ComposeOverlay(small.get(), {0, 0}, nullptr, nullptr);
  ASSERT_TRUE(c);
  EXPECT_EQ(PixelOf(*c, 5, 2), 0x00010203u);
}

TEST(ScreenImageBmp, LayoutByteByByte) {
  auto one = Surface(1, 2, [](int32_t, int32_t y) { return y ? 0x00445566u : 0x00112233u; });
  std::vector<uint8_t> f = EncodeBmpFile(*one);
  // A row of one pixel takes 3 bytes and is padded to 4, so the pixel data is 8 bytes and the file
  // 54 + 8 = 62. Pixels are stored blue, green, red.
  const std::vector<uint8_t> expected = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                    // file header
      40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,  //
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // resolutions, colours
      0x66, 0x55, 0x44, 0, 0x33, 0x22, 0x11, 0,                          // bottom row first, padded
  };
  EXPECT_EQ(f, expected);
  auto screen = Surface(640, 480, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 7 + y * 640); });
  f = EncodeBmpFile(*screen);
  // A row of 640 pixels is 1920 bytes, already a multiple of 4, so nothing is padded: 54 + 1920 *
  // 480 = 921654.
  ASSERT_EQ(f.size(), 921654u);
  EXPECT_EQ(f[54 + 1920 * 479], static_cast<uint8_t>(0)) << "the last row of the file is the top row";
  // The first pixel byte is the blue of the bottom left pixel, the low byte of 479 * 640 = 306560,
  // which is 128.
  EXPECT_EQ(f[54], static_cast<uint8_t>(479 * 640));
}

TEST(ScreenImageBmp, ImageMagickReadsTheSamePixels) {
  fixtures::TempFolder t("vn_bmp");
  // Red, green and blue rise by 1, 3 and 5 a column and only red rises by row, with no carry
  // between them, so swapped channels or flipped rows would show. Five pixels make 15 bytes, so
  // each row also needs padding.
  auto s = Surface(5, 3, [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x00102030 + x * 0x010305 + y * 0x200000); });
  const fs::path bmp = t.path() / "sub" / "a.bmp", raw = t.path() / "a.rgb";
  ASSERT_TRUE(WriteBmpFile(bmp, *s)) << "the folder is made";
  // The rgb: output is bare bytes, three a pixel from the top row down, without a header, so it
  // can be indexed directly below.
  ASSERT_TRUE(fixtures::RunTool({"convert", bmp.string(), "-depth", "8", "rgb:" + raw.string()}));
  std::vector<uint8_t> rgb = fixtures::ReadFile(raw);
  ASSERT_EQ(rgb.size(), 5u * 3 * 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const uint32_t v = PixelOf(*s, x, y);
      const uint8_t* p = &rgb[static_cast<size_t>(y * 5 + x) * 3];
      EXPECT_EQ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2], v & 0xFFFFFF) << x << "," << y;
    }
  // The path uses the finished BMP as a folder. None can be made there, and the writer must report
  // that by returning false.
  EXPECT_FALSE(WriteBmpFile(bmp / "b.bmp", *s)) << "a file where the folder would be";
}

TEST(ScreenImageWallpaper, StyleByTheLettersHeld) {
  using S = plat::WallpaperStyle;
  // C and N both mean centred and may be held together. T or S counts only alone: a mix such as T
  // with S, or C with T, keeps the style as it is, and so does holding nothing.
  struct Case {
    bool c, n, t, s;
    S style;
  } cases[] = {
      {true, false, false, false, S::kCentred}, {false, true, false, false, S::kCentred},
      {true, true, false, false, S::kCentred},  {false, false, true, false, S::kTiled},
      {false, false, false, true, S::kStretched}, {false, false, true, true, S::kKeep},
      {true, false, true, false, S::kKeep},     {false, false, false, false, S::kKeep},
  };
  for (const Case& k : cases)
    EXPECT_EQ(WallpaperStyleFor(k.c, k.n, k.t, k.s), k.style) << k.c << k.n << k.t << k.s;
}

}  // namespace
}  // namespace engine
