// Rule images, the rule transitions' three modes on the virtual clock with
// frames computed at chosen times, and the colour fades.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures/memory_data_set.h"
#include "fixtures/rule_writer.h"
#include "graphics/layer_manager.h"
#include "graphics/rule_image.h"
#include "layer_fixture.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace engine {
namespace {

using testing::LayerFixture;
using testing::PatternSurface;
using testing::PixelAt;

// Named files, as the "DATA" set holds them.
using Files = fixtures::MemoryDataSet;

TEST(RuleImage, ReadAndResampled) {
  // 320x240: each value covers a 2 x 2 block of the mask.
  auto value = [](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 3 + y * 5) & 0xFF); };
  fixtures::Bytes quarter = fixtures::RuleImage(320, 240, value);
  std::vector<uint8_t> mask;
  ASSERT_TRUE(ReadRuleImage(quarter.data(), quarter.size(), mask));
  ASSERT_EQ(mask.size(), 640u * 480u);
  for (int32_t j = 0; j < 480; j += 7)
    for (int32_t i = 0; i < 640; i += 5) ASSERT_EQ(mask[j * 640 + i], value(i / 2, j / 2)) << i << "," << j;
  // Odd sizes by the nearest-neighbour rule.
  for (auto [w, h] : {std::pair{7, 5}, {1, 1}, {641, 3}, {13, 997}}) {
    fixtures::Bytes f = fixtures::RuleImage(w, h, value);
    ASSERT_TRUE(ReadRuleImage(f.data(), f.size(), mask)) << w << "x" << h;
    for (int32_t j = 0; j < 480; j += 11)
      for (int32_t i = 0; i < 640; i += 13) ASSERT_EQ(mask[j * 640 + i], value(i * w / 640, j * h / 480));
  }
  // No rows: all zero.
  fixtures::Bytes none = fixtures::RuleImage(4, -2, value);
  ASSERT_TRUE(ReadRuleImage(none.data(), none.size(), mask));
  EXPECT_EQ(std::count(mask.begin(), mask.end(), 0), 640 * 480);
}

TEST(RuleImage, MalformedFilesAreRefused) {
  auto value = [](int32_t x, int32_t) { return static_cast<uint8_t>(x); };
  const fixtures::Bytes good = fixtures::RuleImage(16, 8, value);
  struct Case {
    const char* what;
    size_t at;  // field offset, 0: cut the file instead
    uint32_t value;
    size_t keep;
  } cases[] = {
      {"height lies about the rows held", 22, 9, 0},
      {"width lies", 18, 17, 0},
      {"huge width", 18, 0x7FFFFFFFu, 0},
      {"zero width with rows", 18, 0, 0},
      {"negative width with rows", 18, 0xFFFFFFF0u, 0},
      {"24 bits a pixel", 28, 24, 0},
      {"1 bit a pixel", 28, 1, 0},
      {"shorter than its headers", 0, 0, 1077},
      {"pixels cut short", 0, 0, 1078 + 16 * 8 - 1},
  };
  for (const Case& c : cases) {
    fixtures::Bytes f = good;
    if (c.at) {
      if (c.at == 28)
        fixtures::PutU16(f, c.at, c.value);
      else
        fixtures::PutU32(f, c.at, c.value);
    } else {
      f.resize(c.keep);
    }
    std::vector<uint8_t> mask(3, 7);
    EXPECT_FALSE(ReadRuleImage(f.data(), f.size(), mask)) << c.what;
    EXPECT_EQ(mask.size(), 3u) << c.what;
  }
  std::vector<uint8_t> mask;
  EXPECT_FALSE(ReadRuleImage(nullptr, 0, mask));
}

// What a mode's rule gives a pixel of mask value m at accumulated time t:
// -1 the old pixel, 256 the new one, else the blend weight of the new.
int32_t ExpectedWeight(int32_t mode, int64_t t, int32_t p3, bool order, int32_t p5, int32_t m) {
  if (mode == 0) {
    int64_t level = std::min<int64_t>(t * 1024 / p3 - 512, 255);
    if (m == 0) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>((order ? 256 - m : m) + level, 0, 255));
  }
  if (mode == 1) {
    int64_t d = std::abs(p3), level = std::clamp<int64_t>(t * 256 / d, 0, 255);
    int32_t mm = !order && m != 0 ? 256 - m : m;
    return mm > 0 && mm < level ? 256 : -1;
  }
  int64_t d = t - int64_t{p5} * (order ? 255 - m : m);
  if (d < 0) return -1;
  if (d >= p3) return 256;
  return static_cast<int32_t>(std::min<int64_t>(255 * d / p3, 255));
}

uint32_t Mix(uint32_t fresh, uint32_t old, int32_t w) {
  if (w == 256) return fresh;
  if (w == -1) return old;
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    uint32_t f = (fresh >> (8 * c)) & 255, o = (old >> (8 * c)) & 255;
    out |= ((f * w + o * (255 - w)) >> 8) << (8 * c);
  }
  return out;
}

class RuleTransitions : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    layers_->Connect(LayerLinks{&archive_, &files_});
    files_.files["RULE.BMP"] = fixtures::RuleImage(256, 1, [](int32_t x, int32_t) { return static_cast<uint8_t>(x); });
    old_ = PatternSurface(640, 480, 91);
    new_ = PatternSurface(640, 480, 92);
  }
  void Scene() {
    auto copy = [](const CSurface& s) {
      auto c = testing::MakeSurface(640, 480);
      c->Blit(plat::Point{0, 0}, s, plat::Rect{0, 0, 640, 480});
      return c;
    };
    layers_->SetLayer(0, copy(*old_));
    layers_->SetLayer(4, copy(*new_));
    layers_->ShowLayer(0, 0, 0);
    start_ = Now();
  }
  // Runs the transition and checks every presented frame at the sample
  // pixels against the rule (the mask of RULE.BMP is x * 256 / 640).
  void RunChecked(int32_t mode, int32_t p3, int32_t p4, int32_t p5, std::vector<uint32_t>* times = nullptr) {
    Scene();
    int frames = 0;
    layers_->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>&) {
      ++frames;
      if (times) times->push_back(now - start_);
      const CSurface* pic = layers_->m_transitionPicture.get();
      ASSERT_NE(pic, nullptr);
      const int64_t t = now - start_;
      for (int32_t x : {0, 3, 100, 255, 256, 400, 500, 639}) {
        const int32_t m = x * 256 / 640, y = (x * 7) % 480;
        uint32_t want = Mix(PixelAt(*new_, x, y), PixelAt(*old_, x, y), ExpectedWeight(mode, t, p3, p4 != 0, p5, m));
        ASSERT_EQ(PixelAt(*pic, x, y), want) << "t=" << t << " x=" << x << " m=" << m;
      }
    });
    layers_->RuleTransition(mode, 4, p3, p4, p5, "RULE.BMP");
    frames_ = frames;
  }
  Files files_;
  std::unique_ptr<CSurface> old_, new_;
  uint32_t start_ = 0;
  int frames_ = 0;
};

TEST_F(RuleTransitions, EveryModeFollowsItsRuleFrameByFrame) {
  struct Case {
    int32_t mode, p3, p4, p5;
    uint32_t ends_at;  // the accumulated time of the last frame
  } cases[] = {
      {0, 1000, 0, 0, 1000}, {0, 1000, 1, 0, 1000}, {1, 500, 0, 0, 500}, {1, -500, 1, 0, 500},
      {2, 100, 0, 4, 1120},  {2, 100, 1, 4, 1120},  {2, 0, 0, 2, 510},
  };
  engine_.platform()->vclock().SetPollStep(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " (" << c.p3 << ", " << c.p4 << ", " << c.p5 << ")");
    std::vector<uint32_t> times;
    RunChecked(c.mode, c.p3, c.p4, c.p5, &times);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back(), c.ends_at);
    // The screen surface ends with the layer, the frame surface is gone.
    EXPECT_EQ(PixelAt(*layers_->Layer(0), 321, 123), PixelAt(*new_, 321, 123));
    EXPECT_EQ(layers_->m_transitionPicture, nullptr);
    EXPECT_EQ(layers_->m_transitionRunning, 0);
  }
}

// The figures of the modes: mode 0 over 1000 ms changes nothing visible for
// the first quarter and rule value 255 begins at about 250 ms (252); in mode 2 with
// (100, 4) a pixel of value 100 begins at 400 ms and is complete at 500 ms.
TEST_F(RuleTransitions, TimingExamples) {
  EXPECT_EQ(ExpectedWeight(0, 251, 1000, false, 0, 255), 0);
  EXPECT_GT(ExpectedWeight(0, 252, 1000, false, 0, 255), 0);
  EXPECT_EQ(ExpectedWeight(0, 750, 1000, false, 0, 1), 255);
  EXPECT_EQ(ExpectedWeight(2, 399, 100, false, 4, 100), -1);
  EXPECT_EQ(ExpectedWeight(2, 400, 100, false, 4, 100), 0);
  EXPECT_EQ(ExpectedWeight(2, 499, 100, false, 4, 100), 252);
  EXPECT_EQ(ExpectedWeight(2, 500, 100, false, 4, 100), 256);
  // And the transition itself at those moments (mask value 100 at x = 250).
  engine_.platform()->vclock().SetPollStep(1);
  std::map<uint32_t, uint32_t> at;
  Scene();
  layers_->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>&) {
    at[now - start_] = PixelAt(*layers_->m_transitionPicture, 250, 0);
    // Seen enough: a held skip ends the rest (its end is checked above).
    if (now - start_ == 500) Hold(plat::kVkControl, true);
  });
  layers_->RuleTransition(2, 4, 100, 0, 4, "RULE.BMP");
  Hold(plat::kVkControl, false);
  EXPECT_EQ(at[399], PixelAt(*old_, 250, 0));
  EXPECT_EQ(at[450], Mix(PixelAt(*new_, 250, 0), PixelAt(*old_, 250, 0), 127));
  EXPECT_EQ(at[500], PixelAt(*new_, 250, 0));
}

TEST_F(RuleTransitions, NothingHappensWithoutDurationOrARule) {
  engine_.platform()->vclock().SetPollStep(10);
  // Mode 1 without a duration: no frame, and the layer does not appear.
  RunChecked(1, 0, 0, 0);
  EXPECT_EQ(frames_, 0);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5), PixelAt(*old_, 5, 5));
  // Mode 2 with (0, 0): no frame, the layer is copied at once.
  RunChecked(2, 0, 0, 0);
  EXPECT_EQ(frames_, 0);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5), PixelAt(*new_, 5, 5));
  // A missing rule: reported by the data set (not quiet), screen unchanged.
  Scene();
  layers_->RuleTransition(0, 4, 100, 0, 0, "NONE.BMP");
  EXPECT_FALSE(files_.opened.back().second);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5), PixelAt(*old_, 5, 5));
  // A malformed rule is refused the same way.
  files_.files["BAD.BMP"] = fixtures::Bytes(1100, 0);
  layers_->RuleTransition(0, 4, 100, 0, 0, "BAD.BMP");
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5), PixelAt(*old_, 5, 5));
  EXPECT_EQ(layers_->m_transitionPicture, nullptr);
  // An absent layer or a hidden screen: only the wait ends.
  layers_->RuleTransition(0, 50, 100, 0, 0, "RULE.BMP");
  layers_->HideScreen();
  layers_->RuleTransition(0, 4, 100, 0, 0, "RULE.BMP");
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5), PixelAt(*old_, 5, 5));
}

// Every kernel form draws the same frames as the plain one, whole frames
// compared: a noisy mask (most pixels change in a fade's middle frames, few
// in its first and last, and a hard edge changes a few values a frame, so
// every way of drawing a frame is taken) and a smooth one, in each mode.
TEST_F(RuleTransitions, EveryKernelFormDrawsThePlainFrames) {
  files_.files["NOISE.BMP"] = fixtures::RuleImage(640, 480, [](int32_t x, int32_t y) {
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    h ^= h >> 13;
    return static_cast<uint8_t>(h * 2246822519u >> 24);
  });
  struct Case {
    const char* rule;
    int32_t mode, p3, p4, p5;
  } cases[] = {{"NOISE.BMP", 0, 600, 0, 0}, {"NOISE.BMP", 1, 600, 0, 0}, {"NOISE.BMP", 2, 300, 0, 2},
               {"RULE.BMP", 0, 600, 1, 0},  {"RULE.BMP", 1, -600, 1, 0}, {"RULE.BMP", 2, 100, 1, 3}};
  engine_.platform()->vclock().SetPollStep(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rule << " mode " << c.mode);
    std::vector<uint64_t> plain;
    ForEachKernelForm([&](SimdLevel level) {
      Scene();
      std::vector<uint64_t> frames;
      layers_->SetStepObserver([&](uint32_t, const std::vector<plat::Rect>&) {
        const CSurface* pic = layers_->m_transitionPicture.get();
        ASSERT_NE(pic, nullptr);
        frames.push_back(testing::PictureHash(*pic));
      });
      layers_->RuleTransition(c.mode, 4, c.p3, c.p4, c.p5, c.rule);
      ASSERT_GT(frames.size(), 10u);
      if (level == SimdLevel::kPlain)
        plain = frames;
      else
        EXPECT_EQ(frames, plain) << "level " << int(level);
    });
  }
}

TEST_F(RuleTransitions, ASkipEndsTheLoopWithTheFinalPicture) {
  Scene();
  Hold(plat::kVkControl, true);
  layers_->RuleTransition(0, 4, 1000, 0, 0, "RULE.BMP");
  Hold(plat::kVkControl, false);
  EXPECT_LT(Now() - start_, 5u);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 5, 5), PixelAt(*new_, 5, 5));
}

// Rule images written by ImageMagick, uncompressed 8-bit with a full grey
// colour table: the mask holds the file's pixel indices (640 wide, so the
// rows have no padding), read here independently of the engine's reader.
TEST_F(RuleTransitions, ImageMagickRulesGiveTheirIndices) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vn_rule_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const char* shapes[] = {"-size 640x480 gradient:black-white", "-size 480x640 gradient:white-black -rotate 90",
                          "-size 640x480 radial-gradient:white-black"};
  for (const char* shape : shapes) {
    const fs::path file = dir / "rule.bmp";
    std::string cmd = std::string("convert ") + shape +
                      " -depth 8 -type Grayscale -colors 256 -compress none BMP3:" + file.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string bytes;
    ASSERT_TRUE(plat::ReadWholeFile(file, bytes));
    ASSERT_GE(bytes.size(), 1078u + 640 * 480);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    ASSERT_EQ(data[28], 8);
    uint32_t offset = data[10] | (data[11] << 8) | (data[12] << 16) | (data[13] << 24);
    ASSERT_EQ(offset, 1078u);
    std::vector<uint8_t> mask;
    ASSERT_TRUE(ReadRuleImage(data, bytes.size(), mask)) << shape;
    for (int32_t y = 0; y < 480; y += 3)
      for (int32_t x = 0; x < 640; x += 3)
        ASSERT_EQ(mask[y * 640 + x], data[1078 + (479 - y) * 640 + x]) << shape << " " << x << "," << y;
    // And one transition with it.
    files_.files["IM.BMP"] = fixtures::Bytes(bytes.begin(), bytes.end());
    engine_.platform()->vclock().SetPollStep(25);
    Scene();
    layers_->RuleTransition(1, 4, 500, 0, 0, "IM.BMP");
    EXPECT_EQ(PixelAt(*layers_->Layer(0), 8, 8), PixelAt(*new_, 8, 8));
  }
  fs::remove_all(dir);
}

// ---------------------------------------------------------------------------
// Colour fades.

TEST_F(RuleTransitions, FadeOutToBlackTakesAboutTwoHundredFiftyFiveSteps) {
  Scene();
  std::set<uint32_t> values;
  int frames = 0;
  layers_->SetStepObserver([&](uint32_t, const std::vector<plat::Rect>&) {
    ++frames;
    // A white pixel darkens by one level or so a frame (every other frame:
    // the checkerboard).
    values.insert(PixelAt(*layers_->m_transitionPicture, 101, 100) & 0xFF);
  });
  layers_->FillLayerRect(0, 255, 255, 255, 101, 100, 1, 1, false);
  layers_->FadeIn(1000, -1, 0, 0, 0);
  EXPECT_EQ(frames, 255);
  EXPECT_GE(values.size(), 120u);
  EXPECT_LE(Now() - start_, 1010u);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 1}})
    EXPECT_EQ(PixelAt(*layers_->Layer(0), x, y) & 0xFFFFFF, 0u);
  EXPECT_EQ(layers_->m_transitionPicture, nullptr);
}

TEST_F(RuleTransitions, FadeInGoesFromTheColourToTheLayer) {
  Scene();
  bool checked = false;
  layers_->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>&) {
    if (checked || now - start_ < 2) return;
    checked = true;
    // The first frames are near the colour (white).
    EXPECT_GE(PixelAt(*layers_->m_transitionPicture, 1, 0) & 0xFF, 250u);
  });
  layers_->FadeIn(300, 4, 255, 255, 255);
  EXPECT_TRUE(checked);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 200, 200) & 0xFFFFFF, PixelAt(*new_, 200, 200) & 0xFFFFFF);
  // Duration 0: no frame, the layer at once.
  Scene();
  int frames = 0;
  layers_->SetStepObserver([&](uint32_t, const std::vector<plat::Rect>&) { ++frames; });
  layers_->FadeIn(0, 4, 255, 0, 0);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 200, 200) & 0xFFFFFF, PixelAt(*new_, 200, 200) & 0xFFFFFF);
  // An absent layer: the fade goes from the colour to black, nothing read from it.
  Scene();
  layers_->FadeIn(100, 70, 255, 255, 255);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 200, 200) & 0xFFFFFF, 0u);
  // A negative duration has no frames either.
  Scene();
  frames = 0;
  layers_->FadeIn(-100, -1, 1, 2, 3);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 200, 200) & 0xFFFFFF, 0x010203u);
}

}  // namespace
}  // namespace engine
