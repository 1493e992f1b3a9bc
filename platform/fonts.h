// Fonts and glyphs. The engine asks for fonts the way its games name them
// (face name, cell height, weight, character set) and draws every character
// itself from 1-bit glyph images, so the SDL and the headless backends give
// the same pixels. The real service is FreeType with fontconfig; the faces the
// games name are mapped onto installed Debian fonts (see StandInFamily).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// What a program asks of a font.
struct FontRequest {
  // > 0: the cell height (ascent + descent); < 0: the character height
  // (ascent + descent without the internal leading, that is the em size);
  // 0: 16.
  int32_t height = 0;
  // 0: the face's own proportions; > 0: the average character width.
  int32_t width = 0;
  int32_t weight = 400;  // 700 and above is bold
  bool italic = false;
  // Selects the code page of the text bytes (CodePageOfCharset).
  uint32_t charset = 0;
  std::string face;  // CP932 bytes, as the game data names it
};

struct FontMetrics {
  int32_t height = 0;   // cell height = ascent + descent
  int32_t ascent = 0;   // baseline, in rows below the cell top
  int32_t descent = 0;
  int32_t average_width = 0;
};

// One character's image: 1 bit per pixel, most significant bit first, 1 = ink.
struct Glyph {
  int32_t left = 0;     // columns from the pen position to the image
  int32_t top = 0;      // rows from the cell top to the image's first row
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;    // bytes per image row
  int32_t advance = 0;  // pen movement in pixels
  std::vector<uint8_t> bits;

  bool Ink(int32_t x, int32_t y) const {
    return (bits[static_cast<size_t>(y) * pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
};

class Font {
 public:
  virtual ~Font() = default;
  virtual const FontRequest& Request() const = 0;
  virtual FontMetrics Metrics() const = 0;
  // The glyph of one character; the reference stays valid while the font lives.
  virtual const Glyph& GlyphFor(char32_t c) = 0;
  // The same face at another height and width (FontRequest meanings); null
  // when it cannot be made.
  virtual std::unique_ptr<Font> Resized(int32_t height, int32_t width) const = 0;

  // The characters of `bytes` in the font's code page; false when the bytes
  // are not valid text in it (a lone lead byte, for one): nothing is drawn.
  bool Decode(std::string_view bytes, std::u32string& out) const;
  // Width of a run: the sum of the advances of its characters (no kerning);
  // 0 for bytes that are not valid text.
  int32_t TextExtent(std::string_view bytes);
};

// 128 -> 932, 129 -> 949, 134 -> 936, 136 -> 950; every other set -> 1252.
int CodePageOfCharset(uint32_t charset);

// The installed family that stands in for a face the games name:
// "ＭＳ ゴシック" IPAGothic, "ＭＳ Ｐゴシック" IPAPGothic, "Times New Roman"
// Liberation Serif, "GulimChe" NanumGothicCoding, "MingLiU" AR PL UMing TW.
// Any other name: empty (the service then tries the name itself, then the
// character set's stand-in).
std::string StandInFamily(std::string_view face_cp932);
// The stand-in family of a character set, for faces that are not installed.
std::string CharsetFamily(uint32_t charset);

struct FaceMatch {
  std::string family;  // as fontconfig names it
  std::string file;
  int32_t index = 0;   // face index inside the file
  bool bold = false;   // the file's own face is bold (else bold is synthesised)
  bool italic = false;
};

class FontService {
 public:
  virtual ~FontService() = default;
  // Null when no font file at all can be found for the req.
  virtual std::unique_ptr<Font> CreateFont(const FontRequest& req) = 0;
  virtual bool Resolve(const FontRequest& req, FaceMatch& out) = 0;
};

// The process's FreeType + fontconfig service.
FontService& Fonts();

}  // namespace plat
