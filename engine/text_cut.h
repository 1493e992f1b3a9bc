// Cutting CP932 text to a byte limit without splitting a double-byte
// character: a lead byte that would lose its trail byte goes too.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace engine {

// The end of a line of at most `max` bytes starting at `at`: the last whole
// character that fits (a lead byte whose trail byte would not fit goes to
// the next line; a lead byte at the very end counts as one character).
inline size_t Cp932LineEnd(std::string_view text, size_t at, size_t max) {
  size_t end = at;
  while (end < text.size()) {
    const size_t n = plat::IsSjisLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + n - at > max) break;
    end += n;
  }
  return end;
}

// The text up to its first zero byte, at most `max` bytes, ending on a
// character boundary.
inline std::string CutCp932(std::string_view text, size_t max) {
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, Cp932LineEnd(text, 0, max)));
}

}  // namespace engine
