// The CD-audio player on the track-file drive of the headless platform:
// track folders made by sox and oggenc, the virtual clock moving the mix.
#include "sound/cd_audio_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/private_messages.h"
#include "fixtures/tools.h"
#include "platform/headless/headless_platform.h"
#include "sound/cd_track_decoder.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// A mixer that has a CD line (or not) and remembers what it was set to.
class FakeMixer final : public IMixerVolume {
 public:
  // Lines other than 2 are reported present whatever has_cd says, so clearing the flag takes away
  // the CD line alone.
  bool HasLine(int32_t line) const override { return line != 2 || has_cd; }
  uint8_t ReadVolume(int32_t line) override { return PeekVolume(line); }
  // The history keeps repeated values too, so a test can compare the exact sequence of steps a
  // fade made.
  bool SetVolume(int32_t line, uint8_t volume) override {
    if (line == 2) {
      cd = volume;
      sets.push_back(volume);
    }
    return true;
  }
  bool RestoreLine(int32_t, uint8_t) override { return true; }
  void Close() override {}
  uint8_t PeekVolume(int32_t line) override { return line == 2 ? cd : 0; }

  bool has_cd = true;
  // An even starting level makes a fade's steps whole numbers: half of 200 is 100.
  uint8_t cd = 200;
  std::vector<int> sets;
};

// `samples` of a tone at `rate` Hz, mono, as WAV (sox) or Ogg Vorbis (oggenc).
bool MakeTrack(const fs::path& out, uint32_t rate, uint64_t samples, bool ogg) {
  fs::path wav = out;
  // The suffix is appended to the full name, so track03.ogg is encoded from track03.ogg.src.wav
  // beside it.
  if (ogg) wav += ".src.wav";
  // The rate before "-n" is the generator's, so the count is of samples at it.
  if (!fixtures::RunTool({"sox", "-r", std::to_string(rate), "-n", "-c", "1", "-b", "16", "-e", "signed-integer",
                          wav.string(), "synth", std::to_string(samples) + "s", "sine", "440", "vol", "0.5"}))
    return false;
  if (!ogg) return true;
  const bool made = fixtures::RunTool({"oggenc", "-Q", "-q", "0", "-o", out.string(), wav.string()});
  // Removed whether or not oggenc succeeded, so the intermediate WAV does not stay in the track
  // folder as one more file.
  fs::remove(wav);
  return made;
}

// The disc: track 2 of 3:01:00 (WAV), 3 of 4:00:40 (Ogg), 4 of 0:03:00, 5
// of 0:01:30 (Ogg), 6 of 1:01:20; the folder and some names in lower case.
class CdAudio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's folders; a
    // folder left under a reused id is cleared first.
    disc_ = fs::temp_directory_path() / ("vn_cd_" + std::to_string(::getpid()));
    fs::remove_all(disc_);
    fs::create_directories(disc_ / "cdda");
    // A CD second has 75 frames, so at 7500 Hz a frame is exactly 100 samples: 181 * 7500 samples
    // are 181 s, or 3:01:00.
    ASSERT_TRUE(MakeTrack(disc_ / "cdda" / "TRACK02.WAV", 7500, 181 * 7500, false));
    // 4:00:40 is 18040 frames; at 8000 Hz that is 1924266.67 samples, rounded up so that the last
    // frame is complete.
    ASSERT_TRUE(MakeTrack(disc_ / "cdda" / "track03.ogg", 8000, 1924267, true));
    ASSERT_TRUE(MakeTrack(disc_ / "cdda" / "Track04.wav", 7500, 3 * 7500, false));
    // 11200 / 8000 is 1.4 s: one second and 0.4 * 75 = 30 frames.
    ASSERT_TRUE(MakeTrack(disc_ / "cdda" / "TRACK05.OGG", 8000, 11200, true));
    ASSERT_TRUE(MakeTrack(disc_ / "cdda" / "TRACK06.WAV", 7500, 61 * 7500 + 2000, false));
  }
  static void TearDownTestSuite() { fs::remove_all(disc_); }

  void SetUp() override { Make(disc_); }
  // The player holds a pointer to the device, and the device is built on the platform, so they are
  // destroyed in that order before the platform is replaced. The mixer is not rebuilt: its level
  // and history carry over.
  void Make(const fs::path& game) {
    player_.reset();
    device_.reset();
    platform_ = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{});
    device_ = std::make_unique<plat::CdAudioDevice>(*platform_, plat::CdTrackFolder{game}, OpenCdTrack, kMsgMciNotify);
    player_ = std::make_unique<CCdAudioPlayer>(platform_->queue(), device_.get(), &mixer_, platform_->vclock(), -1, 2,
                                               17);
  }
  plat::VirtualClock& clock() { return platform_->vclock(); }
  // The private messages posted so far (the others dropped).
  std::vector<plat::Message> Posted() {
    // Reading empties the queue, so a second call returns just what was posted in between.
    std::vector<plat::Message> out;
    plat::Message m;
    while (platform_->queue().Take(m))
      if (m.kind == plat::MsgKind::kPrivate) out.push_back(m);
    return out;
  }
  // Consumes the whole queue, match or not. A later true therefore means a new notice, not the one
  // already seen.
  bool Notified(uint32_t code) {
    for (const plat::Message& m : Posted())
      if (m.code == kMsgMciNotify && m.wparam == code) return true;
    return false;
  }
  // The track is in the low byte, then minute, second and frame going up. A value equal to the
  // bare track number means the very start of that track.
  uint32_t Tmsf() {
    uint32_t packed = 0;
    EXPECT_TRUE(device_->Position(player_->deviceId(), plat::CdTimeFormat::kTmsf, &packed));
    return packed;
  }

  // Shared by the suite, because making the long tracks with the tools for each test would be
  // slow.
  static fs::path disc_;
  FakeMixer mixer_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::unique_ptr<plat::CdAudioDevice> device_;
  std::unique_ptr<CCdAudioPlayer> player_;
};

fs::path CdAudio::disc_;

TEST_F(CdAudio, ATrackPlaysFromItsStartToTwoSecondsBeforeItsEnd) {
  struct Case {
    int32_t track;
    plat::CdMsf length, end;
  } cases[] = {
      {2, {3, 1, 0}, {2, 59, 0}},   // the seconds borrow a minute
      {3, {4, 0, 40}, {3, 58, 40}},
      {4, {0, 3, 0}, {0, 1, 0}},
      {5, {0, 1, 30}, {0, 1, 30}},  // under two seconds nothing is taken off
      {6, {1, 1, 20}, {0, 59, 20}},
  };
  // Nothing is closed between cases, so from the second one on this also covers changing track
  // while another plays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    player_->SetTrack(c.track, false);
    player_->Play();
    ASSERT_TRUE(player_->IsPlaying());
    plat::CdMsf len;
    ASSERT_TRUE(device_->TrackLength(player_->deviceId(), c.track, &len));
    EXPECT_EQ(len.TotalFrames(), c.length.TotalFrames());
    // For track 2, 3:01:00 is 13575 frames; less 150 frames that is 13425, or 2:59:00.
    EXPECT_EQ(device_->PlayEnd().TotalFrames(), c.end.TotalFrames());
    EXPECT_EQ(Tmsf(), static_cast<uint32_t>(c.track));
  }
  EXPECT_TRUE(player_->driveElement().empty());
  EXPECT_EQ(player_->alias().rfind("CD", 0), 0u);
}

TEST_F(CdAudio, ALoopingTrackReplaysAtTheNoticeAndOtherwiseCloses) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop);
    player_->SetTrack(4, loop);
    player_->Play();
    ASSERT_TRUE(player_->IsPlaying());
    // Track 4 stops at 0:01:00, so 900 ms is just before the end and the next 200 ms pass it.
    clock().Advance(900);
    EXPECT_FALSE(Notified(kMciNotifySuccessful));
    clock().Advance(200);
    ASSERT_TRUE(Notified(kMciNotifySuccessful));
    EXPECT_FALSE(device_->IsPlaying());
    // The test stands in for the window that would receive the notice; until this call the device
    // stays stopped, even when looping.
    player_->OnPlayNotify();
    EXPECT_EQ(player_->IsPlaying(), loop);
    EXPECT_EQ(device_->IsPlaying(), loop);
    if (loop) {
      EXPECT_EQ(Tmsf(), 4u);  // from the start again
      // A second notice shows that the replay asked for one too, without which the loop would end
      // after one repeat.
      clock().Advance(1100);
      EXPECT_TRUE(Notified(kMciNotifySuccessful));
    } else {
      EXPECT_EQ(player_->deviceId(), 0u);
    }
    player_->Close();
  }
}

TEST_F(CdAudio, AFadeOutEndsWithTheMessageAndTheCloseWaitsASecond) {
  player_->SetTrack(6, true);
  player_->Play();
  ASSERT_TRUE(player_->FadeOut(500));
  EXPECT_TRUE(player_->IsFading());
  const uint32_t t0 = clock().Now();
  // The time is passed in and the virtual clock stands still, so the levels are exact: at 250 of
  // 500 ms, half of 200 is left.
  for (uint32_t t : {0u, 250u, 500u}) player_->UpdateFade(t0 + t);
  EXPECT_EQ(mixer_.sets, (std::vector<int>{200, 100, 0}));
  // Silence is reached at 500 ms, but the fade is finished, and its message posted, by the first
  // update after that.
  EXPECT_TRUE(Posted().empty());
  player_->UpdateFade(t0 + 550);
  EXPECT_FALSE(player_->IsFading());
  std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, kMsgCdFadeOutDone);
  // What the main window does on the message.
  const uint32_t before = clock().Now();
  player_->Close();
  EXPECT_EQ(clock().Now() - before, 1000u);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(device_->IsPlaying());
  EXPECT_EQ(player_->deviceId(), 0u);
}

TEST_F(CdAudio, AFadeInRisesToTheLineLevel) {
  mixer_.cd = 100;
  // Asked for before the play, the fade waits for it; its target is the level the line has now.
  ASSERT_TRUE(player_->FadeIn(400));
  player_->SetTrack(6, false);
  player_->Play();
  EXPECT_FALSE(player_->FadeIn(400));  // only before the play
  const uint32_t t0 = clock().Now();
  for (uint32_t t : {0u, 100u, 400u, 450u}) player_->UpdateFade(t0 + t);
  // 25 is 100 * 100 / 400. The update at 0 ms leaves no entry.
  EXPECT_EQ(mixer_.sets, (std::vector<int>{25, 100, 100}));
  EXPECT_FALSE(player_->IsFading());
}

TEST_F(CdAudio, ResumingRestartsTheTrackWhenTheDiscHasMovedOn) {
  player_->SetTrack(6, false);
  player_->Play();
  clock().Advance(2000);
  player_->SetPaused(true);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(device_->IsPlaying());
  // Still on the track: on from where it stood.
  player_->SetPaused(false);
  EXPECT_TRUE(player_->IsPlaying());
  // The mask drops the frame byte: track 6, minute 0, second 2, matching the 2000 ms played.
  EXPECT_EQ(Tmsf() & 0xFFFFFF, 6u | 2u << 16);
  // Meanwhile someone else plays track 5.
  player_->SetPaused(true);
  bool media = false;
  // A second opening of the same drive, with its own id, moves the disc without the player
  // knowing.
  const uint32_t other = device_->Open(-1, &media);
  ASSERT_TRUE(device_->Play(other, 5, {0, 0, 0}, {0, 1, 0}, false));
  clock().Advance(300);
  device_->Stop(other);
  player_->SetPaused(false);
  EXPECT_TRUE(player_->IsPlaying());
  // No seconds in the value: the earlier position was given up and the track began anew.
  EXPECT_EQ(Tmsf(), 6u);
}

TEST_F(CdAudio, WithoutTracksThePlayFailsQuietlyAndTheTrackIsForgotten) {
  const fs::path empty = fixtures::TestFolder();
  fs::create_directories(empty / "CDDA");
  Make(empty);
  player_->SetTrack(3, true);
  player_->Play();
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(player_->track(), 0);
  EXPECT_EQ(player_->deviceId(), 0u);
  EXPECT_TRUE(Posted().empty());
  // A track the disc does not have: the same.
  Make(disc_);
  player_->SetTrack(9, false);
  player_->Play();
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(player_->track(), 0);
}

TEST_F(CdAudio, PositionsInTheirThreeFormats) {
  // Non-zero values show that the failing call clears its outputs.
  uint32_t a = 9, b = 9, c = 9, d = 9;
  EXPECT_FALSE(player_->GetPosition(0, &a, &b, &c, &d));
  EXPECT_EQ(a + b + c + d, 0u);
  player_->SetTrack(4, false);
  player_->Play();
  clock().Advance(400);
  ASSERT_TRUE(player_->GetPosition(0, &a));
  EXPECT_EQ(a, 400u);
  ASSERT_TRUE(player_->GetPosition(2, &a, &b, &c, &d));
  // 400 ms is 0.4 * 75 = 30 frames.
  EXPECT_EQ((std::vector<uint32_t>{a, b, c, d}), (std::vector<uint32_t>{4, 0, 0, 30}));
  // From the disc's start: tracks 2 and 3 before it (there is no track 1).
  ASSERT_TRUE(player_->GetPosition(1, &a, &b, &c, &d));
  // 3:01:00 plus 4:00:40 is 7:01:40, and the 30 frames played make 7:01:70. The fourth value is
  // unused in this format and comes back 0.
  EXPECT_EQ((std::vector<uint32_t>{a, b, c, d}), (std::vector<uint32_t>{7, 1, 70, 0}));
}

TEST_F(CdAudio, WithoutACdLineTheFadesAreImmediate) {
  mixer_.has_cd = false;
  EXPECT_TRUE(player_->FadeIn(500));
  EXPECT_FALSE(player_->IsFading());
  player_->SetTrack(4, false);
  player_->Play();
  EXPECT_TRUE(player_->IsPlaying());
  // With no level to lower, the fade-out stops the play at once, without waiting for an update.
  EXPECT_TRUE(player_->FadeOut(500));
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(device_->IsPlaying());
  EXPECT_TRUE(mixer_.sets.empty());
}

TEST_F(CdAudio, TheTrackIsHeardScaledByTheCdLine) {
  platform_->haudio().SetCapture(true);
  player_->SetTrack(4, false);
  player_->Play();
  clock().Advance(200);
  std::vector<int16_t> full = platform_->haudio().Capture();
  platform_->mixer().Set(plat::SoftMixer::kCdLine, 0);
  clock().Advance(200);
  // The capture accumulates, so this one begins with the samples of the first; the index in the
  // loop below separates the loud part from the muted one.
  std::vector<int16_t> all = platform_->haudio().Capture();
  int peak_full = 0, peak_muted = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    int v = std::abs(static_cast<int>(all[i]));
    if (i < full.size()) peak_full = std::max(peak_full, v);
    else peak_muted = std::max(peak_muted, v);
  }
  // The tone was made at half volume, a peak near 16383, so the bound leaves room for losses in
  // resampling and mixing.
  EXPECT_GT(peak_full, 12000);
  EXPECT_EQ(peak_muted, 0);
}

}  // namespace
}  // namespace engine::testing
