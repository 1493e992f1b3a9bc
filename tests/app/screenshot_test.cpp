// The screenshot a headless run writes at its end.
#include <cstdint>
#include <vector>

#include "app_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/tools.h"
#include "platform/files.h"

namespace engine::testing {
namespace {

class ScreenshotTest : public AppFixture {};

// A run that --max-ms ends while a movie plays: the window's teardown stops
// the movie and takes its picture away, but the screenshot is the frame as
// it stood when the time ran out, with the movie's colour bars in it.
TEST_F(ScreenshotTest, ARunEndedDuringAMovieKeepsTheMoviesPicture) {
  ASSERT_TRUE(fixtures::WriteGame("movie", folder_));
  ASSERT_TRUE(fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc=size=640x480:rate=25:duration=3", "-c:v", "mpeg4", "-q:v", "4",
                                 (folder_ / "CLIP.AVI").string()}));
  StartOptions o;
  o.max_ms = 1500;
  o.screenshot = folder_ / "end.bmp";
  EXPECT_EQ(MakeApp(o).Run(), 0);
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(plat::ReadWholeFile(o.screenshot, bmp));
  ASSERT_EQ(bmp.size(), 54u + 640u * 480u * 3u);
  size_t lit = 0;
  for (size_t i = 54; i + 2 < bmp.size(); i += 3)
    if (bmp[i] > 40 || bmp[i + 1] > 40 || bmp[i + 2] > 40) ++lit;
  EXPECT_GT(lit, 640u * 480u / 2) << "the movie's picture is not in the screenshot";
}

}  // namespace
}  // namespace engine::testing
