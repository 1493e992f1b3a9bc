// Cursor files read from memory: static and animated ones from our writer,
// and malformed ones refused without reading outside the data.
#include <gtest/gtest.h>

#include "fixtures/cursor_writer.h"
#include "windows/cursor_file.h"

namespace engine {
namespace {

// The picture first shown.
bool Parse(const fixtures::Bytes& b, CursorPicture& out) {
  // Goes through the first step, not frames[0], so a sequence that starts elsewhere counts. at()
  // throws if a parse succeeds with no step, which fails the test.
  CursorFrames all;
  if (!ParseCursorFile(b.data(), b.size(), all)) return false;
  out = all.frames.at(static_cast<size_t>(all.steps.at(0).frame));
  return true;
}

TEST(CursorFileTest, StaticCursorKeepsItsPixelsAndHotSpot) {
  fixtures::Cursor c = fixtures::FramedCursor(32, 32, 0x00FF8000, 5, 7);
  // Index 3 x 32 + 4 is row 3, column 4. Being off centre, it makes the whole-picture comparison
  // below catch flipped rows as well as lost alpha.
  c.argb[3 * 32 + 4] = 0x80112233;  // a half-transparent pixel
  CursorPicture pic;
  ASSERT_TRUE(Parse(fixtures::CursorFile(c), pic));
  EXPECT_EQ(pic.width, 32);
  EXPECT_EQ(pic.height, 32);
  EXPECT_EQ(pic.hot.x, 5);
  EXPECT_EQ(pic.hot.y, 7);
  EXPECT_EQ(pic.argb, c.argb);
}

TEST(CursorFileTest, MonochromeCursorTakesItsMask) {
  // Width and height differ so that a swap shows, and the hot spot's y of 23 is the last of the 24
  // rows.
  fixtures::Cursor c = fixtures::FramedCursor(16, 24, 0x00FFFFFF, 0, 23);
  c.bits = 1;
  // Black inside the shape must come out opaque and not be taken for the masked corner, whose
  // alpha is 0.
  c.argb[5 * 16 + 5] = 0xFF000000;  // a black pixel inside
  CursorPicture pic;
  ASSERT_TRUE(Parse(fixtures::CursorFile(c), pic));
  EXPECT_EQ(pic.width, 16);
  EXPECT_EQ(pic.height, 24);
  EXPECT_EQ(pic.hot.y, 23);
  EXPECT_EQ(pic.argb[0] >> 24, 0u) << "masked: transparent";
  EXPECT_EQ(pic.argb[3 * 16 + 3], 0xFFFFFFFFu);
  EXPECT_EQ(pic.argb[5 * 16 + 5], 0xFF000000u);
}

TEST(CursorFileTest, AnimatedCursorShowsItsFirstFrame) {
  fixtures::Bytes red = fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0xFF0000, 1, 2));
  fixtures::Bytes blue = fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0x0000FF, 3, 4));
  CursorPicture pic;
  ASSERT_TRUE(Parse(fixtures::AnimatedCursorFile({red, blue}), pic));
  EXPECT_EQ(pic.argb[10 * 32 + 10], 0xFFFF0000u);
  EXPECT_EQ(pic.hot.x, 1);
  // With a sequence, the first step's frame.
  ASSERT_TRUE(Parse(fixtures::AnimatedCursorFile({red, blue}, {1, 0}), pic));
  EXPECT_EQ(pic.argb[10 * 32 + 10], 0xFF0000FFu);
  EXPECT_EQ(pic.hot.y, 4);
}

TEST(CursorFileTest, AnimatedCursorStepsAndTimes) {
  fixtures::Bytes red = fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0xFF0000, 1, 2));
  fixtures::Bytes blue = fixtures::CursorFile(fixtures::FramedCursor(16, 16, 0x0000FF, 3, 4));
  struct {
    const char* what;
    // Rates count sixtieths of a second: 6 gives 6 x 1000 / 60 = 100 ms, 30 gives 500 and 3 gives
    // 50. A step without a rate gets the header's 167 ms.
    std::vector<uint32_t> sequence, rates;
    std::vector<plat::CursorStep> steps;
  } cases[] = {
      {"every frame in turn at the header's rate", {}, {}, {{0, 167}, {1, 167}}},
      {"the sequence", {1, 0, 1}, {}, {{1, 167}, {0, 167}, {1, 167}}},
      {"each step's own rate", {0, 1}, {6, 30}, {{0, 100}, {1, 500}}},
      {"rates without a sequence; missing ones take the header's", {}, {3}, {{0, 50}, {1, 167}}},
  };
  for (const auto& c : cases) {
    fixtures::Bytes file = fixtures::AnimatedCursorFile({red, blue}, c.sequence, c.rates);
    CursorFrames got;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), got)) << c.what;
    // Still two when the sequence {1, 0, 1} makes three steps: steps name frames by index, and
    // frames are not copied for them.
    ASSERT_EQ(got.frames.size(), 2u) << c.what;
    EXPECT_EQ(got.frames[1].width, 16) << c.what;
    EXPECT_EQ(got.frames[1].hot.x, 3) << c.what;
    ASSERT_EQ(got.steps.size(), c.steps.size()) << c.what;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(got.steps[i].frame, c.steps[i].frame) << c.what << " step " << i;
      EXPECT_EQ(got.steps[i].ms, c.steps[i].ms) << c.what << " step " << i;
    }
  }
  // A static cursor is one step shown for good.
  CursorFrames still;
  ASSERT_TRUE(ParseCursorFile(red.data(), red.size(), still));
  ASSERT_EQ(still.steps.size(), 1u);
  EXPECT_EQ(still.steps[0].ms, 0u);
  // A step naming a frame the file lacks, and a frame that is not a cursor.
  fixtures::Bytes past = fixtures::AnimatedCursorFile({red, blue}, {0, 2});
  CursorFrames got;
  // Frames are numbered 0 and 1, so 2 is one past the end. The whole file is refused although its
  // first step is good.
  EXPECT_FALSE(ParseCursorFile(past.data(), past.size(), got));
  // 30 bytes hold the 6-byte file header, the 16-byte entry and only 8 bytes of the bitmap header.
  fixtures::Bytes broken_frame(blue.begin(), blue.begin() + 30);
  fixtures::Bytes with_broken = fixtures::AnimatedCursorFile({red, broken_frame});
  EXPECT_FALSE(ParseCursorFile(with_broken.data(), with_broken.size(), got));
}

TEST(CursorFileTest, MalformedFilesAreRefused) {
  fixtures::Bytes good = fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0xFF, 0, 0));
  fixtures::Bytes ani = fixtures::AnimatedCursorFile({good});
  CursorPicture pic;
  // Every shorter prefix of both forms.
  for (size_t n = 0; n < good.size(); ++n) {
    fixtures::Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_FALSE(Parse(cut, pic)) << n;
  }
  // The longest prefix tried here lacks two bytes; the one lacking only the last byte is left out.
  for (size_t n = 0; n < ani.size() - 1; ++n) {
    fixtures::Bytes cut(ani.begin(), ani.begin() + static_cast<long>(n));
    EXPECT_FALSE(Parse(cut, pic)) << n;
  }
  // The entry holds the data's size at bytes 14 to 17 and its offset at 18 to 21; the bitmap
  // header starts at 22. A top byte of 0x7F puts either value above two billion. The stored height
  // covers picture and mask, 32 + 32 = 64, so an odd 63 cannot be halved.
  struct Edit {
    const char* what;
    size_t at;
    uint8_t value;
  } edits[] = {
      {"reserved word", 0, 1},       {"type 3", 2, 3},           {"no entries", 4, 0},
      {"offset past the end", 21, 0x7F}, {"size past the end", 17, 0x7F}, {"odd height", 22 + 8, 63},
      {"zero width", 22 + 4, 0},     {"compressed", 22 + 16, 1}, {"bit count 7", 22 + 14, 7},
  };
  for (const Edit& e : edits) {
    fixtures::Bytes b = good;
    b[e.at] = e.value;
    EXPECT_FALSE(Parse(b, pic)) << e.what;
  }
  // An animated file whose frames are not cursor files, and one without a header.
  fixtures::Bytes raw = ani;
  // 8 bytes of RIFF tag and size, 4 of form type, 8 of chunk tag and size, then 32 into the
  // header. Zero clears the bit that says the frames are cursor files.
  raw[8 + 4 + 8 + 32] = 0;  // the "anih" flags
  EXPECT_FALSE(Parse(raw, pic));
  fixtures::Bytes no_header = ani;
  // Byte 12 is the first letter of "anih", so the header chunk goes unrecognised.
  no_header[12] = 'x';
  EXPECT_FALSE(Parse(no_header, pic));
  CursorFrames none;
  EXPECT_FALSE(ParseCursorFile(nullptr, 10, none));
}

}  // namespace
}  // namespace engine
