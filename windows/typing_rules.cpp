/*
 * Decides from a delay and lazily asked skip queries whether typing pauses, and measures text
 * width in one forward pass; neither keeps state.
 */
#include "windows/typing_rules.h"

namespace engine {

namespace {

// Calling an empty std::function throws, so emptiness is tested first.
bool Ask(const std::function<bool()>& q) { return q && q(); }

}  // namespace

bool DelayApplies(int32_t delay, bool paced, const TypingSkipQueries* skip) {
  if (delay < 1 || !paced) return false;
  if (!skip) return true;
  // The first true answer ends the asking, so later queries may not run.
  return !(Ask(skip->is_skipping) || Ask(skip->can_skip_message) || Ask(skip->ctrl_held));
}

int32_t CountTextColumns(std::string_view piece, uint32_t language) {
  int32_t columns = 0;
  for (size_t i = 0; i < piece.size();) {
    const auto b = static_cast<uint8_t>(piece[i]);
    if (b > 0x80 && i + 1 < piece.size()) {
      const bool full_space = b == 0x81 && static_cast<uint8_t>(piece[i + 1]) == 0x40;
      // The bytes 'A', 0x81, 0x40, 'B' give 1+0+1 = 2 columns in language 0, otherwise 4.
      columns += full_space && language == 0 ? 0 : 2;
      i += 2;
    } else {
      columns += b == ' ' ? 0 : 1;
      i += 1;
    }
  }
  return columns;
}

}  // namespace engine
