// Scenario files: any bytes loaded as the start scenario (cipher, tags,
// header, labels), then every label jumped to, the operand readers run from
// every position of the code and the script stepped until it ends, every
// command run with nothing around the script (each wait is resumed once,
// then ended, so the next instruction runs): through KOLVEN's context and
// table, then through SORBE's and VANTIS's with their ciphers (in a folder
// of their own, where their save-file commands write), then through
// TRENK2's with its table and cipher, and PELIM's and DORVA's with their
// tables, ciphers and save containers (in the same folder).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "games/dorva/script/script_context.h"
#include "games/pelim/script/script_context.h"
#include "games/sorbe/script/script_context.h"
#include "games/trenk2/script/script_context.h"
#include "games/vantis/script/script_context.h"
#include "scenario_fuzz_common.h"
#include "script/script_context.h"

namespace {

template <class Context>
void RunScenario(Context& s, const uint8_t* data, size_t size) {
  s.m_scenarioArchives = std::make_unique<fuzzing::OneEntrySet>(data, size);
  s.m_stopped = 0;
  s.ResetStacks();
  if (!s.LoadScenario("START")) return;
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
}

// SORBE's and VANTIS's contexts write their save files into the working
// folder: a private one.
bool EnterPrivateFolder() {
  char folder[] = "/tmp/vn_fuzz_sorbe_XXXXXX";
  return mkdtemp(folder) && chdir(folder) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // One context of each for the whole run (their first code block is
  // large); each input comes in as a new scenario set.
  static engine::CScriptContext s(std::make_unique<fuzzing::OneEntrySet>(data, 0));
  RunScenario(s, data, size);
  static const bool private_folder = EnterPrivateFolder();
  if (!private_folder) return 0;
  static sorbe::CScriptContext sorbe_script(std::make_unique<fuzzing::OneEntrySet>(data, 0));
  RunScenario(sorbe_script, data, size);
  static trenk2::CScriptContext trenk2_script(std::make_unique<fuzzing::OneEntrySet>(data, 0));
  RunScenario(trenk2_script, data, size);
  static vantis::CScriptContext vantis_script(std::make_unique<fuzzing::OneEntrySet>(data, 0));
  RunScenario(vantis_script, data, size);
  static pelim::CScriptContext pelim_script(std::make_unique<fuzzing::OneEntrySet>(data, 0));
  RunScenario(pelim_script, data, size);
  static dorva::CScriptContext dorva_script(std::make_unique<fuzzing::OneEntrySet>(data, 0));
  RunScenario(dorva_script, data, size);
  return 0;
}
