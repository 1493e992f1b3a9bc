// TRENK2's opcode table (172 codes, 0 included): KOLVEN's table without the
// face, skip-rectangle and text-area codes (173-175), with the CD-audio
// codes (144-146), and TRENK2's forms of the window, engine-state,
// message-box, save/load and archive commands; SORBE's option-group title
// and save/load sheet (225, 229).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/opcode_table.h"
#include "script/system_commands.h"

namespace trenk2 {

// KOLVEN's codes TRENK2 does not have: they take the path of codes without
// a handler (the wait ends, the instruction is skipped by its length).
inline constexpr std::array<uint8_t, 3> kKolvenCodesTrenk2Lacks = {173, 174, 175};

// Opcode 75's queries in TRENK2: KOLVEN's without 11 and 12 (0, 4, 5, 8, 9,
// 10, 16 and 20 answer; any other leaves the variable). Opcode 55 keeps
// KOLVEN's rules.
const engine::SystemCommandRules& Trenk2SystemRules();

// TRENK2's own commands: 38, 41, 42, 55 (the backlog kind reaches its
// windows), 75, 179, 239, 240 and the sound ones.
void AddTrenk2Commands(engine::OpcodeTable& table);
// TRENK2's music and CD commands: 94 and 95 with their CD track, 112, 113,
// 116 (a missing name fails), 144, 145 and 146 (114 and 124 are KOLVEN's,
// through the context's music fade and its CD's position).
void AddTrenk2SoundCommands(engine::OpcodeTable& table);

const engine::OpcodeTable& Trenk2OpcodeTable();

// Op 179's text as the box shows it: each 0x5C followed by "n" becomes a
// line feed; the scan steps over double-byte characters whole, so a trail
// byte 0x5C is never taken for one.
std::string ExpandLineFeeds(std::string_view text);

// Op 179's answer code for a box answer: OK 0, Cancel 1, Yes 2, No 3,
// Retry 4, Abort 5, Ignore 6 (anything else 0).
int32_t MessageBoxAnswerCode(int32_t answer);
// Op 179's style byte as box buttons: 0 OK, 1 OK/Cancel, 2 Yes/No,
// 3 Yes/No/Cancel, 4 Retry/Cancel, 5 Abort/Retry/Ignore, any other OK.
uint32_t MessageBoxButtons(uint8_t style);

}  // namespace trenk2
