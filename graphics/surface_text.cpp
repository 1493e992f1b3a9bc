// Text and filled rectangles drawn into surfaces, keeping the mask in step.
// Every string is drawn one character at a time so that the engine sets each
// advance itself (the language rules of CharAdvance).
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "graphics/surface.h"
#include "platform/fonts.h"

namespace engine {

namespace {

// Without an engine context the language reads as 0, so text can still be laid out: the advance
// rules then fall through to count x cell / 2.
uint32_t CurrentLanguage() { return EngineContext::Current() ? Ctx().language : 0; }
bool FixedPitch() { return EngineContext::Current() && Ctx().fixed_pitch_metrics != 0; }

constexpr uint32_t kWhite = 0xFFFFFF;

// A pixel outside the plane reads as black, so callers may sample a box that hangs over an edge. A
// mask bit comes back as full white or black, which lets the smoothing code average masks and
// colours alike.
uint32_t ReadRgb(const DrawContext& dc, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= dc.plane.width || y >= dc.plane.height) return 0;
  if (dc.kind == DrawContext::Kind::kMask1) return GetBit1(dc.plane, x, y) ? 0xFFFFFFu : 0u;
  uint32_t v;
  std::memcpy(&v, dc.plane.At32(x, y), 4);
  return v & 0xFFFFFFu;
}

// Writes a pixel value (blue in the low byte); a mask takes the nearer of
// black and white.
void WriteRgb(const DrawContext& dc, int32_t x, int32_t y, uint32_t v) {
  // Writes outside the plane are dropped, so the black that ReadRgb supplies out there never
  // reaches a visible pixel.
  if (x < 0 || y < 0 || x >= dc.plane.width || y >= dc.plane.height) return;
  if (dc.kind == DrawContext::Kind::kMask1) {
    int sum = static_cast<int>((v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF));
    // 765 is 3 x 255, so the bit is set only above half brightness: a channel sum of 382 gives 764
    // and clears it, 383 gives 766 and sets it.
    SetBit1(dc.plane, x, y, sum * 2 > 765);
    return;
  }
  std::memcpy(dc.plane.At32(x, y), &v, 4);
}

}  // namespace

// A zero byte also counts as one, so loops that step by this must test for the terminator before
// they call it.
int32_t CharBytes(const char* p) { return static_cast<unsigned char>(*p) < 0x80 ? 1 : GetCharByteCount(p); }

void TextOut(DrawContext& dc, int32_t x, int32_t y, const char* text, int32_t count) {
  if (!dc.font || !text || count <= 0 || !dc.plane.Valid()) return;
  std::u32string chars;
  // Decoding covers the whole run, so one bad byte suppresses every character passed in this call,
  // not just its own.
  if (!dc.font->Decode(std::string_view(text, static_cast<size_t>(count)), chars)) return;
  const uint32_t pixel = PixelOfColorRef(dc.text_color) & 0xFFFFFFu;
  const bool set_bits = !IsBlackColorRef(dc.text_color);
  // The pen is 64-bit so that a start far outside the plane plus the advances cannot wrap;
  // coordinates are narrowed to 32 bits only after they pass the bounds tests below.
  int64_t pen = x;
  for (char32_t c : chars) {
    const plat::Glyph& g = dc.font->GlyphFor(c);
    for (int32_t gy = 0; gy < g.height; ++gy) {
      int64_t py = int64_t{y} + g.top + gy;
      if (py < 0 || py >= dc.plane.height) continue;
      for (int32_t gx = 0; gx < g.width; ++gx) {
        int64_t px = pen + g.left + gx;
        if (px < 0 || px >= dc.plane.width || !g.Ink(gx, gy)) continue;
        if (dc.kind == DrawContext::Kind::kMask1)
          SetBit1(dc.plane, static_cast<int32_t>(px), static_cast<int32_t>(py), set_bits);
        else
          std::memcpy(dc.plane.At32(static_cast<int32_t>(px), static_cast<int32_t>(py)), &pixel, 4);
      }
    }
    // Within a run the font's own advance applies. The engine's language rules take effect because
    // the string drawers pass one character per call and place each themselves.
    pen += g.advance;
  }
}

// Reads the target back before writing it, so the context must already hold its background. A mask
// context works too: its bits are averaged as black and white and WriteRgb turns the mean back
// into a bit.
int32_t DrawAntialiasedText(DrawContext& dc, int32_t x, int32_t y, const char* text, int32_t count) {
  if (!dc.font || !text || count <= 0) return -1;
  // The box is sized by the original font, and whatever the doubled glyphs put outside twice that
  // box is cut off by TextOut.
  int32_t w = dc.font->TextExtent(std::string_view(text, static_cast<size_t>(count)));
  int32_t h = dc.font->Metrics().height;
  // Both sides are rounded up to a multiple of 4, for example 13 to 16. The extra columns and rows
  // are harmless: a block without ink holds four equal pixels, whose mean is the same colour.
  w = (w + 3) & ~3;
  h = (h + 3) & ~3;
  if (w <= 0 || h <= 0) return 0;
  const plat::FontRequest& req = dc.font->Request();
  std::unique_ptr<plat::Font> doubled = dc.font->Resized(req.height * 2, req.width * 2);
  if (!doubled) return -1;
  // The background at twice the size (each pixel doubled), the text over it.
  const int32_t w2 = w * 2, h2 = h * 2;
  std::vector<uint8_t> big(static_cast<size_t>(w2) * h2 * 4);
  // The context holds only raw pointers, so `big` and `doubled` have to outlive every use of it.
  DrawContext work{PixelPlane{big.data(), w2, h2, static_cast<ptrdiff_t>(w2) * 4}, DrawContext::Kind::kColor32,
                   doubled.get(), dc.text_color};
  for (int32_t j = 0; j < h2; ++j)
    for (int32_t i = 0; i < w2; ++i) {
      // Halving the index doubles the pixels: i = 0 and 1 both read column x, 2 and 3 read x + 1.
      uint32_t v = ReadRgb(dc, x + i / 2, y + j / 2);
      std::memcpy(work.plane.At32(i, j), &v, 4);
    }
  TextOut(work, 0, 0, text, count);
  // Each pixel back: the integer mean of its 2x2 block, per channel.
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        // With white ink on black, three inked pixels of four give 765 / 4 = 191 per channel. In a
        // mask, clearing ink over set bits leaves 191 (still set) for one inked pixel but 127
        // (cleared) for two, so coloured text becomes opaque from half coverage on.
        unsigned sum = work.plane.At32(2 * i, 2 * j)[c] + work.plane.At32(2 * i + 1, 2 * j)[c] +
                       work.plane.At32(2 * i, 2 * j + 1)[c] + work.plane.At32(2 * i + 1, 2 * j + 1)[c];
        out |= (sum / 4) << (8 * c);
      }
      WriteRgb(dc, x + i, y + j, out);
    }
  return 0;
}

// In the cell rule a one-byte character takes half a cell and a two-byte one a full cell: with a
// cell of 24 that is 12 and 24. An odd cell of 25 gives 12 and 25, as the halving comes last.
int32_t CharAdvance(plat::Font* font, const char* text, int32_t count, int32_t cell_size) {
  uint32_t language = CurrentLanguage();
  if (language > 3) return 0;
  if (language == 1 && text && !FixedPitch())
    return font ? font->TextExtent(std::string_view(text, static_cast<size_t>(std::max(count, 0)))) : 0;
  return count * cell_size / 2;
}

int32_t MeasureTextWithFont(plat::Font* font, const char* text, int32_t count, int32_t cell_size) {
  uint32_t language = CurrentLanguage();
  if (language > 3) return 0;
  if (language == 1 && text && !FixedPitch()) {
    if (!font) return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < count;) {
      // The test on `i + 1 < count` keeps a lead byte at the end of the run from pulling in a byte
      // beyond it; such a byte is measured alone.
      int32_t n = static_cast<unsigned char>(text[i]) > 0x80 && i + 1 < count ? 2 : 1;
      width += font->TextExtent(std::string_view(text + i, static_cast<size_t>(n)));
      i += n;
    }
    return width;
  }
  return count * cell_size / 2;
}

// The same run is drawn once per plane, at the same place and with the same smoothing, so that
// colour and mask stay in step.
void CSurface::DrawCharRun(int32_t x, int32_t y, uint32_t color, plat::Font* font, const char* text, int32_t count,
                           bool antialias) {
  auto draw = [&](DrawContext& dc) {
    if (antialias)
      DrawAntialiasedText(dc, x, y, text, count);
    else
      TextOut(dc, x, y, text, count);
  };
  DrawContext colour{ColorPlane(), DrawContext::Kind::kColor32, font, color};
  draw(colour);
  // In alpha mode only the colour changes here; the alpha plane keeps its values, so this text
  // does not become more opaque by being drawn.
  if (m_alphaMode == 0 && m_maskBits) {
    // Black text needs set bits, and TextOut sets bits for a colour other than black, hence white
    // for black text and 0 for the rest.
    DrawContext mask{MaskPlane(), DrawContext::Kind::kMask1, font, IsBlackColorRef(color) ? kWhite : 0};
    draw(mask);
  }
}

// Shared loop of the string drawers other than DrawStringAlpha. It returns the total advance, and
// a null `shadow_color` means no shadow.
int32_t CSurface::DrawStringImpl(int32_t x, int32_t y, uint32_t color, const uint32_t* shadow_color,
                                 plat::Font* font, int32_t cell_size, const char* text, bool antialias,
                                 int32_t spacing, CharLengthRule rule) {
  if (!text) return 0;
  if (!rule) rule = CharBytes;
  // A surface that cannot be drawn on still runs the loop, so the caller gets the same width back.
  const bool drawable = m_bitsPerPixel == 32 && m_bits;
  int32_t total = 0;
  for (const char* p = text; *p;) {
    // At least one byte is taken so a rule that returns 0 cannot stall the loop. A rule must not
    // step over the terminator, which is looked for only at `p`.
    int32_t n = std::max(rule(p), 1);
    int32_t advance = CharAdvance(font, p, n, cell_size);
    if (drawable) {
      // The shadow goes first so that the character covers it where they overlap.
      if (shadow_color) DrawCharRun(x + 2, y + 1, *shadow_color, font, p, n, antialias);
      DrawCharRun(x, y, color, font, p, n, antialias);
    }
    // Spacing follows the last character as well: three advances of 12 with spacing 2 return 42,
    // not 40.
    x += advance + spacing;
    total += advance + spacing;
    p += n;
  }
  RestoreMbcsCodePage();
  return total;
}

int32_t CSurface::DrawString(int32_t x, int32_t y, uint32_t color, uint32_t shadow_color, plat::Font* font,
                             int32_t cell_size, const char* text, bool shadow) {
  return DrawStringImpl(x, y, color, shadow ? &shadow_color : nullptr, font, cell_size, text, false, 0);
}

int32_t CSurface::DrawStringEx(int32_t x, int32_t y, uint32_t color, plat::Font* font, int32_t cell_size,
                               const char* text, bool antialias) {
  return DrawStringImpl(x, y, color, nullptr, font, cell_size, text, antialias, 0);
}

int32_t CSurface::DrawStringExRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, plat::Font* font,
                                  int32_t cell_size, const char* text, bool antialias) {
  return DrawStringEx(x, y, MakeColorRef(red, green, blue), font, cell_size, text, antialias);
}

int32_t CSurface::DrawStringSpaced(int32_t x, int32_t y, uint32_t color, plat::Font* font, int32_t cell_size,
                                   const char* text, bool antialias, int32_t spacing) {
  return DrawStringImpl(x, y, color, nullptr, font, cell_size, text, antialias, spacing);
}

int32_t CSurface::DrawStringSpacedRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                                      plat::Font* font, int32_t cell_size, const char* text, bool antialias,
                                      int32_t spacing) {
  return DrawStringSpaced(x, y, MakeColorRef(red, green, blue), font, cell_size, text, antialias, spacing);
}

// A null `rule` falls back to CharBytes.
int32_t CSurface::DrawStringSpacedBy(int32_t x, int32_t y, uint32_t color, plat::Font* font, int32_t cell_size,
                                     const char* text, int32_t spacing, CharLengthRule rule) {
  return DrawStringImpl(x, y, color, nullptr, font, cell_size, text, false, spacing, rule);
}

// Draws the text at twice the size into a 1-bit plane, then turns the ink count of each 2x2 block
// into an alpha value. Colour and alpha of inked pixels are replaced, not blended with what was
// there.
int32_t CSurface::DrawStringAlpha(int32_t x, int32_t y, uint32_t color, uint32_t shadow_color, plat::Font* font,
                                  int32_t cell_size, const char* text, bool shadow) {
  if (m_bitsPerPixel != 32 || !m_bits || m_alphaMode == 0 || !m_alphaPlane || !font || !text) return 0;
  const plat::FontRequest& req = font->Request();
  std::unique_ptr<plat::Font> doubled = font->Resized(req.height * 2, req.width * 2);
  if (!doubled) return 0;
  // The alpha plane has a size of its own, so only the part common to both planes may be indexed.
  const int32_t rows = std::min(m_height, m_alphaHeight), cols = std::min(m_width, m_alphaWidth);

  // The characters' places at twice the size, and the box their glyphs cover
  // there, cut to the surface. Only that box is drawn and counted, so a
  // character costs its own size, not the surface's; places are worked in 64
  // bits, so text far outside the surface draws nothing and wraps nothing.
  struct Run {
    // Points into the caller's string, which therefore has to stay in place until the second pass
    // has drawn the runs.
    const char* text;
    int32_t bytes;
    int64_t x2;
  };
  std::vector<Run> runs;
  // The box starts inside out, so the first glyph sets its sides. If no glyph has any size it
  // stays that way and the function leaves before allocating the plane.
  int64_t box_left = 2 * int64_t{cols}, box_top = 2 * int64_t{rows}, box_right = 0, box_bottom = 0;
  const int64_t y2 = 2 * int64_t{y};
  int64_t pen = x;
  int32_t total = 0;
  std::u32string chars;
  for (const char* p = text; *p;) {
    int32_t n = CharBytes(p);
    // Advances come from the original font in surface pixels; `pen` stays in that scale and is
    // doubled only where a glyph is placed.
    int32_t advance = MeasureTextWithFont(font, p, n, cell_size);
    runs.push_back(Run{p, n, 2 * pen});
    chars.clear();
    if (doubled->Decode(std::string_view(p, static_cast<size_t>(n)), chars)) {
      int64_t gx = 2 * pen;
      for (char32_t c : chars) {
        const plat::Glyph& g = doubled->GlyphFor(c);
        if (g.width > 0 && g.height > 0) {
          box_left = std::min(box_left, gx + g.left);
          box_top = std::min(box_top, y2 + g.top);
          box_right = std::max(box_right, gx + g.left + g.width);
          box_bottom = std::max(box_bottom, y2 + g.top + g.height);
        }
        gx += g.advance;
      }
    }
    pen += advance;
    total += advance;
    p += n;
  }
  RestoreMbcsCodePage();
  // Whole 2x2 blocks of the surface.
  box_left = std::max<int64_t>(box_left, 0) & ~int64_t{1};
  box_top = std::max<int64_t>(box_top, 0) & ~int64_t{1};
  // Left and top round down to even and right and bottom round up, so 5 to 9 becomes 4 to 10 and
  // no block is split. The limit of 2 x `cols` is itself even.
  box_right = std::min<int64_t>(box_right + 1, 2 * int64_t{cols}) & ~int64_t{1};
  box_bottom = std::min<int64_t>(box_bottom + 1, 2 * int64_t{rows}) & ~int64_t{1};
  // Text that is entirely off the surface still returns its advance.
  if (box_left >= box_right || box_top >= box_bottom) return total;

  // The text in white on a cleared 1-bit plane over the box.
  const int32_t w2 = static_cast<int32_t>(box_right - box_left), h2 = static_cast<int32_t>(box_bottom - box_top);
  const ptrdiff_t stride = PaddedRowBytes1(w2);
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * h2, 0);
  DrawContext work{PixelPlane{bits.data(), w2, h2, stride}, DrawContext::Kind::kMask1, doubled.get(), kWhite};
  // A run this far from the box has no glyph in it.
  constexpr int64_t kReach = int64_t{1} << 24;
  for (const Run& r : runs) {
    const int64_t dx = r.x2 - box_left, dy = y2 - box_top;
    // Skipping distant runs also keeps the narrowing casts in the next call lossless.
    if (dx < -kReach || dx > kReach || dy < -kReach || dy > kReach) continue;
    TextOut(work, static_cast<int32_t>(dx), static_cast<int32_t>(dy), r.text, r.bytes);
  }
  RestoreMbcsCodePage();

  // Coverage of each 2x2 block as alpha. Every row is done, the last one
  // included: text that reaches the bottom row keeps its last line.
  static constexpr uint8_t kCoverage[5] = {0, 128, 170, 212, 255};
  const uint32_t text_pixel = PixelOfColorRef(color) & 0xFFFFFFu;
  const uint32_t shadow_pixel = PixelOfColorRef(shadow_color) & 0xFFFFFFu;
  const PixelPlane colour = ColorPlane();
  // The box sides are even, so these halves are exact and block (0, 0) of the work plane belongs
  // to pixel (c0, r0).
  const int32_t c0 = static_cast<int32_t>(box_left / 2), r0 = static_cast<int32_t>(box_top / 2);
  for (int32_t r = r0; r < r0 + h2 / 2; ++r)
    for (int32_t c = c0; c < c0 + w2 / 2; ++c) {
      const int32_t bx = 2 * (c - c0), by = 2 * (r - r0);
      int count = GetBit1(work.plane, bx, by) + GetBit1(work.plane, bx + 1, by) + GetBit1(work.plane, bx, by + 1) +
                  GetBit1(work.plane, bx + 1, by + 1);
      // Blocks without ink leave both the colour and the alpha of their pixel alone.
      if (count == 0) continue;
      std::memcpy(colour.At32(c, r), &text_pixel, 4);
      m_alphaPlane[static_cast<size_t>(r) * m_alphaWidth + c] = kCoverage[count];
      // The shadow lands two columns right and two rows down, on a pixel this scan reaches later.
      // Ink at (10, 5) shades (12, 7), and if (12, 7) has ink too, its own turn overwrites the
      // shadow; reversing the scan would put shadows over text. The limits are the surface's, as a
      // shadow may leave the box.
      if (shadow && c + 2 < cols && r + 2 < rows) {
        std::memcpy(colour.At32(c + 2, r + 2), &shadow_pixel, 4);
        m_alphaPlane[static_cast<size_t>(r + 2) * m_alphaWidth + c + 2] = 128;
      }
    }
  return total;
}

// Adds up the same steps as DrawStringImpl with the default split, including the spacing after the
// last character, so both give the same width for the same arguments.
int32_t CSurface::MeasureString(plat::Font* font, const char* text, int32_t cell_size, int32_t spacing) const {
  if (!text) return 0;
  int32_t total = 0;
  for (const char* p = text; *p;) {
    int32_t n = CharBytes(p);
    total += CharAdvance(font, p, n, cell_size) + spacing;
    p += n;
  }
  RestoreMbcsCodePage();
  return total;
}

void CSurface::FillRectColor(plat::Rect rect, uint32_t color) {
  if (m_bitsPerPixel != 32 || !m_bits) return;
  plat::Point p{rect.left, rect.top};
  // The surface is clipped against itself, so `p` and the corner of `rect` move together: left -5,
  // right 20 gives p.x = 0 and columns 0 to 20.
  ClipBlit(p, *this, rect);
  if (rect.Empty()) return;
  Kernels().fill(ColorPlane().At32(p.x, p.y), m_stride, PixelOfColorRef(color) & 0xFFFFFFu, rect.Width(),
                 rect.Height());
  // A black fill sets the mask bits, which makes the area transparent; any other colour makes it
  // opaque.
  if (m_alphaMode == 0 && m_maskBits)
    FillBits1(MaskPlane(), p.x, p.y, rect.Width(), rect.Height(), IsBlackColorRef(color));
}

void CSurface::FillRectRgb(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue) {
  FillRectColor(rect, MakeColorRef(red, green, blue));
}

void CSurface::XorRect(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue) {
  if (m_bitsPerPixel != 32 || !m_bits) return;
  plat::Point p{rect.left, rect.top};
  ClipBlit(p, *this, rect);
  if (rect.Empty()) return;
  XorPixels32(ColorPlane().At32(p.x, p.y), m_stride, PixelOfColorRef(MakeColorRef(red, green, blue)), rect.Width(),
              rect.Height());
  // The result depends on what each pixel held: one equal to the XOR colour turns black, and a
  // black one takes that colour. The mask therefore has to be derived again from the pixels, after
  // the XOR.
  if (m_alphaMode == 0) RebuildMask(rect);
}

}  // namespace engine
