// SORBE's opcode table (146 codes, 0 included): KOLVEN's table with the
// codes SORBE lacks taken out and SORBE's own commands put in: its windows,
// choices, sprite animations, music, option pages, archives and log. The
// later programs built on SORBE start from this table and vary it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "script/opcode_table.h"
#include "script/system_commands.h"

namespace sorbe {

// KOLVEN's codes SORBE does not have: they take the path of codes without a
// handler (the wait ends, the instruction is skipped by its length).
inline constexpr std::array<uint8_t, 29> kKolvenCodesSorbeLacks = {
    26,  27,  28,  94,  95,  111, 120, 127, 136, 137, 138, 139, 140, 141, 142,
    165, 173, 174, 175, 179, 180, 189, 208, 209, 210, 211, 212, 214, 239};

// Opcode 55's limits and acting options and opcode 75's queries in SORBE.
const engine::SystemCommandRules& SorbeSystemRules();

// SORBE's own commands, group by group.
void AddSorbeSystemCommands(engine::OpcodeTable& table);  // 55, 75, 144, 167, the no-ops
void AddSorbeSaveCommands(engine::OpcodeTable& table);    // 56, 57, 72, 74
// The sprite animations' commands.
void AddSorbeSpriteCommands(engine::OpcodeTable& table);  // 92, 93, 100-105
void AddSorbeSoundCommands(engine::OpcodeTable& table);   // 112-115, 117, 119, 124, 145, 146
void AddSorbeChoiceCommands(engine::OpcodeTable& table);  // 19, 21-24
// The option pages' groups and items.
void AddSorbeOptionCommands(engine::OpcodeTable& table);  // 225-228
// The text windows' commands.
void AddSorbeTextWindowCommands(engine::OpcodeTable& table);  // 32, 33, 38-42, 45, 46, 215
void AddSorbeProgramCommands(engine::OpcodeTable& table);  // 229, 240
void AddSorbeLogWindowCommands(engine::OpcodeTable& table);  // 160-162, 166

const engine::OpcodeTable& SorbeOpcodeTable();

}  // namespace sorbe
