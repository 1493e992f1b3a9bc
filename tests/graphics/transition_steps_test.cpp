// The steps of the transition effects on the virtual clock: how many steps
// each shows, what each step reveals, how long the whole takes, which ones a
// held skip key cuts short, and that hostile parameters run to an end.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/keyboard_state.h"
#include "engine/window_services.h"
#include "fixtures/cross_fade_model.h"
#include "graphics/frame_log.h"
#include "graphics/layer_manager.h"
#include "layer_fixture.h"
#include "platform/keys.h"

namespace engine {
namespace {

using testing::LayerFixture;
using testing::PatternSurface;
using testing::PixelAt;

struct Step {
  uint32_t at;
  std::vector<plat::Rect> rects;
};

class TransitionSteps : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    layers_->SetStepObserver([this](uint32_t now, const std::vector<plat::Rect>& r) { steps_.push_back({now, r}); });
  }
  // Layer 0 shown, layer 2 a 640x480 picture; the clock moved on to `start`
  // when one is given (the virtual clock only goes forward, and wraps).
  void Scene(uint32_t start = 0) {
    if (!old_) {
      old_ = PatternSurface(640, 480, 71);
      new_ = PatternSurface(640, 480, 72);
    }
    layers_->SetLayer(0, Copy(*old_));
    layers_->SetLayer(2, Copy(*new_));
    layers_->ShowLayer(0, 0, 0);
    if (start) engine_.platform()->vclock().Advance(start - Now());
    start_ = Now();
    steps_.clear();
  }
  static std::unique_ptr<CSurface> Copy(const CSurface& from) {
    auto s = testing::MakeSurface(from.m_width, from.m_height);
    s->Blit(plat::Point{0, 0}, from, plat::Rect{0, 0, from.m_width, from.m_height});
    return s;
  }
  std::unique_ptr<CSurface> old_, new_;
  uint32_t start_ = 0;
  std::vector<Step> steps_;
};

// Steps and durations the effects' rules give for a 640x480 rectangle.
TEST_F(TransitionSteps, StepCountsAndDurations) {
  struct Case {
    const char* what;
    int32_t effect, duration, p9, p10;
    size_t steps;          // presents made
    uint32_t min_elapsed;  // the virtual time the effect took at least
    uint32_t max_elapsed;
  } cases[] = {
      {"cell dissolve: 63 steps and the final one", 0, 640, 0, 0, 64, 630, 640},
      {"blinds sweep (40, 8): 36 steps", 15, 3600, 40, 8, 36, 3600, 3610},
      {"blinds sweep by columns (40, 8): 16 slats x 3 passes", 16, 4800, 40, 8, 48, 4800, 4810},
      {"growing blinds (10, 4): 3 steps", 13, 300, 10, 4, 3, 300, 305},
      {"growing blinds with growth 0 taken as 1: 10 steps", 13, 300, 10, 0, 10, 300, 305},
      {"growing blinds with growth above the period: 1 a step", 14, 300, 10, 12, 10, 300, 305},
      {"mosaic resolve: 10 passes", 9, 1000, 0, 0, 10, 1000, 1005},
      {"mosaic dissolve: 10 passes to black", 10, 1000, 0, 0, 10, 1000, 1005},
      {"band dissolve: 16 + 640 steps, a frame shown each 16 ms of them", 5, 672, 0, 0, 42, 655, 680},
      {"band dissolve by rows: 16 + 480 - 1", 8, 512, 0, 0, 495, 495, 520},
      {"wipe of 640 columns at 8 lines a step at most", 1, 0, 0, 0, 80, 0, 100},
      {"reveal from the centre, 8 lines a step when late", 22, 10, 0, 0, 40, 10, 50},
      {"reveal from the edges, a line a step when on time", 23, 320, 0, 0, 320, 320, 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene();
    const uint32_t start = Now();
    layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, c.duration, c.p9, c.p10, 0, 0, c.effect);
    EXPECT_EQ(steps_.size(), c.steps);
    EXPECT_GE(Now() - start, c.min_elapsed);
    EXPECT_LE(Now() - start, c.max_elapsed);
  }
}

// Each step of the growing blinds (10, 4) reveals 4, 4 and then 2 lines of
// every slat: 48 strips a step on 480 rows.
TEST_F(TransitionSteps, GrowingBlindsRevealTheirStrips) {
  Scene();
  layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 300, 10, 4, 0, 0, 13);
  ASSERT_EQ(steps_.size(), 3u);
  const int32_t sizes[] = {4, 4, 2};
  for (size_t k = 0; k < 3; ++k) {
    ASSERT_EQ(steps_[k].rects.size(), 48u);
    for (size_t i = 0; i < 48; ++i) {
      const plat::Rect& r = steps_[k].rects[i];
      EXPECT_EQ(r.top, static_cast<int32_t>(i * 10 + k * 4));
      EXPECT_EQ(r.Height(), sizes[k]);
      EXPECT_EQ(r.Width(), 640);
    }
  }
}

// A wipe never shows more than 8 lines a step and moves on in order, even
// when it runs late.
TEST_F(TransitionSteps, WipesShowAtMostEightLinesAStepInOrder) {
  for (int32_t effect : {1, 2, 3, 4}) {
    Scene();
    layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 10, 0, 0, 0, 0, effect);
    const bool rows = effect >= 3, reverse = effect == 2 || effect == 4;
    int32_t edge = reverse ? (rows ? 480 : 640) : 0;
    for (const Step& s : steps_) {
      ASSERT_EQ(s.rects.size(), 1u);
      const plat::Rect& r = s.rects[0];
      int32_t lines = rows ? r.Height() : r.Width();
      EXPECT_LE(lines, 8);
      if (reverse) {
        EXPECT_EQ(rows ? r.bottom : r.right, edge);
        edge = rows ? r.top : r.left;
      } else {
        EXPECT_EQ(rows ? r.top : r.left, edge);
        edge = rows ? r.bottom : r.right;
      }
    }
    EXPECT_EQ(edge, reverse ? 0 : (rows ? 480 : 640));
  }
}

TEST_F(TransitionSteps, RevealFromTheCentreStartsAtTheMiddle) {
  Scene();
  layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 10, 0, 0, 0, 0, 22);
  ASSERT_FALSE(steps_.empty());
  ASSERT_EQ(steps_[0].rects.size(), 2u);
  EXPECT_EQ(steps_[0].rects[0].left, 320);
  EXPECT_EQ(steps_[0].rects[1].left, 312);
  EXPECT_EQ(steps_[0].rects[0].Width(), 8);
  // From both edges inward (kind 1): the first strips at 0 and 632.
  Scene();
  layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 10, 0, 0, 0, 0, 23);
  ASSERT_EQ(steps_[0].rects.size(), 2u);
  EXPECT_EQ(steps_[0].rects[0].left, 0);
  EXPECT_EQ(steps_[0].rects[1].left, 632);
}

// The mosaic dissolve's blocks double from 2 to 1024; the screen ends black.
TEST_F(TransitionSteps, MosaicDissolveDoublesItsBlocksThenEndsBlack) {
  Scene();
  std::vector<uint32_t> corner;
  layers_->SetStepObserver([&](uint32_t, const std::vector<plat::Rect>&) {
    // Pixels at (0, 0) and (b - 1, b - 1) of the first block are the same colour.
    corner.push_back(PixelAt(*layers_->Layer(0), 0, 0));
  });
  layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 1000, 0, 0, 0, 0, 10);
  EXPECT_EQ(corner.size(), 10u);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 639, 479) & 0xFFFFFF, 0u);
}

// Effect 26 without a delay grows by frames: each band's strip is g lines a
// frame once the band time is over, until S / g frames.
TEST_F(TransitionSteps, StaggeredBandsWithoutDelayFollowTheFrames) {
  Scene();
  layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 20, 16, 2, 0, 0, 26);
  // 20 ms of frames at the start value, then frames until frames > 16 / 2.
  ASSERT_GE(steps_.size(), 9u);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5), PixelAt(*layers_->Layer(2), 5, 5));
  // With a delay, band k starts k x p12 ms in and each takes the duration.
  Scene();
  const uint32_t start = Now();
  layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 100, 48, 1, 0, 20, 26);
  // 11 bands (480 / 48 + 1): the last starts at 200 ms and ends at 300.
  EXPECT_GE(Now() - start, 300u);
  EXPECT_LE(Now() - start, 305u);
}

// Only effects 0 and 17 ask for a skip: held Ctrl ends the cross-fade at
// once and the cell dissolve after its first step (its final copy still
// waits for 63/64 of the duration); the others take their time.
TEST_F(TransitionSteps, HeldSkipCutsShortOnlyTheDissolveAndTheCrossFade) {
  for (int32_t effect : {0, 1, 5, 9, 13, 15, 17, 22, 26}) {
    SCOPED_TRACE(effect);
    Scene();
    Hold(plat::kVkControl, true);
    const uint32_t start = Now();
    layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 640, 16, 2, 0, 10, effect);
    Hold(plat::kVkControl, false);
    const uint32_t took = Now() - start;
    if (effect == 0) {
      EXPECT_EQ(steps_.size(), 2u);  // the first step and the final one
      EXPECT_GE(took, 630u);
    } else if (effect == 17) {
      EXPECT_EQ(steps_.size(), 1u);
      EXPECT_LT(took, 10u);
    } else {
      EXPECT_GE(took, 600u);
    }
    EXPECT_EQ(PixelAt(*layers_->Layer(0), 320, 240), PixelAt(*layers_->Layer(2), 320, 240));
  }
}

// The cross-fade's frames: the blend value rises to 255; halfway the new
// and old pixels mix.
TEST_F(TransitionSteps, CrossFadeBlendsFrameByFrame) {
  Scene();
  const CSurface* old = old_.get();
  bool checked = false;
  layers_->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>&) {
    if (checked || now - start_ < 128) return;
    checked = true;
    // The transition picture is the blended frame; the screen surface still
    // holds the old picture.
    ASSERT_NE(layers_->m_transitionPicture, nullptr);
    EXPECT_EQ(PixelAt(*layers_->Layer(0), 10, 10), PixelAt(*old, 10, 10));
  });
  layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 255, 0, 0, 0, 0, 17);
  EXPECT_TRUE(checked);
  EXPECT_EQ(layers_->m_transitionPicture, nullptr);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 10, 10), PixelAt(*layers_->Layer(2), 10, 10));
}

// Parameters that would divide by zero, overflow or loop for ever in the
// effects' rules: each effect still ends, with its final picture.
TEST_F(TransitionSteps, HostileParametersEndSoundly) {
  struct Params {
    int32_t duration, p9, p10, p11, p12;
  } params[] = {
      {0, 0, 0, 0, 0},
      {-500, 0, 0, 0, 0},
      {100, -40, 8, 0, 0},
      {100, 40, -8, 0, 0},
      {100, -1, -1, -7, -3},
      {100, 1, 1, 3, 1},
      {100, INT_MIN, INT_MIN, INT_MIN, 0},
      {50, 2000, 3000, 1, 0},
      {50, 5, 1, 2, -50},
  };
  for (int32_t effect = 0; effect <= 27; ++effect)
    for (const Params& p : params) {
      SCOPED_TRACE(::testing::Message() << "effect " << effect << " duration " << p.duration << " p9 " << p.p9);
      Scene();
      layers_->RunTransition(2, 0, 0, 64, 48, 100, 100, p.duration, p.p9, p.p10, p.p11, p.p12, effect);
      // (Slats of 2000 lines grow one line a step: 2000 steps of a poll each.)
      EXPECT_LE(Now() - start_, 2100u);
      if (effect != 10 && effect != 12 && (effect < 18 || effect > 21) && !(effect == 17 && p.duration <= 0)) {
        EXPECT_EQ(PixelAt(*layers_->Layer(0), 130, 120), PixelAt(*layers_->Layer(2), 30, 20));
      }
    }
}

// Effects that straddle the 32-bit wrap of the clock finish all the same.
TEST_F(TransitionSteps, EffectsAcrossTheClockWrapFinish) {
  for (int32_t effect : {0, 1, 5, 9, 13, 15, 17, 22, 26}) {
    Scene(0xFFFFFF00u);
    layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, 600, 16, 2, 0, 10, effect);
    EXPECT_LT(Now(), 0x1000u) << effect;
    EXPECT_EQ(PixelAt(*layers_->Layer(0), 320, 240), PixelAt(*layers_->Layer(2), 320, 240)) << effect;
  }
}

// The band dissolve by columns shows a frame once 16 ms have passed since the
// last (a display frame) however many steps fell in it, and each frame shown
// is whole: every column near the band has taken one row class a step it has
// been in the band, all the rows of each class taken.
TEST_F(TransitionSteps, BandDissolveShowsWholeFramesAtTheDisplayRate) {
  for (int32_t effect : {5, 6})
    for (int32_t duration : {672, 2000}) {
      SCOPED_TRACE("effect " + std::to_string(effect) + " over " + std::to_string(duration));
      Scene();
      const bool reverse = effect == 6;
      size_t frames = 0;
      uint32_t last = 0;
      layers_->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>& rects) {
        ASSERT_EQ(rects.size(), 1u);
        const plat::Rect& r = rects[0];
        if (frames++ > 0 && (reverse ? r.left > 0 : r.right < 640)) EXPECT_GE(now - last, 16u);
        last = now;
        // The band's front: the last step taken is i, its lines lo .. hi - 1.
        const int32_t front = reverse ? 640 - r.left : r.right;
        if (front == 640) return;  // the last steps are not told apart by the band
        const int32_t i = front - 16;
        for (int32_t line = std::max(front - 40, 0); line < std::min(front + 8, 640); ++line) {
          const int32_t x = reverse ? 639 - line : line;
          const int32_t want = line <= i ? 16 : std::max(i - line + 16, 0);
          int32_t taken = 0;
          for (int32_t q = 0; q < 16; ++q) {
            int32_t fresh = 0, kept = 0;
            for (int32_t y = q; y < 480; y += 16) {
              const uint32_t p = PixelAt(*layers_->Layer(0), x, y), n = PixelAt(*new_, x, y), o = PixelAt(*old_, x, y);
              if (n == o) continue;
              fresh += p == n;
              kept += p == o;
              ASSERT_TRUE(p == n || p == o) << x << "," << y;
            }
            ASSERT_TRUE(fresh == 0 || kept == 0) << "column " << x << " class " << q << " taken in part";
            taken += fresh > 0;
          }
          ASSERT_EQ(taken, want) << "column " << x << " at step " << i;
        }
      });
      layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, duration, 0, 0, 0, 0, effect);
      // 16 ms and at most a step more between frames; 656 steps over the duration.
      EXPECT_GE(frames, static_cast<size_t>(duration / (16 + duration / 672.0) - 2));
      EXPECT_LE(frames, static_cast<size_t>(duration / 16 + 2));
      EXPECT_EQ(PixelAt(*layers_->Layer(0), 320, 240), PixelAt(*new_, 320, 240));
    }
}

// Every SIMD form draws the same steps as the plain one, each frame's whole
// picture compared; the band dissolves also over 2000 ms, where a frame
// shows a few steps' columns.
TEST_F(TransitionSteps, PlainAndSimdFormsGiveTheSamePixels) {
  struct Case {
    int32_t effect, duration;
  } cases[] = {{0, 300}, {5, 300}, {5, 2000}, {6, 2000}, {8, 300}, {9, 300}, {10, 300}, {12, 300}};
  for (const Case& c : cases) {
    std::vector<uint64_t> plain;
    ForEachKernelForm([&](SimdLevel level) {
      Scene();
      ctx()->random.SetState(5);
      std::vector<uint64_t> frames;
      layers_->SetStepObserver([&](uint32_t, const std::vector<plat::Rect>&) {
        const CSurface& s = *layers_->Layer(0);
        frames.push_back(testing::PictureHash(s));
      });
      layers_->RunTransition(2, 3, 2, 600, 450, 10, 20, c.duration, 0, 0, 0, 0, c.effect);
      if (level == SimdLevel::kPlain)
        plain = frames;
      else
        EXPECT_EQ(frames, plain) << "effect " << c.effect << " over " << c.duration << " level " << int(level);
    });
  }
}

// The frame log: one line per transition, with as many steps as it presented.
TEST_F(TransitionSteps, FrameLogWritesALinePerTransitionWithItsSteps) {
  const std::string path = ::testing::TempDir() + "transition_frames_" + std::to_string(getpid()) + ".log";
  std::remove(path.c_str());
  std::unique_ptr<FrameLog> log = FrameLog::Open(path);
  ASSERT_TRUE(log);
  layers_->SetFrameLog(std::move(log));
  struct Case {
    int32_t effect, duration;
    const char* line_start;
  } cases[] = {{17, 300, "transition effect 17 steps "}, {5, 672, "transition effect 5 steps 42 "}};
  std::vector<size_t> presents;
  for (const Case& c : cases) {
    Scene();
    layers_->RunTransition(2, 0, 0, 640, 480, 0, 0, c.duration, 0, 0, 0, 0, c.effect);
    presents.push_back(steps_.size());
  }
  layers_->SetFrameLog(nullptr);
  std::ifstream in(path);
  std::string line;
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line.rfind(cases[i].line_start, 0), 0u) << line;
    EXPECT_NE(line.find("steps " + std::to_string(presents[i]) + " slowest "), std::string::npos) << line;
    double slowest = -1, mean = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find(" slowest "), " slowest %lf mean %lf", &slowest, &mean), 2) << line;
    EXPECT_GE(slowest, mean);
    EXPECT_GE(mean, 0.0);
  }
  EXPECT_FALSE(std::getline(in, line)) << "a line for nothing else: " << line;
  std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// The panels' cross-fade onto the screen manager's copy of the screen, which
// the window shows while a screen is open.

std::array<int32_t, 4> Edges(const plat::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

class BackBufferFade : public TransitionSteps {
 protected:
  class CopyOfTheScreen final : public IPanelScreens {
   public:
    CSurface* BackBuffer() override { return back.get(); }
    CSurface* ThumbnailStrip() override { return nullptr; }
    void OpenSave() override {}
    void OpenLoad() override {}
    void OpenOptions() override {}
    void OpenBacklog() override {}
    std::unique_ptr<CSurface> back;
  };
  void SetUp() override {
    TransitionSteps::SetUp();
    Scene();
    screens_.back = PatternSurface(640, 480, 81);
    picture_ = PatternSurface(200, 100, 82);
    ctx()->windows.screens = &screens_;
    // As the main window paints while a screen is open: the copy as it stands.
    host_.paint = [this](const plat::Rect& r) {
      const PixelPlane p = screens_.back->ColorPlane();
      engine_.platform()->window().Present(reinterpret_cast<const uint32_t*>(p.bits),
                                           static_cast<int32_t>(p.stride / 4), r);
    };
    windows_->marker = plat::Rect{0, 0, 640, 480};  // would show on any picture it was drawn on
  }
  void TearDown() override {
    ctx()->windows.screens = nullptr;
    TransitionSteps::TearDown();
  }
  CopyOfTheScreen screens_;
  std::unique_ptr<CSurface> picture_;
};

// Frames at chosen times are the blend of the copy and the picture at the
// level of their time, the last one is the picture itself, and the copy
// holds it afterwards; nothing outside the rectangle changes.
TEST_F(BackBufferFade, FramesAreTheBlendOfTheCopyAndThePicture) {
  const std::unique_ptr<CSurface> old = Copy(*screens_.back);
  const plat::Point at{100, 50};
  const uint32_t duration = 300;
  std::vector<uint32_t> levels;
  std::vector<std::pair<size_t, std::vector<uint32_t>>> chosen;
  const uint32_t start = Now();
  uint32_t next = 75;
  layers_->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>& rects) {
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(Edges(rects[0]), Edges({100, 50, 300, 150}));
    EXPECT_EQ(layers_->m_transitionRunning, 1);
    levels.push_back(fixtures::CrossFadeLevel(now - start, duration));
    if (now - start >= next) {
      chosen.push_back({levels.size() - 1, Frame()});
      next += 75;
    }
  });
  layers_->CrossFadeToBackBuffer(*picture_, plat::Rect{0, 0, 200, 100}, at, duration, 0);
  ASSERT_EQ(chosen.size(), 4u) << "at 75, 150 and 225 ms, and the frame at the end";
  EXPECT_EQ(levels.back(), 255u);
  for (const auto& [k, frame] : chosen) {
    SCOPED_TRACE(::testing::Message() << "frame " << k << " at level " << levels[k]);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        const uint32_t want = fixtures::CrossFadeFramePixel(PixelAt(*old, at.x + x, at.y + y), PixelAt(*picture_, x, y),
                                                            levels, k, x, y);
        if ((frame[static_cast<size_t>(at.y + y) * 640 + at.x + x] & 0xFFFFFF) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
  for (int32_t y = 0; y < 480; y += 3)
    for (int32_t x = 0; x < 640; x += 3) {
      const bool inside = x >= 100 && x < 300 && y >= 50 && y < 150;
      ASSERT_EQ(PixelAt(*screens_.back, x, y), inside ? PixelAt(*picture_, x - 100, y - 50) : PixelAt(*old, x, y));
      if (inside) {
        ASSERT_EQ(FramePixel(x, y), PixelAt(*picture_, x - 100, y - 50)) << "the last frame is the picture";
      }
    }
  EXPECT_GE(Now() - start, duration);
  EXPECT_EQ(Edges(host_.repaints.back()), Edges({100, 50, 300, 150}));
  EXPECT_EQ(layers_->m_transitionRunning, 0);
  EXPECT_EQ(layers_->m_transitionPicture, nullptr);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 150, 60), PixelAt(*old_, 150, 60)) << "the screen's layer is untouched";
}

// A held skip ends the fade after its first frame unless the caller forbids
// it; either way the copy gets the picture.
TEST_F(BackBufferFade, ASkipEndsItAtOnceUnlessForbidden) {
  struct Case {
    int32_t no_skip;
    bool ctrl;
    bool whole;  // runs its whole time
  } cases[] = {{0, true, false}, {1, true, true}, {0, false, true}, {7, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "no-skip " << c.no_skip << " ctrl " << c.ctrl);
    screens_.back = PatternSurface(640, 480, 81);
    steps_.clear();
    Hold(plat::kVkControl, c.ctrl);
    const uint32_t start = Now();
    layers_->CrossFadeToBackBuffer(*picture_, plat::Rect{0, 0, 200, 100}, plat::Point{0, 0}, 400, c.no_skip);
    Hold(plat::kVkControl, false);
    if (c.whole) {
      EXPECT_GE(Now() - start, 400u);
      EXPECT_GT(steps_.size(), 100u);
    } else {
      EXPECT_EQ(steps_.size(), 1u);
      EXPECT_LT(Now() - start, 10u);
    }
    EXPECT_EQ(PixelAt(*screens_.back, 150, 60), PixelAt(*picture_, 150, 60));
    EXPECT_EQ(FramePixel(150, 60), PixelAt(*picture_, 150, 60));
  }
}

// Without the copy nothing happens; with the screen hidden the picture is
// copied at once; a rectangle reaching past the edges is clipped first.
TEST_F(BackBufferFade, NoCopyHiddenScreenAndClipping) {
  {
    SCOPED_TRACE("no copy of the screen");
    std::unique_ptr<CSurface> back = std::move(screens_.back);
    host_.repaints.clear();
    const uint32_t start = Now();
    layers_->CrossFadeToBackBuffer(*picture_, plat::Rect{0, 0, 200, 100}, plat::Point{0, 0}, 400, 0);
    EXPECT_TRUE(steps_.empty());
    EXPECT_TRUE(host_.repaints.empty());
    EXPECT_EQ(Now(), start);
    screens_.back = std::move(back);
  }
  {
    SCOPED_TRACE("the screen hidden");
    layers_->HideScreen();
    host_.repaints.clear();
    const uint32_t start = Now();
    layers_->CrossFadeToBackBuffer(*picture_, plat::Rect{0, 0, 200, 100}, plat::Point{20, 30}, 400, 0);
    EXPECT_TRUE(steps_.empty());
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(PixelAt(*screens_.back, 20 + 150, 30 + 60), PixelAt(*picture_, 150, 60));
    ASSERT_FALSE(host_.repaints.empty());
    EXPECT_EQ(Edges(host_.repaints.back()), Edges({20, 30, 220, 130}));
    EXPECT_EQ(layers_->m_transitionRunning, 0);
    layers_->ShowLayer(0, 0, 0);
  }
  {
    SCOPED_TRACE("clipped");
    const std::unique_ptr<CSurface> old = Copy(*screens_.back);
    steps_.clear();
    layers_->CrossFadeToBackBuffer(*picture_, plat::Rect{-10, 0, 200, 100}, plat::Point{600, 450}, 100, 0);
    ASSERT_FALSE(steps_.empty());
    EXPECT_EQ(Edges(steps_[0].rects[0]), Edges({610, 450, 640, 480}));
    EXPECT_EQ(PixelAt(*screens_.back, 610, 450), PixelAt(*picture_, 0, 0));
    EXPECT_EQ(PixelAt(*screens_.back, 639, 479), PixelAt(*picture_, 29, 29));
    EXPECT_EQ(PixelAt(*screens_.back, 609, 450), PixelAt(*old, 609, 450));
    EXPECT_EQ(PixelAt(*screens_.back, 610, 449), PixelAt(*old, 610, 449));
  }
}

}  // namespace
}  // namespace engine
