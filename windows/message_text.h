// The pieces of a message window's text stream that both programs' windows
// read the same way: the bounded stream itself, the characters of a text
// run, the full-width number of code 10, the voice name of code 19 and the
// speaker search over the word lists.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/expansion_table.h"

namespace engine {

// A coded text stream the window reads from its own copy: the read position
// and the bytes left. Reads past the end give zeros.
struct TextStream {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  int32_t remaining = 0;

  void Assign(const uint8_t* data, int32_t length) {
    bytes.assign(data, data + (data && length > 0 ? length : 0));
    pos = 0;
    remaining = static_cast<int32_t>(bytes.size());
  }
  // The byte `k` ahead of the read position, 0 past the end.
  uint8_t At(size_t k) const { return pos + k < bytes.size() ? bytes[pos + k] : 0; }
  // Bytes that are left from the read position on (never below 0).
  size_t Left() const { return pos < bytes.size() ? bytes.size() - pos : 0; }
  void Skip(size_t n) {
    pos += n;
    remaining -= static_cast<int32_t>(n);
  }
  // A four-byte little-endian operand, used up.
  uint32_t TakeU32() {
    const uint32_t v = static_cast<uint32_t>(At(0)) | static_cast<uint32_t>(At(1)) << 8 |
                       static_cast<uint32_t>(At(2)) << 16 | static_cast<uint32_t>(At(3)) << 24;
    Skip(4);
    return v;
  }
};

// Reads one character of a text run at the read position of `s` into `out`
// (CP932, zero-terminated): 0x7F takes the next byte as a half-width
// character; with `backslash_escapes` a `\` before a non-zero byte is
// dropped (`escape` remembers it for the next byte), without it a `\` is a
// one-byte code like the others; a byte below 0x81 is a one-byte code of
// `table`; a lead byte takes its trail byte. False when the bytes give no
// character (they are used up): a lead byte cut by the run's zero or the
// stream's end, an escape at the end, a code the table does not have.
bool TakeRunChar(TextStream& s, char out[3], bool& escape, const OneByteTable& table,
                 bool backslash_escapes = true);
// The bytes of the character TakeRunChar would read next, without using
// them up (empty when it would give none).
void PeekRunChar(const TextStream& s, char out[3], const OneByteTable& table, bool backslash_escapes = true);

// The full-width text of a number as code 10 inserts it: a minus for a
// negative value, then `width` places (at least the digits, at most 16)
// padded with full-width zeros (style not 0) or spaces. The most negative
// value has its digits too.
std::string FullWidthNumber(int32_t value, int32_t width, int32_t style);

// Code 19's operand: the bytes up to its zero, at most 28 (the zero used up
// when it comes within them). `whole` gets the operand (zero-terminated);
// the count of its bytes is returned.
constexpr size_t kVoiceOperandBytes = 28;
constexpr size_t kVoiceNameBytes = 13;
size_t ReadVoiceOperand(TextStream& s, char whole[kVoiceOperandBytes + 1]);

// The script's speaker word lists (0..254), each in the order it grew.
constexpr int32_t kSpeakerLists = 255;
using SpeakerLists = std::array<std::vector<std::string>, kSpeakerLists>;

// Calls `match(list)` for each word that equals the beginning of
// `name[0..length)`, lists in order and words in order; a list's search stops
// at its first empty word or at a word longer than the name. Stops when
// `match` gives true.
template <typename Match>
void ForEachSpeakerMatch(const SpeakerLists& lists, const char* name, size_t length, Match match) {
  for (int32_t list = 0; list < kSpeakerLists; ++list) {
    for (const std::string& word : lists[static_cast<size_t>(list)]) {
      if (word.empty() || word.size() > length) break;
      if (word.compare(0, word.size(), name, word.size()) == 0 && match(list)) return;
    }
  }
}

// The speaker of a voice name: the list of the first matching word, else
// `fallback`.
uint8_t FindSpeaker(const SpeakerLists& lists, const char* name, size_t length, uint8_t fallback);

}  // namespace engine
