// The second branch's stream player on the headless device and the virtual
// clock: its decoder and notify threads run at virtual moments, so what
// reaches the mixer is exact and the same on every run.
#include "sound/branch2_stream_player.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures/sound_files.h"
#include "fixtures/tools.h"
#include "fixtures/wave_writer.h"
#include "sound_fixture.h"
#include "stream_fixture.h"

namespace engine::testing {
namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kSeconds = 12;

class Branch2StreamPlayer : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    folder_ = fixtures::TestFolder();
    device_ = platform_->OpenAudio();
    ASSERT_NE(device_, nullptr);
    player_ = std::make_unique<branch2::CStreamPlayer>(clock());
    ASSERT_TRUE(player_->Start(device_, kRate, 2, 16, &opener_, 1, kSeconds));
  }
  void TearDown() override { player_.reset(); }

  void AddWave(const std::string& name, const std::vector<int16_t>& stereo) {
    opener_.files.Add(name, fixtures::PcmWave(2, kRate, stereo));
  }
  // Opens and plays a track; returns where its samples start in the capture.
  size_t Begin(const char* intro, const char* loop, uint32_t fade_ms, uint8_t looping) {
    EXPECT_TRUE(player_->OpenTrack(intro, loop));
    size_t mark = audio().Capture().size();
    player_->Play(fade_ms, looping);
    return mark;
  }
  static uint32_t Ms(size_t samples) { return static_cast<uint32_t>(samples / 2 * 1000 / kRate); }

  std::filesystem::path folder_;
  plat::AudioDevice* device_ = nullptr;
  TestOpener opener_;
  std::unique_ptr<branch2::CStreamPlayer> player_;
};

// Each slot: one buffer of 12 seconds in four quarters, made with the
// stream flags (and the sticky focus when asked); the same format keeps the
// buffer, another one makes it anew.
TEST_F(Branch2StreamPlayer, TwelveSecondBuffersWithTheStreamFlags) {
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(player_->SlotBufferFlags(s), 0x14188u);
    EXPECT_EQ(player_->SlotBufferBytes(s), kRate * 4 * kSeconds);
  }
  EXPECT_TRUE(player_->PrepareBuffers(plat::WaveFormat::Pcm(2, kRate, 16), 1));
  EXPECT_EQ(player_->SlotBufferBytes(1), kRate * 4 * kSeconds);
  EXPECT_TRUE(player_->PrepareBuffers(plat::WaveFormat::Pcm(2, 44100, 16), 1));
  EXPECT_EQ(player_->SlotBufferBytes(1), 44100u * 4 * kSeconds);
  EXPECT_FALSE(player_->PrepareBuffers(plat::WaveFormat::Pcm(2, kRate, 16), 2));
  player_->Stop();
  ASSERT_TRUE(player_->Start(device_, 44100, 2, 16, &opener_, 0, kSeconds));
  EXPECT_EQ(player_->SlotBufferFlags(0), 0x10188u);
  EXPECT_EQ(player_->SlotBufferBytes(0), 44100u * 4 * kSeconds);
}

// A track without an intro starts with its loop part, looping seamlessly
// across more than two passes of the buffer (every quarter refilled in
// time).
TEST_F(Branch2StreamPlayer, ATrackWithoutIntroStartsWithItsLoopPart) {
  for (const char* intro : {static_cast<const char*>(nullptr), ""}) {
    std::vector<int16_t> part = Noise(kRate * 7, 11);
    AddWave("LOOP.WAV", part);
    size_t at = Begin(intro, "LOOP.WAV", 0, 1);
    std::vector<int16_t> want;
    for (int i = 0; i < 4; ++i) want.insert(want.end(), part.begin(), part.end());
    clock().Sleep(Ms(want.size()) + 100);
    EXPECT_EQ(FirstDifference(audio().Capture(), at, want), -1);
    EXPECT_TRUE(player_->IsPlaying());
    player_->FadeOut(0);
    EXPECT_FALSE(player_->IsPlaying());
  }
}

// With the loop off, the intro and the loop part play once each, to their
// last sample, then silence; the slot plays on (writing silence), as the
// second branch's player does. Ogg from oggenc and WAVE from sox, longer
// than the buffer together.
TEST_F(Branch2StreamPlayer, WithoutTheLoopIntroAndLoopPlayOnceThenSilence) {
  struct Case {
    const char* kind;
    bool ogg;
  };
  for (const Case& c : {Case{"ogg", true}, Case{"wav", false}}) {
    SCOPED_TRACE(c.kind);
    auto intro_path = folder_ / (std::string("intro.") + c.kind);
    auto loop_path = folder_ / (std::string("loop.") + c.kind);
    std::vector<int16_t> intro, loop;
    if (c.ogg) {
      ASSERT_TRUE(fixtures::MakeToneOgg(intro_path, kRate, 2, 4.2, 330));
      ASSERT_TRUE(fixtures::MakeToneOgg(loop_path, kRate, 2, 9.5, 440));
      ASSERT_TRUE(fixtures::VorbisDecode(intro_path, intro));
      ASSERT_TRUE(fixtures::VorbisDecode(loop_path, loop));
    } else {
      ASSERT_TRUE(fixtures::MakeToneWav(intro_path, kRate, 2, 4.2, 330));
      ASSERT_TRUE(fixtures::MakeToneWav(loop_path, kRate, 2, 9.5, 440));
      ASSERT_TRUE(fixtures::SoxDecode(intro_path, intro));
      ASSERT_TRUE(fixtures::SoxDecode(loop_path, loop));
    }
    std::string i_name = std::string("I.") + c.kind, l_name = std::string("L.") + c.kind;
    opener_.files.Add(i_name, fixtures::ReadFile(intro_path));
    opener_.files.Add(l_name, fixtures::ReadFile(loop_path));
    size_t at = Begin(i_name.c_str(), l_name.c_str(), 0, 0);
    std::vector<int16_t> want = intro;
    want.insert(want.end(), loop.begin(), loop.end());
    clock().Sleep(Ms(want.size()) + 3000);
    std::vector<int16_t> got = audio().Capture();
    EXPECT_EQ(FirstDifference(got, at, want), -1);
    ASSERT_GT(got.size(), at + want.size() + kRate * 4);
    EXPECT_TRUE(AllZero(got, at + want.size(), got.size()));
    EXPECT_TRUE(player_->IsPlaying()) << "an ended slot plays silence on";
    player_->FadeOut(0);
  }
}

// Play without a fade while another track plays: the new one is heard from
// the very next frame and the old slot is stopped.
TEST_F(Branch2StreamPlayer, PlayWithoutAFadeReplacesTheTrackAtOnce) {
  AddWave("A.WAV", Level(kRate * 20, 5000, 5000));
  std::vector<int16_t> b = Noise(kRate * 5, 3);
  AddWave("B.WAV", b);
  Begin(nullptr, "A.WAV", 0, 1);
  int a_slot = player_->CurrentSlot();
  clock().Sleep(4321);
  EXPECT_TRUE(player_->OpenTrack(nullptr, "B.WAV"));
  EXPECT_EQ(player_->CurrentSlot(), a_slot) << "opening does not swap";
  EXPECT_TRUE(player_->IsSlotPlaying(a_slot)) << "the old track plays on until the play";
  size_t at = audio().Capture().size();
  player_->Play(0, 1);
  EXPECT_NE(player_->CurrentSlot(), a_slot);
  EXPECT_FALSE(player_->IsSlotPlaying(a_slot));
  clock().Sleep(Ms(b.size()) + 50);
  EXPECT_EQ(FirstDifference(audio().Capture(), at, b), -1);
}

// Play(1000) with the other slot playing: both volumes follow the curve at
// each 40 ms step, the mix follows the volumes, the old slot closes at the end.
TEST_F(Branch2StreamPlayer, ACrossFadeFollowsTheCurveIn40msSteps) {
  const int16_t kLevel = 16000;
  AddWave("OLD.WAV", Level(kRate * 6, kLevel, 0));
  AddWave("NEW.WAV", Level(kRate * 6, 0, kLevel));
  player_->SetMasterAttenuation(-500);
  Begin(nullptr, "OLD.WAV", 0, 1);
  int old_slot = player_->CurrentSlot();
  clock().Sleep(500);
  EXPECT_EQ(player_->SlotVolume(old_slot), -500);
  size_t at = Begin(nullptr, "NEW.WAV", 1000, 1);
  int new_slot = player_->CurrentSlot();
  ASSERT_NE(old_slot, new_slot);
  const int32_t reference = -500 + 10000;
  for (uint32_t t = 0; t < 1000; t += CStreamCore::kFadeStepMs) {
    SCOPED_TRACE(t);
    EXPECT_EQ(player_->SlotVolume(new_slot), StreamFadeInVolume(t, 1000, -500));
    EXPECT_EQ(player_->SlotVolume(old_slot), StreamFadeOutVolume(t, 1000, reference));
    EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeIn);
    clock().Sleep(5);
    std::vector<int16_t> got = audio().Capture();
    size_t frame = at / 2 + (t + 4) * kRate / 1000;
    EXPECT_EQ(got[frame * 2], Scaled(kLevel, plat::GainQ16(StreamFadeOutVolume(t, 1000, reference))));
    EXPECT_EQ(got[frame * 2 + 1], Scaled(kLevel, plat::GainQ16(StreamFadeInVolume(t, 1000, -500))));
    clock().Sleep(CStreamCore::kFadeStepMs - 5);
  }
  EXPECT_EQ(player_->SlotVolume(new_slot), -500);
  EXPECT_FALSE(player_->IsSlotPlaying(old_slot));
  EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeNone);
}

// Muting during a cross-fade silences both slots; the fade goes on in the
// kept volumes, which come back on unmuting.
TEST_F(Branch2StreamPlayer, MutingSilencesBothSlotsAndKeepsTheirVolumes) {
  AddWave("OLD.WAV", Level(kRate * 6, 8000, 0));
  AddWave("NEW.WAV", Level(kRate * 6, 0, 8000));
  player_->SetMasterAttenuation(-300);
  Begin(nullptr, "OLD.WAV", 0, 1);
  int old_slot = player_->CurrentSlot();
  clock().Sleep(300);
  Begin(nullptr, "NEW.WAV", 1000, 1);
  int new_slot = player_->CurrentSlot();
  clock().Sleep(200);
  player_->SetMute(1);
  for (int s : {old_slot, new_slot}) EXPECT_EQ(player_->SlotVolume(s), -10000) << s;
  EXPECT_EQ(player_->StoredVolume(new_slot), StreamFadeInVolume(200, 1000, -300));
  EXPECT_EQ(player_->StoredVolume(old_slot), StreamFadeOutVolume(200, 1000, 9700));
  clock().Sleep(45);
  for (int s : {old_slot, new_slot}) EXPECT_EQ(player_->SlotVolume(s), -10000) << s;
  EXPECT_EQ(player_->StoredVolume(new_slot), StreamFadeInVolume(240, 1000, -300)) << "the fade goes on";
  std::vector<int16_t> got = audio().Capture();
  EXPECT_TRUE(AllZero(got, got.size() - 2 * kRate * 40 / 1000, got.size()));
  player_->SetMute(0);
  EXPECT_EQ(player_->SlotVolume(new_slot), player_->StoredVolume(new_slot));
  EXPECT_EQ(player_->SlotVolume(old_slot), player_->StoredVolume(old_slot));
  clock().Sleep(1000);
  EXPECT_EQ(player_->SlotVolume(new_slot), -300);
  player_->SetMute(1);
  player_->SetMasterAttenuation(-700);
  EXPECT_EQ(player_->SlotVolume(new_slot), -10000);
  player_->SetMute(0);
  EXPECT_EQ(player_->SlotVolume(new_slot), -700) << "the music volume given while muted";
}

// A fade-out, and a play during it: the fading track is closed first.
TEST_F(Branch2StreamPlayer, APlayDuringAFadeOutClosesTheFadingTrack) {
  AddWave("A.WAV", Level(kRate * 8, 4000, 4000));
  std::vector<int16_t> b = Noise(kRate * 2, 5);
  AddWave("B.WAV", b);
  Begin(nullptr, "A.WAV", 0, 1);
  int a_slot = player_->CurrentSlot();
  clock().Sleep(100);
  player_->FadeOut(2000);
  EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeOut);
  clock().Sleep(400);
  EXPECT_EQ(player_->SlotVolume(a_slot), StreamFadeOutVolume(400, 2000, 10000));
  size_t at = Begin(nullptr, "B.WAV", 0, 0);
  EXPECT_FALSE(player_->IsSlotPlaying(a_slot));
  EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeNone);
  clock().Sleep(Ms(b.size()));
  EXPECT_EQ(FirstDifference(audio().Capture(), at, b), -1);
  player_->FadeOut(300);
  clock().Sleep(280);
  EXPECT_TRUE(player_->IsPlaying());
  clock().Sleep(CStreamCore::kFadeStepMs);
  EXPECT_FALSE(player_->IsPlaying()) << "closed at the first step past the fade";
}

// A play with no track opened since the last one plays the last opened
// track again from its start: at once, faded in (the earlier play fading
// out beside it), and after the music was stopped at once or faded out;
// so does a play whose freshly opened track was cut before it.
TEST_F(Branch2StreamPlayer, APlayWithoutANewOpenPlaysTheLastTrackAgain) {
  std::vector<int16_t> a = Noise(kRate * 20, 9);
  AddWave("A.WAV", a);
  struct Case {
    const char* name;
    std::function<void()> before;
    uint32_t fade_ms;
  };
  const Case cases[] = {
      {"playing", [] {}, 0},
      {"playing, faded in", [] {}, 600},
      {"stopped", [this] { player_->FadeOut(0); }, 0},
      {"stopped, faded in", [this] { player_->FadeOut(0); }, 600},
      {"faded out", [this] { player_->FadeOut(200); clock().Sleep(300); }, 600},
      {"opened again, cut", [this] { player_->OpenTrack(nullptr, "A.WAV"); player_->FadeOut(0); }, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(nullptr, "A.WAV", 0, 1);
    clock().Sleep(1000);
    c.before();
    const int earlier = player_->CurrentSlot();
    const bool earlier_playing = player_->IsSlotPlaying(earlier);
    size_t at = audio().Capture().size();
    player_->Play(c.fade_ms, 1);
    const int s = player_->CurrentSlot();
    EXPECT_TRUE(player_->IsSlotPlaying(s));
    if (c.fade_ms == 0) {
      clock().Sleep(2000);
      EXPECT_EQ(FirstDifference(audio().Capture(), at, std::vector<int16_t>(a.begin(), a.begin() + kRate * 4)), -1)
          << "from its first sample";
    } else {
      EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeIn);
      EXPECT_EQ(player_->SlotVolume(s), plat::kVolumeMin);
      if (earlier_playing) {
        EXPECT_NE(s, earlier);
        EXPECT_TRUE(player_->IsSlotPlaying(earlier)) << "the earlier play fades out beside it";
      }
      clock().Sleep(300);
      const int32_t half = player_->SlotVolume(s);
      EXPECT_GT(half, plat::kVolumeMin);
      EXPECT_LT(half, 0);
      clock().Sleep(400);
      EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeNone);
      EXPECT_EQ(player_->SlotVolume(s), 0) << "risen to the music volume";
      EXPECT_FALSE(player_->IsSlotPlaying(1 - s));
      clock().Sleep(1000);
    }
    EXPECT_TRUE(player_->IsPlaying());
    std::vector<int16_t> got = audio().Capture();
    EXPECT_FALSE(AllZero(got, got.size() - kRate, got.size())) << "still heard";
    player_->FadeOut(0);
  }
}

// Stop ends and joins both threads, also during a fade, and the player
// starts again on the same object.
TEST_F(Branch2StreamPlayer, StopJoinsBothThreads) {
  AddWave("X.WAV", Noise(kRate * 3));
  Begin(nullptr, "X.WAV", 500, 1);
  clock().Sleep(120);
  player_->FadeOut(300);
  player_->Stop();
  EXPECT_FALSE(player_->started());
  EXPECT_EQ(clock().RunningWorkers(), 0);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(player_->OpenTrack(nullptr, "X.WAV"));
  player_->Stop();
  ASSERT_TRUE(player_->Start(device_, kRate, 2, 16, &opener_, 1, kSeconds));
  Begin(nullptr, "X.WAV", 0, 0);
  EXPECT_TRUE(player_->IsPlaying());
}

TEST_F(Branch2StreamPlayer, MissingTracksAndAnIdlePlayer) {
  player_->FadeOut(0);
  player_->FadeOut(500);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(player_->GetPositionMs(), 0u);
  EXPECT_FALSE(player_->OpenTrack(nullptr, "NONE.OGG"));
  EXPECT_FALSE(player_->OpenTrack(nullptr, ""));
  opener_.files.Add("JUNK.OGG", std::vector<uint8_t>(5000, 7));
  EXPECT_FALSE(player_->OpenTrack(nullptr, "JUNK.OGG"));
  // A play with nothing opened plays silence.
  size_t at = audio().Capture().size();
  player_->Play(0, 1);
  clock().Sleep(13000);
  std::vector<int16_t> got = audio().Capture();
  EXPECT_TRUE(AllZero(got, at, got.size()));

  plat::VirtualClock other;
  branch2::CStreamPlayer idle(other);
  EXPECT_FALSE(idle.Start(nullptr, kRate, 2, 16, &opener_, 1, kSeconds));
  EXPECT_FALSE(idle.OpenTrack(nullptr, "A.OGG"));
  idle.Play(0, 1);
  idle.FadeOut(100);
  EXPECT_FALSE(idle.IsPlaying());
  EXPECT_EQ(other.RunningWorkers(), 0);
}

}  // namespace
}  // namespace engine::testing
