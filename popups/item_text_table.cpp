/*
 * Copies strings to and from fixed rows in a flat byte block, behind one shared bounds check.
 */
#include "popups/item_text_table.h"

#include <cstring>

namespace engine {

namespace {

bool InTable(const uint8_t* block, int32_t width, int32_t line) {
  return block && width > 0 && line >= 0 && line < kItemTextLines;
}

}  // namespace

void WriteItemLine(uint8_t* block, int32_t width, int32_t line, std::string_view text) {
  if (!InTable(block, width, line)) return;
  uint8_t* row = block + static_cast<size_t>(line) * static_cast<size_t>(width);
  // Cleared first so that a shorter text leaves no tail of the longer one before it.
  std::memset(row, 0, static_cast<size_t>(width));
  size_t n = text.find('\0');
  if (n == std::string_view::npos) n = text.size();
  if (n > static_cast<size_t>(width)) n = static_cast<size_t>(width);
  if (n) std::memcpy(row, text.data(), n);
}

std::string ReadItemLine(const uint8_t* block, int32_t width, int32_t line) {
  if (!InTable(block, width, line)) return {};
  const char* row = reinterpret_cast<const char*>(block) + static_cast<size_t>(line) * static_cast<size_t>(width);
  // A text of full width has no 0 byte after it, so the search must stop at the row's end.
  return std::string(row, strnlen(row, static_cast<size_t>(width)));
}

}  // namespace engine
