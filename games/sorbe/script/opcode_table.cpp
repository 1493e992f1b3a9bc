#include "games/sorbe/script/opcode_table.h"

#include "games/sorbe/script/script_context.h"

namespace sorbe {

namespace {

// The calls kept: the latest, so a long run does not pile them up.
constexpr size_t kStandInCallsKept = 256;

uint32_t CmdStandIn(engine::ScriptCore& s, int32_t) {
  if (CScriptContext* c = SorbeContext(s)) {
    StandInCall call;
    call.opcode = static_cast<uint8_t>(s.m_state);
    const uint32_t n = s.InstructionBytesLeft();
    call.operands.assign(s.m_code.begin() + s.m_pc, s.m_code.begin() + s.m_pc + n);
    if (c->m_standInCalls.size() >= kStandInCallsKept) c->m_standInCalls.erase(c->m_standInCalls.begin());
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
