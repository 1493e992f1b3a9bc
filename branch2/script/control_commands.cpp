// The second branch's end of the script (opcode 0), its timed wait (241)
// and its script timer (250-252), all on the frame timer's time of the last
// resumption (m_now).
#include "branch2/script/opcode_table.h"
#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "script/script_core.h"

namespace branch2 {

namespace {

using engine::Completed;
using engine::ScriptCore;

// Opcode 0: the main window is asked to close (it asks the player whether
// to quit); the pc stays on the instruction, so the script asks again when
// it goes on.
uint32_t CmdEnd(ScriptCore& s, int32_t) {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  if (ctx && ctx->platform) ctx->platform->queue().Post(plat::Message{plat::MsgKind::kClose});
  s.EndWait();
  s.m_pc = s.m_instrStart;
  return 0;
}

// Opcode 241: val ms. The script waits until the time has passed.
uint32_t CmdTimedWait(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !c) return Completed(s);
  c->m_timerBase = 0;
  c->m_timerStart = c->m_now;
  c->m_waitUntil = c->m_now + static_cast<uint32_t>(ms);
  c->m_state = kStateTimed;
  return 1;
}

// Opcode 250: val base. The script timer starts from the base.
uint32_t CmdStartScriptTimer(ScriptCore& s, int32_t) {
  const int32_t base = s.ReadValue();
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !c) return Completed(s);
  c->m_timerBase = static_cast<uint32_t>(base);
  c->m_timerStart = c->m_now;
  return Completed(s);
}

// Opcode 251: the script waits until the script timer's start plus its base.
uint32_t CmdWaitScriptTimer(ScriptCore& s, int32_t) {
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !c) return Completed(s);
  c->m_waitUntil = c->m_timerStart + c->m_timerBase;
  c->m_state = kStateTimed;
  return 1;
}

// Opcode 252: u16 variable := the script timer (its base plus the time
// since its start).
uint32_t CmdReadScriptTimer(ScriptCore& s, int32_t) {
  const uint16_t var = s.ReadWord();
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !c) return Completed(s);
  s.SetVariable(var, static_cast<int32_t>(c->m_timerBase - c->m_timerStart + c->m_now));
  return Completed(s);
}

}  // namespace

void AddControlCommands(engine::OpcodeTable& t) {
  t.Set(0, CmdEnd)
      .Set(241, CmdTimedWait)
      .Set(250, CmdStartScriptTimer)
      .Set(251, CmdWaitScriptTimer)
      .Set(252, CmdReadScriptTimer);
}

}  // namespace branch2
