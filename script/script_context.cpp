#include "script/script_context.h"

#include <cstring>

#include "engine/engine_context.h"
#include "engine/user_messages.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "storage/archive_set.h"

namespace engine {

namespace {

constexpr char kScenarioExtension[] = "ISF";
constexpr int32_t kStateReady = -1;
constexpr int32_t kStateStartPending = -2;
constexpr int32_t kStateTimerWait = 242;

std::string ScenarioBaseName() {
  EngineContext* ctx = EngineContext::Current();
  return ctx ? ctx->app.m_archiveNames[kArchiveScenario] : std::string("ISF");
}

std::unique_ptr<IDataSet> OpenScenarioSet() {
  auto set = std::make_unique<CArchiveSet>();
  if (std::optional<fs::path> folder = ResolveDataFolder(0))
    set->Open(*folder, ScenarioBaseName(), kScenarioExtension);
  return set;
}

std::string StartScenarioName() {
  EngineContext* ctx = EngineContext::Current();
  if (!ctx) return "START";
  return ctx->app.m_startScenarioName.empty() ? ctx->profile.start_scenario : ctx->app.m_startScenarioName;
}

}  // namespace

CScriptContext::CScriptContext() : ScriptCore(OpenScenarioSet()) { CheckScenarioSet(ScenarioBaseName()); }

CScriptContext::CScriptContext(std::unique_ptr<IDataSet> scenarios, const ScriptCoreSetup& setup)
    : ScriptCore(std::move(scenarios), setup) {
  CheckScenarioSet(ScenarioBaseName());
}

CScriptContext::~CScriptContext() = default;

void CScriptContext::CheckScenarioSet(std::string_view base) {
  if (m_scenarioArchives && !m_scenarioArchives->IsEmpty()) return;
  ShowEngineMessage(FormatResourceString(kStrLinkedFileUnusable, base), plat::kBoxIconStop);
  m_stopped = 1;
}

bool CScriptContext::IsSameVoice() const {
  return m_voiceName[0] == 0 || m_savedVoiceName[0] == 0 || std::strcmp(m_voiceName, m_savedVoiceName) == 0;
}

uint32_t CScriptContext::ResumeWait(uint32_t now) {
  m_now = now;
  switch (m_state) {
    case kStateTimerWait:
      if (plat::TimeDiff(now, m_waitUntil) < 0) return 0;
      EndWait();
      return 1;
    case kStateStartPending:
      // The result is not examined: a failed load has stopped the script,
      // and the step that follows in this same idle call reports the end.
      LoadScenario(StartScenarioName());
      m_state = kStateReady;
      return 1;
    case kStateReady:
      return 1;
    default:
      return 0;
  }
}

uint32_t CScriptContext::Step() {
  if (m_stopped) return 0;
  if (m_state != kStateReady || !m_canAdvance) return 1;
  m_instrStart = m_pc;
  if (m_pc < m_codeSize && m_code[m_pc] == 0) {
    m_state = 0;
    m_ended = 1;
    return 0;
  }
  uint8_t opcode = 0;
  uint32_t length = 0, header = 0;
  if (!DecodeInstruction(m_pc, opcode, length, header)) {
    StopCannotRun();
    return 0;
  }
  m_state = opcode;
  m_pcMoved = 0;
  // No command has a handler yet: each completes at once.
  EndWait();
  m_pc = m_instrStart + length;
  return 1;
}

}  // namespace engine
