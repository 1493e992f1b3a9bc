// The pixels of a rule mask grouped by mask value, made once a transition,
// so that each frame of a rule transition redraws only the pixels whose
// value's weight has changed since the frame before. Between two frames the
// weights of most values stay as they were (a band of values moves through
// the mask), and the pixels that keep their weight keep their bytes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/pixel_kernels.h"

namespace engine {

class RuleBands {
 public:
  // Takes the `n` pixels of `mask`: how many there are of each value and the
  // span of values of each run. Grouping the pixels by value (each group in
  // increasing order) waits until frames have shown it worth its cost: a
  // smooth mask, or a noisy one that changes most pixels a frame, may never
  // need it. `hard_edge`: the frames will each change a few values (a hard
  // edge moving through the values), so the groups are made once a frame or
  // two would have gained from them, a third of the evidence otherwise
  // waited for. The next Step draws every pixel.
  void Build(const uint8_t* mask, int32_t n, bool hard_edge = false);
  // The frame of `weights` (as rule_step takes them) over the pixels given to
  // Build: the same bytes as k.rule_step over them all, provided `dst` holds
  // what the previous Step left there. When most pixels of a noisy mask
  // change, rule_step draws them all in order; else the changed pixels are drawn one by one
  // from their values' groups, or by rule_step over the runs of pixels whose
  // values span a changed one (where the mask is smooth, a band across the
  // picture), whichever costs less. Returns the pixels drawn.
  int32_t Step(const PixelKernels& k, uint8_t* dst, const uint8_t* fresh, const uint8_t* old,
               const uint32_t* weights);

 private:
  const uint8_t* mask_ = nullptr;
  int32_t n_ = 0;
  // Makes pixels_ from mask_ and start_.
  void Group();
  // The frame when fewer than half of the pixels change (`changed` of them;
  // below[m] the changed values under m).
  int32_t DrawChanged(const PixelKernels& k, uint8_t* dst, const uint8_t* fresh, const uint8_t* old,
                      const uint32_t* weights, int64_t changed, const std::array<int32_t, 257>& below);

  std::array<int32_t, 257> start_{};  // group m is pixels_[start_[m] .. start_[m + 1])
  std::unique_ptr<uint32_t[]> pixels_;
  int32_t pixels_size_ = 0;
  bool grouped_ = false;
  // What the frames drawn in order have cost beyond drawing from the groups.
  int64_t regret_ = 0;
  // The lowest and the highest value in each run of kRun pixels.
  static constexpr int32_t kRun = 64;
  std::vector<std::array<uint8_t, 2>> span_;
  int64_t wide_runs_ = 0;  // runs whose values span 128 or more
  std::array<uint32_t, 256> drawn_{};  // the weights of the last frame drawn
  bool have_drawn_ = false;
};

}  // namespace engine
