// The scenario's variables: signed 32-bit values, and the decoder of the
// value operands of the byte code. Indices outside the set are ignored by the
// setters and read as 0; arithmetic wraps at 32 bits.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/store_file.h"

namespace engine {

class RuntimeRandom;

// Value operand bits: 0-29 a signed 30-bit number, 30 "a random number below
// it", 31 "the number is a variable index".
constexpr uint32_t kValueRandomBit = 0x40000000u;
constexpr uint32_t kValueVariableBit = 0x80000000u;
constexpr uint32_t kValueNumberMask = 0x3FFFFFFFu;

class CVariableSet {
 public:
  explicit CVariableSet(int32_t count = 2048);

  // New zeroed storage of n values keeping the old ones up to the smaller
  // count; false (set unchanged) when it cannot be had.
  bool Resize(int32_t n);
  void Set(int32_t i, int32_t v);
  int32_t Get(int32_t i) const;
  void Increment(int32_t i);
  void Decrement(int32_t i);
  // Sets max(first, 0) .. min(first + count, size) - 1 to v.
  void Fill(int32_t first, int32_t count, int32_t v);
  // Copies `count` values when both ranges lie inside the set; overlap-safe.
  void MoveRange(int32_t source, int32_t destination, int32_t count);
  // Decodes a value operand. The random numbers come from the engine
  // context's generator (or `random` when given).
  int32_t EvalOperand(uint32_t operand, RuntimeRandom* random = nullptr) const;

  // All values as i32.
  bool Save(IStoreFile& f) const;
  bool Load(IStoreFile& f);
  // The file stands at the head of an existing variable record (u32 count,
  // then i32 values): writes (or reads) values first.. at record position
  // `position`, within the record's own count unless `within_count` is
  // false (the caller has cut the range). A negative position is refused.
  bool SaveRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position, bool within_count = true) const;
  bool LoadRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position, bool within_count = true);

  void Free();

  std::vector<int32_t> m_values;
  int32_t m_count = 0;

 private:
  bool Inside(int64_t i) const { return i >= 0 && i < m_count; }
  // Reads the head of the record the file stands at: `n` values from
  // `first` (limited to 0..count - 1; last to count - 1) go to record
  // position `position`, within the record's count when `within_count`, at
  // file offset `at`. False for a negative position or an unreadable head.
  bool RecordSpan(IStoreFile& f, int32_t& first, int32_t last, int32_t position, bool within_count, int64_t& n,
                  uint64_t& at) const;
};

// The random number an operand with bit 30 asks for: below r for r > 0,
// -(R mod |r|) for r < 0, r itself for r = 0.
int32_t RandomBelow(int32_t r, RuntimeRandom& random);

}  // namespace engine
