// The scroll view and the shake on the 50 ms tick of the virtual clock.
#include <gtest/gtest.h>

#include "engine/idle_services.h"
#include "engine/keyboard_state.h"
#include "graphics/layer_manager.h"
#include "layer_fixture.h"
#include "platform/keys.h"

namespace engine {
namespace {

using testing::LayerFixture;
using testing::PatternSurface;
using testing::PixelAt;
using testing::WaitCounter;

class ScrollShake : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    layers_->Connect(LayerLinks{&archive_, nullptr, nullptr, &script_});
    layers_->SetLayer(0, PatternSurface(640, 480, 81));
    layers_->SetLayer(3, PatternSurface(640, 960, 82));
    layers_->ShowLayer(0, 0, 0);
  }
  // Runs the 50 ms tick until `ms` have passed or the mode is over.
  int Tick(uint32_t ms) {
    int ticks = 0;
    for (uint32_t t = 0; t < ms && layers_->m_mode != 0; t += 50, ++ticks) {
      engine_.platform()->vclock().Advance(50);
      layers_->UpdateScrollAndShake(Now());
    }
    return ticks;
  }
  // The frame shows layer 3's rows from `top` in the full-screen viewport.
  bool FrameShowsLayerRowsFrom(int32_t top) {
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {300, 200}})
      if (FramePixel(x, y) != (PixelAt(*layers_->Layer(3), x, y + top) & 0xFFFFFF)) return false;
    return true;
  }
  bool Begin(int32_t kind, plat::Point start, plat::Point end, int32_t duration) {
    return layers_->BeginScrollView(kind, 3, plat::Rect{0, 0, 640, 960}, plat::Rect{0, 0, 640, 480}, start, end,
                                    duration);
  }
  WaitCounter script_;
};

TEST_F(ScrollShake, TimedScrollReachesItsEndAndEndsTheWait) {
  ASSERT_TRUE(Begin(0, {0, 0}, {0, 480}, 1000));
  EXPECT_EQ(layers_->m_scroll.delta.x, 0);  // vertical only
  EXPECT_EQ(layers_->m_mode, 2);
  EXPECT_TRUE(FrameShowsLayerRowsFrom(0));
  Tick(500);
  EXPECT_EQ(script_.ended, 0);
  EXPECT_TRUE(FrameShowsLayerRowsFrom(240));  // halfway
  Tick(1000);
  EXPECT_EQ(layers_->m_mode, 0);
  EXPECT_EQ(layers_->m_scrollViewOn, 0);
  EXPECT_EQ(script_.ended, 1);
  // The end view is committed into the screen surface.
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 10, 10), PixelAt(*layers_->Layer(3), 10, 490));
  EXPECT_TRUE(FrameShowsLayerRowsFrom(480));
}

TEST_F(ScrollShake, SetUpPullsPointsBackAndRefusesWhatFits) {
  ASSERT_TRUE(Begin(0, {500, -30}, {0, 5000}, 100));
  EXPECT_EQ(layers_->m_scroll.start.x, 0);
  EXPECT_EQ(layers_->m_scroll.start.y, 0);
  EXPECT_EQ(layers_->m_scroll.end.y, 480);
  layers_->ResetMode(255);
  // A source that fits the viewport: nothing to scroll.
  EXPECT_FALSE(
      layers_->BeginScrollView(0, 3, plat::Rect{0, 0, 640, 480}, plat::Rect{0, 0, 640, 480}, {0, 0}, {0, 0}, 100));
  // An absent layer.
  EXPECT_FALSE(
      layers_->BeginScrollView(0, 40, plat::Rect{0, 0, 640, 960}, plat::Rect{0, 0, 640, 480}, {0, 0}, {0, 480}, 100));
  EXPECT_EQ(layers_->m_scrollViewOn, 0);
}

TEST_F(ScrollShake, ASkipLeavesTheViewWhereItIsAndEndsTheWait) {
  ASSERT_TRUE(Begin(0, {0, 0}, {0, 480}, 1000));
  Tick(250);
  int32_t top = layers_->m_scroll.view.top;
  EXPECT_GT(top, 0);
  Hold(plat::kVkControl, true);
  Tick(50);
  Hold(plat::kVkControl, false);
  EXPECT_EQ(layers_->m_mode, 0);
  EXPECT_EQ(script_.ended, 1);
  EXPECT_LT(layers_->m_scroll.view.top, 480);
  EXPECT_TRUE(FrameShowsLayerRowsFrom(layers_->m_scroll.view.top));
}

// Kind 1: a right click after 1000 of 4000 ms restarts from the current
// position with a third of the remaining time.
TEST_F(ScrollShake, RightClickOfKindOneHurriesTheRest) {
  ASSERT_TRUE(Begin(1, {0, 0}, {0, 480}, 4000));
  Tick(1000);
  layers_->OnScrollClick();
  EXPECT_EQ(layers_->m_scroll.duration, 1000);
  EXPECT_EQ(layers_->m_scroll.start.y, 120);
  EXPECT_EQ(Tick(2000), 20);
  EXPECT_EQ(script_.ended, 1);
  EXPECT_EQ(layers_->m_scroll.view.top, 480);
  // Only the first click counts.
  layers_->OnScrollClick();
  EXPECT_EQ(script_.ended, 1);
}

TEST_F(ScrollShake, KindsTwoAndFourStopWhereTheyAreOnAClick) {
  ASSERT_TRUE(Begin(2, {0, 0}, {0, 480}, 1000));
  Tick(300);
  int32_t top = layers_->m_scroll.view.top;
  layers_->OnScrollClick();
  EXPECT_EQ(layers_->m_mode, 0);
  EXPECT_EQ(layers_->m_scrollViewOn, 0);
  EXPECT_EQ(script_.ended, 1);
  EXPECT_EQ(layers_->m_scroll.view.top, top);
  // Kind 4 is dragged: the view moves opposite to the pointer.
  ASSERT_TRUE(Begin(4, {0, 100}, {0, 480}, 1000));
  EXPECT_EQ(layers_->m_mode, 0);  // no timed move
  layers_->m_scroll.last_cursor = {300, 300};
  layers_->HitScrollView({300, 300});
  layers_->OnScrollDrag(1, {300, 250});
  EXPECT_EQ(layers_->m_scroll.view.top, 150);
  layers_->OnScrollDrag(1, {300, 0});
  EXPECT_EQ(layers_->m_scroll.view.top, 400);
  layers_->OnScrollDrag(1, {300, -1000});  // outside the viewport: disarmed
  layers_->OnScrollDrag(1, {300, 500});
  EXPECT_EQ(layers_->m_scroll.view.top, 400);
  // Dragged past the source: held at its edge.
  layers_->HitScrollView({300, 300});
  layers_->OnScrollDrag(1, {300, 300});
  layers_->OnScrollDrag(1, {300, 0});
  EXPECT_EQ(layers_->m_scroll.view.top, 480);
  layers_->OnScrollClick();
  EXPECT_EQ(script_.ended, 2);
  EXPECT_EQ(layers_->m_scroll.view.top, 480);
}

// Kind 3: dragged, then a click moves on to the end in the time scaled by
// the distance left.
TEST_F(ScrollShake, KindThreeMovesOnToTheEndAfterTheClick) {
  ASSERT_TRUE(Begin(3, {0, 0}, {0, 480}, 960));
  layers_->m_scroll.last_cursor = {10, 300};
  layers_->HitScrollView({10, 300});
  layers_->OnScrollDrag(1, {10, 60});
  EXPECT_EQ(layers_->m_scroll.view.top, 240);
  layers_->OnScrollClick();
  EXPECT_EQ(layers_->m_mode, 2);
  EXPECT_EQ(layers_->m_scroll.duration, 960 / 480 * 240);
  Tick(1000);
  EXPECT_EQ(script_.ended, 1);
  EXPECT_EQ(layers_->m_scroll.view.top, 480);
}

TEST_F(ScrollShake, KindFiveEndsOnlyByAModeReset) {
  ASSERT_TRUE(Begin(5, {0, 0}, {0, 480}, 100));
  Tick(1000);
  layers_->OnScrollClick();
  layers_->OnScrollDrag(1, {0, 0});
  EXPECT_EQ(layers_->m_scrollViewOn, 1);
  layers_->ResetMode(255);
  EXPECT_EQ(layers_->m_scrollViewOn, 0);
  EXPECT_EQ(script_.ended, 0);  // a reset ends no wait
}

// A shake with count 1 moves the picture left and up, swings it right and
// down, and brings it back to rest; the uncovered strips are black.
TEST_F(ScrollShake, ShakeSwingsAndReturnsToRest) {
  const CSurface& l = *layers_->Layer(0);
  ASSERT_TRUE(layers_->BeginShake(1, 8, 6, 100));
  EXPECT_EQ(layers_->m_mode, 3);
  engine_.platform()->vclock().Advance(50);
  layers_->UpdateScrollAndShake(Now());
  // Moved left and up: the window shows the layer from (8, 6); the right and
  // bottom strips are black.
  EXPECT_EQ(layers_->m_shake.phase, 2);
  EXPECT_EQ(FramePixel(0, 0), PixelAt(l, 8, 6) & 0xFFFFFF);
  EXPECT_EQ(FramePixel(635, 100), 0u);
  EXPECT_EQ(FramePixel(100, 476), 0u);
  // The next step is 50 ms on: due once that time lies behind.
  engine_.platform()->vclock().Advance(51);
  layers_->UpdateScrollAndShake(Now());
  // The one cycle is done: back at rest, the wait ended.
  EXPECT_EQ(layers_->m_mode, 0);
  EXPECT_EQ(layers_->m_shake.on, 0);
  EXPECT_EQ(script_.ended, 1);
  EXPECT_EQ(FramePixel(0, 0), PixelAt(l, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(FramePixel(639, 479), PixelAt(l, 639, 479) & 0xFFFFFF);
}

TEST_F(ScrollShake, ShakeStepsOncePerTickWhenItsStepIsShorter) {
  ASSERT_TRUE(layers_->BeginShake(10, 4, 4, 100));
  EXPECT_EQ(Tick(5000), 20);  // two steps a cycle, one a tick
  EXPECT_EQ(script_.ended, 1);
  // Refused shakes.
  EXPECT_FALSE(layers_->BeginShake(0, 4, 4, 100));
  EXPECT_FALSE(layers_->BeginShake(3, 0, 0, 100));
  EXPECT_FALSE(layers_->BeginShake(3, 4, 4, 0));
  EXPECT_EQ(layers_->m_mode, 0);
}

}  // namespace
}  // namespace engine
