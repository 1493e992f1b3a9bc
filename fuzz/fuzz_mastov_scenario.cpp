// MASTOV's scenario files: any bytes loaded as the start scenario with
// MASTOV's cipher (tags, header, labels), the labels and operand readers
// checked as for KOLVEN's, then the script stepped through MASTOV's opcode
// table on an engine context with MASTOV's profile and nothing else around
// the script (no platform: no message box is shown, no close request
// posted): each wait is resumed once, then ended, so the next instruction
// runs, until the script stops or rests on its end instruction.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "scenario_fuzz_common.h"

namespace {

branch2::CScriptContext& Context() {
  // One context for the whole run (its first code block is large), made
  // under MASTOV's profile; each input comes in as a new scenario set.
  static branch2::CScriptContext* s = [] {
    engine::EngineContext mastov(nullptr, engine::ProgramProfile::Mastov());
    return new branch2::CScriptContext(std::make_unique<fuzzing::OneEntrySet>(nullptr, 0));
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  branch2::CScriptContext& s = Context();
  // The settings start afresh with each input.
  engine::EngineContext mastov(nullptr, engine::ProgramProfile::Mastov());
  s.m_scenarioArchives = std::make_unique<fuzzing::OneEntrySet>(data, size);
  s.m_stopped = 0;
  s.ResetStacks();
  if (!s.LoadScenario("START")) return 0;
  fuzzing::CheckLoadedScenario(s);
  s.m_stopped = 0;
  s.m_pc = 0;
  s.m_state = branch2::kStateReady;
  for (uint32_t step = 0; step < 4096; ++step) {
    s.ResumeWait(step * 17);
    if (s.GetWaitState() != branch2::kStateReady) s.EndWait();
    if (!s.Step()) break;
    if (s.m_pc > s.m_codeSize) __builtin_trap();
    // Op 0 keeps the pc on itself: the script has come to its end.
    if (s.m_pc == s.m_instrStart && (s.m_pc == s.m_codeSize || s.m_code[s.m_pc] == 0)) break;
  }
  return 0;
}
