/*
 * Checks that an image set, kept as a folder or as one packed archive, turns its entries into the
 * right surfaces. Fixture writers encode a known picture in many forms, Build stores them as a
 * set, and the archive finds, unpacks and decodes them by name; ExpectPicture then compares
 * colours, fourth bytes and alpha plane with the original. Entries that do not decode must give a
 * null pointer without a message, while a missing name is reported unless the caller asks for
 * quiet. The malformed entries also go to the decoder directly.
 */
#include "branch2/media/image_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "branch2/media/image_container.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/image_container_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_folder.h"
#include "graphics/image_formats.h"
#include "platform/message_box.h"

namespace branch2 {
namespace {

using fixtures::ArchiveItem;
using fixtures::Bytes;
using fixtures::ContainerOptions;
using fixtures::Picture;
using fixtures::PngKind;
using fixtures::PngOptions;

uint32_t PixelAt(const CAlphaSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v;
}

// What a decoded picture must hold besides its colours.
enum class Alpha {
  kOpaque,         // fourth bytes and plane 255
  kOwn,            // the picture's alpha in the fourth bytes and the plane
  kNoPlane,        // fourth bytes 0, no plane
  kPlaneOnly,      // fourth bytes 0, the picture's alpha in the plane
  kStoredNoPlane,  // the fourth bytes as the picture has them, no plane
};
// kGrey expects the picture's green byte in all three colours, which is the value the grey
// fixtures are compared by.
enum class Colour { kAsIs, kGrey };

// The size and plane checks are assertions, so on a mismatch the helper returns before it indexes
// pixels that may not exist.
void ExpectPicture(const CAlphaSurface& s, const Picture& p, Alpha alpha, Colour colour = Colour::kAsIs) {
  ASSERT_EQ(s.m_bitsPerPixel, 32);
  ASSERT_EQ(s.m_width, p.width);
  ASSERT_EQ(s.m_height, p.height);
  // kStoredNoPlane is left out on purpose: such a picture has alpha in its pixels but no plane.
  const bool plane = alpha == Alpha::kOpaque || alpha == Alpha::kOwn || alpha == Alpha::kPlaneOnly;
  ASSERT_EQ(s.HasAlphaPlane(), plane);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const uint32_t v = p.At(x, y);
      const uint8_t a = static_cast<uint8_t>(v >> 24);
      uint32_t rgb = v & 0xFFFFFFu;
      // Multiplying by 0x010101 repeats the byte three times: green 0x40 becomes 0x404040.
      if (colour == Colour::kGrey) rgb = ((v >> 8) & 0xFF) * 0x010101u;
      // The 0 stands for kNoPlane and kPlaneOnly; for the latter the alpha is looked for in the
      // plane alone.
      uint32_t fourth = 0;
      if (alpha == Alpha::kOpaque) fourth = 255;
      if (alpha == Alpha::kOwn || alpha == Alpha::kStoredNoPlane) fourth = a;
      ASSERT_EQ(PixelAt(s, x, y), rgb | (fourth << 24)) << x << "," << y;
      if (plane) ASSERT_EQ(s.AlphaPlane().Row(y)[x], alpha == Alpha::kOpaque ? 255 : a) << x << "," << y;
    }
}

// Makes n records whose values mostly depend on the index, some of them negative, so a record read
// from the wrong offset or without its sign does not match.
std::vector<engine::ImagePart> Parts(int n) {
  std::vector<engine::ImagePart> parts;
  for (int i = 0; i < n; ++i)
    parts.push_back(engine::ImagePart{static_cast<int16_t>(i), static_cast<int16_t>(-i), static_cast<int16_t>(2 * i),
                                      3, 4, static_cast<int16_t>(i * 7)});
  return parts;
}

// Compares the first n records without looking at m_recordCount, as the count is not the number of
// filled records in every format.
void ExpectRecords(const CAlphaSurface& s, const std::vector<engine::ImagePart>& want, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(s.m_records[i].dest_x, want[i].dest_x) << i;
    EXPECT_EQ(s.m_records[i].dest_y, want[i].dest_y) << i;
    EXPECT_EQ(s.m_records[i].src_x, want[i].src_x) << i;
    EXPECT_EQ(s.m_records[i].height, want[i].height) << i;
  }
}

// Options for a container that carries these bytes as its record table, whatever their length; a
// length that is no multiple of a record is one of the cases.
ContainerOptions WithTable(const Bytes& table) {
  ContainerOptions o;
  o.records = true;
  o.table = table;
  return o;
}

// The CRC of PNG chunks.
uint32_t Crc32(const uint8_t* data, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= data[i];
    // One bit at a time: 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the
    // polynomial is XORed in without a branch. The start value of all ones and the final
    // complement belong to the same CRC.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG of the signature, a header chunk of that size (8-bit RGBA) and an
// end chunk: valid as far as the header goes.
Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A chunk is the length, the type, the data and the CRC. The length counts the data alone, while
  // the CRC covers type and data, which is why these two are joined in body first.
  auto chunk = [&](const char* type, const Bytes& data) {
    // A 32-bit big-endian number goes out as its high and then its low half: 100000 is 0x000186A0,
    // written as 0x0001 and 0x86A0.
    fixtures::AppendU16BigEndian(b, static_cast<uint32_t>(data.size()) >> 16);
    fixtures::AppendU16BigEndian(b, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    b.insert(b.end(), body.begin(), body.end());
    const uint32_t crc = Crc32(body.data(), body.size());
    fixtures::AppendU16BigEndian(b, crc >> 16);
    fixtures::AppendU16BigEndian(b, crc);
  };
  Bytes ihdr;
  for (uint32_t v : {width, height}) {
    fixtures::AppendU16BigEndian(ihdr, v >> 16);
    fixtures::AppendU16BigEndian(ihdr, v);
  }
  // Bit depth 8, colour type 6 for RGBA, then zeros for compression, filter and no interlacing.
  // The CRCs are right, so a decoder cannot reject the file for its header chunk's checksum and
  // has to face the size itself.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IEND", {});
  return b;
}

// The file holds a chunk of that type.
bool HasChunk(const Bytes& png, const char* type) {
  return std::search(png.begin(), png.end(), type, type + 4) != png.end();
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  // The entries as the image set "GGD" (a folder, or a packed archive), with
  // the cache the main window gives the set.
  void Build(const std::vector<ArchiveItem>& items, bool packed = false) {
    // The archive lets go of the previous set before its files are removed. A test may build twice
    // under the same name, once as a folder and once as a file, and remove_all clears away either.
    archive_.Clear();
    std::error_code ec;
    std::filesystem::remove_all(temp_ / "GGD", ec);
    if (packed)
      ASSERT_TRUE(fixtures::WriteBytes(temp_ / "GGD", fixtures::PackedArchive(items)));
    else
      ASSERT_TRUE(fixtures::WriteFolder(temp_ / "GGD", items));
    ASSERT_TRUE(archive_.Build(temp_.path(), "GGD", 10, false));
  }
  // A copy of the message boxes recorded so far by the headless platform, so a test can count them
  // without anything being shown.
  std::vector<plat::BoxRecord> Boxes() { return engine_.platform()->boxes(); }

  // Members are destroyed in reverse order: the archive goes first, then the folder holding its
  // files, then the engine.
  fixtures::HeadlessEngine engine_;
  fixtures::TempFolder temp_{"vn_b2_images"};
  CImageArchive archive_;
};

// One entry of the loader table: a label for failure messages, the stored bytes, and the check run
// on the surface they give.
struct LoadCase {
  std::string what;
  Bytes entry;
  // Null: the loader must give no picture.
  std::function<void(const CAlphaSurface&)> check;
};

TEST_F(ImageLoaderTest, LoaderCaseTable) {
  // Seven pixels at 3 bytes are 21 bytes, so a 24-bit BMP row of this picture needs 3 bytes of
  // padding, and a reader that ignores the padding goes wrong from the second row on.
  const Picture pic = fixtures::GradientPicture(7, 5);
  const Bytes rgb = fixtures::EncodePng(pic, {PngKind::kRgb});
  const Bytes rgba = fixtures::EncodePng(pic, {PngKind::kRgba});
  // One more than the limit: 513 records of 12 bytes are 6156 bytes, just above the 6144 that 512
  // records take.
  const std::vector<engine::ImagePart> many = Parts(513);
  const Bytes table = fixtures::PartTable(many);
  const ContainerOptions plain;
  // The files carry what the cases say of them (IHDR: depth at 24,
  // interlacing at 28).
  const Bytes gamma = fixtures::EncodePng(pic, {PngKind::kRgb, 8, false, 1.0});
  // The transparent colour is one the picture really contains, at (3, 2), so a loader that
  // honoured the tRNS chunk would make at least that pixel transparent and fail the check.
  const Bytes keyed = fixtures::EncodePng(pic, {PngKind::kRgb, 8, false, 0, true, pic.At(3, 2)});
  const Bytes laced = fixtures::EncodePng(pic, {PngKind::kRgba, 8, true});
  const Bytes deep = fixtures::EncodePng(pic, {PngKind::kRgb, 16});
  // These assertions test the fixtures, not the loader: if the writer left out a chunk or a header
  // value, the cases below would pass without testing what they say.
  ASSERT_TRUE(HasChunk(gamma, "gAMA"));
  ASSERT_TRUE(HasChunk(keyed, "tRNS"));
  ASSERT_FALSE(HasChunk(rgb, "tRNS"));
  ASSERT_EQ(laced.at(28), 1);
  ASSERT_EQ(deep.at(24), 16);

  std::vector<LoadCase> cases = {
      {"a container without table has no records", fixtures::ScrambledContainer(rgb),
       [&](const CAlphaSurface& s) {
         ExpectPicture(s, pic, Alpha::kOpaque);
         EXPECT_EQ(s.m_recordCount, 0);
       }},
      {"a table of 30 bytes gives 2 records", fixtures::ScrambledContainer(rgb, WithTable(Bytes(table.begin(), table.begin() + 30))),
       [&](const CAlphaSurface& s) {
         // 30 bytes are two records of 12 and half of a third, and the half is dropped.
         EXPECT_EQ(s.m_recordCount, 2);
         ExpectRecords(s, many, 2);
         // The third record would have dest_x 2 if the half record had been read; the slot past
         // the count is expected to be 0.
         EXPECT_EQ(s.m_records[2].dest_x, 0);
       }},
      {"a table above 6144 bytes gives 512 records", fixtures::ScrambledContainer(rgb, WithTable(table)),
       [&](const CAlphaSurface& s) {
         EXPECT_EQ(s.m_recordCount, 512);
         ExpectRecords(s, many, 512);
       }},
      {"an RGB PNG has alpha 255 everywhere", fixtures::ScrambledContainer(rgb),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOpaque); }},
      {"an RGBA PNG has its alpha in the plane and in each pixel", fixtures::ScrambledContainer(rgba),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOwn); }},
      {"an RGB PNG with a gAMA of 1.0 gives its stored bytes",
       fixtures::ScrambledContainer(gamma),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOpaque); }},
      {"an RGB PNG with a tRNS colour gives its stored bytes and alpha 255",
       fixtures::ScrambledContainer(keyed),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOpaque); }},
      {"an interlaced PNG equals its plain form",
       fixtures::ScrambledContainer(laced),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOwn); }},
      {"a grey PNG has equal blue, green and red", fixtures::ScrambledContainer(fixtures::EncodePng(pic, {PngKind::kGrey})),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOpaque, Colour::kGrey); }},
      {"a grey PNG with alpha", fixtures::ScrambledContainer(fixtures::EncodePng(pic, {PngKind::kGreyAlpha})),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOwn, Colour::kGrey); }},
      {"a 16-bit RGB PNG", fixtures::ScrambledContainer(deep),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOpaque); }},
      {"a 16-bit RGBA PNG", fixtures::ScrambledContainer(fixtures::EncodePng(pic, {PngKind::kRgba, 16})),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOwn); }},
      {"a 16-bit interlaced grey PNG with alpha",
       fixtures::ScrambledContainer(fixtures::EncodePng(pic, {PngKind::kGreyAlpha, 16, true})),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOwn, Colour::kGrey); }},
      {"a palette PNG gives nothing", fixtures::ScrambledContainer(fixtures::EncodePng(pic, {PngKind::kPalette})),
       nullptr},
      {"a PNG not in a container is none of the forms", rgb, nullptr},
      {"\"256G\" through its colours", fixtures::Encode256(fixtures::QuantizedPicture(pic)),
       [&](const CAlphaSurface& s) {
         const fixtures::IndexedPicture q = fixtures::QuantizedPicture(pic);
         Picture want = fixtures::FlatPicture(pic.width, pic.height, 0);
         for (size_t i = 0; i < want.pixels.size(); ++i) {
           // A palette entry is four bytes, blue, green, red and a fourth that is left out, so
           // index 3 starts at byte 12.
           const uint8_t* e = &q.palette[q.indices[i] * 4];
           want.pixels[i] = e[0] | e[1] << 8 | e[2] << 16;
         }
         ExpectPicture(s, want, Alpha::kNoPlane);
         EXPECT_EQ(s.m_recordCount, 0);
       }},
      {"\"FULL\" without a mask", fixtures::EncodeFull(pic),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kNoPlane); }},
      {"format 2 with alpha and a part table", fixtures::EncodeFormat2(pic, true, &many),
       [&](const CAlphaSurface& s) {
         ExpectPicture(s, pic, Alpha::kPlaneOnly);
         EXPECT_EQ(s.m_recordCount, 511) << "the count of format 2 is its last index";
         // Compares 512 records although the count says 511: with a count that is the last index,
         // record 511 is still filled. The 513th part is beyond the limit.
         ExpectRecords(s, many, 512);
       }},
      {"format 2 without alpha or table", fixtures::EncodeFormat2(pic, false),
       [&](const CAlphaSurface& s) {
         ExpectPicture(s, pic, Alpha::kNoPlane);
         EXPECT_EQ(s.m_recordCount, 0);
       }},
      {"a top-down 32-bit BMP", fixtures::BmpFile(pic, 32, true),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kStoredNoPlane); }},
      {"a bottom-up 32-bit BMP", fixtures::BmpFile(pic, 32, false),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kStoredNoPlane); }},
      {"a top-down 24-bit BMP of width 7", fixtures::BmpFile(pic, 24, true),
       [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kNoPlane); }},
  };

  // The key repeats every 8 bytes: byte 9 of the payload goes with key byte
  // 1. The same container with byte 9 scrambled by key byte 2 is no picture.
  {
    Bytes good = fixtures::ScrambledContainer(rgba, plain);
    Bytes wrong = good;
    // The stored byte is the PNG byte XORed with key byte 1; XORing both key bytes in turns it
    // into the PNG byte XORed with key byte 2. Unscrambled normally, the PNG then has a wrong byte
    // in its header chunk's length, since byte 9 follows the 8-byte signature.
    wrong[image_container::kHeaderSize + 9] ^= plain.key[1] ^ plain.key[2];
    // Confirms that the payload starts right after the header and that 9 modulo 8 picks key byte
    // 1, on which both cases depend.
    ASSERT_EQ(good[image_container::kHeaderSize + 9], rgba[9] ^ plain.key[1]);
    cases.push_back({"payload byte 9 is XORed with key byte 1", good,
                     [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kOwn); }});
    cases.push_back({"payload byte 9 XORed with key byte 2 instead", wrong, nullptr});
  }
  // One changed signature byte: no container. Decoding goes on from the
  // entry's first byte, so a format-2 picture whose first 8 bytes (which it
  // does not read) are such a signature is that picture.
  for (size_t i = 0; i < 8; ++i) {
    Bytes near = fixtures::ScrambledContainer(rgb);
    // One flipped bit in one of the eight signature bytes, tried for each position, shows that the
    // whole signature is compared and not just its beginning.
    near[i] ^= 0x01;
    cases.push_back({"signature byte " + std::to_string(i) + " changed", near, nullptr});
    Bytes format2 = fixtures::EncodeFormat2(pic, true);
    std::copy(near.begin(), near.begin() + 8, format2.begin());
    cases.push_back({"format 2 behind a signature with byte " + std::to_string(i) + " changed", format2,
                     [&](const CAlphaSurface& s) { ExpectPicture(s, pic, Alpha::kPlaneOnly); }});
  }
  // A bottom-up 24-bit BMP of width 3: 9 bytes of pixels and 3 of padding a
  // row; its first stored row is the bottom row.
  const Picture narrow = fixtures::GradientPicture(3, 4);
  {
    const Bytes bmp = fixtures::BmpFile(narrow, 24, false);
    // 54 bytes of headers and four rows of 9 + 3 bytes.
    ASSERT_EQ(bmp.size(), 54u + 4 * 12);
    // bmp is captured by value: it is local to this block, and the check is called after it is
    // gone.
    cases.push_back({"a bottom-up 24-bit BMP of width 3", bmp, [&narrow, bmp](const CAlphaSurface& s) {
                       ExpectPicture(s, narrow, Alpha::kNoPlane);
                       for (int32_t row = 0; row < 4; ++row)
                         for (int32_t x = 0; x < 3; ++x) {
                           // Stored row 0 starts at byte 54 and must appear as row 3 of the
                           // surface, stored row 3 at byte 90 as row 0. This reads the file's
                           // bytes themselves, so it holds even if writer and loader shared a
                           // mistake about the row order.
                           const uint8_t* stored = &bmp[54 + row * 12 + x * 3];
                           const uint32_t want = stored[0] | stored[1] << 8 | stored[2] << 16;
                           EXPECT_EQ(PixelAt(s, x, 3 - row), want) << "stored row " << row;
                         }
                     }});
  }

  std::vector<ArchiveItem> items;
  for (size_t i = 0; i < cases.size(); ++i) items.push_back({"C" + std::to_string(i) + ".IMG", cases[i].entry});
  // Both ways of storing the set must give the same result for each entry, so the table runs once
  // as a folder and once as a packed archive.
  for (bool packed : {false, true}) {
    Build(items, packed);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what + (packed ? " (packed archive)" : " (folder)"));
      std::unique_ptr<CAlphaSurface> s = archive_.LoadImage(items[i].name, false);
      if (!cases[i].check) {
        EXPECT_FALSE(s);
      } else {
        ASSERT_TRUE(s);
        cases[i].check(*s);
      }
      // The set's file is closed again and the cache left as it was.
      EXPECT_EQ(archive_.GetFileSize(), -1);
      EXPECT_FALSE(archive_.Cache()->Select(items[i].name));
    }
  }
  EXPECT_TRUE(Boxes().empty()) << "a picture that does not decode shows no message";
}

TEST_F(ImageLoaderTest, AMissingNameIsReportedUnlessQuiet) {
  Build({{"BG.IMG", fixtures::EncodeFull(fixtures::FlatPicture(2, 2, 0x00102030))}});
  // The second argument asks for quiet. The same missing name gives no message here and exactly
  // one in the next call.
  EXPECT_FALSE(archive_.LoadImage("NOPE", true));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(archive_.LoadImage("NOPE", false));
  ASSERT_EQ(Boxes().size(), 1u);
  // The message names the entry as the caller wrote it, and is compared as CP932 bytes, not as
  // UTF-8.
  EXPECT_EQ(Boxes()[0].text_cp932, engine::Sjis("NOPE がオープンできません。"));
  EXPECT_EQ(Boxes()[0].caption_cp932, "");
  EXPECT_EQ(Boxes()[0].flags, static_cast<uint32_t>(plat::kBoxOk));
  // BG.IMG exists, but a name with a folder part is refused before it can lead out of the set.
  EXPECT_FALSE(archive_.LoadImage("..\\BG.IMG", true)) << "one plain name only";
  // The entry is found without its extension and in lower case, and a successful load adds no
  // message to the one already counted.
  ASSERT_TRUE(archive_.LoadImage("bg", false)) << "a stem finds the entry";
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ImageLoaderTest, LoadPaletteGivesTheIndexedPictureOnly) {
  const Picture pic = fixtures::GradientPicture(6, 3);
  const fixtures::IndexedPicture q = fixtures::QuantizedPicture(pic);
  Build({{"MAP.IMG", fixtures::Encode256(q)},
         {"FULL.IMG", fixtures::EncodeFull(pic)},
         {"PNG.IMG", fixtures::ScrambledContainer(fixtures::EncodePng(pic))}});
  std::unique_ptr<CAlphaSurface> map = archive_.LoadPalette("MAP.IMG");
  ASSERT_TRUE(map);
  // LoadPalette keeps the picture indexed, where LoadImage turns the same kind of entry into
  // 32-bit colours.
  EXPECT_EQ(map->m_bitsPerPixel, 8);
  // The full 256 entries of 4 bytes are compared, the fourth byte of each entry included.
  EXPECT_EQ(std::memcmp(map->Palette(), q.palette.data(), 1024), 0);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(map->ColorPlane().Row(y)[x], q.indices[y * 6 + x]);
  EXPECT_FALSE(archive_.LoadPalette("FULL.IMG"));
  EXPECT_FALSE(archive_.LoadPalette("PNG.IMG"));
  // A missing name gives no message here, unlike LoadImage without quiet; the check at the end of
  // the test counts on it.
  EXPECT_FALSE(archive_.LoadPalette("NOPE"));
  EXPECT_EQ(archive_.GetFileSize(), -1);
  EXPECT_TRUE(Boxes().empty());
}

// Malformed entries: no picture, no read outside the entry, nothing left
// allocated (the sanitizer build checks both).
TEST_F(ImageLoaderTest, MalformedEntriesGiveNothing) {
  const Picture pic = fixtures::GradientPicture(9, 4);
  const Bytes png = fixtures::EncodePng(pic, {PngKind::kRgba});
  // Builds a container that is sound except for what edit changes in its options, so each case
  // differs from a loadable entry in one respect. The edit runs after the table is set and can
  // override its size and offset.
  auto container = [&](auto edit) {
    ContainerOptions o = WithTable(fixtures::PartTable(Parts(3)));
    edit(o);
    return fixtures::ScrambledContainer(png, o);
  };
  // The length of the unedited container, from which the cases take offsets and sizes that end
  // just past the entry.
  const uint32_t whole = static_cast<uint32_t>(container([](ContainerOptions&) {}).size());
  Bytes corrupt = png;
  corrupt[png.size() / 2] ^= 0x40;  // inside the image data: its check fails
  fixtures::Format2Layout wrap;
  // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits. A bounds check on the wrapped sum would see 16 bytes and
  // accept sizes that reach far outside the entry.
  wrap.data_size = 0xFFFFFFF0;
  wrap.table_size = 0x20;
  fixtures::Format2Layout long_table;
  long_table.table_size = 0x7FFFFFFF;
  // Each row is 27 bytes of pixels and 1 of padding. The case cut by one byte therefore lacks just
  // a padding byte, and is still refused.
  Bytes bmp = fixtures::BmpFile(pic, 24, false);
  // Overwrites one 32-bit header field: the width is at byte 18 and the height at 22. A width of
  // 0x40000000 needs 3,221,225,472 bytes a row, beyond int32, and a height of -2^31 has no
  // positive counterpart in int32, which matters because a negative height marks a top-down
  // picture.
  auto bmp_with = [&](size_t at, uint32_t v) {
    Bytes b = bmp;
    fixtures::PutU32(b, at, v);
    return b;
  };
  Bytes bmp16 = bmp;
  // The bit count is the 16-bit field at byte 28; the pixel data stays as written for 24 bits.
  fixtures::PutU16(bmp16, 28, 16);

  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"payload offset past the entry", container([&](ContainerOptions& o) { o.payload_offset = whole + 1; })},
      {"payload size past the entry", container([&](ContainerOptions& o) { o.payload_size = whole - 36 + 1; })},
      {"payload offset and size wrap in 32 bits",
       container([&](ContainerOptions& o) { o.payload_offset = 0xFFFFFFF0;
         // 0xFFFFFFF0 + 0x30 wraps to 0x20, which would look like an end well inside the entry.
         o.payload_size = 0x30; })},
      {"table past the entry", container([&](ContainerOptions& o) { o.table_size = 0x7FFFFFFF; })},
      {"table offset and size wrap in 32 bits",
       container([&](ContainerOptions& o) { o.table_offset = 0xFFFFFFF8;
         // 0xFFFFFFF8 + 0x10 wraps to 8, the same trap for the record table.
         o.table_size = 0x10; })},
      {"a 100000 x 100000 PNG header", fixtures::ScrambledContainer(PngHeaderOnly(100000, 100000))},
      {"a 20000 x 1 PNG header", fixtures::ScrambledContainer(PngHeaderOnly(20000, 1))},
      {"a PNG header without image data", fixtures::ScrambledContainer(PngHeaderOnly(4, 4))},
      {"a truncated PNG", fixtures::ScrambledContainer(Bytes(png.begin(), png.begin() + png.size() / 2))},
      {"a PNG without its end chunk", fixtures::ScrambledContainer(Bytes(png.begin(), png.end() - 12))},
      {"a corrupt PNG", fixtures::ScrambledContainer(corrupt)},
      {"a PNG signature alone", fixtures::ScrambledContainer(Bytes(png.begin(), png.begin() + 8))},
      {"a header alone", Bytes(image_container::kSignature.begin(), image_container::kSignature.end())},
      {"format 2 sizes that wrap", fixtures::ImageFormat2(2, 2, 0, Bytes{12, 1, 1, 1, 1}, {}, wrap)},
      {"format 2 table past the entry",
       fixtures::ImageFormat2(2, 2, engine::format2::kFlagParts, Bytes{12, 1, 1, 1, 1}, {}, long_table)},
      {"a BMP that lies about its height", bmp_with(22, 1000)},
      {"a BMP whose rows are too wide", bmp_with(18, 0x40000000)},
      {"a BMP of negative width", bmp_with(18, static_cast<uint32_t>(-9))},
      {"a BMP of width 0", bmp_with(18, 0)},
      {"a BMP of height -2^31", bmp_with(22, 0x80000000u)},
      {"a BMP of 16 bits", bmp16},
      {"a BMP cut in its last row", Bytes(bmp.begin(), bmp.end() - 1)},
      {"BMP headers alone", Bytes(bmp.begin(), bmp.begin() + 54)},
      {"two bytes", fixtures::BytesOf("BM")},
      {"nothing", Bytes{}},
  };
  std::vector<ArchiveItem> items;
  for (size_t i = 0; i < cases.size(); ++i) items.push_back({"M" + std::to_string(i) + ".IMG", cases[i].second});
  Build(items);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Loaded without quiet, so the check for message boxes after the loop means something: an
    // entry that exists but does not decode stays silent.
    EXPECT_FALSE(archive_.LoadImage(items[i].name, false)) << cases[i].first;
    // The decoder alone, on a copy of exactly the entry's bytes.
    const Bytes exact = cases[i].second;
    EXPECT_FALSE(archive_.m_decoder.ReadImage(exact)) << cases[i].first;
  }
  EXPECT_TRUE(Boxes().empty());
  // The same PNG whole decodes: the cases above fail by their faults.
  EXPECT_TRUE(archive_.m_decoder.ReadImage(fixtures::ScrambledContainer(png)));
}

}  // namespace
}  // namespace branch2
