// Text drawn into the second branch's surfaces: plain and smoothed glyphs into
// the colour, and antialiased glyphs into the colour and the alpha plane.
// Every string is drawn one character at a time so that the engine sets each
// advance itself (the language rules of engine::CharAdvance).
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "branch2/media/alpha_surface.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"

namespace branch2 {

using engine::DrawContext;
using engine::PixelPlane;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Positions this far out of a surface draw nothing, and no sum overflows.
constexpr int64_t kReach = int64_t{1} << 24;

// The byte count of the character at `p`: one below 0x80, two for a CP932
// lead byte with its trail byte.
int32_t CharBytes(const char* p) {
  return static_cast<unsigned char>(*p) < 0x80 ? 1 : engine::GetCharByteCount(p);
}

// English text without the fixed-pitch setting is measured with the font.
bool MeasuredAdvance() {
  const engine::EngineContext* c = engine::EngineContext::Current();
  return c && c->language == 1 && c->fixed_pitch_metrics == 0;
}

bool SameFont(const plat::FontRequest& a, const plat::FontRequest& b) {
  return a.height == b.height && a.width == b.width && a.weight == b.weight && a.italic == b.italic &&
         a.charset == b.charset && a.face == b.face;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t CAlphaSurface::DrawStringImpl(int32_t x, int32_t y, uint32_t colour, const uint32_t* shadowColour,
                                      plat::Font* font, int32_t cellWidth, const char* text, bool smooth,
                                      int32_t spacing) {
  if (!text) return 0;
  const bool drawable = m_bitsPerPixel == 32 && m_bits;
  auto draw = [&](int64_t at_x, int64_t at_y, uint32_t c, const char* p, int32_t n) {
    if (at_x < -kReach || at_x > kReach || at_y < -kReach || at_y > kReach) return;
    DrawContext dc{ColorPlane(), DrawContext::Kind::kColor32, font, c};
    if (smooth)
      engine::DrawAntialiasedText(dc, static_cast<int32_t>(at_x), static_cast<int32_t>(at_y), p, n);
    else
      engine::TextOut(dc, static_cast<int32_t>(at_x), static_cast<int32_t>(at_y), p, n);
  };
  int64_t total = 0;
  for (const char* p = text; *p;) {
    const int32_t n = CharBytes(p);
    const int32_t advance = engine::CharAdvance(font, p, n, cellWidth);
    if (drawable) {
      const int64_t at = int64_t{x} + total;
      if (shadowColour) draw(at + 2, int64_t{y} + 1, *shadowColour, p, n);
      draw(at, y, colour, p, n);
    }
    total += int64_t{advance} + spacing;
    p += n;
  }
  return Clamp32(total);
}

int32_t CAlphaSurface::DrawString(int32_t x, int32_t y, uint32_t colour, uint32_t shadowColour, plat::Font* font,
                                  int32_t cellWidth, const char* text, bool shadow) {
  return DrawStringImpl(x, y, colour, shadow ? &shadowColour : nullptr, font, cellWidth, text, false, 0);
}

int32_t CAlphaSurface::DrawStringSpaced(int32_t x, int32_t y, uint32_t colour, plat::Font* font, int32_t cellWidth,
                                        const char* text, bool smooth, int32_t spacing) {
  return DrawStringImpl(x, y, colour, nullptr, font, cellWidth, text, smooth, spacing);
}

int32_t CAlphaSurface::DrawStringSpacedRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                                           plat::Font* font, int32_t cellWidth, const char* text, bool smooth,
                                           int32_t spacing) {
  return DrawStringSpaced(x, y, engine::MakeColorRef(red, green, blue), font, cellWidth, text, smooth, spacing);
}

int32_t CAlphaSurface::DrawStringPlain(int32_t x, int32_t y, uint32_t colour, plat::Font* font, int32_t cellWidth,
                                       const char* text, bool smooth) {
  return DrawStringImpl(x, y, colour, nullptr, font, cellWidth, text, smooth, 0);
}

int32_t CAlphaSurface::DrawStringPlainRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                                          plat::Font* font, int32_t cellWidth, const char* text, bool smooth) {
  return DrawStringPlain(x, y, engine::MakeColorRef(red, green, blue), font, cellWidth, text, smooth);
}

bool CAlphaSurface::PrepareAntialiasing(plat::Font* font) {
  if (!font || !m_bits) return false;
  if (!m_workStore) {
    const int32_t w2 = 2 * m_width, h2 = 2 * m_height;
    const ptrdiff_t stride = engine::PaddedRowBytes1(w2);
    m_workStore = engine::AllocatePixels(static_cast<size_t>(stride) * h2, true);
    if (!m_workStore) return false;
    m_work = PixelPlane{m_workStore.get(), w2, h2, stride};
  }
  const plat::FontRequest& req = font->Request();
  if (!m_doubleFont || !SameFont(m_doubleFontFor, req)) {
    // Twice the height, and an average width of the height asked for.
    m_doubleFont = font->Resized(req.height * 2, std::abs(req.height));
    if (!m_doubleFont) return false;
    m_doubleFontFor = req;
  }
  return true;
}

int32_t CAlphaSurface::DrawStringAntialiased(int32_t x, int32_t y, uint32_t colour, uint32_t shadowColour,
                                             plat::Font* font, int32_t cellWidth, const char* text, bool shadow) {
  if (m_bitsPerPixel != 32 || !m_alphaPlane || !text) return 0;
  if (!PrepareAntialiasing(font)) return 0;
  plat::Font& big = *m_doubleFont;
  const bool halve = MeasuredAdvance();

  // The glyphs in white into the cleared work plane at twice the size; the
  // rows they reach are noted, so only those are reduced and cleared again.
  DrawContext work{m_work, DrawContext::Kind::kMask1, &big, kWhite};
  const int64_t y2 = 2 * int64_t{y};
  int64_t first_row = m_work.height, end_row = 0;
  int64_t total = 0;
  std::u32string chars;
  for (const char* p = text; *p;) {
    const int32_t n = CharBytes(p);
    int32_t advance = engine::CharAdvance(&big, p, n, cellWidth);
    if (halve) advance /= 2;  // measured on the font of twice the size
    const int64_t x2 = 2 * (int64_t{x} + total);
    chars.clear();
    if (x2 >= -kReach && x2 <= kReach && y2 >= -kReach && y2 <= kReach &&
        big.Decode(std::string_view(p, static_cast<size_t>(n)), chars)) {
      engine::TextOut(work, static_cast<int32_t>(x2), static_cast<int32_t>(y2), p, n);
      for (char32_t c : chars) {
        const plat::Glyph& g = big.GlyphFor(c);
        if (g.width <= 0 || g.height <= 0) continue;
        first_row = std::min(first_row, y2 + g.top);
        end_row = std::max(end_row, y2 + g.top + g.height);
      }
    }
    total += advance;
    p += n;
  }
  first_row = std::max<int64_t>(first_row, 0) & ~int64_t{1};
  end_row = std::min<int64_t>(end_row, m_work.height);
  if (first_row >= end_row) return Clamp32(total);

  // Each 2x2 block's count of inked sub-pixels. The pairs of work rows stop
  // two rows before the end, so the surface's last row is never written.
  static constexpr uint8_t kCoverage[5] = {0, 128, 170, 212, 255};
  const uint32_t text_pixel = engine::PixelOfColorRef(colour) & 0xFFFFFFu;
  const uint32_t shadow_pixel = (engine::PixelOfColorRef(shadowColour) & 0xFFFFFFu) | 0x80000000u;
  const PixelPlane out = ColorPlane();
  auto put = [&](int32_t px, int32_t py, uint32_t pixel, uint8_t a) {
    std::memcpy(out.At32(px, py), &pixel, 4);
    if (px < m_alphaWidth && py < m_alphaHeight) m_alphaPlane[static_cast<size_t>(py) * m_alphaWidth + px] = a;
  };
  const int64_t pair_end = std::min<int64_t>(end_row, m_work.height - 2);
  for (int64_t r2 = first_row; r2 < pair_end; r2 += 2) {
    const uint8_t* top = m_work.Row(static_cast<int32_t>(r2));
    const uint8_t* bottom = m_work.Row(static_cast<int32_t>(r2 + 1));
    const int32_t py = static_cast<int32_t>(r2 / 2);
    for (ptrdiff_t b = 0; b < m_work.stride; ++b) {
      if ((top[b] | bottom[b]) == 0) continue;
      for (int k = 0; k < 4; ++k) {
        const int shift = 6 - 2 * k;
        const int c = std::popcount(static_cast<unsigned>((top[b] >> shift) & 3)) +
                      std::popcount(static_cast<unsigned>((bottom[b] >> shift) & 3));
        const int32_t px = static_cast<int32_t>(b * 4 + k);
        if (c == 0 || px >= m_width) continue;
        put(px, py, text_pixel | (uint32_t{kCoverage[c]} << 24), kCoverage[c]);
        if (shadow && px + 2 < m_width && py + 2 < m_height) put(px + 2, py + 2, shadow_pixel, 128);
      }
    }
  }
  std::memset(m_work.Row(static_cast<int32_t>(first_row)), 0,
              static_cast<size_t>(m_work.stride) * static_cast<size_t>(end_row - first_row));
  return Clamp32(total);
}

}  // namespace branch2
