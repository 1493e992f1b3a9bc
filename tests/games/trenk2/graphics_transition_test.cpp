// TRENK2's timed pictures on the virtual clock: the mosaic and the stripes
// (frames against pictures the test works out), the rule transition of
// 0 ms, the cross-fade with the message windows in it, and the frame
// animation's present and finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "fixtures/gsf_writer.h"
#include "fixtures/memory_data_set.h"
#include "games/trenk2/graphics/gsf_player.h"
#include "graphics_fixture.h"

namespace trenk2 {
namespace {

using engine::CSurface;
using engine::testing::PatternSurface;
using engine::testing::PixelAt;
using testing::Trenk2Layers;

// The 24-bit pixels of `r` of a surface, row by row.
std::vector<uint32_t> Pixels(const CSurface& s, const plat::Rect& r) {
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(r.Width()) * r.Height());
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) out.push_back(PixelAt(s, x, y) & 0xFFFFFF);
  return out;
}

struct Step {
  uint32_t at;  // since the start
  std::vector<plat::Rect> rects;
  std::vector<uint32_t> screen;  // the screen layer's pixels, when taken
};

class Trenk2Transitions : public Trenk2Layers {
 protected:
  void SetUp() override {
    Trenk2Layers::SetUp();
    layers_->Connect(engine::LayerLinks{&archive_, &files_, nullptr, &script_});
    layers_->SetStepObserver([this](uint32_t now, const std::vector<plat::Rect>& rects) {
      Step s{now - start_, rects, {}};
      if (take_screen_) s.screen = Pixels(*layers_->Layer(0), kWhole);
      steps_.push_back(std::move(s));
    });
  }
  // Layer 0 shown (the old picture), layer 2 the new one, both 640 x 480.
  void Scene() {
    layers_->SetLayer(0, PatternSurface(640, 480, 41));
    layers_->SetLayer(2, PatternSurface(640, 480, 42));
    layers_->ShowLayer(0, 0, 0);
    old_ = Pixels(*layers_->Layer(0), kWhole);
    fresh_ = Pixels(*layers_->Layer(2), kWhole);
    steps_.clear();
    host_.repaints.clear();
    start_ = Now();
  }
  void Run(int32_t effect, int32_t duration, int32_t p9 = 0) {
    layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, duration, p9, 0, 0, 0, effect);
  }

  static constexpr plat::Rect kWhole{0, 0, 640, 480};
  fixtures::MemoryDataSet files_;
  engine::testing::WaitCounter script_;
  std::vector<Step> steps_;
  std::vector<uint32_t> old_, fresh_;
  bool take_screen_ = true;
  uint32_t start_ = 0;
};

// The mosaic's picture for block size b: each b x b block from the top left
// of one pixel of the new picture, its centre (clamped) or its top left.
std::vector<uint32_t> MosaicPicture(const std::vector<uint32_t>& fresh, int32_t b, bool centre) {
  std::vector<uint32_t> out(fresh.size());
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const int32_t bx = x / b * b, by = y / b * b;
      const int32_t sx = centre ? std::min(bx + b / 2, 639) : bx, sy = centre ? std::min(by + b / 2, 479) : by;
      out[static_cast<size_t>(y) * 640 + x] = fresh[static_cast<size_t>(sy) * 640 + sx];
    }
  return out;
}

TEST_F(Trenk2Transitions, MosaicDoublesItsBlocksOnceAStepThenShowsTheNewPicture) {
  for (auto [effect, centre] : {std::pair{12, true}, {10, false}}) {
    SCOPED_TRACE(effect);
    Scene();
    Run(effect, 1000);
    // 1 + log2(640) = 10 steps of 100 ms: blocks 2, 4, ..., 1024.
    ASSERT_EQ(steps_.size(), 10u);
    for (size_t k = 0; k < steps_.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(steps_[k].at, 100 * k);
      ASSERT_EQ(steps_[k].rects.size(), 1u);
      EXPECT_EQ(steps_[k].rects[0].Width(), 640);
      EXPECT_EQ(steps_[k].rects[0].Height(), 480);
      EXPECT_TRUE(steps_[k].screen == MosaicPicture(fresh_, 2 << k, centre));
    }
    // The last block covers the whole screen: one pixel everywhere.
    const uint32_t one = centre ? fresh_[479 * 640 + 512] : fresh_[0];
    EXPECT_EQ(std::count(steps_.back().screen.begin(), steps_.back().screen.end(), one), 640 * 480);
    EXPECT_TRUE(Pixels(*layers_->Layer(0), kWhole) == fresh_);
    EXPECT_GE(Now() - start_, 1000u);
  }
}

TEST_F(Trenk2Transitions, StripesAddOneStripeAStep) {
  struct Case {
    int32_t effect, width, duration;
    size_t steps;
    bool columns;
  } cases[] = {
      {14, 32, 1000, 20, true},   // columns: 640 / 32
      {13, 32, 1500, 15, false},  // rows: 480 / 32
      {14, 100, 700, 7, true},    // the last stripe cut at 640
      {14, -3, 1000, 0, true},    // no stripes: the new picture at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect * 1000 + c.width);
    Scene();
    Run(c.effect, c.duration, c.width);
    ASSERT_EQ(steps_.size(), c.steps);
    for (size_t k = 0; k < c.steps; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(steps_[k].at, c.duration / c.steps * k);
      const int32_t lines = c.columns ? 640 : 480;
      const int32_t done = std::min<int32_t>(c.width * static_cast<int32_t>(k + 1), lines);
      ASSERT_EQ(steps_[k].rects.size(), 1u);
      EXPECT_EQ(c.columns ? steps_[k].rects[0].right : steps_[k].rects[0].bottom, done);
      std::vector<uint32_t> want = old_;
      for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
          if ((c.columns ? x : y) < done) want[static_cast<size_t>(y) * 640 + x] = fresh_[static_cast<size_t>(y) * 640 + x];
      EXPECT_TRUE(steps_[k].screen == want);
    }
    EXPECT_TRUE(Pixels(*layers_->Layer(0), kWhole) == fresh_);
  }
}

TEST_F(Trenk2Transitions, RuleTransitionOfZeroMsShowsTheNewPictureAtOnce) {
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    Scene();
    layers_->RuleTransition(mode, 2, 0, 0, 0, "RULE.BMP");
    EXPECT_TRUE(steps_.empty());
    EXPECT_TRUE(Pixels(*layers_->Layer(0), kWhole) == fresh_);
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_EQ(host_.repaints[0].Width(), 640);
    EXPECT_EQ(FramePixel(100, 100), fresh_[100 * 640 + 100]);
  }
  // SORBE's forms do nothing at all then.
  layers_->SetTransitionForms(engine::TransitionForms::Sorbe());
  Scene();
  layers_->RuleTransition(0, 2, 0, 0, 0, "RULE.BMP");
  EXPECT_TRUE(Pixels(*layers_->Layer(0), kWhole) == old_);
  EXPECT_TRUE(host_.repaints.empty());
}

TEST_F(Trenk2Transitions, CrossFadeOf330MsDrawsAtMostTenFramesWithTheWindows) {
  windows_->marker = plat::Rect{200, 300, 440, 400};
  windows_->colour = 0x00FF00;
  take_screen_ = false;
  Scene();
  std::vector<uint32_t> marker_pixels;
  layers_->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>&) {
    steps_.push_back(Step{now - start_, {}, {}});
    marker_pixels.push_back(FramePixel(300, 350));
  });
  Run(17, 330);
  EXPECT_GE(steps_.size(), 2u);
  EXPECT_LE(steps_.size(), 10u);
  for (size_t k = 1; k < steps_.size(); ++k) EXPECT_GE(steps_[k].at - steps_[k - 1].at, 33u) << k;
  // Both pictures carry the window, so it stands through every frame.
  for (uint32_t p : marker_pixels) EXPECT_EQ(p, 0x00FF00u);
  EXPECT_TRUE(Pixels(*layers_->Layer(0), kWhole) == fresh_);
  EXPECT_EQ(FramePixel(10, 10), fresh_[10 * 640 + 10]);
  EXPECT_EQ(FramePixel(300, 350), 0x00FF00u);
}

// ---------------------------------------------------------------------------
// The frame animation.

TEST_F(Trenk2Transitions, FramePresentsCoverTheScreenAndFinishLeavesItAsItIs) {
  auto player = std::make_unique<CGsfPlayer>(*ctx(), *layers_);
  CGsfPlayer* gsf = player.get();
  layers_->SetFramePlayer(std::move(player));
  layers_->SetLayer(0, PatternSurface(640, 480, 3));
  layers_->ShowLayer(0, 0, 0);
  // Frames 1 (red), 2 (green), 3 (frame 1 with a blue block); show 1,
  // present, show 2, present, show 3, present, sound, end.
  ASSERT_TRUE(gsf->OpenBytes(fixtures::SampleGsf()));
  gsf->Play(0);
  host_.repaints.clear();
  std::vector<uint32_t> layer_after;
  for (int i = 0; i < 200 && gsf->IsPlaying(); ++i) {
    engine_.platform()->vclock().Advance(10);
    const size_t before = host_.repaints.size();
    if (layers_->RunGsf(Now())) {
      ASSERT_EQ(host_.repaints.size(), before + 1);
      const plat::Rect& r = host_.repaints.back();
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.right, 640);
      EXPECT_EQ(r.bottom, 480);
      // The layer holds the frame shown, and so does the window.
      EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5) & 0xFFFFFF, PixelAt(*gsf->ShownFrame(), 5, 5) & 0xFFFFFF);
      EXPECT_EQ(FramePixel(5, 5), PixelAt(*gsf->ShownFrame(), 5, 5) & 0xFFFFFF);
      layer_after.push_back(PixelAt(*layers_->Layer(0), 5, 5) & 0xFFFFFF);
    }
  }
  EXPECT_EQ(layer_after.size(), 3u);

  // Finish while it plays: it stops, the layer and the window stay as they are.
  ASSERT_TRUE(gsf->OpenBytes(fixtures::SampleGsf()));
  gsf->Play(0);
  engine_.platform()->vclock().Advance(10);
  ASSERT_TRUE(layers_->RunGsf(Now()));
  const std::vector<uint32_t> layer = Pixels(*layers_->Layer(0), kWhole);
  const std::vector<uint32_t> frame = engine_.platform()->window().Frame();
  host_.repaints.clear();
  gsf->Finish();
  EXPECT_FALSE(gsf->IsPlaying());
  EXPECT_TRUE(host_.repaints.empty());
  EXPECT_TRUE(Pixels(*layers_->Layer(0), kWhole) == layer);
  EXPECT_TRUE(engine_.platform()->window().Frame() == frame);
}

}  // namespace
}  // namespace trenk2
