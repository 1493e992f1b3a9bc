/*
 * Draws words and frames straight into a picture's pixels. Label places a word and calls Ink
 * twice, for shadow and face; Width and Ink share one font per size through FontOf, so measured
 * and drawn text agree.
 */
#include "tools/demo/demo_ink.h"

#include <map>
#include <memory>
#include <string>

#include "engine/text_helpers.h"
#include "platform/fonts.h"

namespace demo_ink {

namespace {

// The cache owns the fonts, so callers must not delete the pointer. A failed creation leaves the
// entry empty and is tried again on the next call.
plat::Font* FontOf(int32_t size) {
  static std::map<int32_t, std::unique_ptr<plat::Font>> fonts;
  std::unique_ptr<plat::Font>& font = fonts[size];
  if (!font) {
    plat::FontRequest req;
    req.height = -size;
    req.charset = 128;
    req.face = engine::Sjis("ＭＳ ゴシック");
    font = plat::Fonts().CreateFont(req);
  }
  return font.get();
}

}  // namespace

int32_t Width(const char* utf8, int32_t size) {
  plat::Font* font = FontOf(size);
  return font ? font->TextExtent(engine::Sjis(utf8)) : 0;
}

void Ink(fixtures::Picture& p, const plat::Rect& clip, int32_t x, int32_t y, const char* utf8, int32_t size,
         uint32_t colour) {
  plat::Font* font = FontOf(size);
  std::u32string text;
  if (!font || !font->Decode(engine::Sjis(utf8), text)) return;
  for (char32_t c : text) {
    const plat::Glyph& g = font->GlyphFor(c);
    for (int32_t gy = 0; gy < g.height; ++gy)
      for (int32_t gx = 0; gx < g.width; ++gx) {
        // The clip is the only bounds check, so it must lie inside the picture.
        const int32_t px = x + g.left + gx, py = y + g.top + gy;
        if (g.Ink(gx, gy) && px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom)
          p.At(px, py) = colour;
      }
    x += g.advance;
  }
}

void Label(fixtures::Picture& p, const plat::Rect& area, int32_t x, const char* utf8, int32_t size, uint32_t colour) {
  // A negative x centres the word; otherwise x counts from the picture's edge, not the area's.
  const int32_t left = x < 0 ? area.left + (area.Width() - Width(utf8, size)) / 2 : x;
  // A 24 pixel word in rows 150 to 200 starts at 150 + (50 - 24) / 2 = 163.
  const int32_t top = area.top + (area.Height() - size) / 2;
  Ink(p, area, left + 1, top + 1, utf8, size, kShadow);
  Ink(p, area, left, top, utf8, size, colour);
}

// The frame grows inwards from the rectangle and leaves the inside untouched.
void Outline(fixtures::Picture& p, const plat::Rect& r, uint32_t colour, int32_t width) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x)
      if (x < r.left + width || x >= r.right - width || y < r.top + width || y >= r.bottom - width) p.At(x, y) = colour;
}

}  // namespace demo_ink
