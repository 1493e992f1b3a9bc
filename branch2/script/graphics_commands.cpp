// The second branch's own form of the screen shake (opcode 99): its four
// operands are values.
#include "branch2/script/opcode_table.h"
#include "engine/script_graphics.h"
#include "engine/script_links.h"
#include "script/script_core.h"

namespace branch2 {

namespace {

using engine::Completed;
using engine::ScriptCore;

// Opcode 99: val count, val amplitude x, val amplitude y, val period. The
// script waits while the shake runs (the shake ends the wait); one that
// cannot start lets the script go on. The layer manager takes the
// amplitudes as 0..640 and 0..480.
uint32_t CmdShake(ScriptCore& s, int32_t) {
  const int32_t count = s.ReadValue(), ax = s.ReadValue(), ay = s.ReadValue(), period = s.ReadValue();
  engine::IScriptGraphics* g = s.links().graphics;
  if (!g || s.m_stopped || !g->BeginShake(count, ax, ay, period)) return Completed(s);
  return 1;
}

}  // namespace

void AddGraphicsCommands(engine::OpcodeTable& t) { t.Set(99, CmdShake); }

}  // namespace branch2
