// The transition effects and the fades as the script sees them: each runs
// to its end and leaves its final picture in the screen surface.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/layer_manager.h"
#include "layer_fixture.h"

namespace engine {
namespace {

using testing::LayerFixture;
using testing::PatternSurface;
using testing::PixelAt;

uint32_t Rgb(uint32_t v) { return v & 0xFFFFFF; }

class Transitions : public LayerFixture {
 protected:
  // Layer 0 shown with one pattern, layer 2 holding another.
  void Scene(bool indexed_source = false) {
    layers_->SetLayer(0, PatternSurface(640, 480, 61));
    if (indexed_source) {
      uint8_t colours[1024];
      for (int i = 0; i < 1024; ++i) colours[i] = static_cast<uint8_t>(i * 7 + 3);
      auto s = std::make_unique<CSurface>();
      ASSERT_TRUE(s->Create8(200, 150, colours));
      for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) s->ColorPlane().Row(y)[x] = static_cast<uint8_t>(x * 3 + y);
      layers_->SetLayer(2, std::move(s));
    } else {
      layers_->SetLayer(2, PatternSurface(200, 150, 62));
    }
    layers_->ShowLayer(0, 0, 0);
    layers_->ShowLayer(0, 0, 1);
    layers_->ShowLayer(0, 0, 0);
  }
  // The source pixel as the screen shows it (8-bit through its colour table).
  uint32_t SourcePixel(int32_t x, int32_t y) {
    const CSurface& s = *layers_->Layer(2);
    if (s.m_bitsPerPixel == 32) return Rgb(PixelAt(s, x, y));
    const uint8_t* e = s.ColorTable() + s.ColorPlane().Row(y)[x] * 4;
    return e[0] | (e[1] << 8) | (e[2] << 16);
  }
};

enum class Final { kSource, kBlack, kUnchanged };

Final FinalOf(int32_t effect) {
  if (effect == 10 || effect == 12) return Final::kBlack;
  if (effect < 0 || (effect >= 18 && effect <= 21) || effect > 27) return Final::kUnchanged;
  return Final::kSource;
}

// Every effect number, with an 8-bit and a 32-bit source, inside the screen
// and clipped at its edge: the screen surface ends with the source
// rectangle, black, or as it was; the window shows the screen surface.
TEST_F(Transitions, EveryEffectEndsWithItsFinalPicture) {
  struct Place {
    int32_t sx, sy, w, h, dx, dy;
  } places[] = {{10, 20, 100, 60, 300, 200}, {0, 0, 200, 150, 560, 420}};
  for (bool indexed : {false, true})
    for (const Place& pl : places)
      for (int32_t effect = -1; effect <= 30; ++effect) {
        SCOPED_TRACE(::testing::Message()
                     << "effect " << effect << (indexed ? " 8-bit" : " 32-bit") << " at " << pl.dx << "," << pl.dy);
        Scene(indexed);
        auto before = PatternSurface(640, 480, 61);
        layers_->RunTransition(2, pl.sx, pl.sy, pl.w, pl.h, pl.dx, pl.dy, 300, 8, 2, 1, 5, effect);
        const CSurface& screen = *layers_->Layer(0);
        const int32_t w = std::min(pl.w, 640 - pl.dx), h = std::min(pl.h, 480 - pl.dy);
        for (int32_t y = 0; y < 480; y += 3)
          for (int32_t x = 0; x < 640; x += 3) {
            uint32_t want = Rgb(PixelAt(*before, x, y));
            bool inside = x >= pl.dx && y >= pl.dy && x < pl.dx + w && y < pl.dy + h;
            if (inside && FinalOf(effect) == Final::kSource) want = SourcePixel(pl.sx + x - pl.dx, pl.sy + y - pl.dy);
            if (inside && FinalOf(effect) == Final::kBlack) want = 0;
            ASSERT_EQ(Rgb(PixelAt(screen, x, y)), want) << x << "," << y;
            ASSERT_EQ(FramePixel(x, y), want) << "frame " << x << "," << y;
          }
        EXPECT_EQ(layers_->m_transitionRunning, 0);
        EXPECT_EQ(layers_->m_transitionPicture, nullptr);
      }
}

// Effect 17 with a duration of 0 or less copies into layer 0 at once, even
// when another layer is shown.
TEST_F(Transitions, CrossFadeWithoutDurationCopiesIntoLayerZero) {
  Scene();
  layers_->SetLayer(5, PatternSurface(640, 480, 63));
  layers_->ShowLayer(5, 0, 0);
  auto before5 = PatternSurface(640, 480, 63);
  layers_->RunTransition(2, 0, 0, 50, 40, 7, 9, 0, 0, 0, 0, 0, 17);
  EXPECT_EQ(Rgb(PixelAt(*layers_->Layer(0), 7, 9)), SourcePixel(0, 0));
  EXPECT_EQ(Rgb(PixelAt(*layers_->Layer(5), 7, 9)), Rgb(PixelAt(*before5, 7, 9)));
}

TEST_F(Transitions, NothingRunsWithoutASourceOrAShownScreen) {
  Scene();
  auto before = PatternSurface(640, 480, 61);
  layers_->RunTransition(77, 0, 0, 50, 40, 0, 0, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 3, 3), PixelAt(*before, 3, 3));
  layers_->HideScreen();
  layers_->RunTransition(2, 0, 0, 50, 40, 0, 0, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 3, 3), PixelAt(*before, 3, 3));
  EXPECT_EQ(FramePixel(3, 3), 0u);
}

TEST_F(Transitions, FadesEndWithTheLayerOrTheColour) {
  Scene();
  // Fade in of layer 1 (black at start) replaced by a pattern.
  layers_->SetLayer(1, PatternSurface(640, 480, 64));
  layers_->FadeIn(500, 1, 255, 255, 255);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 100, 100), PixelAt(*layers_->Layer(1), 100, 100));
  EXPECT_EQ(FramePixel(100, 100), Rgb(PixelAt(*layers_->Layer(1), 100, 100)));
  // Fade out to a colour.
  layers_->FadeIn(500, -1, 10, 20, 30);
  EXPECT_EQ(Rgb(PixelAt(*layers_->Layer(0), 100, 100)), 0x0A141Eu);
  // An absent layer fades in to black (nothing is read from it).
  layers_->FadeIn(500, 90, 255, 255, 255);
  EXPECT_EQ(Rgb(PixelAt(*layers_->Layer(0), 100, 100)), 0u);
}

}  // namespace
}  // namespace engine
