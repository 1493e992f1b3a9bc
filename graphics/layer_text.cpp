// Text on layers and panel surfaces with the layer manager's text settings:
// wrapped text, the coded text of the number-text command, and the plain
// strings of the panels and the text log. Fonts are made per call from the
// current language's font record.
#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "graphics/layer_manager.h"

namespace engine {

namespace {

// One layout line: the line buffer of 256 bytes holds the indent and the
// line's bytes, so the wrap width is kept within it.
constexpr int32_t kLineBuffer = 256;

}  // namespace

std::unique_ptr<plat::Font> CLayerManager::MakeTextFont(int32_t height, int32_t bold, int32_t italic) {
  plat::FontRequest req;
  req.height = height;
  req.width = 0;
  req.weight = bold > 0 ? 900 : 400;
  req.italic = (italic & 0xFF) != 0;
  if (const FontRecord* record = ctx_.app.FontSlot(ctx_.language)) {
    req.charset = record->charset;
    req.face.assign(record->face, strnlen(record->face, sizeof record->face));
  }
  return make_font_ ? make_font_(req) : nullptr;
}

void CLayerManager::SetTextSize(int32_t height) {
  if (height >= 1) m_textHeight = height;
}

void CLayerManager::SetTextStyle(int32_t bold, int32_t italic) {
  m_textBold = bold;
  m_textItalic = italic;
}

void CLayerManager::SetTextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length,
                                  uint8_t antialias) {
  m_wrapWidth = wrap;
  m_firstIndentedLine = first_indented;
  m_indentWidth = indent;
  m_maxTextLength = max_length;
  m_antialiasText = antialias;
}

// Lines of `wrap` bytes, from the first indented line on `indent` spaces and
// then wrap - indent bytes; the maximum length decides only how many lines
// there are. Lines are cut by bytes. The layout values come from the script:
// the wrap is kept to 1..255 and the indent below it, so a line always moves
// on and fits its buffer.
void CLayerManager::DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) {
  CSurface* s = Layer(layer);
  if (!s || !text) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_textHeight, m_textBold, m_textItalic);
  const uint32_t colour = MakeColorRef(m_textRed, m_textGreen, m_textBlue);
  const int32_t wrap = std::clamp(m_wrapWidth, 1, kLineBuffer - 1);
  const int32_t indent_width = std::clamp(m_indentWidth, 0, wrap - 1);
  const int32_t length = static_cast<int32_t>(strnlen(text, 1 << 20));
  const int32_t n = std::max(0, std::min(length, m_maxTextLength));
  const int32_t lines = n / wrap + 1;
  const int32_t height = m_textHeight;
  int32_t pos = 0;
  int32_t widest = 0;
  for (int32_t i = 0; i < lines; ++i) {
    char line[kLineBuffer] = {};
    const int32_t indent = i >= m_firstIndentedLine ? indent_width : 0;
    std::memset(line, ' ', static_cast<size_t>(indent));
    const int32_t take = std::clamp(length - pos, 0, wrap - indent);
    std::memcpy(line + indent, text + pos, static_cast<size_t>(take));
    int32_t w = s->DrawStringEx(x, y + (height + 2) * i, colour, font.get(), height, line, m_antialiasText != 0);
    widest = std::max(widest, w);
    pos += wrap - indent;
    if (pos > length) pos = length;
  }
  RepaintLayerRect(layer, plat::Rect{x - 2, y - 2, x + widest + 2, y + (height + 2) * lines + 2});
}

// Codes: 0 end; 1 r g b sets the text colour (it stays set); 2 toggles the
// fixed-pitch metrics; 10 var16 digits fill half draws a number; 255 starts
// a text run ended by a 0 byte; others are ignored. Every byte counts
// against the length, and nothing is read past it (a run or an operand cut
// short by the length ends the text).
void CLayerManager::DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                                  const VariableReader& variables) {
  CSurface* s = Layer(layer);
  if (!s || !codes) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_textHeight, m_textBold, m_textItalic);
  const int32_t start_x = x;
  uint32_t fixed = 0;
  int32_t left = length;
  const uint8_t* p = codes;
  auto take = [&](int32_t n) {
    if (left < n) return false;
    left -= n;
    return true;
  };
  auto draw = [&](const char* bytes, int32_t n) {
    char ch[3] = {bytes[0], n > 1 ? bytes[1] : '\0', '\0'};
    uint32_t old = SetFixedPitchMetrics(fixed);
    x += s->DrawStringEx(x, y, MakeColorRef(m_textRed, m_textGreen, m_textBlue), font.get(), m_textHeight, ch,
                         m_antialiasText != 0);
    SetFixedPitchMetrics(old);
  };
  bool done = false;
  while (!done && take(1)) {
    const uint8_t code = *p++;
    switch (code) {
      case 0: done = true; break;
      case 1:
        if (!take(3)) {
          done = true;
          break;
        }
        m_textRed = p[0];
        m_textGreen = p[1];
        m_textBlue = p[2];
        p += 3;
        break;
      case 2: fixed = fixed ? 0 : 1; break;
      case 10: {
        if (!take(5)) {
          done = true;
          break;
        }
        const int32_t var = p[0] | (p[1] << 8);
        char number[kNumberTextBytes];
        const int32_t value = variables ? variables(var) : 0;
        if (FormatNumberValue(value, p[2], p[3] != 0, p[4] != 0, ctx_.language, number, sizeof number)) {
          const int32_t n = static_cast<int32_t>(std::strlen(number));
          for (int32_t i = 0; i < n; i += 2) draw(number + i, std::min(2, n - i));
        }
        p += 5;
        break;
      }
      case 255: {
        bool escaped = false;  // the previous byte was a skipped backslash
        while (take(1)) {
          const uint8_t c = *p++;
          if (c == 0) break;
          if (c == 0x7F) {
            escaped = false;
            if (left > 0 && p[0] != 0 && p[0] != 0x7F && p[0] != 0x5C) {
              take(1);
              draw(reinterpret_cast<const char*>(p++), 1);
            }
            continue;
          }
          if (c == 0x5C && !escaped) {
            escaped = true;
            continue;
          }
          escaped = false;
          if (c > 0x80) {
            // A lead byte whose trail byte is missing draws nothing.
            if (left > 0 && p[0] != 0) {
              take(1);
              const char pair[2] = {static_cast<char>(c), static_cast<char>(*p++)};
              draw(pair, 2);
            }
            continue;
          }
          // 0x80 has no entry in the expansion table: nothing is drawn.
          if (const char* wide = ExpandedChar(c)) draw(wide, 2);
        }
        break;
      }
      default: break;
    }
    if (left <= 0) done = true;
  }
  RepaintLayerRect(layer, plat::Rect{start_x - 2, y - 2, x + 2, y + m_textHeight + 2});
}

bool CLayerManager::DrawPanelText(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                  plat::Rect* out, int32_t height) {
  return DrawPanelTextEx(surface, x, y, text, antialias, out, height, 0, 0);
}

bool CLayerManager::DrawPanelTextEx(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                    plat::Rect* out, int32_t height, int32_t spacing, int32_t extra_height) {
  if (!surface || !text || !out) return false;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, m_textBold, m_textItalic);
  surface->DrawStringSpacedRgb(x, y, m_textRed, m_textGreen, m_textBlue, font.get(), height, text, antialias, spacing);
  *out = plat::Rect{x, y, x + static_cast<int32_t>(std::strlen(text)) * height, y + height + extra_height};
  return true;
}

bool CLayerManager::DrawPanelTextColored(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                         plat::Rect* out, int32_t height, uint32_t color, int32_t bold) {
  if (!surface || !text || !out) return false;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, bold != 0 ? 1 : 0, m_textItalic);
  surface->DrawStringSpacedRgb(x, y, static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                               static_cast<uint8_t>(color), font.get(), height, text, antialias, 0);
  *out = plat::Rect{x, y, x + static_cast<int32_t>(std::strlen(text)) * height, y + height};
  return true;
}

int32_t CLayerManager::MeasurePanelText(CSurface* surface, const char* text, int32_t height, int32_t spacing,
                                        int32_t bold) {
  if (!surface || !text) return 0;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, bold != 0 ? 1 : 0, m_textItalic);
  return surface->MeasureString(font.get(), text, height, spacing);
}

bool FormatNumberValue(int32_t value, int32_t min_digits, bool zero_fill, bool half_width, uint32_t language, char* out,
                       size_t out_size) {
  if (!out || out_size < kNumberTextBytes || language > 3) return false;
  const bool full = language == 0 && !half_width;
  int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
  char digits[20];
  int32_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  const int32_t width = std::max(d, std::clamp(min_digits, 0, 255));
  char* o = out;
  if (value < 0) {
    if (full) {
      *o++ = static_cast<char>(0x81);  // "－"
      *o++ = static_cast<char>(0x7C);
    } else {
      *o++ = '-';
    }
  }
  for (int32_t i = width - 1; i >= 0; --i) {
    const bool has_digit = i < d;
    if (full) {
      if (has_digit || zero_fill) {
        *o++ = static_cast<char>(0x82);  // "０" .. "９"
        *o++ = static_cast<char>(0x4F + (has_digit ? digits[i] - '0' : 0));
      } else {
        *o++ = static_cast<char>(0x81);  // "　"
        *o++ = static_cast<char>(0x40);
      }
    } else {
      *o++ = has_digit ? digits[i] : (zero_fill ? '0' : ' ');
    }
  }
  *o = 0;
  return true;
}

}  // namespace engine
