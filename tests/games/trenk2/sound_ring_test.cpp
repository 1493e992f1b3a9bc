// TRENK2's ring by rate mode: its size for PCM and IMA ADPCM music, the
// PCM refill rule (mode 0 waits for half a ring to be free, mode 1 writes
// at every tick), and PCM music heard sample for sample across refills and
// loop points in both modes, and the music's position between the ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trenk2_sound_fixture.h"

namespace trenk2::testing {
namespace {

using engine::kMusicChannel;

// Widened to 64 bits before the multiplication, so only the division rounds: 7000 ms at 22050 Hz
// are 154350 frames.
uint64_t Frames(uint8_t mode, uint32_t ms) { return uint64_t{RateOfMode(mode)} * ms / 1000; }

// The player itself parses the header, so its ring is compared with what it reads from the same
// bytes. A failed parse is recorded without ending the test, since a gtest ASSERT needs a function
// returning void.
vantis::StreamHeader HeaderOf(CTimerStreamPlayer& p, const std::vector<uint8_t>& file) {
  vantis::StreamHeader h;
  engine::testing::MemoryEntry entry(std::make_shared<const std::vector<uint8_t>>(file));
  EXPECT_TRUE(p.ParseStreamHeader(entry, h));
  return h;
}

TEST_F(Trenk2Sound, TheRingBySourceAndRateMode) {
  // At four bits a sample, 60 s take at least 661500 bytes, above the 441000 of rate x 20; 20 s
  // take a little over 220500, below it; 3 s take about 33000, below even the 88200 bytes of two
  // seconds of mono PCM.
  const AdpcmMusic mono60 = SoxAdpcm(22050, 1, 60 * 22050);
  const AdpcmMusic mono20 = SoxAdpcm(22050, 1, 20 * 22050);
  const AdpcmMusic mono3 = SoxAdpcm(22050, 1, 3 * 22050);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint8_t mode;
    // The ring; 0: the data's length.
    uint32_t ring;
  };
  // Stereo 16-bit PCM takes 4 bytes a frame: 30 s are 2646000 bytes, longer than either mode's
  // ring; 3 s are 264600, below 441000; one second's 88200 are raised to 176400.
  const std::vector<Case> cases = {
      {"22.05 kHz stereo PCM, mode 0: rate x 20", RampWave(22050, 30 * 22050), 0, 441000},
      {"22.05 kHz stereo PCM, mode 1: rate x 40", RampWave(22050, 30 * 22050), 1, 882000},
      {"PCM shorter than the ring: its length", RampWave(22050, 3 * 22050), 0, 3 * 22050 * 4},
      {"PCM under two seconds: two seconds", RampWave(22050, 22050), 0, 2 * 22050 * 4},
      {"22.05 kHz mono ADPCM, long: rate x 20", mono60.file, 0, 441000},
      {"22.05 kHz mono ADPCM, 20 s: its data length", mono20.file, 0, 0},
      {"22.05 kHz mono ADPCM, 3 s: two seconds of its PCM", mono3.file, 0, 2 * 22050 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = StartedWith(c.file, c.mode);
    CTimerStreamPlayer& p = *m->ring_player();
    EXPECT_EQ(p.rate_mode(), c.mode);
    // Checked before the load, because a track with a larger ring can grow this buffer.
    EXPECT_EQ(p.conversion_capacity(), c.mode ? 3840000u : 1764000u);
    ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
    const vantis::StreamHeader h = HeaderOf(p, c.file);
    EXPECT_EQ(p.ring_size(), c.ring ? c.ring : h.data_length);
    EXPECT_EQ(p.adpcm(), h.format.tag != plat::kWaveTagPcm);
    plat::WaveFormat f;
    ASSERT_FALSE(plat::AudioFailed(p.ring()->GetFormat(&f)));
    EXPECT_EQ(f.tag, plat::kWaveTagPcm) << "the ring holds PCM";
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.channels, h.format.channels);
    EXPECT_EQ(f.block_align, 2 * h.format.channels);
    // A ring ending inside a frame would split that frame where the ring wraps.
    EXPECT_EQ(p.ring_size() % f.block_align, 0u);
  }
}

TEST_F(Trenk2Sound, A96KilohertzStereoAdpcmFileStreamsInModeZeroWithinItsConversionBuffer) {
  // 22 s of stereo at four bits a sample are at least 2112000 bytes, more than the ring of
  // 1920000, so the data's length does not cut the ring short.
  const AdpcmMusic music = SoxAdpcm(96000, 2, 22 * 96000);
  host_.music.Add("HI.WAV", music.file);
  auto m = Started(0);
  CTimerStreamPlayer& p = *m->ring_player();
  ASSERT_TRUE(m->LoadStreamTrack("HI.WAV"));
  EXPECT_EQ(p.ring_size(), 96000u * 20) << "above the fixed buffer's 1764000 bytes";
  EXPECT_GE(p.conversion_capacity(), p.ring_size()) << "the buffer is grown to the ring";
  PlayMusic(*m, 1);
  // The ring holds 5 s of decoded stereo, so 6 s play past its end and depend on refills.
  Run(6000);
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
  EXPECT_GT(p.adpcm_refills(), 0u);
  EXPECT_NE(FirstSound(Heard(), 0), -1);
}

TEST_F(Trenk2Sound, ModeZeroRefillsPcmOnlyOnceHalfTheRingIsFreeModeOneAtEveryTick) {
  for (uint8_t mode : {0, 1}) {
    SCOPED_TRACE(int{mode});
    const uint32_t rate = RateOfMode(mode);
    auto m = StartedWith(RampWave(rate, uint64_t{rate} * 60), mode);
    CTimerStreamPlayer& p = *m->ring_player();
    ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
    const uint32_t ring = p.ring_size();
    EXPECT_EQ(ring, rate * (mode ? 40u : 20u));
    PlayMusic(*m, 0);
    // The frame the ring's first bytes hold: 0 until a refill writes there
    // the music one ring on.
    auto first_frame = [&p] {
      plat::LockedRegions r;
      EXPECT_FALSE(plat::AudioFailed(p.ring()->Lock(0, 4, r)));
      const int16_t left = static_cast<int16_t>(r.first[0] | r.first[1] << 8);
      p.ring()->Unlock(r);
      return left;
    };
    bool refilled = false;
    // Ends at the first refill. The 4 s limit also keeps the cursor from wrapping, which mode 0's
    // ring does after 5 s; until then a cursor past the middle means that half the ring is free.
    for (uint32_t t = 500; t <= 4000 && !refilled; t += 500) {
      SCOPED_TRACE(t);
      Run(500);
      uint32_t play = 0;
      p.ring()->GetCurrentPosition(&play, nullptr);
      // Byte 0 starts with music frame 0 and, once refilled, holds the frame one ring later: a
      // ring of 441000 bytes at 4 bytes a frame gives frame 110250.
      refilled = first_frame() == RampSample(ring / 4, 0);
      if (mode == 1) {
        EXPECT_TRUE(refilled) << "every tick refills";
      } else {
        EXPECT_EQ(refilled, play >= ring / 2) << "play cursor " << play;
        // Half of mode 0's ring lasts 2.5 s, so this bound holds by time alone, without relying on
        // the cursor just read.
        if (t < 2500) EXPECT_FALSE(refilled);
      }
    }
    EXPECT_TRUE(refilled);
  }
}

TEST_F(Trenk2Sound, PcmMusicIsHeardExactlyAcrossRefillsAndLoopPointsInBothModes) {
  struct Case {
    uint8_t mode;
    uint8_t loop;
    uint32_t music_ms;
  };
  // The rings last 5 s in mode 0 and 10 s in mode 1. Each music is longer than its ring and no
  // multiple of it, so the end or loop point falls inside the ring and not at its edge.
  for (const Case& c : {Case{0, 0, 12000}, Case{0, 1, 7000}, Case{1, 0, 25000}, Case{1, 1, 12000}}) {
    SCOPED_TRACE(std::to_string(c.mode) + " loop " + std::to_string(c.loop));
    const uint64_t frames = Frames(c.mode, c.music_ms);
    auto m = StartedWith(RampWave(RateOfMode(c.mode), frames), c.mode);
    ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
    PlayMusic(*m, c.loop);
    const uint32_t run = c.loop ? 30000 : c.music_ms + 3000;
    Run(run);
    const std::vector<int16_t> heard = Heard();
    const std::vector<int16_t> source = RampSource(frames);
    if (c.loop) {
      // The source is compared as a loop of its own length: 30 s of the 7 s music pass its loop
      // point four times.
      EXPECT_EQ(FirstMismatch(heard, 0, Frames(c.mode, run), source, 2, 0, frames), -1);
      EXPECT_TRUE(notices.empty());
      // The position counts on over the loops: after 30 s of the 7 s music it is 30000, not 2000.
      EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), run);
    } else {
      EXPECT_EQ(FirstMismatch(heard, 0, frames, source, 2, 0), -1);
      EXPECT_EQ(FirstSound(heard, frames), -1) << "then silence";
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_GE(notices[0], c.music_ms);
      EXPECT_LE(notices[0], c.music_ms + 1000) << "within about a tick of the end";
    }
  }
}

// Channel 33's position as op 124 reads it: the play cursor of now, not
// that of the last tick, round the ring and the loops of the music.
TEST_F(Trenk2Sound, TheMusicPositionIsThePlayCursorsBetweenTheTicks) {
  const AdpcmMusic adpcm = SoxAdpcm(22050, 1, 22050ull * 3);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint8_t mode;
  };
  const std::vector<Case> cases = {
      {"PCM, mode 0, a ring of 5 s", RampWave(22050, 12 * 22050), 0},
      {"PCM, mode 1", RampWave(44100, 12 * 44100), 1},
      {"PCM under two seconds, looping in its ring", RampWave(22050, 22050 * 7 / 10), 0},
      {"ADPCM, mode 0, 3 s looping", adpcm.file, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = StartedWith(c.file, c.mode);
    ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
    PlayMusic(*m, 1);
    uint32_t at = 0;
    // None of these times is a multiple of 500 ms. The last lies past two rings of the 5 s case,
    // three loops of the ADPCM and fifteen of the 0.7 s music.
    for (uint32_t t : {300u, 750u, 1250u, 2980u, 5420u, 11110u}) {
      SCOPED_TRACE(t);
      // Run takes a duration, so only the time since the previous reading is added.
      Run(t - at);
      at = t;
      EXPECT_NEAR(m->GetChannelPositionMs(kMusicChannel), t, 1);
    }
  }
}

}  // namespace
}  // namespace trenk2::testing
