// The typing rules the programs' message windows share: when a typing step
// stops after a character (the per-character delay), and how many
// half-width columns a piece of text fills (the log's column count).
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

// What the delay rule asks of the script: a skip of either kind, read-text
// skip, Ctrl held. Any query left empty answers false.
struct TypingSkipQueries {
  std::function<bool()> is_skipping;
  std::function<bool()> can_skip_message;
  std::function<bool()> ctrl_held;
};

// The delay applies (a typing step stops after its character) unless the
// delay is below 1, the window types the rest at once (`paced` false), or
// the script skips, read-text skip applies or Ctrl is held. Without queries
// (no script) it applies.
bool DelayApplies(int32_t delay, bool paced, const TypingSkipQueries* skip);

// The half-width columns of a piece of CP932 text: a double-byte character
// two (the full-width space none in language 0), a space none, any other
// byte one. A lead byte last counts as one byte.
int32_t CountTextColumns(std::string_view piece, uint32_t language);

}  // namespace engine
