// MASTOV's movie player: a start while a movie runs starts it over, Stop
// without a movie changes nothing, and the event report writes the names
// and an empty line for a code without one.
#include "branch2/media/movie_player.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/headless_engine.h"
#include "fixtures/tools.h"
#include "platform/movie.h"

namespace branch2::testing {
namespace {

// Runs the movie player against a headless engine, once with a real clip and once with event codes
// alone. The window is created and shown and the audio opened before the player is built, since it
// takes the engine's context and window. TearDown drops the player while that engine still exists.
class MastovMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessPlatform& p = *engine_.platform();
    ASSERT_TRUE(p.window().Create("test", false, plat::Point{0, 0}));
    p.window().Show();
    ASSERT_NE(p.OpenAudio(), nullptr);
    player_ = std::make_unique<CMoviePlayer>(*engine_.context(), p.window());
  }
  void TearDown() override { player_.reset(); }

  fixtures::HeadlessEngine engine_;
  std::unique_ptr<CMoviePlayer> player_;
};

TEST_F(MastovMovieTest, PlayingWhileAMovieRunsStartsItOver) {
  const std::filesystem::path movie = fixtures::TestFolder() / "clip.avi";
  // The clip is generated by ffmpeg, which must be available: one second at 25 frames per second,
  // with no sound track.
  ASSERT_TRUE(fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4", movie.string()}));
  EXPECT_FALSE(player_->Stop()) << "nothing runs";
  EXPECT_EQ(player_->State(), 255);
  ASSERT_TRUE(player_->Open(movie));
  ASSERT_TRUE(player_->Play());
  plat::HeadlessPlatform& p = *engine_.platform();
  // Playback advances while the loop waits and empties the message queue; the lower bound of 150
  // lets the position trail the 200 waits.
  for (int i = 0; i < 200; ++i) {
    p.WaitForEvents(1);
    plat::Message m;
    while (p.TakeMessage(m)) {
    }
  }
  ASSERT_NE(player_->playback(), nullptr);
  const uint32_t before = player_->playback()->Position();
  EXPECT_GE(before, 150u);
  EXPECT_TRUE(player_->Play()) << "the running movie was stopped and opened again";
  EXPECT_EQ(player_->State(), 1);
  ASSERT_NE(player_->playback(), nullptr);
  // Play succeeds in either case, so only the smaller position proves the restart.
  EXPECT_LT(player_->playback()->Position(), before) << "from the start";
  EXPECT_TRUE(player_->Stop());
  EXPECT_EQ(player_->State(), 0);
  EXPECT_FALSE(player_->Stop());
}

TEST_F(MastovMovieTest, TheEventReportWritesNamesAndEmptyLinesForOtherCodes) {
  struct Row {
    int32_t code;
    // Names carry their own newline, while a code without one gives a wholly empty string; 14
    // tests a gap between named codes.
    const char* line;
  } rows[] = {{1, "EC_COMPLETE\n"}, {13, "EC_CLOCK_CHANGED\n"}, {14, ""}, {16, "EC_OPENING_FILE\n"},
              {29, "EC_SEGMENT_STARTED\n"}, {0, ""}, {99, ""}};
  for (const Row& r : rows) player_->ReportEvent(r.code, 5);
  // Each report must add one entry, even an empty one, or the index comparison below would pair
  // the wrong rows.
  ASSERT_EQ(player_->debug_lines().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(player_->debug_lines()[i], rows[i].line) << rows[i].code;
  player_->LogEvent(99, 5);
  EXPECT_EQ(player_->debug_lines().back(), "") << "the drained events go the same way";
}

}  // namespace
}  // namespace branch2::testing
