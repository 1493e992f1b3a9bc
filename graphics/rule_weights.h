// The weight tables of the rule transitions: for each of the 256 rule
// values, the weights the new and the old picture get in a frame (as
// PixelKernels::rule_step takes them: new weight in the low 16 bits, old in
// the high 16). Both layer managers build their frames from these.
#pragma once
#include <array>
#include <cstdint>

namespace engine {

// Which rule value of mode 2 starts first. kPlain: value r starts at
// r x length 2, or at (255 - r) x length 2 when the parameter is not 0.
// kInvertedAtZero (the second branch's): at (256 - r) x length 2 when the
// parameter is 0 and r is not 0, else at r x length 2.
enum class RuleMode2Sense : uint8_t { kPlain, kInvertedAtZero };

// The table of `mode` (0..2) at `elapsed` milliseconds; returns the mode's
// threshold. Mode 0: threshold elapsed x 1024 / length 1 - 512, at most 255;
// value m != 0 takes the new picture's weight clamp(m' + threshold, 0, 255)
// and the old one 255 minus that, m' = 256 - m when the parameter is not 0,
// else m; value 0 keeps the old picture. Mode 1: threshold elapsed x 256 /
// length 1 clamped to 0..255; the new picture where 0 < m' < threshold
// (m' = 256 - m for m != 0 when the parameter is 0), else the old. Mode 2:
// threshold elapsed; with d = elapsed minus the value's start, the old
// picture for d < 0, the new one from d >= length 1, between them the new
// weighted s = min(255, d x 255 / length 1) and the old 255 - s. Modes 0
// and 1 need length 1 >= 1; another mode gives the old picture everywhere.
int32_t RuleWeights(int32_t mode, int64_t elapsed, int64_t length1, int32_t parameter, int64_t length2,
                    RuleMode2Sense sense, std::array<uint32_t, 256>& weights);

}  // namespace engine
