#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "branch2/media/layer_manager.h"
#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "fixtures/headless_engine.h"

namespace branch2 {
namespace {

using engine::MakeColorRef;

// Glyphs of a pattern of their own: each character's box is inked where a
// hash of the character has its bits, so different characters (and places)
// give different pixels. One-byte characters are half as wide.
class PatternFont final : public plat::Font {
 public:
  explicit PatternFont(int32_t height) {
    request_.height = height;
    request_.charset = 128;  // CP932
  }
  const plat::FontRequest& Request() const override { return request_; }
  plat::FontMetrics Metrics() const override {
    const int32_t h = request_.height;
    return plat::FontMetrics{h, h * 3 / 4, h - h * 3 / 4, h / 2};
  }
  const plat::Glyph& GlyphFor(char32_t c) override {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    plat::Glyph& g = glyphs_[c];
    const int32_t h = request_.height;
    g.advance = c < 0x80 ? h / 2 + 2 : h;
    g.width = c < 0x80 ? h / 2 : h - 1;
    g.height = h;
    g.pitch = (g.width + 7) / 8;
    g.bits.assign(static_cast<size_t>(g.pitch) * g.height, 0);
    const uint32_t hash = static_cast<uint32_t>(c) * 2654435761u;
    for (int32_t y = 0; y < g.height; ++y)
      for (int32_t x = 0; x < g.width; ++x)
        if ((hash >> ((x + 3 * y) % 29)) & 1) g.bits[y * g.pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return g;
  }
  std::unique_ptr<plat::Font> Resized(int32_t height, int32_t) const override {
    return std::make_unique<PatternFont>(height);
  }

 private:
  plat::FontRequest request_;
  std::unordered_map<char32_t, plat::Glyph> glyphs_;
};

class Host final : public engine::IHostWindow {
 public:
  int32_t ShowMessage(std::string_view, uint32_t) override { return 1; }
  int32_t ShowMessageWithCaption(std::string_view, std::string_view, uint32_t) override { return 1; }
  void RepaintRect(const plat::Rect& area) override { repaints.push_back(area); }
  bool IsModal() const override { return false; }
  std::vector<plat::Rect> repaints;
};

using engine::Sjis;

::testing::AssertionResult SameRect(const plat::Rect& a, const plat::Rect& b) {
  if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom
                                       << ") against (" << b.left << ", " << b.top << ", " << b.right << ", "
                                       << b.bottom << ")";
}

// Whether two surfaces hold the same colour and alpha bytes.
::testing::AssertionResult SamePixels(const CAlphaSurface& a, const CAlphaSurface& b) {
  if (a.GetSize().x != b.GetSize().x || a.GetSize().y != b.GetSize().y)
    return ::testing::AssertionFailure() << "sizes differ";
  for (int32_t y = 0; y < a.GetSize().y; ++y)
    for (int32_t x = 0; x < a.GetSize().x; ++x) {
      uint32_t pa, pb;
      std::memcpy(&pa, a.ColorPlane().At32(x, y), 4);
      std::memcpy(&pb, b.ColorPlane().At32(x, y), 4);
      const uint8_t aa = a.HasAlphaPlane() ? a.AlphaPlane().Row(y)[x] : 0;
      const uint8_t ab = b.HasAlphaPlane() ? b.AlphaPlane().Row(y)[x] : 0;
      if (pa != pb || aa != ab)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << "): " << pa << "/" << int{aa} << " against " << pb << "/" << int{ab};
    }
  return ::testing::AssertionSuccess();
}

bool Blank(const CAlphaSurface& s) {
  for (int32_t y = 0; y < s.GetSize().y; ++y)
    for (int32_t x = 0; x < s.GetSize().x; ++x) {
      uint32_t p;
      std::memcpy(&p, s.ColorPlane().At32(x, y), 4);
      if (p != 0 || (s.HasAlphaPlane() && s.AlphaPlane().Row(y)[x] != 0)) return false;
    }
  return true;
}

class LayerTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx()->host = &host_;
    ctx()->language = 0;
    ASSERT_TRUE(layers_.Init());
    layers_.SetFontMaker([this](const plat::FontRequest& r) {
      requests_.push_back(r);
      return std::make_unique<PatternFont>(r.height);
    });
  }
  void TearDown() override { ctx()->host = nullptr; }
  engine::EngineContext* ctx() { return engine_.context(); }

  // A transparent surface as a new layer is, with an alpha plane.
  static std::unique_ptr<CAlphaSurface> Clear(int32_t w, int32_t h, bool plane = true) {
    auto s = std::make_unique<CAlphaSurface>();
    EXPECT_TRUE(s->Create(w, h, 0));
    if (plane) EXPECT_TRUE(s->AllocAlphaPlane(w, h, true));
    return s;
  }
  // The characters drawn one after another by the surface's own text
  // drawing; returns the end x.
  static int32_t DrawEach(CAlphaSurface& s, int32_t x, int32_t y, uint32_t colour, int32_t height,
                          const std::vector<std::string>& chars) {
    PatternFont font(height);
    for (const std::string& c : chars) x += s.DrawStringAntialiased(x, y, colour, 0, &font, height, c.c_str(), false);
    return x;
  }

  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  Host host_;
  CLayerManager layers_{*engine_.context()};
  std::vector<plat::FontRequest> requests_;
};

struct CodedCase {
  const char* what;
  std::vector<uint8_t> codes;
  int32_t length;                  // -1: the codes' size
  std::vector<std::string> chars;  // drawn, in order
  uint32_t colour;                 // they are drawn in
};

TEST_F(LayerTextTest, CodedTextDrawsWhatTheSurfaceDrawsForTheSameCharacters) {
  const std::string a = Sjis("あ");
  const uint8_t a0 = static_cast<uint8_t>(a[0]), a1 = static_cast<uint8_t>(a[1]);
  const engine::OneByteTable& table = engine::SecondBranchOneByteTable();
  const std::string wide_a = table.Char('A'), wide_b = table.Char('B'), yen = table.Char('\\');
  const uint32_t white = 0xFFFFFF, red = MakeColorRef(255, 0, 0);
  const CodedCase cases[] = {
      {"a one-byte code through the table", {255, 'A', 0, 0}, -1, {wide_a}, white},
      {"0x80 is the second branch's music note", {255, 0x80, 'A', 0}, -1, {table.Char(0x80), wide_a}, white},
      {"a two-byte character", {255, a0, a1, 0}, -1, {a}, white},
      {"unknown codes are passed over", {7, 9, 3, 255, 'B', 0}, -1, {wide_b}, white},
      {"0x7F draws the next byte as it is", {255, 0x7F, 'A', 'B', 0}, -1, {"A", wide_b}, white},
      {"0x7F before 0x7F draws nothing itself", {255, 0x7F, 0x7F, 'A', 0}, -1, {"A"}, white},
      {"0x7F before a backslash leaves the escape", {255, 0x7F, '\\', 'B', 0}, -1, {wide_b}, white},
      {"a backslash escapes a backslash", {255, '\\', '\\', 0}, -1, {yen}, white},
      {"a lone backslash is dropped", {255, '\\', 'A', 0}, -1, {wide_a}, white},
      {"a lead byte before the run's end draws nothing", {255, 0x82, 0, 255, 'B', 0}, -1, {wide_b}, white},
      {"a run cut short by the length", {255, 'A', 'B'}, -1, {wide_a, wide_b}, white},
      {"a lead byte cut short by the length", {255, 'A', 0x82}, -1, {wide_a}, white},
      {"a number, full width", {10, 5, 0, 3, 0, 0}, -1, {Sjis("－"), Sjis("　"), Sjis("　"), Sjis("５")}, white},
      {"a number, half width and zero-filled", {10, 5, 0, 3, 1, 1}, -1, {"-0", "05"}, white},
      {"the length ends the text after a number", {10, 5, 0, 1, 0, 1, 255, 'A', 0}, 6, {"-5"}, white},
      {"a number cut short by the length", {10, 5, 0, 1}, -1, {}, white},
      {"a colour, then text in it", {1, 255, 0, 0, 255, 'A', 0}, -1, {wide_a}, red},
      {"a colour cut short", {1, 255, 0}, -1, {}, white},
      {"code 0 ends the text", {255, 'A', 0, 0, 255, 'B', 0}, -1, {wide_a}, white},
      {"length 0", {255, 'A', 0}, 0, {}, white},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.what);
    layers_.m_text.red = layers_.m_text.green = layers_.m_text.blue = 255;
    ASSERT_TRUE(layers_.CreateLayer(3, 160, 40));
    layers_.ShowLayer(3, 0, 0);
    host_.repaints.clear();
    layers_.DrawCodedText(3, 10, 10, c.codes.data(), c.length < 0 ? static_cast<int32_t>(c.codes.size()) : c.length,
                          [](int32_t n) { return n == 5 ? -5 : 0; });
    auto want = Clear(160, 40);
    const int32_t end = DrawEach(*want, 10, 10, c.colour, 16, c.chars);
    EXPECT_TRUE(SamePixels(*layers_.Layer(3), *want));
    if (!c.chars.empty()) EXPECT_FALSE(Blank(*want)) << "the probe draws something";
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_TRUE(SameRect(host_.repaints[0], plat::Rect{8, 8, end + 2, 10 + 16 + 2}));
  }
  // The colour stays set after the text.
  EXPECT_EQ(layers_.m_text.red, 255);
  const std::vector<uint8_t> blue = {1, 0, 0, 255};
  layers_.DrawCodedText(3, 0, 0, blue.data(), 4, {});
  EXPECT_EQ(layers_.m_text.red, 0);
  EXPECT_EQ(layers_.m_text.blue, 255);
}

// Code 2 holds the fixed-pitch metrics for the rest of the text: English
// one-byte characters are measured (9 pixels here: half of the double-size
// font's 18) unless it is on (half
// the cell, 8); the setting is the program's own again afterwards.
TEST_F(LayerTextTest, TheFixedPitchSwitchLastsOneText) {
  ctx()->language = 1;
  ASSERT_TRUE(layers_.CreateLayer(3, 160, 40));
  layers_.ShowLayer(3, 0, 0);
  for (auto [fixed, advance] : {std::pair{false, 9}, {true, 8}}) {
    std::vector<uint8_t> codes = {255, 0x7F, 'A', 0x7F, 'A', 0};
    if (fixed) codes.insert(codes.begin(), 2);
    host_.repaints.clear();
    layers_.DrawCodedText(3, 10, 10, codes.data(), static_cast<int32_t>(codes.size()), {});
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_EQ(host_.repaints[0].right, 10 + 2 * advance + 2) << fixed;
    EXPECT_EQ(ctx()->fixed_pitch_metrics, 0u);
  }
}

// Layer numbers wrap modulo 128; a missing layer, a negative number or a
// null text draws and repaints nothing.
TEST_F(LayerTextTest, LayerNumbersWrapAndAMissingLayerDoesNothing) {
  ASSERT_TRUE(layers_.CreateLayer(3, 100, 30));
  layers_.ShowLayer(3, 0, 0);
  const std::vector<uint8_t> codes = {255, 'A', 0};
  layers_.DrawCodedText(131, 2, 2, codes.data(), 3, {});
  EXPECT_FALSE(Blank(*layers_.Layer(3)));
  ASSERT_TRUE(layers_.CreateLayer(3, 100, 30));
  layers_.DrawTextOnLayer(128 + 3, 2, 2, "A");
  EXPECT_FALSE(Blank(*layers_.Layer(3)));

  ASSERT_TRUE(layers_.CreateLayer(3, 100, 30));
  host_.repaints.clear();
  requests_.clear();
  layers_.DrawCodedText(90, 2, 2, codes.data(), 3, {});
  layers_.DrawTextOnLayer(90, 2, 2, "A");
  layers_.DrawCodedText(-125, 2, 2, codes.data(), 3, {});
  layers_.DrawTextOnLayer(-125, 2, 2, "A");
  layers_.DrawTextOnLayer(3, 2, 2, nullptr);
  layers_.DrawCodedText(3, 2, 2, nullptr, 3, {});
  EXPECT_TRUE(Blank(*layers_.Layer(3)));
  EXPECT_TRUE(host_.repaints.empty());
  EXPECT_TRUE(requests_.empty()) << "no font is made for nothing";
}

// The shown layer repaints what the text covers, 2 pixels larger on every
// side, minus the view position; a layer that is not shown repaints nothing.
TEST_F(LayerTextTest, TheShownLayerRepaintsTheCoveredRectangle) {
  ASSERT_TRUE(layers_.CreateLayer(3, 800, 600));
  layers_.ShowLayer(3, 100, 50);
  host_.repaints.clear();
  const std::vector<uint8_t> codes = {255, 'A', 'B', 0};
  layers_.DrawCodedText(3, 120, 70, codes.data(), 4, {});
  layers_.DrawTextOnLayer(3, 120, 70, "ABC");  // 3 bytes: 24 pixels, one line
  ASSERT_EQ(host_.repaints.size(), 2u);
  EXPECT_TRUE(SameRect(host_.repaints[0], plat::Rect{18, 18, 20 + 32 + 2, 20 + 16 + 2}));
  EXPECT_TRUE(SameRect(host_.repaints[1], plat::Rect{18, 18, 20 + 24 + 2, 20 + 18 + 2}));
  layers_.ShowLayer(1, 0, 0);
  host_.repaints.clear();
  layers_.DrawCodedText(3, 120, 70, codes.data(), 4, {});
  layers_.DrawTextOnLayer(3, 120, 70, "ABC");
  EXPECT_TRUE(host_.repaints.empty());
}

// Byte k of a text: '#' or 'o' by a fixed pattern, so every line's pixels
// tell which bytes it holds.
std::string PatternText(int32_t n) {
  std::string s;
  uint32_t x = 0x2545F491u;
  for (int32_t k = 0; k < n; ++k) {
    x = x * 1103515245u + 12345u;
    s += ((x >> 16) & 1) ? '#' : 'o';
  }
  return s;
}

// The save screens' slot titles: op 239 sub-command 6 sets the layout, 5
// draws the title with it. Each line is the surface's own drawing of the
// line's bytes, (height + 2) below the one before.
TEST_F(LayerTextTest, WrappedTextFollowsTheLayoutTheSaveCommandsSet) {
  struct Case {
    const char* what;
    int32_t length;
    bool set;  // else the start values: 30, 2, 1, 80
    int32_t wrap, first, indent, max;
    std::vector<std::array<int32_t, 3>> lines;  // {indent, first byte, count}
  } cases[] = {
      {"70 bytes by the start values", 70, false, 0, 0, 0, 0, {{0, 0, 30}, {0, 30, 30}, {1, 60, 10}}},
      {"100 bytes: the maximum decides the line count", 100, false, 0, 0, 0, 0, {{0, 0, 30}, {0, 30, 30}, {1, 60, 29}}},
      {"an empty title is one empty line", 0, false, 0, 0, 0, 0, {{0, 0, 0}}},
      {"10-byte lines, indented by 3 from the second", 25, true, 10, 1, 3, 25, {{0, 0, 10}, {3, 10, 7}, {3, 17, 7}}},
      {"a wrap of 0 is taken as 1", 3, true, 0, 99, 0, 3, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.set)
      layers_.SetTextLayout(c.wrap, c.first, c.indent, c.max, false);
    else
      layers_.SetTextLayout(30, 2, 1, 80, false);
    ASSERT_TRUE(layers_.CreateLayer(4, 400, 120));
    layers_.ShowLayer(4, 0, 0);
    host_.repaints.clear();
    const std::string text = PatternText(c.length);
    layers_.DrawTextOnLayer(4, 4, 2, text.c_str());
    auto want = Clear(400, 120);
    PatternFont font(16);
    int32_t widest = 0;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      auto [indent, from, count] = c.lines[i];
      const std::string line = std::string(static_cast<size_t>(indent), ' ') + text.substr(from, count);
      widest = std::max(widest, want->DrawStringAntialiased(4, 2 + 18 * static_cast<int32_t>(i), 0xFFFFFF, 0, &font, 16,
                                                            line.c_str(), false));
    }
    EXPECT_TRUE(SamePixels(*layers_.Layer(4), *want));
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_TRUE(SameRect(host_.repaints[0],
                         plat::Rect{2, 0, 4 + widest + 2, 2 + 18 * static_cast<int32_t>(c.lines.size()) + 2}));
  }
  // Hostile layouts neither hang nor overrun the line.
  const std::string long_text(2000, '#');
  for (auto [wrap, first, indent, max] :
       {std::array{300, 0, 1, 5000}, {30, 0, -5, 80}, {10, 0, 50, 80}, {-7, -1, 3, -9}}) {
    layers_.SetTextLayout(wrap, first, indent, max, false);
    layers_.DrawTextOnLayer(4, 0, 0, long_text.c_str());
  }
}

// A layer without an alpha plane (a picture loaded without one) takes the
// glyphs into its colour alone, smoothed when the layout's fifth value asks.
TEST_F(LayerTextTest, ALayerWithoutAnAlphaPlaneTakesPlainOrSmoothedText) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth);
    layers_.SetLayer(5, Clear(120, 30, false));
    layers_.SetTextLayout(30, 2, 1, 80, smooth);
    layers_.DrawTextOnLayer(5, 3, 4, "#o#");
    auto want = Clear(120, 30, false);
    PatternFont font(16);
    want->DrawStringPlain(3, 4, 0xFFFFFF, &font, 16, "#o#", smooth);
    EXPECT_TRUE(SamePixels(*layers_.Layer(5), *want));
    EXPECT_FALSE(Blank(*want));
  }
}

// The font: the current height, weight 900 while bold is above 0, the
// italic switch, and the face and character set of the language's record.
TEST_F(LayerTextTest, TheFontFollowsTheTextSettings) {
  ASSERT_TRUE(layers_.CreateLayer(3, 100, 40));
  layers_.DrawTextOnLayer(3, 0, 0, "A");
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].height, 16);
  EXPECT_EQ(requests_[0].weight, 900);
  EXPECT_FALSE(requests_[0].italic);
  EXPECT_EQ(requests_[0].charset, ctx()->app.m_fontRecords[0].charset);
  EXPECT_EQ(requests_[0].face, std::string(ctx()->app.m_fontRecords[0].face));
  layers_.SetTextSize(0);
  layers_.SetTextSize(-3);
  EXPECT_EQ(layers_.m_text.height, 16);
  layers_.SetTextSize(24);
  layers_.SetTextStyle(0, 1);
  const std::vector<uint8_t> codes = {255, 'A', 0};
  layers_.DrawCodedText(3, 0, 0, codes.data(), 3, {});
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].height, 24);
  EXPECT_EQ(requests_[1].weight, 400);
  EXPECT_TRUE(requests_[1].italic);
}

}  // namespace
}  // namespace branch2
