// SORBE's engine-state commands: the system setting (opcode 55) and the
// state into a variable (75) by SORBE's rules over the shared logic, the
// read-skip state (167) and the commands that only end the wait.
#include "games/sorbe/script/opcode_table.h"
#include "script/script_core.h"

namespace sorbe {

namespace {

uint32_t CmdSystemSetting(engine::ScriptCore& s, int32_t) { return engine::RunSystemSetting(s, SorbeSystemRules()); }

uint32_t CmdGetSystemState(engine::ScriptCore& s, int32_t) {
  return engine::RunGetSystemState(s, SorbeSystemRules());
}

// Opcode 167: u16 variable, a value operand that is read and not used. The
// read bit goes; read-text skip stays as it was, and that (0 or 2) goes into
// the variable.
uint32_t CmdReadSkipState(engine::ScriptCore& s, int32_t) {
  const uint16_t variable = s.ReadWord();
  s.ReadValue();
  if (s.m_stopped) return engine::Completed(s);
  const uint8_t bits = static_cast<uint8_t>(s.GetReadSkipFlags() & 2u);
  s.m_readSkipBits = bits;
  s.SetVariable(variable, bits);
  return engine::Completed(s);
}

uint32_t CmdNothing(engine::ScriptCore& s, int32_t) { return engine::Completed(s); }

}  // namespace

const engine::SystemCommandRules& SorbeSystemRules() {
  static const engine::SystemCommandRules rules = [] {
    using engine::SystemCommandRules;
    SystemCommandRules r;
    r.limits.fill(1);
    r.limits[0] = r.limits[1] = r.limits[8] = 2;
    r.limits[14] = 3;
    r.limits[17] = r.limits[18] = SystemCommandRules::kAnyValue;
    for (size_t k = 20; k < SystemCommandRules::kKinds; ++k) r.limits[k] = SystemCommandRules::kAnyValue;
    r.active.set();
    // Options 17 and 18 change nothing in SORBE.
    r.active.reset(17).reset(18);
    for (size_t q : {0, 4, 5, 8, 10, 16, 20}) r.queries.set(q);
    return r;
  }();
  return rules;
}

void AddSorbeSystemCommands(engine::OpcodeTable& t) {
  t.Set(55, CmdSystemSetting).Set(75, CmdGetSystemState).Set(167, CmdReadSkipState);
  for (uint8_t code : {144, 190, 191, 218, 233}) t.Set(code, CmdNothing);
}

}  // namespace sorbe
