// SORBE's surface operations, plain strings, coded layer text, thumbnails,
// scroll view, shake and mode bytes against pixels and values the tests
// work out themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/expansion_table.h"
#include "engine/idle_services.h"
#include "engine/keyboard_state.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/sorbe/graphics/surface_text.h"
#include "graphics/layer_fixture.h"
#include "platform/keys.h"

namespace sorbe {
namespace {

using engine::CSurface;
using engine::testing::BoxFont;
using engine::testing::MakeSurface;
using engine::testing::MaskBit;
using engine::testing::PatternSurface;
using engine::testing::PixelAt;
using engine::testing::PictureHash;
using engine::testing::WaitCounter;

// Red goes to bits 16-23 and blue to the low byte, the order PixelAt's low 24 bits are compared
// in: (10, 20, 30) gives 0x0A141E.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }

// Colour (24 bits) and mask bit of every pixel, for comparing surfaces whole.
std::vector<uint32_t> Picture(const CSurface& s) {
  // Row by row, so pixel (x, y) sits at y * width + x, which the tests rely on when they build the
  // wanted picture. Bit 24 holds the mask bit, and a surface without a mask has 0 there. Comparing
  // two pictures therefore checks colour and transparency at once, while the pixels' own top byte
  // is left out.
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < s.m_height; ++y)
    for (int32_t x = 0; x < s.m_width; ++x)
      out.push_back((PixelAt(s, x, y) & 0xFFFFFF) | (s.HasMask() && MaskBit(s, x, y) ? 0x1000000u : 0));
  return out;
}

// Runs a real layer manager on the headless engine, with a recording host, a counting script and
// box-shaped glyphs around it. The tests can work out text pixels from the box sizes alone, and
// time passes only when a test advances the virtual clock.
class SorbeLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::testing::AttachHost(engine_, host_, keyboard_));
    layers_ = std::make_unique<CLayerManager>(*ctx());
    layers_->SetFontMaker([](const plat::FontRequest& r) { return std::make_unique<BoxFont>(r.height, r.charset); });
    ASSERT_TRUE(layers_->Init());
    layers_->Connect(engine::LayerLinks{&archive_, nullptr, nullptr, &script_});
    // Leads the host's paint requests back into the layer manager, so a test can call ShowLayer
    // and read the frame with FramePixel without painting itself.
    host_.paint = [this](const plat::Rect& r) { layers_->Paint(engine_.platform()->window(), &r); };
  }
  void TearDown() override {
    // The context lives in engine_, which is destroyed after host_ and keyboard_. Clearing both
    // pointers here keeps the engine's teardown from reaching objects that are already gone.
    ctx()->host = nullptr;
    ctx()->keyboard = nullptr;
  }
  engine::EngineContext* ctx() { return engine_.context(); }
  uint32_t Now() { return engine_.platform()->vclock().Now(); }
  // The frame is one block of rows kScreenWidth pixels wide. The top byte is dropped so that the
  // result compares with a masked PixelAt value.
  uint32_t FramePixel(int32_t x, int32_t y) {
    return engine_.platform()->window().Frame()[static_cast<size_t>(y) * plat::kScreenWidth + x] & 0xFFFFFF;
  }
  void Hold(uint8_t vk, bool on) {
    plat::ScriptedEvent e;
    e.type = on ? plat::ScriptedEvent::Type::kHold : plat::ScriptedEvent::Type::kRelease;
    e.vk = vk;
    engine_.platform()->Apply(e);
  }
  // The 50 ms tick until `ms` have passed or the mode is over.
  void Tick(uint32_t ms) {
    // The clock moves before each update, so the first update already sees 50 ms gone. Tick(300)
    // makes at most 6 updates. The loop ends early once m_mode is 0, so a generous `ms` costs
    // nothing.
    for (uint32_t t = 0; t < ms && layers_->m_mode != 0; t += 50) {
      engine_.platform()->vclock().Advance(50);
      layers_->UpdateScrollAndShake(Now());
    }
  }

  // Members are destroyed in reverse order: layers_ goes first, while the archive, script and host
  // it was connected to still exist, and the engine goes last. Keep this order when adding a
  // member that layers_ points to.
  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Sorbe()};
  engine::testing::RecordingHost host_;
  std::unique_ptr<engine::CKeyboardState> keyboard_;
  engine::testing::PictureArchive archive_;
  WaitCounter script_;
  std::unique_ptr<CLayerManager> layers_;
};

// ---------------------------------------------------------------------------
// Construction and paint.

TEST_F(SorbeLayers, StartsWithItsTextSettingsAndLayersZeroAndOne) {
  EXPECT_EQ(layers_->m_text.ColorRef(), 0xFFFFFFu);
  EXPECT_EQ(layers_->m_text.height, 16);
  EXPECT_EQ(layers_->m_text.bold, 1);
  EXPECT_EQ(layers_->m_text.italic, 0);
  for (const std::string& name : layers_->m_frameAnimationNames) EXPECT_EQ(name, "TEST.GSF");
  for (int32_t n : {0, 1}) {
    ASSERT_NE(layers_->Layer(n), nullptr);
    EXPECT_EQ(layers_->Layer(n)->GetSize().x, 640);
    EXPECT_EQ(layers_->Layer(n)->GetSize().y, 480);
    EXPECT_EQ(PixelAt(*layers_->Layer(n), 320, 240) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(layers_->Layer(2), nullptr);
  EXPECT_EQ(layers_->frame_player(), nullptr);
  // A size of 0 leaves the height at the 16 it started with.
  layers_->SetTextSize(0);
  EXPECT_EQ(layers_->m_text.height, 16);
}

TEST_F(SorbeLayers, PaintShowsTheScreenLayerOrThePendingTransitionPictureAndNothingOverIt) {
  layers_->SetLayer(2, PatternSurface(640, 480, 5));
  layers_->ShowLayer(2, 0, 0);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 17}})
    EXPECT_EQ(FramePixel(x, y), PixelAt(*layers_->Layer(2), x, y) & 0xFFFFFF);
  auto pending = PatternSurface(640, 480, 9);
  // Read before the move below, after which `pending` is empty.
  const uint32_t at = PixelAt(*pending, 100, 100) & 0xFFFFFF;
  layers_->SetPendingTransition(std::move(pending));
  layers_->Paint(engine_.platform()->window(), nullptr);
  EXPECT_EQ(FramePixel(100, 100), at);
  layers_->SetPendingTransition(nullptr);
  layers_->Paint(engine_.platform()->window(), nullptr);
  EXPECT_EQ(FramePixel(100, 100), PixelAt(*layers_->Layer(2), 100, 100) & 0xFFFFFF);
}

// The sprite animations go last, after the layers.
TEST_F(SorbeLayers, DestructionDeletesTheLayersBeforeTheAnimations) {
  // Its destructor looks back into the layer manager while that is itself being destroyed, and
  // notes whether layer 0 and the pending picture were gone by then. The answer goes to a variable
  // of the test, since this object does not outlive the check.
  struct Animations final : CSpriteAnimSet {
    Animations(CLayerManager& l, bool& layers_gone) : CSpriteAnimSet(l), layers(l), gone(layers_gone) {}
    ~Animations() override { gone = layers.Layer(0) == nullptr && layers.pending_transition() == nullptr; }
    CLayerManager& layers;
    bool& gone;
  };
  // Starts false, so the test also fails if the animations' destructor never runs.
  bool layers_gone = false;
  // Without a pending picture the destructor's second condition would hold from the start and
  // prove nothing about the order.
  layers_->SetPendingTransition(MakeSurface(8, 8));
  layers_->SetAnimations(std::make_unique<Animations>(*layers_, layers_gone));
  layers_.reset();
  EXPECT_TRUE(layers_gone);
}

// ---------------------------------------------------------------------------
// Surface operations in mask mode.

TEST_F(SorbeLayers, FillSetsTheColourAndTheMaskByBlack) {
  struct Case {
    uint8_t r, g, b;
    bool masked;
  };
  for (const Case& c : {Case{0, 0, 0, true}, Case{10, 20, 30, true}, Case{0, 0, 0, false}, Case{10, 20, 30, false}}) {
    // The last argument chooses the kind of surface: 0 gives one with a mask, 1 one without, as
    // the HasMask check below confirms.
    auto s = MakeSurface(5, 3, c.masked ? 0 : 1);
    s->Fill(c.r, c.g, c.b);
    const bool black = c.r == 0 && c.g == 0 && c.b == 0;
    EXPECT_EQ(s->HasMask(), c.masked);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(PixelAt(*s, x, y) & 0xFFFFFF, Rgb(c.r, c.g, c.b));
        // A set mask bit means transparent, and black is the transparent colour: Fill(0, 0, 0)
        // sets the bit in each pixel, Fill(10, 20, 30) clears it.
        if (c.masked) EXPECT_EQ(MaskBit(*s, x, y), black) << int(c.r);
      }
  }
}

TEST_F(SorbeLayers, BlitOfASurfaceOntoItselfCopiesAsIfFromAnUntouchedCopy) {
  struct Case {
    plat::Point dest;
    plat::Rect src;
  };
  // The overlaps run in different directions. The first copies right and down, where a plain
  // forward loop would read pixels it had already overwritten; the second copies left and up. The
  // third shifts the full width by 1, so its last source column falls outside and is cut.
  for (const Case& c : {Case{{2, 1}, {0, 0, 5, 4}}, Case{{0, 0}, {2, 1, 7, 5}}, Case{{1, 0}, {0, 0, 8, 6}}}) {
    auto s = PatternSurface(8, 6, 7);
    const std::vector<uint32_t> before = Picture(*s);
    const plat::Rect r = s->Blit(c.dest, *s, c.src);
    std::vector<uint32_t> want = before;
    for (int32_t y = c.src.top; y < c.src.bottom; ++y)
      for (int32_t x = c.src.left; x < c.src.right; ++x) {
        const int32_t dx = c.dest.x + x - c.src.left, dy = c.dest.y + y - c.src.top;
        // Only the right and bottom edges need a test, because no destination here is negative.
        if (dx < 8 && dy < 6) want[static_cast<size_t>(dy) * 8 + dx] = before[static_cast<size_t>(y) * 8 + x];
      }
    EXPECT_EQ(Picture(*s), want) << c.dest.x << "," << c.dest.y;
    EXPECT_EQ(r.left, c.dest.x);
    EXPECT_EQ(r.top, c.dest.y);
  }
}

TEST_F(SorbeLayers, DrawTransparentKeepsTheDestinationUnderTransparentBitsAndAndsTheMasks) {
  auto dst = PatternSurface(6, 4, 3);
  auto src = PatternSurface(6, 4, 4);  // black pixels transparent
  const std::vector<uint32_t> d = Picture(*dst), s = Picture(*src);
  dst->DrawTransparent(plat::Point{0, 0}, *src, plat::Rect{0, 0, 6, 4});
  std::vector<uint32_t> want;
  for (size_t i = 0; i < d.size(); ++i) {
    const bool transparent = s[i] >> 24;
    // A transparent source pixel is black, so OR-ing it in leaves the destination colour as it
    // was. An opaque one meets a destination cleared to 0 first, so its own colour replaces the
    // old one. The mask bit survives only where both surfaces were transparent.
    const uint32_t colour = ((transparent ? d[i] : 0) | s[i]) & 0xFFFFFF;
    const bool mask = (d[i] >> 24) && transparent;
    want.push_back(colour | (mask ? 0x1000000u : 0));
  }
  EXPECT_EQ(Picture(*dst), want);
}

TEST_F(SorbeLayers, MaskedBlendMixesOpaqueSourcePixelsAndRefusesASourceWithoutMask) {
  layers_->SetLayer(2, PatternSurface(32, 16, 11));
  layers_->SetLayer(3, PatternSurface(40, 20, 12));
  auto plain = MakeSurface(32, 16, 1);
  plain->Fill(200, 100, 50);
  layers_->SetLayer(4, std::move(plain));
  // Taken before the blend, which changes layer 3 in place.
  const std::vector<uint32_t> d = Picture(*layers_->Layer(3)), s = Picture(*layers_->Layer(2));
  const int32_t level = 100;
  layers_->BlendLayerRectMasked(2, 0, 0, 16, 8, 3, 4, 2, level);
  std::vector<uint32_t> want = d;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t sp = s[static_cast<size_t>(y) * 32 + x];
      if (sp >> 24) continue;  // transparent: stays
      uint32_t& out = want[static_cast<size_t>(y + 2) * 40 + x + 4];
      // Starts from the destination's mask bit, which the blend must leave alone; only the three
      // colour bytes are mixed.
      uint32_t mixed = out & 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const uint32_t dv = (out >> (8 * c)) & 0xFF, sv = (sp >> (8 * c)) & 0xFF;
        // Both products are cut to whole numbers separately, before the sum. With level 100, a
        // destination of 200 and a source of 100 give 200 * 155 / 256 = 121 and 100 * 100 / 256 =
        // 39, so 160. Dividing the sum once instead could differ by 1.
        mixed |= std::min<uint32_t>(255, dv * (255 - level) / 256 + sv * level / 256) << (8 * c);
      }
      out = mixed;
    }
  EXPECT_EQ(Picture(*layers_->Layer(3)), want);
  const uint64_t kept = PictureHash(*layers_->Layer(3));
  // Layer 4 was made without a mask and holds a plain colour, so drawing it would change the hash.
  // An equal hash shows that the call left layer 3 untouched.
  layers_->BlendLayerRectMasked(4, 0, 0, 16, 8, 3, 4, 2, level);
  EXPECT_EQ(PictureHash(*layers_->Layer(3)), kept);
}

// ---------------------------------------------------------------------------
// Plain strings.

TEST_F(SorbeLayers, PlainStringSplitsCharactersByTheMaskAndDrawsIntoTheMask) {
  struct Case {
    const char* name;
    bool masked;
    uint32_t colour;  // colour reference
    uint8_t background;
    std::string text;
    int32_t spacing;
    int32_t advance;
    std::vector<int32_t> inked;  // columns of row 0 the glyphs cover
    std::vector<int32_t> blank;
  };
  // Each character adds its width and the spacing, the last one too. A one-byte box inks one
  // column more than its advance of 8: in "AB" with spacing 1, B starts at 9 and inks up to 17,
  // leaving 18 blank. A lead byte with nothing after it moves the pen by 8 but inks nothing, hence
  // the blank column 9.
  const std::vector<Case> cases = {
      {"two-byte, masked", true, 0xFFFFFF, 0, "A\x82\xA0", 2, 8 + 2 + 16 + 2, {0, 8, 10, 25}, {26, 40}},
      {"two-byte, no mask", false, 0xFFFFFF, 0, "A\x82\xA0", 2, 28, {0, 10, 25}, {26}},
      // 0x80 starts a pair with a mask (nothing drawable), stands alone without.
      {"0x80 pair, masked", true, 0xFFFFFF, 0, "\x80" "A", 3, 16 + 3, {}, {0, 11, 12}},
      {"0x80 alone, no mask", false, 0xFFFFFF, 0, "\x80" "A", 3, 8 + 3 + 8 + 3, {11, 19}, {0, 10}},
      {"lead byte before the end", true, 0xFFFFFF, 0, "A\x82", 0, 8 + 8, {0, 8}, {9}},
      {"black text", true, 0x000000, 50, "AB", 1, 9 + 9, {0, 17}, {18}},
  };
  for (const Case& c : cases) {
    auto s = MakeSurface(64, 20, c.masked ? 0 : 1);
    s->Fill(c.background, c.background, c.background);
    BoxFont font(16);
    const std::vector<char> bytes(c.text.begin(), c.text.end() + 1);  // exactly the text and its NUL
    EXPECT_EQ(DrawPlainString(*s, 0, 0, c.colour, &font, c.spacing, bytes.data()), c.advance) << c.name;
    // The cases use only white and black, whose values read the same in either byte order, so a
    // colour reference can be compared directly with a pixel.
    const uint32_t ink = c.colour & 0xFFFFFF, ground = Rgb(c.background, c.background, c.background);
    const bool black_text = ink == 0;
    for (int32_t x : c.inked) {
      EXPECT_EQ(PixelAt(*s, x, 0) & 0xFFFFFF, ink) << c.name << " x " << x;
      // Black text sets the mask bit, which makes the glyph transparent; any other ink must clear
      // the bit that the black background had set.
      if (c.masked) EXPECT_EQ(MaskBit(*s, x, 0), black_text) << c.name << " x " << x;
    }
    for (int32_t x : c.blank) {
      EXPECT_EQ(PixelAt(*s, x, 0) & 0xFFFFFF, ground) << c.name << " x " << x;
      // Columns without ink keep what Fill left: a set bit over background 0, a clear one over 50.
      if (c.masked) EXPECT_EQ(MaskBit(*s, x, 0), c.background == 0) << c.name << " x " << x;
    }
  }
}

// ---------------------------------------------------------------------------
// Coded text on layers.

TEST_F(SorbeLayers, CodedTextDrawsTheSameCharactersAsPlainStrings) {
  const engine::OneByteTable& table = engine::SecondBranchOneByteTable();
  const auto wide = [&](uint8_t c) { return std::string(table.Char(c)); };
  const uint32_t white = 0xFFFFFF;
  struct Drawn {
    std::string ch;
    uint32_t colour;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> codes;
    std::vector<Drawn> want;
  };
  // In these streams 0xFF starts a run of text that ends at a 0 byte, and commands continue after
  // it, as the 'z' run shows. Spaces inside a run draw nothing and take no room. A command whose
  // operands are cut off by the end of the stream draws nothing and changes no colour.
  const std::vector<Case> cases = {
      {"colour", {0x01, 10, 20, 30, 0xFF, 0x82, 0xA0, 0}, {{"\x82\xA0", engine::MakeColorRef(10, 20, 30)}}},
      {"digits in both forms",
       {0x0A, 5, 0, 3, 1, 0x02, 0x0A, 5, 0, 0, 0},
       {{"\x82\x4F", white}, {"\x82\x53", white}, {"\x82\x51", white}, {"4", white}, {"2", white}}},
      {"run with spaces and one-byte codes",
       {0xFF, 'a', ' ', 0x80, 0x82, 0xA0, ' ', 0, 0xFF, 'z'},
       {{wide('a'), white}, {wide(0x80), white}, {"\x82\xA0", white}, {wide('z'), white}}},
      {"unknown code", {0x07, 0xFF, 'b', 0}, {{wide('b'), white}}},
      {"cut inside an operand", {0xFF, 'a', 0, 0x0A, 5, 0}, {{wide('a'), white}}},
      {"cut colour", {0x01, 1, 2}, {}},
      {"lead byte before the NUL",
       {0xFF, 'a', 0x82, 0, 0xFF, 'c'},
       {{wide('a'), white}, {"\x82", white}, {wide('c'), white}}},
      {"lead byte at the end", {0xFF, 'a', 0x82}, {{wide('a'), white}, {"\x82", white}}},
      // Neither 0x7F nor the backslash escapes: both are one-byte codes.
      {"no escapes",
       {0xFF, 0x7F, 'a', 0x5C, 'b', 0},
       {{wide(0x7F), white}, {wide('a'), white}, {wide(0x5C), white}, {wide('b'), white}}},
  };
  // Variable 5 is the one the digits case asks for, with its number stored low byte first (5, 0).
  // Its 42 is drawn first as three two-byte digits with a leading zero, then as the one-byte
  // digits "4" and "2" without padding.
  const auto variables = [](int32_t n) { return n == 5 ? 42 : 0; };
  for (const Case& c : cases) {
    // The colour is set anew for each case because a colour command stays in force after its text;
    // otherwise the first case would tint the rest.
    layers_->m_text.SetColour(255, 255, 255);
    auto layer = MakeSurface(320, 40);
    layer->Fill(0, 0, 0);
    layers_->SetLayer(2, std::move(layer));
    auto want = MakeSurface(320, 40);
    want->Fill(0, 0, 0);
    BoxFont font(16);
    int32_t pen = 12;
    // Each character starts where the one before it ended, with spacing 0, so a gap or a wrong
    // width in the coded text shifts everything after it and shows in the comparison.
    for (const Drawn& d : c.want) pen += DrawPlainString(*want, pen, 7, d.colour, &font, 0, d.ch.c_str());
    // Exactly the stream's bytes, so a read past them shows under ASan.
    auto codes = std::make_unique<uint8_t[]>(c.codes.size());
    std::memcpy(codes.get(), c.codes.data(), c.codes.size());
    // Adding 128 to the layer number still draws on layer 2, the one compared below.
    layers_->DrawCodedText(2 + 128, 12, 7, codes.get(), static_cast<int32_t>(c.codes.size()), variables);
    EXPECT_EQ(Picture(*layers_->Layer(2)), Picture(*want)) << c.name;
  }
  EXPECT_EQ(layers_->m_text.ColorRef(), 0xFFFFFFu);
  const uint8_t colour[] = {0x01, 10, 20, 30};
  layers_->DrawCodedText(2, 0, 0, colour, 4, variables);
  EXPECT_EQ(layers_->m_text.ColorRef(), engine::MakeColorRef(10, 20, 30));  // stays set after the text
}

TEST_F(SorbeLayers, CodedTextRepaintsItsLineMovedByTheScreenPosition) {
  layers_->SetLayer(2, PatternSurface(800, 600, 3));
  layers_->ShowLayer(2, 10, 20);
  // Drops whatever repaints the setup asked for, so the count below belongs to the text alone.
  host_.repaints.clear();
  const uint8_t codes[] = {0xFF, 0x82, 0xA0, 0x82, 0xA2, 0};
  layers_->DrawCodedText(2, 100, 50, codes, sizeof codes, {});
  ASSERT_EQ(host_.repaints.size(), 1u);
  const plat::Rect r = host_.repaints.back();
  // The line is two characters of 16 columns and 16 rows high, with a margin of 2 on each side,
  // moved by the screen position (10, 20): 88 to 124 across and 28 to 48 down.
  EXPECT_EQ(r.left, 100 - 2 - 10);
  EXPECT_EQ(r.top, 50 - 2 - 20);
  EXPECT_EQ(r.right, 100 + 32 + 2 - 10);
  EXPECT_EQ(r.bottom, 50 + 16 + 2 - 20);
  // Another layer than the screen's: no repaint.
  layers_->SetLayer(3, PatternSurface(100, 100, 3));
  layers_->DrawCodedText(3, 0, 0, codes, sizeof codes, {});
  EXPECT_EQ(host_.repaints.size(), 1u);
}

// ---------------------------------------------------------------------------
// Thumbnails.

TEST_F(SorbeLayers, ThumbnailsAreBlockMeansFromTheScreenPositionInsideTheSurface) {
  struct Case {
    const char* name;
    int32_t width, height;
    int32_t layer_arg;  // the layer asked for
    plat::Point shown;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"640 x 480", 640, 480, 2, {0, 0}, false},
      {"screen layer as -1", 640, 480, -1, {0, 0}, false},
      {"hidden", 640, 480, 2, {0, 0}, true},
      {"800 x 480 from (200, 0)", 800, 480, 2, {200, 0}, false},
      {"320 x 240: rows packed", 320, 240, 2, {0, 0}, false},
  };
  for (const Case& c : cases) {
    layers_->SetLayer(2, PatternSurface(c.width, c.height, 21));
    layers_->ShowLayer(2, c.shown.x, c.shown.y);
    if (c.hidden) layers_->HideScreen();
    const CSurface& s = *layers_->Layer(2);
    std::vector<uint8_t> want(CLayerManager::kThumbBytes, 0);
    // The output shrinks with the layer: 320 x 240 gives 80 x 60 blocks of 4 x 4 pixels. Its rows
    // follow each other at 80 pixels, not 160, so row 1 starts at byte 240 and all bytes after the
    // last row are 0.
    const int32_t ow = std::min(c.width / 4, 160), oh = std::min(c.height / 4, 120);
    for (int32_t j = 0; !c.hidden && j < oh; ++j)
      for (int32_t i = 0; i < ow; ++i)
        for (int ch = 0; ch < 3; ++ch) {
          uint32_t sum = 0;
          for (int32_t dy = 0; dy < 4; ++dy)
            for (int32_t dx = 0; dx < 4; ++dx) {
              const int32_t x = c.shown.x + 4 * i + dx, y = c.shown.y + 4 * j + dy;
              if (x < c.width && y < c.height) sum += (PixelAt(s, x, y) >> (8 * ch)) & 0xFF;
            }
          want[static_cast<size_t>(j * ow + i) * 3 + ch] = static_cast<uint8_t>(sum / 16);
        }
    // Filled with a value other than 0, so that a byte MakeThumbnail fails to write shows up, also
    // where 0 is wanted.
    std::vector<uint8_t> got(CLayerManager::kThumbBytes, 0xEE);
    ASSERT_TRUE(layers_->MakeThumbnail(c.layer_arg, 160, 120, got.data()));
    EXPECT_EQ(got, want) << c.name;
    if (std::string(c.name).starts_with("800"))  // columns 800 and on are outside: output 150-159 are 0
      for (int32_t i = 150; i < 160; ++i) EXPECT_EQ(got[static_cast<size_t>(i) * 3], 0) << i;
  }
  std::vector<uint8_t> other(CLayerManager::kThumbBytes);
  // A size other than 160 x 120, here 96 x 72, is refused.
  EXPECT_FALSE(layers_->MakeThumbnail(2, 96, 72, other.data()));
  layers_->ShowLayer(0, 0, 0);
  std::vector<uint8_t> absent(CLayerManager::kThumbBytes, 0xEE);
  // This test never gives layer 40 a surface. The buffer must come back all 0, with none of the
  // 0xEE left in it.
  layers_->MakeThumbnail(absent.data(), 40);
  EXPECT_EQ(absent, std::vector<uint8_t>(CLayerManager::kThumbBytes, 0));
}

// ---------------------------------------------------------------------------
// Shake and scroll view.

TEST_F(SorbeLayers, ShakeRefusesEmptyRequestsAndMovesOnlyAlongItsAmplitude) {
  struct Refused {
    int32_t count, ax, ay, period;
  };
  // Each request lacks one thing: movement on either axis, a count, or a period. A refusal must
  // also leave the mode at 0, or the script would wait for a shake that never runs.
  for (const Refused& r : {Refused{3, 0, 0, 300}, Refused{0, 4, 4, 300}, Refused{3, 4, 4, 0}}) {
    EXPECT_FALSE(layers_->BeginShake(r.count, r.ax, r.ay, r.period));
    EXPECT_EQ(layers_->m_mode, 0);
  }
  layers_->SetLayer(2, PatternSurface(640, 480, 31));
  layers_->ShowLayer(2, 0, 0);
  const CSurface& s = *layers_->Layer(2);
  ASSERT_TRUE(layers_->BeginShake(3, 0, 4, 300));
  EXPECT_EQ(layers_->m_mode, 3);
  EXPECT_TRUE(layers_->IsMode(3));
  // A single millisecond is enough for the first update to show the picture at the full amplitude.
  engine_.platform()->vclock().Advance(1);
  layers_->UpdateScrollAndShake(Now());
  // Up by 4, same columns, the band at the bottom black.
  for (auto [x, y] : {std::pair{0, 0}, {639, 100}, {320, 475}})
    EXPECT_EQ(FramePixel(x, y), PixelAt(s, x, y + 4) & 0xFFFFFF) << x << "," << y;
  for (int32_t y = 476; y < 480; ++y) EXPECT_EQ(FramePixel(5, y), 0u);
  // Longer than 3 x 300 ms, so the shake has run out by then. The end is reported to the script
  // once, and the picture is back in its place.
  Tick(1000);
  EXPECT_EQ(layers_->m_mode, 0);
  EXPECT_EQ(script_.ended, 1);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 477}})
    EXPECT_EQ(FramePixel(x, y), PixelAt(s, x, y) & 0xFFFFFF);
}

// Adds a layer twice the height of the screen, so that a view of 480 rows can stand anywhere from
// top 0 to top 480. Layers 0 and 3 carry different patterns, which lets a test tell whose pixels
// were copied.
class SorbeScroll : public SorbeLayers {
 protected:
  void SetUp() override {
    SorbeLayers::SetUp();
    layers_->SetLayer(0, PatternSurface(640, 480, 81));
    layers_->SetLayer(3, PatternSurface(640, 960, 82));
    layers_->ShowLayer(0, 0, 0);
  }
  bool Begin(int32_t kind, plat::Point start, plat::Point end, int32_t duration) {
    return layers_->BeginScrollView(kind, 3, plat::Rect{0, 0, 640, 960}, plat::Rect{0, 0, 640, 480}, start, end,
                                    duration);
  }
};

TEST_F(SorbeScroll, ClickRescalesKindsOneAndThreeAndEndsKindsTwoAndFour) {
  // Kind 1: (duration - elapsed) / 3.
  ASSERT_TRUE(Begin(1, {0, 0}, {0, 480}, 1000));
  Tick(300);
  // Read before the click, since the new duration is worked out from the time gone until then.
  // With 300 ms elapsed it would be (1000 - 300) / 3 = 233.
  const int32_t elapsed = layers_->m_scroll.elapsed;
  EXPECT_GT(elapsed, 0);
  layers_->OnScrollClick();
  EXPECT_EQ(layers_->m_scroll.duration, (1000 - elapsed) / 3);
  EXPECT_EQ(layers_->m_mode, 2);
  Tick(2000);
  EXPECT_EQ(script_.ended, 1);
  // Kind 3 at its end: the remaining distance 0 still gives 1 ms at least.
  ASSERT_TRUE(Begin(3, {0, 480}, {0, 480}, 5));
  layers_->OnScrollClick();
  EXPECT_GE(layers_->m_scroll.duration, 1);
  Tick(100);
  EXPECT_EQ(script_.ended, 2);
  for (int32_t kind : {2, 4}) {
    // The duration is far longer than the test runs, so only the click can end the view. Each of
    // the two kinds adds one to the script's count, from 2 to 4.
    ASSERT_TRUE(Begin(kind, {0, 0}, {0, 480}, 100000));
    layers_->OnScrollClick();
    EXPECT_EQ(layers_->m_mode, 0) << kind;
    EXPECT_EQ(layers_->m_scrollViewOn, 0) << kind;
  }
  EXPECT_EQ(script_.ended, 4);
}

TEST_F(SorbeScroll, DragStaysInsideTheLayerAndSkipCommitsTheViewWhereItStands) {
  ASSERT_TRUE(Begin(3, {0, 100}, {0, 480}, 100000));
  layers_->OnScrollDrag(0, plat::Point{300, 200});  // the pointer's place, no button
  layers_->HitScrollView(plat::Point{300, 200});
  layers_->OnScrollDrag(1, plat::Point{300, 20});   // up by 180: view down
  EXPECT_EQ(layers_->m_scroll.view.top, 280);
  // Moves the view on by 10, to 290. The next drag goes 469 down, which would put the top at -179,
  // and it stops at 0.
  layers_->OnScrollDrag(1, plat::Point{300, 10});
  layers_->OnScrollDrag(1, plat::Point{300, 479});  // far down: view up to 0 and no further
  EXPECT_EQ(layers_->m_scroll.view.top, 0);
  layers_->OnScrollDrag(1, plat::Point{300, 400});
  layers_->OnScrollDrag(1, plat::Point{300, 0});
  // A view 480 high in a layer of 960 may not pass row 960, so its top can be 480 at most.
  EXPECT_LE(layers_->m_scroll.view.bottom, 960);
  EXPECT_GE(layers_->m_scroll.view.top, 0);

  // Starts while the dragged view is still running and replaces it. The replaced view is not
  // reported to the script as ended: the count further down is 1, not 2.
  ASSERT_TRUE(Begin(0, {0, 0}, {0, 480}, 1000));
  Tick(200);
  // Control held during an update ends the view at once, after at most 250 of its 1000 ms. The
  // view therefore stops between start and end, which the check for a top above 0 relies on.
  Hold(plat::kVkControl, true);
  engine_.platform()->vclock().Advance(50);
  layers_->UpdateScrollAndShake(Now());
  Hold(plat::kVkControl, false);
  EXPECT_EQ(layers_->m_mode, 0);
  EXPECT_EQ(script_.ended, 1);
  const int32_t top = layers_->m_scroll.view.top;
  EXPECT_GT(top, 0);
  // The part of layer 3 that was in view is now in layer 0: row y there is row y + top of layer 3.
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}})
    EXPECT_EQ(PixelAt(*layers_->Layer(0), x, y), PixelAt(*layers_->Layer(3), x, y + top));
}

// ---------------------------------------------------------------------------
// Mode bytes of the right-click menu.

TEST_F(SorbeLayers, SuspendAndResetModeMoveAndClearTheirBytes) {
  // Three pairs, each a running byte followed by the byte that keeps its value while suspended.
  struct State {
    uint8_t mode, saved, scroll, saved_scroll, shake, saved_shake;
    bool operator==(const State&) const = default;
  };
  const auto now = [&] {
    return State{layers_->m_mode,         layers_->m_suspendedMode,     layers_->m_scrollViewOn,
                 layers_->m_suspendedScrollOn, layers_->m_shake.on, layers_->m_suspendedShakeOn};
  };
  // Writes the bytes directly, so no scroll or shake has to run for the states to be tested.
  const auto set = [&](const State& s) {
    layers_->m_mode = s.mode;
    layers_->m_suspendedMode = s.saved;
    layers_->m_scrollViewOn = s.scroll;
    layers_->m_suspendedScrollOn = s.saved_scroll;
    layers_->m_shake.on = s.shake;
    layers_->m_suspendedShakeOn = s.saved_shake;
  };
  struct Case {
    uint8_t mode;
    State suspended;  // from {mode 3, scroll on, shake on}
    State reset;      // from all bytes 1
  };
  // Suspending moves the mode byte in every case, and with it the scroll byte for 2, the shake
  // byte for 3 and both for 255. Resetting is narrower: 1, 2 and 3 clear only their own pair,
  // running and saved byte alike, and 255 clears all three.
  const std::vector<Case> cases = {
      {1, {0, 3, 1, 0, 1, 0}, {0, 0, 1, 1, 1, 1}},
      {2, {0, 3, 0, 1, 1, 0}, {1, 1, 0, 0, 1, 1}},
      {3, {0, 3, 1, 0, 0, 1}, {1, 1, 1, 1, 0, 0}},
      {255, {0, 3, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const State running{3, 0, 1, 0, 1, 0};
    set(running);
    layers_->SuspendMode(c.mode, true);
    EXPECT_TRUE(now() == c.suspended) << int(c.mode);
    EXPECT_FALSE(layers_->IsMode(3));
    // Resuming with the same argument must undo the suspension completely: the running bytes
    // return and the saved ones go back to 0.
    layers_->SuspendMode(c.mode, false);
    EXPECT_TRUE(now() == running) << int(c.mode);
    set(State{1, 1, 1, 1, 1, 1});
    // All six bytes were set to 1 first, so each one cleared, and each one wrongly touched, is
    // visible.
    layers_->ResetMode(c.mode);
    EXPECT_TRUE(now() == c.reset) << int(c.mode);
  }
}

}  // namespace
}  // namespace sorbe
