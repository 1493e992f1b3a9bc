// The two-byte characters of the one-byte codes 0x00..0x7F of scenario text.
// The scenario compiler stores common characters of the game texts in one
// byte; the message windows and the coded layer text expand them again
// through this table. The table is this engine's own (shared with our
// scenario writers): full-width forms of the ASCII characters for 0x20..0x7E
// and common Japanese punctuation and marks below 0x20.
#pragma once
#include <cstdint>

namespace engine {

// The CP932 bytes (two, zero-terminated) of code `code`; null for codes of
// 0x80 and above, which have no entry.
const char* ExpandedChar(uint8_t code);
// The table's 16-bit form (lead byte high), for the writers; 0 above 0x7F.
uint16_t ExpandedCode(uint8_t code);

// A table of one-byte codes as a run reader takes it: KOLVEN's has the 128
// codes above; the second branch's scenario text has one more, 0x80 (the
// music note), after the same 128.
class OneByteTable {
 public:
  explicit constexpr OneByteTable(uint16_t size) : size_(size) {}
  // The CP932 bytes (two, zero-terminated) of `code`; null beyond the table.
  const char* Char(uint8_t code) const;
  // The 16-bit form (lead byte high); 0 beyond the table.
  uint16_t Code(uint8_t code) const;
  uint16_t size() const { return size_; }

 private:
  uint16_t size_;
};

const OneByteTable& FirstBranchOneByteTable();   // 128 codes
const OneByteTable& SecondBranchOneByteTable();  // 129 codes

}  // namespace engine
