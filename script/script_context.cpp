/*
 * Runs the script in two halves: ResumeWait decides from m_state whether a wait is over, and Step
 * then runs one instruction or one pending call. Step advances only in kStateReady and reports the
 * end once m_stopped is set. IdleDue follows the same states to tell the caller when the next call
 * is due. Connect puts the message link into the engine context, and the destructor takes it out
 * again.
 */
#include "script/script_context.h"

#include <cstring>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "storage/archive_set.h"

namespace engine {

namespace {

constexpr char kScenarioExtension[] = "ISF";

std::string ScenarioBaseName() {
  EngineContext* ctx = EngineContext::Current();
  return ctx ? ctx->app.m_archiveNames[kArchiveScenario] : std::string("ISF");
}

std::unique_ptr<IDataSet> OpenScenarioSet() {
  // Without a data folder the set is returned unopened; the constructor's CheckScenarioSet then
  // judges it.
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

CScriptContext::CScriptContext() : ScriptContextBase(OpenScenarioSet()) { CheckScenarioSet(ScenarioBaseName()); }

CScriptContext::CScriptContext(std::unique_ptr<IDataSet> scenarios, const ScriptCoreSetup& setup)
    : ScriptContextBase(std::move(scenarios), setup) {
  CheckScenarioSet(ScenarioBaseName());
}

CScriptContext::~CScriptContext() {
  EngineContext* ctx = EngineContext::Current();
  // Another context may have put its own link there since, so the pointer is cleared only while it
  // is this object's.
  if (ctx && ctx->windows.script == &m_messageLink) ctx->windows.script = nullptr;
}

void CScriptContext::Connect(const ScriptLinks& links) {
  SetLinks(links);
  ReadPersistentCounts();
  if (EngineContext* ctx = EngineContext::Current()) ctx->windows.script = &m_messageLink;
}

bool CScriptContext::IsSameVoice() const {
  return m_voiceName[0] == 0 || m_savedVoiceName[0] == 0 || std::strcmp(m_voiceName, m_savedVoiceName) == 0;
}

uint32_t CScriptContext::ResumeWait(uint32_t now) {
  m_now = now;
  IScriptHost* host = m_links.host;
  if (host && (host->IsMidiFading() || host->IsSystemScreenOpen())) return 0;
  switch (m_state) {
    case kStateTimerWait:
      if (plat::TimeDiff(now, m_waitUntil) < 0) return 0;
      EndWait();
      return 1;
    case kStateClickSkippable:
    case kStateClickVoice:
    case kStateClickAuto:
    case kStateClickPlain:
      return ClickWaitStep(now) ? 1 : 0;
    case kStateStartPending:
      // The result is not examined: a failed load has stopped the script,
      // and the step that follows in this same idle call reports the end.
      // A context stopped at construction (no scenario archive) loads nothing.
      if (!m_stopped) LoadScenario(StartScenarioName());
      m_state = kStateReady;
      if (host) host->CommitScreens();
      return 1;
    case kStateReady:
      return 1;
    default:
      return 0;
  }
}

uint32_t CScriptContext::IdleDue(uint32_t now) {
  IScriptHost* host = m_links.host;
  // Tested before the system screen, because the end of the fade is polled even while such a
  // screen is open.
  if (host && host->IsMidiFading()) return kIdleEveryCall;
  if (host && host->IsSystemScreenOpen()) return kIdleNothingDue;
  switch (m_state) {
    case kStateTimerWait:
      return IdleDueAt(now, m_waitUntil);
    case kStateClickSkippable:
    case kStateClickVoice:
    case kStateClickAuto:
    case kStateClickPlain:
      return ClickWaitDue(now);
    case kStateStartPending:
    case kStateReady:
      return kIdleEveryCall;
    default:
      return kIdleNothingDue;
  }
}

uint32_t CScriptContext::Step() {
  if (m_stopped) return 0;
  IScriptHost* host = m_links.host;
  // The script is held up, not over, hence 1 and not 0.
  if (m_state != kStateReady || (host && host->IsSystemScreenOpen()) || !m_canAdvance) return 1;
  if (m_pendingJump == 1) {
    // The call pushes the current scenario and m_pc as its return point. It uses up this step, so
    // the first instruction of the called scenario runs in a later one.
    RunPendingCall(m_pendingJumpName);
    m_pendingJump = 0;
    return 1;
  }
  return ExecuteInstruction();
}

}  // namespace engine
