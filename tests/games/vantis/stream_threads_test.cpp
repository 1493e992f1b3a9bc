// Channel 33's ring on the real clock: its timer thread refills while the
// main thread plays, stops, releases, loads and reads the position, over a
// device mixed in real time by a thread of its own; and a stop while a
// refill is held inside its read returns only after that refill.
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
#include "games/vantis/sound/timer_stream_player.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "sound/sound_fixture.h"

namespace vantis::testing {
namespace {

constexpr uint32_t kRate = 44100;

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

// A gate a read can be held at.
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

// Opens two music files by name.
class Opener final : public engine::IStreamFileOpener {
 public:
  Opener() {
    std::vector<int16_t> s(static_cast<size_t>(kRate) * 2 * 12);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 13);
    long_ = std::make_shared<const std::vector<uint8_t>>(fixtures::PcmWave(2, kRate, s));
    s.resize(kRate / 2);
    clip_ = std::make_shared<const std::vector<uint8_t>>(fixtures::PcmWave(2, kRate, s));
  }
  bool OpenStreamFiles(engine::StreamPartFile& intro, engine::StreamPartFile& loop) override {
    loop.file = std::make_unique<GatedEntry>(loop.name == "CLIP" ? clip_ : long_, gate);
    loop.start = 0;
    loop.end = loop.file->Size();
    return true;
  }
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();

 private:
  std::shared_ptr<const std::vector<uint8_t>> long_, clip_;
};

class StreamThreads : public ::testing::Test {
 protected:
  plat::RealClock clock_;
  plat::MessageQueue queue_;
  RealTimeOutput out_;
  Opener opener_;
};

TEST_F(StreamThreads, AStopWhileARefillIsHeldInItsReadReturnsOnlyAfterIt) {
  CTimerStreamPlayer p(clock_, queue_);
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  ASSERT_TRUE(p.OpenTrack(nullptr, "LONG"));
  p.Play(0, 1);
  Gate& gate = *opener_.gate;
  {
    std::unique_lock<std::mutex> l(gate.mu);
    gate.armed = true;
    ASSERT_TRUE(gate.cv.wait_for(l, std::chrono::seconds(5), [&] { return gate.inside; })) << "no refill came";
  }
  std::atomic<bool> stopped{false};
  int stop_done = -1;
  std::thread stopper([&] {
    p.Stop();
    stop_done = gate.order++;
    stopped = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
}

TEST_F(StreamThreads, TheTimerAgainstPlayStopReleaseLoadAndPositionReads) {
  CTimerStreamPlayer p(clock_, queue_);
  p.hooks.period_ms = 2;
  ASSERT_TRUE(p.Start(&out_.device, kRate, 2, 16, &opener_, 0, 0));
  uint32_t x = 7;
  auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16; };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int plays = 0;
  while (std::chrono::steady_clock::now() < end) {
    switch (next() % 8) {
      case 0:
        p.OpenTrack(nullptr, next() % 2 ? "CLIP" : "LONG");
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
        break;
      default:
        p.GetPositionMs();
        p.IsPlaying();
        break;
    }
    plat::Message m;
    while (queue_.Take(m)) {
      // The end notice, as the main window handles it.
      if (m.kind == plat::MsgKind::kPrivate && m.code == 0x441) p.Stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(next() % 20));
  }
  EXPECT_GT(plays, 10);
  // Played once more, the position counts on.
  ASSERT_TRUE(p.OpenTrack(nullptr, "LONG"));
  p.Play(0, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const uint32_t a = p.GetPositionMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(p.GetPositionMs(), a);
  EXPECT_TRUE(p.IsPlaying());
  p.Close();
  EXPECT_FALSE(p.has_stream());
}

}  // namespace
}  // namespace vantis::testing
