// TRENK2's ring on the real clock with PCM and IMA ADPCM music: a stop
// while an ADPCM refill is held inside its read returns only after that
// refill; a stop takes a busy word still held in 10 ms steps; and the timer thread refilling while the
// main thread loads, plays, stops, releases and reads the position.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../vantis/stream_threads_fixture.h"
#include "fixtures/wave_writer.h"
#include "games/trenk2/sound/timer_stream_player.h"
#include "platform/audio_codec.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace trenk2::testing {
namespace {

constexpr uint32_t kRate = 22050;

// The real clock, with the sleeps of one thread recorded.
class WatchedClock final : public plat::Clock {
 public:
  uint32_t Now() override { return real_.Now(); }
  void Sleep(uint32_t ms) override {
    {
      std::lock_guard<std::mutex> l(mu_);
      if (std::this_thread::get_id() == watched_) sleeps_.push_back(ms);
    }
    real_.Sleep(ms);
  }
  bool TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                 const std::function<bool()>& done, plat::WaitTicket* ticket) override {
    return real_.TimedWait(lock, cv, ms, done, ticket);
  }
  std::unique_ptr<plat::PeriodicTimer> StartTimer(uint32_t period_ms, std::function<void()> tick) override {
    return real_.StartTimer(period_ms, std::move(tick));
  }
  void Watch(std::thread::id id) {
    std::lock_guard<std::mutex> l(mu_);
    watched_ = id;
    sleeps_.clear();
  }
  std::vector<uint32_t> Sleeps() {
    std::lock_guard<std::mutex> l(mu_);
    return sleeps_;
  }

 private:
  plat::RealClock real_;
  std::mutex mu_;
  std::thread::id watched_;
  std::vector<uint32_t> sleeps_;
};

// IMA ADPCM mono at 22050 Hz: 256-byte blocks of made-up codes.
vantis::testing::Music Adpcm(uint32_t blocks) {
  plat::WaveFormat f;
  f.tag = plat::kWaveTagImaAdpcm;
  f.channels = 1;
  f.rate = kRate;
  f.block_align = 256;
  f.bits = 4;
  f.bytes_per_second = kRate * 256 / 505;
  f.extra_size = 2;
  f.extra = {0xF9, 0x01};
  std::vector<uint8_t> data(blocks * 256u);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + i / 256);
  for (uint32_t b = 0; b < blocks; ++b) data[b * 256u + 2] = static_cast<uint8_t>(b % 60), data[b * 256u + 3] = 0;
  return std::make_shared<const std::vector<uint8_t>>(
      fixtures::RiffWave({fixtures::Chunk{"fmt ", f.Bytes()}, fixtures::Chunk{"data", data}}));
}

class Trenk2StreamThreads : public ::testing::Test {
 protected:
  WatchedClock clock_;
  plat::MessageQueue queue_;
  plat::CodecRegistry codecs_;
  vantis::testing::RealTimeOutput out_{kRate};
  // Twelve seconds of PCM music, 600 ADPCM blocks and a clip of 20.
  vantis::testing::GatedOpener opener_{{{"PCM", vantis::testing::CountingPcm(kRate, kRate * 2 * 12)},
                                        {"ADPCM", Adpcm(600)},
                                        {"CLIP", Adpcm(20)}},
                                       "ADPCM"};
};

TEST_F(Trenk2StreamThreads, AStopWhileAnAdpcmRefillIsHeldReturnsOnlyAfterIt) {
  CTimerStreamPlayer p(clock_, queue_, codecs_);
  p.hooks.period_ms = 20;
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  ASSERT_TRUE(p.OpenTrack(nullptr, "ADPCM"));
  ASSERT_TRUE(p.adpcm());
  p.Play(0, 1);
  ASSERT_TRUE(p.IsPlaying());
  ASSERT_NO_FATAL_FAILURE(vantis::testing::ExpectStopWaitsForHeldRefill(p, *opener_.gate, std::chrono::seconds(10),
                                                                        std::chrono::milliseconds(200)));
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_FALSE(p.timer_active());
  EXPECT_TRUE(p.has_stream());
  EXPECT_TRUE(p.adpcm());
}

// A refill that holds the busy word outside the timer's own tick (the
// timer's stop cannot wait for it): the stop takes the word in 10 ms steps.
TEST_F(Trenk2StreamThreads, AStopTakesTheAdpcmBusyWordIn10MsSteps) {
  CTimerStreamPlayer p(clock_, queue_, codecs_);
  p.hooks.period_ms = 60000;
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  ASSERT_TRUE(p.OpenTrack(nullptr, "ADPCM"));
  p.Play(0, 1);
  p.refill_hold_ms = 300;
  std::thread refill([&] { p.OnAdpcmRefillTimer(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::thread stopper([&] {
    clock_.Watch(std::this_thread::get_id());
    const auto t0 = std::chrono::steady_clock::now();
    p.Stop();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
  });
  stopper.join();
  refill.join();
  const std::vector<uint32_t> sleeps = clock_.Sleeps();
  EXPECT_GE(sleeps.size(), 10u);
  for (uint32_t ms : sleeps) EXPECT_EQ(ms, CTimerStreamPlayer::kAdpcmStopStepMs);
  EXPECT_FALSE(p.IsPlaying());
}

TEST_F(Trenk2StreamThreads, TheTimerAgainstLoadPlayStopReleaseAndPositionReads) {
  CTimerStreamPlayer p(clock_, queue_, codecs_);
  p.hooks.period_ms = 2;
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  EXPECT_GT(vantis::testing::RaceTheRefillTimer(p, queue_, 11, {"PCM", "ADPCM", "CLIP"}, true), 10);
  for (const char* name : {"ADPCM", "PCM"}) {
    SCOPED_TRACE(name);
    vantis::testing::ExpectPositionCountsOn(p, name);
  }
  p.Close();
  EXPECT_FALSE(p.has_stream());
}

}  // namespace
}  // namespace trenk2::testing
