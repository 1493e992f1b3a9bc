// VANTIS's channel manager on the headless mixer and the virtual clock at
// 44100 Hz stereo, with music files held by the test's host, the end
// notices taken from the message queue as they come and what was heard
// since the music started.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/private_messages.h"
#include "fixtures/wave_writer.h"
#include "games/vantis/sound/sound_manager.h"
#include "sound/sound_fixture.h"

namespace vantis::testing {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kStereoBytesPerSecond = kRate * 4;

// Sample `c` of frame `i` of the test ramp (16-bit stereo).
inline int16_t RampSample(uint64_t i, int c) {
  return static_cast<int16_t>(static_cast<uint16_t>(i * 7 + static_cast<uint64_t>(c) * 12345));
}
// `frames` frames of the ramp, interleaved.
inline std::vector<int16_t> RampSamples(uint64_t frames) {
  std::vector<int16_t> s(frames * 2);
  for (uint64_t i = 0; i < frames; ++i) {
    s[2 * i] = RampSample(i, 0);
    s[2 * i + 1] = RampSample(i, 1);
  }
  return s;
}
// A 44100 Hz 16-bit stereo WAVE file of the ramp, `ms` long.
inline std::vector<uint8_t> RampWave(uint32_t ms) {
  return fixtures::PcmWave(2, kRate, RampSamples(uint64_t{kRate} * ms / 1000));
}

// Channel 33 streamed by a timer-refilled ring on the headless mixer: the
// music played, the clock run with the end notices taken as they come, and
// what was heard since. TRENK2's sound tests take it as it is.
class StreamedMusicSound : public engine::testing::SoundFixture {
 protected:
  // Plays channel 33; the notices' times and what was heard count from here.
  void PlayMusic(engine::CSoundManager& m, uint8_t loop) {
    origin_ = clock().Now();
    heard_from_ = audio().Capture().size();
    m.Play(engine::kMusicChannel, loop, 0);
  }
  // Moves the clock on by `ms`, at most one refill period at a time, taking
  // the end notices as they are posted.
  void Run(uint32_t ms) {
    while (ms > 0) {
      const uint32_t step = std::min<uint32_t>(ms, CTimerStreamPlayer::kRefillPeriodMs);
      clock().Advance(step);
      ms -= step;
      plat::Message msg;
      while (platform_->queue().Take(msg)) {
        if (msg.kind == plat::MsgKind::kPrivate && msg.code == engine::kMsgStreamStopped)
          notices.push_back(clock().Now() - origin_);
      }
    }
  }
  // Interleaved stereo samples heard since PlayMusic.
  std::vector<int16_t> Heard() {
    std::vector<int16_t> c = audio().Capture();
    return std::vector<int16_t>(c.begin() + static_cast<std::ptrdiff_t>(heard_from_), c.end());
  }

  // Milliseconds from PlayMusic to each end notice.
  std::vector<uint32_t> notices;

 private:
  uint32_t origin_ = 0;
  size_t heard_from_ = 0;
};

class VantisSound : public StreamedMusicSound {
 protected:
  // A manager started on the headless output.
  std::unique_ptr<CSoundManager> Started() {
    auto m = std::make_unique<CSoundManager>(*ctx_, &host_);
    EXPECT_EQ(m->Init(nullptr, 0), 0);
    EXPECT_EQ(audio().OutputRate(), kRate);
    notices.clear();
    return m;
  }
  // The ring's bytes.
  static std::vector<uint8_t> RingBytes(CTimerStreamPlayer& p) {
    plat::LockedRegions r;
    if (!p.ring() || plat::AudioFailed(p.ring()->Lock(0, 0, r, plat::kLockEntireBuffer))) return {};
    std::vector<uint8_t> out(r.first, r.first + r.first_bytes);
    p.ring()->Unlock(r);
    return out;
  }
};

// The first sample where `heard` (from frame `from`) differs from the ramp
// frames [ramp_from, ramp_from + frames) repeated every `period` frames (0:
// not repeated), or -1.
inline int64_t FirstMismatch(const std::vector<int16_t>& heard, uint64_t from, uint64_t frames, uint64_t ramp_from,
                             uint64_t period = 0) {
  if (heard.size() < (from + frames) * 2) return static_cast<int64_t>(heard.size());
  for (uint64_t i = 0; i < frames; ++i) {
    const uint64_t k = period ? (ramp_from + i) % period : ramp_from + i;
    if (heard[2 * (from + i)] != RampSample(k, 0) || heard[2 * (from + i) + 1] != RampSample(k, 1))
      return static_cast<int64_t>(from + i);
  }
  return -1;
}
// The first frame from `from` on that is not silent, or -1.
inline int64_t FirstSound(const std::vector<int16_t>& heard, uint64_t from, uint64_t frames = ~0ull) {
  for (uint64_t i = from * 2; i < heard.size() && i / 2 < from + frames; ++i)
    if (heard[i] != 0) return static_cast<int64_t>(i / 2);
  return -1;
}

}  // namespace vantis::testing
