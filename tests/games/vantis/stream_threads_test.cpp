// Channel 33's ring on the real clock: its timer thread refills while the
// main thread plays, stops, releases, loads and reads the position, over a
// device mixed in real time by a thread of its own; and a stop while a
// refill is held inside its read returns only after that refill.
#include <gtest/gtest.h>

#include <chrono>

#include "games/vantis/sound/timer_stream_player.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "stream_threads_fixture.h"

namespace vantis::testing {
namespace {

constexpr uint32_t kRate = 44100;

class StreamThreads : public ::testing::Test {
 protected:
  plat::RealClock clock_;
  plat::MessageQueue queue_;
  RealTimeOutput out_{kRate};
  // Twelve seconds of music, and a clip a quarter of a second long.
  GatedOpener opener_{{{"LONG", CountingPcm(kRate, kRate * 2 * 12)}, {"CLIP", CountingPcm(kRate, kRate / 2)}}, "LONG"};
};

TEST_F(StreamThreads, AStopWhileARefillIsHeldInItsReadReturnsOnlyAfterIt) {
  CTimerStreamPlayer p(clock_, queue_);
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  ASSERT_TRUE(p.OpenTrack(nullptr, "LONG"));
  p.Play(0, 1);
  ASSERT_NO_FATAL_FAILURE(
      ExpectStopWaitsForHeldRefill(p, *opener_.gate, std::chrono::seconds(5), std::chrono::milliseconds(300)));
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_FALSE(p.timer_active());
  EXPECT_TRUE(p.has_stream());
}

TEST_F(StreamThreads, TheTimerAgainstPlayStopReleaseLoadAndPositionReads) {
  CTimerStreamPlayer p(clock_, queue_);
  p.hooks.period_ms = 2;
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  EXPECT_GT(RaceTheRefillTimer(p, queue_, 7, {"LONG", "CLIP"}, false), 10);
  // Played once more, the position counts on.
  ExpectPositionCountsOn(p, "LONG");
  p.Close();
  EXPECT_FALSE(p.has_stream());
}

}  // namespace
}  // namespace vantis::testing
