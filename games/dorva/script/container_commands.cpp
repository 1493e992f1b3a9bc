#include "games/dorva/script/container_commands.h"

#include "engine/store_file.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/message_box.h"
#include "script/flag_set.h"
#include "script/opcode_table.h"
#include "script/persistent_record.h"
#include "script/script_core.h"
#include "script/variable_set.h"

namespace dorva {

namespace {

void ShowError(const char* utf8) { engine::ShowEngineMessage(engine::Sjis(utf8), plat::kBoxIconStop); }

// Every entry copied but `entry`, which gets `bytes`.
BlockPlan CopyAllBut(int32_t entry, std::vector<uint8_t> bytes) {
  BlockPlan plan;
  plan[static_cast<size_t>(entry)] = BlockAction::New(std::move(bytes));
  return plan;
}

// Opcode 56: u16 first, u16 last. Entry 30 becomes the range record of
// first..last (the count cut to the flag store), the rest copied.
uint32_t CmdSaveFlagRange(engine::ScriptCore& s, int32_t) {
  const auto [first, last] = engine::ReadFlagRangeOperands(s);
  IContainerScript* c = ContainerScript(s);
  if (s.m_stopped || !c) return engine::Completed(s);
  engine::MemoryStoreFile record;
  s.m_flags->SaveRange(record, first, last);
  if (!c->Container().Rewrite(CopyAllBut(kFlagBlockEntry, record.bytes())))
    ShowError("フラグの保存に失敗しました。");
  return engine::Completed(s);
}

// Opcode 57: u16 first, u16 last. The stored bits into first.., the rest up
// to last cleared; without a readable entry 30 the range is cleared.
uint32_t CmdLoadFlagRange(engine::ScriptCore& s, int32_t) {
  const auto [first, last] = engine::ReadFlagRangeOperands(s);
  IContainerScript* c = ContainerScript(s);
  if (s.m_stopped) return engine::Completed(s);
  std::vector<uint8_t> block;
  if (c && c->Container().ReadBlock(kFlagBlockEntry, block) == BlockRead::kRead) {
    engine::MemoryStoreFile file(std::move(block));
    engine::LoadFlagRangeOrClear(&file, *s.m_flags, first, last);
  } else {
    engine::LoadFlagRangeOrClear(nullptr, *s.m_flags, first, last);
  }
  return engine::Completed(s);
}

// The counts entries 30 and 31 start with, both required.
std::optional<std::pair<uint32_t, uint32_t>> StoredCounts(const CSaveContainer& c) {
  std::vector<uint8_t> flags, variables;
  if (c.ReadBlock(kFlagBlockEntry, flags) != BlockRead::kRead ||
      c.ReadBlock(kVariableBlockEntry, variables) != BlockRead::kRead || flags.size() < 4 || variables.size() < 4)
    return std::nullopt;
  engine::MemoryStoreFile f(std::move(flags)), v(std::move(variables));
  return std::make_pair(uint32_t{engine::RecordCount16(f)}, uint32_t{engine::RecordCount16(v)});
}

// Opcode 72: u16 flag count, u16 variable count. Nothing once the counts
// are in force; both entries there give their counts; else both blocks are
// reserved anew (entry 32 and the slots copied).
uint32_t CmdReserveSaveArea(engine::ScriptCore& s, int32_t) {
  const auto [flags, variables] = engine::ReadRecordCountOperands(s);
  IContainerScript* c = ContainerScript(s);
  if (s.m_stopped || !c || s.m_persistentFlagCount != 0 || s.m_persistentVariableCount != 0)
    return engine::Completed(s);
  const CSaveContainer& container = c->Container();
  ContainerIndex index;
  uint64_t length = 0;
  const BlockRead state = container.ReadIndexState(index, length);
  // A container that cannot be read now is not reserved anew over its
  // stored blocks.
  if (state == BlockRead::kDamaged) {
    ShowError("保存領域の確保に失敗しました。");
    return engine::Completed(s);
  }
  if (state == BlockRead::kRead && index[kFlagBlockEntry] != 0 && index[kVariableBlockEntry] != 0) {
    if (std::optional<std::pair<uint32_t, uint32_t>> counts = StoredCounts(container))
      s.SetPersistentCounts(counts->first, counts->second);
    else
      ShowError("保存領域の確保に失敗しました。");
    return engine::Completed(s);
  }
  BlockPlan plan;
  plan[kFlagBlockEntry] = BlockAction::New(ReservedFlagBlock(flags));
  plan[kVariableBlockEntry] = BlockAction::New(ReservedVariableBlock(variables));
  if (container.Rewrite(plan))
    s.SetPersistentCounts(flags, variables);
  else
    ShowError("保存領域の確保に失敗しました。");
  return engine::Completed(s);
}

// Opcode 74: val position, val first, val count, u8 kind (0 flags, 1
// variables). A missing container or entry is silent.
uint32_t CmdLoadPersistentRange(engine::ScriptCore& s, int32_t) {
  const auto [position, first, count, kind] = engine::ReadPersistentRangeOperands(s);
  IContainerScript* c = ContainerScript(s);
  if (s.m_stopped || !c || !c->Container().Exists()) return engine::Completed(s);
  if (kind > 1) {
    ShowError("フラグ・変数のロードに失敗しました。");
    return engine::Completed(s);
  }
  std::vector<uint8_t> block;
  const BlockRead read = c->Container().ReadBlock(kind == 0 ? kFlagBlockEntry : kVariableBlockEntry, block);
  if (read == BlockRead::kAbsent) return engine::Completed(s);
  const int64_t stored = kind == 0 ? s.m_persistentFlagCount : s.m_persistentVariableCount;
  engine::MemoryStoreFile file(std::move(block));
  if (read == BlockRead::kDamaged ||
      !engine::RangeOnRecord(file, false, kind, position, first, count, stored, *s.m_flags, *s.m_variables,
                             s.PersistentRangesWithinStoredCount()))
    ShowError("フラグ・変数のロードに失敗しました。");
  return engine::Completed(s);
}

}  // namespace

IContainerScript* ContainerScript(engine::ScriptCore& s) { return dynamic_cast<IContainerScript*>(&s); }

void AddContainerCommands(engine::OpcodeTable& t) {
  t.Set(56, CmdSaveFlagRange).Set(57, CmdLoadFlagRange).Set(72, CmdReserveSaveArea).Set(74, CmdLoadPersistentRange);
}

void ReadContainerCounts(engine::ScriptCore& s, const CSaveContainer& c) {
  const std::optional<std::pair<uint32_t, uint32_t>> counts = StoredCounts(c);
  s.SetPersistentCounts(counts ? counts->first : 0, counts ? counts->second : 0);
}

bool StoreContainerRange(engine::ScriptCore& s, const CSaveContainer& c, int32_t position, int32_t first,
                         int32_t count, uint8_t kind) {
  ContainerIndex index;
  uint64_t length = 0;
  // No container (or one shorter than its index): nothing to store into.
  if (c.ReadIndexState(index, length) == BlockRead::kAbsent) return true;
  if (kind > 1) {
    ShowError("フラグ・変数の保存に失敗しました。");
    return false;
  }
  const int32_t entry = kind == 0 ? kFlagBlockEntry : kVariableBlockEntry;
  std::vector<uint8_t> block;
  const BlockRead read = c.ReadBlock(entry, block);
  if (read == BlockRead::kAbsent) return true;
  const std::vector<uint8_t> before = block;
  const int64_t stored = kind == 0 ? s.m_persistentFlagCount : s.m_persistentVariableCount;
  engine::MemoryStoreFile file(std::move(block));
  bool ok = read == BlockRead::kRead &&
            engine::RangeOnRecord(file, true, kind, position, first, count, stored, *s.m_flags, *s.m_variables,
                                  s.PersistentRangesWithinStoredCount());
  // Nothing to store (a position at or past the count, an empty range):
  // the container is left as it is.
  if (ok && file.bytes() != before) ok = c.Rewrite(CopyAllBut(entry, file.bytes()));
  if (!ok) ShowError("フラグ・変数の保存に失敗しました。");
  return ok;
}

bool LoadReadMarks(engine::ScriptCore& s, const CSaveContainer& c) {
  if (!s.m_globalFlags) return false;
  std::vector<uint8_t> block;
  const BlockRead read = c.ReadBlock(kReadMarkEntry, block);
  if (read == BlockRead::kAbsent) return true;
  engine::MemoryStoreFile file(std::move(block));
  if (read == BlockRead::kRead && s.m_globalFlags->LoadRunLength(file)) return true;
  s.StopWithMessage(engine::Sjis("メッセージフラグの確保に失敗しました。"));
  return false;
}

bool WriteReadMarks(engine::ScriptCore& s, const CSaveContainer& c) {
  if (!s.m_globalFlagsReady || !s.m_globalFlags) return false;
  return c.Rewrite(CopyAllBut(kReadMarkEntry, s.m_globalFlags->RunLengthBlock()));
}

}  // namespace dorva
