// A text popup's item text lines, the strings the script writes and reads
// (names, running text the typing inserts): 256 lines of one width over a
// zero-filled block of width x 256 bytes, each line with one byte beside it.
// A line holds its text up to the width, the rest 0 bytes; it reads back up
// to its first 0 byte or its width. Lines outside 0-255 are ignored or read
// empty. Every program's text popup keeps its table this way, and the popup
// set answers the script's item text commands through IItemTextTable.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

constexpr int32_t kItemTextLines = 256;

// Line `line` of the lines of `width` bytes at `block` (null: no table):
// `text` up to its first 0 byte or the width, then 0 bytes to the width.
void WriteItemLine(uint8_t* block, int32_t width, int32_t line, std::string_view text);
// The line up to its first 0 byte or the width; empty for a line outside
// the table or without one.
std::string ReadItemLine(const uint8_t* block, int32_t width, int32_t line);

// A text popup's table as the popup set reaches it.
class IItemTextTable {
 public:
  virtual ~IItemTextTable() = default;
  // Bytes a line; 0 without a table.
  virtual int32_t ItemTextWidth() const = 0;
  virtual std::string ItemText(int32_t line) const = 0;
  // The byte stored with the line (0 outside 0-255).
  virtual uint8_t ItemTextByte(int32_t line) const = 0;
  virtual void WriteItemText(int32_t line, std::string_view text, uint8_t byte) = 0;
};

}  // namespace engine
