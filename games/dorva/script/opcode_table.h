// DORVA's opcode table (166 codes, 0 included, which the step ends the
// script with): TRENK2's set without the click wait and its cursors (141's
// wait, 189), the CD-audio codes (144-146), 111, 142, 180 and 247, and with
// the name entry and string copy (176, 177). Each code's origin is data
// (OriginOf), and the table takes every entry from its origin's own table:
// TRENK2's by default, KOLVEN's forms of six commands, SORBE's option
// items, and DORVA's own commands.
#pragma once
#include <cstdint>
#include <string_view>

#include "script/opcode_table.h"

namespace dorva {

using engine::Origin;
using engine::OriginName;

// The program a code of DORVA's comes from; kNone for a code DORVA does not
// have (and for 0, the step's own).
Origin OriginOf(uint8_t code);

// TRENK2's codes DORVA does not have: they take the path of codes without a
// handler (the wait ends, the instruction is skipped by its length).
inline constexpr uint8_t kTrenk2CodesDorvaLacks[] = {111, 142, 144, 145, 146, 180, 189, 247};
// KOLVEN's forms of commands TRENK2 changed.
inline constexpr uint8_t kKolvenFormCodes[] = {116, 122, 124, 127, 136, 164};
// The commands that only end the wait.
inline constexpr uint8_t kNoOperationCodes[] = {100, 102, 103, 104, 190, 191, 233};

// DORVA's own commands: op 28 (a click item in white), 141 and 239 (see
// opcode_table.cpp), the no-operations, 176 and 177.
void AddDorvaCommands(engine::OpcodeTable& table);

const engine::OpcodeTable& DorvaOpcodeTable();

}  // namespace dorva
