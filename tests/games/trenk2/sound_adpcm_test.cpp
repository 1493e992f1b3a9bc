// IMA ADPCM music (sox) on channel 33: heard exactly as sox decodes it,
// looping from data start inside one refill, ended in silence with one end
// notice, played again from its start, its position rising, a codec that
// is not there, the program inactive; and an ADPCM effect loaded whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/read_stream.h"
#include "trenk2_sound_fixture.h"

namespace trenk2::testing {
namespace {

using engine::kMusicChannel;

// Samples of the channels are interleaved in decoded, so the count is divided by the channels:
// 88200 stereo samples are 44100 frames.
uint64_t FramesOf(const AdpcmMusic& m) { return m.decoded.size() / m.channels; }

TEST_F(Trenk2Sound, AdpcmMusicIsHeardAsSoxDecodesItThenSilenceAndOneEndNotice) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint16_t channels;
    uint32_t seconds;
  };
  for (const Case& c : {Case{"mono, mode 0, longer than the ring", 0, 1, 30},
                        Case{"stereo, mode 1, longer than the ring", 1, 2, 14},
                        Case{"mono, mode 0, shorter than the ring", 0, 1, 1}}) {
    SCOPED_TRACE(c.what);
    Make();
    // Each case begins with a new host, so the A.WAV added by the case before it is gone.
    host_ = engine::testing::FakeSoundHost{};
    const uint32_t rate = RateOfMode(c.mode);
    const AdpcmMusic music = SoxAdpcm(rate, c.channels, uint64_t{rate} * c.seconds);
    host_.music.Add("A.WAV", music.file);
    auto m = Started(c.mode);
    ASSERT_TRUE(m->LoadStreamTrack("A.WAV"));
    ASSERT_TRUE(m->ring_player()->adpcm());
    PlayMusic(*m, 0);
    const uint32_t length_ms = static_cast<uint32_t>(FramesOf(music) * 1000 / rate);
    uint32_t at = 0;
    // The position moves at the refills' ticks.
    for (uint32_t t : {500u, length_ms / 2 / 500 * 500, (length_ms - 100) / 500 * 500}) {
      // For a length of 30000 ms the times are 500, 15000 and 29500. For 1000 ms all three come
      // out as 500, so the repeats are skipped here and one check remains.
      if (t <= at) continue;
      Run(t - at);
      at = t;
      EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), t) << "the position rises";
    }
    // Subtracting at makes the whole run length_ms + 3000, whichever checks ran above. The extra
    // three seconds give stale ring data or a second end notice time to show up.
    Run(length_ms + 3000 - at);
    const std::vector<int16_t> heard = Heard();
    EXPECT_EQ(FirstMismatch(heard, 0, FramesOf(music), music.decoded, c.channels, 0), -1);
    EXPECT_EQ(FirstSound(heard, FramesOf(music)), -1) << "then silence, no stale ring";
    ASSERT_EQ(notices.size(), 1u) << "ended as PCM music ends";
    EXPECT_GE(notices[0], length_ms);
    EXPECT_LE(notices[0], length_ms + 500) << "at the first tick after the end";
  }
}

TEST_F(Trenk2Sound, LoopingAdpcmMusicRestartsFromDataStartInsideOneRefill) {
  struct Case {
    const char* what;
    uint32_t seconds;
  };
  for (const Case& c : {Case{"a clip shorter than its two-second ring", 1}, Case{"three seconds", 3},
                        Case{"longer than the ring", 12}}) {
    SCOPED_TRACE(c.what);
    Make();
    host_ = engine::testing::FakeSoundHost{};
    const AdpcmMusic music = SoxAdpcm(22050, 1, 22050ull * c.seconds);
    host_.music.Add("L.WAV", music.file);
    auto m = Started(0);
    ASSERT_TRUE(m->LoadStreamTrack("L.WAV"));
    PlayMusic(*m, 1);
    Run(30000);
    // The clip's frame count as last argument wraps the expected samples at the clip's end: in 30
    // s the 1 s clip is heard 30 times, the 3 s clip ten times and the 12 s clip two and a half
    // times. A gap or a repeated sample at a seam would be a mismatch.
    EXPECT_EQ(FirstMismatch(Heard(), 0, 22050ull * 30, music.decoded, 1, 0, FramesOf(music)), -1);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
    // The position does not go back to 0 at a loop; it counts from the start of the play, so it
    // reads 30000 even for the 1 s clip.
    EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), 30000u);
  }
}

TEST_F(Trenk2Sound, StoppedAdpcmMusicPlaysAgainFromItsStart) {
  const AdpcmMusic music = SoxAdpcm(22050, 1, 22050ull * 20);
  host_.music.Add("S.WAV", music.file);
  auto m = Started(0);
  ASSERT_TRUE(m->LoadStreamTrack("S.WAV"));
  PlayMusic(*m, 0);
  Run(7000);
  // A stop ends the refill timer but keeps the track and its format, so PlayMusic below works
  // without another LoadStreamTrack. ReleaseChannel further down drops both, and a play after it
  // does nothing.
  m->StopChannel(kMusicChannel, false);
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
  EXPECT_FALSE(m->ring_player()->timer_active());
  EXPECT_TRUE(m->ring_player()->adpcm()) << "its format is kept";
  PlayMusic(*m, 0);
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
  EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), 0u) << "counted from the new play";
  Run(6000);
  EXPECT_EQ(FirstMismatch(Heard(), 0, 22050ull * 6, music.decoded, 1, 0), -1);
  EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), 6000u);
  m->ReleaseChannel(kMusicChannel);
  EXPECT_FALSE(m->ring_player()->adpcm());
  PlayMusic(*m, 0);
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel)) << "released: nothing to play";
}

TEST_F(Trenk2Sound, WithoutTheCodecAdpcmMusicFailsAtPlayAndStaysLoaded) {
  const AdpcmMusic music = SoxAdpcm(22050, 1, 22050ull * 5);
  host_.music.Add("N.WAV", music.file);
  auto m = Started(0);
  ASSERT_TRUE(m->LoadStreamTrack("N.WAV"));
  // A copy, because the registry's own list is emptied next and must be put back for the second
  // play.
  const std::vector<plat::CodecRegistry::Driver> drivers = platform_->codecs().drivers;
  platform_->codecs().drivers.clear();
  // The track was loaded while the codec was there, so the failure comes from the play itself.
  // After the drivers are put back the same track plays without a new load, and last_error goes
  // back to kAudioOk.
  PlayMusic(*m, 1);
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
  EXPECT_TRUE(plat::AudioFailed(m->ring_player()->last_error()));
  EXPECT_NE(m->ring_player()->ring(), nullptr) << "the music stays loaded";
  Run(1000);
  EXPECT_EQ(FirstSound(Heard(), 0), -1);
  platform_->codecs().drivers = drivers;
  PlayMusic(*m, 1);
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
  EXPECT_EQ(m->ring_player()->last_error(), plat::kAudioOk);
}

TEST_F(Trenk2Sound, WhileTheProgramIsInactiveAdpcmMusicIsSilentAndItsRefillsGoOn) {
  const AdpcmMusic music = SoxAdpcm(22050, 1, 22050ull * 30);
  host_.music.Add("F.WAV", music.file);
  auto m = Started(0);
  ASSERT_TRUE(m->LoadStreamTrack("F.WAV"));
  audio().SetActive(false);
  PlayMusic(*m, 1);
  Run(8000);
  EXPECT_EQ(FirstSound(Heard(), 0), -1);
  // Two half rings of 3.75 s are used up after 7.5 s, so a run of 8 s must have refilled at least
  // twice, even though nothing was heard.
  const uint32_t refills = m->ring_player()->adpcm_refills();
  EXPECT_GE(refills, 2u) << "half rings of 3.75 s";
  EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), 8000u);
  audio().SetActive(true);
  Run(2000);
  // Both offsets are 8 s: what is heard from there on must be the music from its own eighth
  // second. Music that had paused or restarted while inactive would not match.
  EXPECT_EQ(FirstMismatch(Heard(), 22050ull * 8, 22050ull * 2, music.decoded, 1, 22050ull * 8), -1);
}

TEST_F(Trenk2Sound, AnAdpcmEffectLoadedWholeHoldsSoxsSamples) {
  const AdpcmMusic effect = SoxAdpcm(22050, 2, 22050ull * 2);
  std::unique_ptr<engine::CSoundSystem> sys = MakeSoundSystem(*ctx_, &host_);
  ASSERT_EQ(sys->Init(nullptr), 0);
  engine::MemoryReadStream in(effect.file);
  ASSERT_TRUE(sys->LoadSound(&in, static_cast<uint32_t>(effect.file.size()), 3));
  plat::SoundBuffer* b = sys->m_manager->CurrentBuffer(3);
  ASSERT_NE(b, nullptr);
  plat::LockedRegions r;
  // With kLockEntireBuffer the offset and size of 0 are not used, and the whole buffer is expected
  // in the first region.
  ASSERT_FALSE(plat::AudioFailed(b->Lock(0, 0, r, plat::kLockEntireBuffer)));
  std::vector<int16_t> held(r.first_bytes / 2);
  std::memcpy(held.data(), r.first, held.size() * 2);
  b->Unlock(r);
  // Comparing the vectors also compares their lengths, so padding or a cut tail in the buffer
  // fails as well as a wrong sample.
  EXPECT_EQ(held, effect.decoded);
}

}  // namespace
}  // namespace trenk2::testing
