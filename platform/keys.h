// Key numbers inside the engine: the virtual-key numbering the game data and
// the scenario byte code were written against (mouse buttons included).
#pragma once
#include <cstdint>
#include <string_view>

namespace plat {

enum Vk : uint8_t {
  kVkLButton = 0x01,
  kVkRButton = 0x02,
  kVkCancel = 0x03,
  kVkMButton = 0x04,
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,  // Page Up
  kVkNext = 0x22,   // Page Down
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,
  kVkA = 0x41,
  kVkW = 0x57,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkF8 = 0x77,
  kVkF12 = 0x7B,
};

// Names used by input scripts and tests: "ENTER", "ESC", "F8", "A", "0x41", "13".
// Returns false when the name is unknown.
bool ParseVkName(std::string_view name, uint8_t& vk);

}  // namespace plat
