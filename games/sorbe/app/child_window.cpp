/*
 * Keeps a written record of the choice commands instead of carrying them out: each call adds one
 * line of text to choice_calls, in call order.
 */
#include "games/sorbe/app/child_window.h"

#include <cstdio>

namespace sorbe {

void CChildWindowStandIn::SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                                          uint32_t c6) {
  // "%06X" is a minimum width: six values of up to eight digits need 62 bytes with the terminator,
  // so 96 hold any colours.
  char line[96];
  std::snprintf(line, sizeof line, "colours %06X %06X %06X %06X %06X %06X", c1, c2, c3, c4, c5, c6);
  choice_calls.push_back(line);
}

void CChildWindowStandIn::SetTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width,
                                      int32_t height) {
  // A null text is recorded as an empty one, leaving the line ending in a space.
  choice_calls.push_back("item " + std::to_string(i) + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                         std::to_string(width) + "," + std::to_string(height) + " " + (text ? text : ""));
}

bool CChildWindowStandIn::EnterSelection(int32_t count, uint8_t flags) {
  choice_calls.push_back("enter " + std::to_string(count) + " " + std::to_string(flags));
  return true;
}

bool CChildWindowStandIn::SelectChoice(int32_t variable, int32_t mode) {
  choice_calls.push_back("select " + std::to_string(variable) + " " + std::to_string(mode));
  return false;
}

}  // namespace sorbe
