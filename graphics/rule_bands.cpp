#include "graphics/rule_bands.h"

#include <algorithm>

namespace engine {

namespace {

// A pixel drawn from its group costs some 12 times one drawn in order
// (measured at 640x480 with the AVX2 forms, a random mask, inside a running
// transition: three planes read and written a cache line a pixel).
constexpr int64_t kScatteredCost = 12;
// Grouping the pixels costs three whole frames drawn in order or more
// (measured 0.35 to 1.2 ms inside a running transition: a list of every
// pixel written in 256 places, in memory the frames have just pushed out of
// the caches).
constexpr int64_t kGroupCost = 3;

}  // namespace

void RuleBands::Build(const uint8_t* mask, int32_t n, bool hard_edge) {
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
  wide_runs_ = 0;
  for (int32_t first = 0, r = 0; first < n_; first += kRun, ++r) {
    uint8_t lo = 255, hi = 0;
    for (int32_t p = first, end = std::min(first + kRun, n_); p < end; ++p) {
      lo = std::min(lo, mask[p]);
      hi = std::max(hi, mask[p]);
    }
    span_[static_cast<size_t>(r)] = {lo, hi};
    wide_runs_ += hi - lo >= 127;
  }
  start_[0] = 0;
  for (size_t m = 0; m < 256; ++m) start_[m + 1] = start_[m] + counts[0][m] + counts[1][m] + counts[2][m] + counts[3][m];
  grouped_ = false;
  // A hard edge is taken as two of the three frames' cost already shown: a
  // smooth mask's frames, where the runs are cheaper, still never group.
  regret_ = hard_edge ? (kGroupCost - 1) * n_ : 0;
  have_drawn_ = false;
}

void RuleBands::Group() {
  // Written whole below, so not cleared first; kept for the next Build of as
  // many pixels or fewer.
  if (pixels_size_ < n_) {
    pixels_.reset(new uint32_t[static_cast<size_t>(n_)]);
    pixels_size_ = n_;
  }
  std::array<int32_t, 256> next{};
  std::copy(start_.begin(), start_.end() - 1, next.begin());
  uint32_t* out = pixels_.get();
  const uint8_t* mask = mask_;
  for (int32_t p = 0, n = n_; p < n; ++p) out[next[mask[p]]++] = static_cast<uint32_t>(p);
  grouped_ = true;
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
  int32_t drawn = 0;
  if (changed * 2 >= n_ && wide_runs_ * 4 >= static_cast<int64_t>(span_.size()) * 3) {
    // Most pixels change on a noisy mask (most runs span half the values or
    // more): every run holds a changed value, so the runs would be the whole
    // frame, and the groups would cost far more. A smooth mask goes on to
    // the runs, which then draw about the changed pixels alone.
    k.rule_step(dst, fresh, old, mask_, weights, n_);
    drawn = n_;
  } else {
    drawn = DrawChanged(k, dst, fresh, old, weights, changed, below);
  }
  for (size_t m = 0; m < 256; ++m) drawn_[m] = weights[m];
  have_drawn_ = true;
  return drawn;
}

int32_t RuleBands::DrawChanged(const PixelKernels& k, uint8_t* dst, const uint8_t* fresh, const uint8_t* old,
                               const uint32_t* weights, int64_t changed, const std::array<int32_t, 257>& below) {
  // A run is drawn in order when a changed value lies within its span:
  // on a smooth mask the runs of a band of values, on a random one nearly
  // all. The cheaper way is taken.
  auto touched = [&](size_t r) { return below[static_cast<size_t>(span_[r][1]) + 1] > below[span_[r][0]]; };
  int64_t in_runs = 0;
  if (changed > 0)
    for (size_t r = 0; r < span_.size(); ++r) in_runs += touched(r) ? kRun : 0;
  int32_t drawn = 0;
  // The groups are made once the frames drawn in order without them have
  // cost as much more than drawing from them would have as the grouping
  // itself: a transition with few values changing a frame (a noisy mask's
  // hard edge) gets them after a few frames, one whose scattered frames are
  // few (a noisy mask's fades, most of whose frames change most pixels)
  // never pays for them.
  const bool scattered_cheaper = changed * kScatteredCost < in_runs;
  if (scattered_cheaper && !grouped_) {
    regret_ += in_runs - changed * kScatteredCost;
    if (regret_ >= kGroupCost * n_) Group();
  }
  if (scattered_cheaper && grouped_) {
    for (size_t m = 0; m < 256; ++m)
      if (below[m + 1] > below[m]) {
        const int32_t count = start_[m + 1] - start_[m];
        k.rule_step_pixels(dst, fresh, old, pixels_.get() + start_[m], count, weights[m]);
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
  return drawn;
}

}  // namespace engine
