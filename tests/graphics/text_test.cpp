#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "box_font.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "surface_checks.h"

namespace engine {
namespace {

using testing::BoxFont;
using testing::MaskBit;
using testing::PixelAt;
using testing::SetPixel;

class TextTest : public ::testing::Test {
 protected:
  EngineContext ctx_{nullptr, ProgramProfile::Kolven()};
};

struct AdvanceCase {
  uint32_t language;
  uint32_t fixed;
  const char* text;
  int32_t want;
};

// Cell 16; the box font's ASCII characters measure 9 pixels, so the measured
// and the fixed rules can be told apart.
TEST_F(TextTest, AdvancesFollowTheLanguageRules) {
  const AdvanceCase cases[] = {
      {0, 0, "a", 8},   {0, 0, "\x82\xA0", 16}, {0, 1, "ab", 16},  {1, 0, "a", 9},   {1, 0, "ab", 18},
      {1, 1, "a", 8},   {1, 1, "ab", 16},       {2, 0, "a", 8},    {3, 0, "\x88\x9F", 16},
      {4, 0, "a", 0},   {4, 1, "\x82\xA0", 0},
  };
  BoxFont font(16, 0);
  CSurface s;
  ASSERT_TRUE(s.Create(64, 20, 0));
  for (const AdvanceCase& c : cases) {
    ctx_.language = c.language;
    ctx_.fixed_pitch_metrics = c.fixed;
    int32_t n = static_cast<int32_t>(std::strlen(c.text));
    std::string what = std::to_string(c.language) + "/" + std::to_string(c.fixed) + " " + std::to_string(n) + " bytes";
    EXPECT_EQ(MeasureTextWithFont(&font, c.text, n, 16), c.want) << what;
    EXPECT_EQ(s.MeasureString(&font, c.text, 16, 0), c.want) << what;
    EXPECT_EQ(s.DrawString(0, 0, 0xFFFFFF, 0, &font, 16, c.text, false), c.want) << what;
    EXPECT_EQ(s.MeasureString(&font, c.text, 16, 3), c.want + 3 * (n == 2 && c.text[0] & 0x80 ? 1 : n)) << what;
    if (n == 1) {
      EXPECT_EQ(CharAdvance(&font, c.text, 1, 16), c.want) << what;
    }
  }
  EXPECT_FALSE(MbcsCodePageSwitched());  // restored after every string
}

TEST_F(TextTest, TextKeepsTheMaskInStep) {
  BoxFont font(4);
  CSurface s;
  ASSERT_TRUE(s.Create(12, 4, 0));
  s.Fill(9, 9, 9);
  // Black text: its pixels become transparent.
  s.DrawString(0, 0, MakeColorRef(0, 0, 0), 0, &font, 4, "#", false);
  EXPECT_TRUE(MaskBit(s, 0, 0));
  EXPECT_TRUE(MaskBit(s, 2, 3));
  EXPECT_EQ(PixelAt(s, 2, 3), 0u);
  EXPECT_FALSE(MaskBit(s, 3, 0));  // past the glyph (3 wide)
  // Any other colour makes them opaque again.
  s.DrawStringExRgb(0, 0, 1, 0, 0, &font, 4, "#", false);
  EXPECT_FALSE(MaskBit(s, 0, 0));
  EXPECT_EQ(PixelAt(s, 0, 0), 0x00010000u);
  // An alpha-mode surface: colour only.
  CSurface a;
  ASSERT_TRUE(a.Create(4, 4, 1));
  EXPECT_EQ(a.DrawStringEx(0, 0, 0xFFFFFF, &font, 4, "#", false), 2);
  EXPECT_EQ(PixelAt(a, 1, 1), 0x00FFFFFFu);
}

TEST_F(TextTest, ShadowIsDrawnFirstAtTwoRightOneDown) {
  BoxFont font(4);
  CSurface s;
  ASSERT_TRUE(s.Create(10, 8, 0));
  s.DrawString(0, 0, MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255), &font, 4, ".", true);
  EXPECT_EQ(PixelAt(s, 0, 0), 0x00FF0000u);
  EXPECT_EQ(PixelAt(s, 2, 1), 0x000000FFu);
  // Text over its own shadow: the text wins.
  s.DrawString(0, 4, MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255), &font, 4, "#", true);
  EXPECT_EQ(PixelAt(s, 2, 5), 0x00FF0000u);
  EXPECT_EQ(PixelAt(s, 4, 5), 0x000000FFu);
  EXPECT_EQ(s.DrawStringSpacedRgb(0, 0, 1, 1, 1, &font, 4, "..", false, 5), 2 * (2 + 5));
}

// Coverage alpha: the text at twice the size in a 1-bit plane, each 2x2 block
// counted. The box font's 'L' sets three bits of one block.
TEST_F(TextTest, DrawStringAlphaCoverageAndShadow) {
  BoxFont font(4);
  CSurface s;
  ASSERT_TRUE(s.Create(8, 8, 1));
  ASSERT_TRUE(s.AllocAlphaPlane(8, 8, true));
  EXPECT_EQ(s.DrawStringAlpha(1, 1, MakeColorRef(10, 20, 30), MakeColorRef(1, 2, 3), &font, 4, "L", true), 2);
  EXPECT_EQ(s.m_alphaPlane[1 * 8 + 1], 212);
  EXPECT_EQ(PixelAt(s, 1, 1), 0x000A141Eu);
  EXPECT_EQ(s.m_alphaPlane[3 * 8 + 3], 128);  // the shadow
  EXPECT_EQ(PixelAt(s, 3, 3), 0x00010203u);
  EXPECT_EQ(s.m_alphaPlane[1 * 8 + 2], 0);

  // A full box: every block is 4 of 4; its own shadow never wins over it.
  CSurface b;
  ASSERT_TRUE(b.Create(8, 8, 1));
  ASSERT_TRUE(b.AllocAlphaPlane(8, 8, true));
  b.DrawStringAlpha(0, 0, MakeColorRef(255, 255, 255), MakeColorRef(1, 1, 1), &font, 4, "#", true);
  // Doubled, the box is 5 bits wide: two full blocks and one half block a row.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.m_alphaPlane[y * 8 + x], x < 2 ? 255 : 170) << x << "," << y;
  EXPECT_EQ(b.m_alphaPlane[5 * 8 + 4], 128);
  EXPECT_EQ(PixelAt(b, 2, 2), 0x00FFFFFFu);

  // The last row of the surface is drawn too.
  CSurface c;
  ASSERT_TRUE(c.Create(4, 4, 1));
  ASSERT_TRUE(c.AllocAlphaPlane(4, 4, true));
  c.DrawStringAlpha(0, 3, 0xFFFFFF, 0, &font, 4, ".", false);
  EXPECT_EQ(c.m_alphaPlane[3 * 4], 128);

  // Mask mode or no alpha plane: nothing, 0.
  CSurface m;
  ASSERT_TRUE(m.Create(4, 4, 0));
  EXPECT_EQ(m.DrawStringAlpha(0, 0, 0xFFFFFF, 0, &font, 4, "#", false), 0);
}

// Antialiased text: the box font's '.' at twice the size is one bit of a 2x2
// block, so the output pixel is the mean of one text and three background pixels.
TEST_F(TextTest, AntialiasedTextAveragesTwoByTwoBlocks) {
  BoxFont font(4);
  CSurface s;
  ASSERT_TRUE(s.Create(12, 8, 0));
  s.Fill(0, 0, 0);
  SetPixel(s, 6, 0, 0x00402010u);
  s.DrawStringEx(0, 0, MakeColorRef(255, 255, 255), &font, 4, ".", true);
  EXPECT_EQ(PixelAt(s, 0, 0), 0x003F3F3Fu);  // 255 / 4
  EXPECT_EQ(PixelAt(s, 1, 0), 0u);
  EXPECT_EQ(PixelAt(s, 6, 0), 0x00402010u);  // outside the rounded-up run
  // The mask pass takes the nearer of black and white: one bit of four stays transparent.
  EXPECT_TRUE(MaskBit(s, 0, 0));

  // A run 5 pixels wide ('#' of a 8-high font) is worked on an 8-wide area:
  // inside it the background is kept exactly, outside it nothing is written.
  BoxFont tall(8);
  CSurface t;
  ASSERT_TRUE(t.Create(12, 8, 1));
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 8; ++y) SetPixel(t, x, y, 0x00010203u * (x + 1));
  DrawContext dc{t.ColorPlane(), DrawContext::Kind::kColor32, &tall, MakeColorRef(255, 0, 0)};
  EXPECT_EQ(DrawAntialiasedText(dc, 0, 0, "#", 1), 0);
  EXPECT_EQ(PixelAt(t, 3, 7), 0x00FF0000u);
  // Column 4 is half text (the doubled box is 9 wide): (255 + 255 + 5 + 5) / 4 and so on.
  EXPECT_EQ(PixelAt(t, 4, 7), 0x00820507u);
  for (int x = 5; x < 12; ++x) EXPECT_EQ(PixelAt(t, x, 3), 0x00010203u * (x + 1)) << x;
  DrawContext none{t.ColorPlane()};
  EXPECT_EQ(DrawAntialiasedText(none, 0, 0, "#", 1), -1);
}

TEST_F(TextTest, InvalidOrLoneLeadBytesDrawNothing) {
  BoxFont font(8);
  CSurface s;
  ASSERT_TRUE(s.Create(40, 8, 0));
  s.Fill(9, 9, 9);
  // Exactly sized heap copies: a read past the terminator is caught by the sanitizer.
  for (const char* bytes : {"\x82", "\x85\x40", "\x82\x20", "\xFD"}) {
    size_t n = std::strlen(bytes) + 1;
    std::unique_ptr<char[]> text(new char[n]);
    std::memcpy(text.get(), bytes, n);
    int32_t advance = s.DrawString(0, 0, 0xFFFFFF, 0, &font, 8, text.get(), false);
    EXPECT_EQ(advance, static_cast<int32_t>(n - 1) * 4) << n;
    for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(s, x, 2), 0x00090909u) << "byte " << int(uint8_t(bytes[0]));
  }
}

// The installed stand-ins for the faces the games name.
TEST(Fonts, FacesResolveToTheStandIns) {
  struct Case {
    std::string face;
    uint32_t charset;
    const char* family;
  } cases[] = {
      {Sjis("ＭＳ ゴシック"), 128, "IPAGothic"},
      {Sjis("ＭＳ Ｐゴシック"), 128, "IPAPGothic"},
      {"Times New Roman", 0, "Liberation Serif"},
      {"GulimChe", 129, "NanumGothicCoding"},
      {"MingLiU", 136, "AR PL UMing TW"},
      {"No Such Face", 128, "IPAGothic"},  // unknown: the character set's stand-in
  };
  for (const Case& c : cases) {
    plat::FontRequest req;
    req.face = c.face;
    req.charset = c.charset;
    plat::FaceMatch m;
    ASSERT_TRUE(plat::Fonts().Resolve(req, m)) << c.family;
    EXPECT_EQ(m.family, c.family);
    EXPECT_FALSE(m.file.empty());
  }
  EXPECT_EQ(plat::CodePageOfCharset(128), 932);
  EXPECT_EQ(plat::CodePageOfCharset(0), 1252);
}

// A CP932 line with kana, kanji and ASCII in IPAGothic at the message
// windows' cell of 16: each character has ink, all of it inside its own cell.
TEST_F(TextTest, Cp932LineDrawsInIpaGothicInsideItsCells) {
  plat::FontRequest req;
  req.height = 16;
  req.weight = 900;
  req.charset = 128;
  req.face = Sjis("ＭＳ ゴシック");
  std::unique_ptr<plat::Font> font = plat::Fonts().CreateFont(req);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Metrics().height, 16);
  const std::string text = Sjis("あア漢字Ab1");
  CSurface s;
  ASSERT_TRUE(s.Create(160, 40, 0));
  s.Fill(0, 0, 0);
  const int32_t x0 = 4, y0 = 10;
  EXPECT_EQ(s.DrawString(x0, y0, 0xFFFFFF, 0, font.get(), 16, text.c_str(), false), 4 * 16 + 3 * 8);
  const int cells[][2] = {{0, 16}, {16, 32}, {32, 48}, {48, 64}, {64, 72}, {72, 80}, {80, 88}};
  for (auto [from, to] : cells) {
    int ink = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = x0 + from; x < x0 + to; ++x)
        if (PixelAt(s, x, y)) {
          ++ink;
          EXPECT_TRUE(y >= y0 && y < y0 + 16) << "row " << y << " in cell at " << from;
          EXPECT_FALSE(MaskBit(s, x, y));
        }
    EXPECT_GT(ink, 10) << "cell at " << from;
  }
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x)
      if (x < x0 || x >= x0 + 88) {
        ASSERT_EQ(PixelAt(s, x, y), 0u) << x << "," << y;
      }
  // The same line again gives the same pixels (a cached strike is no different).
  CSurface again;
  ASSERT_TRUE(again.Create(160, 40, 0));
  again.Fill(0, 0, 0);
  again.DrawString(x0, y0, 0xFFFFFF, 0, plat::Fonts().CreateFont(req).get(), 16, text.c_str(), false);
  EXPECT_EQ(std::memcmp(again.m_bits, s.m_bits, 160 * 40 * 4), 0);
}

// English measured with the font: the width of a word is the sum of its
// characters' widths, and Liberation Serif is proportional.
TEST_F(TextTest, EnglishIsMeasuredProportionally) {
  ctx_.language = 1;
  plat::FontRequest req;
  req.height = 16;
  req.face = "Times New Roman";
  auto font = plat::Fonts().CreateFont(req);
  ASSERT_TRUE(font);
  int32_t word = MeasureTextWithFont(font.get(), "Wil", 3, 16);
  EXPECT_EQ(word, font->TextExtent("W") + font->TextExtent("i") + font->TextExtent("l"));
  EXPECT_GT(font->TextExtent("W"), font->TextExtent("i"));
  ctx_.fixed_pitch_metrics = 1;
  EXPECT_EQ(MeasureTextWithFont(font.get(), "Wil", 3, 16), 24);
}

}  // namespace
}  // namespace engine
