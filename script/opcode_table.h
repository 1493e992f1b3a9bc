// A program's opcode table: for each of the 256 opcodes a handler and the
// argument bound to it (so one body can serve several opcodes), or none.
// Tables are data: each program builds its own, starting from KOLVEN's and
// adding, replacing or removing entries.
//
// A handler reads its operands at the pc (which stands after the
// instruction's header) and returns 0 when it has placed the pc itself (a
// jump, a call, a return), else non-zero: the step then moves the pc to the
// next instruction. A handler that completes at once calls EndWait; one that
// hands the wait to another part of the engine leaves the state at its
// opcode, and that part ends it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ScriptCore;

using OpcodeHandler = uint32_t (*)(ScriptCore& script, int32_t arg);

struct OpcodeEntry {
  OpcodeHandler handler = nullptr;  // none: the opcode completes at once
  int32_t arg = 0;
};

class OpcodeTable {
 public:
  OpcodeTable& Set(uint8_t opcode, OpcodeHandler handler, int32_t arg = 0) {
    entries_[opcode] = OpcodeEntry{handler, arg};
    return *this;
  }
  OpcodeTable& Remove(uint8_t opcode) {
    entries_[opcode] = OpcodeEntry{};
    return *this;
  }
  // `from`'s entry for `opcode`, its handler with its argument.
  OpcodeTable& Take(const OpcodeTable& from, uint8_t opcode) { return Set(opcode, from[opcode].handler, from[opcode].arg); }
  const OpcodeEntry& operator[](uint8_t opcode) const { return entries_[opcode]; }
  // Opcodes that have a handler.
  int32_t Count() const {
    int32_t n = 0;
    for (const OpcodeEntry& e : entries_) n += e.handler ? 1 : 0;
    return n;
  }

 private:
  std::array<OpcodeEntry, 256> entries_{};
};

// The program of the family whose own table a later program's table takes
// a code's entry from; kNone for a code that table does not have.
enum class Origin : uint8_t { kNone, kKolven, kMastov, kSorbe, kVantis, kTrenk2, kDorva, kPelim };
// The program's name ("KOLVEN" ...), "none" for kNone.
std::string_view OriginName(Origin origin);

// The handlers that complete at once end the wait and let the pc move on;
// those that have placed the pc end the wait and keep it there.
uint32_t Completed(ScriptCore& s);
uint32_t ContinueAtPc(ScriptCore& s);

// KOLVEN's commands, group by group.
void AddControlCommands(OpcodeTable& table);  // jumps, calls, returns; timers; enables; play timer
void AddProgramCommands(OpcodeTable& table);  // other programs, archives, movie, screen image
void AddWaitCommands(OpcodeTable& table);     // the click wait and its cursors
void AddStoreCommands(OpcodeTable& table);    // flags and variables
void AddSystemCommands(OpcodeTable& table);   // system settings and engine state
void AddSaveCommands(OpcodeTable& table);     // persistent records, save and load
void AddGraphicsCommands(OpcodeTable& table); // layers, text on layers, transitions, scroll view, shake, animation
void AddSoundCommands(OpcodeTable& table);    // music, sound effects, voice; the output rate; the save thumbnail
void AddMessageCommands(OpcodeTable& table);  // message windows, popups, volumes, text log, read marks
void AddChoiceCommands(OpcodeTable& table);   // message windows' choices and item texts
void AddAreaCommands(OpcodeTable& table);     // click areas, choice layouts, cursor commands
void AddMenuCommands(OpcodeTable& table);     // confirmation, popup menu items and returns, screens, no-ops
void AddOptionPageCommands(OpcodeTable& table); // the scenario's option pages

struct COptionSliderDef;
// Opcode 228's operands after its page, group and item bytes (has-check
// byte, three labels read by `label`, positions, minimum, maximum,
// initial, page size, check variable, variable): the slider for slot `item`.
std::unique_ptr<COptionSliderDef> ReadSliderOperands(ScriptCore& s, uint8_t item,
                                                     std::string (*label)(ScriptCore&));

// KOLVEN's table (built once).
const OpcodeTable& KolvenOpcodeTable();

}  // namespace engine
