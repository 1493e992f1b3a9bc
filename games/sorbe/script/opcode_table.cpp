#include "games/sorbe/script/opcode_table.h"

#include "games/sorbe/script/script_context.h"

namespace sorbe {

namespace {

uint32_t CmdStandIn(engine::ScriptCore& s, int32_t) {
  if (CScriptContext* c = SorbeContext(s)) {
    StandInCall call;
    call.opcode = static_cast<uint8_t>(s.m_state);
    const uint32_t n = s.InstructionBytesLeft();
    call.operands.assign(s.m_code.begin() + s.m_pc, s.m_code.begin() + s.m_pc + n);
    c->m_standInCalls.push_back(std::move(call));
  }
  return engine::Completed(s);
}

}  // namespace

const engine::OpcodeTable& SorbeOpcodeTable() {
  static const engine::OpcodeTable table = [] {
    engine::OpcodeTable t = engine::KolvenOpcodeTable();
    for (uint8_t code : kKolvenCodesSorbeLacks) t.Remove(code);
    for (uint8_t code : kStandInCodes) t.Set(code, CmdStandIn);
    AddSorbeSystemCommands(t);
    AddSorbeSaveCommands(t);
    return t;
  }();
  return table;
}

}  // namespace sorbe
