// PELIM's channel manager on the headless mixer: the start-up at a fixed
// 22050 Hz with the codec probed (and what the sound system makes of a
// missing codec), SORBE's volumes without mutes, and the music part's
// header read with a short "fmt " chunk's extra size cleared.
#include <gtest/gtest.h>

#include "fixtures/wave_writer.h"
#include "games/pelim/sound/sound_manager.h"
#include "sound/sound_fixture.h"
#include "sound/stream_player.h"
#include "sound/volume_table.h"
#include "sound/wave_reader.h"

namespace pelim::testing {
namespace {

using fixtures::Chunk;
using fixtures::RiffWave;

class PelimSound : public engine::testing::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    settings().m_effectMasterPercent = 80;
    settings().m_voiceMasterPercent = 60;
    settings().m_musicMasterPercent = 50;
  }
  engine::CVolumeTable table_;
};

TEST_F(PelimSound, InitRunsAt22050WhateverTheRateKindAndProbesTheCodec) {
  struct Case {
    const char* what;
    void (*setup)(plat::HeadlessPlatform&);
    uint8_t status;
  };
  const Case cases[] = {
      {"ready", [](plat::HeadlessPlatform&) {}, 0},
      {"no device", [](plat::HeadlessPlatform& p) { p.options().audio_available = false; }, 1},
      {"no cooperative level", [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_cooperative = true; }, 2},
      {"no primary buffer", [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_primary = true; }, 3},
      {"no codec", [](plat::HeadlessPlatform& p) { p.codecs().drivers.clear(); }, 1},
  };
  for (const Case& c : cases) {
    for (uint8_t kind : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
      Make();
      c.setup(*platform_);
      CSoundManager m(*ctx_, &host_);
      EXPECT_EQ(m.Init(nullptr, kind), c.status);
      if (c.status != 0 && std::string(c.what) != "no codec") continue;
      EXPECT_EQ(audio().OutputRate(), 22050u);
      EXPECT_EQ(audio().OutputChannels(), 2);
      EXPECT_EQ(m.OutputRate(), 22050u) << "the stream player's rate";
      auto* player = dynamic_cast<engine::CStreamPlayer*>(m.stream());
      ASSERT_NE(player, nullptr) << "KOLVEN's three-thread player";
      EXPECT_TRUE(player->started());
    }
  }
}

TEST_F(PelimSound, WithoutTheCodecTheSoundSystemDropsTheManager) {
  platform_->codecs().drivers.clear();
  auto system = MakeSoundSystem(*ctx_, &host_);
  EXPECT_EQ(system->Init(nullptr), 0x12);
  EXPECT_EQ(system->manager(), nullptr) << "no voices, no effects";

  Make();
  auto ready = MakeSoundSystem(*ctx_, &host_);
  EXPECT_EQ(ready->Init(nullptr), 0);
  EXPECT_NE(dynamic_cast<CSoundManager*>(ready->manager()), nullptr);
}

TEST_F(PelimSound, ChannelVolumesAreSorbesWithoutMutes) {
  CSoundManager m(*ctx_, &host_);
  ASSERT_EQ(m.Init(nullptr, 0), 0);
  const plat::WaveFormat f = plat::WaveFormat::Pcm(2, 22050, 16);
  std::vector<int16_t> pcm(4000, 100);
  for (int32_t ch : {0, 32, 35}) ASSERT_TRUE(m.CreateChannelBuffers(ch, &f, pcm.data(), 8000));
  m.SetEffectMute(true);
  m.SetVoiceMute(1);
  m.SetBgmMute(1);
  struct Case {
    int32_t ch;
    uint8_t level;
    uint32_t entry;
  };
  const Case cases[] = {
      {33, 255, 127},  // music at 50 %
      {35, 10, 10},    // a system channel ignores every percentage
      {0, 200, 160},   // effects at 80 %, muted or not
      {32, 100, 60},   // voice at 60 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    m.SetChannelVolume(c.ch, c.level);
    EXPECT_EQ(m.ChannelAttenuation(c.ch), table_.Lookup(c.entry));
    EXPECT_EQ(m.ChannelVolume(c.ch), c.level);
  }
}

// The first 48 bytes of a music part, as the stream player reads them.
TEST(PelimWaveHeader, TheDataHeaderMustLieWithinTheFirst48Bytes) {
  const plat::WaveFormat mono = plat::WaveFormat::Pcm(1, 22050, 16);
  plat::WaveFormat ima;
  ima.tag = plat::kWaveTagImaAdpcm;
  ima.channels = 1;
  ima.rate = 22050;
  ima.block_align = 512;
  ima.bits = 4;
  const Chunk data = fixtures::DataChunk(fixtures::Ramp(40));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool clear;
    bool accepted;
    int64_t start;       // of the narrowed part
    uint16_t extra_size;  // the record's
  };
  const Case cases[] = {
      {"data header at byte 40", RiffWave({fixtures::FmtChunk(mono, 20), data}), true, true, 48, 0},
      {"data header at byte 42", RiffWave({fixtures::FmtChunk(mono, 22), data}), true, false, 0, 0},
      {"after a LIST chunk", RiffWave({fixtures::FmtChunk(mono), Chunk{"LIST", {1, 2, 3, 4}}, data}), true, false, 0, 0},
      // The two bytes after a 16-byte chunk are "da" of the data header.
      {"16-byte fmt, PELIM's", RiffWave({fixtures::FmtChunk(ima, 16), data}), true, true, 44, 0},
      {"16-byte fmt, KOLVEN's", RiffWave({fixtures::FmtChunk(ima, 16), data}), false, true, 44, 0x6164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> head(c.file.begin(), c.file.begin() + 48);
    engine::StreamPartRange part{0, static_cast<int64_t>(c.file.size())};
    plat::WaveFormat f;
    ASSERT_EQ(engine::ReadWaveFileHeader(head.data(), head.size(), part, f, c.clear), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(part.start, c.start);
    EXPECT_EQ(part.end, c.start + 80);
    EXPECT_EQ(f.tag, c.file[20]);
    EXPECT_EQ(f.extra_size, c.extra_size);
  }
}

}  // namespace
}  // namespace pelim::testing
