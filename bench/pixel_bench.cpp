// The hot pixel kernels at the engine's 640x480, each form this processor
// runs, beside memcpy of the same bytes in the same run. Every benchmark
// counts the bytes of one 640x480 32-bit frame per iteration, so the
// bytes-per-second figures compare directly.
//   build/bench/bench/pixel_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/simd_level_name.h"
#include "graphics/pixel_kernels.h"
#include "graphics/rule_bands.h"

namespace {

using engine::PixelKernels;
using engine::PixelPlane;

constexpr int kW = 640, kH = 480;
constexpr int64_t kFrameBytes = int64_t{kW} * kH * 4;

std::vector<uint8_t> Pattern(size_t n, uint32_t start) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>((start = start * 1103515245u + 12345u) >> 16);
  return v;
}

// An alpha plane like a character picture's: opaque inside, clear outside,
// a soft edge between.
std::vector<uint8_t> SpriteAlpha() {
  std::vector<uint8_t> a(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int d = std::abs(x - kW / 2) + std::abs(y - kH / 2) / 2;
      a[y * kW + x] = d < 150 ? 255 : d < 214 ? static_cast<uint8_t>(255 - (d - 150) * 4) : 0;
    }
  return a;
}

void Memcpy(benchmark::State& state) {
  auto src = Pattern(kFrameBytes, 1);
  std::vector<uint8_t> dst(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void BlendWith(benchmark::State& state, const PixelKernels* k, const std::vector<uint8_t>& alpha) {
  auto src = Pattern(kFrameBytes, 2), dst = Pattern(kFrameBytes, 3);
  for (auto _ : state) {
    k->blend_alpha(dst.data(), kW * 4, src.data(), kW * 4, alpha.data(), kW, kW, kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void Blend(benchmark::State& state, const PixelKernels* k) { BlendWith(state, k, SpriteAlpha()); }
// Every pixel half transparent: no shortcut applies.
void BlendHalf(benchmark::State& state, const PixelKernels* k) {
  BlendWith(state, k, std::vector<uint8_t>(kW * kH, 128));
}

void MaskedBlit(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 4), dst = Pattern(kFrameBytes, 5);
  auto mask = Pattern(engine::PaddedRowBytes1(kW) * kH, 6);
  for (auto _ : state) {
    k->masked_blit(dst.data(), kW * 4, src.data(), kW * 4, mask.data(), engine::PaddedRowBytes1(kW), 0, kW, kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void Fill(benchmark::State& state, const PixelKernels* k) {
  std::vector<uint8_t> dst(kFrameBytes);
  for (auto _ : state) {
    k->fill(dst.data(), kW * 4, 0x00336699u, kW, kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// 320x240 enlarged to the whole 640x480 frame (the rule pictures' case).
void StretchUp(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(320 * 240 * 4, 7);
  std::vector<uint8_t> dst(kFrameBytes);
  PixelPlane sp{src.data(), 320, 240, 320 * 4}, dp{dst.data(), kW, kH, kW * 4};
  for (auto _ : state) {
    engine::StretchArea(dp, 0, 0, kW, kH, sp, 0, 0, 320, 240, *k);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The whole frame reduced to a 96x72 save thumbnail.
void StretchThumbnail(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 8);
  std::vector<uint8_t> dst(96 * 72 * 4);
  PixelPlane sp{src.data(), kW, kH, kW * 4}, dp{dst.data(), 96, 72, 96 * 4};
  for (auto _ : state) {
    engine::StretchArea(dp, 0, 0, 96, 72, sp, 0, 0, kW, kH, *k);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The masked constant blend of an alpha layer (weight 180 through the alpha
// of a character picture).
void BlendWeighted(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 9), dst = Pattern(kFrameBytes, 10);
  auto alpha = SpriteAlpha();
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 180 / 255);
  for (auto _ : state) {
    k->blend_weighted(dst.data(), kW * 4, src.data(), kW * 4, alpha.data(), kW, table, kW, kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The constant-opacity blend of both layer managers (opacity 128).
void BlendConstant(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 11), dst = Pattern(kFrameBytes, 12);
  for (auto _ : state) {
    engine::BlendConstant32With(k->level, dst.data(), kW * 4, src.data(), kW * 4, kW, kH, 128);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The hot steps of the dissolve and mosaic transitions, each run over a
// whole frame per iteration: the 64 cell classes of the cell dissolve, the
// steps of the band dissolves (by columns and by rows) over the whole picture
// with the classes their effect picks, and one pass of 2 x 2 mosaic blocks.
void DissolveCellsFrame(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 11);
  std::vector<uint8_t> dst(kFrameBytes);
  for (auto _ : state) {
    for (int c = 0; c < 64; ++c) {
      const int cx = c % 8, cy = c / 8;
      k->copy_grid(dst.data() + cy * kW * 4 + cx * 4, kW * 4 * 8, src.data() + cy * kW * 4 + cx * 4, kW * 4 * 8, 8,
                   (kW - cx + 7) / 8, (kH - cy + 7) / 8);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The band's classes at every step of a band dissolve over `lines` lines:
// step i covers lines max(i, 0) .. min(i + 16, lines) - 1, and each line
// takes one class a step that the lines of its residue have not yet taken.
struct BandStep {
  int lo = 0, n = 0;
  uint8_t cls[16] = {};
};
std::vector<BandStep> BandSchedule(int lines) {
  std::vector<BandStep> out;
  int count[16] = {};
  bool used[16][16] = {};
  uint32_t r = 7;
  for (int i = -16; i <= lines - 1; ++i) {
    BandStep s;
    s.lo = std::max(i, 0);
    s.n = std::min(i + 16, lines) - s.lo;
    for (int j = 0; j < s.n; ++j) {
      const int c = (s.lo + j) % 16;
      int pick = static_cast<int>(((r = r * 1103515245u + 12345u) >> 16) % (16 - count[c])), q = 0;
      for (; q < 16; ++q)
        if (!used[c][q] && pick-- == 0) break;
      used[c][q] = true;
      s.cls[j] = static_cast<uint8_t>(q);
      if (++count[c] == 16) {
        count[c] = 0;
        for (bool& u : used[c]) u = false;
      }
    }
    out.push_back(s);
  }
  return out;
}

void DissolveBandsFrame(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 12);
  std::vector<uint8_t> dst(kFrameBytes);
  const std::vector<BandStep> steps = BandSchedule(kW);
  for (auto _ : state) {
    for (const BandStep& s : steps)
      if (s.n > 0) k->copy_band_columns(dst.data() + s.lo * 4, kW * 4, src.data() + s.lo * 4, kW * 4, s.cls, s.n, kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The band dissolve as it runs over `duration` ms: the 656 steps come
// duration / 672 ms apart and a frame is shown each 16 ms, the steps since
// the last frame copied in one pass over the rows. Counted per whole effect
// (every pixel copied once, as dissolve_bands_frame); per_frame is the time
// of one shown frame.
void DissolveBandsShownFrames(benchmark::State& state, const PixelKernels* k) {
  const int64_t duration = state.range(0);
  auto src = Pattern(kFrameBytes, 12);
  std::vector<uint8_t> dst(kFrameBytes);
  const std::vector<BandStep> steps = BandSchedule(kW);
  std::vector<uint16_t> taken(kW);
  int64_t frames = 0;
  for (auto _ : state) {
    int lo = kW, hi = 0;
    int64_t shown_at = -16;
    for (size_t i = 0; i < steps.size(); ++i) {
      const BandStep& s = steps[i];
      for (int j = 0; j < s.n; ++j) taken[s.lo + j] = static_cast<uint16_t>(taken[s.lo + j] | (1u << s.cls[j]));
      if (s.n > 0) lo = std::min(lo, s.lo), hi = std::max(hi, s.lo + s.n);
      const int64_t now = static_cast<int64_t>(i) * duration / (kW + 32);
      if (lo < hi && (i + 1 == steps.size() || now - shown_at >= 16)) {
        k->copy_band_rows(dst.data() + lo * 4, kW * 4, src.data() + lo * 4, kW * 4, taken.data() + lo, hi - lo, kH);
        std::fill(taken.begin() + lo, taken.begin() + hi, uint16_t{0});
        lo = kW, hi = 0, shown_at = now;
        ++frames;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DissolveBandRowsFrame(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 17);
  std::vector<uint8_t> dst(kFrameBytes);
  const std::vector<BandStep> steps = BandSchedule(kH);
  for (auto _ : state) {
    for (const BandStep& s : steps)
      for (int j = 0; j < s.n; ++j) {
        const ptrdiff_t at = (s.lo + j) * kW * 4 + s.cls[j] * 4;
        k->copy_grid(dst.data() + at, 16 * 4, src.data() + at, 16 * 4, 0, 1, (kW - s.cls[j] + 15) / 16);
      }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void MosaicFrame(benchmark::State& state, const PixelKernels* k) {
  auto src = Pattern(kFrameBytes, 13);
  std::vector<uint8_t> dst(kFrameBytes);
  for (auto _ : state) {
    for (int y = 0; y < kH; y += 2)
      for (int x = 0; x < kW; x += 2) {
        uint32_t px;
        std::memcpy(&px, src.data() + (y + 1) * kW * 4 + (x + 1) * 4, 4);
        k->fill(dst.data() + y * kW * 4 + x * 4, kW * 4, px, 2, 2);
      }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// One frame of a rule transition: new and old pictures, the mask and a
// weight table with every kind of weight in it.
void RuleStep(benchmark::State& state, const PixelKernels* k) {
  auto fresh = Pattern(kFrameBytes, 14), old = Pattern(kFrameBytes, 15), mask = Pattern(kW * kH, 16);
  std::vector<uint8_t> dst(kFrameBytes);
  uint32_t weights[256];
  for (int m = 0; m < 256; ++m) weights[m] = m < 64 ? 256u : m < 128 ? 256u << 16 : m | ((255u - m) << 16);
  for (auto _ : state) {
    k->rule_step(dst.data(), fresh.data(), old.data(), mask.data(), weights, kW * kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The weight words of each rule mode at time t of a transition of `end` ms
// (mode 0: a 256-wide ramp of levels sweeping from -512 to 512; mode 1: hard
// edge at level t * 256 / end; mode 2: each value fades over 300 ms, starting
// 2 ms a value apart), as the rule transitions work them out.
void RuleModeWeights(int mode, int64_t t, int64_t end, uint32_t* w) {
  for (int m = 0; m < 256; ++m) {
    uint32_t a = 0, old = 256, fresh = 0;
    if (mode == 0) {
      const int64_t level = std::min<int64_t>(t * 1024 / end - 512, 255);
      a = m == 0 ? 0 : static_cast<uint32_t>(std::clamp<int64_t>(m + level, 0, 255));
      fresh = a, old = 255 - a;
    } else if (mode == 1) {
      const bool shown = m > 0 && m < std::clamp<int64_t>(t * 256 / end, 0, 255);
      fresh = shown ? 256 : 0, old = shown ? 0 : 256;
    } else {
      const int64_t d = t - 2 * m;
      if (d >= 300) fresh = 256, old = 0;
      else if (d >= 0) fresh = static_cast<uint32_t>(255 * d / 300), old = 255 - fresh;
    }
    w[m] = fresh | (old << 16);
  }
}

// A rule transition as it runs: one frame every 16 ms (a 60 Hz display) over
// a second (mode 2: its 810 ms), each frame drawn through the mask's value
// groups; the groups are made again at the first frame of every transition,
// so their cost is in the figure. Counted per frame, as rule_step is. Masks:
// the random bytes of rule_step, and a diagonal ramp like a wipe's rule image.
void RuleTransitionFrames(benchmark::State& state, const PixelKernels* k, int mode, bool ramp) {
  auto fresh = Pattern(kFrameBytes, 14), old = Pattern(kFrameBytes, 15), mask = Pattern(kW * kH, 16);
  if (ramp)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) mask[y * kW + x] = static_cast<uint8_t>((x + y) * 255 / (kW + kH - 2));
  std::vector<uint8_t> dst(kFrameBytes);
  const int64_t end = mode == 2 ? 810 : 1000;
  engine::RuleBands bands;
  uint32_t weights[256];
  int64_t t = 0, drawn = 0;
  for (auto _ : state) {
    if (t == 0) bands.Build(mask.data(), kW * kH, mode == 1);
    t = std::min<int64_t>(t + 16, end);
    RuleModeWeights(mode, t, end, weights);
    drawn += bands.Step(*k, dst.data(), fresh.data(), old.data(), weights);
    if (t == end) t = 0;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations() * kW * kH);
}

// Taking a random mask's value counts and run spans, once a rule transition
// (the grouping of its pixels by value follows only when frames show it worth
// its cost; when it does, its cost is in rule_transition_frames).
void RuleBandsBuild(benchmark::State& state) {
  auto mask = Pattern(kW * kH, 16);
  engine::RuleBands bands;
  for (auto _ : state) {
    bands.Build(mask.data(), kW * kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// A picture in the cross-fade's form: split by the checkerboard.
std::vector<uint8_t> SplitPattern(uint32_t start) {
  auto whole = Pattern(kFrameBytes, start);
  std::vector<uint8_t> out(engine::CheckerSplitBytes(kW, kH));
  engine::SplitCheckerboard(PixelPlane{whole.data(), kW, kH, kW * 4}, out.data());
  return out;
}

// One frame of the cross-fade: half of the pixels of every row, the two
// parities in turn, each row from its half of the split pictures.
void CrossFadeFrame(benchmark::State& state, const PixelKernels* k) {
  auto fresh = SplitPattern(17), old = SplitPattern(18);
  std::vector<uint8_t> dst(kFrameBytes);
  const ptrdiff_t half = engine::CheckerHalfRowBytes(kW);
  uint32_t a = 0;
  for (auto _ : state) {
    a = (a + 1) & 255;
    const int parity = static_cast<int>(a & 1);
    for (int y = 0; y < kH; ++y) {
      const ptrdiff_t at = (parity * kH + y) * half;
      k->cross_fade_checker(dst.data() + y * kW * 4, fresh.data() + at, old.data() + at, kW, (y + 1 + parity) & 1,
                            a);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The checkerboard frames of both layer managers' fades as they call them:
// the cross-fade's over a plane, and the colour fade's tables built and
// applied from a 3-byte picture.
void CheckerCrossFadeFrame(benchmark::State& state, const PixelKernels* k) {
  auto fresh = SplitPattern(19), old = SplitPattern(20);
  std::vector<uint8_t> dst(kFrameBytes);
  const PixelPlane plane{dst.data(), kW, kH, kW * 4};
  uint32_t a = 0;
  for (auto _ : state) {
    a = (a + 1) & 255;
    engine::CrossFadeCheckerFrame(plane, fresh.data(), old.data(), static_cast<int32_t>(a & 1), a, *k);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void CheckerColorFadeFrame(benchmark::State& state) {
  auto picture = Pattern(static_cast<size_t>(kW) * kH * 3, 21);
  std::vector<uint8_t> dst(kFrameBytes);
  const PixelPlane plane{dst.data(), kW, kH, kW * 4};
  const uint8_t colour[3] = {10, 200, 90};
  uint8_t tables[3][256];
  uint32_t a = 0;
  for (auto _ : state) {
    a = (a + 1) & 255;
    engine::ColorFadeTables(tables, colour, a);
    engine::TableCheckerFrame(plane, picture.data(), kW * 3, tables, static_cast<int32_t>(a & 1));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

int Register() {
  benchmark::RegisterBenchmark("memcpy", Memcpy);
  benchmark::RegisterBenchmark("rule_bands_build", RuleBandsBuild);
  using Fn = void (*)(benchmark::State&, const PixelKernels*);
  const std::pair<const char*, Fn> kernels[] = {{"blend", Blend},          {"blend_alpha128", BlendHalf}, {"masked_blit", MaskedBlit},
                                                {"fill", Fill},            {"stretch_320x240_up", StretchUp},
                                                {"stretch_thumbnail", StretchThumbnail},
                                                {"blend_weighted", BlendWeighted},
                                                {"blend_constant", BlendConstant},
                                                {"dissolve_cells_frame", DissolveCellsFrame},
                                                {"dissolve_bands_frame", DissolveBandsFrame},
                                                {"dissolve_band_rows_frame", DissolveBandRowsFrame},
                                                {"mosaic_2x2_frame", MosaicFrame},
                                                {"rule_step", RuleStep},
                                                {"cross_fade_frame", CrossFadeFrame}};
  if (const PixelKernels* k = engine::KernelsFor(engine::BestSimdLevel()))
    for (int duration : {500, 1000, 2000})
      benchmark::RegisterBenchmark("dissolve_bands_shown_frames", DissolveBandsShownFrames, k)->Arg(duration);
  for (int mode = 0; mode < 3; ++mode)
    for (bool ramp : {false, true})
      for (auto level : {engine::SimdLevel::kPlain, engine::SimdLevel::kSse2, engine::SimdLevel::kAvx2})
        if (const PixelKernels* k = engine::KernelsFor(level))
          benchmark::RegisterBenchmark(("rule_transition_frames/mode" + std::to_string(mode) +
                                        (ramp ? "_ramp/" : "_random/") + SimdLevelName(level))
                                           .c_str(),
                                       RuleTransitionFrames, k, mode, ramp);
  benchmark::RegisterBenchmark("checker_color_fade_frame", CheckerColorFadeFrame);
  for (auto level : {engine::SimdLevel::kPlain, engine::SimdLevel::kSse2, engine::SimdLevel::kAvx2})
    if (const PixelKernels* k = engine::KernelsFor(level))
      benchmark::RegisterBenchmark((std::string("checker_cross_fade_frame/") + SimdLevelName(level)).c_str(),
                                   CheckerCrossFadeFrame, k);
  for (auto [name, fn] : kernels)
    for (auto level : {engine::SimdLevel::kPlain, engine::SimdLevel::kSse2, engine::SimdLevel::kAvx2}) {
      const PixelKernels* k = engine::KernelsFor(level);
      if (!k) continue;
      benchmark::RegisterBenchmark((std::string(name) + "/" + SimdLevelName(level)).c_str(), fn, k);
    }
  return 0;
}
const int registered = Register();

}  // namespace
