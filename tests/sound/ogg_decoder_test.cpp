/*
 * Checks the decoding of an Ogg stream held in memory into 16-bit PCM, with a separate decode of
 * the same file as the reference. A decoder is opened on the bytes first; after that its format
 * and length can be asked for and its samples read. Lengths are in bytes, while the reference
 * vectors count samples over all channels. The remaining tests feed it data that is not Ogg and
 * streams cut short.
 */
#include "sound/ogg_memory_decoder.h"

#include <gtest/gtest.h>

#include "fixtures/sound_files.h"
#include "fixtures/tools.h"

namespace engine {
namespace {

TEST(OggMemoryDecoder, DecodesWhatLibvorbisfileDecodesFromTheFile) {
  auto dir = fixtures::TestFolder();
  ASSERT_TRUE(fixtures::MakeToneOgg(dir / "t.ogg", 22050, 2, 0.7));
  std::vector<int16_t> ref;
  ASSERT_TRUE(fixtures::VorbisDecode(dir / "t.ogg", ref));
  std::vector<uint8_t> file = fixtures::ReadFile(dir / "t.ogg");
  COggMemoryDecoder d;
  ASSERT_TRUE(d.Open(file.data(), static_cast<uint32_t>(file.size())));
  const plat::WaveFormat* f = d.GetInfo();
  EXPECT_EQ(f->channels, 2);
  EXPECT_EQ(f->rate, 22050u);
  // Two channels of 2 bytes make a 4-byte frame, and 22050 frames a second make 88200 bytes.
  EXPECT_EQ(f->block_align, 4);
  EXPECT_EQ(f->bytes_per_second, 88200u);
  ASSERT_EQ(d.GetLength(), ref.size() * 2);
  std::vector<int16_t> got(ref.size());
  EXPECT_TRUE(d.Read(got.data(), d.GetLength()));
  EXPECT_EQ(got, ref);
  // Asked for more than the stream holds: the rest is silence, and true.
  COggMemoryDecoder again;
  ASSERT_TRUE(again.Open(file.data(), static_cast<uint32_t>(file.size())));
  // The buffer is filled with 7 beforehand, so zeros in the 500 extra samples prove that Read
  // wrote them.
  std::vector<int16_t> more(ref.size() + 500, 7);
  EXPECT_TRUE(again.Read(more.data(), static_cast<uint32_t>(more.size() * 2)));
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), more.begin()));
  for (size_t i = ref.size(); i < more.size(); ++i) ASSERT_EQ(more[i], 0);
}

TEST(OggMemoryDecoder, RefusesWhatIsNotOgg) {
  COggMemoryDecoder d;
  const uint8_t wav[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
  EXPECT_FALSE(d.Open(wav, sizeof wav));
  // These bytes start like an Ogg page, but a page header takes at least 27 bytes and only 10 are
  // here.
  const uint8_t bare[] = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0};
  EXPECT_FALSE(d.Open(bare, sizeof bare));
  EXPECT_FALSE(d.Open(nullptr, 0));
  uint8_t out[4];
  // After three refused opens the decoder holds no stream, and Read must fail instead of reporting
  // silence.
  EXPECT_FALSE(d.Read(out, 4));
}

TEST(OggMemoryDecoder, TruncatedStreamsNeverReadOutsideAndFillWithSilence) {
  auto dir = fixtures::TestFolder();
  ASSERT_TRUE(fixtures::MakeToneOgg(dir / "t.ogg", 22050, 1, 0.5));
  std::vector<uint8_t> file = fixtures::ReadFile(dir / "t.ogg");
  size_t opened = 0;
  // The step gives about 97 cuts whatever the file size; the minimum of 1 keeps the loop moving
  // for a file under 97 bytes.
  for (size_t n = 4; n < file.size(); n += std::max<size_t>(1, file.size() / 97)) {
    // An exact copy of the first n bytes: ASan sees any read past them.
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
    COggMemoryDecoder d;
    if (!d.Open(cut.data(), static_cast<uint32_t>(cut.size()))) continue;
    ++opened;
    uint32_t len = d.GetLength();
    // A cut stream may report an odd length, so nothing above 64 MiB is allocated.
    if (len == 0 || len > (64u << 20)) continue;
    std::vector<uint8_t> pcm(len, 0xAA);
    // The result is left open, since a cut may fail or succeed. The buffer has exactly the
    // reported length, so ASan also sees a write past it.
    d.Read(pcm.data(), len);
  }
  // Without this the test would pass even if every cut had been refused and nothing was decoded.
  EXPECT_GT(opened, 0u);
}

}  // namespace
}  // namespace engine
