/*
 * Runs SORBE's scenario scripts and moves their flags, variables and slot records to and from the
 * save file. Construction checks the scenario set and may leave the context stopped; Connect must
 * follow, since it supplies the links and reads the persistent counts that later bound range loads
 * and saves. ResumeWait and Step share m_state: the first ends a pending wait or loads the start
 * scenario, the second executes an instruction only in the ready state. IdleDue reads the same
 * state to tell when ResumeWait is next worth calling.
 */
#include "games/sorbe/script/script_context.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/idle_services.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/sorbe/script/sorbe_cipher.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "storage/archive_set.h"

namespace sorbe {

namespace {

constexpr char kScenarioExtension[] = "ISF";

// Without an engine context the built-in base name stands in, so a context can be constructed
// before the engine exists.
std::string ScenarioBaseName() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx ? ctx->app.m_archiveNames[engine::kArchiveScenario] : std::string("QVSNR");
}

std::unique_ptr<engine::IDataSet> OpenScenarioSet() {
  auto set = std::make_unique<engine::CArchiveSet>();
  // With no data folder the set is returned unopened rather than null, and the constructor's check
  // decides what follows.
  if (std::optional<fs::path> folder = engine::ResolveDataFolder(0))
    set->Open(*folder, ScenarioBaseName(), kScenarioExtension);
  return set;
}

std::string StartScenarioName() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  if (!ctx) return "START";
  // An empty name in the app means no override, so the profile's start scenario is used.
  return ctx->app.m_startScenarioName.empty() ? ctx->profile.start_scenario : ctx->app.m_startScenarioName;
}

OffsetFileLayout ProfileSaveLayout() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx ? OffsetFileLayout::Of(ctx->profile) : SorbeSaveLayout();
}

void ShowError(const char* utf8) { engine::ShowEngineMessage(engine::Sjis(utf8), plat::kBoxIconStop); }

}  // namespace

engine::ScriptCoreSetup CScriptContext::SorbeSetup() {
  engine::ScriptCoreSetup setup;
  setup.cipher = &SorbeCipher();
  setup.opcodes = &SorbeOpcodeTable();
  // SORBE's frame handles the held Ctrl and Shift itself.
  setup.held_keys_skip = false;
  return setup;
}

std::unique_ptr<engine::IDataSet> CScriptContext::OpenScenarioArchives() { return OpenScenarioSet(); }

CScriptContext::CScriptContext() : CScriptContext(OpenScenarioSet()) {}

CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios)
    : CScriptContext(std::move(scenarios), SorbeSetup(), ProfileSaveLayout()) {}

// The other constructors end here, so the set is checked once whichever way the context is made.
CScriptContext::CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, const engine::ScriptCoreSetup& setup,
                               const OffsetFileLayout& layout)
    : engine::ScriptContextBase(std::move(scenarios), setup), m_saveLayout(layout) {
  CheckScenarioSet(ScenarioBaseName());
  if (m_stopped) {
    // What was made is given back; the stopped context runs nothing.
    m_code.clear();
    // clear() alone keeps the capacity; shrink_to_fit asks for the memory itself to be released.
    m_code.shrink_to_fit();
    m_codeSize = 0;
    m_gosubStack.clear();
    m_gosubStack.shrink_to_fit();
  }
}

CScriptContext::~CScriptContext() {
  // The host is used here, so it must still be alive if a music entry is open.
  if (m_musicEntryOpen && m_links.host)
    if (engine::IDataSet* set = m_links.host->ArchiveSetOf(engine::kArchiveMusic)) set->CloseFile();
}

// The counts are read here, not at construction, where a program's own
// reader would not be reached.
void CScriptContext::Connect(const engine::ScriptLinks& links) {
  SetLinks(links);
  ReadPersistentCounts();
}

uint32_t CScriptContext::ResumeWait(uint32_t now) {
  // The time is recorded even when the call then returns 0.
  m_now = now;
  engine::IScriptHost* host = m_links.host;
  // A fade holds back every state: a timer that runs out meanwhile is ended only by a call after
  // the fade.
  if (host && host->IsMidiFading()) return 0;
  switch (m_state) {
    case engine::kStateTimerWait:
      // The wait ends at its due time exactly: with m_waitUntil at 1000, a call at 999 returns 0
      // and one at 1000 goes on.
      if (plat::TimeDiff(now, m_waitUntil) < 0) return 0;
      EndWait();
      return 1;
    case engine::kStateStartPending:
      // A failed load has stopped the script; the step that follows reports it.
      if (!m_stopped) LoadScenario(StartScenarioName());
      // Ready is set after a failed load too, so the load is not tried again on the next call.
      m_state = engine::kStateReady;
      return 1;
    case engine::kStateReady:
      return 1;
    default:
      return 0;
  }
}

// The cases must stay in line with ResumeWait: a state it can end but that is missing here would
// be reported as having nothing due.
uint32_t CScriptContext::IdleDue(uint32_t now) {
  engine::IScriptHost* host = m_links.host;
  if (host && host->IsMidiFading()) return engine::kIdleEveryCall;
  switch (m_state) {
    case engine::kStateTimerWait:
      return engine::IdleDueAt(now, m_waitUntil);
    case engine::kStateStartPending:
    case engine::kStateReady:
      return engine::kIdleEveryCall;
    default:
      return engine::kIdleNothingDue;
  }
}

uint32_t CScriptContext::Step() {
  // Tested before the waits, so a stopped context gives 0 even while the log window is open.
  if (m_stopped) return 0;
  engine::IScriptHost* host = m_links.host;
  if (m_state != engine::kStateReady || (host && host->IsLogWindowOpen())) return 1;
  return ExecuteInstruction();
}

bool CScriptContext::UsesUserTextSpeed(int32_t n) const {
  return n >= 0 && n < kTextWindows && m_textSpeed[static_cast<size_t>(n)] != 0;
}

void CScriptContext::SetUsesUserTextSpeed(int32_t n, uint8_t on) {
  if (n >= 0 && n < kTextWindows) m_textSpeed[static_cast<size_t>(n)] = on;
}

void CScriptContext::SetRightClickEnabled(uint8_t) {
  if (m_links.host) m_links.host->SetBacklogAllowed(true);
}

bool CScriptContext::IsRightClickEnabled() const { return m_links.host && m_links.host->IsBacklogAllowed(); }

// The size follows the current flag and variable counts; a missing store counts as zero.
uint64_t CScriptContext::SlotSize() const {
  return m_saveLayout.SlotSize(static_cast<uint64_t>(m_flags ? m_flags->m_byteCount : 0),
                              static_cast<uint64_t>(m_variables ? m_variables->m_count : 0));
}

void CScriptContext::ReadPersistentCounts() {
  const fs::path path = GetSaveFilePath();
  SetPersistentCounts(ReadSavedFlagCount(path, m_saveLayout), ReadSavedVariableCount(path, m_saveLayout));
}

bool CScriptContext::SavePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) {
  std::unique_ptr<engine::SaveFileBackend> f =
      engine::OpenSaveFileBackend(GetSaveFilePath(), engine::SaveFileOpen::kReadWrite);
  // Without a file there is nothing to store into; a file that is there but
  // cannot be written (protected, or a link) is a failed write and is told.
  if (!f && !SaveFileExists()) return true;
  // Kind 0 picks the flag count and any other value the variable count; an unknown kind is left
  // for PersistentRange to refuse.
  const int64_t stored = kind == 0 ? m_persistentFlagCount : m_persistentVariableCount;
  if (f && PersistentRange(*f, true, kind, position, first, count, stored, *m_flags, *m_variables, m_saveLayout) ==
      SectionResult::kDone)
    return true;
  ShowError("フラグ・変数の保存に失敗しました。");
  return false;
}

bool CScriptContext::LoadPersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) {
  std::unique_ptr<engine::SaveFileBackend> f =
      engine::OpenSaveFileBackend(GetSaveFilePath(), engine::SaveFileOpen::kRead);
  // Unlike the save, a file that exists but cannot be opened is also passed over silently, and the
  // flags and variables keep their values.
  if (!f) return true;
  const int64_t stored = kind == 0 ? m_persistentFlagCount : m_persistentVariableCount;
  if (PersistentRange(*f, false, kind, position, first, count, stored, *m_flags, *m_variables, m_saveLayout) ==
      SectionResult::kDone)
    return true;
  ShowError(LoadRangeFailureText());
  return false;
}

SlotRecord CScriptContext::MakeSlotRecord(const std::array<plat::Point, kSlotWindowCount>& positions) const {
  SlotRecord r;
  engine::EngineContext* ctx = engine::EngineContext::Current();
  r.time = ctx && ctx->platform ? ctx->platform->LocalTime() : plat::LocalTimeNow();
  GetSaveInfo(r.info.data());
  // Only the first m_byteCount bytes are taken, the same count ReadSlotRecord passes when reading
  // a slot back.
  if (m_flags) r.flags.assign(m_flags->m_bits.begin(), m_flags->m_bits.begin() + m_flags->m_byteCount);
  if (m_variables) {
    r.variables.resize(static_cast<size_t>(m_variables->m_count));
    for (int32_t i = 0; i < m_variables->m_count; ++i) r.variables[static_cast<size_t>(i)] = m_variables->Get(i);
  }
  r.positions = positions;
  return r;
}

bool CScriptContext::WriteSlotRecord(int32_t slot, const std::array<plat::Point, kSlotWindowCount>& positions) {
  const fs::path path = GetSaveFilePath();
  // A new file is laid out with the slot size of this moment, so the counts should be settled
  // before the first save.
  if (!SaveFileExists() && !CreateSaveFile(path, SlotSize(), m_saveLayout)) return false;
  std::unique_ptr<engine::SaveFileBackend> f = engine::OpenSaveFileBackend(path, engine::SaveFileOpen::kReadWrite);
  // The record is built only once the file is open; failure is returned without a message.
  return f && WriteSlot(*f, slot, MakeSlotRecord(positions), m_saveLayout);
}

bool CScriptContext::ReadSlotRecord(int32_t slot, SlotRecord& out) const {
  std::unique_ptr<engine::SaveFileBackend> f =
      engine::OpenSaveFileBackend(GetSaveFilePath(), engine::SaveFileOpen::kRead);
  // Both stores must exist here, and their counts fix how much of the slot is read as flags and as
  // variables.
  return f && ReadSlot(*f, slot, static_cast<size_t>(m_flags->m_byteCount),
                       static_cast<size_t>(m_variables->m_count), out, m_saveLayout);
}

CScriptContext* SorbeContext(engine::ScriptCore& s) { return dynamic_cast<CScriptContext*>(&s); }

}  // namespace sorbe
