// MASTOV's opcode table: 180 codes with handlers, built from KOLVEN's.
//   shared: KOLVEN's handlers of those codes, unchanged, on MASTOV's objects;
//   ignored: the handler only ends the wait (the step skips the operands);
//   own: the second branch's handlers; those whose operands and effect are
//     KOLVEN's keep KOLVEN's (1-3, 16-18, 20, 22, 42, 45, 46, 56, 57, 74, 87,
//     97, 101, 111, 116, 117, 122, 131, 132, 164, 175, 189, 240, 247; 123,
//     124, 127, 159 and 180 with the context's sound hooks); the
//     interpreter's own are here (0, 55, 58, 75, 141, 241, 250-252), the
//     shake (99), the fades (84, 85) and the rule transition (96) in
//     graphics_commands.cpp, the sound commands in
//     sound_commands.cpp, the text speed (38) and frame colour (249) in
//     window_commands.cpp, the thumbnail image (234, 235) in save_data.cpp;
//     72 is KOLVEN's with MASTOV's room for flags.
// Every other code has no handler: the step ends its wait and passes it over.
#pragma once
#include <cstdint>

#include "script/opcode_table.h"

namespace branch2 {

// The table (built once).
const engine::OpcodeTable& MastovOpcodeTable();

// The second branch's own commands, group by group.
void AddControlCommands(engine::OpcodeTable& table);  // 0 (end), 241 (timed wait), 250-252 (script timer)
void AddSystemCommands(engine::OpcodeTable& table);   // 55 (system switch), 58 (jump on a state), 75 (a state stored)
void AddClickWaitCommands(engine::OpcodeTable& table);  // 141 (click and message waits)
// 112-115, 120, 121 (music and voices), 144-146 (the CD), 190 (the sounds
// after a load).
void AddSoundCommands(engine::OpcodeTable& table);
void AddGraphicsCommands(engine::OpcodeTable& table);   // 84, 85 (colour fades), 96 (rule transition), 99 (screen shake)
void AddWindowCommands(engine::OpcodeTable& table);     // 38 (text speed), 249 (frame colour)
void AddSaveDataCommands(engine::OpcodeTable& table);   // 234, 235 (the thumbnail image)

// The handler of the ignored codes.
uint32_t IgnoredCommand(engine::ScriptCore& s, int32_t arg);

}  // namespace branch2
