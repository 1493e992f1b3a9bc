/*
 * Turns an elapsed time into a table of 256 packed weights, so that mixing a frame needs only a
 * lookup by rule value. It keeps no state: the caller accumulates the time and has the whole table
 * rebuilt for each frame. A pair of weights sums to 255 where it is computed and to 256 where one
 * picture stands alone.
 */
#include "graphics/rule_weights.h"

#include <algorithm>

namespace engine {

namespace {

uint32_t Weights(uint32_t fresh, uint32_t old) { return fresh | (old << 16); }
constexpr uint32_t kOld = 256u << 16;
constexpr uint32_t kNew = 256u;

}  // namespace

int32_t RuleWeights(int32_t mode, int64_t elapsed, int64_t length1, int32_t parameter, int64_t length2,
                    RuleMode2Sense sense, std::array<uint32_t, 256>& weights) {
  const bool order = parameter != 0;
  if (mode == 0) {
    // With length 1000, time 500 gives level 0, so value 128 weighs 128; at time 750 the level
    // reaches its cap and every value but 0 is fully new.
    const int64_t level = std::min<int64_t>(elapsed * 1024 / std::max<int64_t>(length1, 1) - 512, 255);
    for (int32_t m = 0; m < 256; ++m) {
      int64_t a = 0;
      if (m != 0) a = std::clamp<int64_t>((order ? 256 - m : m) + level, 0, 255);
      weights[size_t(m)] = Weights(uint32_t(a), uint32_t(255 - a));
    }
    return static_cast<int32_t>(std::max<int64_t>(level, INT32_MIN));
  }
  if (mode == 1) {
    const int64_t level = std::clamp<int64_t>(elapsed * 256 / std::max<int64_t>(length1, 1), 0, 255);
    for (int32_t m = 0; m < 256; ++m) {
      const int32_t mm = !order && m != 0 ? 256 - m : m;
      weights[size_t(m)] = mm > 0 && mm < level ? kNew : kOld;
    }
    return static_cast<int32_t>(level);
  }
  if (mode == 2) {
    for (int32_t m = 0; m < 256; ++m) {
      int64_t r = m;
      if (sense == RuleMode2Sense::kPlain && order) r = 255 - m;
      if (sense == RuleMode2Sense::kInvertedAtZero && !order && m != 0) r = 256 - m;
      const int64_t d = elapsed - length2 * r;
      uint32_t w = kOld;
      // A length of 0 or less is caught here, so the division below never sees 0.
      if (d >= 0 && d >= length1) {
        w = kNew;
      } else if (d >= 0) {
        const uint32_t s = static_cast<uint32_t>(std::min<int64_t>(255 * d / length1, 255));
        w = Weights(s, 255 - s);
      }
      weights[size_t(m)] = w;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(elapsed, INT32_MIN, INT32_MAX));
  }
  weights.fill(kOld);
  return 0;
}

}  // namespace engine
