// VANTIS's opcode table (143 codes, 0 included): SORBE's table without the
// codes VANTIS lacks, with KOLVEN's voice-name and popup-menu commands put
// back and VANTIS's own commands: the window anchors, the system option and
// state rules, the colour fade and the persistent sections of "VANTIS.SAV".
#pragma once
#include <array>
#include <cstdint>

#include "script/opcode_table.h"
#include "script/system_commands.h"

namespace vantis {

// SORBE's codes VANTIS does not have: they take the path of codes without a
// handler (the wait ends, the instruction is skipped by its length).
inline constexpr std::array<uint8_t, 11> kSorbeCodesVantisLacks = {144, 145, 146, 159, 160, 161,
                                                                   162, 163, 164, 166, 167};
// KOLVEN's commands VANTIS takes back: the voice names and the popup menu's.
inline constexpr std::array<uint8_t, 7> kKolvenCodesVantisAdds = {120, 127, 208, 209, 210, 211, 212};

// Opcode 55's limits and acting options, opcode 58's queries and opcode
// 75's in VANTIS.
const engine::SystemCommandRules& VantisSystemRules();

const engine::OpcodeTable& VantisOpcodeTable();

}  // namespace vantis
