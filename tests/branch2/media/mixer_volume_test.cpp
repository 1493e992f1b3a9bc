// MASTOV's mixer lines over the platform's software gains.
#include "branch2/media/mixer_volume.h"

#include "sound/sound_fixture.h"

namespace branch2::testing {
namespace {

class MixerVolume : public engine::testing::SoundFixture {
 protected:
  plat::SoftMixer& soft() { return platform_->mixer(); }
};

TEST_F(MixerVolume, PeekingTheCdLineLeavesItsSavedValue) {
  soft().lines[2].value = 40000;
  CMixerVolume m(soft(), ctx_.get());
  engine::IMixerVolume& mixer = m;
  soft().lines[2].value = 32768;
  EXPECT_EQ(mixer.PeekVolume(2), 127);
  // 40000 * 255 / 65535 truncates to 155, while the current 32768 gives 127, so the two sources
  // can't be confused.
  EXPECT_EQ(mixer.GetSavedVolume(2), 40000u * 255 / 65535) << "the value read at start";
  EXPECT_EQ(mixer.ReadVolume(2), 127);
  EXPECT_EQ(mixer.GetSavedVolume(2), 127) << "read, and kept";
}

TEST_F(MixerVolume, TheCdLineAnswersFromTheFirstOfItsThreeThatAnswers) {
  soft().lines[2].has_control = false;
  soft().lines[3].value = 0;
  soft().lines[4].value = 65535;
  CMixerVolume m(soft(), ctx_.get());
  // Zero is a valid answer and ends the search; only a line that can't be read passes it on to the
  // next.
  EXPECT_EQ(m.PeekVolume(2), 0) << "line 3 answers 0";
  soft().lines[3].has_control = false;
  CMixerVolume m2(soft(), ctx_.get());
  EXPECT_EQ(m2.PeekVolume(2), 255);
  soft().refuse_reads = true;
  EXPECT_EQ(m2.PeekVolume(2), 0) << "nothing answers";
  EXPECT_EQ(m2.ReadVolume(2), 0);
  soft().refuse_reads = false;
  EXPECT_FALSE(m2.HasLine(2)) << "a failed read leaves no saved value";
}

TEST_F(MixerVolume, TheWaveLineIsNeitherReadNorPutBack) {
  soft().lines[0].value = 1000;
  soft().lines[1].value = 2000;
  soft().lines[2].value = 3000;
  {
    CMixerVolume m(soft(), ctx_.get());
    // A gain of 1000 would scale to 3, so the 1 shows that the gain isn't consulted.
    EXPECT_EQ(m.ReadVolume(0), 1);
    EXPECT_TRUE(m.RestoreLine(0, 1));
    EXPECT_TRUE(m.SetSavedVolume(0, 200));
    // Moving all five gains away from their starting values makes visible which ones Close puts
    // back.
    for (int line = 0; line < 5; ++line) soft().Set(line, 50000);
    m.Close();
    EXPECT_EQ(soft().lines[0].value, 50000u) << "the wave line as the program left it";
    EXPECT_EQ(soft().lines[1].value, 2000u);
    EXPECT_EQ(soft().lines[2].value, 3000u);
    EXPECT_EQ(soft().lines[3].value, 65535u);
    EXPECT_EQ(soft().lines[4].value, 65535u);
    // Changed after Close, so a second restore by the destructor would overwrite the 7 with 2000.
    soft().Set(1, 7);
  }
  EXPECT_EQ(soft().lines[1].value, 7u) << "closed once";
  EXPECT_EQ(soft().lines[0].value, 50000u);
}

TEST_F(MixerVolume, SavedVolumesOfTheCdLine) {
  CMixerVolume m(soft(), ctx_.get());
  EXPECT_TRUE(m.SetSavedVolume(2, 51));
  // 51 * 65535 / 255 = 13107, written to all three gains.
  for (int line : {2, 3, 4}) EXPECT_EQ(soft().lines[static_cast<size_t>(line)].value, 13107u) << line;
  EXPECT_EQ(m.GetSavedVolume(2), 51);
  soft().refuse_writes = true;
  EXPECT_FALSE(m.SetSavedVolume(2, 255));
  EXPECT_EQ(m.GetSavedVolume(2), 51) << "a refused write puts the old value back";
  soft().refuse_writes = false;
  soft().Set(3, 0);
  EXPECT_TRUE(m.RestoreLine(2, 1));
  EXPECT_EQ(soft().lines[3].value, 13107u);
}

TEST_F(MixerVolume, TheCdMuteTakesTheLineToZeroAndBack) {
  CMixerVolume m(soft(), ctx_.get());
  engine::IMixerVolume& mixer = m;
  ASSERT_TRUE(mixer.SetVolume(2, 102));
  const uint32_t level = 65535u * 102 / 255;
  EXPECT_EQ(soft().lines[2].value, level);
  mixer.SetCdMute(1);
  for (int line : {2, 3, 4}) EXPECT_EQ(soft().lines[static_cast<size_t>(line)].value, 0u) << line;
  // 500 is neither zero nor the saved level, so any write by the repeated mute would show.
  soft().Set(2, 500);
  mixer.SetCdMute(1);
  EXPECT_EQ(soft().lines[2].value, 500u) << "no change, nothing set";
  mixer.SetCdMute(0);
  EXPECT_EQ(soft().lines[2].value, level) << "its last volume again";
  EXPECT_EQ(soft().lines[1].value, 65535u) << "the synthesizer's line untouched";
}

TEST_F(MixerVolume, NoMixer) {
  soft().available = false;
  CMixerVolume m(soft(), ctx_.get());
  EXPECT_EQ(m.PeekVolume(2), 0);
  EXPECT_EQ(m.ReadVolume(2), 0);
  EXPECT_EQ(m.ReadVolume(0), 1);
  EXPECT_FALSE(m.RestoreLine(2, 1));
  m.SetCdMute(1);
  m.Close();
}

}  // namespace
}  // namespace branch2::testing
