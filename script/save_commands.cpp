// The commands on the save file: the persistent flag and variable records
// shared by all slots (opcodes 56, 57, 72-74) and the scenario's own save and
// load (239).
#include <algorithm>
#include <climits>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/byte_order.h"
#include "platform/message_box.h"
#include "script/opcode_table.h"
#include "script/persistent_record.h"
#include "script/script_core.h"
#include "script/slot_values.h"

namespace engine {

namespace {

void ShowError(const char* utf8) { ShowEngineMessage(Sjis(utf8), plat::kBoxIconStop); }

// Opcode 56: u16 first, u16 last. The persistent flag record then holds
// exactly that range.
uint32_t CmdSavePersistentFlags(ScriptCore& s, int32_t) {
  const auto [first, last] = ReadFlagRangeOperands(s);
  if (s.m_stopped) return Completed(s);
  ISaveFile* f = s.links().save;
  const uint32_t entry = ScriptCore::SaveFileLayout().FlagRecordEntry();
  MemoryStoreFile record;
  s.m_flags->SaveRange(record, first, last);
  if (!f || f->EntryOffset(entry) > f->Length() || !s.WriteSaveRecord(entry, record.bytes()))
    ShowError("フラグの保存に失敗しました。");
  return Completed(s);
}

// Opcode 57: u16 first, u16 last. Without a record the range is cleared.
uint32_t CmdLoadPersistentFlags(ScriptCore& s, int32_t) {
  const auto [first, last] = ReadFlagRangeOperands(s);
  if (s.m_stopped) return Completed(s);
  ISaveFile* f = s.links().save;
  const uint32_t at = f ? f->EntryOffset(ScriptCore::SaveFileLayout().FlagRecordEntry()) : 0;
  if (at != 0) {
    if (f->Seek(at)) s.m_flags->LoadRange(*f, first, last);
  } else {
    s.m_flags->SetRange(first, last, 0);
  }
  return Completed(s);
}

// The record of opcode 72: the count, then room for it (4 bytes a variable;
// the program's room for flags).
std::vector<uint8_t> NewRecord(const ScriptCore& s, uint32_t count, bool flags) {
  const uint64_t room = flags ? s.PersistentFlagRoom(count) : 4ull * count;
  std::vector<uint8_t> r(static_cast<size_t>(4 + room), 0);
  for (size_t i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(count >> (8 * i));
  return r;
}

// Opcode 72: u16 flag count, u16 variable count. Existing records keep
// their counts; else both records are made.
uint32_t CmdAllocPersistentRecords(ScriptCore& s, int32_t) {
  const auto [n, m] = ReadRecordCountOperands(s);
  if (s.m_stopped || s.m_persistentFlagCount != 0 || s.m_persistentVariableCount != 0) return Completed(s);
  const SaveLayout l = ScriptCore::SaveFileLayout();
  ISaveFile* f = s.links().save;
  bool ok = f != nullptr;
  uint32_t flags = n, variables = m;
  if (ok && f->EntryOffset(l.FlagRecordEntry()) != 0 && f->EntryOffset(l.VariableRecordEntry()) != 0) {
    ok = f->Seek(f->EntryOffset(l.FlagRecordEntry())) && ReadU32(*f, flags) &&
         f->Seek(f->EntryOffset(l.VariableRecordEntry())) && ReadU32(*f, variables);
  } else if (ok) {
    ok = s.WriteSaveRecord(l.FlagRecordEntry(), NewRecord(s, n, true)) &&
         s.WriteSaveRecord(l.VariableRecordEntry(), NewRecord(s, m, false));
  }
  if (ok)
    s.SetPersistentCounts(flags & 0xFFFF, variables & 0xFFFF);
  else
    ShowError("保存領域の確保に失敗しました。");
  return Completed(s);
}

// The range on the open save file's record: element `position` of the
// record goes with item `first`, and so on, within the record.
bool RangeOnSaveFile(ScriptCore& s, int32_t position, int32_t first, int32_t count, uint8_t kind, bool store) {
  const SaveLayout l = ScriptCore::SaveFileLayout();
  ISaveFile* f = s.links().save;
  if (kind > 1) {
    if (store)
      ShowError("フラグ・変数の保存に失敗しました。");
    else if (f && f->EntryOffset(l.VariableRecordEntry()) != 0)
      ShowError("フラグ・変数のロードに失敗しました。");
    return false;
  }
  const uint32_t entry = kind == 0 ? l.FlagRecordEntry() : l.VariableRecordEntry();
  const int64_t records = kind == 0 ? s.m_persistentFlagCount : s.m_persistentVariableCount;
  const uint32_t at = f ? f->EntryOffset(entry) : 0;
  if (at == 0 || !f->Seek(at)) return true;
  if (!RangeOnRecord(*f, store, kind, position, first, count, records, *s.m_flags, *s.m_variables,
                     s.PersistentRangesWithinStoredCount()) &&
      store) {
    // A write the file refused (protected, a link, a disk error) is told.
    ShowError("フラグ・変数の保存に失敗しました。");
    return false;
  }
  return true;
}

// Opcodes 73 (arg 1: store, through the program's StorePersistentRange) and
// 74 (arg 0: restore): val position, val first, val count, u8 kind (0 flags,
// 1 variables).
uint32_t CmdPersistentRange(ScriptCore& s, int32_t store) {
  const auto [position, first, count, kind] = ReadPersistentRangeOperands(s);
  if (s.m_stopped) return Completed(s);
  if (store)
    s.StorePersistentRange(position, first, count, kind);
  else
    RangeOnSaveFile(s, position, first, count, kind, false);
  return Completed(s);
}

// Opcode 239, sub-command 3: copies out of a saved slot without loading it.
void CopyFromSlot(ScriptCore& s) {
  const uint8_t k = s.ReadByte();
  const SaveLayout l = ScriptCore::SaveFileLayout();
  ISaveFile* f = s.links().save;
  if (k == 3) {
    const int32_t var = s.ReadValue();
    if (!s.m_stopped) s.m_variables->Set(var, s.FindNewestSlot());
    return;
  }
  if (k == 2) {
    const int32_t first = s.ReadValue();
    const int32_t first_slot = s.ReadValue();
    const int32_t count = s.ReadValue();
    const int32_t target = s.ReadValue();
    for (int32_t j = 0; j < count && !s.m_stopped; ++j) {
      const int64_t slot = static_cast<int64_t>(first_slot) + j;
      if (slot >= l.slots) break;
      const int32_t used = slot >= 0 && s.IsSaveSlotUsed(static_cast<int32_t>(slot)) ? 1 : 0;
      const int64_t at = static_cast<int64_t>(first) + j;
      if (at > INT32_MAX) break;
      if (target == 0)
        s.m_flags->SetBit(static_cast<int32_t>(at), used);
      else
        s.m_variables->Set(static_cast<int32_t>(at), used);
    }
    return;
  }
  if (k > 1) return;
  const int32_t dest = s.ReadValue();
  const int32_t slot = s.ReadValue();
  const int32_t source = s.ReadValue();
  const int32_t count = s.ReadValue();
  const int32_t target = k == 0 ? s.ReadValue() : 1;
  if (s.m_stopped || !s.IsSaveSlotUsed(slot)) return;
  // The slot's flags (as many bytes as the current flag count needs), then
  // its variables (the current variable count).
  const uint64_t flags_at = f->EntryOffset(static_cast<uint32_t>(slot)) + static_cast<uint64_t>(l.FlagsAt());
  std::vector<uint8_t> bits(k == 0 ? static_cast<size_t>(s.m_flags->m_byteCount) : 0);
  std::vector<uint8_t> bytes(k == 1 ? static_cast<size_t>(s.m_variables->m_count) * 4 : 0);
  if (k == 0 && (!f->Seek(flags_at) || !f->Read(bits.data(), bits.size()))) return;
  if (k == 1 && (!f->Seek(flags_at + static_cast<uint64_t>(s.m_flags->m_byteCount)) ||
                 !f->Read(bytes.data(), bytes.size())))
    return;
  CopySlotValues(s, k, dest, source, count, target, bits, bytes);
}

}  // namespace

void CopySlotValues(ScriptCore& s, uint8_t k, int32_t dest, int32_t source, int32_t count, int32_t target,
                    const std::vector<uint8_t>& flag_bytes, const std::vector<uint8_t>& variable_bytes) {
  const int64_t flag_count = s.m_flags->m_bitCount, var_count = s.m_variables->m_count;
  const int64_t slot_flags = static_cast<int64_t>(flag_bytes.size()) * 8;
  const int64_t slot_vars = static_cast<int64_t>(variable_bytes.size()) / 4;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t from = static_cast<int64_t>(source) + i, to = static_cast<int64_t>(dest) + i;
    if (from < 0 || to < 0) break;
    if (k == 0) {
      if (from >= std::min(flag_count, slot_flags) || to >= (target == 0 ? flag_count : var_count)) break;
      const int32_t bit = (flag_bytes[static_cast<size_t>(from / 8)] >> (from % 8)) & 1;
      if (target == 0)
        s.m_flags->SetBit(static_cast<int32_t>(to), bit);
      else
        s.m_variables->Set(static_cast<int32_t>(to), bit);
    } else {
      if (from >= std::min(var_count, slot_vars) || to >= var_count) break;
      s.m_variables->Set(static_cast<int32_t>(to),
                         static_cast<int32_t>(plat::GetLe32(&variable_bytes[static_cast<size_t>(from) * 4])));
    }
  }
}

namespace {

// Opcode 239: u8 sub-command, then its operands. Every sub-command
// completes; one outside 1..8 does nothing. `short_form` 1 is the form whose
// layout (6) has four values (the fifth 0) and whose 7 and 8 read nothing
// and do nothing.
uint32_t CmdSaveLoad(ScriptCore& s, int32_t short_form) {
  const uint8_t sub = s.ReadByte();
  IScriptHost* host = s.links().host;
  if (short_form && sub == 6) {
    int32_t v[4];
    for (int32_t& x : v) x = s.ReadValue();
    if (!s.m_stopped && s.links().layers) s.links().layers->SetTextLayout(v[0], v[1], v[2], v[3], false);
    return Completed(s);
  }
  if (short_form && sub >= 7) return Completed(s);
  switch (sub) {
    case 1: {
      const int32_t slot = s.ReadValue();
      const int32_t layer = s.ReadValue();
      if (!s.m_stopped) s.SaveToSlot(slot, layer);
      break;
    }
    case 2: {
      // A load that succeeds has put the pc at the start of "LOAD".
      const int32_t slot = s.ReadValue();
      if (!s.m_stopped) s.LoadFromSlot(slot);
      break;
    }
    case 3:
      CopyFromSlot(s);
      break;
    case 4: {
      const int32_t slot = s.ReadValue();
      int32_t vars[6];
      for (int32_t& v : vars) v = s.ReadValue();
      plat::SystemTime t;
      if (s.m_stopped || !s.ReadSlotTime(slot, t)) break;
      const int32_t values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
      for (size_t i = 0; i < 6; ++i) s.m_variables->Set(vars[i], values[i]);
      break;
    }
    case 5: {
      const int32_t layer = s.ReadValue();
      const int32_t x = s.ReadValue();
      const int32_t y = s.ReadValue();
      const int32_t slot = s.ReadValue();
      uint8_t info[ScriptCore::kSaveInfoSize + 1] = {};
      if (!s.m_stopped && s.links().layers && s.ReadSlotInfo(slot, info))
        s.links().layers->DrawTextOnLayer(layer, x, y, reinterpret_cast<const char*>(info));
      break;
    }
    case 6: {
      int32_t v[5];
      for (int32_t& x : v) x = s.ReadValue();
      if (!s.m_stopped && s.links().layers) s.links().layers->SetTextLayout(v[0], v[1], v[2], v[3], v[4] != 0);
      break;
    }
    case 7: {
      const int32_t screen = s.ReadValue();
      const int32_t value = s.ReadValue();
      if (!s.m_stopped && host) host->SetScreenVariant(screen - 1, value + 5);
      break;
    }
    case 8: {
      const int32_t screen = s.ReadValue();
      const uint16_t count = s.ReadWord();
      for (uint16_t i = 0; i < count && !s.m_stopped; ++i) {
        char text[256];
        if (!s.ReadLineToBuffer(text, 255)) break;
        if (host) host->SetScreenString(screen, i, text);
      }
      break;
    }
    default:
      break;
  }
  return Completed(s);
}

}  // namespace

bool ScriptCore::StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) {
  return RangeOnSaveFile(*this, position, first, count, kind, true);
}

void AddSaveCommands(OpcodeTable& t) {
  t.Set(56, CmdSavePersistentFlags)
      .Set(57, CmdLoadPersistentFlags)
      .Set(72, CmdAllocPersistentRecords)
      .Set(73, CmdPersistentRange, 1)
      .Set(74, CmdPersistentRange, 0)
      .Set(239, CmdSaveLoad);
}

}  // namespace engine
