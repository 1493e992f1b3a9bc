/*
 * Checks how text reaches layers and panels by looking at three things: sampled pixels, the fonts
 * asked for and the host's repaint list. The LayerText fixture installs a font maker that notes
 * its requests in font_requests_ and hands out fonts logging their glyph lookups in drawn_. Those
 * logs and the repaint list grow from draw to draw, so a test that compares one whole must clear
 * it just before the draw it measures. Box-shaped glyphs let one pixel stand for a character cell.
 * The number formatter and the expansion table are tested directly, without a layer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "engine/text_helpers.h"
#include "graphics/layer_manager.h"
#include "layer_fixture.h"

namespace engine {
namespace {

using testing::BoxFont;
using testing::LayerFixture;
using testing::MakeSurface;
using testing::PixelAt;

// Box glyphs, with the characters asked for recorded.
class RecordingFont final : public plat::Font {
 public:
  // The log is borrowed, so it must outlive the font; null turns recording off.
  RecordingFont(int32_t height, std::vector<char32_t>* log) : box_(height), log_(log) {}
  const plat::FontRequest& Request() const override { return box_.Request(); }
  plat::FontMetrics Metrics() const override { return box_.Metrics(); }
  const plat::Glyph& GlyphFor(char32_t c) override {
    if (log_) log_->push_back(c);
    return box_.GlyphFor(c);
  }
  // The copy gets a null log, so glyphs asked of a resized font do not appear among the drawn
  // characters.
  std::unique_ptr<plat::Font> Resized(int32_t h, int32_t) const override {
    return std::make_unique<RecordingFont>(h, nullptr);
  }

 private:
  BoxFont box_;
  std::vector<char32_t>* log_;
};

class LayerText : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    layers_->SetFontMaker([this](const plat::FontRequest& r) {
      font_requests_.push_back(r);
      // Fonts from this maker share one log, which keeps the characters in the order asked for
      // even when a draw changes fonts.
      return std::make_unique<RecordingFont>(r.height, &drawn_);
    });
  }
  // A 32-bit layer without a mask, so each character is drawn once.
  void PlainLayer(int32_t n, int32_t w, int32_t h) {
    auto s = MakeSurface(w, h, 1);
    layers_->SetLayer(n, std::move(s));
  }
  // Whether the 8-pixel cell (column j of line i at the layout's pitch) is inked.
  bool Inked(int32_t layer, int32_t x, int32_t y, int32_t i, int32_t j) {
    return (PixelAt(*layers_->Layer(layer), x + 8 * j + 3, y + 18 * i + 8) & 0xFFFFFF) != 0;
  }
  std::vector<char32_t> drawn_;
};

// Byte k of the text is '#' when bit k of a fixed pattern is set, else ' ',
// so every line's cells tell which bytes it holds.
std::string PatternText(int32_t n) {
  std::string s;
  uint32_t x = 0x2545F491u;
  for (int32_t k = 0; k < n; ++k) {
    // Unsigned arithmetic wraps modulo 2^32 here, which is well defined. Bit 16 is taken because
    // the lowest bit would merely alternate: an odd multiplier and an odd addend flip it at each
    // step.
    x = x * 1103515245u + 12345u;
    s += ((x >> 16) & 1) ? '#' : ' ';
  }
  return s;
}

// The 100-byte case shows both the indent and the cut-off: two lines of 30, then 29, because the
// indent uses one cell of the third line. That makes 89 bytes, and the last 11 are not drawn.
TEST_F(LayerText, WrappedTextFollowsTheLayoutRule) {
  struct Case {
    int32_t length;
    // Per line: the first byte and the count after the indent.
    std::vector<std::array<int32_t, 3>> lines;  // {indent, first byte, count}
  } cases[] = {
      {70, {{0, 0, 30}, {0, 30, 30}, {1, 60, 10}}},
      {100, {{0, 0, 30}, {0, 30, 30}, {1, 60, 29}}},
      {5, {{0, 0, 5}}},
      {0, {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    PlainLayer(3, 400, 120);
    std::string text = PatternText(c.length);
    layers_->DrawTextOnLayer(3, 4, 2, text.c_str());
    // Five lines of 40 cells reach beyond the longest expected layout, so ink spilled past the
    // text fails as well.
    for (int32_t i = 0; i < 5; ++i)
      for (int32_t j = 0; j < 40; ++j) {
        bool want = false;
        if (i < static_cast<int32_t>(c.lines.size())) {
          auto [indent, first, count] = c.lines[static_cast<size_t>(i)];
          int32_t k = j - indent;
          want = k >= 0 && k < count && text[static_cast<size_t>(first + k)] == '#';
        }
        ASSERT_EQ(Inked(3, 4, 2, i, j), want) << "line " << i << " cell " << j;
      }
  }
  // The font: the current height, weight 900 for bold, the language's record.
  ASSERT_FALSE(font_requests_.empty());
  EXPECT_EQ(font_requests_.back().height, 16);
  EXPECT_EQ(font_requests_.back().weight, 900);
  EXPECT_FALSE(font_requests_.back().italic);
  EXPECT_EQ(font_requests_.back().charset, ctx()->app.m_fontRecords[0].charset);
  EXPECT_EQ(font_requests_.back().face, std::string(ctx()->app.m_fontRecords[0].face));
}

TEST_F(LayerText, HostileLayoutsAndCutCharactersDoNotBreakTheText) {
  const std::string long_text(2000, '#');
  struct Case {
    const char* what;
    int32_t wrap, first, indent, max;
  } cases[] = {
      {"wrap width 0", 0, 2, 1, 80},
      {"wrap width above the line buffer", 300, 0, 1, 5000},
      {"negative indent", 30, 0, -5, 80},
      {"indent wider than the wrap", 10, 0, 50, 80},
      {"negative wrap and maximum", -7, -1, 3, -9},
  };
  // These cases check no pixels; they pass when both draws return. The text of 2000 bytes is
  // longer than every wrap width in the table, and the empty one tries the same layout with
  // nothing to place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainLayer(3, 640, 480);
    layers_->SetTextLayout(c.wrap, c.first, c.indent, c.max, 0);
    layers_->DrawTextOnLayer(3, 0, 0, long_text.c_str());
    layers_->DrawTextOnLayer(3, 0, 0, "");
  }
  // A wrap of 0 is taken as 1: one byte a line.
  PlainLayer(3, 640, 480);
  layers_->SetTextLayout(0, 99, 0, 80, 0);
  layers_->DrawTextOnLayer(3, 0, 0, "###");
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(Inked(3, 0, 0, i, 0)) << i;
  EXPECT_FALSE(Inked(3, 0, 0, 0, 1));
  // A two-byte character at the wrap is cut by bytes, as lines always are:
  // the lone lead byte draws nothing and the text goes on.
  PlainLayer(3, 640, 480);
  layers_->SetTextLayout(3, 99, 0, 80, 0);
  drawn_.clear();
  const std::string cut = "##" + Sjis("あ") + "#";
  layers_->DrawTextOnLayer(3, 0, 0, cut.c_str());
  EXPECT_TRUE(Inked(3, 0, 0, 0, 0));
  EXPECT_TRUE(Inked(3, 0, 0, 0, 1));
  EXPECT_FALSE(Inked(3, 0, 0, 0, 2));
  EXPECT_EQ(std::count(drawn_.begin(), drawn_.end(), U'あ'), 0);
  // Null text or an absent layer: nothing.
  layers_->DrawTextOnLayer(3, 0, 0, nullptr);
  layers_->DrawTextOnLayer(90, 0, 0, "#");
}

// In these codes 255 opens a run of characters that a 0 closes, and a 0 outside a run ends the
// text. Inside a run, one-byte characters are swapped for their full-width forms, 16 pixels wide;
// a byte after 0x7F can stay as it is, 8 pixels wide. So 0x7F, 'A', 'B' moves on 8 + 16 = 24.
struct CodedCase {
  const char* what;
  std::vector<uint8_t> codes;
  int32_t length;       // -1: the codes' size
  std::u32string want;  // characters drawn
  int32_t advance;      // pixels the text moved on
};

TEST_F(LayerText, CodedTextTable) {
  const std::string a = Sjis("あ");
  const CodedCase cases[] = {
      {"a one-byte code through the table", {255, 'A', 0, 0}, -1, U"Ａ", 16},
      {"unknown codes are passed over", {7, 9, 255, 'A', 0}, -1, U"Ａ", 16},
      {"a two-byte character", {255, static_cast<uint8_t>(a[0]), static_cast<uint8_t>(a[1]), 0}, -1, U"あ", 16},
      {"0x7F draws the next byte as it is", {255, 0x7F, 'A', 'B', 0}, -1, U"AＢ", 24},
      {"0x7F before 0x7F draws nothing itself", {255, 0x7F, 0x7F, 'A', 0}, -1, U"A", 8},
      {"0x7F before a backslash leaves the escape", {255, 0x7F, '\\', 'n', 0}, -1, U"ｎ", 16},
      {"a backslash escapes a backslash", {255, '\\', '\\', 0}, -1, U"￥", 16},
      {"a lone backslash is skipped", {255, '\\', 'A', 0}, -1, U"Ａ", 16},
      {"0x80 has no entry and draws nothing", {255, 0x80, 'A', 0}, -1, U"Ａ", 16},
      {"a lead byte before the run's end draws nothing", {255, 0x82, 0, 255, 'B', 0}, -1, U"Ｂ", 16},
      {"a run cut short by the length", {255, 'A', 'B'}, -1, U"ＡＢ", 32},
      {"a lead byte cut short by the length", {255, 'A', 0x82}, -1, U"Ａ", 16},
      {"the length ends the text after a number", {10, 5, 0, 1, 0, 1, 255, 'A', 0}, 6, U"", 16},
      {"a number cut short by the length", {10, 5, 0, 1}, -1, U"", 0},
      {"a colour cut short", {1, 255, 0}, -1, U"", 0},
      {"code 0 ends the text", {255, 'A', 0, 0, 255, 'B', 0}, -1, U"Ａ", 16},
      {"length 0", {255, 'A', 0}, 0, U"", 0},
  };
  ctx()->language = 0;
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlainLayer(3, 640, 100);
    layers_->ShowLayer(3, 0, 0);
    layers_->ShowLayer(3, 0, 1);
    layers_->ShowLayer(3, 0, 0);
    drawn_.clear();
    // Cleared after the layer is shown, so the single repaint checked below comes from
    // DrawCodedText itself.
    host_.repaints.clear();
    layers_->DrawCodedText(3, 10, 10, c.codes.data(), c.length < 0 ? static_cast<int32_t>(c.codes.size()) : c.length,
                           [](int32_t n) { return n == 5 ? -5 : 0; });
    std::u32string got(drawn_.begin(), drawn_.end());
    // This case is picked out by its description, so the text here and in the table must change
    // together; otherwise the two drawn characters would be compared with the empty want. The
    // callback turns 5 into -5, and two half-width characters make the advance of 16.
    if (c.what == std::string("the length ends the text after a number")) {
      EXPECT_EQ(got.size(), 2u);  // a minus and a five, half width
    } else {
      EXPECT_EQ(got, c.want);
    }
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_EQ(host_.repaints[0].left, 8);
    // The repaint is the text's box widened by 2 pixels. An advance of 0 still gives one repaint,
    // from 8 to 12.
    EXPECT_EQ(host_.repaints[0].right, 10 + c.advance + 2);
    EXPECT_EQ(host_.repaints[0].bottom, 10 + 16 + 2);
  }
}

TEST_F(LayerText, ColourCodesStaySetAndTheFixedPitchSwitchIsPerCall) {
  PlainLayer(3, 200, 40);
  const std::vector<uint8_t> red = {1, 255, 0, 0, 255, 'A', 0};
  layers_->DrawCodedText(3, 0, 0, red.data(), static_cast<int32_t>(red.size()), {});
  EXPECT_EQ(PixelAt(*layers_->Layer(3), 3, 3) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(layers_->m_text.red, 255);
  EXPECT_EQ(layers_->m_text.green, 0);
  EXPECT_EQ(layers_->m_text.blue, 0);
  // English measures one-byte characters (box font: 9 pixels) unless the
  // fixed-pitch switch is on (half the cell, 8).
  ctx()->language = 1;
  for (auto [fixed, advance] : {std::pair{false, 9}, {true, 8}}) {
    std::vector<uint8_t> codes = {255, 0x7F, 'A', 0};
    // Code 2 goes in front because it has to take effect before the run is measured. The right
    // edge is then 10 + 8 + 2 = 20 instead of 21.
    if (fixed) codes.insert(codes.begin(), 2);
    layers_->ShowLayer(3, 0, 0);
    host_.repaints.clear();
    layers_->DrawCodedText(3, 10, 10, codes.data(), static_cast<int32_t>(codes.size()), {});
    ASSERT_FALSE(host_.repaints.empty());
    EXPECT_EQ(host_.repaints.back().right, 10 + advance + 2);
    // The switch must be off again after the call, or later text would be measured with the fixed
    // pitch too.
    EXPECT_EQ(ctx()->fixed_pitch_metrics, 0u);
    layers_->HideScreen();
  }
  ctx()->language = 0;
}

TEST(FormatNumber, Table) {
  struct Case {
    // A minimum width that leaves the minus out: -5 in 3 digits is a minus and three places, while
    // 1234 in 2 digits keeps all four.
    int32_t value, digits;
    bool fill, half;
    uint32_t language;
    const char* want;  // UTF-8; null: nothing written
  } cases[] = {
      {-5, 3, false, false, 0, "－　　５"},
      {-5, 3, true, false, 0, "－００５"},
      {-5, 3, false, true, 0, "-  5"},
      {-5, 3, true, true, 0, "-005"},
      {-5, 3, false, false, 1, "-  5"},
      {1234, 2, false, false, 0, "１２３４"},
      {0, 0, false, false, 2, "0"},
      {0, 0, false, false, 0, "０"},
      {INT_MIN, 0, false, false, 3, "-2147483648"},
      {7, 0, false, false, 4, nullptr},
  };
  for (const Case& c : cases) {
    char out[kNumberTextBytes];
    // With the buffer full of 'x', a missing terminator would show up as extra characters in the
    // comparison.
    std::memset(out, 'x', sizeof out);
    bool ok = FormatNumberValue(c.value, c.digits, c.fill, c.half, c.language, out, sizeof out);
    if (!c.want) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok) << c.want;
    EXPECT_EQ(std::string(out), Sjis(c.want)) << c.want;
  }
  // The widest: 255 digits of full width after a minus.
  char out[kNumberTextBytes];
  ASSERT_TRUE(FormatNumberValue(-1, 255, true, false, 0, out, sizeof out));
  // Two bytes for the minus and 510 for the digits make 512, so kNumberTextBytes has to hold at
  // least 513 with the terminator.
  EXPECT_EQ(std::strlen(out), 2u + 255 * 2);
  // A request for 900 digits is held to 255, at one byte each in half width.
  ASSERT_TRUE(FormatNumberValue(1, 900, false, true, 0, out, sizeof out));
  EXPECT_EQ(std::strlen(out), 255u);
  // Ten bytes are refused although this number would need just two with its terminator.
  EXPECT_FALSE(FormatNumberValue(1, 1, false, true, 0, out, 10));
}

TEST(ExpansionTable, EveryCodeIsOneValidTwoByteCharacter) {
  for (int c = 0; c < 128; ++c) {
    const char* e = ExpandedChar(static_cast<uint8_t>(c));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::strlen(e), 2u);
    EXPECT_EQ(GetSjisCharByteCount(e), 2) << c;
  }
  // The table ends at 0x7F; the null here matches the coded-text case in which 0x80 draws nothing.
  EXPECT_EQ(ExpandedChar(0x80), nullptr);
  EXPECT_EQ(std::string(ExpandedChar('0')), Sjis("０"));
  EXPECT_EQ(std::string(ExpandedChar('z')), Sjis("ｚ"));
  EXPECT_EQ(std::string(ExpandedChar(' ')), Sjis("　"));
}

TEST_F(LayerText, PanelStringsReportTheirRectangle) {
  auto s = MakeSurface(100, 40, 0);
  plat::Rect out;
  EXPECT_FALSE(layers_->DrawPanelText(nullptr, 0, 0, "A", false, &out, 16));
  EXPECT_FALSE(layers_->DrawPanelText(s.get(), 0, 0, nullptr, false, &out, 16));
  EXPECT_FALSE(layers_->DrawPanelText(s.get(), 0, 0, "A", false, nullptr, 16));
  ASSERT_TRUE(layers_->DrawPanelTextEx(s.get(), 3, 4, "AB", false, &out, 12, 1, 5));
  EXPECT_EQ(out.left, 3);
  // Each character advances by the full height of 12, so the right edge is 27; the last argument
  // adds 5 below the text, for a bottom of 21.
  EXPECT_EQ(out.right, 3 + 2 * 12);
  EXPECT_EQ(out.bottom, 4 + 12 + 5);
  EXPECT_EQ(font_requests_.back().height, 12);
  EXPECT_EQ(font_requests_.back().weight, 900);
  // The coloured form takes red from bits 16..23 and its own bold.
  ASSERT_TRUE(layers_->DrawPanelTextColored(s.get(), 0, 20, "#", false, &out, 16, 0x00FF8040, 0));
  EXPECT_EQ(font_requests_.back().weight, 400);
  EXPECT_EQ(PixelAt(*s, 2, 25) & 0xFFFFFF, 0xFF8040u);
  // Here a one-byte character counts as half the height, 8, plus the spacing of 2, which gives 30
  // for three.
  EXPECT_EQ(layers_->MeasurePanelText(s.get(), "ABC", 16, 2, 1), 3 * (8 + 2));
  // Settings: sizes below 1 are ignored.
  layers_->SetTextSize(0);
  EXPECT_EQ(layers_->m_text.height, 16);
  layers_->SetTextSize(24);
  EXPECT_EQ(layers_->m_text.height, 24);
  layers_->SetTextStyle(0, 3);
  // A style shows up in the next font request, so something has to be drawn before the weight and
  // slant can be checked.
  layers_->DrawTextOnLayer(0, 0, 0, "A");
  EXPECT_EQ(font_requests_.back().weight, 400);
  EXPECT_TRUE(font_requests_.back().italic);
}

}  // namespace
}  // namespace engine
