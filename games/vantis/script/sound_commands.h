// VANTIS's music, voice and sound-effect entries of its opcode table.
#pragma once
#include "script/opcode_table.h"

namespace vantis {

// Ops 112-117, 119, 120, 122, 124 and 127.
void AddVantisSoundCommands(engine::OpcodeTable& t);

}  // namespace vantis
