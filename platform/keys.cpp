/*
 * Turns a key name into a key number, trying a table of names, then a single letter or digit, then
 * F1 to F24, then a plain number. The order decides where a text fits two forms, and vk is left
 * alone when nothing fits.
 */
#include "platform/keys.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace plat {

namespace {
struct Named {
  const char* name;
  uint8_t vk;
};
constexpr Named kNames[] = {
    {"LBUTTON", kVkLButton}, {"RBUTTON", kVkRButton}, {"MBUTTON", kVkMButton},
    {"BACK", kVkBack},       {"BACKSPACE", kVkBack},  {"TAB", kVkTab},
    {"ENTER", kVkReturn},    {"RETURN", kVkReturn},   {"SHIFT", kVkShift},
    {"CTRL", kVkControl},    {"CONTROL", kVkControl}, {"ALT", kVkMenu},
    {"PAUSE", kVkPause},     {"ESC", kVkEscape},      {"ESCAPE", kVkEscape},
    {"SPACE", kVkSpace},     {"PAGEUP", kVkPrior},    {"PGUP", kVkPrior},
    {"PAGEDOWN", kVkNext},   {"PGDN", kVkNext},       {"END", kVkEnd},
    {"HOME", kVkHome},       {"LEFT", kVkLeft},       {"UP", kVkUp},
    {"RIGHT", kVkRight},     {"DOWN", kVkDown},       {"INSERT", kVkInsert},
    {"DELETE", kVkDelete},
};
}  // namespace

bool ParseVkName(std::string_view name, uint8_t& vk) {
  std::string up;
  for (char c : name) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (up.empty()) return false;
  for (const Named& n : kNames) {
    if (up == n.name) {
      vk = n.vk;
      return true;
    }
  }
  // Letters and digits are numbered by their upper-case ASCII code, so "5" is the digit key 0x35
  // and not key number 5.
  if (up.size() == 1 && (std::isalnum(static_cast<unsigned char>(up[0])))) {
    vk = static_cast<uint8_t>(up[0]);
    return true;
  }
  if (up[0] == 'F' && up.size() <= 3) {
    int n = std::atoi(up.c_str() + 1);
    if (n >= 1 && n <= 24) {
      vk = static_cast<uint8_t>(kVkF1 + n - 1);
      return true;
    }
  }
  char* end = nullptr;
  // Base 0 takes 0x41 as hexadecimal and 13 as decimal, but 010 as octal 8. The *end test refuses
  // trailing text.
  long v = std::strtol(up.c_str(), &end, 0);
  if (end && *end == 0 && v >= 0 && v <= 255) {
    vk = static_cast<uint8_t>(v);
    return true;
  }
  return false;
}

}  // namespace plat
