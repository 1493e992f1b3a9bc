#include "graphics/rule_bands.h"

#include <algorithm>

namespace engine {

namespace {

// A pixel drawn from its group costs some 10 times one drawn in order
// (measured at 640x480 with the SIMD forms, a random mask: three planes
// read and written a cache line a pixel).
constexpr int64_t kScatteredCost = 10;

}  // namespace

void RuleBands::Build(const uint8_t* mask, int32_t n) {
  mask_ = mask;
  n_ = n > 0 ? n : 0;
  // Four counters a value, so that equal neighbours (a smooth mask) do not
  // wait on one another.
  std::array<std::array<int32_t, 256>, 4> counts{};
  int32_t i = 0;
  for (; i + 4 <= n_; i += 4)
    for (size_t j = 0; j < 4; ++j) ++counts[j][mask[i + static_cast<int32_t>(j)]];
  for (; i < n_; ++i) ++counts[0][mask[i]];
  span_.resize(static_cast<size_t>((n_ + kRun - 1) / kRun));
  for (int32_t first = 0, r = 0; first < n_; first += kRun, ++r) {
    uint8_t lo = 255, hi = 0;
    for (int32_t p = first, end = std::min(first + kRun, n_); p < end; ++p) {
      lo = std::min(lo, mask[p]);
      hi = std::max(hi, mask[p]);
    }
    span_[static_cast<size_t>(r)] = {lo, hi};
  }
  start_[0] = 0;
  for (size_t m = 0; m < 256; ++m) start_[m + 1] = start_[m] + counts[0][m] + counts[1][m] + counts[2][m] + counts[3][m];
  pixels_.resize(static_cast<size_t>(n_));
  std::array<int32_t, 256> next{};
  std::copy(start_.begin(), start_.end() - 1, next.begin());
  uint32_t* out = pixels_.data();
  for (int32_t p = 0; p < n_; ++p) out[next[mask[p]]++] = static_cast<uint32_t>(p);
  have_drawn_ = false;
}

int32_t RuleBands::Step(const PixelKernels& k, uint8_t* dst, const uint8_t* fresh, const uint8_t* old,
                        const uint32_t* weights) {
  int64_t changed = 0;
  // below[m]: the changed values below m.
  std::array<int32_t, 257> below{};
  for (size_t m = 0; m < 256; ++m) {
    const bool now = !have_drawn_ || weights[m] != drawn_[m];
    if (now) changed += start_[m + 1] - start_[m];
    below[m + 1] = below[m] + now;
  }
  // A run is drawn in order when a changed value lies within its span:
  // on a smooth mask the runs of a band of values, on a random one nearly
  // all. The cheaper way is taken.
  auto touched = [&](size_t r) { return below[static_cast<size_t>(span_[r][1]) + 1] > below[span_[r][0]]; };
  int64_t in_runs = 0;
  if (changed > 0)
    for (size_t r = 0; r < span_.size(); ++r) in_runs += touched(r) ? kRun : 0;
  int32_t drawn = 0;
  if (changed * kScatteredCost < in_runs) {
    for (size_t m = 0; m < 256; ++m)
      if (below[m + 1] > below[m]) {
        const int32_t count = start_[m + 1] - start_[m];
        k.rule_step_pixels(dst, fresh, old, pixels_.data() + start_[m], count, weights[m]);
        drawn += count;
      }
  } else if (changed > 0) {
    // Neighbouring runs to draw go through one call.
    for (size_t r = 0; r < span_.size();) {
      if (!touched(r)) {
        ++r;
        continue;
      }
      size_t e = r + 1;
      while (e < span_.size() && touched(e)) ++e;
      const auto first = static_cast<int32_t>(r) * kRun;
      const int32_t count = std::min(static_cast<int32_t>(e) * kRun, n_) - first;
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
