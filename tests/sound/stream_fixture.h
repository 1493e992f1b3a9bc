// What the stream player tests share: an opener over music files in
// memory, made-up samples and comparisons of the mixed output.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "sound/stream_core.h"
#include "sound_fixture.h"

namespace engine::testing {

// Each named part as the whole of its file.
class TestOpener final : public IStreamFileOpener {
 public:
  bool OpenStreamFiles(StreamPartFile& intro, StreamPartFile& loop) override {
    if (loop.name.empty()) return false;
    for (StreamPartFile* p : {&intro, &loop}) {
      if (p->name.empty()) continue;
      p->file = files.Open(p->name);
      if (!p->file) return false;
      p->start = 0;
      p->end = p->file->Size();
    }
    return true;
  }
  MusicFiles files;
};

// Stereo samples of a given length: left and right levels, or noise.
inline std::vector<int16_t> Level(size_t frames, int16_t left, int16_t right) {
  std::vector<int16_t> s;
  s.reserve(frames * 2);
  for (size_t i = 0; i < frames; ++i) s.insert(s.end(), {left, right});
  return s;
}

inline std::vector<int16_t> Noise(size_t frames, uint32_t start = 7) {
  std::mt19937 gen(start);
  std::uniform_int_distribution<int> d(-20000, 20000);
  std::vector<int16_t> s(frames * 2);
  for (int16_t& v : s) v = static_cast<int16_t>(d(gen));
  return s;
}

// Index of the first difference of `want` in `got` from `at`, or -1.
inline long FirstDifference(const std::vector<int16_t>& got, size_t at, const std::vector<int16_t>& want) {
  for (size_t i = 0; i < want.size(); ++i) {
    if (at + i >= got.size() || got[at + i] != want[i]) return static_cast<long>(i);
  }
  return -1;
}

inline bool AllZero(const std::vector<int16_t>& s, size_t from, size_t to) {
  for (size_t i = from; i < to && i < s.size(); ++i) {
    if (s[i] != 0) return false;
  }
  return true;
}

}  // namespace engine::testing
