/*
 * Turns the coded bytes of a message stream into CP932 characters, numbers and speaker indices. A
 * caller can peek at a character to measure it before taking it, and only the taking moves the
 * stream on. Nothing is kept here between calls: the position lives in the TextStream and the
 * escape flag with the caller.
 */
#include "windows/message_text.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr char kFullSpace[] = "\x81\x40";
constexpr char kFullMinus[] = "\x81\x7c";

}  // namespace

bool TakeRunChar(TextStream& s, char out[3], bool& escape, const OneByteTable& table, bool backslash_escapes) {
  out[0] = out[1] = out[2] = 0;
  uint8_t b = s.At(0);
  if (b == 0x7F) {
    s.Skip(1);
    b = s.At(0);
    // The zero is left in the stream, so the caller still sees the end of the run.
    if (b == 0 || s.remaining <= 0) return false;  // the run's end comes next
    out[0] = static_cast<char>(b);
    s.Skip(1);
    return true;
  }
  if (!backslash_escapes) {
    escape = false;
  } else if (b == '\\' && !escape && s.At(1) != 0 && s.remaining > 1) {
    escape = true;
    s.Skip(1);
    // The byte after the backslash is read below as an ordinary code, so two backslashes in a row
    // give one table character.
    b = s.At(0);
  } else if (b == '\\' && s.At(1) == 0) {
    s.Skip(1);
    if (const char* e = table.Char('\\')) std::memcpy(out, e, 2);
    return out[0] != 0;
  }
  if (b > 0x80) {
    // A lead byte needs its trail byte inside the run: one cut by the run's
    // terminator or the stream's end is dropped.
    if (s.At(1) == 0 || s.remaining < 2) {
      s.Skip(1);
      return false;
    }
    out[0] = static_cast<char>(b);
    out[1] = static_cast<char>(s.At(1));
    s.Skip(2);
    return true;
  }
  s.Skip(1);
  const char* e = table.Char(b);
  if (!e) return false;  // a code the table does not have: nothing is drawn
  std::memcpy(out, e, 2);
  return true;
}

void PeekRunChar(const TextStream& s, char out[3], const OneByteTable& table, bool backslash_escapes) {
  out[0] = out[1] = out[2] = 0;
  const uint8_t b = s.At(0);
  if (b == 0x7F) {
    out[0] = static_cast<char>(s.At(1));
  } else if (backslash_escapes && b == '\\' && s.At(1) != 0) {
    if (s.At(1) > 0x80) {
      out[0] = static_cast<char>(s.At(1));
      out[1] = static_cast<char>(s.At(2));
    } else if (const char* e = table.Char(s.At(1))) {
      std::memcpy(out, e, 2);
    }
  } else if (b > 0x80) {
    out[0] = static_cast<char>(b);
    out[1] = static_cast<char>(s.At(1));
  } else if (const char* e = table.Char(b)) {
    std::memcpy(out, e, 2);
  }
}

// With value -42, width 4 and style 1 the field has four places and the result is a minus, then
// 0042: ten bytes in all.
std::string FullWidthNumber(int32_t value, int32_t width, int32_t style) {
  std::string out;
  // Worked in 64 bits, so the most negative value has its digits too.
  int64_t v = value;
  if (v < 0) {
    out += kFullMinus;
    v = -v;
  }
  int32_t digits = 1;
  for (int64_t t = v / 10; t != 0; t /= 10) ++digits;
  const int32_t field = std::min(std::max(digits, width), 16);
  std::vector<uint8_t> places(static_cast<size_t>(field), style ? 0 : 255);  // 255: a space
  // The last place starts as a digit, since the loop below writes nothing for 0 and a zero must
  // still show.
  places.back() = 0;
  for (int32_t i = field - 1; i >= 0 && v != 0; --i, v /= 10) places[static_cast<size_t>(i)] = v % 10;
  for (uint8_t d : places) {
    if (d == 255) {
      out += kFullSpace;
    } else {
      out += '\x82';
      out += static_cast<char>(0x4F + d);  // "０" is 0x82 0x4F
    }
  }
  return out;
}

size_t ReadVoiceOperand(TextStream& s, char whole[kVoiceOperandBytes + 1]) {
  std::memset(whole, 0, kVoiceOperandBytes + 1);
  size_t n = 0;
  while (n < kVoiceOperandBytes && s.remaining > 0 && s.At(0) != 0) {
    whole[n++] = static_cast<char>(s.At(0));
    s.Skip(1);
  }
  // A stop before 28 bytes with data left means a zero was met. After a full 28 the next byte
  // stays for the caller, even if it is a zero.
  if (n < kVoiceOperandBytes && s.remaining > 0) s.Skip(1);  // the terminator
  return n;
}

uint8_t FindSpeaker(const SpeakerLists& lists, const char* name, size_t length, uint8_t fallback) {
  uint8_t speaker = fallback;
  ForEachSpeakerMatch(lists, name, length, [&](int32_t list) {
    speaker = static_cast<uint8_t>(list);
    return true;
  });
  return speaker;
}

}  // namespace engine
