// TRENK2's channel manager on the headless mixer and the virtual clock, in
// either rate mode, with music files held by the test's host, the end
// notices taken as they come, what was heard since the music started, and
// IMA ADPCM files made by sox with sox's own decode of them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/private_messages.h"
#include "fixtures/tools.h"
#include "fixtures/wave_writer.h"
#include "../vantis/vantis_sound_fixture.h"
#include "games/trenk2/sound/sound_manager.h"

namespace trenk2::testing {

inline uint32_t RateOfMode(uint8_t mode) { return mode ? 44100u : 22050u; }

// Sample `c` of frame `i` of the test ramp.
inline int16_t RampSample(uint64_t i, int c) {
  return static_cast<int16_t>(static_cast<uint16_t>(i * 7 + static_cast<uint64_t>(c) * 12345));
}
// A 16-bit stereo WAVE file of the ramp at `rate`, `frames` long.
inline std::vector<uint8_t> RampWave(uint32_t rate, uint64_t frames) {
  std::vector<int16_t> s(frames * 2);
  for (uint64_t i = 0; i < frames; ++i) {
    s[2 * i] = RampSample(i, 0);
    s[2 * i + 1] = RampSample(i, 1);
  }
  return fixtures::PcmWave(2, rate, s);
}

// The samples of a PCM WAVE file's "data" chunk (the chunks walked).
inline std::vector<int16_t> WaveSamples(const std::vector<uint8_t>& file) {
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    const uint32_t size = plat::ReadLe32(file.data() + pos + 4);
    if (std::memcmp(file.data() + pos, "data", 4) == 0) {
      const size_t n = std::min<size_t>(size, file.size() - pos - 8) / 2;
      std::vector<int16_t> out(n);
      std::memcpy(out.data(), file.data() + pos + 8, n * 2);
      return out;
    }
    pos += 8 + size + (size & 1);
  }
  return {};
}

// An IMA ADPCM file from sox (a sine sweep of `samples` frames at `rate`)
// and sox's 16-bit decode of it.
struct AdpcmMusic {
  std::vector<uint8_t> file;
  std::vector<int16_t> decoded;  // interleaved
  uint16_t channels = 0;
};
inline AdpcmMusic SoxAdpcm(uint32_t rate, uint16_t channels, uint64_t samples) {
  AdpcmMusic m;
  m.channels = channels;
  const std::filesystem::path dir = fixtures::TestFolder();
  const std::string src = (dir / "src.wav").string(), ima = (dir / "ima.wav").string(),
                    dec = (dir / "dec.wav").string();
  const bool made =
      fixtures::RunTool({"sox", "-r", std::to_string(rate), "-n", "-c", std::to_string(channels), "-b", "16", "-e",
                         "signed-integer", src, "synth", std::to_string(samples) + "s", "sine", "200-3000", "vol",
                         "0.7"}) &&
      fixtures::RunTool({"sox", src, "-e", "ima-adpcm", ima}) &&
      fixtures::RunTool({"sox", ima, "-e", "signed-integer", "-b", "16", dec});
  EXPECT_TRUE(made) << "sox";
  if (!made) return m;
  m.file = fixtures::ReadFile(ima);
  m.decoded = WaveSamples(fixtures::ReadFile(dec));
  return m;
}

class Trenk2Sound : public vantis::testing::StreamedMusicSound {
 protected:
  // A manager started on the headless output in rate mode `mode`.
  std::unique_ptr<CSoundManager> Started(uint8_t mode) {
    auto m = std::make_unique<CSoundManager>(*ctx_, &host_);
    EXPECT_EQ(m->Init(nullptr, mode), 0);
    EXPECT_EQ(audio().OutputRate(), RateOfMode(mode));
    notices.clear();
    return m;
  }
  // A fresh manager in rate mode `mode` over a host whose music set holds
  // `file` alone, as "M.WAV".
  std::unique_ptr<CSoundManager> StartedWith(const std::vector<uint8_t>& file, uint8_t mode) {
    Make();
    host_ = engine::testing::FakeSoundHost{};
    host_.music.Add("M.WAV", file);
    return Started(mode);
  }
};

// The first frame where `heard` (stereo, from frame `from`) differs from
// `frames` frames of `source` (interleaved, `channels` per frame, a mono
// source heard on both sides) taken from frame `source_from` on, repeated
// every `period` frames (0: not repeated); -1 when none.
inline int64_t FirstMismatch(const std::vector<int16_t>& heard, uint64_t from, uint64_t frames,
                             const std::vector<int16_t>& source, uint16_t channels, uint64_t source_from,
                             uint64_t period = 0) {
  if (heard.size() < (from + frames) * 2) return static_cast<int64_t>(heard.size() / 2);
  for (uint64_t i = 0; i < frames; ++i) {
    const uint64_t k = period ? (source_from + i) % period : source_from + i;
    if (k * channels + channels > source.size()) return static_cast<int64_t>(from + i);
    const int16_t l = source[k * channels], r = source[k * channels + channels - 1];
    if (heard[2 * (from + i)] != l || heard[2 * (from + i) + 1] != r) return static_cast<int64_t>(from + i);
  }
  return -1;
}
// The ramp as a source of `frames` frames.
inline std::vector<int16_t> RampSource(uint64_t frames) {
  std::vector<int16_t> s(frames * 2);
  for (uint64_t i = 0; i < frames; ++i) {
    s[2 * i] = RampSample(i, 0);
    s[2 * i + 1] = RampSample(i, 1);
  }
  return s;
}
// The first frame from `from` on that is not silent, or -1.
inline int64_t FirstSound(const std::vector<int16_t>& heard, uint64_t from) {
  for (uint64_t i = from * 2; i < heard.size(); ++i)
    if (heard[i] != 0) return static_cast<int64_t>(i / 2);
  return -1;
}

}  // namespace trenk2::testing
