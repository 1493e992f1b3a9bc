// SORBE's cross-fade and rule transitions on the virtual clock: the frames
// against pictures the tests work out from the fade's tables and from the
// rule weights through the plain kernel, the frame spacing, the durations,
// skips, clock jumps, and a missing or malformed rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/keyboard_state.h"
#include "fixtures/memory_data_set.h"
#include "fixtures/rule_writer.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "graphics/layer_fixture.h"
#include "graphics/pixel_kernels.h"
#include "graphics/rule_image.h"
#include "graphics/rule_weights.h"
#include "platform/keys.h"

namespace sorbe {
namespace {

using engine::CSurface;
using engine::testing::PatternSurface;
using engine::testing::PixelAt;

bool SameRect(const plat::Rect& a, const plat::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The pixels (24 bits) of `r` of a surface, row by row.
std::vector<uint32_t> Pixels(const CSurface& s, const plat::Rect& r) {
  std::vector<uint32_t> out;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) out.push_back(PixelAt(s, x, y) & 0xFFFFFF);
  return out;
}

struct Shown {
  uint32_t at;  // since the start
  std::vector<plat::Rect> rects;
  std::vector<uint32_t> picture;  // the pending picture's pixels, when taken
};

class SorbeTransitions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::testing::AttachHost(engine_, host_, keyboard_));
    layers_ = std::make_unique<CLayerManager>(*engine_.context());
    layers_->SetTransitionForms(engine::TransitionForms::Sorbe());
    ASSERT_TRUE(layers_->Init());
    layers_->Connect(engine::LayerLinks{&archive_, &files_, nullptr, &script_});
    host_.paint = [this](const plat::Rect& r) { layers_->Paint(engine_.platform()->window(), &r); };
    layers_->SetStepObserver([this](uint32_t now, const std::vector<plat::Rect>& rects) {
      Shown s{now - start_, rects, {}};
      if (take_pictures_ && layers_->m_transitionPicture) {
        const CSurface& p = *layers_->m_transitionPicture;
        s.picture = Pixels(p, plat::Rect{0, 0, p.m_width, p.m_height});
      }
      shown_.push_back(std::move(s));
      if (on_step_) on_step_(now);
    });
  }
  void TearDown() override {
    engine_.context()->host = nullptr;
    engine_.context()->keyboard = nullptr;
  }
  uint32_t Now() { return engine_.platform()->vclock().Now(); }
  void Hold(uint8_t vk, bool on) {
    plat::ScriptedEvent e;
    e.type = on ? plat::ScriptedEvent::Type::kHold : plat::ScriptedEvent::Type::kRelease;
    e.vk = vk;
    engine_.platform()->Apply(e);
  }
  uint32_t FramePixel(int32_t x, int32_t y) {
    return engine_.platform()->window().Frame()[static_cast<size_t>(y) * plat::kScreenWidth + x] & 0xFFFFFF;
  }
  void Begin() {
    shown_.clear();
    host_.repaints.clear();
    start_ = Now();
  }

  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Sorbe()};
  engine::testing::RecordingHost host_;
  std::unique_ptr<engine::CKeyboardState> keyboard_;
  engine::testing::PictureArchive archive_;
  fixtures::MemoryDataSet files_;
  engine::testing::WaitCounter script_;
  std::unique_ptr<CLayerManager> layers_;
  std::vector<Shown> shown_;
  std::function<void(uint32_t)> on_step_;
  bool take_pictures_ = true;
  uint32_t start_ = 0;
};

// ---------------------------------------------------------------------------
// Cross-fade (effect 17).

// A 200 x 100 rectangle of layer 2 from (10, 20) onto the screen layer 0 at
// (100, 50), the screen shown from (16, 8): the window sees it at (84, 42).
class SorbeCrossFade : public SorbeTransitions {
 protected:
  void Scene() {
    layers_->SetLayer(0, PatternSurface(800, 600, 31));
    layers_->SetLayer(2, PatternSurface(640, 480, 32));
    layers_->ShowLayer(0, 16, 8);
    old_ = Pixels(*layers_->Layer(0), kDest);
    fresh_ = Pixels(*layers_->Layer(2), kSource);
    Begin();
  }
  void Run(int32_t duration) { layers_->RunTransition(2, 10, 20, 200, 100, 100, 50, duration, 0, 0, 0, 0, 17); }

  // Frame k as the rules give it: the level a from the frame's time, the
  // tables new[i] = i x a / 255 and old[i] = i - new[i], each channel of a
  // written pixel old[old] + new[new]; frame k writes the pixels whose
  // x + y + k is odd, the others keep the frame before (the old picture
  // before the first).
  static uint32_t Level(uint32_t at, uint32_t duration) {
    return at >= duration ? 255 : static_cast<uint32_t>(uint64_t{at} * 255 / duration);
  }
  static uint32_t Faded(uint32_t o, uint32_t n, uint32_t a) {
    std::array<uint32_t, 256> tn, to;
    for (uint32_t i = 0; i < 256; ++i) tn[i] = i * a / 255, to[i] = i - tn[i];
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= (to[(o >> (8 * c)) & 255] + tn[(n >> (8 * c)) & 255]) << (8 * c);
    return out;
  }
  std::vector<uint32_t> Expected(size_t k, uint32_t duration) const {
    std::vector<uint32_t> out(old_.size());
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        const size_t i = static_cast<size_t>(y) * 200 + x;
        const bool now = ((x + y + static_cast<int64_t>(k)) & 1) != 0;
        if (!now && k == 0) {
          out[i] = old_[i];
          continue;
        }
        out[i] = Faded(old_[i], fresh_[i], Level(shown_[now ? k : k - 1].at, duration));
      }
    return out;
  }

  static constexpr plat::Rect kSource{10, 20, 210, 120};
  static constexpr plat::Rect kDest{100, 50, 300, 150};
  static constexpr plat::Rect kWindow{84, 42, 284, 142};
  std::vector<uint32_t> old_, fresh_;
};

TEST_F(SorbeCrossFade, FramesFollowTheTablesAndTheCheckerboard) {
  Scene();
  Run(330);
  ASSERT_GE(shown_.size(), 3u);
  for (size_t k : {size_t{0}, size_t{1}, shown_.size() - 1}) {
    SCOPED_TRACE(k);
    ASSERT_EQ(shown_[k].rects.size(), 1u);
    EXPECT_TRUE(SameRect(shown_[k].rects[0], kWindow));
    EXPECT_EQ(shown_[k].picture, Expected(k, 330));
  }
  EXPECT_EQ(Level(shown_.back().at, 330), 255u);
  // The end: the source rectangle on the screen layer, nothing around it
  // touched, the pending picture gone and the window showing the new picture.
  EXPECT_EQ(Pixels(*layers_->Layer(0), kDest), fresh_);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 99, 50) & 0xFFFFFF, PixelAt(*PatternSurface(800, 600, 31), 99, 50) & 0xFFFFFF);
  EXPECT_EQ(layers_->m_transitionPicture, nullptr);
  for (auto [x, y] : {std::pair{0, 0}, {199, 99}, {57, 31}})
    EXPECT_EQ(FramePixel(kWindow.left + x, kWindow.top + y), fresh_[static_cast<size_t>(y) * 200 + x]);
  EXPECT_TRUE(std::any_of(host_.repaints.begin(), host_.repaints.end(),
                          [](const plat::Rect& r) { return SameRect(r, kWindow); }));
  EXPECT_TRUE(host_.messages.empty());
}

// SORBE's frames come at least 33 ms apart, the first 33 ms after the start:
// 330 ms give at most ten. KOLVEN's form draws at every new level.
TEST_F(SorbeCrossFade, FramesAreAtLeast33MsApart) {
  take_pictures_ = false;
  Scene();
  Run(330);
  ASSERT_FALSE(shown_.empty());
  EXPECT_LE(shown_.size(), 10u);
  EXPECT_GE(shown_.size(), 9u);
  uint32_t before = 0;
  for (const Shown& s : shown_) {
    EXPECT_GE(s.at - before, 33u) << s.at;
    before = s.at;
  }
  layers_->SetTransitionForms(engine::TransitionForms::Kolven());
  Scene();
  Run(330);
  EXPECT_GT(shown_.size(), 200u);
  EXPECT_EQ(Pixels(*layers_->Layer(0), kDest), fresh_);
}

// Across the clock's wrap the spacing and the levels hold.
TEST_F(SorbeCrossFade, AcrossTheClocksWrapTheFramesKeepTheirSpacing) {
  take_pictures_ = false;
  engine_.platform()->vclock().Advance(0xFFFFFFFFu - 150 - Now());
  Scene();
  Run(330);
  EXPECT_LE(shown_.size(), 10u);
  EXPECT_GE(shown_.size(), 9u);
  for (size_t k = 1; k < shown_.size(); ++k) EXPECT_GE(shown_[k].at - shown_[k - 1].at, 33u);
  EXPECT_EQ(Level(shown_.back().at, 330), 255u);
  EXPECT_LT(Now() - start_, 400u);
  EXPECT_EQ(Pixels(*layers_->Layer(0), kDest), fresh_);
}

TEST_F(SorbeCrossFade, ASkipEndsItWithTheFinalPicture) {
  Scene();
  on_step_ = [this](uint32_t) {
    if (shown_.size() == 2) Hold(plat::kVkControl, true);
  };
  Run(3300);
  Hold(plat::kVkControl, false);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].picture, Expected(1, 3300));
  EXPECT_LT(Now() - start_, 100u);
  EXPECT_EQ(Pixels(*layers_->Layer(0), kDest), fresh_);
  EXPECT_EQ(layers_->m_transitionPicture, nullptr);
  EXPECT_EQ(FramePixel(kWindow.left + 3, kWindow.top + 4), fresh_[4 * 200 + 3]);
}

// While the main window closes the rectangle is not repainted (the
// dispatcher's own repaint of the screen stays).
TEST_F(SorbeCrossFade, NoRepaintOfTheRectangleWhileClosing) {
  take_pictures_ = false;
  host_.closing = true;
  Scene();
  Run(100);
  EXPECT_EQ(Pixels(*layers_->Layer(0), kDest), fresh_);
  EXPECT_FALSE(std::any_of(host_.repaints.begin(), host_.repaints.end(),
                           [](const plat::Rect& r) { return SameRect(r, kWindow); }));
}

// 0 ms or less: the dispatcher copies the rectangle into layer 0 at once,
// whatever layer is shown; no frame.
TEST_F(SorbeCrossFade, NoDurationCopiesIntoLayerZeroAtOnce) {
  for (int32_t duration : {0, -40}) {
    SCOPED_TRACE(duration);
    Scene();
    layers_->SetLayer(3, PatternSurface(640, 480, 33));
    layers_->ShowLayer(3, 0, 0);
    Run(duration);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Now(), start_);
    EXPECT_EQ(Pixels(*layers_->Layer(0), kDest), fresh_);
  }
}

// ---------------------------------------------------------------------------
// Rule transitions (op 96).

class SorbeRules : public SorbeTransitions {
 protected:
  void SetUp() override {
    SorbeTransitions::SetUp();
    // A diagonal gradient at half size: each value covers 2 x 2 pixels.
    rule_ = fixtures::RuleImage(320, 240, [](int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) * 255 / 558); });
    files_.files["GRAD.BMP"] = rule_;
    ASSERT_TRUE(engine::ReadRuleImage(rule_.data(), rule_.size(), mask_));
    engine_.platform()->vclock().SetPollStep(10);
  }
  void Scene() {
    layers_->SetLayer(0, PatternSurface(640, 480, 41));
    layers_->SetLayer(4, PatternSurface(640, 480, 42));
    layers_->ShowLayer(0, 0, 0);
    old_ = Whole(*layers_->Layer(0));
    fresh_ = Whole(*layers_->Layer(4));
    files_.opened.clear();
    Begin();
  }
  // Blue, green and red of every pixel, the fourth bytes 0.
  static std::vector<uint8_t> Whole(const CSurface& s) {
    std::vector<uint8_t> out(640 * 480 * 4);
    const engine::PixelPlane p = s.ColorPlane();
    for (int32_t y = 0; y < 480; ++y) std::memcpy(&out[static_cast<size_t>(y) * 640 * 4], p.Row(y), 640 * 4);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 0;
    return out;
  }
  // The picture at accumulated time t: the weights of the shared rules over
  // the size of p3, through the plain kernel.
  std::vector<uint8_t> Expected(int32_t mode, int64_t t, int32_t p3, int32_t p4, int32_t p5) const {
    std::array<uint32_t, 256> w;
    const int64_t length = p3 < 0 ? -int64_t{p3} : p3;
    engine::RuleWeights(mode, t, length, p4, p5, engine::RuleMode2Sense::kPlain, w);
    std::vector<uint8_t> out(old_.size());
    engine::PlainKernels().rule_step(out.data(), fresh_.data(), old_.data(), mask_.data(), w.data(), 640 * 480);
    return out;
  }
  // The accumulated time of each frame shown: each round adds the time
  // since the one before, at most 200 ms.
  std::vector<int64_t> Accumulated() const {
    std::vector<int64_t> out;
    int64_t t = 0;
    uint32_t before = 0;
    for (const Shown& s : shown_) {
      t += std::min<uint32_t>(s.at - before, 200);
      before = s.at;
      out.push_back(t);
    }
    return out;
  }
  fixtures::Bytes rule_;
  std::vector<uint8_t> mask_, old_, fresh_;
};

TEST_F(SorbeRules, EachModeGivesThePicturesOfItsWeightsForTheSizeOfItsDuration) {
  struct Case {
    int32_t mode, p3, p4, p5;
    int64_t end;  // the accumulated time of the last frame
  } cases[] = {
      {0, 400, 0, 0, 400},  {0, 400, 1, 0, 400},  {0, -400, 0, 0, 400},   {1, 300, 0, 0, 300},
      {1, 300, 1, 0, 300},  {1, -300, 1, 0, 300}, {2, 100, 0, 2, 610},    {2, 100, 1, 2, 610},
      {2, -100, 0, 2, 610}, {2, -100, 1, 0, 100},
  };
  take_pictures_ = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " (" << c.p3 << ", " << c.p4 << ", " << c.p5 << ")");
    Scene();
    // The pictures of the second frame, the one a third of the way and the last.
    std::vector<std::pair<size_t, std::vector<uint8_t>>> taken;
    const size_t third = static_cast<size_t>(c.end / 30);
    on_step_ = [&](uint32_t) {
      const size_t k = shown_.size() - 1;
      if (k == 1 || k == third || (c.end - static_cast<int64_t>(shown_.back().at) <= 0))
        taken.emplace_back(k, Whole(*layers_->m_transitionPicture));
    };
    layers_->RuleTransition(c.mode, 4, c.p3, c.p4, c.p5, "GRAD.BMP");
    on_step_ = nullptr;
    const std::vector<int64_t> t = Accumulated();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), c.end);
    ASSERT_GE(taken.size(), 2u);
    for (const auto& [k, picture] : taken) EXPECT_TRUE(picture == Expected(c.mode, t[k], c.p3, c.p4, c.p5)) << "frame " << k;
    // The presents are the whole screen from (0, 0).
    EXPECT_TRUE(SameRect(shown_.front().rects.at(0), plat::kScreenRect));
    EXPECT_EQ(Whole(*layers_->Layer(0)), fresh_);
    EXPECT_EQ(layers_->m_transitionPicture, nullptr);
    ASSERT_FALSE(host_.repaints.empty());
    EXPECT_TRUE(SameRect(host_.repaints.back(), plat::kScreenRect));
    EXPECT_EQ(FramePixel(5, 7), PixelAt(*layers_->Layer(4), 5, 7) & 0xFFFFFF);
    // The rule is looked up quietly in the data set.
    ASSERT_EQ(files_.opened.size(), 1u);
    EXPECT_TRUE(files_.opened[0].second);
  }
}

// The mode parameter turns the order of the values round: at the same time
// the two forms show different pictures, each its own weights'.
TEST_F(SorbeRules, TheModeParameterInvertsTheOrder) {
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    std::vector<uint8_t> at[2];
    for (int32_t p4 : {0, 1}) {
      Scene();
      on_step_ = [&](uint32_t) {
        if (shown_.size() == 15) at[p4] = Whole(*layers_->m_transitionPicture);
      };
      take_pictures_ = false;
      layers_->RuleTransition(mode, 4, 300, p4, 1, "GRAD.BMP");
      on_step_ = nullptr;
      EXPECT_TRUE(at[p4] == Expected(mode, Accumulated()[14], 300, p4, 1));
    }
    EXPECT_FALSE(at[0] == at[1]);
  }
}

// The sense of the orders, on the gradient (bright at the bottom right,
// dark at the top left): without the mode parameter modes 0 and 1 bring the
// bright values first and mode 2 the dark ones; with it, the other way.
TEST_F(SorbeRules, TheModeParameterChoosesWhetherTheBrightOrTheDarkValuesComeFirst) {
  struct Case {
    int32_t mode, p3, p5;
    uint32_t middle;  // a moment well inside the run
    bool bright_first_without_parameter;
  } cases[] = {{0, 400, 0, 200, true}, {1, 400, 0, 200, true}, {2, 100, 2, 300, false}};
  const plat::Point bright{630, 470}, dark{10, 10};
  ASSERT_GT(mask_[470 * 640 + 630], 240);
  ASSERT_LT(mask_[10 * 640 + 10], 10);
  ASSERT_GT(mask_[10 * 640 + 10], 0);
  take_pictures_ = false;
  for (const Case& c : cases)
    for (int32_t p4 : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " parameter " << p4);
      Scene();
      layers_->Layer(0)->Fill(0, 0, 255);
      layers_->Layer(4)->Fill(255, 0, 0);
      // Red for the new picture, blue for the old.
      auto is_new = [this](plat::Point p) {
        const uint32_t v = PixelAt(*layers_->m_transitionPicture, p.x, p.y);
        return (v >> 16 & 0xFF) > (v & 0xFF);
      };
      std::optional<std::pair<bool, bool>> seen;  // (bright new, dark new)
      on_step_ = [&](uint32_t) {
        if (!seen && shown_.back().at >= c.middle) seen = std::make_pair(is_new(bright), is_new(dark));
      };
      layers_->RuleTransition(c.mode, 4, c.p3, p4, c.p5, "GRAD.BMP");
      on_step_ = nullptr;
      ASSERT_TRUE(seen.has_value());
      const bool bright_first = c.bright_first_without_parameter == (p4 == 0);
      EXPECT_EQ(seen->first, bright_first) << "the bright value";
      EXPECT_EQ(seen->second, !bright_first) << "the dark value";
    }
}

// A duration of 0 does nothing at all in every mode, with a delay too: no
// lookup, no frame, no final copy, no repaint.
TEST_F(SorbeRules, NoDurationChangesNothing) {
  for (auto [mode, p5] : {std::pair{0, 0}, {1, 0}, {2, 0}, {2, 3}}) {
    SCOPED_TRACE(::testing::Message() << mode << " " << p5);
    Scene();
    layers_->RuleTransition(mode, 4, 0, 0, p5, "GRAD.BMP");
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(host_.repaints.empty());
    EXPECT_TRUE(files_.opened.empty());
    EXPECT_EQ(Now(), start_);
    EXPECT_EQ(Whole(*layers_->Layer(0)), old_);
    EXPECT_EQ(layers_->m_transitionPicture, nullptr);
  }
}

TEST_F(SorbeRules, ASkipEndsWithTheNewPicture) {
  take_pictures_ = false;
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    Scene();
    on_step_ = [this](uint32_t) {
      if (shown_.size() == 3) Hold(plat::kVkControl, true);
    };
    layers_->RuleTransition(mode, 4, 1000, 0, 2, "GRAD.BMP");
    on_step_ = nullptr;
    Hold(plat::kVkControl, false);
    // The round that saw the skip shows nothing.
    EXPECT_EQ(shown_.size(), 3u);
    EXPECT_EQ(Whole(*layers_->Layer(0)), fresh_);
    EXPECT_EQ(layers_->m_transitionPicture, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 200}})
      EXPECT_EQ(FramePixel(x, y), PixelAt(*layers_->Layer(4), x, y) & 0xFFFFFF);
  }
}

// A missing rule, one the reader refuses (too short for its headers, fewer
// pixels than its size says): no message, no frame, the screen as it was.
TEST_F(SorbeRules, AMissingOrMalformedRuleIsPassedOverQuietly) {
  fixtures::Bytes cut = rule_;
  cut.resize(cut.size() - 1);
  files_.files["CUT.BMP"] = cut;
  files_.files["SHORT.BMP"] = fixtures::Bytes(rule_.begin(), rule_.begin() + 1000);
  for (const char* name : {"NONE.BMP", "CUT.BMP", "SHORT.BMP"}) {
    SCOPED_TRACE(name);
    Scene();
    layers_->RuleTransition(1, 4, 300, 0, 0, name);
    ASSERT_EQ(files_.opened.size(), 1u);
    EXPECT_TRUE(files_.opened[0].second);
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Whole(*layers_->Layer(0)), old_);
    EXPECT_EQ(layers_->m_transitionPicture, nullptr);
    EXPECT_EQ(layers_->m_transitionRunning, 0);
  }
}

// However far the clock jumps between two rounds, the round counts 200 ms.
TEST_F(SorbeRules, AClockJumpCounts200Ms) {
  Scene();
  take_pictures_ = false;
  std::vector<uint8_t> after;
  on_step_ = [&](uint32_t) {
    if (shown_.size() == 5) engine_.platform()->vclock().Advance(60000);
    if (shown_.size() == 6) after = Whole(*layers_->m_transitionPicture);
  };
  layers_->RuleTransition(1, 4, 1000, 0, 0, "GRAD.BMP");
  const std::vector<int64_t> t = Accumulated();
  ASSERT_GE(t.size(), 6u);
  EXPECT_EQ(t[5] - t[4], 200);
  EXPECT_TRUE(after == Expected(1, t[5], 1000, 0, 0));
  EXPECT_EQ(t.back(), 1000);
  EXPECT_EQ(Whole(*layers_->Layer(0)), fresh_);
}

// The forms the factory gives: the pending picture while a rule transition
// runs is what the window's paint shows.
TEST_F(SorbeRules, PaintShowsThePendingPictureWhileItRuns) {
  Scene();
  take_pictures_ = false;
  bool checked = false;
  on_step_ = [&](uint32_t) {
    if (shown_.size() != 10) return;
    const CSurface& p = *layers_->m_transitionPicture;
    layers_->Paint(engine_.platform()->window(), nullptr);
    for (auto [x, y] : {std::pair{0, 0}, {333, 222}, {639, 479}}) EXPECT_EQ(FramePixel(x, y), PixelAt(p, x, y) & 0xFFFFFF);
    checked = true;
  };
  layers_->RuleTransition(0, 4, 500, 0, 0, "GRAD.BMP");
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace sorbe
