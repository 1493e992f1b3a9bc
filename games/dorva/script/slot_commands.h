// Opcode 239 on DORVA's save container: 1 saves a slot (the thumbnail from
// the visible screen), 2 loads one and runs "LOAD", 3 copies values out of a
// slot or asks the slot queries, 4 gives a slot's save time (-1: now) into
// six variables. Every other sub-command ends at once, its operands
// skipped by the instruction's length (8 changes nothing; 5 to 7 would
// wait in a way DORVA's wait step never ends).
#pragma once
#include <cstdint>

namespace engine {
class ScriptCore;
}  // namespace engine

namespace dorva {

// Opcode 239: u8 sub-command, then its operands; for a context without a
// container nothing happens (the operands are read).
uint32_t CmdSaveLoad(engine::ScriptCore& s, int32_t arg);

}  // namespace dorva
