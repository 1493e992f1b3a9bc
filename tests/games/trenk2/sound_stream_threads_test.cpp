// TRENK2's ring on the real clock with PCM and IMA ADPCM music: a stop
// while an ADPCM refill is held inside its read returns only after that
// refill; a stop takes a busy word still held in 10 ms steps; and the timer thread refilling while the
// main thread loads, plays, stops, releases and reads the position.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/data_sets.h"
#include "fixtures/wave_writer.h"
#include "games/trenk2/sound/timer_stream_player.h"
#include "platform/audio_codec.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "sound/sound_fixture.h"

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

// An output that plays as a sound card does: 10 ms mixed every 10 ms.
class RealTimeOutput {
 public:
  RealTimeOutput() {
    plat::BufferDesc d;
    d.flags = plat::kBufPrimary;
    EXPECT_EQ(device.CreateBuffer(d, primary_), plat::kAudioOk);
    primary_->SetFormat(plat::WaveFormat::Pcm(2, kRate, 16));
    thread_ = std::thread([this] {
      std::vector<int16_t> out(kRate / 100 * 2);
      while (!quit_.load()) {
        device.Render(out.data(), kRate / 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~RealTimeOutput() {
    quit_ = true;
    thread_.join();
  }
  plat::AudioDevice device;

 private:
  std::shared_ptr<plat::SoundBuffer> primary_;
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool armed = false;
  bool inside = false;
  bool open = false;
  std::atomic<int> order{0};
  int read_done = -1;
};

// A music file in memory whose reads stop at the gate while it is armed.
class GatedEntry final : public engine::IEntryStream {
 public:
  GatedEntry(std::shared_ptr<const std::vector<uint8_t>> bytes, std::shared_ptr<Gate> gate)
      : bytes_(std::move(bytes)), gate_(std::move(gate)) {}
  uint32_t Size() const override { return bytes_.Size(); }
  size_t ReadAt(uint32_t offset, void* out, size_t n) const override {
    std::unique_lock<std::mutex> l(gate_->mu);
    if (gate_->armed) {
      gate_->inside = true;
      gate_->cv.notify_all();
      gate_->cv.wait(l, [&] { return gate_->open; });
      gate_->armed = false;
      gate_->read_done = gate_->order++;
    }
    return bytes_.ReadAt(offset, out, n);
  }

 private:
  engine::testing::MemoryEntry bytes_;
  std::shared_ptr<Gate> gate_;
};

// IMA ADPCM mono at 22050 Hz: 256-byte blocks of made-up codes.
std::vector<uint8_t> AdpcmWave(uint32_t blocks) {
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
  return fixtures::RiffWave({fixtures::Chunk{"fmt ", f.Bytes()}, fixtures::Chunk{"data", data}});
}

class Opener final : public engine::IStreamFileOpener {
 public:
  Opener() {
    std::vector<int16_t> s(static_cast<size_t>(kRate) * 2 * 12);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 13);
    pcm_ = std::make_shared<const std::vector<uint8_t>>(fixtures::PcmWave(2, kRate, s));
    adpcm_ = std::make_shared<const std::vector<uint8_t>>(AdpcmWave(600));
    clip_ = std::make_shared<const std::vector<uint8_t>>(AdpcmWave(20));
  }
  bool OpenStreamFiles(engine::StreamPartFile&, engine::StreamPartFile& loop) override {
    auto bytes = loop.name == "PCM" ? pcm_ : loop.name == "CLIP" ? clip_ : adpcm_;
    loop.file = std::make_unique<GatedEntry>(bytes, gate);
    loop.start = 0;
    loop.end = loop.file->Size();
    return true;
  }
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();

 private:
  std::shared_ptr<const std::vector<uint8_t>> pcm_, adpcm_, clip_;
};

class Trenk2StreamThreads : public ::testing::Test {
 protected:
  WatchedClock clock_;
  plat::MessageQueue queue_;
  plat::CodecRegistry codecs_;
  RealTimeOutput out_;
  Opener opener_;
};

TEST_F(Trenk2StreamThreads, AStopWhileAnAdpcmRefillIsHeldReturnsOnlyAfterIt) {
  CTimerStreamPlayer p(clock_, queue_, codecs_);
  p.hooks.period_ms = 20;
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  ASSERT_TRUE(p.OpenTrack(nullptr, "ADPCM"));
  ASSERT_TRUE(p.adpcm());
  p.Play(0, 1);
  ASSERT_TRUE(p.IsPlaying());
  Gate& gate = *opener_.gate;
  {
    std::unique_lock<std::mutex> l(gate.mu);
    gate.armed = true;
    ASSERT_TRUE(gate.cv.wait_for(l, std::chrono::seconds(10), [&] { return gate.inside; })) << "no refill came";
  }
  std::atomic<bool> stopped{false};
  int stop_done = -1;
  std::thread stopper([&] {
    p.Stop();
    stop_done = gate.order++;
    stopped = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(stopped.load()) << "the stop waits for the refill";
  {
    std::lock_guard<std::mutex> l(gate.mu);
    gate.open = true;
  }
  gate.cv.notify_all();
  stopper.join();
  EXPECT_TRUE(stopped.load());
  EXPECT_LT(gate.read_done, stop_done);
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
  uint32_t x = 11;
  auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16; };
  const char* names[] = {"PCM", "ADPCM", "CLIP"};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int plays = 0;
  while (std::chrono::steady_clock::now() < end) {
    switch (next() % 8) {
      case 0:
        p.OpenTrack(nullptr, names[next() % 3]);
        break;
      case 1:
      case 2:
        p.Play(0, static_cast<uint8_t>(next() % 2));
        ++plays;
        break;
      case 3:
        p.Stop();
        break;
      case 4:
        if (next() % 4 == 0) p.Release();
        break;
      case 5:
        p.SetMasterAttenuation(-static_cast<int32_t>(next() % 3000));
        p.SetMute(static_cast<uint8_t>(next() % 2));
        break;
      default:
        p.GetPositionMs();
        p.IsPlaying();
        break;
    }
    plat::Message m;
    while (queue_.Take(m)) {
      if (m.kind == plat::MsgKind::kPrivate && m.code == 0x441) p.Stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(next() % 20));
  }
  EXPECT_GT(plays, 10);
  for (const char* name : {"ADPCM", "PCM"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(p.OpenTrack(nullptr, name));
    p.Play(0, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint32_t a = p.GetPositionMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(p.GetPositionMs(), a);
    EXPECT_TRUE(p.IsPlaying());
  }
  p.Close();
  EXPECT_FALSE(p.has_stream());
}

}  // namespace
}  // namespace trenk2::testing
