// Opcode 239 on DORVA's save container: 1 saves a slot (the thumbnail from
// the visible screen), 2 loads one and runs "LOAD", 3 copies values out of a
// slot or asks the slot queries, 4 gives a slot's save time (-1: now) into
// six variables. The other sub-commands are the window's.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {
class ScriptCore;
}  // namespace engine

namespace dorva {

// Opcode 239: u8 sub-command, then its operands; for a context without a
// container nothing happens (the operands are read).
uint32_t CmdSaveLoad(engine::ScriptCore& s, int32_t arg);

// Sub-command 3, k 0 and 1, on a slot's flag bytes and variable bytes:
// `count` values from slot position `source` into flags (k 0, target 0),
// variables as 0 or 1 (k 0, target 1) or variables (k 1) from `dest` on,
// stopping at either store's end.
void CopySlotValues(engine::ScriptCore& s, uint8_t k, int32_t dest, int32_t source, int32_t count, int32_t target,
                    const std::vector<uint8_t>& flag_bytes, const std::vector<uint8_t>& variable_bytes);

}  // namespace dorva
