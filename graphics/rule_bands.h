// The pixels of a rule mask grouped by mask value, made once a transition,
// so that each frame of a rule transition redraws only the pixels whose
// value's weight has changed since the frame before. Between two frames the
// weights of most values stay as they were (a band of values moves through
// the mask), and the pixels that keep their weight keep their bytes.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/pixel_kernels.h"

namespace engine {

class RuleBands {
 public:
  // Groups the `n` pixels of `mask` by value, each group in increasing order.
  // The next Step draws every pixel.
  void Build(const uint8_t* mask, int32_t n);
  // The frame of `weights` (as rule_step takes them) over the pixels given to
  // Build: the same bytes as k.rule_step over them all, provided `dst` holds
  // what the previous Step left there. Few changed pixels are drawn one by
  // one from their value's group; more are drawn by rule_step over the runs
  // of pixels that hold a changed value (which, where the mask is smooth,
  // are a band across the picture). Returns the pixels drawn.
  int32_t Step(const PixelKernels& k, uint8_t* dst, const uint8_t* fresh, const uint8_t* old,
               const uint32_t* weights);

 private:
  const uint8_t* mask_ = nullptr;
  int32_t n_ = 0;
  std::array<int32_t, 257> start_{};  // group m is pixels_[start_[m] .. start_[m + 1])
  std::vector<uint32_t> pixels_;
  // The values present in each run of kRun pixels, 256 bits a run.
  static constexpr int32_t kRun = 64;
  std::vector<std::array<uint64_t, 4>> present_;
  std::array<uint32_t, 256> drawn_{};  // the weights of the last frame drawn
  bool have_drawn_ = false;
};

}  // namespace engine
