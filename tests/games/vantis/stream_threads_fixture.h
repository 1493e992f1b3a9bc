// What the ring's thread tests share (VANTIS's player and TRENK2's, which
// is built on it): a device mixed in real time by a thread of its own,
// music files whose reads can be held at a gate, and the main thread's
// side of the races with the refill timer.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/data_sets.h"
#include "fixtures/wave_writer.h"
#include "games/vantis/sound/timer_stream_player.h"
#include "platform/audio_device.h"
#include "platform/messages.h"
#include "sound/sound_fixture.h"

namespace vantis::testing {

using Music = std::shared_ptr<const std::vector<uint8_t>>;

// An output that plays as a sound card does: 10 ms mixed every 10 ms.
class RealTimeOutput {
 public:
  explicit RealTimeOutput(uint32_t rate) {
    plat::BufferDesc d;
    d.flags = plat::kBufPrimary;
    EXPECT_EQ(device.CreateBuffer(d, primary_), plat::kAudioOk);
    primary_->SetFormat(plat::WaveFormat::Pcm(2, rate, 16));
    thread_ = std::thread([this, rate] {
      std::vector<int16_t> out(rate / 100 * 2);
      while (!quit_.load()) {
        device.Render(out.data(), rate / 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~RealTimeOutput() {
    quit_ = true;
    thread_.join();
  }
  RealTimeOutput(const RealTimeOutput&) = delete;
  RealTimeOutput& operator=(const RealTimeOutput&) = delete;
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
  GatedEntry(Music bytes, std::shared_ptr<Gate> gate) : bytes_(std::move(bytes)), gate_(std::move(gate)) {}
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

// `samples` 16-bit stereo samples at `rate` counting up by 13 a sample.
inline Music CountingPcm(uint32_t rate, size_t samples) {
  std::vector<int16_t> s(samples);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 13);
  return std::make_shared<const std::vector<uint8_t>>(fixtures::PcmWave(2, rate, s));
}

// Opens music files by name (any other name: `fallback`'s), each behind
// the one gate.
class GatedOpener final : public engine::IStreamFileOpener {
 public:
  GatedOpener(std::map<std::string, Music> files, std::string fallback)
      : files_(std::move(files)), fallback_(std::move(fallback)) {}
  bool OpenStreamFiles(engine::StreamPartFile&, engine::StreamPartFile& loop) override {
    auto it = files_.find(loop.name);
    loop.file = std::make_unique<GatedEntry>(it != files_.end() ? it->second : files_.at(fallback_), gate);
    loop.start = 0;
    loop.end = loop.file->Size();
    return true;
  }
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();

 private:
  std::map<std::string, Music> files_;
  std::string fallback_;
};

// The player's stop, called while a refill of the playing music is held
// inside its read (one must come within `refill_within`), returns only
// after that read: still waiting `hold` later, and done after it.
inline void ExpectStopWaitsForHeldRefill(CTimerStreamPlayer& p, Gate& gate, std::chrono::seconds refill_within,
                                         std::chrono::milliseconds hold) {
  {
    std::unique_lock<std::mutex> l(gate.mu);
    gate.armed = true;
    ASSERT_TRUE(gate.cv.wait_for(l, refill_within, [&] { return gate.inside; })) << "no refill came";
  }
  std::atomic<bool> stopped{false};
  int stop_done = -1;
  std::thread stopper([&] {
    p.Stop();
    stop_done = gate.order++;
    stopped = true;
  });
  std::this_thread::sleep_for(hold);
  EXPECT_FALSE(stopped.load()) << "the stop waits for the refill";
  {
    std::lock_guard<std::mutex> l(gate.mu);
    gate.open = true;
  }
  gate.cv.notify_all();
  stopper.join();
  EXPECT_TRUE(stopped.load());
  EXPECT_LT(gate.read_done, stop_done);
}

// For 1.5 s of real time the main thread loads one of `names`, plays,
// stops, releases now and then, sets the volume (and with `mute` the mute
// too) and reads the position, in an order drawn from `first`, while the
// refill timer runs; the end notice is handled as the main window does.
// The number of plays.
inline int RaceTheRefillTimer(CTimerStreamPlayer& p, plat::MessageQueue& queue, uint32_t first,
                              const std::vector<const char*>& names, bool mute) {
  uint32_t x = first;
  auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16; };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int plays = 0;
  while (std::chrono::steady_clock::now() < end) {
    switch (next() % 8) {
      case 0:
        p.OpenTrack(nullptr, names[next() % names.size()]);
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
        if (mute) p.SetMute(static_cast<uint8_t>(next() % 2));
        break;
      default:
        p.GetPositionMs();
        p.IsPlaying();
        break;
    }
    plat::Message m;
    while (queue.Take(m)) {
      // The end notice, as the main window handles it.
      if (m.kind == plat::MsgKind::kPrivate && m.code == 0x441) p.Stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(next() % 20));
  }
  return plays;
}

// `name` loaded and played once more, the position counts on.
inline void ExpectPositionCountsOn(CTimerStreamPlayer& p, const char* name) {
  ASSERT_TRUE(p.OpenTrack(nullptr, name));
  p.Play(0, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const uint32_t a = p.GetPositionMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(p.GetPositionMs(), a);
  EXPECT_TRUE(p.IsPlaying());
}

}  // namespace vantis::testing
