// The stream player on the headless device and the virtual clock: its
// threads refill, fade and follow the position at virtual moments, so what
// reaches the mixer is exact and the same on every run.
#include "sound/stream_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixtures/sound_files.h"
#include "fixtures/tools.h"
#include "fixtures/wave_writer.h"
#include "sound/sound_manager.h"
#include "sound_fixture.h"
#include "stream_fixture.h"

namespace engine::testing {
namespace {

constexpr uint32_t kRate = 22050;

class StreamPlayerTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    folder_ = fixtures::TestFolder();
    device_ = platform_->OpenAudio();
    ASSERT_NE(device_, nullptr);
    player_ = std::make_unique<CStreamPlayer>(clock());
    ASSERT_TRUE(player_->Start(device_, kRate, 2, 16, &opener_, 1, 8));
  }
  void TearDown() override { player_.reset(); }

  void AddWave(const std::string& name, const std::vector<int16_t>& stereo) {
    opener_.files.Add(name, fixtures::PcmWave(2, kRate, stereo));
  }
  void AddFile(const std::string& name, const std::filesystem::path& path) {
    opener_.files.Add(name, fixtures::ReadFile(path));
  }
  // Plays the current track and returns where its samples start in the capture.
  size_t PlayFromHere(uint32_t fade_ms, uint8_t loop) {
    size_t mark = audio().Capture().size();
    player_->Play(fade_ms, loop);
    return mark;
  }

  int16_t LastLeftSample() {
    std::vector<int16_t> c = audio().Capture();
    return c.empty() ? 0 : c[c.size() - 2];
  }

  std::filesystem::path folder_;
  plat::AudioDevice* device_ = nullptr;
  TestOpener opener_;
  std::unique_ptr<CStreamPlayer> player_;
};

TEST(StreamFadeCurve, FixedEndsAndTheLogarithmBetween) {
  EXPECT_EQ(StreamFadeCurve(0), -10000);
  EXPECT_EQ(StreamFadeCurve(1), -6224);
  EXPECT_EQ(StreamFadeCurve(2), -5526);
  EXPECT_EQ(StreamFadeCurve(3), static_cast<int32_t>(1000 * std::log(3 / 500.0)));
  EXPECT_EQ(StreamFadeCurve(250), -693);
  EXPECT_EQ(StreamFadeCurve(497), -6);
  EXPECT_EQ(StreamFadeCurve(498), -3);
  EXPECT_EQ(StreamFadeCurve(499), 0);
  // Half-way through a fade-in to -1000: (-693 + 10000) * 9000 / 10000 - 10000.
  EXPECT_EQ(StreamFadeInVolume(500, 1000, -1000), (StreamFadeCurve(249) + 10000) * 9000 / 10000 - 10000);
  EXPECT_EQ(StreamFadeOutVolume(0, 1000, 10000), 0);
  EXPECT_EQ(StreamFadeOutVolume(1000, 1000, 10000), -10000);
}

// A track with an intro and a loop part, from oggenc and from sox: the
// intro once, then the loop three times, sample for sample as the tools
// decode them, also across each loop point.
TEST_F(StreamPlayerTest, IntroThenTheLoopThreeTimesSampleExact) {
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
      ASSERT_TRUE(fixtures::MakeToneOgg(intro_path, kRate, 2, 1.3, 330));
      ASSERT_TRUE(fixtures::MakeToneOgg(loop_path, kRate, 2, 3.3, 440));
      ASSERT_TRUE(fixtures::VorbisDecode(intro_path, intro));
      ASSERT_TRUE(fixtures::VorbisDecode(loop_path, loop));
    } else {
      ASSERT_TRUE(fixtures::MakeToneWav(intro_path, kRate, 2, 1.3, 330));
      ASSERT_TRUE(fixtures::MakeToneWav(loop_path, kRate, 2, 3.3, 440));
      ASSERT_TRUE(fixtures::SoxDecode(intro_path, intro));
      ASSERT_TRUE(fixtures::SoxDecode(loop_path, loop));
    }
    AddFile(std::string("I.") + c.kind, intro_path);
    AddFile(std::string("L.") + c.kind, loop_path);
    ASSERT_TRUE(player_->OpenTrack((std::string("I.") + c.kind).c_str(), (std::string("L.") + c.kind).c_str()));
    size_t at = PlayFromHere(0, 1);
    std::vector<int16_t> want = intro;
    for (int i = 0; i < 3; ++i) want.insert(want.end(), loop.begin(), loop.end());
    clock().Sleep(static_cast<uint32_t>(want.size() / 2 * 1000 / kRate) + 200);
    EXPECT_TRUE(player_->IsPlaying());
    EXPECT_EQ(FirstDifference(audio().Capture(), at, want), -1);
    player_->Stop(0);
    EXPECT_FALSE(player_->IsPlaying());
  }
}

// A loop part shorter than a quarter (1 s) and one that is not a whole
// number of quarters loop without a gap.
TEST_F(StreamPlayerTest, ShortAndOddLoopPartsLoopWithoutAGap) {
  for (size_t frames : {size_t{kRate}, size_t{kRate * 33 / 10}}) {
    SCOPED_TRACE(frames);
    std::vector<int16_t> part = Noise(frames, static_cast<uint32_t>(frames));
    AddWave("LOOP.WAV", part);
    ASSERT_TRUE(player_->OpenTrack(nullptr, "LOOP.WAV"));
    size_t at = PlayFromHere(0, 1);
    std::vector<int16_t> want;
    for (int i = 0; i < 5; ++i) want.insert(want.end(), part.begin(), part.end());
    clock().Sleep(static_cast<uint32_t>(frames * 5 * 1000 / kRate) + 100);
    EXPECT_EQ(FirstDifference(audio().Capture(), at, want), -1);
    player_->Stop(0);
  }
}

// Tracks that do not loop, whose data ends in each quarter of the 8 s
// buffer (in the first pass and in the second): every sample is heard, then
// silence, and the player stops soon after the last one.
TEST_F(StreamPlayerTest, ATrackThatDoesNotLoopIsHeardToItsLastSample) {
  for (double seconds : {1.0, 3.0, 5.0, 7.0, 9.0, 11.5}) {
    SCOPED_TRACE(seconds);
    size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> track = Noise(frames, static_cast<uint32_t>(frames));
    AddWave("ONCE.WAV", track);
    ASSERT_TRUE(player_->OpenTrack(nullptr, "ONCE.WAV"));
    size_t at = PlayFromHere(0, 0);
    uint32_t length_ms = static_cast<uint32_t>(seconds * 1000);
    clock().Sleep(length_ms - 20);
    EXPECT_TRUE(player_->IsPlaying());
    clock().Sleep(20 + 2 * CStreamCore::kPositionStepMs);
    EXPECT_FALSE(player_->IsPlaying());
    std::vector<int16_t> got = audio().Capture();
    EXPECT_EQ(FirstDifference(got, at, track), -1);
    EXPECT_TRUE(AllZero(got, at + track.size(), got.size()));
    EXPECT_EQ(player_->GetPositionMs(), 0u);
  }
}

// Whether the music may stop without being told, so that the idle loop
// looks for its end: a track that does not loop, a fade; not a looping track.
TEST_F(StreamPlayerTest, TheMusicSaysWhetherItMayStopByItself) {
  EXPECT_FALSE(player_->MayStopByItself()) << "nothing plays";
  AddWave("LOOP.WAV", Level(kRate, 1000, 1000));
  ASSERT_TRUE(player_->OpenTrack(nullptr, "LOOP.WAV"));
  PlayFromHere(0, 1);
  clock().Sleep(100);
  EXPECT_FALSE(player_->MayStopByItself()) << "a looping track";
  player_->Stop(200);
  EXPECT_TRUE(player_->MayStopByItself()) << "a fade-out";
  clock().Sleep(400);
  ASSERT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(player_->MayStopByItself());
  AddWave("ONCE.WAV", Level(kRate, 1000, 1000));
  ASSERT_TRUE(player_->OpenTrack(nullptr, "ONCE.WAV"));
  PlayFromHere(0, 0);
  clock().Sleep(100);
  EXPECT_TRUE(player_->MayStopByItself()) << "a track that does not loop";
  clock().Sleep(1200);
  ASSERT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(player_->MayStopByItself());
}

// The Ogg track that does not loop ends the same way.
TEST_F(StreamPlayerTest, AnOggTrackThatDoesNotLoopEndsWithItsLastSample) {
  auto path = folder_ / "once.ogg";
  ASSERT_TRUE(fixtures::MakeToneOgg(path, kRate, 2, 5.5));
  std::vector<int16_t> want;
  ASSERT_TRUE(fixtures::VorbisDecode(path, want));
  AddFile("ONCE.OGG", path);
  ASSERT_TRUE(player_->OpenTrack("", "ONCE.OGG"));
  size_t at = PlayFromHere(0, 0);
  clock().Sleep(5500 + 2 * CStreamCore::kPositionStepMs);
  EXPECT_FALSE(player_->IsPlaying());
  std::vector<int16_t> got = audio().Capture();
  EXPECT_EQ(FirstDifference(got, at, want), -1);
  EXPECT_TRUE(AllZero(got, at + want.size(), got.size()));
}

// The position starts from the new track, also when the change comes
// sooner than the next position step after a long track.
TEST_F(StreamPlayerTest, APositionAfterATrackChangeStartsFromTheNewTrack) {
  AddWave("A.WAV", Noise(kRate * 10));
  AddWave("B.WAV", Noise(kRate * 10, 3));
  ASSERT_TRUE(player_->OpenTrack(nullptr, "A.WAV"));
  player_->Play(0, 1);
  EXPECT_EQ(player_->GetPositionMs(), 1u);
  clock().Sleep(9010);  // a wrap of the 8 s buffer behind it
  EXPECT_EQ(player_->GetPositionMs(), 9000u);
  ASSERT_TRUE(player_->OpenTrack(nullptr, "B.WAV"));
  player_->Play(0, 1);
  EXPECT_EQ(player_->GetPositionMs(), 1u);
  clock().Sleep(30);  // sooner than the next position step
  EXPECT_EQ(player_->GetPositionMs(), 1u);
  clock().Sleep(100);
  uint32_t p = player_->GetPositionMs();
  EXPECT_GE(p, 80u);
  EXPECT_LE(p, 130u);
  EXPECT_FALSE(player_->IsSlotPlaying(1 - player_->CurrentSlot())) << "Play(0) cut the old track";
}

// Play(1000) with the other slot playing: both volumes follow the curve at
// every 40 ms step of the virtual clock, the mix follows the volumes, and
// the old slot is closed at 1000 ms.
TEST_F(StreamPlayerTest, ACrossFadeFollowsTheCurveOnTheVirtualClock) {
  const int16_t kLevel = 16000;
  AddWave("OLD.WAV", Level(kRate * 6, kLevel, 0));
  AddWave("NEW.WAV", Level(kRate * 6, 0, kLevel));
  player_->SetMasterAttenuation(-500);
  ASSERT_TRUE(player_->OpenTrack(nullptr, "OLD.WAV"));
  player_->Play(0, 1);
  clock().Sleep(500);
  int old_slot = player_->CurrentSlot();
  EXPECT_EQ(player_->SlotVolume(old_slot), -500);
  ASSERT_TRUE(player_->OpenTrack(nullptr, "NEW.WAV"));
  int new_slot = player_->CurrentSlot();
  ASSERT_NE(old_slot, new_slot);
  size_t at = PlayFromHere(1000, 1);
  const int32_t reference = -500 + 10000;
  for (uint32_t t = 0; t < 1000; t += CStreamCore::kFadeStepMs) {
    SCOPED_TRACE(t);
    EXPECT_EQ(player_->SlotVolume(new_slot), StreamFadeInVolume(t, 1000, -500));
    EXPECT_EQ(player_->SlotVolume(old_slot), StreamFadeOutVolume(t, 1000, reference));
    EXPECT_TRUE(player_->IsSlotPlaying(old_slot));
    // The frame 5 ms into this step mixes both at these volumes.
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

// A fade-out ends with the track closed; muting during it keeps it silent
// and unmuting takes effect at the next step.
TEST_F(StreamPlayerTest, MuteDuringAFadeStaysSilentUntilTheNextStepAfterUnmute) {
  AddWave("M.WAV", Level(kRate * 6, 8000, 8000));
  ASSERT_TRUE(player_->OpenTrack(nullptr, "M.WAV"));
  player_->Play(0, 1);
  int s = player_->CurrentSlot();
  clock().Sleep(100);
  player_->Stop(1000);  // fade-out steps at 100, 140, 180, ...
  clock().Sleep(50);
  player_->SetMute(1);
  EXPECT_EQ(player_->SlotVolume(s), -10000);
  clock().Sleep(40);
  EXPECT_EQ(player_->SlotVolume(s), -10000) << "the step at 180 stays silent";
  player_->SetMute(0);
  EXPECT_EQ(player_->SlotVolume(s), -10000) << "a fade runs: unmuting waits for its step";
  clock().Sleep(40);
  EXPECT_EQ(player_->SlotVolume(s), StreamFadeOutVolume(120, 1000, 10000));
  clock().Sleep(1000);
  EXPECT_FALSE(player_->IsPlaying());
}

TEST_F(StreamPlayerTest, StopOnAnIdlePlayerAndAMissingTrack) {
  player_->Stop(0);
  player_->Stop(500);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(player_->GetPositionMs(), 0u);
  EXPECT_FALSE(player_->OpenTrack(nullptr, "NONE.OGG"));
  EXPECT_FALSE(player_->OpenTrack(nullptr, ""));
  opener_.files.Add("JUNK.OGG", std::vector<uint8_t>(5000, 7));
  EXPECT_FALSE(player_->OpenTrack(nullptr, "JUNK.OGG"));
  player_->Play(0, 1);
  EXPECT_FALSE(player_->IsPlaying());
}

// A corrupt page restarts the part from its beginning; a part that fails
// again at once ends after a few restarts instead of spinning.
TEST_F(StreamPlayerTest, ACorruptPageRestartsThePartBounded) {
  auto path = folder_ / "c.ogg";
  ASSERT_TRUE(fixtures::MakeToneOgg(path, kRate, 2, 12.0));
  std::vector<uint8_t> bytes = fixtures::ReadFile(path);
  // The pages: "OggS" at each start.
  std::vector<size_t> pages;
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S') pages.push_back(i);
  }
  ASSERT_GT(pages.size(), 6u);
  std::vector<int16_t> clean;
  ASSERT_TRUE(fixtures::VorbisDecode(path, clean));

  std::vector<uint8_t> middle = bytes;
  middle[pages[pages.size() / 2] + 40] ^= 0x5A;
  opener_.files.Add("MID.OGG", middle);
  ASSERT_TRUE(player_->OpenTrack(nullptr, "MID.OGG"));
  size_t at = PlayFromHere(0, 0);
  clock().Sleep(12000);
  std::vector<int16_t> got = audio().Capture();
  std::vector<int16_t> head(clean.begin(), clean.begin() + 4000);
  long prefix = FirstDifference(got, at, clean);
  ASSERT_GT(prefix, 4000);
  // After the damage the part starts again: its first samples come back.
  bool restarted = false;
  for (size_t i = at + static_cast<size_t>(prefix) - 4096; i < at + static_cast<size_t>(prefix) + 4096 && !restarted; ++i)
    restarted = FirstDifference(got, i, head) == -1;
  EXPECT_TRUE(restarted);
  player_->Stop(0);

  std::vector<uint8_t> first = bytes;
  for (size_t p = 2; p < pages.size(); ++p) first[pages[p] + 30] ^= 0x5A;
  opener_.files.Add("BAD.OGG", first);
  ASSERT_TRUE(player_->OpenTrack(nullptr, "BAD.OGG"));
  at = PlayFromHere(0, 1);
  clock().Sleep(300);
  EXPECT_FALSE(player_->IsPlaying()) << "nothing to decode: the track ended";
  got = audio().Capture();
  EXPECT_TRUE(AllZero(got, at, got.size()));
}

// A play after the music was cut (a stop, or a fade-out to its end), with
// or without an open before the cut, plays the last opened track again
// from its first sample, or rising from silence on the fade curve to the
// music volume; a track opened last and played again without a cut starts
// anew as well. After a failed open nothing is opened again.
TEST_F(StreamPlayerTest, APlayAfterTheMusicWasCutOpensTheLastTrackAgain) {
  const std::vector<int16_t> a = Noise(kRate * 20, 9);
  AddWave("A.WAV", a);
  struct Case {
    const char* name;
    std::function<void()> before;  // after A was opened
    uint32_t fade_ms;
  };
  const auto played = [this] {
    player_->Play(0, 1);
    clock().Sleep(1000);
  };
  const Case cases[] = {
      {"opened, cut", [this] { player_->Stop(0); }, 0},
      {"opened, cut, faded in", [this] { player_->Stop(0); }, 600},
      {"playing, cut", [&] { played(); player_->Stop(0); }, 0},
      {"playing, cut, faded in", [&] { played(); player_->Stop(0); }, 600},
      {"faded out", [&] { played(); player_->Stop(200); clock().Sleep(300); }, 600},
      {"playing, played again", played, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(player_->OpenTrack(nullptr, "A.WAV"));
    c.before();
    EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeNone);
    const size_t at = PlayFromHere(c.fade_ms, 1);
    const int s = player_->CurrentSlot();
    EXPECT_TRUE(player_->IsSlotPlaying(s));
    if (c.fade_ms == 0) {
      clock().Sleep(4100);
      EXPECT_EQ(FirstDifference(audio().Capture(), at, std::vector<int16_t>(a.begin(), a.begin() + kRate * 8)), -1)
          << "from its first sample";
    } else {
      EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeIn);
      EXPECT_EQ(player_->SlotVolume(s), plat::kVolumeMin);
      clock().Sleep(320);
      EXPECT_EQ(player_->SlotVolume(s), StreamFadeInVolume(320, 600, 0));
      clock().Sleep(400);
      EXPECT_EQ(player_->FadeState(), CStreamCore::kFadeNone);
      EXPECT_EQ(player_->SlotVolume(s), 0) << "risen to the music volume";
      clock().Sleep(1000);
    }
    EXPECT_TRUE(player_->IsPlaying());
    const std::vector<int16_t> got = audio().Capture();
    EXPECT_FALSE(AllZero(got, got.size() - kRate, got.size())) << "still heard";
    player_->Stop(0);
  }
  // A failed open leaves no track to open again.
  ASSERT_TRUE(player_->OpenTrack(nullptr, "A.WAV"));
  player_->Stop(0);
  EXPECT_FALSE(player_->OpenTrack(nullptr, "NONE.WAV"));
  player_->Play(0, 1);
  EXPECT_FALSE(player_->IsPlaying());
}

// Close ends the threads at once, also while music plays and fades.
TEST_F(StreamPlayerTest, CloseEndsTheThreadsWhilePlaying) {
  AddWave("X.WAV", Noise(kRate * 3));
  ASSERT_TRUE(player_->OpenTrack(nullptr, "X.WAV"));
  player_->Play(500, 1);
  clock().Sleep(120);
  player_->Stop(300);
  player_->Close();
  EXPECT_FALSE(player_->started());
  EXPECT_EQ(clock().RunningWorkers(), 0);
  EXPECT_FALSE(player_->IsPlaying());
  // Starts again on the same object.
  ASSERT_TRUE(player_->Start(device_, kRate, 2, 16, &opener_, 1, 8));
  ASSERT_TRUE(player_->OpenTrack(nullptr, "X.WAV"));
  player_->Play(0, 0);
  EXPECT_TRUE(player_->IsPlaying());
}

TEST(StreamPlayerStart, NoDeviceLeavesAnIdlePlayer) {
  plat::VirtualClock clock;
  CStreamPlayer p(clock);
  TestOpener opener;
  EXPECT_FALSE(p.Start(nullptr, kRate, 2, 16, &opener, 1, 8));
  EXPECT_FALSE(p.OpenTrack(nullptr, "A.OGG"));
  p.Play(0, 1);
  p.Stop(100);
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(clock.RunningWorkers(), 0);
}

// Channel 33 of the sound manager: the track comes through the host's
// music lookup, plays at the music volume and reports its position.
TEST_F(StreamPlayerTest, TheSoundManagersChannel33StreamsThroughItsHost) {
  player_.reset();
  host_.music.Add("BGM01.OGG", fixtures::PcmWave(2, kRate, Level(kRate * 3, 1000, 1000)));
  CSoundManager mgr(*ctx_, &host_);
  ASSERT_EQ(mgr.Init(nullptr, 0), 0);
  ASSERT_TRUE(mgr.LoadChannel(nullptr, 0, kMusicChannel, "BGM01.OGG"));
  EXPECT_EQ(host_.music.asked, std::vector<std::string>{"BGM01.OGG"});
  mgr.SetChannelVolume(kMusicChannel, 255);
  mgr.Play(kMusicChannel, 1, 0);
  EXPECT_TRUE(mgr.IsChannelPlaying(kMusicChannel));
  clock().Sleep(1000);
  EXPECT_EQ(mgr.GetChannelPositionMs(kMusicChannel), 1000u);
  EXPECT_EQ(LastLeftSample(), 1000);
  EXPECT_TRUE(mgr.FadeOutChannel(kMusicChannel, 500));
  clock().Sleep(600);
  EXPECT_FALSE(mgr.IsChannelPlaying(kMusicChannel));
  EXPECT_FALSE(mgr.LoadChannel(nullptr, 0, kMusicChannel, "MISSING.OGG"));
}

}  // namespace
}  // namespace engine::testing
