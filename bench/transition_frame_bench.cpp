// SORBE's transition frames over the whole 640x480 screen, each form of the
// kernels this processor runs, measured against the 33 ms SORBE's
// cross-fade leaves between two frames: the counter share_of_33ms is one
// frame's time as a share of it (the goal: 0.1 or less on one core). Google
// Benchmark prints it with a time unit: "7.06ms" is 0.00706, "0.0179s" 0.0179.
//   sorbe_cross_fade_frame  one frame of effect 17: half of the pixels
//                           through the two tables (the checkerboard),
//                           then the present (the work surface into the
//                           window's staging surface and on to its frame)
//   sorbe_rule_frame        one round of a rule transition: the rule step
//                           over every pixel, then the present of the screen
//   rule_step               the rule step alone, as pixel_bench has it
//   trenk2_mosaic_fill/B    one step of TRENK2's mosaic: every B x B block
//                           of the screen filled with one pixel of the new
//                           picture (B 2 has the most blocks)
//   trenk2_thumbnail        TRENK2's 240 x 180 save thumbnail of a screen
// The last two count share_of_17ms, their time as a share of one 17 ms
// frame (the goal: 0.25 or less, four times faster than the frame).
//   build/bench/bench/transition_frame_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/simd_level_name.h"
#include "engine/engine_context.h"
#include "games/trenk2/graphics/layer_manager.h"
#include "graphics/pixel_kernels.h"
#include "graphics/surface.h"

namespace {

using engine::CSurface;
using engine::PixelKernels;
using engine::PixelPlane;

constexpr int kW = 640, kH = 480;
constexpr int64_t kFrameBytes = int64_t{kW} * kH * 4;
constexpr double kFrameSpacingSeconds = 0.033;

std::vector<uint8_t> Pattern(size_t n, uint32_t start) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>((start = start * 1103515245u + 12345u) >> 16);
  return v;
}

// A frame's time over the 33 ms: Google Benchmark divides the value by the
// time taken and inverts it, giving time per iteration / 33 ms.
void CountAgainstSpacing(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["share_of_33ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSpacingSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The present of a whole frame as the layer manager makes it: the surface
// into the window's staging surface, then its pixels into the window's frame.
struct Window {
  Window() {
    staging.Create(kW, kH, 0);
    frame.resize(static_cast<size_t>(kW) * kH);
  }
  void Present(const CSurface& s) {
    staging.BlitColorOnly(plat::Point{0, 0}, s, plat::Rect{0, 0, kW, kH});
    const PixelPlane p = staging.ColorPlane();
    for (int y = 0; y < kH; ++y) std::memcpy(&frame[static_cast<size_t>(y) * kW], p.Row(y), kW * 4);
  }
  CSurface staging;
  std::vector<uint32_t> frame;
};

void FillSurface(CSurface& s, uint32_t start) {
  const std::vector<uint8_t> bytes = Pattern(kFrameBytes, start);
  const PixelPlane p = s.ColorPlane();
  for (int y = 0; y < kH; ++y) std::memcpy(p.Row(y), &bytes[static_cast<size_t>(y) * kW * 4], kW * 4);
}

void SorbeCrossFadeFrame(benchmark::State& state, const PixelKernels* k) {
  CSurface work, fresh_picture, old_picture;
  work.Create(kW, kH, 0);
  fresh_picture.Create(kW, kH, 0);
  old_picture.Create(kW, kH, 0);
  FillSurface(fresh_picture, 1);
  FillSurface(old_picture, 2);
  std::vector<uint8_t> fresh(engine::CheckerSplitBytes(kW, kH)), old(engine::CheckerSplitBytes(kW, kH));
  engine::SplitCheckerboard(fresh_picture.ColorPlane(), fresh.data());
  engine::SplitCheckerboard(old_picture.ColorPlane(), old.data());
  Window window;
  const PixelPlane plane = work.ColorPlane();
  uint32_t a = 0;
  for (auto _ : state) {
    a = a % 255 + 1;
    engine::CrossFadeCheckerFrame(plane, fresh.data(), old.data(), static_cast<int32_t>(a & 1), a, *k);
    window.Present(work);
    benchmark::ClobberMemory();
  }
  CountAgainstSpacing(state);
}

// Weights with every kind in them: the new picture, the old one, blends.
void MixedWeights(uint32_t (&w)[256]) {
  for (int m = 0; m < 256; ++m) w[m] = m < 64 ? 256u : m < 128 ? 256u << 16 : m | ((255u - m) << 16);
}

void SorbeRuleFrame(benchmark::State& state, const PixelKernels* k) {
  auto fresh = Pattern(kFrameBytes, 14), old = Pattern(kFrameBytes, 15), mask = Pattern(kW * kH, 16);
  CSurface work;
  work.Create(kW, kH, 0);
  uint32_t weights[256];
  MixedWeights(weights);
  Window window;
  const PixelPlane plane = work.ColorPlane();
  for (auto _ : state) {
    k->rule_step(plane.bits, fresh.data(), old.data(), mask.data(), weights, kW * kH);
    window.Present(work);
    benchmark::ClobberMemory();
  }
  CountAgainstSpacing(state);
}

void RuleStep(benchmark::State& state, const PixelKernels* k) {
  auto fresh = Pattern(kFrameBytes, 14), old = Pattern(kFrameBytes, 15), mask = Pattern(kW * kH, 16);
  std::vector<uint8_t> dst(kFrameBytes);
  uint32_t weights[256];
  MixedWeights(weights);
  for (auto _ : state) {
    k->rule_step(dst.data(), fresh.data(), old.data(), mask.data(), weights, kW * kH);
    benchmark::ClobberMemory();
  }
  CountAgainstSpacing(state);
}

// Time per iteration as a share of one 17 ms frame.
void CountAgainstFrame(benchmark::State& state) {
  state.counters["share_of_17ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.017,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// TRENK2's layer manager without a platform, its screen layer 0 and the
// new picture on layer 2, the transition's rectangle the whole screen.
struct Trenk2Screen {
  explicit Trenk2Screen(engine::SimdLevel level) : ctx(nullptr, Profile()), layers(ctx) {
    layers.Init();
    auto fresh = std::make_unique<CSurface>();
    fresh->Create(kW, kH, 0);
    FillSurface(*fresh, 21);
    FillSurface(*layers.Layer(0), 22);
    layers.SetLayer(2, std::move(fresh));
    layers.ShowLayer(0, 0, 0);
    layers.m_mmx = level != engine::SimdLevel::kPlain;
    engine::UsePixelKernels(level);
    engine::TransitionWork& t = layers.m_transition;
    t.source = layers.Layer(2);
    t.screen = layers.Layer(0);
    t.src = plat::Rect{0, 0, kW, kH};
    t.width = kW;
    t.height = kH;
  }
  static engine::ProgramProfile Profile() {
    engine::ProgramProfile p = engine::ProgramProfile::Kolven();
    p.thumb_width = 240;
    p.thumb_height = 180;
    return p;
  }
  engine::EngineContext ctx;
  trenk2::CLayerManager layers;
};

void Trenk2MosaicFill(benchmark::State& state, engine::SimdLevel level) {
  Trenk2Screen screen(level);
  const int32_t block = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    screen.layers.FillMosaicBlocks(block, true);
    benchmark::ClobberMemory();
  }
  CountAgainstFrame(state);
}

void Trenk2Thumbnail(benchmark::State& state, engine::SimdLevel level) {
  Trenk2Screen screen(level);
  std::vector<uint8_t> thumb(screen.layers.ThumbnailBytes());
  for (auto _ : state) {
    screen.layers.MakeThumbnail(-1, 240, 180, thumb.data());
    benchmark::ClobberMemory();
  }
  CountAgainstFrame(state);
}

int Register() {
  using Fn = void (*)(benchmark::State&, const PixelKernels*);
  const std::pair<const char*, Fn> frames[] = {
      {"sorbe_cross_fade_frame", SorbeCrossFadeFrame}, {"sorbe_rule_frame", SorbeRuleFrame}, {"rule_step", RuleStep}};
  for (auto [name, fn] : frames)
    for (auto level : {engine::SimdLevel::kPlain, engine::SimdLevel::kSse2, engine::SimdLevel::kAvx2})
      if (const PixelKernels* k = engine::KernelsFor(level))
        benchmark::RegisterBenchmark((std::string(name) + "/" + SimdLevelName(level)).c_str(), fn, k);
  // Neither uses the kernels: a mosaic row is built once and copied, the
  // thumbnail reads single pixels.
  benchmark::RegisterBenchmark("trenk2_mosaic_fill", Trenk2MosaicFill, engine::SimdLevel::kPlain)->Arg(2)->Arg(16);
  benchmark::RegisterBenchmark("trenk2_thumbnail", Trenk2Thumbnail, engine::SimdLevel::kPlain);
  return 0;
}
const int registered = Register();

}  // namespace
