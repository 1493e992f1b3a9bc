// DORVA's channel manager and sound system on the headless mixer and the
// virtual clock, each beside the program whose form it shares or refuses:
// looped PCM music as VANTIS's plays it, IMA ADPCM music refused, the
// start-up without the codec, the effect master and the effect mute.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../trenk2/trenk2_sound_fixture.h"
#include "fixtures/sound_files.h"
#include "fixtures/tools.h"
#include "games/dorva/sound/sound_manager.h"
#include "sound/read_stream.h"
#include "sound/volume_table.h"

namespace dorva::testing {
namespace {

using engine::kMusicChannel;

class DorvaSound : public vantis::testing::StreamedMusicSound {
 protected:
  // DORVA's manager or VANTIS's, started on a fresh headless output.
  std::unique_ptr<engine::CSoundManager> Fresh(bool dorva) {
    Make();
    host_ = engine::testing::FakeSoundHost{};
    std::unique_ptr<engine::CSoundManager> m;
    if (dorva) m = std::make_unique<CSoundManager>(*ctx_, &host_);
    else m = std::make_unique<vantis::CSoundManager>(*ctx_, &host_);
    EXPECT_EQ(m->Init(nullptr, 0), 0);
    EXPECT_EQ(audio().OutputRate(), 44100u) << "whatever the rate kind";
    return m;
  }
  // What is heard over `ms` from a play of `ch`.
  std::vector<int16_t> HeardOver(engine::CSoundManager& m, int32_t ch, uint8_t loop, uint32_t ms) {
    const size_t from = audio().Capture().size();
    if (ch == kMusicChannel) PlayMusic(m, loop);
    else m.Play(ch, loop, 0);
    Run(ms);
    const std::vector<int16_t> c = audio().Capture();
    return std::vector<int16_t>(c.begin() + static_cast<std::ptrdiff_t>(from), c.end());
  }
  static bool Silent(const std::vector<int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
  }
  std::vector<uint8_t> SoxTone(double seconds) {
    const auto path = fixtures::TestFolder() / "tone.wav";
    EXPECT_TRUE(fixtures::MakeToneWav(path, 44100, 2, seconds)) << "sox";
    return fixtures::ReadFile(path);
  }
};

TEST_F(DorvaSound, LoopedPcmMusicIsHeardByteForByteAsVantisPlaysIt) {
  const std::vector<uint8_t> music = SoxTone(5.0);
  std::vector<int16_t> heard[2];
  for (bool dorva : {true, false}) {
    SCOPED_TRACE(dorva ? "DORVA's" : "VANTIS's");
    auto m = Fresh(dorva);
    host_.music.Add("M.WAV", music);
    ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
    m->SetChannelVolume(kMusicChannel, 255);
    heard[dorva] = HeardOver(*m, kMusicChannel, 1, 12000);
    EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel)) << "looping past the file's end";
    EXPECT_TRUE(notices.empty());
  }
  ASSERT_GE(heard[1].size(), 44100u * 2 * 12);
  EXPECT_FALSE(Silent(heard[1]));
  EXPECT_TRUE(heard[0] == heard[1]);
}

TEST_F(DorvaSound, ImaAdpcmMusicDoesNotStream) {
  const trenk2::testing::AdpcmMusic music = trenk2::testing::SoxAdpcm(44100, 2, 44100 * 3);
  ASSERT_FALSE(music.file.empty());
  auto m = Fresh(true);
  host_.music.Add("M.WAV", music.file);
  EXPECT_FALSE(m->LoadStreamTrack("M.WAV"));
  EXPECT_TRUE(Silent(HeardOver(*m, kMusicChannel, 1, 2000)));
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
}

// Without the codec DORVA keeps its sound (status 1, the manager's 0 above
// it) and plays a PCM effect; TRENK2's manager refuses to start.
TEST_F(DorvaSound, WithoutTheCodecTheSoundSystemKeepsItsSound) {
  const std::vector<uint8_t> effect = SoxTone(0.5);
  struct Case {
    bool dorva;
    uint8_t status;
  };
  for (const Case& c : {Case{true, 0x01}, Case{false, 0x12}}) {
    SCOPED_TRACE(c.dorva ? "DORVA's" : "TRENK2's");
    Make();
    platform_->codecs().drivers.clear();
    std::unique_ptr<engine::CSoundSystem> sys =
        trenk2::MakeSoundSystem(*ctx_, &host_, c.dorva ? &MakeSoundManager : &trenk2::MakeSoundManager);
    uint32_t hr = 1;
    EXPECT_EQ(sys->Init(&hr), c.status);
    EXPECT_EQ(sys->GetStatus(), c.status & 0x0F);
    engine::MemoryReadStream in(effect);
    EXPECT_EQ(sys->LoadSound(&in, static_cast<uint32_t>(effect.size()), 5), c.dorva);
    if (!c.dorva) continue;
    EXPECT_EQ(hr, 0u);
    sys->m_manager->SetChannelVolume(5, 255);
    EXPECT_FALSE(Silent(HeardOver(*sys->m_manager, 5, 0, 300)));
  }
  // Present, the codec gives 0.
  Make();
  EXPECT_EQ(trenk2::MakeSoundSystem(*ctx_, &host_, &MakeSoundManager)->Init(nullptr), 0);
}

TEST_F(DorvaSound, ChannelLevelsTakeTheirGroupsMasterPercentage) {
  const engine::CVolumeTable table;
  auto m = Fresh(true);
  settings().m_effectMasterPercent = 50;
  settings().m_voiceMasterPercent = 25;
  settings().m_musicMasterPercent = 80;
  struct Case {
    int32_t ch;
    uint8_t level;
    uint32_t entry;
  };
  for (const Case& c : {Case{5, 255, 127}, Case{31, 200, 100}, Case{engine::kVoiceChannel, 200, 50},
                        Case{kMusicChannel, 200, 160}, Case{34, 200, 200}}) {
    SCOPED_TRACE(c.ch);
    m->SetChannelVolume(c.ch, c.level);
    EXPECT_EQ(m->ChannelAttenuation(c.ch), table.Lookup(c.entry));
  }
}

// The first change of the voice or the music after the program came back
// waits 400 ms; later ones, other channels and changes under the settings
// sheet do not.
TEST_F(DorvaSound, TheFirstChangeOf32Or33AfterReactivationWaitsOnce) {
  auto m = Fresh(true);
  struct Step {
    bool reactivated;
    bool sheet;
    int32_t ch;
    uint32_t waited;
  };
  const Step steps[] = {
      {true, false, 0, 0},  {true, true, kMusicChannel, 0},           {true, false, kMusicChannel, 400},
      {false, false, kMusicChannel, 0}, {true, false, engine::kVoiceChannel, 400}, {false, false, engine::kVoiceChannel, 0},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.ch) + (st.sheet ? " under the sheet" : ""));
    host_.reactivated = st.reactivated;
    host_.sheet_open = st.sheet;
    const uint32_t t0 = clock().Now();
    m->SetChannelVolume(st.ch, 100);
    EXPECT_EQ(clock().Now() - t0, st.waited);
  }
}

// Effects switched off: DORVA's effect plays silent through the group mute,
// VANTIS's (no mutes) is heard.
TEST_F(DorvaSound, AnEffectPlayedWithEffectsOffIsSilentUnlikeVantiss) {
  const std::vector<uint8_t> effect = SoxTone(0.5);
  for (bool dorva : {true, false}) {
    SCOPED_TRACE(dorva ? "DORVA's" : "VANTIS's");
    auto m = Fresh(dorva);
    engine::MemoryReadStream in(effect);
    ASSERT_TRUE(m->LoadChannel(&in, static_cast<uint32_t>(effect.size()), 5, "SE"));
    m->SetEffectMute(true);
    m->SetChannelVolume(5, 255);
    EXPECT_EQ(Silent(HeardOver(*m, 5, 0, 300)), dorva);
    EXPECT_TRUE(m->IsChannelPlaying(5)) << "played, heard or not";
  }
}

}  // namespace
}  // namespace dorva::testing
