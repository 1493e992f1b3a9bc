// Scenario files: any bytes loaded as the start scenario (cipher, tags,
// header, labels), then every label jumped to, the operand readers run from
// every position of the code and the script stepped until it ends, every
// command run through KOLVEN's opcode table with nothing around the script
// (each wait is resumed once, then ended, so the next instruction runs).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scenario_fuzz_common.h"
#include "script/script_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // One context for the whole run (its first code block is large); each
  // input comes in as a new scenario set.
  static engine::CScriptContext s(std::make_unique<fuzzing::OneEntrySet>(data, 0));
  s.m_scenarioArchives = std::make_unique<fuzzing::OneEntrySet>(data, size);
  s.m_stopped = 0;
  s.ResetStacks();
  if (!s.LoadScenario("START")) return 0;
  fuzzing::CheckLoadedScenario(s);
  s.m_stopped = 0;
  s.m_pc = 0;
  s.m_state = -1;
  for (uint32_t step = 0; step < 4096; ++step) {
    s.ResumeWait(step * 17);
    if (s.GetWaitState() != -1) s.EndWait();
    if (!s.Step()) break;
    if (s.m_pc > s.m_codeSize) __builtin_trap();
  }
  return 0;
}
