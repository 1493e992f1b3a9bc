// VANTIS's channel manager beside its ring: channel 33's volume from the
// table alone, the one settle after re-activation, the music fading out as
// a channel, the stop and release of channel 33, start-up once, the sound
// system dropping its manager for a movie, and SORBE's mixer setter at a
// music percentage of 100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/sorbe/sound/mixer_volume.h"
#include "sound/sound_system.h"
#include "sound/volume_table.h"
#include "vantis_sound_fixture.h"

namespace vantis::testing {
namespace {

using engine::kMusicChannel;
using engine::kVoiceChannel;

class VantisManager : public VantisSound {
 protected:
  // A manager with channel 33 loaded (3 s) and a sound on channels 0 and 32.
  std::unique_ptr<CSoundManager> Loaded() {
    host_.music.Add("MUSIC.WAV", RampWave(3000));
    auto m = Started();
    EXPECT_TRUE(m->LoadStreamTrack("MUSIC.WAV"));
    const plat::WaveFormat f = plat::WaveFormat::Pcm(2, kRate, 16);
    std::vector<int16_t> pcm(4000, 100);
    for (int32_t ch : {0, kVoiceChannel}) EXPECT_TRUE(m->CreateChannelBuffers(ch, &f, pcm.data(), 8000));
    return m;
  }
  static int32_t RingVolume(CSoundManager& m) { return m.player()->SlotVolume(0); }
  engine::CVolumeTable table_;
};

TEST_F(VantisManager, Channel33AtLevelVGetsTheTablesEntryV) {
  settings().m_effectMasterPercent = 50;
  settings().m_voiceMasterPercent = 50;
  auto m = Loaded();
  for (uint8_t v : {255, 200, 128, 1, 0}) {
    SCOPED_TRACE(v);
    m->SetChannelVolume(kMusicChannel, v);
    EXPECT_EQ(m->ChannelAttenuation(kMusicChannel), table_.Lookup(v));
    EXPECT_EQ(m->ChannelVolume(kMusicChannel), v);
    EXPECT_EQ(RingVolume(*m), table_.Lookup(v)) << "the effects' and voice's percentages do not reach it";
  }
  EXPECT_EQ(m->player()->BufferCount(), 4);
}

// The first change of the voice or the music after the program came back
// waits 400 ms; later ones, other channels and changes under the settings
// sheet do not.
TEST_F(VantisManager, TheFirstChangeOf32Or33AfterReactivationWaitsOnce) {
  auto m = Loaded();
  struct Step {
    bool reactivated;
    bool sheet;
    int32_t ch;
    uint32_t waited;
  };
  const Step steps[] = {
      {true, false, 0, 0},   {true, true, kMusicChannel, 0}, {true, false, kMusicChannel, 400},
      {false, false, kMusicChannel, 0}, {true, false, kVoiceChannel, 400}, {false, false, kVoiceChannel, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.ch) + (s.sheet ? " under the sheet" : ""));
    host_.reactivated = s.reactivated;
    host_.sheet_open = s.sheet;
    const uint32_t t0 = clock().Now();
    m->SetChannelVolume(s.ch, 100);
    EXPECT_EQ(clock().Now() - t0, s.waited);
    EXPECT_EQ(host_.reactivated, s.reactivated && s.waited == 0);
  }
}

TEST_F(VantisManager, TheMusicFadesOutAsAChannelToItsStop) {
  settings().m_musicVolume = 180;
  auto m = Loaded();
  // Not playing: nothing to fade, and the script's record of it is 0.
  host_.states.clear();
  EXPECT_FALSE(m->FadeOutChannel(kMusicChannel, 2000));
  EXPECT_EQ(host_.states, (std::vector<std::pair<int32_t, uint8_t>>{{kMusicChannel, 0}}));
  EXPECT_FALSE(m->IsFadingOut(kMusicChannel));
  m->SetChannelVolume(kMusicChannel, 200);
  PlayMusic(*m, 1);
  host_.states.clear();
  EXPECT_TRUE(m->FadeOutChannel(kMusicChannel, 2000));
  EXPECT_TRUE(m->IsFadingOut(kMusicChannel));
  EXPECT_EQ(m->IdleDue(), engine::kIdleEveryCall);
  const uint32_t t0 = clock().Now();
  for (uint32_t at = 250; at < 2000; at += 250) {
    SCOPED_TRACE(at);
    Run(250);
    m->UpdateFades(clock().Now());
    const uint8_t level = static_cast<uint8_t>(200 * (2000 - at) / 2000);
    EXPECT_EQ(RingVolume(*m), table_.Lookup(level));
    EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
  }
  Run(250);
  m->UpdateFades(clock().Now());
  EXPECT_EQ(clock().Now() - t0, 2000u);
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
  EXPECT_FALSE(m->IsFadingOut(kMusicChannel));
  EXPECT_FALSE(m->player()->timer_active());
  EXPECT_TRUE(m->player()->has_stream()) << "stopped, not released";
  EXPECT_EQ(host_.states, (std::vector<std::pair<int32_t, uint8_t>>{{kMusicChannel, 0}}));
  EXPECT_EQ(m->ChannelVolume(kMusicChannel), 180) << "back at the music volume";
  EXPECT_EQ(RingVolume(*m), table_.Lookup(180));
}

TEST_F(VantisManager, StopAndReleaseOfChannel33) {
  auto m = Loaded();
  PlayMusic(*m, 1);
  EXPECT_EQ(m->IsChannelLooping(kMusicChannel), 1) << "the play's loop byte is kept";
  ASSERT_TRUE(m->FadeOutChannel(kMusicChannel, 5000));
  m->StopChannel(kMusicChannel, false);
  EXPECT_FALSE(m->IsFadingOut(kMusicChannel)) << "a stop clears the fade";
  EXPECT_EQ(m->IsChannelLooping(kMusicChannel), 0);
  EXPECT_TRUE(m->player()->has_stream());
  // Released, a play does nothing.
  m->ReleaseChannel(kMusicChannel);
  EXPECT_FALSE(m->player()->has_stream());
  EXPECT_EQ(m->player()->BufferCount(), 0);
  m->Play(kMusicChannel, 1, 0);
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
  EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), 0u);
  // A stop with release does both.
  ASSERT_TRUE(m->LoadStreamTrack("MUSIC.WAV"));
  PlayMusic(*m, 0);
  m->StopChannel(kMusicChannel, true);
  EXPECT_FALSE(m->player()->has_stream());
  Run(1000);
  EXPECT_EQ(FirstSound(Heard(), 0), -1);
}

TEST_F(VantisManager, InitAnswersEachRefusalOnceAndASecondCallKeepsTheMusic) {
  for (const engine::testing::StartUpCase& c : engine::testing::SorbeStartUpCases()) {
    SCOPED_TRACE(c.what);
    Make();
    c.setup(*platform_);
    CSoundManager m(*ctx_, &host_);
    int32_t result = 0;
    EXPECT_EQ(m.Init(&result, 1), c.status);
    EXPECT_EQ(m.device() != nullptr, c.status == 0) << "no device kept after a refusal";
    EXPECT_EQ(plat::AudioFailed(result), c.status != 0);
  }
  Make();
  host_.music.Add("MUSIC.WAV", RampWave(25000));
  auto m = Started();
  CTimerStreamPlayer* ring = m->player();
  ASSERT_TRUE(m->LoadStreamTrack("MUSIC.WAV"));
  PlayMusic(*m, 0);
  Run(1000);
  int32_t result = 1;
  EXPECT_EQ(m->Init(&result, 0), 0);
  EXPECT_EQ(result, plat::kAudioOk);
  EXPECT_EQ(m->player(), ring) << "the same ring";
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
  Run(1000);
  EXPECT_EQ(FirstMismatch(Heard(), 0, uint64_t{kRate} * 2, 0), -1) << "the music went on";
}

// The sound system deletes its manager for a movie and makes it again at
// its next start-up.
TEST_F(VantisManager, TheSoundSystemDropsItsManagerAndMakesItAgain) {
  host_.music.Add("MUSIC.WAV", RampWave(25000));
  engine::CSoundSystem system(*ctx_, &host_, &MakeSoundManager);
  ASSERT_EQ(system.Init(nullptr) >> 4, 0);
  auto* m = dynamic_cast<CSoundManager*>(system.manager());
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->LoadStreamTrack("MUSIC.WAV"));
  PlayMusic(*m, 1);
  Run(1000);
  system.DropManager();
  EXPECT_EQ(system.manager(), nullptr);
  EXPECT_EQ(system.m_managerReady, 0);
  EXPECT_EQ(system.GetStatus(), 2);
  const size_t before = Heard().size();
  Run(1000);
  EXPECT_EQ(FirstSound(Heard(), before / 2), -1) << "the music went with it";
  ASSERT_EQ(system.Init(nullptr) >> 4, 0);
  ASSERT_NE(dynamic_cast<CSoundManager*>(system.manager()), nullptr);
  EXPECT_EQ(system.m_managerReady, 1);
  EXPECT_FALSE(system.manager()->IsAnyChannelPlaying());
}

// SORBE's setter is VANTIS's at a music percentage of 100: line 2 sets the
// CD, auxiliary and digital records, a record is used only when usable, the
// value is minimum + range x level / 255, and the controls settle 20 ms;
// without a mixer it answers 0.
TEST_F(VantisManager, TheMixerSetterAtAMusicPercentageOf100) {
  plat::SoftMixer& mixer = platform_->mixer();
  struct Case {
    const char* what;
    int32_t line;
    uint8_t level;
    void (*setup)(plat::SoftMixer&);
    bool want;
    uint32_t values[5];
  };
  const Case cases[] = {
      {"synthesizer", 1, 102, [](plat::SoftMixer&) {}, true, {2550, 1080, 2550, 2550, 2550}},
      {"line 2 sets the records 2 to 4", 2, 51, [](plat::SoftMixer&) {}, true, {2550, 2550, 590, 590, 590}},
      {"an unusable record is skipped", 2, 51, [](plat::SoftMixer& m) { m.lines[3].has_control = false; }, true,
       {2550, 2550, 590, 2550, 590}},
      {"no usable record", 2, 51,
       [](plat::SoftMixer& m) { m.lines[2].has_control = m.lines[3].has_control = m.lines[4].has_control = false; },
       false, {2550, 2550, 2550, 2550, 2550}},
      {"no mixer", 1, 102, [](plat::SoftMixer& m) { m.available = false; }, false, {2550, 2550, 2550, 2550, 2550}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& l : mixer.lines) l = {true, 100, 2550, 2550};
    mixer.available = true;
    c.setup(mixer);
    sorbe::CMixerVolume v(mixer, ctx_.get());
    const uint32_t t0 = clock().Now();
    EXPECT_EQ(v.SetVolume(c.line, c.level), c.want);
    if (mixer.available) EXPECT_EQ(clock().Now() - t0, 20u);
    for (int l = 0; l < 5; ++l) EXPECT_EQ(mixer.lines[static_cast<size_t>(l)].value, c.values[l]) << l;
  }
}

}  // namespace
}  // namespace vantis::testing
