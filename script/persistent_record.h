// The rules every program's save file applies to its persistent flag and
// variable records once it has found where the record starts: the count
// readers, opcode 57's load of a flag range and opcodes 73 and 74's ranges
// at a record position. Each program finds the record its own way (its
// header, directory or index) and hands over a store file standing at the
// record's head.
#pragma once
#include <cstdint>

#include "engine/store_file.h"

namespace engine {

class CFlagSet;
class CVariableSet;
class ScriptCore;

// The operands of the persistent-record commands, read alike by every
// program whatever store it keeps the records in.
// Opcodes 56 and 57: u16 first, u16 last.
struct FlagRangeOperands {
  uint16_t first = 0, last = 0;
};
FlagRangeOperands ReadFlagRangeOperands(ScriptCore& s);
// Opcode 72: u16 flag count, u16 variable count.
struct RecordCountOperands {
  uint16_t flags = 0, variables = 0;
};
RecordCountOperands ReadRecordCountOperands(ScriptCore& s);
// Opcodes 73 and 74: val position, val first, val count, u8 kind (0 flags,
// 1 variables).
struct PersistentRangeOperands {
  int32_t position = 0, first = 0, count = 0;
  uint8_t kind = 0;
};
PersistentRangeOperands ReadPersistentRangeOperands(ScriptCore& s);

// The low 16 bits of the count the record starts with; 0 when it cannot be
// read, or when it is wider than 16 bits and the program takes that as a
// damaged file.
uint16_t RecordCount16(IStoreFile& f, bool wide_count_is_damage = false);

// Opcode 57: the record's bits into first.., the rest up to last cleared;
// without a record (null) or one that cannot be read, first..last cleared.
void LoadFlagRangeOrClear(IStoreFile* f, CFlagSet& flags, int32_t first, int32_t last);

// Opcodes 73 (store) and 74: `count` items from `first` (kind 0 flags,
// 1 variables) with the record's elements from `position`, cut to the
// persistent count `stored` and to the store. A negative position or
// first, a count of 0 or less, a position not below `stored` or a count
// above the 16 bits the records are reserved with does nothing. False when
// the file could not be read or written.
bool RangeOnRecord(IStoreFile& f, bool store, uint8_t kind, int32_t position, int32_t first, int32_t count,
                   int64_t stored, CFlagSet& flags, CVariableSet& variables, bool within_count = true);

}  // namespace engine
