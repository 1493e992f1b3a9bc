// The graphics commands (opcodes 80 to 105): their operands as the screen
// receives them, recorded, and a scene on the real layer manager.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/script_graphics.h"
#include "graphics/layer_fixture.h"
#include "graphics/layer_manager.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::LengthForm;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// The values come out parted by single blanks, with none at either end, so {3, 640, 480} gives "3
// 640 480" and an empty list gives an empty string.
std::string Join(std::initializer_list<int64_t> v) {
  std::ostringstream o;
  bool first = true;
  // The comma operator clears the flag after the value is written, so the separator is left out
  // before the first value alone.
  for (int64_t x : v) o << (first ? "" : " ") << x, first = false;
  return o.str();
}

// Records each call as a line.
class RecordingScreen final : public IScriptGraphics {
 public:
  // The lines stay in call order and pile up over several runs of one test, so a test that
  // compares the list has to clear it first.
  std::vector<std::string> calls;
  bool create_ok = true, load_ok = true, scroll_ok = false, shake_ok = false;

  // The blank after the name is written even when there are no values. That is why the expected
  // lines for calls without numbers end in a blank, as in "hide ".
  void Log(const std::string& what, std::initializer_list<int64_t> v) { calls.push_back(what + " " + Join(v)); }
  bool CreateLayer(int32_t l, int32_t w, int32_t h) override {
    Log("create", {l, w, h});
    return create_ok;
  }
  void ShowLayer(int32_t l, int32_t x, int32_t y) override { Log("show", {l, x, y}); }
  void HideScreen() override { Log("hide", {}); }
  // A fixed number that differs from the layers named in the operands. It shows up in the op 85
  // case of duration 0, whose fill must go to layer 6.
  int32_t VisibleLayer() const override { return 6; }
  void FillLayer(int32_t l, uint8_t r, uint8_t g, uint8_t b) override { Log("fill", {l, r, g, b}); }
  void FillLayerRect(int32_t l, uint8_t r, uint8_t g, uint8_t b, int32_t x, int32_t y, int32_t w, int32_t h,
                     bool x_or) override {
    // The flag is recorded as a number, so a set x_or ends the line with 1.
    Log("fillrect", {l, r, g, b, x, y, w, h, x_or});
  }
  bool LoadLayerImage(int32_t l, std::string_view name) override {
    Log("load " + std::string(name), {l});
    return load_ok;
  }
  void CopyLayerRect(int32_t s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t d, int32_t dx, int32_t dy) override {
    Log("copy", {s, x, y, w, h, d, dx, dy});
  }
  void DrawLayerRectTransparent(int32_t s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t d, int32_t dx,
                                int32_t dy) override {
    Log("transparent", {s, x, y, w, h, d, dx, dy});
  }
  void BlendLayerRect(int32_t s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t d, int32_t dx, int32_t dy,
                      int32_t a) override {
    Log("blend", {s, x, y, w, h, d, dx, dy, a});
  }
  void BlendLayerRectMasked(int32_t s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t d, int32_t dx, int32_t dy,
                            int32_t a) override {
    Log("blendmasked", {s, x, y, w, h, d, dx, dy, a});
  }
  // Rectangles are recorded by their edges and not by their size. Operands 1 2 3 4 (x, y, width,
  // height) therefore appear as 1 2 4 6, and 10 20 30 40 as 10 20 40 60.
  bool StretchLayerRect(int32_t mode, int32_t s, const plat::Rect& a, int32_t d, const plat::Rect& b) override {
    Log("stretch", {mode, s, a.left, a.top, a.right, a.bottom, d, b.left, b.top, b.right, b.bottom});
    return true;
  }
  void SetTextSize(int32_t h) override { Log("textsize", {h}); }
  void SetTextStyle(int32_t bold, int32_t italic) override { Log("textstyle", {bold, italic}); }
  // Of the text, the length and the first code are kept, so the text must hold at least one byte.
  // The last number is what the callback gives for variable 7, or -1 if no callback was passed.
  void DrawCodedText(int32_t l, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                     const std::function<int32_t(int32_t)>& vars) override {
    Log("coded", {l, x, y, length, codes[0], vars ? vars(7) : -1});
  }
  // The point dx, dy comes before d here, while the copy, transparent and blend calls take d
  // first. The expected lines of the tests differ in the same way.
  void RunTransition(int32_t l, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t d,
                     int32_t p9, int32_t p10, int32_t p11, int32_t p12, int32_t e) override {
    Log("transition", {l, x, y, w, h, dx, dy, d, p9, p10, p11, p12, e});
  }
  void FadeIn(int32_t d, int32_t l, uint8_t r, uint8_t g, uint8_t b) override { Log("fade", {d, l, r, g, b}); }
  void SetPollTick(PollTick) override {}
  void FadeInOnThread(int32_t d, uint8_t r, uint8_t g, uint8_t b, const std::function<bool()>&) override {
    Log("threadfade", {d, r, g, b});
  }
  void RuleTransition(int32_t mode, int32_t l, int32_t p3, int32_t p4, int32_t p5, std::string_view name) override {
    Log("rule " + std::string(name), {mode, l, p3, p4, p5});
  }
  // The result decides whether the script waits: true means a scroll has begun and the wait is
  // held, false lets the command complete at once.
  bool BeginScrollView(int32_t kind, int32_t l, const plat::Rect& s, const plat::Rect& v, plat::Point a, plat::Point b,
                       int32_t d) override {
    Log("scroll", {kind, l, s.left, s.top, s.right, s.bottom, v.left, v.top, v.right, v.bottom, a.x, a.y, b.x, b.y, d});
    return scroll_ok;
  }
  bool BeginShake(int32_t c, int32_t ax, int32_t ay, int32_t d) override {
    Log("shake", {c, ax, ay, d});
    return shake_ok;
  }
  // The answer is false every time, so these tests check the name that arrives and not what
  // follows a successful load.
  bool LoadAnimation(std::string_view name) override {
    Log("animload " + std::string(name), {});
    return false;
  }
  void PlayAnimation(int32_t p) override { Log("animplay", {p}); }
  void FinishAnimation() override { Log("animfinish", {}); }
  void CloseAnimation() override { Log("animclose", {}); }
};

// Runs short scenarios against the recording screen. Run builds and starts a scenario and hands
// back its context; RunOne wraps it for a single instruction and returns the recorded lines.
class GraphicsCommandsTest : public ScriptFixture {
 protected:
  // START = the instructions, then op 0; runs until it ends or waits.
  std::unique_ptr<CScriptContext> Run(ScenarioWriter& w, int calls = 10) {
    // The closing op 0 is added to the caller's own writer. A writer that has been through here
    // already holds its end, so a second scenario needs a new one.
    w.Op(0);
    WriteScenarios({{"START", w.Build()}});
    auto s = MakeContext();
    ScriptLinks links = stand_ins_.Links();
    links.graphics = &screen_;
    s->Connect(links);
    // False means that the script was still held after the given number of calls, or that it
    // stopped before reaching its end.
    ended_ = RunToEnd(*s, calls) > 0;
    return s;
  }
  // The context is dropped before this returns, so a test that must look at the wait or continue
  // the script calls Run itself. ended_ still tells how the run finished.
  std::vector<std::string> RunOne(uint8_t op, const Operands& operands) {
    screen_.calls.clear();
    ScenarioWriter w;
    w.Op(op, operands);
    Run(w);
    return screen_.calls;
  }
  using Calls = std::vector<std::string>;
  RecordingScreen screen_;
  bool ended_ = false;
};

// The operands carry position and size. Its bytes can be spliced into a longer operand list with
// Raw, which is how the cases below use it.
Operands Rect(int32_t x, int32_t y, int32_t w, int32_t h) { return Operands().Val(x).Val(y).Val(w).Val(h); }

// An empty want means that the screen must not be called at all, as for the stretch of mode 2.
TEST_F(GraphicsCommandsTest, OperandsReachTheScreen) {
  struct Case {
    const char* what;
    uint8_t op;
    Operands operands;
    std::vector<std::string> want;
  } cases[] = {
      {"create", 80, Operands().Val(3).Val(640).Val(480), {"create 3 640 480"}},
      {"show", 81, Operands().Val(1).Val(-10).Val(20), {"show 1 -10 20"}},
      {"hide", 82, Operands(), {"hide "}},
      {"fill", 83, Operands().Val(2).U8(1).U8(2).U8(3), {"fill 2 1 2 3"}},
      {"fade of duration 0 fills", 84, Operands().Val(0).Val(2).U8(9).U8(8).U8(7), {"fill 2 9 8 7"}},
      {"fade", 84, Operands().Val(500).Val(-1).U8(9).U8(8).U8(7), {"fade 500 -1 9 8 7"}},
      {"fade to colour without music", 85, Operands().Val(400).U8(1).U8(2).U8(3).U8(0), {"fade 400 -1 1 2 3"}},
      {"fade to colour of duration 0 fills the visible layer", 85, Operands().Val(0).U8(1).U8(2).U8(3).U8(1),
       {"fill 6 1 2 3"}},
      {"load", 86, Operands().Val(4).Name("BG01.GGD"), {"load BG01.GGD 4"}},
      {"fill rect with xor", 88, Operands().Val(2).U8(1).U8(2).U8(3).U8(1).Raw(Rect(5, 6, 7, 8).bytes()),
       {"fillrect 2 1 2 3 5 6 7 8 1"}},
      {"text size", 89, Operands().Val(24), {"textsize 24"}},
      {"text style bold and italic", 90, Operands().U8(3), {"textstyle 1 1"}},
      {"text style italic only", 90, Operands().U8(2), {"textstyle 0 1"}},
      {"play animation after 5 bytes", 92, Operands().U8(1).U8(2).U8(3).U8(4).U8(5).Val(7), {"animplay 7"}},
      {"finish animation", 93, Operands(), {"animfinish "}},
      {"transition with music start", 94,
       Operands().U8(17).Raw(Operands().Val(3).Raw(Rect(1, 2, 30, 40).bytes()).Val(250).Val(5).Val(6).bytes())
           .Val(10).Val(20).Val(0).Val(99),
       {"transition 3 1 2 30 40 5 6 250 10 20 0 0 15"}},
      {"transition with music fade", 95,
       Operands().U8(4).Raw(Operands().Val(3).Raw(Rect(1, 2, 30, 40).bytes()).Val(250).Val(5).Val(6).bytes()),
       {"transition 3 1 2 30 40 5 6 250 0 0 0 0 2"}},
      {"rule", 96, Operands().Val(2).Val(4).Val(100).Val(0).Val(4).Name("RULE1.BMP"), {"rule RULE1.BMP 2 4 100 0 4"}},
      {"stretch copy", 97, Operands().U8(1).Val(2).Raw(Rect(1, 2, 3, 4).bytes()).Val(5).Raw(Rect(10, 20, 30, 40).bytes()),
       {"stretch 1 2 1 2 4 6 5 10 20 40 60"}},
      {"stretch of mode 2 does nothing", 97,
       Operands().U8(2).Val(2).Raw(Rect(1, 2, 3, 4).bytes()).Val(5).Raw(Rect(10, 20, 30, 40).bytes()), {}},
      {"load animation without extension", 101, Operands().U8(0).U8(0).U8(0).U8(0).Name("OPENING"),
       {"animload OPENING.Gan "}},
      {"load animation with an extension", 101, Operands().U8(0).U8(0).U8(0).U8(0).Name("ABC.X"), {"animload ABC.Gan "}},
      {"load animation cut at the first dot", 101, Operands().U8(0).U8(0).U8(0).U8(0).Name("A.B.C"),
       {"animload A.Gan "}},
      {"unload animation", 105, Operands(), {"animclose "}},
  };
  // Some operands change on the way. Opcodes 94 and 95 pass their first byte less 2, so 17 arrives
  // as 15 and 4 as 2, and their music values do not reach the screen. The style byte holds bold in
  // bit 0 and italic in bit 1, so 2 gives "0 1" and 3 gives "1 1". A fade of duration 0 turns into
  // a fill, on the given layer for op 84 and on the visible one for op 85.
  for (const Case& c : cases) EXPECT_EQ(RunOne(c.op, c.operands), c.want) << c.what;
}

// Op 87 by its effect byte: copies, transparent draws, blends by weight and
// transitions with their extra values.
TEST_F(GraphicsCommandsTest, BlitWithEffectByItsEffectByte) {
  // Source layer 2, its rectangle, destination 7 and the point 100, 200 are the same in each case.
  // Extra values follow at the very end of the instruction, so effects that take none can leave
  // them out.
  auto op = [](uint8_t e, Operands extra = {}) {
    return Operands().U8(e).Val(2).Raw(Rect(1, 2, 30, 40).bytes()).Val(7).Val(100).Val(200).Raw(extra.bytes());
  };
  struct Case {
    uint8_t e;
    Operands extra;
    std::string want;  // empty: nothing
  } cases[] = {
      {0, {}, "copy 2 1 2 30 40 7 100 200"},
      {1, {}, "transparent 2 1 2 30 40 7 100 200"},
      {2, {}, "transition 2 1 2 30 40 100 200 7 0 0 0 0 0"},
      {14, {}, "transition 2 1 2 30 40 100 200 7 0 0 0 0 12"},
      {15, Operands().Val(40).Val(8), "transition 2 1 2 30 40 100 200 7 40 8 0 0 13"},
      {18, Operands().Val(-4).Val(9), "transition 2 1 2 30 40 100 200 7 -4 9 0 0 16"},
      {19, {}, "transition 2 1 2 30 40 100 200 7 0 0 0 0 17"},
      {20, Operands().Val(300), "copy 2 1 2 30 40 7 100 200"},
      {20, Operands().Val(255), "copy 2 1 2 30 40 7 100 200"},
      {20, Operands().Val(128), "blend 2 1 2 30 40 7 100 200 128"},
      {20, Operands().Val(0), ""},
      {20, Operands().Val(-5), ""},
      {21, Operands().Val(400), "transparent 2 1 2 30 40 7 100 200"},
      {21, Operands().Val(10), "blendmasked 2 1 2 30 40 7 100 200 10"},
      {21, Operands().Val(0), ""},
      {22, {}, "copy 2 1 2 30 40 7 100 200"},
      {23, {}, "copy 2 1 2 30 40 7 100 200"},
      {24, {}, "transition 2 1 2 30 40 100 200 7 0 0 0 0 22"},
      {27, {}, "transition 2 1 2 30 40 100 200 7 0 0 0 0 25"},
      {28, Operands().Val(16).Val(2).Val(3).Val(50), "transition 2 1 2 30 40 100 200 7 16 2 3 50 26"},
      {29, Operands().Val(16).Val(2).Val(1).Val(0), "transition 2 1 2 30 40 100 200 7 16 2 1 0 27"},
      {30, {}, "copy 2 1 2 30 40 7 100 200"},
      {40, {}, "copy 2 1 2 30 40 7 100 200"},
      {255, {}, "copy 2 1 2 30 40 7 100 200"},
  };
  // Transitions receive the effect byte less 2: 14 arrives as 12 and 28 as 26. Effects 15 and 18
  // carry two extra values, 28 and 29 four, and unused places are 0. For effects 20 and 21 the
  // extra value is a weight: 255 and 300 draw in full, 128 and 10 blend, 0 and -5 draw nothing.
  // Bytes such as 22, 30 and 255 fall back to a plain copy.
  for (const Case& c : cases) {
    Calls got = RunOne(87, op(c.e, c.extra));
    // An empty string has to become an empty list, since a list holding one empty string would
    // expect a call.
    EXPECT_EQ(got, c.want.empty() ? Calls{} : Calls{c.want}) << "e=" << int(c.e);
    // Even when nothing is drawn the command must complete and let the script reach its end.
    EXPECT_TRUE(ended_) << "e=" << int(c.e);
  }
}

// Op 91's text runs to the end of the instruction: its length less the
// header and the three values (2 + 12 under 128 bytes, 3 + 12 above).
TEST_F(GraphicsCommandsTest, NumberTextTakesTheRestOfTheInstruction) {
  ctx_->language = 0;
  // The sizes lie on both sides of the change in header form: 113 gives 2 + 12 + 113 = 127, the
  // longest short instruction, and 115 gives 3 + 12 + 115 = 130 with the longer header. A header
  // size taken wrongly would show as a text length that is off by one.
  for (size_t text : {3u, 113u, 115u, 400u}) {
    screen_.calls.clear();
    Operands o = Operands().Val(1).Val(2).Val(3);
    // Parentheses matter here: this makes as many bytes as text says, each of value 255. Braces
    // would make a list of two bytes.
    Bytes codes(text, 255);
    o.Raw(codes);
    ScenarioWriter w;
    w.Op(91, o);
    Run(w);
    ASSERT_EQ(screen_.calls.size(), 1u);
    // The final 0 is the value of variable 7, which shows that the callback was passed along;
    // without it the line would end in -1.
    EXPECT_EQ(screen_.calls[0], "coded 1 2 3 " + std::to_string(text) + " 255 0") << text;
  }
  // A length of 130 passes 115 bytes of text.
  screen_.calls.clear();
  ScenarioWriter w;
  // The length is given by hand instead of being worked out by the writer, and the long form is
  // asked for by name.
  w.OpWithLength(91, Operands().Val(1).Val(2).Val(3).Raw(Bytes(115, 255)), 130, LengthForm::kLong);
  Run(w);
  ASSERT_EQ(screen_.calls.size(), 1u);
  EXPECT_EQ(screen_.calls[0], "coded 1 2 3 115 255 0");
}

TEST_F(GraphicsCommandsTest, ScrollAndShakeHoldTheWaitUntilTheyEnd) {
  // The last value is 0x12345678, which the mask leaves unchanged. The screen receives its low 16
  // bits, 0x5678 or 22136, so the expected line proves that the upper half is dropped.
  auto scroll = Operands()
                    .U8(1)
                    .Val(3)
                    .Raw(Rect(0, 0, 640, 960).bytes())
                    .Raw(Rect(0, 0, 640, 480).bytes())
                    .Val(0)
                    .Val(0)
                    .Val(0)
                    .Val(480)
                    .Val(0x12345678 & 0x1FFFFFFF);
  // Nothing to scroll: the wait ends at once.
  EXPECT_EQ(RunOne(98, scroll), Calls{"scroll 1 3 0 0 640 960 0 0 640 480 0 0 0 480 22136"});
  EXPECT_TRUE(ended_);
  // Now the screen reports a running scroll. Nothing in this test ends it, so the calls run out
  // with the script still held.
  screen_.scroll_ok = true;
  RunOne(98, scroll);
  EXPECT_FALSE(ended_);
  screen_.shake_ok = false;
  EXPECT_EQ(RunOne(99, Operands().U16(10).U8(4).U8(3).Val(500)), Calls{"shake 10 4 3 500"});
  EXPECT_TRUE(ended_);
  screen_.shake_ok = true;
  ScenarioWriter w;
  w.Op(99, Operands().U16(10).U8(4).U8(3).Val(500));
  // The context is kept this time, because the test has to read its wait state and then end the
  // wait.
  auto s = Run(w);
  EXPECT_FALSE(ended_);
  // The wait state is the number of the opcode that holds the script.
  EXPECT_EQ(s->GetWaitState(), 99);
  // The shake's end ends the wait; the script goes on.
  s->EndWait();
  EXPECT_GT(RunToEnd(*s, 5), 0);
}

// The op 82 after each failing command is the probe: whether "hide " was recorded tells if the
// script went on.
TEST_F(GraphicsCommandsTest, FailuresShowTheirMessages) {
  // A layer that cannot be made stops the script.
  screen_.create_ok = false;
  ScenarioWriter w;
  w.Op(80, Operands().Val(130).Val(10).Val(10)).Op(82);
  auto s = Run(w);
  EXPECT_TRUE(s->m_stopped);
  // The count is checked with ASSERT because the next line reads the first box.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], Sjis("VRAM のセットアップに失敗しました。"));
  EXPECT_EQ(screen_.calls.size(), 1u);  // the hide never ran
  // A picture that cannot be read is reported and the script goes on.
  screen_.load_ok = false;
  screen_.calls.clear();
  // A new writer is needed, since Run has already put the end instruction into the first one.
  ScenarioWriter w2;
  w2.Op(86, Operands().Val(2).Name("MISSING")).Op(82);
  Run(w2);
  EXPECT_TRUE(ended_);
  // Boxes are kept across both runs, so the message of the second failure is the second entry.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], Sjis("MISSING の読み込みに失敗しました。"));
  EXPECT_EQ(screen_.calls.back(), "hide ");
}

// On the real layer manager: a picture loaded into layer 2, copied to layer
// 0 with op 87 (e = 0), layer 0 shown: the pixels match; e = 20 with n = 300
// equals a copy, n = 0 changes nothing; op 97 mode 2 does nothing.
TEST_F(GraphicsCommandsTest, ASceneOnTheLayerManager) {
  RecordingHost host;
  PictureArchive pictures;
  // The pattern is fixed by size and seed, so the same call further down rebuilds the pixels to
  // compare with.
  pictures.Put("BG", [] { return PatternSurface(640, 480, 5); });
  pictures.Put("CHARA", [] { return PatternSurface(200, 300, 6); });
  ctx_->host = &host;
  ASSERT_TRUE(platform_->window().Create("t", false, plat::Point{}));
  CLayerManager layers(*ctx_);
  ASSERT_TRUE(layers.Init());
  layers.Connect(LayerLinks{&pictures});
  // Painting goes through the host: it is handed the rectangle, and the layer manager draws it
  // into the platform's window, whose frame the test reads at the end.
  host.paint = [&](const plat::Rect& r) { layers.Paint(platform_->window(), &r); };
  ScenarioWriter w;
  // The order carries the result: both pictures are loaded before they are drawn, the background
  // covers layer 0 first, and the figure goes over it at 100, 50. Layer 4 is never created, so the
  // copy of weight 300 has no destination.
  w.Op(86, Operands().Val(2).Name("BG"))
      .Op(86, Operands().Val(3).Name("CHARA"))
      .Op(87, Operands().U8(0).Val(2).Raw(Rect(0, 0, 640, 480).bytes()).Val(0).Val(0).Val(0))
      .Op(87, Operands().U8(1).Val(3).Raw(Rect(0, 0, 200, 300).bytes()).Val(0).Val(100).Val(50))
      .Op(87, Operands().U8(20).Val(2).Raw(Rect(0, 0, 10, 10).bytes()).Val(4).Val(0).Val(0).Val(300))
      .Op(81, Operands().Val(0).Val(0).Val(0))
      .Op(97, Operands().U8(2).Val(2).Raw(Rect(0, 0, 64, 48).bytes()).Val(0).Raw(Rect(0, 0, 64, 48).bytes()));
  // Run is not used here because it would link the recording screen, so the end instruction and
  // the links are set by hand.
  w.Op(0);
  WriteScenarios({{"START", w.Build()}});
  auto s = MakeContext();
  ScriptLinks links = stand_ins_.Links();
  links.graphics = layers.graphics();
  s->Connect(links);
  ASSERT_GT(RunToEnd(*s, 20), 0);
  const auto& frame = platform_->window().Frame();
  auto bg = PatternSurface(640, 480, 5);
  auto chara = PatternSurface(200, 300, 6);
  // The points take in two opposite corners of the screen, a spot left of the figure, one inside
  // it, and its last pixel: 299 - 100 = 199 and 349 - 50 = 299 in a picture of 200 by 300.
  for (auto [x, y] : {std::pair{0, 0}, {50, 400}, {639, 479}, {150, 200}, {299, 349}}) {
    uint32_t want = PixelAt(*bg, x, y);
    if (x >= 100 && x < 300 && y >= 50 && y < 350) {
      uint32_t c = PixelAt(*chara, x - 100, y - 50);
      // Black counts as transparent in the figure, so the background must show there. The top byte
      // is masked off, as it is not part of the colour.
      if ((c & 0xFFFFFF) != 0) want = c;
    }
    // The frame is stored row by row, 640 pixels to a row.
    EXPECT_EQ(frame[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
  }
  // Layer 4 was absent: the weight-300 copy did nothing and made nothing.
  EXPECT_EQ(layers.Layer(4), nullptr);
  // The host is a local of this test while the context belongs to the fixture, so the pointer has
  // to be cleared before the host goes away.
  ctx_->host = nullptr;
}

}  // namespace
}  // namespace engine::testing
