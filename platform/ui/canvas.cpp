/*
 * Draws clipped shapes, 3D edges, pictures and font text into a caller's pixel buffer. Callers use
 * coordinates relative to a movable origin; the drawing calls add it and then limit the result to
 * a clip kept in buffer coordinates. Text passes through DecodeUnits, which turns bytes into
 * characters by the font's code page, while positions stay byte offsets. DrawTextBox ties the text
 * part together: it strips the mnemonic, has BreakLines cut the result into byte ranges, then
 * measures and draws one range at a time.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/text.h"

namespace plat::ui {

namespace {

// A code page without a case here is treated as one byte per character.
bool IsLeadByte(unsigned char b, int code_page) {
  switch (code_page) {
    case 932: return IsSjisLeadByte(b);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

// The charset the font was requested with decides how bytes are read, so the same string can give
// different characters in two fonts.
int CodePageOf(const Font& font) { return CodePageOfCharset(font.Request().charset); }

}  // namespace

uint32_t CharBytesAt(std::string_view text, size_t i, int code_page) {
  // A loop that steps by this result must test for the end itself, or it would stand still there.
  if (i >= text.size()) return 0;
  // A lead byte that ends the text counts as one byte, so the length never reaches past the text.
  if (IsLeadByte(static_cast<unsigned char>(text[i]), code_page) && i + 1 < text.size()) return 2;
  return 1;
}

// Each unit starts where the last one ended, so the units cover the text without gaps and their
// offsets can be used to cut it.
void DecodeUnits(std::string_view text, int code_page, std::vector<TextUnit>& out) {
  out.clear();
  std::u32string one;
  for (size_t i = 0; i < text.size();) {
    uint32_t n = CharBytesAt(text, i, code_page);
    TextUnit u;
    u.offset = static_cast<uint32_t>(i);
    u.bytes = n;
    unsigned char b = static_cast<unsigned char>(text[i]);
    // ASCII bytes stand for themselves and skip the decoder. Anything else must decode to exactly
    // one character, because a unit holds a single code point.
    if (n == 1 && b < 0x80) {
      u.c = b;
    } else if (DecodeCodePage(text.substr(i, n), code_page, one) && one.size() == 1) {
      u.c = one[0];
    } else {
      u.c = U'?';
    }
    out.push_back(u);
    i += n;
  }
}

// Copies the text without its marks and notes where the marked character lands in the copy: "Save
// && &Exit" gives "Save & Exit", underline 7 and key 'E'.
Mnemonic ParseMnemonic(std::string_view text) {
  Mnemonic m;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    unsigned char b = static_cast<unsigned char>(c);
    // A two-byte character is copied whole. Its trail byte can itself lie in the lead range, and
    // read alone it would swallow the byte after it, perhaps a '&'.
    if (IsSjisLeadByte(b) && i + 1 < text.size()) {
      m.shown.append(text.substr(i, 2));
      ++i;
      continue;
    }
    // A '&' as the last byte marks nothing and is shown as it is.
    if (c == '&' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == '&') {
        m.shown.push_back('&');
        ++i;
        continue;
      }
      // The first mark before an ASCII character wins; later single '&' are just dropped. The
      // marked character is appended by the next pass, at the index stored here.
      if (m.underline < 0 && static_cast<unsigned char>(next) < 0x80) {
        m.underline = static_cast<int32_t>(m.shown.size());
        m.key = next >= 'a' && next <= 'z' ? static_cast<char>(next - 32) : next;
      }
      continue;
    }
    m.shown.push_back(c);
  }
  return m;
}

// The buffer stays the caller's and must outlive the canvas; pitch counts pixels, not bytes. The
// clip starts as the whole buffer, which lets drawing test the clip alone.
Canvas::Canvas(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
    : pixels_(pixels), width_(width), height_(height), pitch_(pitch), clip_{0, 0, width, height} {}

// Nested calls can only narrow the clip. To widen it again, Restore a State saved earlier.
void Canvas::ClipTo(const Rect& r) {
  Rect abs{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y};
  clip_ = clip_.Intersect(abs);
}

void Canvas::Pixel(int32_t x, int32_t y, uint32_t c) {
  x += origin_.x;
  y += origin_.y;
  if (clip_.Contains(Point{x, y})) pixels_[static_cast<size_t>(y) * pitch_ + x] = c;
}

// Tests the buffer's bounds and not the clip, so pixels outside the clip can still be read.
uint32_t Canvas::At(int32_t x, int32_t y) const {
  x += origin_.x;
  y += origin_.y;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * pitch_ + x];
}

void Canvas::Fill(const Rect& r, uint32_t c) {
  // Clipping the whole rectangle first spares the loops a test per pixel.
  Rect a = Rect{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y}.Intersect(clip_);
  for (int32_t y = a.top; y < a.bottom; ++y) {
    uint32_t* p = pixels_ + static_cast<size_t>(y) * pitch_ + a.left;
    for (uint32_t* e = p + a.Width(); p < e; ++p) *p = c;
  }
}

void Canvas::HLine(int32_t x0, int32_t x1, int32_t y, uint32_t c) { Fill(Rect{x0, y, x1, y + 1}, c); }
void Canvas::VLine(int32_t x, int32_t y0, int32_t y1, uint32_t c) { Fill(Rect{x, y0, x + 1, y1}, c); }

void Canvas::Frame(const Rect& r, uint32_t c) {
  if (r.Empty()) return;
  HLine(r.left, r.right, r.top, c);
  HLine(r.left, r.right, r.bottom - 1, c);
  VLine(r.left, r.top, r.bottom, c);
  VLine(r.right - 1, r.top, r.bottom, c);
}

void Canvas::DottedFrame(const Rect& r, uint32_t c) {
  if (r.Empty()) return;
  // Steps count from the rectangle's own corner: a width of 6 marks columns 0, 2 and 4.
  for (int32_t x = r.left; x < r.right; x += 2) {
    Pixel(x, r.top, c);
    Pixel(x, r.bottom - 1, c);
  }
  for (int32_t y = r.top; y < r.bottom; y += 2) {
    Pixel(r.left, y, c);
    Pixel(r.right - 1, y, c);
  }
}

void Canvas::DrawEdge(const Rect& r, Edge e) {
  if (r.Empty()) return;
  using namespace colour;
  // Outer then inner ring: top-left colour, bottom-right colour.
  auto ring = [&](const Rect& q, uint32_t tl, uint32_t br) {
    if (q.Empty()) return;
    // The top-left strokes stop one pixel short, so the top-right and bottom-left corners take the
    // bottom-right colour.
    HLine(q.left, q.right - 1, q.top, tl);
    VLine(q.left, q.top, q.bottom - 1, tl);
    HLine(q.left, q.right, q.bottom - 1, br);
    VLine(q.right - 1, q.top, q.bottom, br);
  };
  Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  switch (e) {
    case Edge::kRaised:
      ring(r, kHighlight, kDarkShadow);
      ring(inner, kLight, kShadow);
      break;
    case Edge::kSunken:
      ring(r, kShadow, kHighlight);
      ring(inner, kDarkShadow, kLight);
      break;
    case Edge::kPressed:
      Frame(r, kDarkShadow);
      Frame(inner, kShadow);
      break;
    case Edge::kEtched:
      ring(r, kShadow, kHighlight);
      ring(inner, kHighlight, kShadow);
      break;
    case Edge::kThinRaised:
      ring(r, kHighlight, kShadow);
      break;
    case Edge::kThinSunken:
      ring(r, kShadow, kHighlight);
      break;
    case Edge::kWindowFrame:
      ring(r, kLight, kDarkShadow);
      ring(inner, kHighlight, kShadow);
      Frame(Rect{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, kFace);
      break;
  }
}

// A target pixel reads the source at offset * source size / target size, rounded down: 2 pixels
// stretched to 4 are read as 0, 0, 1, 1. Offsets count from the unclipped dst, so clipping hides
// part of the picture without shifting it. The products are 64-bit to keep large sizes from
// overflowing.
void Canvas::StretchCopy(const uint32_t* src, int32_t sw, int32_t sh, int32_t pitch, const Rect& dst) {
  if (!src || sw <= 0 || sh <= 0 || dst.Empty()) return;
  const int64_t dw = dst.Width(), dh = dst.Height();
  for (int32_t y = dst.top; y < dst.bottom; ++y) {
    int32_t ay = y + origin_.y;
    if (ay < clip_.top || ay >= clip_.bottom) continue;
    const uint32_t* row = src + static_cast<size_t>((y - dst.top) * static_cast<int64_t>(sh) / dh) * pitch;
    for (int32_t x = dst.left; x < dst.right; ++x) {
      int32_t ax = x + origin_.x;
      if (ax < clip_.left || ax >= clip_.right) continue;
      pixels_[static_cast<size_t>(ay) * pitch_ + ax] = row[(x - dst.left) * static_cast<int64_t>(sw) / dw] & 0xFFFFFFu;
    }
  }
}

int32_t TextWidth(Font& font, std::string_view text) {
  std::vector<TextUnit> units;
  DecodeUnits(text, CodePageOf(font), units);
  int32_t w = 0;
  for (const TextUnit& u : units) w += font.GlyphFor(u.c).advance;
  return w;
}

int32_t Canvas::DrawString(Font& font, int32_t x, int32_t y, std::string_view text, uint32_t c, int32_t underline) {
  std::vector<TextUnit> units;
  DecodeUnits(text, CodePageOf(font), units);
  const FontMetrics m = font.Metrics();
  int32_t pen = x;
  for (const TextUnit& u : units) {
    // Line ends neither draw nor move the pen, since a kSingleLine text may still contain them.
    if (u.c == U'\n' || u.c == U'\r') continue;
    const Glyph& g = font.GlyphFor(u.c);
    for (int32_t gy = 0; gy < g.height; ++gy)
      for (int32_t gx = 0; gx < g.width; ++gx)
        if (g.Ink(gx, gy)) Pixel(pen + g.left + gx, y + g.top + gy, c);
    // Only a character's first byte matches; an offset inside a two-byte character draws no line.
    if (underline >= 0 && static_cast<uint32_t>(underline) == u.offset)
      HLine(pen, pen + g.advance, y + m.ascent + 1, c);
    pen += g.advance;
  }
  return pen;
}

// Fills lines greedily. There is at least one line: empty text gives one empty range, and so does
// the part after a final '\n'.
std::vector<TextLine> BreakLines(Font& font, std::string_view text, int32_t width, uint32_t flags) {
  std::vector<TextLine> lines;
  if (flags & kSingleLine) {
    lines.push_back(TextLine{0, static_cast<uint32_t>(text.size())});
    return lines;
  }
  std::vector<TextUnit> units;
  DecodeUnits(text, CodePageOf(font), units);
  const size_t n = units.size();
  auto offset = [&](size_t k) { return k < n ? units[k].offset : static_cast<uint32_t>(text.size()); };
  size_t pos = 0;
  while (true) {
    const size_t start = pos;
    int32_t w = 0;
    size_t last_space = SIZE_MAX;
    size_t k = start;
    while (k < n && units[k].c != U'\n') {
      char32_t c = units[k].c;
      int32_t adv = c == U'\r' ? 0 : font.GlyphFor(c).advance;
      // k > start lets a line take its first character even when it is too wide; otherwise pos
      // would never advance and the loop would not end.
      if ((flags & kWordBreak) && k > start && w + adv > width) break;
      if (c == U' ') last_space = k;
      w += adv;
      ++k;
    }
    if (k >= n) {
      lines.push_back(TextLine{offset(start), offset(n)});
      break;
    }
    if (units[k].c == U'\n') {
      lines.push_back(TextLine{offset(start), offset(k)});
      pos = k + 1;
      continue;
    }
    // A soft break: after the last space when a word would be cut in two.
    if (last_space != SIZE_MAX && last_space > start && units[k].c < 0x80 && units[k - 1].c < 0x80 &&
        units[k].c != U' ') {
      // With room for 4 equal characters, "ab cd" stops at 'd' (k = 4) with last_space = 2: this
      // line is bytes 0 to 2, end excluded, and the next starts at 3.
      lines.push_back(TextLine{offset(start), offset(last_space)});
      pos = last_space + 1;
    } else {
      lines.push_back(TextLine{offset(start), offset(k)});
      // A space where the line breaks is not carried to the next one.
      pos = units[k].c == U' ' ? k + 1 : k;
    }
  }
  return lines;
}

int32_t Canvas::DrawTextBox(Font& font, std::string_view raw, const Rect& r, uint32_t flags, uint32_t c) {
  Mnemonic mn;
  if (flags & kPrefix) {
    mn = ParseMnemonic(raw);
  } else {
    mn.shown = std::string(raw);
  }
  const std::string& text = mn.shown;
  const int32_t lh = font.Metrics().height;
  std::vector<TextLine> lines = BreakLines(font, text, r.Width(), flags);
  int32_t total = lh * static_cast<int32_t>(lines.size());
  int32_t y = r.top;
  // A block taller than r gets a negative shift: 26 pixels in a height of 20 start 3 above the
  // top, and the clip cuts both ends.
  if (flags & kVCentre) y = r.top + (r.Height() - total) / 2;
  else if (flags & kVBottom) y = r.bottom - total;
  // Lines may overhang r, so the clip is narrowed for the loop and must be put back before
  // returning, or the caller's later drawing would stay confined to r.
  State s = Save();
  ClipTo(r);
  for (const TextLine& l : lines) {
    std::string_view part(text.data() + l.begin, l.end - l.begin);
    int32_t w = TextWidth(font, part);
    int32_t x = r.left;
    if (flags & kAlignCentre) x = r.left + (r.Width() - w) / 2;
    else if (flags & kAlignRight) x = r.right - w;
    // The underline counts from the start of the shown text, but DrawString wants it from the
    // start of the line: 7 in a line beginning at 5 becomes 2.
    int32_t ul = mn.underline >= static_cast<int32_t>(l.begin) && mn.underline < static_cast<int32_t>(l.end)
                     ? mn.underline - static_cast<int32_t>(l.begin)
                     : -1;
    if (flags & kEmboss) {
      // The light copy goes first so that the gray one covers it where they overlap; c is not used
      // in this branch.
      DrawString(font, x + 1, y + 1, part, colour::kHighlight, ul);
      DrawString(font, x, y, part, colour::kGrayText, ul);
    } else {
      DrawString(font, x, y, part, c, ul);
    }
    y += lh;
  }
  Restore(s);
  return total;
}

}  // namespace plat::ui
