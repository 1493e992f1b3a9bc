// SORBE's commands on the persistent sections of "SORBE.SAV": reserve both
// (opcode 72), save and load a flag range (56, 57) and load a range into a
// position (74); opcode 73 is the shared command, stored through
// CScriptContext::SavePersistentRange. Each opens the file, works and
// closes it.
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/sorbe/script/script_context.h"
#include "platform/message_box.h"
#include "script/persistent_record.h"

namespace sorbe {

namespace {

void ShowError(const char* utf8) { engine::ShowEngineMessage(engine::Sjis(utf8), plat::kBoxIconStop); }

std::unique_ptr<engine::SaveFileBackend> Open(engine::SaveFileOpen mode) {
  return engine::OpenSaveFileBackend(GetSaveFilePath(), mode);
}

// The file for writing, made first when there is none.
std::unique_ptr<engine::SaveFileBackend> OpenOrCreate(const CScriptContext& c) {
  if (!SaveFileExists() && !CreateSaveFile(GetSaveFilePath(), c.SlotSize(), c.SaveLayout())) return nullptr;
  return Open(engine::SaveFileOpen::kReadWrite);
}

// Opcode 72: u16 flag count, u16 variable count. Nothing once counts are
// in force; sections already made give their counts.
uint32_t CmdReserveSections(engine::ScriptCore& s, int32_t) {
  const auto [flags, variables] = engine::ReadRecordCountOperands(s);
  CScriptContext* c = SorbeContext(s);
  if (s.m_stopped || !c || s.m_persistentFlagCount > 0 || s.m_persistentVariableCount > 0)
    return engine::Completed(s);
  std::unique_ptr<engine::SaveFileBackend> f = OpenOrCreate(*c);
  std::optional<std::pair<uint32_t, uint32_t>> counts;
  if (f) counts = ReserveSections(*f, c->SlotSize(), flags, variables, c->SaveLayout());
  if (counts)
    s.SetPersistentCounts(counts->first, counts->second);
  else
    ShowError("保存領域の確保に失敗しました。");
  return engine::Completed(s);
}

// Opcode 56: u16 first, u16 last.
uint32_t CmdSaveFlagRange(engine::ScriptCore& s, int32_t) {
  const auto [first, last] = engine::ReadFlagRangeOperands(s);
  CScriptContext* c = SorbeContext(s);
  if (s.m_stopped || !c) return engine::Completed(s);
  std::unique_ptr<engine::SaveFileBackend> f = OpenOrCreate(*c);
  if (!f || SaveFlagRange(*f, c->SlotSize(), *s.m_flags, first, last, c->SaveLayout()) != SectionResult::kDone)
    ShowError("フラグの保存に失敗しました。");
  return engine::Completed(s);
}

// Opcode 57: u16 first, u16 last. Without a stored section the range is
// cleared; no message.
uint32_t CmdLoadFlagRange(engine::ScriptCore& s, int32_t) {
  const auto [first, last] = engine::ReadFlagRangeOperands(s);
  CScriptContext* c = SorbeContext(s);
  if (s.m_stopped) return engine::Completed(s);
  std::unique_ptr<engine::SaveFileBackend> f = Open(engine::SaveFileOpen::kRead);
  LoadFlagRange(f.get(), *s.m_flags, first, last, c ? c->SaveLayout() : SorbeSaveLayout());
  return engine::Completed(s);
}

// Opcode 74: val position, val first, val count, u8 kind (0 flags, 1
// variables). A missing file is silent.
uint32_t CmdLoadPersistentRange(engine::ScriptCore& s, int32_t) {
  const auto [position, first, count, kind] = engine::ReadPersistentRangeOperands(s);
  CScriptContext* c = SorbeContext(s);
  if (s.m_stopped || !c) return engine::Completed(s);
  c->LoadPersistentRange(position, first, count, kind);
  return engine::Completed(s);
}

}  // namespace

void AddSorbeSaveCommands(engine::OpcodeTable& t) {
  t.Set(56, CmdSaveFlagRange).Set(57, CmdLoadFlagRange).Set(72, CmdReserveSections).Set(74, CmdLoadPersistentRange);
}

}  // namespace sorbe
