/*
 * Checks each entry of the volume table from 1 to 255 against a formula, then chosen entries
 * against fixed numbers.
 */
#include "sound/volume_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(VolumeTable, FollowsTheOctaveRuleExceptTwoEntries) {
  CVolumeTable t;
  EXPECT_EQ(t.Lookup(0), -10000);
  for (int v = 1; v < 256; ++v) {
    // Each octave spans 1000. For v = 16, k is 4 and b is 15: -4000 + 1000 / 16 = -3937.5, which
    // std::round takes away from zero to -3938.
    int k = static_cast<int>(std::floor(std::log2(v + 1.0)));
    int b = (1 << k) - 1;
    int rule = static_cast<int>(std::round(-(8 - k) * 1000.0 + (v - b) * 1000.0 / (b + 1)));
    if (v == 147) EXPECT_EQ(t.Lookup(147), rule + 1);
    else if (v == 218) EXPECT_EQ(t.Lookup(218), rule - 1);
    else EXPECT_EQ(t.Lookup(static_cast<uint32_t>(v)), rule) << v;
  }
}

TEST(VolumeTable, KnownEntries) {
  CVolumeTable t;
  // Indexes past 255 wrap: 256 reads like 0, and 511 like 255.
  const std::pair<uint32_t, int32_t> cases[] = {{1, -7000}, {2, -6500},   {3, -6000},  {7, -5000},
                                                {15, -4000}, {16, -3938}, {31, -3000}, {63, -2000},
                                                {127, -1000}, {128, -992}, {147, -843}, {218, -290},
                                                {255, 0},    {256, -10000}, {256 + 255, 0}};
  for (auto [v, want] : cases) EXPECT_EQ(t.Lookup(v), want) << v;
}

}  // namespace
}  // namespace engine
