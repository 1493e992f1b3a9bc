// SORBE's streamed music on channel 33 through the shared three-thread
// stream player: the output runs at 44100 Hz whatever rate kind is asked,
// and an Ogg Vorbis track is heard as its decode scaled by the volume
// table's entry at the music percentage.
#include <gtest/gtest.h>

#include "fixtures/sound_files.h"
#include "fixtures/temp_folder.h"
#include "fixtures/tools.h"
#include "sound/sound_fixture.h"
#include "sound/sound_manager.h"
#include "sound/stream_fixture.h"
#include "sound/volume_table.h"

namespace sorbe::testing {
namespace {

using engine::kMusicChannel;
using engine::testing::Scaled;

class SorbeMusic : public engine::testing::SoundFixture {};

TEST_F(SorbeMusic, AnOggTrackIsItsDecodeAt44100ScaledByTheTable) {
  fixtures::TempFolder tmp("sorbe_music");
  const auto path = tmp.path() / "bgm.ogg";
  ASSERT_TRUE(fixtures::MakeToneOgg(path, 44100, 2, 1.5));
  std::vector<int16_t> decoded;
  ASSERT_TRUE(fixtures::VorbisDecode(path, decoded));
  host_.music.Add("BGM01.OGG", fixtures::ReadFile(path));
  settings().m_musicMasterPercent = 50;
  engine::CSoundManager mgr(*ctx_, &host_, engine::SoundManagerOptions::Sorbe());
  ASSERT_EQ(mgr.Init(nullptr, 0), 0);
  EXPECT_EQ(audio().OutputRate(), 44100u);
  ASSERT_TRUE(mgr.LoadChannel(nullptr, 0, kMusicChannel, "BGM01.OGG"));
  mgr.SetChannelVolume(kMusicChannel, 200);  // table entry 100
  const int32_t gain = plat::GainQ16(engine::CVolumeTable().Lookup(100));
  std::vector<int16_t> want(decoded.size());
  for (size_t i = 0; i < decoded.size(); ++i) want[i] = static_cast<int16_t>(Scaled(decoded[i], gain));
  const size_t at = audio().Capture().size();
  mgr.Play(kMusicChannel, 0, 0);
  clock().Sleep(1500 + 2 * engine::CStreamCore::kPositionStepMs);
  EXPECT_FALSE(mgr.IsChannelPlaying(kMusicChannel));
  const std::vector<int16_t> got = audio().Capture();
  EXPECT_EQ(engine::testing::FirstDifference(got, at, want), -1);
  EXPECT_TRUE(engine::testing::AllZero(got, at + want.size(), got.size()));
}

}  // namespace
}  // namespace sorbe::testing
