// Checks of a program's opcode table against another's: the codes each
// holds (op 0, the step's own, counted in) and what one adds to or lacks
// against the other.
#pragma once
#include <set>

#include "script/opcode_table.h"

namespace engine::testing {

// The codes with a handler, and op 0.
inline std::set<int> HandledCodes(const engine::OpcodeTable& t) {
  std::set<int> codes{0};
  for (int c = 0; c < 256; ++c)
    if (t[static_cast<uint8_t>(c)].handler) codes.insert(c);
  return codes;
}

struct CodeDifference {
  std::set<int> added;    // in `codes`, not in the other table
  std::set<int> lacking;  // in the other table, not in `codes`
};

inline CodeDifference CompareCodes(const std::set<int>& codes, const engine::OpcodeTable& other) {
  const std::set<int> theirs = HandledCodes(other);
  CodeDifference d;
  for (int c : codes)
    if (!theirs.count(c)) d.added.insert(c);
  for (int c : theirs)
    if (!codes.count(c)) d.lacking.insert(c);
  return d;
}

}  // namespace engine::testing
