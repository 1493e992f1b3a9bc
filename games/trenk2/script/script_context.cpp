/*
 * Sets up a script context over the scenario archives and gates its step. The default constructor
 * opens the archives and delegates until the two-argument constructor is reached, so the starting
 * state is set there however the context is built. Step checks its own holds, then leaves
 * execution to the base class.
 */
#include "games/trenk2/script/script_context.h"

#include "engine/engine_context.h"
#include "engine/script_host.h"
#include "games/trenk2/script/opcode_table.h"
#include "games/trenk2/script/trenk2_cipher.h"
#include "storage/archive_set.h"

namespace trenk2 {

namespace {

constexpr char kScenarioExtension[] = "ISF";

}  // namespace

std::unique_ptr<engine::IDataSet> CScriptContext::OpenScenarioSet() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  // Without an engine context there is no profile to ask, so the base name falls back to ISF.
  const std::string base = ctx ? ctx->app.m_archiveNames[engine::kArchiveScenario] : std::string("ISF");
  auto set = std::make_unique<engine::CArchiveSet>();
  // With no data folder the set is returned without being opened.
  if (std::optional<engine::fs::path> folder = engine::ResolveDataFolder(0)) set->Open(*folder, base, kScenarioExtension);
  return set;
}

engine::ScriptCoreSetup CScriptContext::Trenk2Setup() {
  engine::ScriptCoreSetup setup;
  setup.cipher = &Trenk2Cipher();
  setup.opcodes = &Trenk2OpcodeTable();
  return setup;
}

CScriptContext::CScriptContext() : CScriptContext(OpenScenarioSet()) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios)
    : CScriptContext(std::move(scenarios), Trenk2Setup()) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, const engine::ScriptCoreSetup& setup)
    : engine::CScriptContext(std::move(scenarios), setup) {
  SetWaitedSeChannel(kNoWaitedChannel);
  m_choiceWindow = -1;
  m_optionPages.SetLayout(engine::OptionLayout::kTrenk2);
}

uint32_t CScriptContext::Step() {
  // The order decides the result: a stopped context gives 0 even while the host blocks the script,
  // and a pending wait gives 1 before the host is asked.
  if (m_stopped) return 0;
  if (m_state != engine::kStateReady) return 1;
  if (engine::IScriptHost* host = m_links.host; host && host->IsScriptBlocked()) return 1;
  return engine::CScriptContext::Step();
}

CScriptContext* Trenk2Context(engine::ScriptCore& s) { return dynamic_cast<CScriptContext*>(&s); }

}  // namespace trenk2
