/*
 * Drives CMixerVolume against a software mixer whose lines the tests set and read directly. The
 * class takes volumes of 0 to 255 while a line normally runs from 0 to 65535, so one volume step
 * is worth 257 line units. Where a test removes a control or changes a range, it does so before it
 * builds the object.
 */
#include "sound/mixer_volume.h"

#include "sound_fixture.h"

namespace engine::testing {
namespace {

class MixerVolume : public SoundFixture {
 protected:
  plat::SoftMixer& soft() { return platform_->mixer(); }
};

TEST_F(MixerVolume, TheSynthesizerLineScaledByTheMusicMaster) {
  settings().m_musicMasterPercent = 50;
  CMixerVolume m(soft(), ctx_.get());
  uint32_t t0 = clock().Now();
  EXPECT_TRUE(m.SetVolume(1, 255));
  // The percentage is taken first and truncates: 255 * 50 / 100 is 127, and 127 * 65535 / 255 is
  // 32639.
  EXPECT_EQ(soft().lines[1].value, 32639u);
  EXPECT_EQ(clock().Now() - t0, 20u) << "the control settles for 20 ms";
}

TEST_F(MixerVolume, TheWaveLineIsNeverSet) {
  CMixerVolume m(soft(), ctx_.get());
  EXPECT_TRUE(m.SetVolume(0, 3));
  // The call reports success but writes nothing; a volume of 3 on the full range would have left
  // 771 at most.
  EXPECT_EQ(soft().lines[0].value, 65535u);
}

TEST_F(MixerVolume, ALineWithoutAControl) {
  soft().lines[1].has_control = false;
  CMixerVolume m(soft(), ctx_.get());
  EXPECT_FALSE(m.HasLine(1));
  EXPECT_FALSE(m.SetVolume(1, 100));
  EXPECT_EQ(m.GetSavedVolume(1), 0);
}

TEST_F(MixerVolume, NoMixerAtAll) {
  soft().available = false;
  CMixerVolume m(soft(), ctx_.get());
  for (int line = 0; line < 5; ++line) EXPECT_FALSE(m.HasLine(line));
  EXPECT_FALSE(m.SetVolume(1, 100));
  // A missing mixer reads as 0, just like a silent line, so only HasLine tells the two apart.
  EXPECT_EQ(m.ReadVolume(1), 0);
}

TEST_F(MixerVolume, CloseRestoresTheValueReadLast) {
  soft().lines[1].value = 1000;
  {
    CMixerVolume m(soft(), ctx_.get());
    soft().lines[1].value = 51400;  // the player changed it meanwhile
    // 51400 * 255 / 65535 is 200. This read also replaces the value to restore, which was 1000 at
    // construction.
    EXPECT_EQ(m.ReadVolume(1), 51400u * 255 / 65535);
    m.SetVolume(1, 10);
    EXPECT_NE(soft().lines[1].value, 51400u);
  }
  // The inner scope has destroyed the object, which puts back 51400 and neither 1000 nor its own
  // setting of 10.
  EXPECT_EQ(soft().lines[1].value, 51400u);
}

TEST_F(MixerVolume, AnEmptyRangeGivesZero) {
  // With minimum equal to maximum the span is 0, so a value can't be scaled by dividing by it.
  soft().lines[2].minimum = soft().lines[2].maximum = 500;
  soft().lines[2].value = 500;
  soft().lines[3].has_control = soft().lines[4].has_control = false;
  CMixerVolume m(soft(), ctx_.get());
  EXPECT_TRUE(m.HasLine(2));
  EXPECT_EQ(m.GetSavedVolume(2), 0);
  EXPECT_EQ(m.ReadVolume(2), 0);
}

TEST_F(MixerVolume, LineTwoStandsForTheThreeLines) {
  soft().lines[2].has_control = false;
  soft().lines[3].value = 0;
  soft().lines[4].value = 65535;
  CMixerVolume m(soft(), ctx_.get());
  EXPECT_TRUE(m.HasLine(2));
  EXPECT_EQ(m.GetSavedVolume(2), 255) << "the first of them that is not zero";
  EXPECT_TRUE(m.SetVolume(2, 51));
  // 51 * 65535 / 255 is 13107, written to both lines that have a control.
  EXPECT_EQ(soft().lines[3].value, 13107u);
  EXPECT_EQ(soft().lines[4].value, 13107u);
  m.SetMidiMute(1);
  EXPECT_EQ(soft().lines[1].value, 0u);
}

TEST_F(MixerVolume, ARefusedSavedValueIsPutBack) {
  CMixerVolume m(soft(), ctx_.get());
  EXPECT_TRUE(m.SetSavedVolume(1, 0));
  EXPECT_EQ(soft().lines[1].value, 0u);
  EXPECT_EQ(m.GetSavedVolume(1), 0);
  soft().refuse_writes = true;
  // The failed write must not leave 255 as the saved value, or a later restore would use a level
  // that was never set.
  EXPECT_FALSE(m.SetSavedVolume(1, 255));
  EXPECT_EQ(m.GetSavedVolume(1), 0);
  soft().refuse_writes = false;
  EXPECT_TRUE(m.RestoreLine(1, 0));
}

TEST_F(MixerVolume, TheWaveLineIsTheGainOfEveryBuffer) {
  plat::AudioDevice* dev = platform_->OpenAudio();
  plat::BufferDesc d;
  d.flags = plat::kBufCtrlVolume;
  d.bytes = 200;
  d.format = plat::WaveFormat::Pcm(1, 22050, 16);
  std::shared_ptr<plat::SoundBuffer> b;
  ASSERT_EQ(dev->CreateBuffer(d, b), plat::kAudioOk);
  plat::LockedRegions r;
  b->Lock(0, 0, r, plat::kLockEntireBuffer);
  for (int i = 0; i < 100; ++i) reinterpret_cast<int16_t*>(r.first)[i] = 20000;
  soft().Set(0, 32768);
  b->Play(true);
  clock().Advance(2);
  std::vector<int16_t> cap = audio().Capture();
  // The capture is interleaved stereo, so the last but one sample is the left side of the newest
  // frame. Half the line value halves 20000.
  EXPECT_NEAR(cap[cap.size() - 2], 10000, 1);
  soft().Set(0, 65535);
  clock().Advance(2);
  cap = audio().Capture();
  // The top value 65535 has to count as unity gain; taken as 65535 / 65536 it would give 19999.
  EXPECT_EQ(cap[cap.size() - 2], 20000);
}

}  // namespace
}  // namespace engine::testing
