/*
 * Checks CLayerManager by its results: the pixels of its layers, the frame that reaches the window
 * and the repaints it asks of the host. Most tests put a known pattern into a layer, run one
 * operation and compare with values worked out from a second copy of that pattern. Repaint records
 * pile up in the host, so a test clears them after its setup and before the operation it measures.
 * The choice of pixel kernels outlives a single layer manager, so a test that changes it sets the
 * plain form again at its end.
 */
#include "graphics/layer_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fixtures/speed_save_file.h"
#include "layer_fixture.h"

namespace engine {
namespace {

using testing::LayerFixture;
using testing::MakeSurface;
using testing::MaskBit;
using testing::PatternSurface;
using testing::PixelAt;
using testing::SetPixel;

// Compares the stored edges, so {-1,-1,-1,-1} and an empty rectangle at the origin count as
// different; the BlitToLayer test needs that distinction.
bool SameRect(const plat::Rect& a, const plat::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using LayerManager = LayerFixture;

TEST_F(LayerManager, InitMakesTwoBlackScreensAndTheWindowSet) {
  for (int32_t n : {0, 1}) {
    const CSurface* s = layers_->Layer(n);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_width, 640);
    EXPECT_EQ(s->m_height, 480);
    EXPECT_EQ(PixelAt(*s, 639, 479) & 0xFFFFFF, 0u);
  }
  // The loop stops at 127 because larger numbers wrap: 128 would find layer 0 again.
  for (int32_t n = 2; n < 128; ++n) EXPECT_EQ(layers_->Layer(n), nullptr) << n;
  EXPECT_NE(layers_->message_windows(), nullptr);
  EXPECT_FALSE(layers_->IsScreenVisible());
  // A set that cannot make its windows is dropped; the layers still work.
  CLayerManager other(*ctx(), [](CLayerManager&) {
    auto m = std::make_unique<testing::MarkerWindows>();
    m->create_ok = false;
    return std::unique_ptr<IMessageWindowSet>(std::move(m));
  });
  // Init succeeds although CreateWindows answered false; the manager is then left with a null set,
  // and the state query must cope with that and answer 0.
  EXPECT_TRUE(other.Init());
  EXPECT_EQ(other.message_windows(), nullptr);
  EXPECT_EQ(other.GetMessageWindowsState(), 0);
}

TEST_F(LayerManager, LayerNumbersReduceModulo128ButCreateAcceptsOnly0To127) {
  EXPECT_TRUE(layers_->CreateLayer(2, 10, 10));
  // 130 reduces to 2, so both lookups must return the same surface. CreateLayer does not reduce:
  // 130 has to be refused below and not replace layer 2.
  EXPECT_EQ(layers_->Layer(130), layers_->Layer(2));
  EXPECT_EQ(layers_->Layer(-1), nullptr);
  EXPECT_FALSE(layers_->CreateLayer(130, 10, 10));
  EXPECT_FALSE(layers_->CreateLayer(-1, 10, 10));
  // Width or height of 0 or less only deletes, and succeeds.
  EXPECT_TRUE(layers_->CreateLayer(5, 20, 20));
  EXPECT_TRUE(layers_->CreateLayer(5, 0, 100));
  EXPECT_EQ(layers_->Layer(5), nullptr);
  // Layer 5 is already gone here, so deleting an absent layer counts as success too.
  EXPECT_TRUE(layers_->CreateLayer(5, 100, -3));
  // A layer too large to make fails and is left absent.
  EXPECT_FALSE(layers_->CreateLayer(6, 100000, 100000));
  EXPECT_EQ(layers_->Layer(6), nullptr);
  // A new layer is black and, by the mask rule, transparent.
  ASSERT_TRUE(layers_->CreateLayer(7, 3, 2));
  // (2, 1) is the last pixel of the 3x2 layer; a set mask bit means transparent.
  EXPECT_TRUE(MaskBit(*layers_->Layer(7), 2, 1));
}

TEST_F(LayerManager, LoadingIntoLayersFollowsTheirSizes) {
  archive_.Put("BG640", [] { return PatternSurface(640, 480, 1); });
  archive_.Put("SMALL", [] { return PatternSurface(30, 20, 2); });
  // Into an absent layer: quiet, and the picture becomes the layer as it is.
  ASSERT_TRUE(layers_->LoadLayerImage(3, "SMALL"));
  EXPECT_TRUE(archive_.loads.back().quiet);
  EXPECT_EQ(layers_->Layer(3)->m_width, 30);
  // A missing picture: quiet into an absent layer, reported into an existing one.
  EXPECT_FALSE(layers_->LoadLayerImage(4, "NONE"));
  EXPECT_TRUE(archive_.loads.back().quiet);
  EXPECT_FALSE(layers_->LoadLayerImage(3, "NONE"));
  EXPECT_FALSE(archive_.loads.back().quiet);
  EXPECT_EQ(layers_->Layer(3)->m_width, 30);  // kept
  // A 640x480 picture into an 800x600 layer: 800x600, the picture at the top
  // left, black and opaque elsewhere, the old content gone.
  ASSERT_TRUE(layers_->CreateLayer(8, 800, 600));
  // A visible grey, so that any old content left outside the loaded picture would show up as
  // 0x090909 and fail the black checks below.
  layers_->FillLayer(8, 9, 9, 9);
  ASSERT_TRUE(layers_->LoadLayerImage(8, "BG640"));
  const CSurface* l = layers_->Layer(8);
  ASSERT_EQ(l->m_width, 800);
  ASSERT_EQ(l->m_height, 600);
  auto want = PatternSurface(640, 480, 1);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {100, 200}}) EXPECT_EQ(PixelAt(*l, x, y), PixelAt(*want, x, y));
  // The first column right of the picture, the far corner of the layer and the first row below the
  // picture.
  for (auto [x, y] : {std::pair{640, 0}, {799, 599}, {0, 480}}) {
    EXPECT_EQ(PixelAt(*l, x, y) & 0xFFFFFF, 0u);
    // Opaque black, unlike the black of a newly created layer, whose mask bit is set.
    EXPECT_FALSE(MaskBit(*l, x, y));
  }
  // A layer no larger than the picture is replaced by it.
  ASSERT_TRUE(layers_->LoadLayerImage(3, "BG640"));
  EXPECT_EQ(layers_->Layer(3)->m_width, 640);
  // An 8-bit layer is deleted first (the load is then quiet).
  uint8_t colours[1024] = {};
  auto indexed = std::make_unique<CSurface>();
  // At 700x700 this layer is larger than SMALL, so the size rule alone would have kept it 700
  // wide. The width of 30 below shows that it was removed before the sizes were compared.
  ASSERT_TRUE(indexed->Create8(700, 700, colours));
  layers_->SetLayer(9, std::move(indexed));
  ASSERT_TRUE(layers_->LoadLayerImage(9, "SMALL"));
  EXPECT_TRUE(archive_.loads.back().quiet);
  EXPECT_EQ(layers_->Layer(9)->m_width, 30);
}

TEST_F(LayerManager, ShowingAndHidingPaintTheWindow) {
  ASSERT_TRUE(layers_->CreateLayer(1, 800, 600));
  layers_->SetLayer(1, PatternSurface(800, 600, 7));
  // Drops the repaints made during setup, so the counts below start from zero.
  host_.repaints.clear();
  layers_->ShowLayer(1, 100, 50);
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_TRUE(SameRect(host_.repaints[0], plat::kScreenRect));
  const CSurface& l = *layers_->Layer(1);
  // The position names the layer point shown at the window's top left: window (639, 479) shows
  // layer (739, 529), which still lies inside 800x600.
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}, {17, 401}})
    ASSERT_EQ(FramePixel(x, y), PixelAt(l, x + 100, y + 50) & 0xFFFFFF) << x << "," << y;
  // The same layer and position again: nothing.
  layers_->ShowLayer(1, 100, 50);
  EXPECT_EQ(host_.repaints.size(), 1u);
  // An 8-bit or absent layer is not shown.
  uint8_t colours[1024] = {};
  auto indexed = std::make_unique<CSurface>();
  ASSERT_TRUE(indexed->Create8(640, 480, colours));
  layers_->SetLayer(10, std::move(indexed));
  layers_->ShowLayer(10, 0, 0);
  layers_->ShowLayer(11, 0, 0);
  // 128 would reduce to layer 0, which exists and could be shown. That the visible layer stays 1
  // proves that ShowLayer does not wrap its number.
  layers_->ShowLayer(128, 0, 0);
  EXPECT_EQ(layers_->VisibleLayer(), 1);
  EXPECT_EQ(host_.repaints.size(), 1u);
  layers_->HideScreen();
  EXPECT_FALSE(layers_->IsScreenVisible());
  EXPECT_EQ(FramePixel(320, 240), 0u);
  EXPECT_EQ(host_.repaints.size(), 2u);
  // Hiding a screen that is already hidden asks for no further repaint.
  layers_->HideScreen();
  EXPECT_EQ(host_.repaints.size(), 2u);
}

// One scenario: layers set up, one operation, the expected pixels computed
// from the inputs, and the repaint the operation must ask for.
struct Scenario {
  const char* what;
  std::function<void(CLayerManager&)> run;
  int32_t layer;  // the layer whose pixels are checked
  // Gives the expected pixel at (x, y) of the checked layer. `src` is a fresh copy of layer 2's
  // pattern and `before` a copy of the checked layer as it was, so neither is touched by the
  // operation.
  std::function<uint32_t(int32_t x, int32_t y, const CSurface& src, const CSurface& before)> expect;
  plat::Rect repaint;  // empty: none
};

// Leaves out the fourth byte, so the table compares colours and not mask or alpha content.
uint32_t Rgb(uint32_t v) { return v & 0xFFFFFF; }
// Shifts the two products separately, so each loses its own fraction. White over white at weight
// 128 gives 127 + 126 = 253, not 255. The fourth byte is the destination's.
uint32_t Blend(uint32_t s, uint32_t d, int32_t a) {
  uint32_t out = d & 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    int32_t sv = (s >> (8 * c)) & 255, dv = (d >> (8 * c)) & 255;
    out |= static_cast<uint32_t>(std::min(255, ((sv * a) >> 8) + ((dv * (255 - a)) >> 8))) << (8 * c);
  }
  return out;
}
// Right and bottom edges are outside: for a left edge of 30 and a width of 20, x = 49 is in and x
// = 50 is not.
bool In(int32_t x, int32_t y, int32_t l, int32_t t, int32_t w, int32_t h) {
  return x >= l && y >= t && x < l + w && y < t + h;
}

TEST_F(LayerManager, MovesCopiesFillsAndBlendsTable) {
  // Layer 2 (source, 64x48 pattern) onto layer 0 (visible, pattern), with
  // layer 0 shown from (0, 0).
  const Scenario scenarios[] = {
      {"copy with offset",
       [](CLayerManager& m) { m.CopyLayerRect(2, 4, 5, 20, 10, 0, 30, 40); },
       0,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         // Target (30, 40) takes source (4, 5), and the last one, (49, 49), takes (23, 14).
         return In(x, y, 30, 40, 20, 10) ? PixelAt(s, x - 30 + 4, y - 40 + 5) : PixelAt(b, x, y);
       },
       {30, 40, 50, 50}},
      {"copy clipped at the layer's right edge",
       [](CLayerManager& m) { m.CopyLayerRect(2, 0, 0, 64, 48, 0, 620, 470); },
       0,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         // From (620, 470) only 640 - 620 = 20 columns and 480 - 470 = 10 rows remain, and the
         // repaint must be cut to the same size.
         return In(x, y, 620, 470, 20, 10) ? PixelAt(s, x - 620, y - 470) : PixelAt(b, x, y);
       },
       {620, 470, 640, 480}},
      {"copy to a layer not shown",
       [](CLayerManager& m) { m.CopyLayerRect(2, 0, 0, 8, 8, 3, 0, 0); },
       3,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         // Layer 3 is changed although layer 0 is the one shown, so the pixels differ but no
         // repaint may be asked for.
         return In(x, y, 0, 0, 8, 8) ? PixelAt(s, x, y) : PixelAt(b, x, y);
       },
       {}},
      {"fill a rectangle",
       [](CLayerManager& m) { m.FillLayerRect(0, 10, 20, 30, 5, 6, 7, 8, false); },
       0,
       [](int32_t x, int32_t y, const CSurface&, const CSurface& b) {
         // The arguments 10, 20, 30 are red, green and blue; red ends up in the third byte, giving
         // 0x0A141E.
         return In(x, y, 5, 6, 7, 8) ? 0x0A141Eu : PixelAt(b, x, y);
       },
       {5, 6, 12, 14}},
      {"fill a reversed rectangle (negative sizes)",
       [](CLayerManager& m) { m.FillLayerRect(0, 1, 2, 3, 12, 14, -7, -8, false); },
       0,
       [](int32_t x, int32_t y, const CSurface&, const CSurface& b) {
         // The edges are 12 - 7 = 5 and 14 - 8 = 6, so this is the same rectangle as in the
         // scenario above, given from its far corner.
         return In(x, y, 5, 6, 7, 8) ? 0x010203u : PixelAt(b, x, y);
       },
       {5, 6, 12, 14}},
      {"xor a rectangle",
       [](CLayerManager& m) { m.FillLayerRect(0, 0xFF, 0x0F, 0xF0, 0, 0, 4, 4, true); },
       0,
       [](int32_t x, int32_t y, const CSurface&, const CSurface& b) {
         // Xor works on the old pixel, so the expected value differs from pixel to pixel, unlike a
         // plain fill.
         return In(x, y, 0, 0, 4, 4) ? PixelAt(b, x, y) ^ 0xFF0FF0u : PixelAt(b, x, y);
       },
       {0, 0, 4, 4}},
      {"transparent draw keeps what lies under black source pixels",
       [](CLayerManager& m) { m.DrawLayerRectTransparent(2, 0, 0, 64, 48, 0, 100, 100); },
       0,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         if (!In(x, y, 100, 100, 64, 48)) return PixelAt(b, x, y);
         uint32_t v = PixelAt(s, x - 100, y - 100);
         // Transparency is decided by the three colour bytes; a black pixel is skipped whatever
         // its fourth byte holds.
         return Rgb(v) == 0 ? PixelAt(b, x, y) : v;
       },
       {100, 100, 164, 148}},
      {"blend weight 77",
       [](CLayerManager& m) { m.BlendLayerRect(2, 0, 0, 64, 48, 0, 10, 10, 77); },
       0,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         return In(x, y, 10, 10, 64, 48) ? Blend(PixelAt(s, x - 10, y - 10), PixelAt(b, x, y), 77) : PixelAt(b, x, y);
       },
       {10, 10, 74, 58}},
      {"masked blend of a mask-mode source skips its transparent pixels",
       [](CLayerManager& m) { m.BlendLayerRectMasked(2, 0, 0, 64, 48, 0, 10, 10, 200); },
       0,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         // Here the mask bit decides, not the colour. The bit is read from the fresh copy, which
         // carries the same mask as layer 2.
         if (!In(x, y, 10, 10, 64, 48) || MaskBit(s, x - 10, y - 10)) return PixelAt(b, x, y);
         return Blend(PixelAt(s, x - 10, y - 10), PixelAt(b, x, y), 200);
       },
       {10, 10, 74, 58}},
      {"blend onto itself reads the source before writing",
       [](CLayerManager& m) { m.BlendLayerRect(0, 0, 0, 64, 48, 0, 3, 2, 128); },
       0,
       [](int32_t x, int32_t y, const CSurface&, const CSurface& b) {
         // Source and target overlap, shifted by (3, 2). A loop working in place would blend (3,
         // 2) first and later read that result as the source of (6, 4); taking everything from
         // `before` would expose this.
         return In(x, y, 3, 2, 64, 48) ? Blend(PixelAt(b, x - 3, y - 2), PixelAt(b, x, y), 128) : PixelAt(b, x, y);
       },
       {3, 2, 67, 50}},
      {"blend of an absent layer does nothing",
       [](CLayerManager& m) { m.BlendLayerRect(99, 0, 0, 9, 9, 0, 0, 0, 9); },
       0,
       [](int32_t x, int32_t y, const CSurface&, const CSurface& b) { return PixelAt(b, x, y); },
       {}},
      {"blend with a layer number above 127 does nothing",
       [](CLayerManager& m) { m.BlendLayerRect(130, 0, 0, 9, 9, 0, 0, 0, 9); },
       0,
       [](int32_t x, int32_t y, const CSurface&, const CSurface& b) { return PixelAt(b, x, y); },
       {}},
      {"stretch mode 2 does nothing",
       [](CLayerManager& m) {
         // The refusal is told by the answer alone: the layer must stay as it was and no repaint
         // may follow.
         EXPECT_FALSE(m.StretchLayerRect(2, 2, {0, 0, 64, 48}, 0, {0, 0, 128, 96}));
       },
       0,
       [](int32_t x, int32_t y, const CSurface&, const CSurface& b) { return PixelAt(b, x, y); },
       {}},
      {"stretch mode 0 at equal size is a copy",
       [](CLayerManager& m) {
         // The target runs from 7 to 71 and from 9 to 57, which is 64x48 like the source, so no
         // scaling takes place.
         EXPECT_TRUE(m.StretchLayerRect(0, 2, {0, 0, 64, 48}, 0, {7, 9, 71, 57}));
       },
       0,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         return In(x, y, 7, 9, 64, 48) ? PixelAt(s, x - 7, y - 9) : PixelAt(b, x, y);
       },
       {7, 9, 71, 57}},
      {"stretch mode 1 doubles and draws transparently",
       [](CLayerManager& m) {
         EXPECT_TRUE(m.StretchLayerRect(1, 2, {0, 0, 64, 48}, 0, {0, 0, 128, 96}));
       },
       0,
       [](int32_t x, int32_t y, const CSurface& s, const CSurface& b) {
         if (!In(x, y, 0, 0, 128, 96)) return PixelAt(b, x, y);
         // Each source pixel covers a 2x2 block: target (5, 3) reads source (2, 1).
         uint32_t v = PixelAt(s, x / 2, y / 2);
         return Rgb(v) == 0 ? PixelAt(b, x, y) : Rgb(v);
       },
       {0, 0, 128, 96}},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.what);
    // All three layers are made anew for each scenario, since the one before has written into
    // them.
    layers_->SetLayer(0, PatternSurface(640, 480, 11));
    layers_->SetLayer(2, PatternSurface(64, 48, 12));
    layers_->SetLayer(3, PatternSurface(32, 32, 13));
    layers_->ShowLayer(0, 0, 0);
    layers_->ShowLayer(0, 0, 1);  // shown anew (the same position would do nothing)
    layers_->ShowLayer(0, 0, 0);
    // Cleared after the layer is shown, so the list holds just what the operation asks for.
    host_.repaints.clear();
    // The start values must match the ones given to SetLayer above: 11 for layer 0 and 13 for
    // layer 3.
    auto before =
        PatternSurface(layers_->Layer(sc.layer)->m_width, layers_->Layer(sc.layer)->m_height, sc.layer == 0 ? 11 : 13);
    auto src = PatternSurface(64, 48, 12);
    sc.run(*layers_);
    const CSurface& after = *layers_->Layer(sc.layer);
    // The whole layer is compared, so a write outside the expected rectangle fails as well.
    for (int32_t y = 0; y < after.m_height; ++y)
      for (int32_t x = 0; x < after.m_width; ++x)
        ASSERT_EQ(Rgb(PixelAt(after, x, y)), Rgb(sc.expect(x, y, *src, *before))) << x << "," << y;
    if (sc.repaint.Empty()) {
      EXPECT_TRUE(host_.repaints.empty());
    } else {
      // Exactly one repaint: the same area split into several requests would fail. Layer 0 is
      // shown from (0, 0), so layer and window coordinates agree here.
      ASSERT_EQ(host_.repaints.size(), 1u);
      EXPECT_TRUE(SameRect(host_.repaints[0], sc.repaint));
      // The repaint reached the window: the frame shows the layer.
      for (int32_t y = sc.repaint.top; y < sc.repaint.bottom; ++y)
        for (int32_t x = sc.repaint.left; x < sc.repaint.right; ++x)
          ASSERT_EQ(FramePixel(x, y), Rgb(PixelAt(after, x, y))) << x << "," << y;
    }
  }
}

TEST_F(LayerManager, ConstantBlendOfWhiteOverBlackAtHalfWeightIs127) {
  ASSERT_TRUE(layers_->CreateLayer(2, 4, 4));
  layers_->FillLayer(2, 255, 255, 255);
  layers_->FillLayer(0, 0, 0, 0);
  layers_->BlendLayerRect(2, 0, 0, 4, 4, 0, 0, 0, 128);
  // 255 * 128 = 32640, and shifted right by 8 that is 127, or 0x7F; the black target adds nothing.
  EXPECT_EQ(Rgb(PixelAt(*layers_->Layer(0), 3, 3)), 0x7F7F7Fu);
}

// An alpha-mode source blends with e = alpha x weight / 255: pixels with e = 0
// are left, others get (s e + d (255 - e)) >> 8 and a fourth byte of 0. The
// plain and SIMD kernels give the same layer.
TEST_F(LayerManager, MaskedBlendOfAnAlphaSourceUsesTheEffectiveWeight) {
  for (SimdLevel level : {SimdLevel::kPlain, BestSimdLevel()}) {
    UsePixelKernels(level);
    auto src = PatternSurface(37, 21, 5, 1);
    // The plane is filled without row padding, so the alpha of (x, y) lies at y * 37 + x, as the
    // check below reads it.
    ASSERT_TRUE(src->AllocAlphaPlane(37, 21, true));
    // The cast wraps, which spreads the values over the full byte range: pixel 20 gets 260 - 256 =
    // 4. Zeros occur as well, at pixels 0 and 256.
    for (int32_t i = 0; i < 37 * 21; ++i) src->m_alphaPlane[i] = static_cast<uint8_t>(i * 13);
    layers_->SetLayer(2, std::move(src));
    layers_->SetLayer(0, PatternSurface(640, 480, 3));
    auto before = PatternSurface(640, 480, 3);
    const CSurface& s = *layers_->Layer(2);
    // All 37 columns fit, since 600 + 37 is below 640, but just 10 of the 21 rows do.
    layers_->BlendLayerRectMasked(2, 0, 0, 37, 21, 0, 600, 470, 180);
    const CSurface& d = *layers_->Layer(0);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        uint32_t want = PixelAt(*before, x, y);
        if (In(x, y, 600, 470, 37, 10)) {
          // Whole-number division: alpha 13 gives 13 * 180 / 255 = 9, while alpha 1 gives 0, so
          // such a pixel is left alone although its alpha is not zero.
          int32_t e = s.m_alphaPlane[(y - 470) * 37 + (x - 600)] * 180 / 255;
          if (e > 0) {
            uint32_t sv = PixelAt(s, x - 600, y - 470), out = 0;
            // Here the products are added before the one shift, unlike in Blend: white over white
            // at e = 128 gives 254 and not 253.
            for (int c = 0; c < 3; ++c)
              out |= (((((sv >> (8 * c)) & 255) * e) + (((want >> (8 * c)) & 255) * (255 - e))) >> 8) << (8 * c);
            want = out;
          }
        }
        // Compared without Rgb, so the fourth byte counts too: 0 where a pixel was blended, the
        // old value where it was left.
        ASSERT_EQ(PixelAt(d, x, y), want) << x << "," << y;
      }
    // Without an alpha plane an alpha-mode source is not blended.
    layers_->SetLayer(2, MakeSurface(8, 8, 1));
    layers_->BlendLayerRectMasked(2, 0, 0, 8, 8, 0, 0, 0, 100);
    EXPECT_EQ(PixelAt(*layers_->Layer(0), 0, 0), PixelAt(*before, 0, 0));
  }
  // Later tests in the same process expect the plain kernels.
  UsePixelKernels(SimdLevel::kPlain);
}

TEST_F(LayerManager, BlitToLayerAnswersWhatWasWrittenOnScreen) {
  auto src = PatternSurface(10, 10, 4);
  layers_->ShowLayer(0, 0, 0);
  plat::Rect r = layers_->BlitToLayer(0, {5, 5}, *src, {0, 0, 10, 10});
  EXPECT_TRUE(SameRect(r, {5, 5, 15, 15}));
  r = layers_->BlitToLayer(1, {5, 5}, *src, {0, 0, 10, 10});
  // Written, but layer 1 is not shown, so nothing changed on screen and the answer is empty.
  EXPECT_TRUE(r.Empty());
  r = layers_->BlitToLayer(50, {5, 5}, *src, {0, 0, 10, 10});
  // An absent layer is told apart from a hidden one by -1 in all four edges.
  EXPECT_TRUE(SameRect(r, {-1, -1, -1, -1}));
  // Confirms that the second call did write despite its empty answer: layer (7, 7) is source (2,
  // 2) after the shift by 5.
  EXPECT_EQ(PixelAt(*layers_->Layer(1), 7, 7), PixelAt(*src, 2, 2));
}

TEST_F(LayerManager, RepaintsAreMovedByTheVisiblePositionAndClipped) {
  layers_->SetLayer(4, PatternSurface(1000, 800, 9));
  layers_->ShowLayer(4, 200, 100);
  host_.repaints.clear();
  layers_->FillLayerRect(4, 1, 1, 1, 190, 90, 20, 20, false);
  ASSERT_EQ(host_.repaints.size(), 1u);
  // 190 - 200 and 90 - 100 put the corner at (-10, -10); the 20x20 rectangle ends at (10, 10), and
  // the part left of and above the window is cut away.
  EXPECT_TRUE(SameRect(host_.repaints[0], {0, 0, 10, 10}));
  // Entirely off screen: no repaint.
  layers_->FillLayerRect(4, 1, 1, 1, 900, 700, 20, 20, false);
  EXPECT_EQ(host_.repaints.size(), 1u);
}

TEST_F(LayerManager, MessageWindowsAreComposedOverTheScreenButNotIntoTheLayer) {
  layers_->SetLayer(0, PatternSurface(640, 480, 21));
  // Has to be set before ShowLayer, whose repaint draws the marker into the frame.
  windows_->marker = {100, 100, 140, 120};
  layers_->ShowLayer(0, 0, 0);
  EXPECT_EQ(FramePixel(120, 110), 0xFF0000u);  // the marker's red
  EXPECT_NE(Rgb(PixelAt(*layers_->Layer(0), 120, 110)), 0xFF0000u);
  EXPECT_EQ(FramePixel(99, 110), Rgb(PixelAt(*layers_->Layer(0), 99, 110)));
  // A partial repaint composes only its rectangle, with the windows at their place.
  layers_->FillLayerRect(0, 0, 0, 255, 130, 110, 30, 30, false);
  EXPECT_EQ(FramePixel(135, 115), 0xFF0000u);
  EXPECT_EQ(FramePixel(150, 130), 0x0000FFu);
  // The capture holds the windows as well.
  std::unique_ptr<CSurface> shot = layers_->CaptureScreen();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(Rgb(PixelAt(*shot, 120, 110)), 0xFF0000u);
  EXPECT_EQ(Rgb(PixelAt(*shot, 150, 130)), 0x0000FFu);
  // While a transition runs the screen surface goes straight to the window.
  layers_->m_transitionRunning = 1;
  layers_->Repaint(plat::kScreenRect);
  EXPECT_EQ(FramePixel(120, 110), Rgb(PixelAt(*layers_->Layer(0), 120, 110)));
  layers_->m_transitionRunning = 0;
  // The forwarders.
  windows_->state = 2;
  windows_->click_wait = true;
  EXPECT_EQ(layers_->GetMessageWindowsState(), 2);
  EXPECT_TRUE(layers_->IsMessageWindowWaitingForClick());
  layers_->HideAllMessageWindows(true);
  EXPECT_TRUE(windows_->hidden);
  layers_->UpdateMessageWindows();
  EXPECT_EQ(windows_->updates, 1);
}

TEST_F(LayerManager, APlayingAnimationIsShownInsteadOfTheVisibleLayer) {
  auto player = std::make_unique<testing::FrameStandIn>();
  // The manager takes over the player, so the test keeps a plain pointer to steer it afterwards.
  testing::FrameStandIn* gsf = player.get();
  gsf->frame = PatternSurface(640, 480, 31);
  gsf->number = 7;
  layers_->SetFramePlayer(std::move(player));
  layers_->SetLayer(0, PatternSurface(640, 480, 32));
  windows_->marker = {0, 0, 10, 10};
  layers_->ShowLayer(0, 0, 0);
  EXPECT_EQ(FramePixel(300, 300), Rgb(PixelAt(*layers_->Layer(0), 300, 300)));
  EXPECT_EQ(layers_->GetGsfFrameNumber(), 0);
  gsf->playing = true;
  EXPECT_TRUE(layers_->IsGsfPlaying());
  // Setting the flag causes no paint by itself, so the test asks for one.
  layers_->Repaint(plat::kScreenRect);
  EXPECT_EQ(FramePixel(300, 300), Rgb(PixelAt(*gsf->frame, 300, 300)));
  EXPECT_EQ(FramePixel(5, 5), 0xFF0000u);  // the windows over the frame
  EXPECT_EQ(layers_->GetScreenSurface(), gsf->frame.get());
  EXPECT_EQ(layers_->GetGsfFrameNumber(), 7);
}

TEST_F(LayerManager, DrawScreenRectCopiesWhatTheScreenShowsWithoutTheWindows) {
  layers_->SetLayer(5, PatternSurface(700, 500, 41));
  // The marker covers the whole screen: had the windows been drawn into the copy, every pixel
  // checked below would be red.
  windows_->marker = {0, 0, 640, 480};
  CSurface target;
  ASSERT_TRUE(target.Create(50, 40, 0));
  DrawContext dc{target.ColorPlane(), DrawContext::Kind::kColor32};
  // Hidden: black.
  target.Fill(9, 9, 9);
  layers_->DrawScreenRect(10, 10, 30, 30, dc, 5, 5);
  EXPECT_EQ(Rgb(PixelAt(target, 5, 5)), 0u);
  // One pixel up and left of the target position, so it must keep the fill from before the call.
  EXPECT_EQ(Rgb(PixelAt(target, 4, 4)), 0x090909u);
  layers_->ShowLayer(5, 30, 20);
  // Screen (10, 10) lands on target (5, 5). With the layer shown from (30, 20), that screen pixel
  // is layer (40, 30).
  layers_->DrawScreenRect(10, 10, 30, 30, dc, 5, 5);
  for (auto [x, y] : {std::pair{0, 0}, {19, 19}, {7, 3}})
    EXPECT_EQ(PixelAt(target, 5 + x, 5 + y), PixelAt(*layers_->Layer(5), 40 + x, 30 + y));
}

TEST_F(LayerManager, PaintingWhileHiddenOrWithoutAScreenIsBlack) {
  layers_->SetLayer(0, PatternSurface(640, 480, 51));
  layers_->ShowLayer(0, 0, 0);
  EXPECT_NE(FramePixel(10, 10), 0u);
  layers_->SetLayer(0, nullptr);
  // Painted by hand after SetLayer; further down, CreateLayer is expected to bring about the
  // repaint on its own.
  layers_->Paint(engine_.platform()->window(), nullptr);
  EXPECT_EQ(FramePixel(10, 10), 0u);
  // Deleting the visible layer through CreateLayer repaints it black too.
  layers_->SetLayer(0, PatternSurface(640, 480, 51));
  layers_->Paint(engine_.platform()->window(), nullptr);
  EXPECT_TRUE(layers_->CreateLayer(0, 0, 0));
  EXPECT_EQ(FramePixel(10, 10), 0u);
}

// The thumbnail is the area average of the 640x480 screen onto 96x72 (one
// thumbnail pixel covers 6 2/3 source pixels each way), checked against an
// independent floating-point average.
TEST_F(LayerManager, ThumbnailIsTheReducedScreen) {
  // Filled with a value other than black, so that bytes the call leaves unwritten would spoil the
  // count of zeros. The size is 96 * 72 * 3 = 20736.
  std::vector<uint8_t> thumb(layers_->ThumbnailBytes(), 0xEE);
  ASSERT_EQ(thumb.size(), 20736u);
  layers_->MakeThumbnail(thumb.data(), -1);
  EXPECT_EQ(std::count(thumb.begin(), thumb.end(), 0), 20736);  // hidden: black

  auto pic = MakeSurface(640, 480);
  // Blue rises across and green rises downwards, while red runs along the diagonal and drops from
  // 255 to 0 again and again, which puts hard edges inside the averaged areas.
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      SetPixel(*pic, x, y, static_cast<uint32_t>((x * 255 / 639) | ((y * 255 / 479) << 8) | (((x + y) % 256) << 16)));
  layers_->SetLayer(0, std::move(pic));
  layers_->ShowLayer(0, 0, 0);
  layers_->MakeThumbnail(thumb.data(), -1);
  const CSurface& src = *layers_->Layer(0);
  int32_t worst = 0;
  for (int32_t ty = 0; ty < 72; ++ty)
    for (int32_t tx = 0; tx < 96; ++tx)
      for (int c = 0; c < 3; ++c) {
        // Bounds of the source area in fractions of a pixel: for tx = 1, x runs from 6.67 to
        // 13.33.
        double x0 = tx * 640.0 / 96, x1 = (tx + 1) * 640.0 / 96, y0 = ty * 480.0 / 72, y1 = (ty + 1) * 480.0 / 72;
        double sum = 0, area = 0;
        for (int32_t y = static_cast<int32_t>(y0); y < std::ceil(y1); ++y)
          for (int32_t x = static_cast<int32_t>(x0); x < std::ceil(x1); ++x) {
            // The covered part of a source pixel is its weight: for tx = 0, pixels 0 to 5 count
            // fully and pixel 6 counts 0.67.
            double wx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
            sum += wx * wy * ((PixelAt(src, x, y) >> (8 * c)) & 255);
            area += wx * wy;
          }
        int32_t want = static_cast<int32_t>(std::lround(sum / area));
        int32_t got = thumb[(static_cast<size_t>(ty) * 96 + tx) * 3 + c];
        worst = std::max(worst, std::abs(got - want));
      }
  // Leaves room for rounding; the largest difference over all pixels and channels is what counts.
  EXPECT_LE(worst, 2);
  // A given layer that is absent gives black as well.
  layers_->MakeThumbnail(thumb.data(), 77);
  EXPECT_EQ(std::count(thumb.begin(), thumb.end(), 0), 20736);
}

// A save file whose records hold a byte pattern and which notes the last slot and offset asked
// for. Lowering `available` makes reads fall short.
class SlotThumbnails final : public fixtures::SpeedSaveFile {
 public:
  SlotThumbnails() { speed = 100; }
  size_t ReadSlotRecord(int32_t slot, uint32_t offset, void* out, size_t n) override {
    last_slot = slot;
    last_offset = offset;
    size_t k = std::min(n, available);
    // 251 does not divide the 288 bytes of a thumbnail row, so neighbouring rows differ and a
    // picture shifted by a row would be noticed.
    for (size_t i = 0; i < k; ++i) static_cast<uint8_t*>(out)[i] = static_cast<uint8_t>(i % 251);
    return k;
  }
  size_t available = 20736;
  int32_t last_slot = -1;
  uint32_t last_offset = 0;
};

TEST_F(LayerManager, StoredThumbnailsAreDrawnIntoALayer) {
  SlotThumbnails save;
  layers_->Connect(LayerLinks{&archive_, nullptr, &save});
  ASSERT_TRUE(layers_->CreateLayer(6, 200, 100));
  host_.repaints.clear();
  ASSERT_TRUE(layers_->DrawSaveThumbnail(12, 6, 10, 20));
  EXPECT_EQ(save.last_slot, 12);
  EXPECT_EQ(save.last_offset, 56u);
  const CSurface& l = *layers_->Layer(6);
  for (auto [x, y] : {std::pair{0, 0}, {95, 71}, {40, 30}}) {
    // Three bytes make a pixel, the lowest byte first. For (95, 71) i is 20733, so its three bytes
    // are the last of the 20736.
    size_t i = (static_cast<size_t>(y) * 96 + x) * 3;
    uint32_t want = (i % 251) | (((i + 1) % 251) << 8) | (((i + 2) % 251) << 16);
    EXPECT_EQ(Rgb(PixelAt(l, 10 + x, 20 + y)), want) << x << "," << y;
  }
  // Layer 6 is not the visible one.
  EXPECT_TRUE(host_.repaints.empty());
  // A short read keeps the picture black; an absent layer fails.
  save.available = 100;
  layers_->FillLayer(6, 9, 9, 9);
  ASSERT_TRUE(layers_->DrawSaveThumbnail(3, 6, 0, 0));
  // The 100 bytes delivered would have made this pixel 0x020100, so black shows that a partial
  // picture is dropped as a whole.
  EXPECT_EQ(Rgb(PixelAt(l, 0, 0)), 0u);
  // The first column right of the 96-pixel picture keeps the fill.
  EXPECT_EQ(Rgb(PixelAt(l, 96, 0)), 0x090909u);
  EXPECT_FALSE(layers_->DrawSaveThumbnail(3, 60, 0, 0));
  // Without a save file, and for slots out of range: black, no read.
  save.last_slot = -1;
  EXPECT_TRUE(layers_->DrawSaveThumbnail(50, 6, 0, 0));
  // Still the value set above, so slot 50 was turned down before the save file was asked.
  EXPECT_EQ(save.last_slot, -1);
  // Connecting with the archive alone takes the save file away again.
  layers_->Connect(LayerLinks{&archive_});
  EXPECT_TRUE(layers_->DrawSaveThumbnail(1, 6, 0, 0));
}

TEST_F(LayerManager, ResetModeClearsWhatItNames) {
  struct Case {
    uint8_t what;
    // The values expected after the call, starting from mode 3 with scroll and shake on: 1 clears
    // the mode alone, 2 the mode and the scroll, 3 the mode and the shake, 255 all three, and 7
    // leaves everything as it is.
    uint8_t mode, scroll, shake;
  } cases[] = {{1, 0, 1, 1}, {2, 0, 0, 1}, {3, 0, 1, 0}, {255, 0, 0, 0}, {7, 3, 1, 1}};
  for (const Case& c : cases) {
    // Everything is switched on again for each case, so a value cleared by the case before cannot
    // pass for a result of this one.
    layers_->m_mode = 3;
    layers_->m_scrollViewOn = 1;
    layers_->m_shake.on = 1;
    layers_->ResetMode(c.what);
    EXPECT_EQ(layers_->m_mode, c.mode) << int(c.what);
    EXPECT_EQ(layers_->m_scrollViewOn, c.scroll) << int(c.what);
    EXPECT_EQ(layers_->m_shake.on, c.shake) << int(c.what);
  }
  // The last case clears nothing, so both flags are still on here and are put back by hand.
  layers_->m_scrollViewOn = 0;
  layers_->m_shake.on = 0;
}

}  // namespace
}  // namespace engine
