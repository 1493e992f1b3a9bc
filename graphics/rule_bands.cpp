#include "graphics/rule_bands.h"

#include <algorithm>

namespace engine {

namespace {

// A pixel drawn from its group costs some 7 times one drawn in order
// (measured at 640x480 with the SIMD forms, a random mask): past 1 / 8 of
// the picture the changed runs are drawn in order instead.
constexpr int64_t kScatteredShare = 8;

}  // namespace

void RuleBands::Build(const uint8_t* mask, int32_t n) {
  mask_ = mask;
  n_ = n > 0 ? n : 0;
  // Counts and the values of each run in one pass; four counters a value
  // so that equal neighbours (a smooth mask) do not wait on one another.
  std::array<std::array<int32_t, 256>, 4> counts{};
  present_.assign(static_cast<size_t>((n_ + kRun - 1) / kRun), {});
  for (int32_t first = 0, r = 0; first < n_; first += kRun, ++r) {
    const int32_t end = std::min(first + kRun, n_);
    // The four words stay in registers: an indexed word would wait on its
    // own last store at every pixel.
    uint64_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    for (int32_t i = first; i < end; ++i) {
      const uint32_t m = mask[i];
      ++counts[static_cast<size_t>(i & 3)][m];
      const uint64_t bit = uint64_t{1} << (m & 63);
      const uint32_t word = m >> 6;
      b0 |= word == 0 ? bit : 0;
      b1 |= word == 1 ? bit : 0;
      b2 |= word == 2 ? bit : 0;
      b3 |= word == 3 ? bit : 0;
    }
    present_[static_cast<size_t>(r)] = {b0, b1, b2, b3};
  }
  start_[0] = 0;
  for (size_t m = 0; m < 256; ++m) start_[m + 1] = start_[m] + counts[0][m] + counts[1][m] + counts[2][m] + counts[3][m];
  pixels_.resize(static_cast<size_t>(n_));
  std::array<int32_t, 256> next{};
  std::copy(start_.begin(), start_.end() - 1, next.begin());
  uint32_t* out = pixels_.data();
  for (int32_t i = 0; i < n_; ++i) out[next[mask[i]]++] = static_cast<uint32_t>(i);
  have_drawn_ = false;
}

int32_t RuleBands::Step(const PixelKernels& k, uint8_t* dst, const uint8_t* fresh, const uint8_t* old,
                        const uint32_t* weights) {
  int64_t changed = 0;
  std::array<uint64_t, 4> values{};
  for (size_t m = 0; m < 256; ++m)
    if (!have_drawn_ || weights[m] != drawn_[m]) {
      changed += start_[m + 1] - start_[m];
      values[m >> 6] |= uint64_t{1} << (m & 63);
    }
  int32_t drawn = 0;
  if (changed * kScatteredShare <= n_) {
    for (size_t m = 0; m < 256; ++m)
      if ((values[m >> 6] >> (m & 63)) & 1) {
        const int32_t count = start_[m + 1] - start_[m];
        k.rule_step_pixels(dst, fresh, old, pixels_.data() + start_[m], count, weights[m]);
        drawn += count;
      }
  } else {
    // Neighbouring runs to draw go through one call.
    const auto runs = static_cast<int32_t>(present_.size());
    for (int32_t r = 0; r < runs;) {
      auto touched = [&](int32_t j) {
        const std::array<uint64_t, 4>& p = present_[static_cast<size_t>(j)];
        return ((p[0] & values[0]) | (p[1] & values[1]) | (p[2] & values[2]) | (p[3] & values[3])) != 0;
      };
      if (!touched(r)) {
        ++r;
        continue;
      }
      int32_t e = r + 1;
      while (e < runs && touched(e)) ++e;
      const int32_t first = r * kRun, count = std::min(e * kRun, n_) - first;
      const ptrdiff_t at = static_cast<ptrdiff_t>(first) * 4;
      k.rule_step(dst + at, fresh + at, old + at, mask_ + first, weights, count);
      drawn += count;
      r = e;
    }
  }
  for (size_t m = 0; m < 256; ++m) drawn_[m] = weights[m];
  have_drawn_ = true;
  return drawn;
}

}  // namespace engine
