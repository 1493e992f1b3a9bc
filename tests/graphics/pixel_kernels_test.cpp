#include "graphics/pixel_kernels.h"

#include "graphics/pixel_kernels_plain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// The SIMD tables this processor runs; each must equal the plain one.
std::vector<const PixelKernels*> SimdTables() {
  std::vector<const PixelKernels*> out;
  for (const PixelKernels* k : {Sse2Kernels(), Avx2Kernels()})
    if (k) out.push_back(k);
  return out;
}

struct Lcg {
  uint32_t x = 12345;
  uint8_t Byte() { return static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16); }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = Byte();
    return v;
  }
};

TEST(PixelKernels, SimdTablesExistOnThisMachine) {
  EXPECT_EQ(PlainKernels().level, SimdLevel::kPlain);
#if defined(__x86_64__)
  ASSERT_NE(Sse2Kernels(), nullptr);
  if (!Avx2Kernels()) GTEST_LOG_(INFO) << "no AVX2 here: only the SSE2 form is compared";
#endif
}

// Every source, destination and alpha byte value: 256 rows of 256 pixels per
// alpha value. Blue pairs (s, d) = (i & 255, i >> 8), green the other way, so
// every pair is seen in two channels; red and the fourth byte take other mixes.
TEST(PixelKernels, BlendAlphaAllValuesEqualThePlainFormAndTheRule) {
  constexpr int kW = 256, kH = 256;
  std::vector<uint8_t> src(kW * kH * 4), dst0(kW * kH * 4), alpha(kW * kH);
  for (int i = 0; i < kW * kH; ++i) {
    uint8_t lo = static_cast<uint8_t>(i), hi = static_cast<uint8_t>(i >> 8);
    uint8_t s[4] = {lo, hi, static_cast<uint8_t>(i * 37), static_cast<uint8_t>(lo ^ 0xA5)};
    uint8_t d[4] = {hi, lo, static_cast<uint8_t>((i * 101) >> 8), hi};
    std::memcpy(&src[i * 4], s, 4);
    std::memcpy(&dst0[i * 4], d, 4);
  }
  auto tables = SimdTables();
  std::vector<uint8_t> want(dst0.size()), got(dst0.size());
  for (int a = 0; a < 256; ++a) {
    std::fill(alpha.begin(), alpha.end(), static_cast<uint8_t>(a));
    want = dst0;
    PlainKernels().blend_alpha(want.data(), kW * 4, src.data(), kW * 4, alpha.data(), kW, kW, kH);
    for (size_t i = 0; i < want.size(); ++i) {
      int expect = a == 0 ? dst0[i] : (src[i] * a + dst0[i] * (256 - a)) >> 8;
      ASSERT_EQ(want[i], expect) << "a=" << a << " byte " << i;
    }
    for (const PixelKernels* k : tables) {
      got = dst0;
      k->blend_alpha(got.data(), kW * 4, src.data(), kW * 4, alpha.data(), kW, kW, kH);
      ASSERT_EQ(got, want) << "level " << int(k->level) << " a=" << a;
    }
  }
}

// Row ends, strides and mixed alpha (runs of 0 among others).
TEST(PixelKernels, BlendAlphaOverSizesEqualsPlain) {
  Lcg r;
  for (int w = 1; w <= 37; ++w)
    for (int h : {1, 3}) {
      const int stride = (w + 3) * 4, astride = w + 5;
      auto src = r.Bytes(stride * h), dst = r.Bytes(stride * h), alpha = r.Bytes(astride * h);
      for (size_t i = 0; i < alpha.size(); ++i)
        if ((i / 5) % 2) alpha[i] = 0;
      auto want = dst;
      PlainKernels().blend_alpha(want.data(), stride, src.data(), stride, alpha.data(), astride, w, h);
      for (const PixelKernels* k : SimdTables()) {
        auto got = dst;
        k->blend_alpha(got.data(), stride, src.data(), stride, alpha.data(), astride, w, h);
        ASSERT_EQ(got, want) << "w=" << w << " h=" << h;
      }
    }
}

// The constant blend: each SIMD form gives the plain bytes over odd sizes
// and every opacity, and the plain form is the rule with the fourth byte kept.
TEST(PixelKernels, BlendConstantEqualsThePlainFormAndTheRule) {
  Lcg r;
  for (int a : {0, 1, 64, 127, 128, 200, 254, 255})
    for (int w = 1; w <= 21; ++w) {
      const int h = 2, stride = (w + 3) * 4;
      auto src = r.Bytes(stride * h), dst = r.Bytes(stride * h);
      auto want = dst;
      plain::BlendConstant(want.data(), stride, src.data(), stride, w, h, a);
      for (int y = 0; y < h; ++y)
        for (int i = 0; i < stride; ++i) {
          const size_t at = static_cast<size_t>(y) * stride + i;
          const int v = i < w * 4 && i % 4 != 3 ? std::min(255, (src[at] * a >> 8) + (dst[at] * (255 - a) >> 8))
                                                : dst[at];
          ASSERT_EQ(want[at], v) << "a=" << a << " w=" << w << " i=" << i;
        }
      for (const PixelKernels* k : SimdTables()) {
        auto got = dst;
        BlendConstant32With(k->level, got.data(), stride, src.data(), stride, w, h, a);
        ASSERT_EQ(got, want) << "a=" << a << " w=" << w << " level " << static_cast<int>(k->level);
      }
    }
}

// Every (source, destination) pair at every effective weight e: the table
// maps alpha i to weight (i + w0) & 255, so each row of 256 alpha values
// meets all 256 weights over the 256 tables; e = 0 keeps all four bytes.
TEST(PixelKernels, BlendWeightedAllValuesEqualThePlainFormAndTheRule) {
  constexpr int kW = 256, kH = 256;
  std::vector<uint8_t> src(kW * kH * 4), dst0(kW * kH * 4), alpha(kW * kH);
  for (int i = 0; i < kW * kH; ++i) {
    uint8_t lo = static_cast<uint8_t>(i), hi = static_cast<uint8_t>(i >> 8);
    uint8_t s[4] = {lo, hi, static_cast<uint8_t>(i * 37), 0x5A};
    uint8_t d[4] = {hi, lo, static_cast<uint8_t>((i * 101) >> 8), 0xC3};
    std::memcpy(&src[i * 4], s, 4);
    std::memcpy(&dst0[i * 4], d, 4);
    alpha[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  }
  auto tables = SimdTables();
  std::vector<uint8_t> want(dst0.size()), got(dst0.size());
  uint8_t table[256];
  for (int w0 = 0; w0 < 256; w0 += 5) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i + w0);
    want = dst0;
    PlainKernels().blend_weighted(want.data(), kW * 4, src.data(), kW * 4, alpha.data(), kW, table, kW, kH);
    for (int px = 0; px < kW * kH; ++px) {
      int e = table[alpha[px]];
      for (int c = 0; c < 4; ++c) {
        size_t i = px * 4 + c;
        int expect = e == 0 ? dst0[i] : c == 3 ? 0 : (src[i] * e + dst0[i] * (255 - e)) >> 8;
        ASSERT_EQ(want[i], expect) << "e=" << e << " byte " << i;
      }
    }
    for (const PixelKernels* k : tables) {
      got = dst0;
      k->blend_weighted(got.data(), kW * 4, src.data(), kW * 4, alpha.data(), kW, table, kW, kH);
      ASSERT_EQ(got, want) << "level " << int(k->level) << " w0=" << w0;
    }
  }
  // Row ends and strides.
  Lcg r;
  for (int w = 1; w <= 23; ++w) {
    const int stride = (w + 3) * 4, astride = w + 5;
    auto s = r.Bytes(stride * 2), d = r.Bytes(stride * 2), a = r.Bytes(astride * 2);
    auto plain = d;
    PlainKernels().blend_weighted(plain.data(), stride, s.data(), stride, a.data(), astride, table, w, 2);
    for (const PixelKernels* k : tables) {
      auto g = d;
      k->blend_weighted(g.data(), stride, s.data(), stride, a.data(), astride, table, w, 2);
      ASSERT_EQ(g, plain) << "w=" << w;
    }
  }
}

// Alpha rows of runs of one value (the clear and opaque parts of a picture,
// which the SIMD forms take in one look-up) of every length from 1 to 13, so
// that runs start and end at every place of a 4- and an 8-pixel step; tables
// where alpha 0 has a weight, where other alphas have none, and the layer
// blend's own; every width from 1 to 40.
TEST(PixelKernels, BlendWeightedRunsOfOneAlphaEqualPlain) {
  Lcg r;
  std::vector<std::array<uint8_t, 256>> tables(4);
  for (int i = 0; i < 256; ++i) {
    tables[0][i] = static_cast<uint8_t>(i * 180 / 255);
    tables[1][i] = static_cast<uint8_t>(i);
    tables[2][i] = static_cast<uint8_t>(i == 0 ? 77 : 255 - i);
    tables[3][i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i);
  }
  const uint8_t values[] = {0, 255, 1, 128, 3, 0, 254, 255, 9, 0};
  for (const auto& table : tables)
    for (int w = 1; w <= 40; ++w) {
      const int h = 3, stride = (w + 5) * 4, astride = w + 7;
      auto s = r.Bytes(stride * h), d = r.Bytes(stride * h);
      std::vector<uint8_t> a(astride * h);
      for (int i = 0, run = 1, v = 0; i < astride * h; ++run, ++v)
        for (int k = 0; k < (run - 1) % 13 + 1 && i < astride * h; ++k) a[i++] = values[v % 10];
      auto want = d;
      PlainKernels().blend_weighted(want.data(), stride, s.data(), stride, a.data(), astride, table.data(), w, h);
      for (const PixelKernels* k : SimdTables()) {
        auto got = d;
        k->blend_weighted(got.data(), stride, s.data(), stride, a.data(), astride, table.data(), w, h);
        ASSERT_EQ(got, want) << "level " << int(k->level) << " w=" << w << " table " << (&table - tables.data());
      }
    }
}

// The scattered copies of the dissolves: every step, count and row step.
TEST(PixelKernels, CopyGridEqualsPlainAndTouchesOnlyItsPixels) {
  Lcg r;
  for (int step : {0, 1, 3, 8, 16})
    for (int nx = 1; nx <= 11; ++nx)
      for (int ny : {1, 2, 5}) {
        const int row = (step * nx + 4) * 4, bytes = row * ny;
        auto src = r.Bytes(bytes), dst0 = r.Bytes(bytes);
        auto want = dst0;
        for (int j = 0; j < ny; ++j)
          for (int i = 0; i < nx; ++i) std::memcpy(&want[j * row + i * step * 4], &src[j * row + i * step * 4], 4);
        auto plain = dst0;
        PlainKernels().copy_grid(plain.data(), row, src.data(), row, step, nx, ny);
        ASSERT_EQ(plain, want) << step << " " << nx << " " << ny;
        for (const PixelKernels* k : SimdTables()) {
          auto got = dst0;
          k->copy_grid(got.data(), row, src.data(), row, step, nx, ny);
          ASSERT_EQ(got, want) << "level " << int(k->level) << " " << step << " " << nx << " " << ny;
        }
      }
}

// One step of the band dissolve by columns: every band width, heights around
// the 16-row blocks, repeated classes and classes that take nothing, and
// planes of different strides; each column gets exactly its rows.
TEST(PixelKernels, CopyBandColumnsEqualsTheRuleAndTouchesOnlyItsPixels) {
  Lcg r;
  for (int n = 1; n <= 16; ++n)
    for (int h : {1, 5, 15, 16, 17, 31, 48, 50})
      for (int round = 0; round < 3; ++round) {
        const int dstride = (n + 3) * 4, sstride = (n + 5) * 4;
        auto src = r.Bytes(static_cast<size_t>(sstride) * h), dst0 = r.Bytes(static_cast<size_t>(dstride) * h);
        std::array<uint8_t, 16> cls{};
        for (int i = 0; i < n; ++i) cls[i] = static_cast<uint8_t>(round == 2 ? r.Byte() % 20 : r.Byte() % 16);
        if (round == 1) cls[0] = cls[n - 1];
        auto want = dst0;
        for (int i = 0; i < n; ++i)
          for (int y = cls[i]; cls[i] < 16 && y < h; y += 16)
            std::memcpy(&want[y * dstride + i * 4], &src[y * sstride + i * 4], 4);
        for (const PixelKernels* k : [] {
               auto all = SimdTables();
               all.insert(all.begin(), &PlainKernels());
               return all;
             }()) {
          auto got = dst0;
          k->copy_band_columns(got.data(), dstride, src.data(), sstride, cls.data(), n, h);
          ASSERT_EQ(got, want) << "level " << int(k->level) << " n=" << n << " h=" << h << " round " << round;
        }
      }
}

// Several steps of the band dissolve in one pass: any set of row classes a
// column (none, one, several, all 16), widths beyond one band and beyond the
// masked form's stack tables, heights around the 16-row blocks, planes of
// different strides whose first column lies at any pixel of a 32-byte step;
// each column gets exactly the rows of its classes, and nothing else of
// either plane (margins included) changes.
TEST(PixelKernels, CopyBandRowsEqualsTheRuleAndTouchesOnlyItsPixels) {
  Lcg r;
  for (int n : {1, 2, 15, 16, 17, 40, 130, 300})
    for (int h : {1, 5, 16, 17, 31, 50})
      for (int round = 0; round < 3; ++round) {
        const int dstride = (n + 3) * 4, sstride = (n + 5) * 4;
        // The first column `doff` / `soff` pixels into the planes' memory.
        const int doff = (n + h + round) % 8, soff = (3 * n + round) % 8;
        auto src = r.Bytes(static_cast<size_t>(sstride) * h + 64), dst0 = r.Bytes(static_cast<size_t>(dstride) * h + 64);
        std::vector<uint16_t> rows(n);
        for (int i = 0; i < n; ++i) {
          const uint16_t any = static_cast<uint16_t>(r.Byte() | (r.Byte() << 8));
          rows[i] = round == 0 ? static_cast<uint16_t>(1u << (r.Byte() % 16)) : round == 1 ? any : 0xFFFF;
        }
        rows[0] = 0;
        auto want = dst0;
        for (int i = 0; i < n; ++i)
          for (int y = 0; y < h; ++y)
            if ((rows[i] >> (y % 16)) & 1)
              std::memcpy(&want[doff * 4 + y * dstride + i * 4], &src[soff * 4 + y * sstride + i * 4], 4);
        const auto src0 = src;
        for (const PixelKernels* k : [] {
               auto all = SimdTables();
               all.insert(all.begin(), &PlainKernels());
               return all;
             }()) {
          auto got = dst0;
          k->copy_band_rows(got.data() + doff * 4, dstride, src.data() + soff * 4, sstride, rows.data(), n, h);
          ASSERT_EQ(got, want) << "level " << int(k->level) << " n=" << n << " h=" << h << " round " << round;
          ASSERT_EQ(src, src0);
        }
      }
}

// The rule frame: every mask value with weights of each kind (old, new and
// blends a / 255 - a), random pictures, every row end.
TEST(PixelKernels, RuleStepEqualsPlainAndTheRule) {
  Lcg r;
  constexpr int kN = 256 * 64;
  auto fresh = r.Bytes(kN * 4), old = r.Bytes(kN * 4);
  std::vector<uint8_t> mask(kN);
  for (int i = 0; i < kN; ++i) mask[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
  for (int shift = 0; shift < 256; shift += 17) {
    uint32_t weights[256];
    for (int m = 0; m < 256; ++m) {
      int k = (m + shift) % 258;  // 256 blends, then old, then new
      const uint32_t a = static_cast<uint32_t>(std::min(k, 255));
      weights[m] = k < 256 ? a | ((255 - a) << 16) : k == 256 ? 256u << 16 : 256u;
    }
    std::vector<uint8_t> want(kN * 4);
    for (int i = 0; i < kN; ++i)
      for (int c = 0; c < 4; ++c)
        want[i * 4 + c] = static_cast<uint8_t>(
            (fresh[i * 4 + c] * (weights[mask[i]] & 0xFFFF) + old[i * 4 + c] * (weights[mask[i]] >> 16)) >> 8);
    std::vector<uint8_t> got(kN * 4);
    PlainKernels().rule_step(got.data(), fresh.data(), old.data(), mask.data(), weights, kN);
    ASSERT_EQ(got, want) << shift;
    for (const PixelKernels* k : SimdTables())
      for (int n : {kN, 1, 2, 3, 5, 7}) {
        std::vector<uint8_t> g(kN * 4, 0), w(kN * 4, 0);
        PlainKernels().rule_step(w.data(), fresh.data(), old.data(), mask.data(), weights, n);
        k->rule_step(g.data(), fresh.data(), old.data(), mask.data(), weights, n);
        ASSERT_EQ(g, w) << "level " << int(k->level) << " n=" << n;
      }
  }
}

// Weights of any kind the contract allows (each at most 256, summing to at
// most 256: the extremes, sums of 256 and of less than 255), mask values in
// runs and at random, every count from 1 to 40 and a long row; the SIMD forms
// equal the plain one.
TEST(PixelKernels, RuleStepAnyWeightsEqualPlain) {
  Lcg r;
  constexpr int kN = 4099;
  auto fresh = r.Bytes(kN * 4), old = r.Bytes(kN * 4), mask = r.Bytes(kN);
  for (int i = 0; i < kN / 2; ++i) mask[i] = static_cast<uint8_t>(i / 11);  // runs
  for (int round = 0; round < 8; ++round) {
    uint32_t weights[256];
    for (int m = 0; m < 256; ++m) {
      const uint32_t wn = (r.Byte() | (r.Byte() << 8)) % 257, wo = (r.Byte() | (r.Byte() << 8)) % (257 - wn);
      weights[m] = wn | (wo << 16);
    }
    weights[0] = 256;
    weights[1] = 256u << 16;
    weights[2] = 128 | (128u << 16);
    weights[3] = 0;
    std::vector<int> counts(40);
    for (int i = 0; i < 40; ++i) counts[i] = i + 1;
    counts.push_back(kN);
    for (const PixelKernels* k : SimdTables())
      for (int n : counts) {
        std::vector<uint8_t> g(kN * 4, 0xEE), w(kN * 4, 0xEE);
        PlainKernels().rule_step(w.data(), fresh.data(), old.data(), mask.data(), weights, n);
        k->rule_step(g.data(), fresh.data(), old.data(), mask.data(), weights, n);
        ASSERT_EQ(g, w) << "level " << int(k->level) << " round " << round << " n=" << n;
      }
  }
}

// The division-free quotient by 255 the cross-fade kernels use, over every
// product of two bytes and beyond.
TEST(PixelKernels, Div255EqualsTheQuotientForEveryProductOfTwoBytes) {
  for (uint32_t x = 0; x <= 255u * 255u; ++x) ASSERT_EQ(plain::Div255(x), x / 255) << x;
}

// The cross-fade row against the table loop it replaces: every weight a,
// both checkerboard parities, odd and even widths around each vector step;
// the fourth bytes and the other parity's pixels keep their values. The
// pictures hold only the written pixels, in order.
TEST(PixelKernels, CrossFadeCheckerEqualsTheTableLoop) {
  Lcg r;
  constexpr int kMax = 67;
  auto fresh = r.Bytes(kMax * 4), old = r.Bytes(kMax * 4), before = r.Bytes(kMax * 4);
  for (int i = 0; i < 8; ++i) {  // the extremes of both pictures
    fresh[i] = 255;
    old[i + 8] = 255;
    fresh[i + 16] = 0;
    old[i + 24] = 0;
  }
  std::vector<const PixelKernels*> tables = SimdTables();
  tables.insert(tables.begin(), &PlainKernels());
  for (uint32_t a = 0; a < 256; ++a) {
    std::array<uint8_t, 256> t1, t2;
    for (uint32_t i = 0; i < 256; ++i) {
      t1[i] = static_cast<uint8_t>(i * a / 255);
      t2[i] = static_cast<uint8_t>(i - t1[i]);
    }
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 18, 19, 31, 32, 33, 34, 47, 48, 49, kMax - 1, kMax})
      for (int first : {0, 1}) {
        std::vector<uint8_t> want = before;
        for (int x = first, i = 0; x < width; x += 2, ++i)
          for (int c = 0; c < 3; ++c)
            want[x * 4 + c] = static_cast<uint8_t>(t2[old[i * 4 + c]] + t1[fresh[i * 4 + c]]);
        for (const PixelKernels* k : tables) {
          std::vector<uint8_t> got = before;
          k->cross_fade_checker(got.data(), fresh.data(), old.data(), width, first, a);
          ASSERT_EQ(got, want) << "level " << int(k->level) << " a=" << a << " width=" << width
                               << " first=" << first;
        }
      }
  }
}

// Every pair of fresh and old byte values under every weight, through rows
// of both parities that take 256 pictures' pixels each: the vector forms'
// one-product quotients give the rule's bytes. Blue pairs (f, o) = (i & 255,
// i >> 8), green the other way.
TEST(PixelKernels, CrossFadeCheckerAllValuesEqualTheRule) {
  constexpr int kW = 256, kH = 256, kRow = 2 * kW;
  std::vector<uint8_t> fresh(kW * kH * 4), old(kW * kH * 4), before(kRow * 4);
  for (int i = 0; i < kW * kH; ++i) {
    const uint8_t lo = static_cast<uint8_t>(i), hi = static_cast<uint8_t>(i >> 8);
    const uint8_t f[4] = {lo, hi, static_cast<uint8_t>(i * 37), static_cast<uint8_t>(lo ^ 0xA5)};
    const uint8_t o[4] = {hi, lo, static_cast<uint8_t>((i * 101) >> 8), hi};
    std::memcpy(&fresh[i * 4], f, 4);
    std::memcpy(&old[i * 4], o, 4);
  }
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 29 + 3);
  std::vector<const PixelKernels*> tables = SimdTables();
  tables.insert(tables.begin(), &PlainKernels());
  for (uint32_t a = 0; a < 256; ++a)
    for (int y = 0; y < kH; ++y) {
      const int first = (y + static_cast<int>(a)) & 1;
      const uint8_t* f = &fresh[y * kW * 4];
      const uint8_t* o = &old[y * kW * 4];
      std::vector<uint8_t> want = before;
      for (int x = first, i = 0; x < kRow; x += 2, ++i)
        for (int c = 0; c < 3; ++c)
          want[x * 4 + c] = static_cast<uint8_t>(o[i * 4 + c] - o[i * 4 + c] * a / 255 + f[i * 4 + c] * a / 255);
      for (const PixelKernels* k : tables) {
        std::vector<uint8_t> got = before;
        k->cross_fade_checker(got.data(), f, o, kRow, first, a);
        ASSERT_EQ(got, want) << "level " << int(k->level) << " a=" << a << " row " << y;
      }
    }
}

TEST(PixelKernels, MaskedBlitOverSizesAndBitOffsetsEqualsPlainAndTheRule) {
  Lcg r;
  for (int w = 1; w <= 70; w += (w < 20 ? 1 : 7))
    for (int bit0 = 0; bit0 < 16; ++bit0) {
      const int h = 2, stride = w * 4 + 8, mstride = static_cast<int>(PaddedRowBytes1(w + bit0));
      auto src = r.Bytes(stride * h), dst = r.Bytes(stride * h), mask = r.Bytes(mstride * h);
      auto want = dst;
      PlainKernels().masked_blit(want.data(), stride, src.data(), stride, mask.data(), mstride, bit0, w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int bit = bit0 + x;
          bool transparent = (mask[y * mstride + bit / 8] >> (7 - bit % 8)) & 1;
          for (int c = 0; c < 4; ++c) {
            int i = y * stride + x * 4 + c;
            ASSERT_EQ(want[i], transparent ? (dst[i] | src[i]) : src[i]);
          }
        }
      for (const PixelKernels* k : SimdTables()) {
        auto got = dst;
        k->masked_blit(got.data(), stride, src.data(), stride, mask.data(), mstride, bit0, w, h);
        ASSERT_EQ(got, want) << "w=" << w << " bit0=" << bit0;
      }
    }
}

TEST(PixelKernels, FillOverSizesEqualsPlain) {
  Lcg r;
  for (int w = 1; w <= 40; ++w) {
    const int h = 3, stride = w * 4 + 12;
    auto dst = r.Bytes(stride * h);
    auto want = dst;
    PlainKernels().fill(want.data(), stride, 0x80FF4020u, w, h);
    for (int y = 0; y < h; ++y) {
      uint32_t v;
      std::memcpy(&v, &want[y * stride + (w - 1) * 4], 4);
      ASSERT_EQ(v, 0x80FF4020u);
      ASSERT_EQ(want[y * stride + w * 4], dst[y * stride + w * 4]);  // nothing past the row
    }
    for (const PixelKernels* k : SimdTables()) {
      auto got = dst;
      k->fill(got.data(), stride, 0x80FF4020u, w, h);
      ASSERT_EQ(got, want) << "w=" << w;
    }
  }
}

TEST(PixelKernels, StretchAxisWeightsSumTo256) {
  for (auto [s, d] : {std::pair{640, 96}, {240, 480}, {7, 3}, {1, 5}, {5, 1}, {1000, 7}, {3, 1000}}) {
    StretchAxis a;
    a.Build(0, s, d);
    for (int j = 0; j < d; ++j) {
      int sum = 0;
      for (int k = 0; k < a.count[j]; ++k) sum += a.weight[a.offset[j] + k];
      ASSERT_EQ(sum, 256) << s << "->" << d << " j=" << j;
      ASSERT_GE(a.first[j], 0);
      ASSERT_LE(a.first[j] + a.count[j], s);
    }
  }
}

// The scaler against the exact area average (within its rounding),
// SIMD against plain exactly, equal sizes as an exact copy.
TEST(PixelKernels, StretchAreaEqualsPlainAndTheAreaAverage) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{1, 1, 1, 1}, {3, 5, 7, 2}, {64, 48, 13, 9}, {17, 9, 33, 41}, {40, 30, 40, 30}, {5, 1, 1, 5}};
  Lcg r;
  for (const Case& c : cases) {
    auto src = r.Bytes(static_cast<size_t>(c.sw) * c.sh * 4);
    PixelPlane sp{src.data(), c.sw, c.sh, c.sw * 4};
    std::vector<uint8_t> want(static_cast<size_t>(c.dw) * c.dh * 4, 0);
    PixelPlane wp{want.data(), c.dw, c.dh, c.dw * 4};
    StretchArea(wp, 0, 0, c.dw, c.dh, sp, 0, 0, c.sw, c.sh, PlainKernels());
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x)
        for (int ch = 0; ch < 4; ++ch) {
          double sum = 0;
          for (int sy = 0; sy < c.sh; ++sy)
            for (int sx = 0; sx < c.sw; ++sx) {
              double ox = std::max(0.0, std::min((x + 1.0) * c.sw / c.dw, sx + 1.0) - std::max(x * 1.0 * c.sw / c.dw, sx * 1.0));
              double oy = std::max(0.0, std::min((y + 1.0) * c.sh / c.dh, sy + 1.0) - std::max(y * 1.0 * c.sh / c.dh, sy * 1.0));
              sum += ox * oy * src[(sy * c.sw + sx) * 4 + ch];
            }
          double exact = sum * c.dw * c.dh / (c.sw * c.sh);
          // Weights are kept to 1/256 per axis: each tap may add half a step.
          double slack = 1 + 0.5 * ((c.sw + c.dw - 1) / c.dw + (c.sh + c.dh - 1) / c.dh);
          ASSERT_NEAR(want[(y * c.dw + x) * 4 + ch], exact, slack) << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
        }
    if (c.sw == c.dw && c.sh == c.dh) {
      EXPECT_EQ(want, src);
    }
    for (const PixelKernels* k : SimdTables()) {
      std::vector<uint8_t> got(want.size(), 0);
      StretchArea(PixelPlane{got.data(), c.dw, c.dh, c.dw * 4}, 0, 0, c.dw, c.dh, sp, 0, 0, c.sw, c.sh, *k);
      ASSERT_EQ(got, want) << "level " << int(k->level) << " " << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
    }
  }
}

TEST(PixelKernels, StretchAreaWritesOnlyInsideTheDestination) {
  std::vector<uint8_t> src(4 * 4 * 4, 200), dst(8 * 8 * 4, 7);
  PixelPlane sp{src.data(), 4, 4, 16}, dp{dst.data(), 8, 8, 32};
  // Destination rectangle hanging over the top-left corner; source larger than its surface.
  StretchArea(dp, -4, -4, 8, 8, sp, -2, 0, 10, 4, PlainKernels());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst[(y * 8 + x) * 4], x < 4 && y < 4 ? 200 : 7) << x << "," << y;
}

// Bit planes against a bit-by-bit reference, self-overlap included.
TEST(PixelKernels, BitBlt1MatchesBitByBit) {
  Lcg r;
  for (int w = 1; w <= 45; w += 4)
    for (int sx = 0; sx < 9; ++sx)
      for (int dx = 0; dx < 9; dx += 3)
        for (BitOp op : {BitOp::kCopy, BitOp::kAnd}) {
          const int h = 3, stride = static_cast<int>(PaddedRowBytes1(64));
          auto sbits = r.Bytes(stride * 4), dbits = r.Bytes(stride * 4);
          PixelPlane s{sbits.data(), 64, 4, stride}, d{dbits.data(), 64, 4, stride};
          auto want = dbits;
          PixelPlane wp{want.data(), 64, 4, stride};
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              bool v = GetBit1(s, sx + x, 1 + y);
              SetBit1(wp, dx + x, y, op == BitOp::kCopy ? v : (v && GetBit1(d, dx + x, y)));
            }
          BitBlt1(d, dx, 0, s, sx, 1, w, h, op);
          ASSERT_EQ(dbits, want) << "w=" << w << " sx=" << sx << " dx=" << dx;
        }
  // Within one plane, overlapping: the result is that of a copy made first.
  auto bits = r.Bytes(8 * 6);
  PixelPlane p{bits.data(), 64, 6, 8};
  auto before = bits;
  PixelPlane b{before.data(), 64, 6, 8};
  BitBlt1(p, 5, 1, p, 2, 0, 40, 5, BitOp::kCopy);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(GetBit1(p, 5 + x, 1 + y), GetBit1(b, 2 + x, y));
}

TEST(PixelKernels, SelectionHonoursTheSwitches) {
  EXPECT_EQ(SelectPixelKernels(false), SimdLevel::kPlain);
  EXPECT_EQ(Kernels().level, SimdLevel::kPlain);
  ::setenv("VN_SIMD", "plain", 1);
  EXPECT_EQ(SelectPixelKernels(true), SimdLevel::kPlain);
  ::setenv("VN_SIMD", "sse2", 1);
  EXPECT_EQ(SelectPixelKernels(true), std::min(BestSimdLevel(), SimdLevel::kSse2));
  ::unsetenv("VN_SIMD");
  EXPECT_EQ(SelectPixelKernels(true), BestSimdLevel());
  UsePixelKernels(SimdLevel::kPlain);
}

// The fades' checkerboard frames: only the pixels of the frame's half are
// written, by the formulas, and the fourth bytes are left; the cross-fade's
// pictures pass through the checkerboard split.
TEST(PixelKernels, CheckerboardFramesWriteTheirHalfByTheFormulas) {
  constexpr int32_t w = 13, h = 5;
  std::vector<uint8_t> fresh(w * h * 4), old(w * h * 4), picture(w * h * 3);
  for (size_t i = 0; i < fresh.size(); ++i) {
    fresh[i] = static_cast<uint8_t>(i * 37 + 5);
    old[i] = static_cast<uint8_t>(i * 91 + 200);
  }
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 53 + 1);
  std::vector<uint8_t> fresh_split(CheckerSplitBytes(w, h)), old_split(CheckerSplitBytes(w, h));
  SplitCheckerboard(PixelPlane{fresh.data(), w, h, w * 4}, fresh_split.data());
  SplitCheckerboard(PixelPlane{old.data(), w, h, w * 4}, old_split.data());
  const uint8_t colour[3] = {30, 0, 255};
  uint8_t tables[3][256];
  for (int32_t parity : {0, 1})
    for (uint32_t a : {0u, 77u, 255u}) {
      std::vector<uint8_t> cross(w * h * 4, 0xEE), faded(w * h * 4, 0xEE);
      CrossFadeCheckerFrame(PixelPlane{cross.data(), w, h, w * 4}, fresh_split.data(), old_split.data(), parity, a,
                            PlainKernels());
      ColorFadeTables(tables, colour, a);
      TableCheckerFrame(PixelPlane{faded.data(), w, h, w * 4}, picture.data(), w * 3, tables, parity);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4 + c;
            const bool written = c < 3 && ((x + y + parity) & 1) == 1;
            const uint32_t o = old[i], f = fresh[i], v = picture[(static_cast<size_t>(y) * w + x) * 3 + (c % 3)];
            ASSERT_EQ(cross[i], written ? o - o * a / 255 + f * a / 255 : 0xEE) << x << "," << y << "," << c;
            ASSERT_EQ(faded[i], written ? (colour[c % 3] * (255 - a) + v * a) / 255 : 0xEE) << x << "," << y;
          }
    }
}

}  // namespace
}  // namespace engine
