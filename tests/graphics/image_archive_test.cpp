/*
 * Loads pictures by name from an archive that is written afresh for each test, once as a packed
 * file and once as a plain folder, and expects the same results from both. The loaders pick the
 * decoder by the entry's first bytes, not by its extension. A failed load gives a null result, and
 * the headless platform's list of message boxes shows whether the user would have been told. The
 * entries written in the set-up, two of them altered on purpose, serve all the tests.
 */
#include "graphics/image_archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/temp_folder.h"
#include "platform/headless/headless_platform.h"
#include "surface_checks.h"

namespace engine {
namespace {

using fixtures::ArchiveItem;
using testing::MaskBit;
using testing::PixelAt;

// The parameter is false for the packed archive and true for the folder.
class ImageArchiveTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    plat::HeadlessOptions o;
    o.log_boxes = false;
    platform_ = std::make_unique<plat::HeadlessPlatform>(o);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());

    fixtures::ImageBytes high = fixtures::EncodeFormat2(fixtures::FlatPicture(3, 2, 0x00405060), false);
    // The four magic bytes are stored complemented, so 'H' (0x48) is written as 0xB7. The rest
    // stays a valid format 2 picture.
    for (int i = 0; i < 4; ++i) high[i] = static_cast<uint8_t>(~"HIGH"[i]);
    fixtures::ImageBytes bad = fixtures::EncodeFormat2(fixtures::FlatPicture(3, 2, 0x00405060), false);
    // One byte short, so the entry is found by name but cannot be decoded.
    bad.resize(bad.size() - 1);
    const std::vector<engine::ImagePart> parts = {{10, 20, 0, 0, 4, 4}};
    std::vector<ArchiveItem> items = {
        {"BG01.GGD", fixtures::EncodeFormat2(fixtures::GradientPicture(40, 30), true, &parts)},
        {"CHR.gg1", fixtures::EncodeFull(fixtures::FlatPicture(5, 4, 0x00FF0000))},
        {"MAP.GG2", fixtures::Encode256(fixtures::QuantizedPicture(fixtures::GradientPicture(9, 9)))},
        {"HIGH.gg3", high},
        {"BAD.GGD", bad},
    };
    // Both the packed archive and a plain folder of the same entries.
    if (GetParam())
      ASSERT_TRUE(fixtures::WriteFolder(temp_.path() / "GGD", items));
    else
      ASSERT_TRUE(fixtures::WriteBytes(temp_.path() / "GGD", fixtures::Sm2Archive(items)));
    archive_.Open(temp_.path(), "GGD", "GGD");
    ASSERT_FALSE(archive_.IsEmpty());
  }

  fixtures::TempFolder temp_{"vn_images"};
  // Declared before the context, which is given a plain pointer to the platform, so the platform
  // is destroyed after it.
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::unique_ptr<EngineContext> ctx_;
  CImageArchive archive_;
};

TEST_P(ImageArchiveTest, TheContentDecidesTheFormat) {
  auto bg = archive_.LoadImage("BG01", false);  // the default extension is added
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->m_alphaMode, 1);
  EXPECT_EQ(bg->GetSize().x, 40);
  // The index of the last part and not their number: 0 for the single part written.
  EXPECT_EQ(bg->m_lastPartIndex, 0);
  EXPECT_EQ(bg->m_parts[0].dest_y, 20);
  // The entry is stored as "CHR.gg1": case does not matter in the lookup.
  auto chr = archive_.LoadImage("chr.GG1", false);
  ASSERT_TRUE(chr);
  EXPECT_EQ(PixelAt(*chr, 4, 3), 0x00FF0000u);
  EXPECT_FALSE(MaskBit(*chr, 4, 3));
  auto map = archive_.LoadImage("MAP.GG2", false);
  ASSERT_TRUE(map);
  // A 256-colour entry comes out of this loader as 32-bit pixels; the indexed loader in the next
  // test keeps 8 bits.
  EXPECT_EQ(map->m_bitsPerPixel, 32);
  EXPECT_TRUE(MaskBit(*map, 0, 0));  // the gradient's corner is black: index 0
  auto high = archive_.LoadImage("HIGH.gg3", false);
  ASSERT_TRUE(high);
  EXPECT_EQ(PixelAt(*high, 2, 1), 0x00405060u);
  EXPECT_TRUE(platform_->boxes().empty());

  DecodedImage image;
  ASSERT_TRUE(archive_.LoadDecodedImage("CHR.gg1", false, image));
  EXPECT_EQ(image.transparency, DecodedImage::Transparency::kBlackIsClear);
}

TEST_P(ImageArchiveTest, IndexedLoadsKeepTheIndices) {
  auto map = archive_.LoadIndexedImage("MAP.GG2");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->m_bitsPerPixel, 8);
  EXPECT_EQ(map->m_bits[0], 0);
  EXPECT_TRUE(MaskBit(*map, 0, 0));
  EXPECT_FALSE(archive_.LoadIndexedImage("BG01"));  // not "256G"
  EXPECT_FALSE(archive_.LoadIndexedImage("HIGH.gg3"));
  // A wrong format only gives a null result. The message is for entries that are not there.
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_P(ImageArchiveTest, MissingAndMalformedEntries) {
  EXPECT_FALSE(archive_.LoadImage("BAD", false));  // found but not a picture: no message here
  EXPECT_TRUE(platform_->boxes().empty());
  EXPECT_FALSE(archive_.LoadImage("NONE", true));
  EXPECT_TRUE(platform_->boxes().empty());
  EXPECT_FALSE(archive_.LoadImage("NONE", false));
  // The quiet miss before this one added nothing, so the list holds exactly one box, from the miss
  // that was not quiet.
  ASSERT_EQ(platform_->boxes().size(), 1u);
  // The recorded text is in code page 932, so the expected words are converted before the search.
  EXPECT_NE(platform_->boxes()[0].text_cp932.find(Sjis("がオープンできません。")), std::string::npos);
  EXPECT_FALSE(archive_.LoadIndexedImage("NONE"));  // never quiet
  EXPECT_EQ(platform_->boxes().size(), 2u);
  DecodedImage image;
  EXPECT_FALSE(archive_.LoadDecodedImage("BAD", true, image));
  // The set goes on reading after a failure.
  EXPECT_TRUE(archive_.LoadImage("BG01", false));
}

TEST_P(ImageArchiveTest, FormatOneLoadsGiveNoSurfaceForFormatTwo) {
  EXPECT_FALSE(archive_.LoadFormat1Image("BG01", false));
  auto chr = archive_.LoadFormat1Image("CHR.gg1", false);
  ASSERT_TRUE(chr);
  EXPECT_EQ(PixelAt(*chr, 4, 3) & 0xFFFFFF, 0xFF0000u);
  EXPECT_TRUE(archive_.LoadFormat1Image("MAP.GG2", false));
  EXPECT_FALSE(archive_.LoadFormat1Image("NONE", true));
  // "BG01" was found, only in the other format, and the missing entry was asked for quietly, so
  // neither of them reports anything.
  EXPECT_TRUE(platform_->boxes().empty());
}

// Runs each test twice, first on the packed file and then on the folder.
INSTANTIATE_TEST_SUITE_P(PackedAndFolder, ImageArchiveTest, ::testing::Values(false, true));

}  // namespace
}  // namespace engine
