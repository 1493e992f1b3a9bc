// A font for tests whose glyphs are known exactly, so drawing tests do not
// depend on the installed font files.
//   '#'   a box, advance wide and height high;
//   'L'   three pixels of a 2x2 block (top left, bottom left, bottom right);
//   '.'   one pixel at the cell's top left;
//   ' '   nothing;
//   any other character: a box like '#'.
// ASCII advances are height / 2 + 1 (so measured widths differ from the fixed
// half-cell rule), others the height.
#pragma once
#include <memory>
#include <unordered_map>

#include "platform/fonts.h"

namespace engine::testing {

class BoxFont final : public plat::Font {
 public:
  explicit BoxFont(int32_t height, uint32_t charset = 128) {
    request_.height = height;
    request_.charset = charset;
  }
  const plat::FontRequest& Request() const override { return request_; }
  plat::FontMetrics Metrics() const override {
    return plat::FontMetrics{request_.height, request_.height * 3 / 4, request_.height - request_.height * 3 / 4, request_.height / 2};
  }
  const plat::Glyph& GlyphFor(char32_t c) override {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    plat::Glyph& g = glyphs_[c];
    g.advance = c < 0x80 ? request_.height / 2 + 1 : request_.height;
    if (c == U' ') return g;
    if (c == U'L') {
      Shape(g, 2, 2);
      g.bits = {0x80, 0xC0};
    } else if (c == U'.') {
      Shape(g, 1, 1);
      g.bits = {0x80};
    } else {
      Shape(g, g.advance, request_.height);
      for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) g.bits[y * g.pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return g;
  }
  std::unique_ptr<plat::Font> Resized(int32_t height, int32_t width) const override {
    return std::make_unique<BoxFont>(height, request_.charset);
  }

 private:
  static void Shape(plat::Glyph& g, int32_t w, int32_t h) {
    g.width = w;
    g.height = h;
    g.pitch = (w + 7) / 8;
    g.bits.assign(static_cast<size_t>(g.pitch) * h, 0);
  }
  plat::FontRequest request_;
  std::unordered_map<char32_t, plat::Glyph> glyphs_;
};

}  // namespace engine::testing
