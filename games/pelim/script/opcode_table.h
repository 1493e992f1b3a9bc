// PELIM's opcode table (157 codes, 0 included, which the step ends the
// script with). PELIM's commands come from the whole family: most are
// KOLVEN's, the others MASTOV's, TRENK2's, DORVA's, VANTIS's or SORBE's,
// and four are its own (56, 57, 112, 145). Each code's origin is data
// (OriginOf), and the table takes every entry from its origin's own table:
// no handler is copied.
#pragma once
#include <cstdint>
#include <string_view>

#include "script/opcode_table.h"

namespace pelim {

using engine::Origin;
using engine::OriginName;

// The program a code of PELIM's comes from; kNone for a code PELIM does
// not have (and for 0, the step's own). Op 55 is KOLVEN's system command.
Origin OriginOf(uint8_t code);

// MASTOV's codes PELIM runs as MASTOV's commands that only end the wait.
inline constexpr uint8_t kMastovNoOperationCodes[] = {100, 102, 103, 104, 190, 191, 233};

const engine::OpcodeTable& PelimOpcodeTable();

}  // namespace pelim
