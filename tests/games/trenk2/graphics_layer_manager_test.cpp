// TRENK2's layer manager on real surfaces: the 240 x 180 thumbnail of
// nearest pixels, the display groups, composing with the message windows
// (against KOLVEN's under a running scroll view), the coded text of op 91
// with its shadow switch, the wrapped text of op 239, and its plain string.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/sorbe/graphics/surface_text.h"
#include "games/trenk2/graphics/layer_manager.h"
#include "games/trenk2/graphics/surface_text.h"
#include "graphics_fixture.h"

namespace trenk2 {
namespace {

using engine::CSurface;
using engine::testing::BoxFont;
using engine::testing::MakeSurface;
using engine::testing::MarkerWindows;
using engine::testing::PixelAt;
using engine::testing::SetPixel;
using testing::Trenk2Layers;

// Pixel (x, y) of a coded layer: x in the low 10 bits, y above them.
uint32_t Coded(int32_t x, int32_t y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 10; }

std::unique_ptr<CSurface> CodedLayer(int32_t w, int32_t h) {
  auto s = MakeSurface(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) SetPixel(*s, x, y, Coded(x % 1024, y));
  return s;
}

uint32_t ThumbPixel(const std::vector<uint8_t>& t, int32_t x, int32_t y) {
  const uint8_t* p = t.data() + (static_cast<size_t>(y) * 240 + x) * 3;
  return p[0] | p[1] << 8 | p[2] << 16;
}

TEST_F(Trenk2Layers, ThumbnailTakesNearestPixelsFromTheViewOrigin) {
  EXPECT_EQ(trenk2_->ThumbnailBytes(), 129600u);
  struct Case {
    const char* what;
    int32_t width, height, view_x;
  } cases[] = {
      {"a screen-sized layer", 640, 480, 0},
      {"a wide layer shown from x 640: nothing is read past its edge", 1280, 480, 640},
      {"a wide layer shown from x 100", 1280, 480, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layers_->SetLayer(0, CodedLayer(c.width, c.height));
    layers_->ShowLayer(0, c.view_x, 0);
    std::vector<uint8_t> thumb(129600, 0xAA);
    ASSERT_TRUE(layers_->MakeThumbnail(-1, 240, 180, thumb.data()));
    for (int32_t y = 0; y < 180; ++y)
      for (int32_t x = 0; x < 240; ++x) {
        const int64_t sx = c.view_x + int64_t{x} * c.width / 240, sy = int64_t{y} * c.height / 180;
        const uint32_t want = sx < c.width ? Coded(static_cast<int32_t>(sx % 1024), static_cast<int32_t>(sy)) : 0;
        ASSERT_EQ(ThumbPixel(thumb, x, y), want) << x << "," << y;
      }
  }
  // The last column of a 640 x 480 layer reads column 637, the last row row 477.
  layers_->SetLayer(0, CodedLayer(640, 480));
  layers_->ShowLayer(0, 0, 0);
  std::vector<uint8_t> thumb(129600);
  ASSERT_TRUE(layers_->MakeThumbnail(-1, 240, 180, thumb.data()));
  EXPECT_EQ(ThumbPixel(thumb, 239, 179), Coded(637, 477));
  // Another size than the program's is refused.
  EXPECT_FALSE(layers_->MakeThumbnail(-1, 96, 72, thumb.data()));
}

TEST_F(Trenk2Layers, ThumbnailOfAnEightBitOrAbsentSourceIsBlack) {
  uint8_t colours[1024];
  for (int32_t i = 0; i < 1024; ++i) colours[i] = static_cast<uint8_t>(i * 7 + 1);
  auto indexed = std::make_unique<CSurface>();
  ASSERT_TRUE(indexed->Create8(640, 480, colours));
  std::memset(indexed->ColorPlane().bits, 9, static_cast<size_t>(indexed->ColorPlane().stride) * 480);
  layers_->SetLayer(5, std::move(indexed));
  for (int32_t layer : {5, 6}) {
    std::vector<uint8_t> thumb(129600, 0xAA);
    ASSERT_TRUE(layers_->MakeThumbnail(layer, 240, 180, thumb.data()));
    EXPECT_EQ(std::count(thumb.begin(), thumb.end(), 0), 129600) << layer;
  }
  std::vector<uint8_t> thumb(129600, 0xAA);
  trenk2_->MakeThumbnail(thumb.data(), nullptr);
  EXPECT_EQ(std::count(thumb.begin(), thumb.end(), 0), 129600);
}

TEST_F(Trenk2Layers, HideLayerGroupsMovesTheBytesOfItsKind) {
  struct Case {
    int32_t kind;
    std::array<uint8_t, 3> hidden, saved;
  } cases[] = {
      {1, {0, 6, 7}, {5, 0, 0}},
      {2, {0, 0, 7}, {5, 6, 0}},
      {3, {0, 6, 0}, {5, 0, 7}},
      {-1, {0, 0, 0}, {5, 6, 7}},
  };
  EXPECT_EQ(trenk2_->m_groups, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(trenk2_->m_groupsSaved, (std::array<uint8_t, 3>{0, 0, 0}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    trenk2_->m_groups = {5, 6, 7};
    trenk2_->m_groupsSaved = {0, 0, 0};
    trenk2_->HideLayerGroups(c.kind, true);
    EXPECT_EQ(trenk2_->m_groups, c.hidden);
    EXPECT_EQ(trenk2_->m_groupsSaved, c.saved);
    trenk2_->HideLayerGroups(c.kind, false);
    EXPECT_EQ(trenk2_->m_groups, (std::array<uint8_t, 3>{5, 6, 7}));
    EXPECT_EQ(trenk2_->m_groupsSaved, (std::array<uint8_t, 3>{0, 0, 0}));
  }
  EXPECT_EQ(trenk2_->GroupShown(3), 7);
}

// The window's frame against the screen layer with window 0 (the marker
// stand-in) over it; with the direct flag (a transition running) without it.
TEST_F(Trenk2Layers, PaintComposesTheWindowsUnlessDirect) {
  layers_->SetLayer(0, engine::testing::PatternSurface(800, 600, 77));
  layers_->ShowLayer(0, 16, 8);
  windows_->marker = plat::Rect{100, 100, 300, 160};
  windows_->colour = 0x00FF00;  // green
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct);
    trenk2_->m_transitionRunning = direct ? 1 : 0;
    layers_->Paint(engine_.platform()->window(), nullptr);
    const CSurface& screen = *layers_->Layer(0);
    for (int32_t y = 0; y < 480; y += 3)
      for (int32_t x = 0; x < 640; x += 3) {
        // The windows lie in the screen surface's coordinates.
        const bool window = !direct && x + 16 >= 100 && x + 16 < 300 && y + 8 >= 100 && y + 8 < 160;
        const uint32_t want = window ? 0x00FF00u : PixelAt(screen, x + 16, y + 8) & 0xFFFFFF;
        ASSERT_EQ(FramePixel(x, y), want) << x << "," << y;
      }
  }
  trenk2_->m_transitionRunning = 0;
}

// Op 98's timed scroll view: every frame equals KOLVEN's layer manager's at
// the same virtual time.
TEST_F(Trenk2Layers, ScrollViewFramesEqualKolvensAtTheSameTimes) {
  fixtures::HeadlessEngine kolven_engine;
  engine::testing::RecordingHost kolven_host;
  std::unique_ptr<engine::CKeyboardState> kolven_keyboard;
  ASSERT_TRUE(engine::testing::AttachHost(kolven_engine, kolven_host, kolven_keyboard));
  auto kolven_marker = std::make_shared<MarkerWindows>();
  engine::CLayerManager kolven(*kolven_engine.context(), [kolven_marker](engine::CLayerManager&) {
    return std::unique_ptr<engine::IMessageWindowSet>(std::make_unique<ForwardWindows>(kolven_marker));
  });
  ASSERT_TRUE(kolven.Init());
  kolven_host.paint = [&](const plat::Rect& r) { kolven.Paint(kolven_engine.platform()->window(), &r); };
  windows_->marker = kolven_marker->marker = plat::Rect{0, 400, 640, 480};
  engine::CLayerManager* both[] = {layers_.get(), &kolven};
  for (engine::CLayerManager* l : both) {
    l->SetLayer(0, engine::testing::PatternSurface(640, 480, 5));
    l->SetLayer(3, engine::testing::PatternSurface(640, 960, 6));
    l->ShowLayer(0, 0, 0);
    ASSERT_TRUE(l->BeginScrollView(0, 3, plat::Rect{0, 0, 640, 960}, plat::Rect{0, 40, 640, 440}, {0, 0}, {0, 560},
                                   1000));
  }
  auto frames_equal = [&] {
    return engine_.platform()->window().Frame() == kolven_engine.platform()->window().Frame();
  };
  int ticks = 0;
  for (; ticks < 30 && (layers_->m_mode != 0 || kolven.m_mode != 0); ++ticks) {
    engine_.platform()->vclock().Advance(50);
    kolven_engine.platform()->vclock().Advance(50);
    layers_->UpdateScrollAndShake(Now());
    kolven.UpdateScrollAndShake(kolven_engine.platform()->vclock().Now());
    layers_->Paint(engine_.platform()->window(), nullptr);
    kolven.Paint(kolven_engine.platform()->window(), nullptr);
    ASSERT_TRUE(frames_equal()) << "tick " << ticks;
  }
  EXPECT_GE(ticks, 19);
  EXPECT_EQ(layers_->m_mode, 0);
  kolven_engine.context()->host = nullptr;
  kolven_engine.context()->keyboard = nullptr;
}

// ---------------------------------------------------------------------------
// Op 91.

constexpr int32_t kX = 10, kY = 10;

struct CodedCase {
  const char* what;
  std::vector<uint8_t> codes;
  int32_t length;   // -1: the codes' size
  int32_t advance;  // pixels the text moved on
};

TEST_F(Trenk2Layers, CodedTextTable) {
  const CodedCase cases[] = {
      {"a half-width byte through the table", {255, 'A', 0}, -1, 16},
      {"0x7F draws the next byte as it is", {255, 0x7F, 'A', 0}, -1, 8},
      {"a backslash escapes a backslash", {255, 0x7F, 'A', '\\', '\\', 'B', 0}, -1, 8 + 16 + 16},
      {"the colour code draws nothing", {1, 0, 255, 0, 255, 'A', 0}, -1, 16},
      {"code 2 draws nothing", {2, 255, 'A', 0, 2}, -1, 16},
      {"a full-width number, zero-filled to 3", {10, 5, 0, 3, 1, 0}, -1, 48},
      {"a half-width number, width 3", {10, 5, 0, 3, 0, 1}, -1, 24},
      {"code 10 cut by the instruction's end", {10, 5, 0}, -1, 0},
      {"the length ends the text", {255, 'A', 'B', 0}, 2, 16},
      {"code 0 ends the text", {255, 'A', 0, 0, 255, 'B', 0}, -1, 16},
  };
  ctx()->language = 0;
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlainLayer(3, 640, 100);
    layers_->ShowLayer(3, 0, 0);
    host_.repaints.clear();
    // Exactly the instruction's bytes on the heap, so a read past them is caught.
    const size_t n = c.length < 0 ? c.codes.size() : static_cast<size_t>(c.length);
    auto bytes = std::make_unique<uint8_t[]>(n);
    std::memcpy(bytes.get(), c.codes.data(), n);
    layers_->DrawCodedText(3 + 128, kX, kY, bytes.get(), static_cast<int32_t>(n),
                           [](int32_t v) { return v == 5 ? 42 : 0; });
    ASSERT_EQ(host_.repaints.size(), 1u);
    const plat::Rect& r = host_.repaints[0];
    EXPECT_EQ(r.left, kX - 2);
    EXPECT_EQ(r.top, kY - 2);
    EXPECT_EQ(r.right, kX + c.advance + 2);
    EXPECT_EQ(r.bottom, kY + 16 + 2);
  }
  // A negative layer number is no layer.
  host_.repaints.clear();
  const uint8_t text[] = {255, 'A', 0};
  layers_->DrawCodedText(-125, kX, kY, text, 3, {});
  EXPECT_TRUE(host_.repaints.empty());
}

TEST_F(Trenk2Layers, CodedTextColourAndShadowBetweenTwoCodeTwos) {
  // Grey ground; three full-width boxes 16 wide at x 10, 26 and 42, the
  // middle one with its shadow (black, 2 right and 1 down): only its row
  // below the boxes shows the shadow.
  CSurface& layer = PlainLayer(3, 200, 40, 0x808080);
  const std::vector<uint8_t> codes = {1, 0, 0, 255, 255, 'A', 0, 2, 255, 'A', 0, 2, 255, 'A', 0};
  layers_->DrawCodedText(3, kX, kY, codes.data(), static_cast<int32_t>(codes.size()), {});
  EXPECT_EQ(layers_->m_text.blue, 255);
  EXPECT_EQ(layers_->m_text.red, 0);
  for (int32_t x = 0; x < 200; ++x) {
    const bool shadow = x >= 26 + 2 && x < 26 + 18;
    ASSERT_EQ(PixelAt(layer, x, kY + 16) & 0xFFFFFF, shadow ? 0u : 0x808080u) << x;
    const bool ink = x >= kX && x < kX + 48;
    ASSERT_EQ(PixelAt(layer, x, kY + 5) & 0xFFFFFF, ink ? 0x0000FFu : 0x808080u) << x;
  }
}

// ---------------------------------------------------------------------------
// Op 239: sub-command 6's layout, then sub-command 5's text.

// Byte k of the text is '#' or ' ' by a fixed pattern.
std::string PatternText(int32_t n) {
  std::string s;
  uint32_t x = 0x2545F491u;
  for (int32_t k = 0; k < n; ++k) {
    x = x * 1103515245u + 12345u;
    s += ((x >> 16) & 1) ? '#' : ' ';
  }
  return s;
}

TEST_F(Trenk2Layers, WrappedTextLinesUntilTheCutTextIsUsedUp) {
  struct Case {
    const char* what;
    int32_t wrap, first_indented, indent, max_length, text_length;
    std::vector<std::array<int32_t, 3>> lines;  // {indent, first byte, bytes}
  } cases[] = {
      {"N 10, k 1, w 2, L 25", 10, 1, 2, 25, 40, {{0, 0, 10}, {2, 10, 8}, {2, 18, 7}}},
      {"L cuts the string", 10, 5, 0, 15, 40, {{0, 0, 10}, {0, 10, 5}}},
      {"a short string takes one line", 10, 1, 2, 25, 4, {{0, 0, 4}}},
      {"lines go on past the KOLVEN count", 10, 0, 4, 60, 60,
       {{4, 0, 6}, {4, 6, 6}, {4, 12, 6}, {4, 18, 6}, {4, 24, 6}, {4, 30, 6}, {4, 36, 6}, {4, 42, 6}, {4, 48, 6},
        {4, 54, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainLayer(3, 640, 480);
    layers_->ShowLayer(3, 0, 0);
    host_.repaints.clear();
    layers_->SetTextLayout(c.wrap, c.first_indented, c.indent, c.max_length, false);
    const std::string text = PatternText(c.text_length);
    layers_->DrawTextOnLayer(3, 4, 2, text.c_str());
    const int32_t lines = static_cast<int32_t>(c.lines.size());
    for (int32_t i = 0; i < lines + 2; ++i)
      for (int32_t j = 0; j < 20; ++j) {
        bool want = false;
        if (i < lines) {
          auto [indent, first, count] = c.lines[static_cast<size_t>(i)];
          const int32_t k = j - indent;
          want = k >= 0 && k < count && text[static_cast<size_t>(first + k)] == '#';
        }
        const bool inked = (PixelAt(*layers_->Layer(3), 4 + 8 * j + 3, 2 + 18 * i + 8) & 0xFFFFFF) != 0;
        ASSERT_EQ(inked, want) << "line " << i << " cell " << j;
      }
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_EQ(host_.repaints[0].bottom, 2 + 18 * lines + 2);
  }
}

TEST_F(Trenk2Layers, WrappedTextWithAnIndentAsWideAsTheLineEnds) {
  // N 2 with w 2 from the first line: the indent is kept below the wrap, so
  // each line takes a byte; 20 bytes give 20 lines. N 0 is one byte a line.
  PlainLayer(3, 640, 480);
  layers_->ShowLayer(3, 0, 0);
  const std::string text(20, '#');
  for (auto [wrap, indent] : {std::pair{2, 2}, {0, 0}}) {
    host_.repaints.clear();
    layers_->SetTextLayout(wrap, 0, indent, 200, false);
    layers_->DrawTextOnLayer(3, 0, 0, text.c_str());
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_EQ(host_.repaints[0].bottom, 18 * 20 + 2);
  }
}

// ---------------------------------------------------------------------------
// The plain string.

// A half-width katakana byte (0xB1) before '.': SORBE pairs the two on a
// surface with a mask (the dot lands after the katakana's 16-pixel glyph),
// TRENK2 takes 0xB1 alone (the dot lands inside that glyph at x + 8).
TEST(Trenk2PlainString, HighBytesPairOnlyAsLeadAndTrailBytes) {
  struct Case {
    const char* what;
    bool trenk2;
    bool dot_past_glyph;
  } cases[] = {{"SORBE", false, true}, {"TRENK2", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = MakeSurface(64, 32);
    ASSERT_TRUE(s->HasMask());
    s->FillRectColor(plat::Rect{0, 0, 64, 32}, 0);
    BoxFont font(16);
    const char text[] = "\xB1.";
    const int32_t advance = c.trenk2 ? DrawPlainString(*s, 0, 0, 0xFFFFFF, &font, 0, text)
                                     : sorbe::DrawPlainString(*s, 0, 0, 0xFFFFFF, &font, 0, text);
    EXPECT_EQ(advance, 16);
    bool column16 = false;
    for (int32_t y = 0; y < 32; ++y) column16 |= (PixelAt(*s, 16, y) & 0xFFFFFF) != 0;
    EXPECT_EQ(column16, c.dot_past_glyph);
  }
  // A lead byte with its trail byte is one character on both.
  const std::string a = engine::Sjis("あ");
  auto s = MakeSurface(64, 32);
  BoxFont font(16);
  EXPECT_EQ(DrawPlainString(*s, 0, 0, 0xFFFFFF, &font, 0, a.c_str()), 16);
}

}  // namespace
}  // namespace trenk2
