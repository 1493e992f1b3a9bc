#include "branch2/script/script_context.h"

#include <optional>

#include "branch2/script/mastov_cipher.h"
#include "branch2/script/opcode_table.h"
#include "branch2/storage/archive_set.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "storage/archive_set.h"
#include "storage/save_file.h"

namespace branch2 {

namespace {

constexpr char kScenarioBase[] = "ISF";
constexpr uint8_t kOpWaitScriptTimer = 251;
constexpr uint32_t kCountBits = 0xFFFF;

// The set of `base` in data folder 1 (empty when the folder or the base is
// not there).
std::unique_ptr<engine::IDataSet> BuildScenarioSet(std::string_view base) {
  auto set = std::make_unique<CPlainSet>();
  if (std::optional<fs::path> folder = engine::ResolveDataFolder(0))
    set->Build(*folder, base, CScriptContext::kScenarioCache, false);
  return set;
}

engine::ScriptCoreSetup Setup() {
  engine::ScriptCoreSetup setup;
  setup.cipher = &MastovCipher();
  setup.opcodes = &MastovOpcodeTable();
  return setup;
}

std::string StartScenarioName() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx ? ctx->profile.start_scenario : std::string("START");
}

}  // namespace

CScriptContext* SecondBranch(engine::ScriptCore& s) { return dynamic_cast<CScriptContext*>(&s); }

CScriptContext::CScriptContext() : CScriptContext(BuildScenarioSet(kScenarioBase)) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios)
    : ScriptContextBase(std::move(scenarios), Setup()) {
  CheckScenarioSet(kScenarioBase);
}

CScriptContext::~CScriptContext() = default;

void CScriptContext::Connect(const engine::ScriptLinks& links) {
  SetLinks(links);
  ReadPersistentCounts();
}

void CScriptContext::ReadPersistentCounts() {
  const engine::SaveLayout l = SaveFileLayout();
  m_persistentFlagCount = ReadRecordCount(l.FlagRecordEntry()) & kCountBits;
  m_persistentVariableCount = ReadRecordCount(l.VariableRecordEntry()) & kCountBits;
}

bool CScriptContext::ReopenScenarioArchives(std::string_view base) {
  m_scenarioArchives = BuildScenarioSet(base);
  return !m_scenarioArchives->IsEmpty();
}

engine::ArchiveKind CScriptContext::ReopenKindOf(uint8_t code) const {
  switch (code) {
    case 0: return engine::kArchiveScenario;
    case 1: return engine::kArchiveImage;
    case 2: return engine::kArchiveEffect;
    case 4: return engine::kArchiveVoice;
    case 5: return engine::kArchiveMusic;
    default: return engine::kArchiveData;
  }
}

void CScriptContext::ReportLoadFailure(engine::ScenarioLoadFailure why, std::string_view name) {
  using engine::ScenarioLoadFailure;
  const std::string failed = engine::FormatText(engine::Sjis("%s の読み込みに失敗しました。"), name);
  switch (why) {
    case ScenarioLoadFailure::kMissing:
    case ScenarioLoadFailure::kTooShort:
    case ScenarioLoadFailure::kUnreadable:
      StopWithMessage(failed);
      break;
    case ScenarioLoadFailure::kUnknownTag:
      // Never run, never reported.
      Stop();
      break;
    case ScenarioLoadFailure::kDebugForm:
      StopWithMessage(engine::Sjis("デバッグモードのシナリオは実行できません。"));
      engine::ShowEngineMessage(failed, plat::kBoxIconStop);
      break;
    case ScenarioLoadFailure::kCannotRun:
      StopCannotRun();
      break;
  }
}

uint32_t CScriptContext::ResumeWait(uint32_t now) {
  m_now = now;
  engine::IScriptHost* host = m_links.host;
  if (host && host->IsSystemScreenOpen()) return 0;
  switch (m_state) {
    case kStateTimed:
      if (plat::TimeDiff(now, m_waitUntil) < 0) return 0;
      EndWait();
      return 1;
    case kStateStartPending:
      // A failed load has stopped the script; the step that follows in this
      // same idle call reports the end. A context stopped at construction
      // loads nothing.
      if (!m_stopped) LoadScenario(StartScenarioName());
      m_state = kStateReady;
      if (host) host->CommitScreens();
      return 1;
    case kStateReady:
      return 1;
    case kStateMessageClick:
    case kStateAutoWithVoice:
    case kStateAuto:
    case kStateClick:
      return ClickWaitStep() ? 1 : 0;
    default:
      return 0;
  }
}

uint32_t CScriptContext::Step() {
  if (m_stopped) return 0;
  engine::IScriptHost* host = m_links.host;
  if (m_state != kStateReady || (host && host->IsSystemScreenOpen()) || !m_canAdvance) return 1;
  if (m_pendingJump == 1) {
    RunPendingCall(m_pendingJumpName);
    m_pendingJump = 0;
    return 1;
  }
  m_instrStart = m_pc;
  uint8_t opcode = 0;
  uint32_t length = 0, header = 0;
  // Byte 0 is the end, which leaves the pc where it is, so its length does
  // not matter; the code is followed by zero bytes, so running off its end
  // meets it too.
  if (m_pc < m_codeSize && m_code[m_pc] != 0 && !DecodeInstruction(m_pc, opcode, length, header)) {
    // A length of 0 would run the same instruction for ever, and one past
    // the code would read beyond it.
    StopCannotRun();
    return 0;
  }
  m_state = opcode;
  m_instrLength = length;
  m_pc = m_instrStart + header;
  m_pcMoved = 0;
  m_yield = 0;
  if (opcode == kOpWaitScriptTimer && length > 2)
    engine::ShowEngineMessage(engine::Sjis("このシナリオは実行できません。"), plat::kBoxIconStop);
  const uint32_t result = RunHandler(*m_opcodes, opcode);
  if (result != 0 && !m_yield && !m_pcMoved) m_pc = m_instrStart + length;
  m_yield = 0;
  return 1;
}

}  // namespace branch2
