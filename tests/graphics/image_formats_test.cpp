/*
 * Checks the picture decoders from both sides: pictures written by the fixture encoders must come
 * back pixel for pixel, and streams put together by hand must give results worked out on paper.
 * Run-length decoding is repeated with each set of pixel routines the machine offers, and they all
 * have to agree with the plain one. Most tests first decode into a raw image and then go through
 * the decoder class, which adds what a surface needs, such as the transparency mask, the alpha
 * plane and the parts. Damaged input must be refused, except that full-colour data that stops
 * early or runs too long still gives a picture.
 */
#include "graphics/image_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/image_writer.h"
#include "graphics/image_decoder.h"
#include "surface_checks.h"

namespace engine {
namespace {

using fixtures::Coding;
using fixtures::ImageBytes;
using fixtures::Picture;
using testing::MaskBit;
using testing::PixelAt;

// The plain routines come first and are always there. The SSE2 and AVX2 getters may return null,
// and those are left out.
std::vector<const PixelKernels*> AllTables() {
  std::vector<const PixelKernels*> out{&PlainKernels()};
  for (const PixelKernels* k : {Sse2Kernels(), Avx2Kernels()})
    if (k) out.push_back(k);
  return out;
}

uint32_t PixelOf(const DecodedImage& im, int32_t x, int32_t y) {
  uint32_t v;
  // Copied byte by byte into the integer, so the row start needs no particular alignment. Rows are
  // `stride` bytes apart, which can be more than the width.
  std::memcpy(&v, im.pixels.get() + y * im.stride + x * 4, 4);
  return v;
}

struct Shape {
  const char* name;
  Picture picture;
};

// The sizes run from a single pixel over odd widths such as 7, 13, 33 and 61 to a full screen, so
// row padding and the remainders of wide copies are met. The top byte of a pixel is its alpha:
// 0x80123456 is colour 0x123456 with alpha 0x80.
std::vector<Shape> Shapes() {
  return {
      {"1x1", fixtures::FlatPicture(1, 1, 0x80123456u)},
      {"flat 7x3", fixtures::FlatPicture(7, 3, 0xFF00FF00u)},
      {"black 5x5", fixtures::FlatPicture(5, 5, 0)},
      {"gradient 13x9", fixtures::GradientPicture(13, 9)},
      {"gradient 1x17", fixtures::GradientPicture(1, 17)},
      {"gradient 33x2", fixtures::GradientPicture(33, 2)},
      {"photo 61x47", fixtures::PhotoLikePicture(61, 47)},
      {"photo 640x480", fixtures::PhotoLikePicture(640, 480, 9)},
  };
}

TEST(ImageFormats, HeaderKinds) {
  // The magic is stored with every bit inverted, so the helper inverts the readable letters.
  auto magic = [](const char* m) {
    ImageBytes b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(~m[i]));
    return b;
  };
  EXPECT_EQ(ReadHeaderKind(magic("256G")), kHeader256Colour);
  EXPECT_EQ(ReadHeaderKind(magic("FULL")), kHeaderFullColour);
  EXPECT_EQ(ReadHeaderKind(magic("HIGH")), kHeaderOther);
  EXPECT_EQ(ReadHeaderKind(ImageBytes{'2', '5', '6', 'G'}), kHeaderOther);  // not complemented
  // 0xCD is the inverted '2', the right first byte, but one byte is too short for a magic.
  EXPECT_EQ(ReadHeaderKind(ImageBytes{0xCD}), kHeaderOther);
}

TEST(ImageFormats, Format2RoundTrips) {
  // Negative numbers are included to show that the fields keep their sign from the file to the
  // surface.
  const std::vector<ImagePart> parts = {{1, 2, 3, 4, 5, 6}, {-7, 8, -9, 10, 11, -12}};
  for (const Shape& s : Shapes())
    for (bool alpha : {false, true})
      for (Coding coding : {Coding::kLiterals, Coding::kGreedy}) {
        SCOPED_TRACE(std::string(s.name) + (alpha ? " alpha" : "") + (coding == Coding::kGreedy ? " greedy" : ""));
        ImageBytes file = fixtures::EncodeFormat2(s.picture, alpha, alpha ? &parts : nullptr, coding);
        for (const PixelKernels* k : AllTables()) {
          DecodedImage im;
          ASSERT_TRUE(DecodeFormat2(file, im, *k));
          ASSERT_EQ(im.width, s.picture.width);
          for (int32_t y = 0; y < im.height; ++y)
            for (int32_t x = 0; x < im.width; ++x) {
              // The colour plane comes back with a zero top byte; the alpha is checked apart, in
              // its own plane with one byte per pixel.
              ASSERT_EQ(PixelOf(im, x, y), s.picture.At(x, y) & 0xFFFFFF) << x << "," << y;
              if (alpha) {
                ASSERT_EQ(im.alpha[y * im.width + x], s.picture.At(x, y) >> 24);
              }
            }
          EXPECT_EQ(im.transparency, alpha ? DecodedImage::Transparency::kAlphaPlane : DecodedImage::Transparency::kOpaque);
          // This is an index and not a count: two parts give 1. Without a table it is 0.
          EXPECT_EQ(im.last_part_index, alpha ? 1 : 0);
        }
        std::unique_ptr<CSurface> surface = CImageDecoder().ReadAny(file);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->m_alphaMode, alpha ? 1 : 0);
        if (alpha) {
          EXPECT_EQ(surface->m_parts[1].dest_x, -7);
          EXPECT_EQ(surface->m_parts[1].height, -12);
          EXPECT_EQ(surface->m_alphaPlane[0], s.picture.At(0, 0) >> 24);
        } else {
          // Format 2 without alpha has no transparent colour, unlike the two format 1 kinds, where
          // black is clear.
          EXPECT_FALSE(MaskBit(*surface, 0, 0));  // wholly opaque, black pixels included
        }
      }
}

TEST(ImageFormats, FullColourRoundTrips) {
  for (const Shape& s : Shapes())
    for (Coding coding : {Coding::kLiterals, Coding::kGreedy}) {
      SCOPED_TRACE(std::string(s.name) + (coding == Coding::kGreedy ? " greedy" : ""));
      ImageBytes file = fixtures::EncodeFull(s.picture, coding);
      DecodedImage im;
      ASSERT_TRUE(DecodeFullColour(file, im));
      for (int32_t y = 0; y < im.height; ++y)
        for (int32_t x = 0; x < im.width; ++x) ASSERT_EQ(PixelOf(im, x, y), s.picture.At(x, y) & 0xFFFFFF);
      std::unique_ptr<CSurface> surface = CImageDecoder().ReadAny(file);
      ASSERT_TRUE(surface);
      EXPECT_EQ(MaskBit(*surface, 0, 0), (s.picture.At(0, 0) & 0xFFFFFF) == 0);  // black is transparent
      // The last pixel of the first row would be wrong if the row padding were miscounted.
      EXPECT_EQ(PixelAt(*surface, s.picture.width - 1, 0), s.picture.At(s.picture.width - 1, 0) & 0xFFFFFF);
    }
}

TEST(ImageFormats, IndexedRoundTrips) {
  for (const Shape& s : Shapes())
    for (Coding coding : {Coding::kLiterals, Coding::kGreedy}) {
      SCOPED_TRACE(std::string(s.name) + (coding == Coding::kGreedy ? " greedy" : ""));
      fixtures::IndexedPicture q = fixtures::QuantizedPicture(s.picture);
      ImageBytes file = fixtures::Encode256(q, coding);
      DecodedImage im;
      ASSERT_TRUE(Decode256Colour(file, im));
      // Rows of indices are padded to a multiple of four bytes: 7 pixels take 8 bytes, 13 take 16
      // and 61 take 64.
      EXPECT_EQ(im.stride, (s.picture.width + 3) / 4 * 4);
      for (int32_t y = 0; y < im.height; ++y)
        for (int32_t x = 0; x < im.width; ++x)
          ASSERT_EQ(im.pixels[y * im.stride + x], q.indices[y * q.width + x]) << x << "," << y;
      // 32 bits through the colour table, index 0 (black) transparent.
      std::unique_ptr<CSurface> surface = CImageDecoder().ReadAny(file);
      ASSERT_TRUE(surface);
      ASSERT_EQ(surface->m_bitsPerPixel, 32);
      uint8_t i0 = q.indices[0];
      // A colour table entry is four bytes, of which the first three form the pixel from its
      // lowest byte up; the fourth is left out.
      uint32_t want = q.palette[i0 * 4] | q.palette[i0 * 4 + 1] << 8 | q.palette[i0 * 4 + 2] << 16;
      EXPECT_EQ(PixelAt(*surface, 0, 0), want);
      EXPECT_EQ(MaskBit(*surface, 0, 0), i0 == 0);
      // The same file read without the colour table gives the bare indices in an 8-bit surface.
      std::unique_ptr<CSurface> indexed = CImageDecoder().Read256Colour(file);
      ASSERT_TRUE(indexed);
      EXPECT_EQ(indexed->m_bitsPerPixel, 8);
      EXPECT_EQ(indexed->m_bits[0], i0);
    }
}

TEST(ImageFormats, EveryBlackColourTableEntryIsTransparent) {
  std::array<uint8_t, 1024> palette{};
  // Entry i is green i, so entry 0 is black by itself and the next line makes entry 3 a second
  // black.
  for (int i = 0; i < 256; ++i) palette[i * 4 + 1] = static_cast<uint8_t>(i);  // green i
  palette[3 * 4 + 1] = 0;                                                      // 3 black too
  palette[7 * 4 + 3] = 0xFF;  // the fourth byte does not count: 7 stays visible
  fixtures::LzssStream s;
  // One pixel for each of the entries 0, 3, 7 and 1: the two blacks must be masked, the other two
  // not.
  for (uint8_t c : {0, 3, 7, 1}) s.Literal(c);
  ImageBytes file = fixtures::Image256(4, -1, palette, s.Finish());  // a negative height counts as 1
  std::unique_ptr<CSurface> surface = CImageDecoder().ReadFormat1(file);
  ASSERT_TRUE(surface);
  EXPECT_TRUE(MaskBit(*surface, 0, 0));
  EXPECT_TRUE(MaskBit(*surface, 1, 0));
  EXPECT_FALSE(MaskBit(*surface, 2, 0));
  // Green 7 is the second byte of the pixel, 0x0700, without the 0xFF of the entry's fourth byte.
  EXPECT_EQ(PixelAt(*surface, 2, 0), 0x00000700u);
  EXPECT_FALSE(MaskBit(*surface, 3, 0));
}

// The ring starts zeroed with its write position at 4078: references reach
// the zeros, and a reference longer than the rest of the picture is cut.
TEST(ImageFormats, LzssRingAndCutReferences) {
  std::array<uint8_t, 1024> palette{};
  fixtures::LzssStream s;
  // The first literals go to ring positions 4078 and 4079, which is why the reference below starts
  // at 4078.
  s.Literal(5);
  s.Literal(6);
  s.Reference(4078, 4);  // 5 6 5 6: overlapping its own output
  s.Reference(0, 3);     // zeros of the fresh ring
  s.Reference(4078, 18); // only 1 byte still fits
  DecodedImage im;
  ASSERT_TRUE(Decode256Colour(fixtures::Image256(10, 1, palette, s.Finish()), im));  // rows of 12
  const uint8_t want[12] = {5, 6, 5, 6, 5, 6, 0, 0, 0, 5, 0, 0};
  // Only the ten pixels are compared; the two padding bytes that fill the row to 12 are left out.
  EXPECT_EQ(std::memcmp(im.pixels.get(), want, 10), 0);
  // The data ends before the picture is full: a short read, no image.
  fixtures::LzssStream shorter;
  shorter.Literal(1);
  EXPECT_FALSE(Decode256Colour(fixtures::Image256(10, 1, palette, shorter.Finish()), im));
}

// Width 1: rows of 4 bytes (one pixel, one byte of padding), and the units
// of the stream run over the padding.
TEST(ImageFormats, FullColourOfWidthOneCoversThePadding) {
  fixtures::FullStream s;
  // Each row is 4 bytes and a unit is 3, so four units fill the 12 bytes of three rows. 0xAA, 0xBB
  // and 0xCC land in the padding, at bytes 3, 7 and 11, and must not show up in a pixel.
  s.Literal({{1, 2, 3}, {0xAA, 4, 5}, {6, 0xBB, 7}, {8, 9, 0xCC}});
  DecodedImage im;
  ASSERT_TRUE(DecodeFullColour(fixtures::ImageFull(1, 3, s.bytes), im));
  EXPECT_EQ(PixelOf(im, 0, 0), 0x00030201u);
  EXPECT_EQ(PixelOf(im, 0, 1), 0x00060504u);
  EXPECT_EQ(PixelOf(im, 0, 2), 0x00090807u);
}

TEST(ImageFormats, FullColourOpcodes) {
  // In this stream Copy takes the count first and the distance second, the other way round from
  // the format 2 stream below. Copy(3, 2) at pixel 5 reads pixels 3, 4 and then 5, which it has
  // just written.
  fixtures::FullStream s;
  s.Literal({{1, 1, 1}, {2, 2, 2}});
  s.Repeat(2);      // 2 2
  s.CopyOne(4);     // 1
  s.Copy(3, 2);     // 2 1 2: overlapping its own output
  s.Copy(1, 8);     // 1
  DecodedImage im;
  ASSERT_TRUE(DecodeFullColour(fixtures::ImageFull(10, 1, s.bytes), im));
  // The opcodes give nine pixels, 2 + 2 + 1 + 3 + 1, so the tenth is never written and stays
  // black.
  const uint8_t want[10] = {1, 2, 2, 2, 1, 2, 1, 2, 1, 0};
  // Multiplying by 0x010101 puts the same value in all three colour bytes.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelOf(im, x, 0), want[x] * 0x010101u) << x;
  // A stream that ends early: the rest is black, and the picture is kept.
  fixtures::FullStream cut;
  cut.Literal({{9, 9, 9}});
  cut.bytes.push_back(2);  // an opcode whose operands are missing
  ASSERT_TRUE(DecodeFullColour(fixtures::ImageFull(3, 2, cut.bytes), im));
  EXPECT_EQ(PixelOf(im, 0, 0), 0x00090909u);
  EXPECT_EQ(PixelOf(im, 2, 1), 0u);
}

TEST(ImageFormats, Format2Opcodes) {
  // Width 3. Row 0: A B C; row 1: opcode 11 (above right) at its start copies B.
  const uint32_t a = 0x01010101, b = 0x02020202, c = 0x03030303;
  // The pixels are numbered row by row, so with width 3 the one above is 3 back, above left 4 back
  // and above right 2 back. At pixel 3 above right is pixel 1, which is B; at pixel 5 above left
  // is pixel 1 again.
  fixtures::Rle32Stream s;
  s.Literal({a, b, c});
  s.AboveRight();  // (0,1) = B
  s.Above();       // (1,1) = B
  s.AboveLeft();   // (2,1) = B (above left of (2,1) is (1,0))
  s.Previous();    // (0,2) = B
  s.CopyOne(7);    // (1,2) = A
  s.Copy(8, 2);    // (2,2), (0,3) = A B
  s.Repeat(2);     // (1,3), (2,3) = B B
  s.Copy(1, 3);    // a copy from 1 back: repeats (row 4: B B B)
  DecodedImage im;
  for (const PixelKernels* k : AllTables()) {
    // With the alpha flag the top byte of each pixel goes to the alpha plane, so A is colour
    // 0x010101 with alpha 1.
    ASSERT_TRUE(DecodeFormat2(fixtures::ImageFormat2(3, 5, format2::kFlagAlpha, s.bytes, {}), im, *k));
    const uint32_t want[15] = {a, b, c, b, b, b, b, a, a, b, b, b, b, b, b};
    for (int i = 0; i < 15; ++i) ASSERT_EQ(PixelOf(im, i % 3, i / 3), want[i] & 0xFFFFFF) << i;
    EXPECT_EQ(im.alpha[7], a >> 24);
  }
}

TEST(ImageFormats, Format2PartTables) {
  Picture p = fixtures::FlatPicture(2, 2, 0x00FFFFFF);
  // More parts than are kept: 512 of the 600 stay, so the last index is 511. The part at that
  // place gets its own width, so the surface check below can recognise it.
  std::vector<ImagePart> many(600, ImagePart{1, 1, 1, 1, 1, 1});
  many[511].width = 42;
  std::vector<ImagePart> none;
  struct Case {
    const std::vector<ImagePart>* parts;
    int32_t last;
    size_t kept;
  } cases[] = {{&many, 511, 512}, {&none, -1, 0}, {nullptr, 0, 0}};
  for (const Case& c : cases) {
    DecodedImage im;
    ASSERT_TRUE(DecodeFormat2(fixtures::EncodeFormat2(p, false, c.parts), im));
    EXPECT_EQ(im.last_part_index, c.last);
    EXPECT_EQ(im.parts.size(), c.kept);
  }
  auto s = CImageDecoder().ReadFormat2(fixtures::EncodeFormat2(p, false, &many));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->m_lastPartIndex, 511);
  EXPECT_EQ(s->m_parts[511].width, 42);
}

// An entry whose magic reads "HIGH" (or anything but the two format-1 magics)
// is read as format 2.
TEST(ImageFormats, HighMagicIsReadAsFormat2) {
  ImageBytes file = fixtures::EncodeFormat2(fixtures::FlatPicture(3, 2, 0x00102030), false);
  for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(~"HIGH"[i]);
  CImageDecoder d;
  // The decoder reports 255 for this magic and the format 1 reader refuses the file, so the
  // picture below can only have come through format 2.
  EXPECT_EQ(d.ReadHeaderKind(file), 255);
  EXPECT_FALSE(d.ReadFormat1(file));
  auto s = d.ReadAny(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(PixelAt(*s, 2, 1), 0x00102030u);
}

// Random valid streams with every opcode, decoded by each form.
TEST(ImageFormats, RunLengthSimdEqualsPlainOnRandomStreams) {
  // A fixed seed: each run makes the same streams, and the round number in a failure message is
  // enough to find one again.
  uint32_t x = 99;
  // Steps a linear congruential generator and returns a number from 0 to n - 1. The lowest eight
  // bits are dropped because in such a generator they repeat after short periods.
  auto next = [&](uint32_t n) { return (x = x * 1103515245u + 12345u, (x >> 8) % n); };
  for (int round = 0; round < 300; ++round) {
    const int32_t w = 1 + static_cast<int32_t>(next(40));
    const size_t total = static_cast<size_t>(w) * (1 + next(30));
    fixtures::Rle32Stream s;
    size_t p = 0;
    while (p < total) {
      size_t left = total - p;
      // The first opcode is a literal, since the others refer to pixels already written. If a case
      // below finds its condition unmet, nothing is written and the loop draws again.
      switch (p == 0 ? 0 : next(8)) {
        case 0: {
          std::vector<uint32_t> px(1 + next(std::min<size_t>(left, 20)));
          for (auto& v : px) v = x * 2654435761u;
          s.Literal(px);
          p += px.size();
          break;
        }
        case 1: {
          size_t n = 1 + next(std::min<size_t>(left, 300));
          s.Repeat(static_cast<unsigned>(n));
          p += n;
          break;
        }
        case 2: case 3: {
          // The distance is at most p, so the copy does not start before the first pixel. It can
          // be shorter than the count, which makes the copy overlap its own output.
          size_t d = 1 + next(static_cast<uint32_t>(std::min<size_t>(p, 300)));
          size_t n = 1 + next(std::min<size_t>(left, 40));
          s.Copy(static_cast<unsigned>(d), static_cast<unsigned>(n));
          p += n;
          break;
        }
        case 4: s.Previous(); ++p; break;
        case 5: if (p >= static_cast<size_t>(w)) { s.Above(); ++p; } break;
        case 6: if (p >= static_cast<size_t>(w) + 1) { s.AboveLeft(); ++p; } break;
        // Above right is w - 1 pixels back. With width 1 that would be the pixel itself, hence the
        // condition on w.
        case 7: if (w > 1 && p >= static_cast<size_t>(w) - 1) { s.AboveRight(); ++p; } break;
      }
    }
    std::vector<uint8_t> want(total * 4), got(total * 4);
    // The plain routines give the reference that every table is compared with.
    ASSERT_TRUE(DecodeRunLength32(s.bytes, w, want.data(), total, PlainKernels())) << round;
    for (const PixelKernels* k : AllTables()) {
      // Cleared before each table, so pixels left by the one before cannot hide something that was
      // not written.
      std::fill(got.begin(), got.end(), 0);
      ASSERT_TRUE(DecodeRunLength32(s.bytes, w, got.data(), total, *k));
      ASSERT_EQ(got, want) << "round " << round << " level " << int(k->level);
    }
  }
}

struct Malformed {
  const char* what;
  ImageBytes bytes;
};

// Each malformed form is refused (format 1 and then format 2 give no
// surface), with no read or write out of bounds.
TEST(ImageFormats, MalformedImagesAreRefused) {
  using namespace format2;
  const Picture small = fixtures::FlatPicture(2, 2, 0x00FFFFFF);
  const ImageBytes good2 = fixtures::EncodeFormat2(small, true, nullptr);
  // Takes the file by value and overwrites four bytes at `at`, lowest byte first, so the good file
  // stays as it is and calls can be nested.
  auto with = [](ImageBytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  fixtures::Rle32Stream prev_first, copy_first, above_first_row, above_left_row2, past_end, cut_operand;
  prev_first.Previous();
  copy_first.CopyOne(1);
  above_first_row.Literal({1});
  above_first_row.Above();
  above_left_row2.Literal({1, 2});
  above_left_row2.AboveLeft();  // pixel W + 1 back from index 2: index -1
  past_end.Literal({1});
  // One literal and four repeats make 5 pixels, one more than the 2 x 2 picture holds.
  past_end.Repeat(4);
  cut_operand.Literal({1});
  cut_operand.bytes.push_back(7);
  cut_operand.bytes.push_back(1);
  fixtures::FullStream full_back, full_zero;
  full_back.CopyOne(1);
  full_zero.Literal({{1, 1, 1}});
  // One unit from 0 back: the source would be the unit that is being written.
  full_zero.Copy(1, 0);
  std::array<uint8_t, 1024> palette{};
  fixtures::LzssStream lz;
  lz.Literal(1);
  fixtures::LzssStream ref_cut;
  ref_cut.Reference(0, 3);

  // Headers with no picture data after them, used below for the cut headers.
  const ImageBytes full_header = fixtures::ImageFull(2, 2, {});
  const ImageBytes header256 = fixtures::Image256(1, 1, palette, {});
  ImageBytes short_ref = fixtures::Image256(8, 1, palette, ref_cut.Finish());
  short_ref.pop_back();  // the reference's second byte is missing

  // Each entry breaks one rule, and some values are picked for their arithmetic. 0xFFFFFFF0 + 0x40
  // wraps to 0x30 in 32 bits, so a sum of the sizes taken in 32 bits would look small. INT32_MIN
  // has no positive counterpart in 32 bits, so it cannot be turned round as a height of -1 is.
  // With width 1, above right of pixel 1 is pixel 1 itself.
  const Malformed cases[] = {
      {"format 2: header cut", ImageBytes(good2.begin(), good2.begin() + 40)},
      {"format 2: block larger than the entry", ImageBytes(good2.begin(), good2.end() - 1)},
      {"format 2: sizes whose sum wraps in 32 bits", with(with(good2, kDataSizeAt, 0xFFFFFFF0u), kTableSizeAt, 0x40)},
      {"format 2: data offset past the end", with(good2, kDataOffsetAt, 0x7FFFFFFFu)},
      {"format 2: data offset plus size past the block", with(good2, kDataOffsetAt, 49)},
      {"format 2: table offset past the end",
       fixtures::ImageFormat2(2, 2, kFlagParts, fixtures::Rle32Stream{}.bytes, ImageBytes(12, 0),
                              fixtures::Format2Layout{-1, -1, 1000, -1})},
      {"format 2: zero width", fixtures::ImageFormat2(0, 2, 0, {}, {})},
      {"format 2: negative height", fixtures::ImageFormat2(2, -2, 0, {}, {})},
      {"format 2: previous pixel at the start", fixtures::ImageFormat2(2, 2, 0, prev_first.bytes, {})},
      {"format 2: copy before the first pixel", fixtures::ImageFormat2(2, 2, 0, copy_first.bytes, {})},
      {"format 2: above in the first row", fixtures::ImageFormat2(2, 2, 0, above_first_row.bytes, {})},
      {"format 2: above left at the start of row 2", fixtures::ImageFormat2(2, 2, 0, above_left_row2.bytes, {})},
      {"format 2: above right of width 1", fixtures::ImageFormat2(1, 2, 0, ImageBytes{12, 1, 0, 0, 0, 11}, {})},
      {"format 2: repeat past the image", fixtures::ImageFormat2(2, 2, 0, past_end.bytes, {})},
      {"format 2: literal past the image", fixtures::ImageFormat2(1, 1, 0, ImageBytes{13, 1, 1, 1, 1, 2, 2, 2, 2}, {})},
      {"format 2: operands cut", fixtures::ImageFormat2(2, 2, 0, cut_operand.bytes, {})},
      {"FULL: header cut", ImageBytes(full_header.begin(), full_header.begin() + 6)},
      {"FULL: zero size", fixtures::ImageFull(0, 5, {})},
      {"FULL: too large", fixtures::ImageFull(65535, 65535, {})},
      {"FULL: copy before the first unit", fixtures::ImageFull(2, 2, full_back.bytes)},
      {"FULL: distance 0", fixtures::ImageFull(2, 2, full_zero.bytes)},
      {"256G: header cut", ImageBytes(header256.begin(), header256.begin() + 1071)},
      {"256G: huge width", fixtures::Image256(0x7FFFFFFF, 1, palette, lz.Finish())},
      {"256G: negative width", fixtures::Image256(-4, 1, palette, lz.Finish())},
      {"256G: smallest height", fixtures::Image256(4, INT32_MIN, palette, lz.Finish())},
      {"256G: data ends early", fixtures::Image256(4, 4, palette, lz.Finish())},
      {"256G: reference cut", short_ref},
      {"empty entry", ImageBytes{}},
  };
  for (const Malformed& m : cases) {
    // A new decoder for each case, so nothing carries over from the one before.
    CImageDecoder d;
    EXPECT_FALSE(d.ReadAny(m.bytes)) << m.what;
  }
  // A "FULL" literal longer than a small picture stops at the picture.
  fixtures::FullStream overrun;
  // 251 units are 753 bytes, while a 1 x 1 picture has a single row of 4 bytes. Here the surplus
  // is dropped and the picture kept, whereas format 2 refuses a literal that runs past the image.
  std::vector<std::array<uint8_t, 3>> units(251, std::array<uint8_t, 3>{7, 7, 7});
  overrun.Literal(units);
  auto s = CImageDecoder().ReadAny(fixtures::ImageFull(1, 1, overrun.bytes));
  ASSERT_TRUE(s);
  EXPECT_EQ(PixelAt(*s, 0, 0), 0x00070707u);
}

}  // namespace
}  // namespace engine
