/*
 * Checks IMA ADPCM decoding against hand-worked samples, then the registry path from suggesting a
 * PCM format, through opening a stream, to converting bytes. The decoder tests call the block
 * function directly, while the registry test feeds the suggested format into the open call.
 */
#include "platform/audio_codec.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(ImaAdpcm, AHandComputedBlockDecodes) {
  // First sample 0, step index 0, then the codes 7 8 3 F 0 0 0 0.
  const uint8_t block[8] = {0x00, 0x00, 0x00, 0x00, 0x87, 0xF3, 0x00, 0x00};
  std::vector<int16_t> out;
  ASSERT_TRUE(DecodeImaBlock(block, 8, 1, out));
  // The low nibble comes first, so 0x87 gives 7 then 8: step 7 adds 0+7+3+1 = 11, then step 16
  // subtracts 2, leaving 9.
  EXPECT_EQ(out, (std::vector<int16_t>{0, 11, 9, 20, -3, 0, 3, 5, 7}));
  EXPECT_EQ(ImaSamplesPerBlock(8, 1), 9u);
}

TEST(ImaAdpcm, StereoGroupsAlternateAndSaturate) {
  // Left starts at 32760 and climbs, right at -32760 and falls: both clamp.
  uint8_t block[16] = {0xF8, 0x7F, 88, 0, 0x08, 0x80, 88, 0};
  // After two 4-byte headers, each channel gets a 4-byte group of eight codes, so 1 + 8 samples
  // per channel make 18.
  for (int i = 8; i < 12; ++i) block[i] = 0x77;
  for (int i = 12; i < 16; ++i) block[i] = 0xFF;
  std::vector<int16_t> out;
  ASSERT_TRUE(DecodeImaBlock(block, 16, 2, out));
  ASSERT_EQ(out.size(), 18u);
  EXPECT_EQ(out[0], 32760);
  EXPECT_EQ(out[1], -32760);
  for (size_t i = 2; i < 18; i += 2) {
    EXPECT_EQ(out[i], 32767);
    EXPECT_EQ(out[i + 1], -32768);
  }
}

TEST(ImaAdpcm, AShortBlockIsRefused) {
  std::vector<int16_t> out;
  const uint8_t block[4] = {};
  EXPECT_FALSE(DecodeImaBlock(block, 3, 1, out));
  // Stereo needs 8 header bytes, so 4 are too few.
  EXPECT_FALSE(DecodeImaBlock(block, 4, 2, out));
}

TEST(CodecRegistry, TheBuiltInDriverConvertsImaToPcmOnly) {
  CodecRegistry reg;
  CodecDriverDetails d;
  ASSERT_TRUE(reg.Details(1, d));
  EXPECT_EQ(d.manufacturer, 1);
  EXPECT_EQ(d.product, 34);
  WaveFormat ima;
  ima.tag = kWaveTagImaAdpcm;
  ima.channels = 2;
  ima.rate = 22050;
  ima.bits = 4;
  ima.block_align = 512;
  WaveFormat pcm;
  ASSERT_TRUE(reg.Suggest(ima, pcm));
  EXPECT_EQ(pcm.bits, 16);
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, 22050u);
  auto s = reg.Open(ima, pcm);
  ASSERT_NE(s, nullptr);
  // A 512-byte stereo block holds 1 + (512 - 8) = 505 frames; the 100 spare bytes add nothing.
  EXPECT_EQ(s->DestinationSize(1024 + 100), 2u * 505 * 2 * 2);
  std::vector<uint8_t> src(1100, 0), out;
  EXPECT_EQ(s->Convert(src.data(), 1100, true, out), 1024u) << "whole blocks only";
  EXPECT_EQ(out.size(), 2u * 505 * 4);
  WaveFormat mulaw = ima;
  mulaw.tag = 7;
  EXPECT_FALSE(reg.Suggest(mulaw, pcm));
  // Both calls depend on the driver list, so emptying it makes the formerly accepted pair fail.
  reg.drivers.clear();
  EXPECT_FALSE(reg.Suggest(ima, pcm));
  EXPECT_EQ(reg.Open(ima, pcm), nullptr);
}

}  // namespace
}  // namespace plat
