// MASTOV's graphics commands on its own layer manager: op 87's effects on
// alpha layers, op 99's shake with value operands.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "branch2/media/layer_manager.h"
#include "mastov_script_fixture.h"

namespace branch2::testing {
namespace {

// The layer manager with its transitions recorded.
class RecordingLayers : public CLayerManager {
 public:
  using CLayerManager::CLayerManager;
  // Nothing is drawn and the base is not called, so the layers named by a script need not exist.
  void RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx, int32_t dy,
                     int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12, int32_t effect) override {
    calls.push_back({layer, x, y, width, height, dx, dy, duration, p9, p10, p11, p12, effect});
  }
  void RuleTransition(int32_t mode, int32_t layer, int32_t p3, int32_t p4, int32_t p5,
                      std::string_view name) override {
    timed.push_back("rule " + std::to_string(mode) + " " + std::to_string(layer) + " " + std::to_string(p3) + " " +
                    std::to_string(p4) + " " + std::to_string(p5) + " " + std::string(name));
  }
  // Of the colour only red is recorded; the scripts give the components different values, so it
  // also shows that the first one arrived in its place.
  void FadeIn(int32_t duration, int32_t layer, uint8_t r, uint8_t g, uint8_t b) override {
    timed.push_back("fade " + std::to_string(duration) + " " + std::to_string(layer) + " " + std::to_string(r));
  }
  // Unlike the other overrides, this one also does the work, because Layers() needs real pixels.
  // Its own fills are recorded too.
  void FillLayer(int32_t layer, uint8_t r, uint8_t g, uint8_t b) override {
    timed.push_back("fill " + std::to_string(layer) + " " + std::to_string(r));
    CLayerManager::FillLayer(layer, r, g, b);
  }
  void SetPollTick(PollTick tick) override { tick_ = std::move(tick); }
  // The fade's clock polls, each running the tick.
  void FadeInOnThread(int32_t duration, uint8_t r, uint8_t g, uint8_t b, const std::function<bool()>& stop) override {
    // No thread is started: up to three polls run right here, with `stop` asked before each.
    // `during` is called before returning, while the caller still regards the fade as running.
    timed.push_back("fill worker " + std::to_string(duration) + " " + std::to_string(r));
    for (uint32_t now = 1; now <= 3 && !stop() && tick_; ++now) tick_(now);
    if (during) during();
  }
  std::vector<std::vector<int32_t>> calls;
  std::vector<std::string> timed;
  std::function<void()> during;

 private:
  PollTick tick_;
};

// The top byte is masked off, so only the colours are compared.
uint32_t PixelAt(const CAlphaSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v & 0xFFFFFFu;
}

class MastovGraphicsTest : public MastovScriptFixture {
 protected:
  void SetUp() override {
    MastovScriptFixture::SetUp();
    ASSERT_TRUE(layers_.Init());
  }
  // Runs START (the instructions, then op 0) on the layer manager.
  std::unique_ptr<CScriptContext> Run(ScenarioWriter& w, bool to_end = true) {
    w.Op(0);
    auto s = Start(w);
    // The links made by Start are kept except for these two, which must both lead to the same
    // layer manager.
    engine::ScriptLinks links = s->links();
    links.graphics = &layers_;
    links.layers = &layers_;
    s->Connect(links);
    layers_.Connect(engine::LayerLinks{nullptr, nullptr, nullptr, s.get()});
    // RunToEnd gives -1 when the script has not ended within its limit.
    if (to_end) EXPECT_GT(RunToEnd(*s), 0);
    return s;
  }
  // Source layer 2: white, opaque but for its transparent pixel (0, 0);
  // destination layer 3: black.
  void Layers() {
    ASSERT_TRUE(layers_.CreateLayer(2, 4, 4));
    layers_.FillLayer(2, 255, 255, 255);
    layers_.Layer(2)->m_alphaPlane[0] = 0;
    ASSERT_TRUE(layers_.CreateLayer(3, 4, 4));
  }

  RecordingLayers layers_{*ctx_};
};

// Effects 0, 22, 23 and 30 copy the transparent pixel as well, while 1 and 21 leave the
// destination black there. Effect 20 ignores the pixel's alpha and blends by the operand: 255 *
// 128 / 256 is 127, or 0x7F. Its opacity of 255 gives full white, where effect 21 still blends and
// reaches 0xFE.
TEST_F(MastovGraphicsTest, Op87CopiesBlendsAndDrawsByItsEffectByte) {
  struct Case {
    uint8_t e;
    int32_t o;  // -1: no opacity operand
    uint32_t at_0_0;
    uint32_t at_1_1;
  };
  // The transparent draw blends by (s a + d (256 - a)) / 256: an opaque
  // white pixel over black is 254.
  const Case cases[] = {
      {0, -1, 0xFFFFFF, 0xFFFFFF},  {22, -1, 0xFFFFFF, 0xFFFFFF}, {23, -1, 0xFFFFFF, 0xFFFFFF},
      {30, -1, 0xFFFFFF, 0xFFFFFF}, {1, -1, 0, 0xFEFEFE},         {20, 0, 0, 0},
      {20, 128, 0x7F7F7F, 0x7F7F7F}, {20, 255, 0xFFFFFF, 0xFFFFFF}, {21, 255, 0, 0xFEFEFE},
      {21, 128, 0, 0x7F7F7F},       {21, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "e " << int{c.e} << " o " << c.o);
    Layers();
    ScenarioWriter w;
    Operands ops;
    // The order is effect, source layer, source x and y, width and height, destination layer,
    // destination x and y.
    ops.U8(c.e).Val(2).Val(0).Val(0).Val(4).Val(4).Val(3).Val(0).Val(0);
    // Only effects 20 and 21 take this operand. Given to another effect it would be read as the
    // next instruction.
    if (c.o >= 0) ops.Val(c.o);
    w.Op(87, ops);
    Run(w);
    EXPECT_EQ(PixelAt(*layers_.Layer(3), 0, 0), c.at_0_0);
    EXPECT_EQ(PixelAt(*layers_.Layer(3), 1, 1), c.at_1_1);
    EXPECT_TRUE(layers_.calls.empty());
  }
}

TEST_F(MastovGraphicsTest, Op87TransitionCodesReachRunTransitionWithTheirExtras) {
  // 20 to 23 and 30 are left out because they draw directly and never reach RunTransition.
  std::vector<int> codes;
  for (int e = 2; e <= 19; ++e) codes.push_back(e);
  for (int e = 24; e <= 29; ++e) codes.push_back(e);
  for (int e : codes) {
    SCOPED_TRACE(e);
    layers_.calls.clear();
    ScenarioWriter w;
    Operands ops;
    ops.U8(static_cast<uint32_t>(e)).Val(5).Val(1).Val(2).Val(30).Val(40).Val(700).Val(8).Val(9);
    const int extras = e >= 15 && e <= 18 ? 2 : (e == 28 || e == 29) ? 4 : 0;
    for (int i = 0; i < extras; ++i) ops.Val(11 + i);
    w.Op(87, ops).Op(65, Operands().U16(1).Val(1));
    auto s = Run(w);
    ASSERT_EQ(layers_.calls.size(), 1u);
    // The script gives the time before the last two coordinates, but the call takes it after them.
    // Effect 28 thus arrives as 5, 1, 2, 30, 40, 8, 9, 700, then its extras 11 to 14, and the code
    // 26.
    std::vector<int32_t> want = {5, 1, 2, 30, 40, 8, 9, 700, 0, 0, 0, 0, e - 2};
    for (int i = 0; i < extras; ++i) want[8 + i] = 11 + i;
    EXPECT_EQ(layers_.calls[0], want);
    EXPECT_EQ(s->m_variables->Get(1), 1) << "the operands were read whole";
  }
}

// The amplitudes are held within limits: -5 becomes 0 and 100000 becomes 480. The idle calls alone
// do not end the shake, since the clock stands still until the loop moves it, by at most 1000 ms.
TEST_F(MastovGraphicsTest, Op99WaitsWhileTheShakeRunsAndKeepsItsAmplitudesInTheScreen) {
  ScenarioWriter w;
  w.Op(99, Operands().Val(2).Val(-5).Val(100000).Val(100)).Op(65, Operands().U16(1).Val(1));
  auto s = Run(w, false);
  for (int i = 0; i < 5; ++i) IdleCall(*s);
  EXPECT_EQ(s->m_variables->Get(1), 0) << "waiting for the shake";
  EXPECT_EQ(layers_.motion().shake.ax, 0);
  EXPECT_EQ(layers_.motion().shake.ay, 480);
  for (int i = 0; i < 100 && layers_.motion().shake.on; ++i) {
    platform_->vclock().Advance(10);
    layers_.UpdateScrollAndShake(platform_->clock().Now());
  }
  EXPECT_FALSE(layers_.motion().shake.on);
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_variables->Get(1), 1);

  // One that cannot start lets the script go on.
  ScenarioWriter none;
  // With 0 as the first operand no shake starts, so there is nothing to wait for and the script
  // ends by itself.
  none.Op(99, Operands().Val(0).Val(3).Val(3).Val(100)).Op(65, Operands().U16(1).Val(2));
  auto t = Run(none);
  EXPECT_EQ(t->m_variables->Get(1), 2);
}

// Speed 50 halves in whole numbers: 300 to 150, 400 to 200, and the rule's last value 3 to 1. The
// 1 before it is not scaled. Once no time is left, op 84 fills the layer instead of fading, as its
// second use with time 0 does in every case.
TEST_F(MastovGraphicsTest, Ops84And96TakeTheirTimesScaledAndNoTimeWhileSkipping) {
  struct Case {
    const char* what;
    uint8_t speed;
    bool skipping;
    std::vector<std::string> want;
  } cases[] = {
      {"full time", 0, false, {"fade 300 4 9", "fill 4 9", "rule 2 5 400 1 3 RULE.BMP"}},
      {"speed 50", 50, false, {"fade 150 4 9", "fill 4 9", "rule 2 5 200 1 1 RULE.BMP"}},
      {"speed 100: no time", 100, false, {"fill 4 9", "fill 4 9", "rule 2 5 0 1 0 RULE.BMP"}},
      {"skipping: no time", 0, true, {"fill 4 9", "fill 4 9", "rule 2 5 0 1 0 RULE.BMP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layers_.timed.clear();
    stand_ins_.save.SetEffectSpeed(c.speed);
    ScenarioWriter w;
    w.Op(84, Operands().Val(300).Val(4).U8(9).U8(8).U8(7))
        .Op(84, Operands().Val(0).Val(4).U8(9).U8(8).U8(7))
        .Op(96, Operands().Val(2).Val(5).Val(400).Val(1).Val(3).Name("RULE.BMP"))
        .Op(65, Operands().U16(1).Val(1));
    auto s = Run(w, false);
    s->SetSkipping(c.skipping ? 1 : 0);
    EXPECT_GT(RunToEnd(*s), 0);
    EXPECT_EQ(layers_.timed, c.want);
    EXPECT_EQ(s->m_variables->Get(1), 1) << "the script went on";
  }
  stand_ins_.save.SetEffectSpeed(0);
}

TEST_F(MastovGraphicsTest, Op85ModeZeroFadesOrFillsTheShownScreenTheMusicUntouched) {
  ScenarioWriter w;
  w.Op(85, Operands().Val(200).U8(9).U8(8).U8(7).U8(0))
      .Op(85, Operands().Val(0).U8(6).U8(8).U8(7).U8(0))
      .Op(65, Operands().U16(1).Val(1));
  auto s = Run(w, false);
  s->m_musicPlaying = 1;
  EXPECT_GT(RunToEnd(*s), 0);
  // The fade goes to layer -1, the shown screen, but with no time the fill goes to layer 0.
  EXPECT_EQ(layers_.timed, (std::vector<std::string>{"fade 200 -1 9", "fill 0 6"}));
  EXPECT_EQ(s->m_musicPlaying, 1);
  EXPECT_FALSE(stand_ins_.host.music_stop_pending);
}

TEST_F(MastovGraphicsTest, Op85WithMusicRunsTheFillBesideTheSlowUpdateAndWaits) {
  ScenarioWriter w;
  w.Op(85, Operands().Val(400).U8(9).U8(8).U8(7).U8(1)).Op(65, Operands().U16(1).Val(1));
  auto s = Run(w, false);
  bool busy_during = false;
  // The flag is only set while the fade runs, so it has to be read from inside; after the return
  // it is false again.
  layers_.during = [&] { busy_during = stand_ins_.host.colour_fade_running; };
  const int ticks_before = stand_ins_.host.slow_ticks;
  // The script is expected to hang in its wait, so the limit of 20 keeps the test short and -1 is
  // the wanted result.
  EXPECT_EQ(RunToEnd(*s, 20), -1) << "the window ends the wait";
  EXPECT_EQ(layers_.timed, std::vector<std::string>{"fill worker 400 9"});
  EXPECT_TRUE(busy_during);
  EXPECT_FALSE(stand_ins_.host.colour_fade_running);
  EXPECT_EQ(stand_ins_.host.slow_ticks - ticks_before, 3) << "one slow update a poll";
  EXPECT_TRUE(stand_ins_.host.music_stop_pending);
  EXPECT_FALSE(stand_ins_.host.right_button) << "input held aside";
  EXPECT_EQ(s->m_variables->Get(1), 0);
}

TEST_F(MastovGraphicsTest, Op85WithMusicWhileSkippingOrWithoutTimeFillsAndStopsTheMusic) {
  for (bool skipping : {true, false}) {
    SCOPED_TRACE(skipping);
    layers_.timed.clear();
    stand_ins_.host.music_stop_pending = false;
    ScenarioWriter w;
    // The skipping pass keeps its 400 ms, so that the plain fill can only come from the skip; the
    // other pass has no time and no skip.
    w.Op(85, Operands().Val(skipping ? 400 : 0).U8(9).U8(8).U8(7).U8(1)).Op(65, Operands().U16(1).Val(1));
    auto s = Run(w, false);
    s->m_musicPlaying = 1;
    // Ctrl held: the not strict skip.
    s->m_ctrlHeldSkip = skipping ? 1 : 0;
    EXPECT_GT(RunToEnd(*s), 0);
    EXPECT_EQ(layers_.timed, std::vector<std::string>{"fill 0 9"});
    EXPECT_EQ(s->m_musicPlaying, 0);
    // Here the music is stopped within the instruction. The timed fade instead leaves a stop
    // pending and waits.
    EXPECT_FALSE(stand_ins_.host.music_stop_pending);
    EXPECT_EQ(s->m_variables->Get(1), 1);
  }
}

}  // namespace
}  // namespace branch2::testing
