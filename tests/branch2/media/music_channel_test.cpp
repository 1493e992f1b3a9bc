// Channel 33 of MASTOV's manager: the music through the host's music set
// (an archive entry among others), its volume, mute and fade time, and the
// focus rule that keeps it playing while the program is inactive.
#include <gtest/gtest.h>

#include "branch2/media/sound_manager.h"
#include "branch2/storage/archive_set.h"
#include "fixtures/archive_writer.h"
#include "fixtures/tools.h"
#include "fixtures/wave_writer.h"
#include "platform/headless/headless_platform.h"
#include "sound/branch2_stream_player.h"
#include "sound/sound_fixture.h"
#include "sound/stream_fixture.h"
#include "sound/volume_table.h"
#include "sound/wave_reader.h"

namespace branch2::testing {
namespace {

using engine::kMusicChannel;
using engine::testing::Noise;

constexpr uint32_t kRate = 22050;

// The main window's side, its music lookup answered from a "WMSC" set.
class ArchiveHost final : public engine::ISoundHost {
 public:
  void SetChannelState(int32_t, uint8_t) override {}
  bool IsReactivated() override { return false; }
  void ClearReactivated() override {}
  bool IsSettingsSheetOpen() override { return false; }
  std::unique_ptr<engine::IEntryStream> OpenBgmStreamFile(std::string_view name) override {
    return music.OpenFile(name);
  }
  CArchiveSet music;
};

class MusicChannel : public engine::testing::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    ctx_->profile.stream_buffer_seconds = 12;
    mgr_ = std::make_unique<CSoundManager>(*ctx_, &host_);
    ASSERT_EQ(mgr_->Init(nullptr, 0), 0);
  }
  CStreamPlayer& player() { return *dynamic_cast<CStreamPlayer*>(mgr_->stream()); }
  int32_t CurrentVolume() { return player().SlotVolume(player().CurrentSlot()); }
  int16_t LastLeft() {
    std::vector<int16_t> c = audio().Capture();
    return c.empty() ? 0 : c[c.size() - 2];
  }
  void LoadMusic(int16_t level, double seconds = 3) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * kRate) * 2, level);
    host_.music.Add("BGM.WAV", fixtures::PcmWave(2, kRate, s));
    ASSERT_TRUE(mgr_->LoadStreamTrack("BGM.WAV"));
  }

  std::unique_ptr<CSoundManager> mgr_;
};

TEST_F(MusicChannel, TheMusicPlaysAtTheManagersVolumeAndStopsWithTheStoredFadeTime) {
  ASSERT_NE(dynamic_cast<CStreamPlayer*>(mgr_->stream()), nullptr) << "the second branch's driver";
  LoadMusic(1000);
  EXPECT_EQ(host_.music.asked, std::vector<std::string>{"BGM.WAV"});
  mgr_->SetChannelVolume(kMusicChannel, 255);
  mgr_->Play(kMusicChannel, 1, 0);
  EXPECT_TRUE(mgr_->IsChannelPlaying(kMusicChannel));
  clock().Sleep(1000);
  EXPECT_EQ(LastLeft(), 1000);
  EXPECT_EQ(mgr_->GetPlayPosition(kMusicChannel), 0u);
  EXPECT_TRUE(mgr_->FadeInChannel(kMusicChannel, 500)) << "kept for the stop";
  mgr_->StopChannel(kMusicChannel, false);
  EXPECT_EQ(player().FadeState(), engine::CStreamCore::kFadeOut);
  clock().Sleep(500 + engine::CStreamCore::kFadeStepMs);
  EXPECT_FALSE(mgr_->IsChannelPlaying(kMusicChannel));
  // The time was used up: the next stop cuts at once.
  LoadMusic(1000);
  mgr_->Play(kMusicChannel, 1, 0);
  mgr_->StopChannel(kMusicChannel, false);
  EXPECT_FALSE(mgr_->IsChannelPlaying(kMusicChannel));
  EXPECT_FALSE(mgr_->LoadStreamTrack("MISSING.WAV"));
}

TEST_F(MusicChannel, AFadeInTimeMakesTheNextPlayRise) {
  LoadMusic(1000);
  mgr_->SetChannelVolume(kMusicChannel, 255);
  ASSERT_TRUE(mgr_->PrepareFadeIn(kMusicChannel, 800));
  mgr_->Play(kMusicChannel, 1, 0);
  EXPECT_EQ(player().FadeState(), engine::CStreamCore::kFadeIn);
  EXPECT_EQ(CurrentVolume(), -10000);
  clock().Sleep(400);
  EXPECT_EQ(CurrentVolume(), engine::StreamFadeInVolume(400, 800, 0));
  clock().Sleep(440);
  EXPECT_EQ(CurrentVolume(), 0);
}

// The mute goes to the player; the music volume set while muted is kept
// there, and unmuting brings it back (the manager keeps none to re-apply).
TEST_F(MusicChannel, TheMusicMuteKeepsTheVolumeSetMeanwhile) {
  engine::CVolumeTable t;
  LoadMusic(1000);
  mgr_->SetChannelVolume(kMusicChannel, 200);
  mgr_->Play(kMusicChannel, 1, 0);
  EXPECT_EQ(CurrentVolume(), t.Lookup(200));
  mgr_->SetBgmMute(1);
  EXPECT_EQ(CurrentVolume(), -10000);
  mgr_->SetChannelVolume(kMusicChannel, 100);
  EXPECT_EQ(CurrentVolume(), -10000);
  EXPECT_EQ(player().StoredVolume(player().CurrentSlot()), t.Lookup(100));
  clock().Sleep(100);
  EXPECT_EQ(LastLeft(), 0);
  mgr_->SetBgmMute(0);
  EXPECT_EQ(CurrentVolume(), t.Lookup(100));
}

// The window came back: the music volume is given again, unless a fade of
// the music runs.
TEST_F(MusicChannel, ReapplyingTheStreamVolume) {
  LoadMusic(1000, 6);
  mgr_->SetChannelVolume(kMusicChannel, 255);
  mgr_->Play(kMusicChannel, 1, 0);
  player().SetSlotVolume(player().CurrentSlot(), -4000);
  engine::ISoundManager& sm = *mgr_;
  sm.ReapplyStreamVolume();
  EXPECT_EQ(CurrentVolume(), 0);
  mgr_->FadeOutChannel(kMusicChannel, 1000);
  clock().Sleep(200);
  int32_t fading = CurrentVolume();
  ASSERT_LT(fading, 0);
  sm.ReapplyStreamVolume();
  EXPECT_EQ(CurrentVolume(), fading);
}

// A music entry inside an "SM2MPX10" archive, behind another entry: the
// opener gives each part as the whole of its own entry, and the intro plays
// whole before the loop part.
TEST_F(MusicChannel, AnIntroInsideAnArchiveEntryPlaysWhole) {
  auto folder = fixtures::TestFolder();
  std::vector<int16_t> intro = Noise(kRate * 2, 1), loop = Noise(kRate * 3, 2);
  fixtures::Bytes intro_file = fixtures::PcmWave(2, kRate, intro);
  ASSERT_TRUE(fixtures::WriteBytes(
      folder / "WMSC", fixtures::Sm2Archive({{"A.DAT", fixtures::Bytes(5000, 7)},
                                             {"INTRO.WAV", intro_file},
                                             {"LOOP.WAV", fixtures::PcmWave(2, kRate, loop)}})));
  ArchiveHost host;
  ASSERT_TRUE(host.music.Build(folder, "WMSC", 0, true));
  CSoundManager opener(*ctx_, &host);
  engine::StreamPartFile i, l;
  i.name = "INTRO.WAV";
  l.name = "LOOP.WAV";
  ASSERT_TRUE(opener.OpenStreamFiles(i, l));
  EXPECT_EQ(i.start, 0);
  EXPECT_EQ(i.end, static_cast<int64_t>(intro_file.size())) << "start + size";
  mgr_.reset();
  CStreamPlayer p(clock());
  ASSERT_TRUE(p.Start(platform_->OpenAudio(), kRate, 2, 16, &opener, 1, 12));
  ASSERT_TRUE(p.OpenTrack("INTRO.WAV", "LOOP.WAV"));
  size_t at = audio().Capture().size();
  p.Play(0, 1);
  std::vector<int16_t> want = intro;
  for (int k = 0; k < 2; ++k) want.insert(want.end(), loop.begin(), loop.end());
  clock().Sleep(8100);
  std::vector<int16_t> got = audio().Capture();
  ASSERT_GE(got.size(), at + want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin() + static_cast<ptrdiff_t>(at)));
}

// Focus lost, as --input's "focus lost" gives it: the music (made with the
// sticky focus) plays on, an effect on channel 3 falls silent; the file
// --audio-out writes holds the music alone.
TEST_F(MusicChannel, WithTheFocusLostTheMusicPlaysOnAndAnEffectIsSilent) {
  LoadMusic(1000, 4);
  mgr_->SetChannelVolume(kMusicChannel, 255);
  std::vector<int16_t> effect(kRate * 2, 3000);
  plat::WaveFormat mono = plat::WaveFormat::Pcm(1, kRate, 16);
  ASSERT_TRUE(mgr_->CreateChannelBuffers(3, &mono, effect.data(), static_cast<uint32_t>(effect.size() * 2)));
  mgr_->SetChannelVolume(3, 255);
  std::vector<plat::ScriptedEvent> events;
  ASSERT_TRUE(plat::ParseInputScript("0 focus lost\n", events, nullptr));
  platform_->Apply(events[0]);
  plat::Message m;
  while (platform_->TakeMessage(m)) {
  }
  ASSERT_FALSE(audio().active());
  size_t at = audio().Capture().size() / 2;
  mgr_->Play(kMusicChannel, 1, 0);
  mgr_->Play(3, 0, 0);
  clock().Sleep(1000);
  EXPECT_TRUE(mgr_->IsChannelPlaying(3));
  auto path = fixtures::TestFolder() / "run.wav";
  ASSERT_TRUE(audio().WriteWav(path));
  std::vector<uint8_t> wav = fixtures::ReadFile(path);
  engine::WaveHeader h;
  ASSERT_EQ(engine::ReadWaveHeader(wav.data(), wav.size(), h), engine::kWaveOk);
  size_t frames = h.data_size / 4;
  ASSERT_GE(frames, at + kRate);
  for (size_t f = at; f < at + kRate; ++f) {
    const uint8_t* p = &wav[h.data_offset + f * 4];
    ASSERT_EQ(static_cast<int16_t>(p[0] | p[1] << 8), 1000) << f;
    ASSERT_EQ(static_cast<int16_t>(p[2] | p[3] << 8), 1000) << f;
  }
}

}  // namespace
}  // namespace branch2::testing
