#include "graphics/rule_bands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Lcg {
  uint32_t x = 777;
  uint32_t Next() { return (x = x * 1103515245u + 12345u) >> 16; }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(Next());
    return v;
  }
};

std::vector<const PixelKernels*> AllTables() {
  std::vector<const PixelKernels*> out{&PlainKernels()};
  for (const PixelKernels* k : {Sse2Kernels(), Avx2Kernels()})
    if (k) out.push_back(k);
  return out;
}

// A weight word the rule step allows: each weight at most 256, the sum too.
uint32_t AnyWeight(Lcg& r) {
  switch (r.Next() % 4) {
    case 0: return 256;
    case 1: return 256u << 16;
    default: {
      const uint32_t wn = r.Next() % 257, wo = r.Next() % (257 - wn);
      return wn | (wo << 16);
    }
  }
}

// Frames drawn through the value groups equal whole frames of rule_step,
// from every form, at every frame: masks random, smooth, in runs and of one
// value; frames that change no value, a few values (each pixel drawn from its
// group), a band of values and nearly all of them (the runs drawn in order);
// picture sizes that end inside a run.
TEST(RuleBands, EveryFrameEqualsTheWholeRuleStep) {
  struct Case {
    const char* mask;
    int32_t n;
  } cases[] = {{"random", 640 * 48}, {"ramp", 640 * 48}, {"runs", 64 * 50 + 37}, {"one", 1000}, {"random", 1}};
  for (const Case& c : cases) {
    Lcg r;
    std::vector<uint8_t> mask(static_cast<size_t>(c.n));
    const std::string kind = c.mask;
    for (int32_t i = 0; i < c.n; ++i)
      mask[static_cast<size_t>(i)] = kind == "random" ? static_cast<uint8_t>(r.Next())
                                     : kind == "ramp" ? static_cast<uint8_t>((i % 640 + i / 640) * 255 / 686)
                                     : kind == "runs" ? static_cast<uint8_t>(i / 13 * 7)
                                                      : 9;
    auto fresh = r.Bytes(static_cast<size_t>(c.n) * 4), old = r.Bytes(static_cast<size_t>(c.n) * 4);
    for (const PixelKernels* k : AllTables()) {
      RuleBands bands;
      bands.Build(mask.data(), c.n);
      std::vector<uint8_t> got = r.Bytes(static_cast<size_t>(c.n) * 4), want(got.size());
      uint32_t weights[256];
      for (uint32_t& w : weights) w = AnyWeight(r);
      for (int frame = 0; frame < 24; ++frame) {
        const int kind_of_frame = frame % 6;
        if (kind_of_frame == 1 || kind_of_frame == 2) {
          for (int j = 0; j < 3; ++j) weights[r.Next() % 256] = AnyWeight(r);
        } else if (kind_of_frame == 3) {
          const uint32_t from = r.Next() % 256;
          for (uint32_t m = from; m < from + 40 && m < 256; ++m) weights[m] = AnyWeight(r);
        } else if (kind_of_frame == 4) {
          for (uint32_t& w : weights) w = AnyWeight(r);
        }  // 0 and 5: nothing changes
        const int32_t drawn = bands.Step(*k, got.data(), fresh.data(), old.data(), weights);
        k->rule_step(want.data(), fresh.data(), old.data(), mask.data(), weights, c.n);
        ASSERT_EQ(got, want) << c.mask << " n=" << c.n << " level " << int(k->level) << " frame " << frame;
        if (frame == 0) EXPECT_EQ(drawn, c.n) << "the first frame draws every pixel";
        if (frame == 5) EXPECT_EQ(drawn, 0) << "a frame that changes no weight draws nothing";
      }
    }
  }
}

// The way a frame is drawn, by the pixels it draws, over frames that change
// the same values again and again: on a noisy mask a frame where most pixels
// change, or even a third of them, is the whole frame in order (every run
// holds a changed value); where a few values change, the first frames are
// drawn in order too, until they have cost what grouping the pixels by value
// costs, and from then on just the changed values' pixels are drawn (after
// fewer frames when Build is told a hard edge moves); on a smooth mask a frame where most values change draws little more than the
// changed pixels (the runs they lie in). The bytes are those of rule_step
// every time.
TEST(RuleBands, TheWayAFrameIsDrawnFollowsTheChangedPixels) {
  constexpr int32_t kN = 640 * 48;
  struct Drawn {
    int32_t least, most;
  };
  constexpr Drawn kAll{kN, kN}, kInOrder{kN / 2, kN}, kOneByOne{kN / 100, kN / 50};
  struct Case {
    bool noisy;
    uint32_t changed_values;   // values 0 .. changed_values - 1 change each frame
    std::vector<Drawn> drawn;  // each frame's pixels drawn after the first
    bool hard_edge = false;
  } cases[] = {
      {true, 160, {kAll, kAll, kAll, kAll}},  // most pixels change
      {true, 100, {kAll, kAll, kAll, kAll}},  // 39 %: drawn one by one they would cost more
      // A few values (some 1.6 % of the pixels, in about 2 / 3 of the runs):
      // in order until the seventh frame has made up the grouping's cost.
      {true, 4, {kInOrder, kInOrder, kInOrder, kInOrder, kInOrder, kInOrder, kOneByOne, kOneByOne}},
      // The same told that a hard edge moves: one by one from the third.
      {true, 4, {kInOrder, kInOrder, kOneByOne, kOneByOne}, true},
      // Smooth: the runs of the changed values.
      {false, 160, {{kN * 60 / 100, kN * 75 / 100}, {kN * 60 / 100, kN * 75 / 100}}},
  };
  for (const Case& c : cases) {
    Lcg r;
    std::vector<uint8_t> mask(kN);
    for (int32_t i = 0; i < kN; ++i)
      mask[static_cast<size_t>(i)] =
          c.noisy ? static_cast<uint8_t>(r.Next()) : static_cast<uint8_t>((i % 640 + i / 640) * 255 / 686);
    auto fresh = r.Bytes(kN * 4), old = r.Bytes(kN * 4);
    const PixelKernels& k = *AllTables().back();
    RuleBands bands;
    bands.Build(mask.data(), kN, c.hard_edge);
    std::vector<uint8_t> got(kN * 4), want(kN * 4);
    uint32_t weights[256];
    for (uint32_t& w : weights) w = 256u << 16;
    ASSERT_EQ(bands.Step(k, got.data(), fresh.data(), old.data(), weights), kN);
    for (size_t f = 0; f < c.drawn.size(); ++f) {
      for (uint32_t m = 0; m < c.changed_values; ++m) weights[m] = static_cast<uint32_t>(100 + f) | (150u << 16);
      const int32_t drawn = bands.Step(k, got.data(), fresh.data(), old.data(), weights);
      EXPECT_GE(drawn, c.drawn[f].least) << c.noisy << " " << c.changed_values << " frame " << f;
      EXPECT_LE(drawn, c.drawn[f].most) << c.noisy << " " << c.changed_values << " frame " << f;
      k.rule_step(want.data(), fresh.data(), old.data(), mask.data(), weights, kN);
      ASSERT_EQ(got, want) << c.noisy << " " << c.changed_values << " frame " << f;
    }
  }
}

// The pixel-list kernel of each form against rule_step on the same pixels,
// every weight kind, and pixels outside the list left as they were.
TEST(RuleBands, RuleStepPixelsEqualsRuleStepOnItsPixels) {
  Lcg r;
  constexpr int32_t kN = 700;
  auto fresh = r.Bytes(kN * 4), old = r.Bytes(kN * 4), before = r.Bytes(kN * 4);
  std::vector<uint32_t> pixels;
  for (uint32_t p = 0; p < kN; p += 1 + r.Next() % 5) pixels.push_back(p);
  for (int round = 0; round < 20; ++round) {
    const uint32_t w = round == 0 ? 256u : round == 1 ? 256u << 16 : round == 2 ? 0u : AnyWeight(r);
    std::vector<uint8_t> mask(kN, 0);
    const uint32_t weights[256] = {w};
    std::vector<uint8_t> whole(kN * 4);
    PlainKernels().rule_step(whole.data(), fresh.data(), old.data(), mask.data(), weights, kN);
    auto want = before;
    for (uint32_t p : pixels) std::memcpy(&want[p * 4], &whole[p * 4], 4);
    for (const PixelKernels* k : AllTables()) {
      auto got = before;
      k->rule_step_pixels(got.data(), fresh.data(), old.data(), pixels.data(), static_cast<int32_t>(pixels.size()),
                          w);
      ASSERT_EQ(got, want) << "level " << int(k->level) << " weight " << std::hex << w;
    }
  }
}

}  // namespace
}  // namespace engine
