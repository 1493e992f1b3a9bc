// The movie player on movies that ffmpeg's command line makes for the test:
// the video reaches the window's picture at the times of its frames on the
// virtual clock, the sound reaches the headless mixer at the volume given,
// completion arrives as the movie message, pause and resume keep the place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/private_messages.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/tools.h"
#include "graphics/movie_player.h"
#include "platform/movie.h"

namespace engine {
namespace {

class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fixtures::TestFolder();
    plat::HeadlessPlatform& p = *engine_.platform();
    ASSERT_TRUE(p.window().Create("test", false, plat::Point{0, 0}));
    p.window().Show();
    // Capture is switched on before the audio opens and the player exists, so Loudest covers the
    // whole test.
    p.haudio().SetCapture(true);
    ASSERT_NE(p.OpenAudio(), nullptr);
    player_ = std::make_unique<CMoviePlayer>(*engine_.context(), p.window());
  }
  // The player was built on the engine's context and window, so it is destroyed while both still
  // exist.
  void TearDown() override { player_.reset(); }

  // A movie of `seconds` of the test pattern at 25 frames a second, with a
  // 440 Hz tone, MPEG-4 video and 16-bit PCM sound in AVI.
  std::filesystem::path MakeMovie(const std::string& name, const std::string& size, int seconds) {
    const std::filesystem::path out = dir_ / name;
    const std::string d = std::to_string(seconds);
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the path is still returned, and the test goes on to its own checks.
    EXPECT_TRUE(fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc=size=" + size + ":rate=25:duration=" + d, "-f", "lavfi", "-i",
                                   "sine=frequency=440:duration=" + d, "-c:v", "mpeg4", "-q:v", "2", "-c:a",
                                   "pcm_s16le", "-ar", "22050", "-ac", "2", out.string()}))
        << "ffmpeg";
    return out;
  }
  // ffmpeg's own decode of picture `n`, 0x00RRGGBB.
  std::vector<uint32_t> Reference(const std::filesystem::path& movie, int n) {
    // The picture number is part of the name, so references for neighbouring frames do not
    // overwrite each other.
    const std::filesystem::path raw = dir_ / ("ref" + std::to_string(n) + ".raw");
    // The comma inside eq() is escaped because a bare comma separates filters in ffmpeg's syntax.
    EXPECT_TRUE(fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-i", movie.string(), "-vf",
                                   "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f", "rawvideo",
                                   "-pix_fmt", "bgr0", raw.string()}));
    std::vector<uint8_t> b = fixtures::ReadFile(raw);
    std::vector<uint32_t> px(b.size() / 4);
    // The bgr0 format stores blue first: the bytes 40 80 FF 00 become 0x00FF8040.
    for (size_t i = 0; i < px.size(); ++i) px[i] = b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16;
    return px;
  }
  // Pixels of the window's area that differ from `ref` by more than 8 in a
  // channel, per thousand.
  double Difference(const plat::Rect& area, const std::vector<uint32_t>& ref) {
    const std::vector<uint32_t>& f = engine_.platform()->window().Frame();
    // A reference of the wrong size, such as an empty one, gives a huge difference, so a check for
    // a small one fails instead of reading out of bounds.
    if (ref.size() != static_cast<size_t>(area.Width() * area.Height())) return 1e9;
    double off = 0;
    for (int32_t y = 0; y < area.Height(); ++y)
      for (int32_t x = 0; x < area.Width(); ++x) {
        // The window's picture has rows of 640 pixels, while the reference has rows as wide as the
        // area. For an area at (160, 120), the first pixel compared is 120 * 640 + 160 = 76960 in
        // the window and 0 in the reference.
        uint32_t a = f[static_cast<size_t>(area.top + y) * 640 + area.left + x], b = ref[static_cast<size_t>(y) * area.Width() + x];
        bool differs = false;
        for (int s = 0; s < 24; s += 8) differs |= std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > 8;
        off += differs ? 1 : 0;
      }
    return off * 1000.0 / (area.Width() * area.Height());
  }
  // Moves the clock on `ms` as the idle loop does; true when the movie's
  // message came meanwhile.
  bool Wait(uint32_t ms) {
    plat::HeadlessPlatform& p = *engine_.platform();
    bool got = false;
    // Goes in steps of 1 ms and empties the queue after each. It does not stop at the movie's
    // message, so the clock moves the full time and positions can be compared exactly.
    for (uint32_t i = 0; i < ms; ++i) {
      p.WaitForEvents(1);
      plat::Message m;
      while (p.TakeMessage(m)) got |= m.kind == plat::MsgKind::kPrivate && m.code == kMsgMovieEvent;
    }
    return got;
  }
  int32_t Loudest() {
    int32_t peak = 0;
    // Widened before abs, so a sample of -32768 counts as 32768.
    for (int16_t s : engine_.platform()->haudio().Capture()) peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
    return peak;
  }

  fixtures::HeadlessEngine engine_;
  std::filesystem::path dir_;
  std::unique_ptr<CMoviePlayer> player_;
};

TEST_F(MoviePlayerTest, PlaysFramesAndSoundToItsCompletion) {
  const auto movie = MakeMovie("clip.avi", "320x240", 1);
  // The same rectangle as in the next call, which takes a width and height: 160 + 320 = 480 and
  // 120 + 240 = 360.
  const plat::Rect area{160, 120, 480, 360};
  player_->SetWindowRect(160, 120, 320, 240);
  ASSERT_TRUE(player_->Open(movie));
  EXPECT_EQ(player_->State(), 0);
  player_->SetVolume(255);
  ASSERT_TRUE(player_->Play());
  EXPECT_EQ(player_->State(), 1);
  // At 40 ms a frame, 490 ms falls within frame 12, which lasts from 480 to 520.
  EXPECT_FALSE(Wait(490));
  // Frame 12 (0.48 s) is on screen, not the first one.
  const double now = Difference(area, Reference(movie, 12));
  const double before = Difference(area, Reference(movie, 11));
  const double after = Difference(area, Reference(movie, 13));
  EXPECT_LT(now, 1.0) << before << " " << after;
  // The neighbours must differ clearly, or a match with frame 12 would not prove that the timing
  // is right.
  EXPECT_GT(before, 2 * now + 2) << now;
  EXPECT_GT(after, 2 * now + 2) << now;
  // Pixel 5 lies in the top row, above the rectangle's start at row 120.
  EXPECT_EQ(engine_.platform()->window().Frame()[5], 0u) << "outside the rectangle";
  bool done = false;
  // Waits up to 2000 ms more in steps of 50, enough for a movie of one second, and ends at the
  // step that brings the message.
  for (int i = 0; i < 40 && !done; ++i) done = Wait(50);
  ASSERT_TRUE(done) << "completion was posted";
  EXPECT_GE(player_->playback()->Position(), 1000u);
  EXPECT_LE(player_->playback()->Position(), 1200u);
  EXPECT_EQ(player_->HandleEvents(), 2);
  EXPECT_GT(Loudest(), 2000) << "the tone reached the mixer";
  EXPECT_TRUE(player_->Stop());
  EXPECT_EQ(player_->State(), 0);
  EXPECT_FALSE(engine_.platform()->window().HasOverlay());
  EXPECT_FALSE(player_->Play()) << "stopped: no graph";
  EXPECT_FALSE(player_->Stop());
}

TEST_F(MoviePlayerTest, PauseAndResumeKeepThePlaceAndVolumeZeroIsSilent) {
  const auto movie = MakeMovie("full.avi", "640x480", 2);
  ASSERT_TRUE(player_->Open(movie));
  player_->SetVolume(0);
  ASSERT_TRUE(player_->Play());
  Wait(300);
  EXPECT_TRUE(player_->Pause());
  EXPECT_EQ(player_->State(), 2);
  EXPECT_FALSE(player_->Pause());
  const uint32_t at = player_->playback()->Position();
  // The wait is longer than the whole two-second movie, so a position that ran on during the pause
  // would reach the end here.
  EXPECT_FALSE(Wait(3000)) << "no completion while paused";
  EXPECT_EQ(player_->playback()->Position(), at);
  EXPECT_TRUE(player_->Resume());
  EXPECT_EQ(player_->State(), 1);
  Wait(200);
  EXPECT_EQ(player_->playback()->Position(), at + 200);
  // No window rectangle was set, so the picture fills the screen. The 300 ms before the pause and
  // 200 after it make 500, still within frame 12.
  EXPECT_LT(Difference(plat::kScreenRect, Reference(movie, 12)), 1.0);
  EXPECT_EQ(Loudest(), 0) << "volume 0 is silence";
  EXPECT_TRUE(player_->Stop());
}

TEST_F(MoviePlayerTest, FilesThatCannotBePlayedAreRefused) {
  std::filesystem::path text = dir_ / "note.avi";
  ASSERT_TRUE(fixtures::WriteBytes(text, fixtures::BytesOf("not a movie at all")));
  for (const std::filesystem::path& p : {dir_ / "missing.avi", text}) {
    EXPECT_FALSE(player_->Open(p)) << p;
    // A failed Open leaves its own state, 255, distinct from the 0 of a movie that is open but not
    // playing.
    EXPECT_EQ(player_->State(), 255);
    EXPECT_FALSE(player_->Play());
  }
  // Stops the test here if there are no lines, since the next check reads the first one.
  ASSERT_FALSE(player_->debug_lines().empty());
  EXPECT_EQ(player_->debug_lines()[0], "default : 80004005\n");
  EXPECT_EQ(player_->HandleEvents(), 0);
}

TEST(MovieEvents, NamesOfTheEventCodes) {
  EXPECT_EQ(MovieEventName(1), "EC_COMPLETE");
  EXPECT_EQ(MovieEventName(13), "EC_CLOCK_CHANGED");
  // Codes 14 and 30 are without a name and give an empty string, not an error.
  EXPECT_EQ(MovieEventName(14), "");
  EXPECT_EQ(MovieEventName(16), "EC_OPENING_FILE");
  EXPECT_EQ(MovieEventName(29), "EC_SEGMENT_STARTED");
  EXPECT_EQ(MovieEventName(30), "");
  fixtures::HeadlessEngine e;
  CMoviePlayer p(*e.context(), e.platform()->window());
  p.LogEvent(3, 0);
  // A code without a name is logged with its number in hex and decimal, 55 and 85, and its result
  // likewise, -1 as ffffffff. A named code logs the name alone.
  p.LogEvent(0x55, -1);
  EXPECT_EQ(p.debug_lines(), (std::vector<std::string>{"EC_ERRORABORT\n", "Other Event = 55 ( 85 ) : hResult = ffffffff ( -1 )\n"}));
}

}  // namespace
}  // namespace engine
