#include "script/persistent_record.h"

#include <algorithm>
#include <climits>

#include "script/flag_set.h"
#include "script/script_core.h"
#include "script/variable_set.h"

namespace engine {

FlagRangeOperands ReadFlagRangeOperands(ScriptCore& s) {
  FlagRangeOperands o;
  o.first = s.ReadWord();
  o.last = s.ReadWord();
  return o;
}

RecordCountOperands ReadRecordCountOperands(ScriptCore& s) {
  RecordCountOperands o;
  o.flags = s.ReadWord();
  o.variables = s.ReadWord();
  return o;
}

PersistentRangeOperands ReadPersistentRangeOperands(ScriptCore& s) {
  PersistentRangeOperands o;
  o.position = s.ReadValue();
  o.first = s.ReadValue();
  o.count = s.ReadValue();
  o.kind = s.ReadByte();
  return o;
}

uint16_t RecordCount16(IStoreFile& f, bool wide_count_is_damage) {
  uint32_t count = 0;
  if (!ReadU32(f, count)) return 0;
  // The records are made with 16-bit counts.
  if (count > 0xFFFF && wide_count_is_damage) return 0;
  return static_cast<uint16_t>(count & 0xFFFF);
}

void LoadFlagRangeOrClear(IStoreFile* f, CFlagSet& flags, int32_t first, int32_t last) {
  if (f && flags.LoadRange(*f, first, last)) return;
  flags.SetRange(first, last, 0);
}

bool RangeOnRecord(IStoreFile& f, bool store, uint8_t kind, int32_t position, int32_t first, int32_t count,
                   int64_t stored, CFlagSet& flags, CVariableSet& variables, bool within_count) {
  if (kind > 1) return false;
  // The records are reserved with 16-bit counts: a larger one is a damaged
  // file, read as nothing stored; its range could reach gigabytes past the end.
  if (stored > 0xFFFF) return true;
  // A negative position would address bytes before the record; items below
  // 0 do not exist (and would make the range reach across the whole record).
  if (position < 0 || first < 0 || count <= 0 || position >= stored) return true;
  const int64_t items = kind == 0 ? flags.m_bitCount : variables.m_count;
  count = static_cast<int32_t>(std::min<int64_t>({count, stored - position, items - first}));
  if (count <= 0) return true;
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(first) + count - 1, INT32_MAX));
  if (kind == 0)
    return store ? flags.SaveRangeAt(f, first, last, position, within_count)
                 : flags.LoadRangeAt(f, first, last, position, within_count);
  return store ? variables.SaveRangeAt(f, first, last, position, within_count)
               : variables.LoadRangeAt(f, first, last, position, within_count);
}

}  // namespace engine
