// The movie window's volume: the level 0-1000 the playback gets from the
// 0-255 volume, and that level in hundredths of a decibel.
#include "games/vantis/app/movie_wnd.h"

#include <gtest/gtest.h>

namespace vantis {
namespace {

TEST(VantisMovieWndTest, VolumeBecomesTheLevelAndItsDecibels) {
  struct Case {
    uint8_t volume;
    int32_t level, hundredths_db;
  };
  for (const Case& c : {Case{255, 1000, 0}, Case{128, 501, -600}, Case{0, 0, -10000}, Case{1, 3, -5045}}) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(CMovieWnd::LevelOf(c.volume), c.level);
    EXPECT_EQ(CMovieWnd::LevelToHundredthsDb(CMovieWnd::LevelOf(c.volume)), c.hundredths_db);
  }
}

}  // namespace
}  // namespace vantis
