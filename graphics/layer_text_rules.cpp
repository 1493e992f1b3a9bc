/*
 * Turns script text into calls of a drawing callback. Plain text is cut into lines by
 * ForEachWrappedLine, coded text is read character by character by ReadCodedText, and the two Draw
 * functions add the positions and work out the covered area. The callbacks run inside the call, so
 * they may refer to its locals. A colour code changes the caller's settings for good, while the
 * fixed-pitch switch is put back after each character.
 */
#include "graphics/layer_text_rules.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"

namespace engine {

namespace {

// One layout line: the line buffer of 256 bytes holds the indent and the
// line's bytes, so the wrap width is kept within it.
constexpr int32_t kLineBuffer = 256;

}  // namespace

plat::FontRequest LayerTextFontRequest(const EngineContext& ctx, int32_t height, int32_t bold, int32_t italic) {
  plat::FontRequest req;
  req.height = height;
  req.width = 0;
  req.weight = bold > 0 ? 900 : 400;
  // Only the low byte counts: 1 gives italic, 256 does not.
  req.italic = (italic & 0xFF) != 0;
  if (const FontRecord* record = ctx.app.FontSlot(ctx.language)) {
    req.charset = record->charset;
    // The length is bounded by the array, so a face name that fills it without a terminator is not
    // read past its end.
    req.face.assign(record->face, strnlen(record->face, sizeof record->face));
  }
  return req;
}

int32_t ForEachWrappedLine(const char* text, const WrappedTextLayout& layout,
                           const std::function<void(int32_t, const char*)>& line, WrapLines count) {
  if (!text) return 0;
  // At most 255 bytes are filled, which leaves the last byte of the zeroed buffer as the
  // terminator.
  const int32_t wrap = std::clamp(layout.wrap, 1, kLineBuffer - 1);
  // An indent below the wrap leaves room for at least one text byte per line. Without this pos
  // could stand still and kUntilUsedUp would not end.
  const int32_t indent_width = std::clamp(layout.indent, 0, wrap - 1);
  int32_t length = static_cast<int32_t>(strnlen(text, 1 << 20));
  const int32_t n = std::max(0, std::min(length, layout.max_length));
  const bool to_end = count == WrapLines::kUntilUsedUp;
  if (to_end) length = n;
  // With wrap 30 and maximum 80, a 100-byte text gives 80 / 30 + 1 = 3 lines. If the third is
  // indented by 1 they take 30 + 30 + 29 = 89 bytes, more than the maximum. An empty text still
  // gives one line here.
  const int32_t lines = to_end ? INT32_MAX : n / wrap + 1;
  int32_t pos = 0;
  int32_t i = 0;
  for (; i < lines && !(to_end && pos >= length); ++i) {
    char bytes[kLineBuffer] = {};
    const int32_t indent = i >= layout.first_indented ? indent_width : 0;
    std::memset(bytes, ' ', static_cast<size_t>(indent));
    // Once the text is used up this is 0, and any line left over holds just its indent.
    const int32_t take = std::clamp(length - pos, 0, wrap - indent);
    std::memcpy(bytes + indent, text + pos, static_cast<size_t>(take));
    // The buffer ends with this pass of the loop, so the callback must not keep the pointer.
    line(i, bytes);
    pos = std::min(pos + wrap - indent, length);
  }
  return i;
}

void ReadCodedText(const uint8_t* codes, int32_t length, const OneByteTable& table, uint32_t language,
                   const std::function<int32_t(int32_t)>& variables, const CodedTextSink& sink,
                   bool backslash_escapes) {
  if (!codes) return;
  bool fixed = false;
  int32_t left = length;
  const uint8_t* p = codes;
  // Bytes are paid for here before p moves over them. A refusal leaves the count as it was, and a
  // zero or negative length fails at the first code.
  auto take = [&](int32_t n) {
    if (left < n) return false;
    left -= n;
    return true;
  };
  auto draw = [&](const char* bytes, int32_t n) {
    const char ch[3] = {bytes[0], n > 1 ? bytes[1] : '\0', '\0'};
    if (sink.draw) sink.draw(ch, fixed);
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
        if (sink.colour) sink.colour(p[0], p[1], p[2]);
        p += 3;
        break;
      case 2: fixed = !fixed; break;
      case 10: {
        if (!take(5)) {
          done = true;
          break;
        }
        // The variable number is stored low byte first: 0x2C 0x01 is 300.
        const int32_t var = p[0] | (p[1] << 8);
        char number[kNumberTextBytes];
        const int32_t value = variables ? variables(var) : 0;
        if (FormatNumberValue(value, p[2], p[3] != 0, p[4] != 0, language, number, sizeof number)) {
          const int32_t n = static_cast<int32_t>(std::strlen(number));
          // A full-width character is one pair of bytes. Half-width text also goes out in pairs,
          // so "-12" is drawn as "-1" and then "2".
          for (int32_t i = 0; i < n; i += 2) draw(number + i, std::min(2, n - i));
        }
        p += 5;
        break;
      }
      case 255: {
        bool escaped = false;  // the previous byte was a dropped backslash
        while (take(1)) {
          const uint8_t c = *p++;
          if (c == 0) break;
          if (c == 0x7F) {
            escaped = false;
            // For 0x7F 0x41 the byte 0x41 is drawn directly instead of through the table. Where
            // the next byte is excluded, only the 0x7F is consumed and the loop reads that byte by
            // the usual rules.
            if (left > 0 && p[0] != 0 && p[0] != 0x7F && (p[0] != 0x5C || !backslash_escapes)) {
              take(1);
              draw(reinterpret_cast<const char*>(p++), 1);
            }
            continue;
          }
          // Of two backslashes the first is dropped and the second goes to the table as a
          // character. That clears the flag, so a third would be dropped again.
          if (backslash_escapes && c == 0x5C && !escaped) {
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
          if (const char* wide = table.Char(c)) draw(wide, 2);
        }
        break;
      }
      default: break;
    }
    if (left <= 0) done = true;
  }
}

plat::Rect DrawWrappedLines(const char* text, const LayerTextSettings& settings, int32_t x, int32_t y,
                            const LayerStringDrawer& draw, WrapLines count) {
  const int32_t height = settings.height;
  int32_t widest = 0;
  // Three lines of height 16, the widest 100, drawn at (10, 20) give the rectangle 8, 18, 112, 76,
  // as each line takes 18 pixels.
  const int32_t lines = ForEachWrappedLine(
      text, settings.layout,
      [&](int32_t i, const char* line) { widest = std::max(widest, draw(x, y + (height + 2) * i, line)); }, count);
  return plat::Rect{x - 2, y - 2, x + widest + 2, y + (height + 2) * lines + 2};
}

plat::Rect DrawCodedLine(const uint8_t* codes, int32_t length, const OneByteTable& table, uint32_t language,
                         const std::function<int32_t(int32_t)>& variables, LayerTextSettings& settings, int32_t x,
                         int32_t y, const LayerStringDrawer& draw, bool backslash_escapes) {
  const int32_t start_x = x;
  CodedTextSink sink;
  sink.colour = [&settings](uint8_t r, uint8_t g, uint8_t b) { settings.SetColour(r, g, b); };
  sink.draw = [&](const char* ch, bool fixed) {
    const uint32_t old = SetFixedPitchMetrics(fixed ? 1 : 0);
    // x is this function's own copy and serves as the pen; start_x keeps the left edge for the
    // result.
    x += draw(x, y, ch);
    SetFixedPitchMetrics(old);
  };
  ReadCodedText(codes, length, table, language, variables, sink, backslash_escapes);
  return plat::Rect{start_x - 2, y - 2, x + 2, y + settings.height + 2};
}

bool FormatNumberValue(int32_t value, int32_t min_digits, bool zero_fill, bool half_width, uint32_t language, char* out,
                       size_t out_size) {
  if (!out || out_size < kNumberTextBytes || language > 3) return false;
  const bool full = language == 0 && !half_width;
  // Widened before the negation, since the lowest int32_t has no positive counterpart in 32 bits.
  int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
  char digits[20];
  int32_t d = 0;
  // The digits are stored lowest first, and the loop runs at least once so that 0 yields a digit.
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
  // The sign is already written and not counted in the width: -5 with three digits becomes "-005"
  // with zero fill and "-  5" without.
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
