/*
 * Builds the opcode table once, on first use, from a copy of KOLVEN's. Removals come first and
 * TRENK2's own commands last, so theirs replace the entries copied before them.
 */
#include "games/trenk2/script/opcode_table.h"

#include "games/sorbe/script/opcode_table.h"

namespace trenk2 {

const engine::OpcodeTable& Trenk2OpcodeTable() {
  static const engine::OpcodeTable table = [] {
    engine::OpcodeTable t = engine::KolvenOpcodeTable();
    for (uint8_t code : kKolvenCodesTrenk2Lacks) t.Remove(code);
    // SORBE's option-group title and save/load sheet.
    const engine::OpcodeTable& sorbe = sorbe::SorbeOpcodeTable();
    for (uint8_t code : {225, 229}) t.Set(code, sorbe[code].handler, sorbe[code].arg);
    AddTrenk2Commands(t);
    return t;
  }();
  return table;
}

}  // namespace trenk2
