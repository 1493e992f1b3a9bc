// Opcode 239's copy out of a saved slot (sub-command 3, k 0 and 1) on the
// slot's flag bytes and variable bytes, one loop for every program's form
// of the command, whatever file the bytes came from.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class ScriptCore;

// `count` values from slot position `source` on into the script's flags
// (k 0, target 0), its variables as 0 or 1 (k 0, target 1) or its variables
// (k 1) from `dest` on, stopping at the end of either store (the slot's
// bytes or the script's) and at a negative position.
void CopySlotValues(ScriptCore& s, uint8_t k, int32_t dest, int32_t source, int32_t count, int32_t target,
                    const std::vector<uint8_t>& flag_bytes, const std::vector<uint8_t>& variable_bytes);

}  // namespace engine
