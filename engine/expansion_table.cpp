/*
 * Turns one-byte text codes into two-byte CP932 characters. One table of 16-bit codes is the
 * source: at compile time it is split into zero-terminated byte pairs, with one extra character
 * appended at index 128, and neither form changes afterwards. The free functions stop at 128
 * codes, while the two table objects read the same data and differ only in the size that bounds
 * their lookups.
 */
#include "engine/expansion_table.h"

#include <array>
#include <cstddef>

namespace engine {

namespace {

// Lead byte high, trail byte low.
constexpr std::array<uint16_t, 128> kTable = {
    // 0x00..0x0F: space, 、 。 ・ ー 「 」 『 』 【 】 … ― ～ ☆ ★
    0x8140,
    0x8141,
    0x8142,
    0x8145,
    0x815B,
    0x8175,
    0x8176,
    0x8177,
    0x8178,
    0x8179,
    0x817A,
    0x8163,
    0x815C,
    0x8160,
    0x8199,
    0x819A,
    // 0x10..0x1F: ○ ● ◎ ◇ ◆ □ ■ △ ▲ ▽ ▼ ※ → ← ↑ ↓
    0x819B,
    0x819C,
    0x819D,
    0x819E,
    0x819F,
    0x81A0,
    0x81A1,
    0x81A2,
    0x81A3,
    0x81A4,
    0x81A5,
    0x81A6,
    0x81A8,
    0x81A9,
    0x81AA,
    0x81AB,
    // 0x20..0x2F: full-width space ! ” ＃ ＄ ％ ＆ ’ （ ） ＊ ＋ ， － ． ／
    0x8140,
    0x8149,
    0x8168,
    0x8194,
    0x8190,
    0x8193,
    0x8195,
    0x8166,
    0x8169,
    0x816A,
    0x8196,
    0x817B,
    0x8143,
    0x817C,
    0x8144,
    0x815E,
    // 0x30..0x3F: ０..９ ： ； ＜ ＝ ＞ ？
    0x824F,
    0x8250,
    0x8251,
    0x8252,
    0x8253,
    0x8254,
    0x8255,
    0x8256,
    0x8257,
    0x8258,
    0x8146,
    0x8147,
    0x8183,
    0x8181,
    0x8184,
    0x8148,
    // 0x40..0x4F: ＠ Ａ..Ｏ
    0x8197,
    0x8260,
    0x8261,
    0x8262,
    0x8263,
    0x8264,
    0x8265,
    0x8266,
    0x8267,
    0x8268,
    0x8269,
    0x826A,
    0x826B,
    0x826C,
    0x826D,
    0x826E,
    // 0x50..0x5F: Ｐ..Ｚ ［ ￥ ］ ＾ ＿
    0x826F,
    0x8270,
    0x8271,
    0x8272,
    0x8273,
    0x8274,
    0x8275,
    0x8276,
    0x8277,
    0x8278,
    0x8279,
    0x816D,
    0x818F,
    0x816E,
    0x814F,
    0x8151,
    // 0x60..0x6F: ｀ ａ..ｏ
    0x814D,
    0x8281,
    0x8282,
    0x8283,
    0x8284,
    0x8285,
    0x8286,
    0x8287,
    0x8288,
    0x8289,
    0x828A,
    0x828B,
    0x828C,
    0x828D,
    0x828E,
    0x828F,
    // 0x70..0x7F: ｐ..ｚ ｛ ｜ ｝ ～, and 0x7F (an escape, never expanded) as a space
    0x8290,
    0x8291,
    0x8292,
    0x8293,
    0x8294,
    0x8295,
    0x8296,
    0x8297,
    0x8298,
    0x8299,
    0x829A,
    0x816F,
    0x8162,
    0x8170,
    0x8160,
    0x8140,
};

// The second branch's code 0x80: the music note "♪".
constexpr uint16_t kSecondBranchExtra = 0x81F4;

// The lead byte is stored first, as CP932 text needs it: code 0x41 has 0x8260 and becomes the
// bytes 0x82, 0x60, 0. The object has static storage, so a pointer into it stays valid for the
// whole run.
struct Expanded {
  std::array<std::array<char, 3>, 129> chars{};
  constexpr Expanded() {
    for (size_t i = 0; i < 129; ++i) {
      // Index 128 lies past the end of kTable, so the extra character has to come from its own
      // constant.
      const uint16_t code = i < 128 ? kTable[i] : kSecondBranchExtra;
      chars[i][0] = static_cast<char>(code >> 8);
      chars[i][1] = static_cast<char>(code & 0xFF);
      chars[i][2] = 0;
    }
  }
};
constexpr Expanded kExpanded;

// The size is the only bound Char checks, so it must not exceed the 129 entries of kExpanded.
const OneByteTable kFirstBranchTable(128);
const OneByteTable kSecondBranchTable(129);

}  // namespace

const char* ExpandedChar(uint8_t code) { return code < 128 ? kExpanded.chars[code].data() : nullptr; }

uint16_t ExpandedCode(uint8_t code) { return code < 128 ? kTable[code] : 0; }

const char* OneByteTable::Char(uint8_t code) const { return code < size_ ? kExpanded.chars[code].data() : nullptr; }

uint16_t OneByteTable::Code(uint8_t code) const {
  if (code >= size_) return 0;
  // Code 0x80 gets this far only with the 129-code table; the 128-code one has already answered 0.
  return code < 128 ? kTable[code] : kSecondBranchExtra;
}

const OneByteTable& FirstBranchOneByteTable() { return kFirstBranchTable; }
const OneByteTable& SecondBranchOneByteTable() { return kSecondBranchTable; }

}  // namespace engine
