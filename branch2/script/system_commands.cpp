// The second branch's system switches (opcode 55), jumps on a system state
// (58) and system states stored (75): the engine's shared logic
// (script/system_commands.h) with the kinds and queries that are MASTOV's.
#include "branch2/script/opcode_table.h"
#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "script/script_core.h"
#include "script/system_commands.h"

namespace branch2 {

namespace {

using engine::Completed;
using engine::ScriptCore;

constexpr int32_t kLastKind = 23;

int32_t Bit(bool b) { return b ? 1 : 0; }

// Opcode 55: val kind, val value. Always completes. Kinds below 20 ignore a
// value outside their range; 16 and 20 are this context's bytes, 0 keeps
// the switches for a language beyond the four known; the rest are shared.
uint32_t CmdSystemSwitch(ScriptCore& s, int32_t) {
  const int32_t kind = s.ReadValue();
  const uint32_t value = static_cast<uint32_t>(s.ReadValue());
  s.EndWait();
  engine::EngineContext* ctx = engine::EngineContext::Current();
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !ctx || !c || kind < 0 || kind > kLastKind) return 1;
  const uint8_t k = static_cast<uint8_t>(kind);
  if (!engine::SystemSettingAllowed(k, value)) return 1;
  switch (k) {
    case 0: engine::SetMessageModeScheme(s, ctx->settings, value, ctx->language, true); break;
    case 16: c->m_setting16 = static_cast<uint8_t>(Bit(value != 0)); break;
    case 20: c->m_quickLoadEnabled = static_cast<uint8_t>(Bit(value != 0)); break;
    default: engine::ApplySharedSystemSetting(s, *ctx, k, value); break;
  }
  return 1;
}

// Whether query q holds for value v: 10 for any non-zero value, 17 the voice
// data, 20 the save header's second scenario switch; 16, 18, 19 and every
// query from 21 on never; the others shared.
bool StateHolds(ScriptCore& s, const engine::EngineContext& ctx, uint8_t q, uint8_t v) {
  const bool on = v != 0;
  switch (q) {
    case 10: return on;
    case 17: return (ctx.app.m_voiceAvailable != 0) == on;
    case 20: return (s.links().save && s.links().save->ScenarioSwitchB() != 0) == on;
    case 16:
    case 18:
    case 19: return false;
    default: return q < 21 && engine::EngineStateHolds(s, ctx, q, v);
  }
}

// Opcode 58: u8 query, u8 value, u16 label.
uint32_t CmdJumpOnState(ScriptCore& s, int32_t) {
  const uint8_t q = s.ReadByte();
  const uint8_t v = s.ReadByte();
  const uint16_t label = s.ReadWord();
  engine::EngineContext* ctx = engine::EngineContext::Current();
  if (s.m_stopped || !ctx || !StateHolds(s, *ctx, q, v)) return Completed(s);
  s.JumpToLabel(label);
  return engine::ContinueAtPc(s);
}

// Opcode 75: u16 variable, u8 query. Query 0 the automatic deadline, 10 Ctrl
// (1) and Shift (2); the others shared; unknown queries store nothing.
uint32_t CmdStoreState(ScriptCore& s, int32_t) {
  const uint16_t var = s.ReadWord();
  const uint8_t q = s.ReadByte();
  engine::EngineContext* ctx = engine::EngineContext::Current();
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !ctx || !c) return Completed(s);
  int32_t value = 0;
  if (q == 0) {
    value = Bit(plat::TimeDiff(c->m_now, c->m_autoDeadline) >= 0);
  } else if (q == 10) {
    value = Bit(engine::KeyHeldNow(*ctx, plat::kVkControl)) + 2 * Bit(engine::KeyHeldNow(*ctx, plat::kVkShift));
  } else if (!engine::ReadSharedEngineState(s, var, q, value)) {
    return Completed(s);
  }
  s.SetVariable(var, value);
  return Completed(s);
}

}  // namespace

void AddSystemCommands(engine::OpcodeTable& t) {
  t.Set(55, CmdSystemSwitch).Set(58, CmdJumpOnState).Set(75, CmdStoreState);
}

}  // namespace branch2
