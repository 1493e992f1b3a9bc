// Cutting CP932 text to a byte limit without splitting a double-byte
// character: a lead byte that would lose its trail byte goes too.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace engine {

// The text up to its first zero byte, at most `max` bytes, ending on a
// character boundary.
inline std::string CutCp932(std::string_view text, size_t max) {
  text = text.substr(0, text.find('\0'));
  size_t end = 0;
  while (end < text.size()) {
    const size_t n = plat::IsSjisLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + n > max) break;
    end += n;
  }
  return std::string(text.substr(0, end));
}

}  // namespace engine
