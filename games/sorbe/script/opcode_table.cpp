/*
 * Returns one shared table, built on the first call from a copy of KOLVEN's. The lacking codes go
 * out before SORBE's groups are set, so no removal can undo a group's command.
 */
#include "games/sorbe/script/opcode_table.h"

#include "games/sorbe/script/script_context.h"

namespace sorbe {

const engine::OpcodeTable& SorbeOpcodeTable() {
  static const engine::OpcodeTable table = [] {
    engine::OpcodeTable t = engine::KolvenOpcodeTable();
    for (uint8_t code : kKolvenCodesSorbeLacks) t.Remove(code);
    AddSorbeSystemCommands(t);
    AddSorbeSaveCommands(t);
    AddSorbeSpriteCommands(t);
    AddSorbeSoundCommands(t);
    AddSorbeChoiceCommands(t);
    AddSorbeOptionCommands(t);
    AddSorbeTextWindowCommands(t);
    AddSorbeProgramCommands(t);
    AddSorbeLogWindowCommands(t);
    return t;
  }();
  return table;
}

}  // namespace sorbe
