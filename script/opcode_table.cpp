/*
 * Builds KOLVEN's opcode table from the command groups and supplies the two endings handlers
 * share, which differ only in whether the step then moves the pc.
 */
#include "script/opcode_table.h"

#include "script/script_core.h"

namespace engine {

uint32_t Completed(ScriptCore& s) {
  s.EndWait();
  return 1;
}

uint32_t ContinueAtPc(ScriptCore& s) {
  s.EndWait();
  return 0;
}

const OpcodeTable& KolvenOpcodeTable() {
  // Built on the first call and shared afterwards. Set overwrites, so if two groups named the same
  // opcode the later one would win.
  static const OpcodeTable table = [] {
    OpcodeTable t;
    AddControlCommands(t);
    AddProgramCommands(t);
    AddWaitCommands(t);
    AddStoreCommands(t);
    AddSystemCommands(t);
    AddSaveCommands(t);
    AddGraphicsCommands(t);
    AddSoundCommands(t);
    AddMessageCommands(t);
    AddChoiceCommands(t);
    AddAreaCommands(t);
    AddMenuCommands(t);
    AddOptionPageCommands(t);
    return t;
  }();
  return table;
}

std::string_view OriginName(Origin origin) {
  switch (origin) {
    case Origin::kKolven: return "KOLVEN";
    case Origin::kMastov: return "MASTOV";
    case Origin::kSorbe: return "SORBE";
    case Origin::kVantis: return "VANTIS";
    case Origin::kTrenk2: return "TRENK2";
    case Origin::kDorva: return "DORVA";
    case Origin::kPelim: return "PELIM";
    // Leaves the switch for the shared "none", as a value outside the enumeration does.
    case Origin::kNone: break;
  }
  return "none";
}

}  // namespace engine
