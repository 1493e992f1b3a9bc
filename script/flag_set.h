// The scenario's flags: bits, least significant first in each byte, with up
// to 100 condition masks. Indices outside the set are ignored by every
// setter and read as clear.
//
// A condition mask is a run of records (u16 first flag byte, u16 byte count,
// that many mask bytes), ended by a single 0xFF where the next record would
// start. A mask is only read within the bytes it was given.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/store_file.h"

namespace plat {
class FileOps;
}

namespace engine {

// The most flags or variables a store may be given: a larger count is
// refused like a failed allocation.
constexpr int32_t kMaxStoreElements = 1 << 24;

class CFlagSet {
 public:
  static constexpr int32_t kMaskCount = 100;

  explicit CFlagSet(int32_t count = 2048);

  // New storage of (n - 1) / 8 + 1 bytes keeping the old bits up to the
  // smaller size; false (set unchanged) when it cannot be had.
  bool Resize(int32_t n);
  // Mode 0 clears, 1 sets, 2 toggles, another mode changes nothing (true).
  // False for an index outside the set.
  bool SetBit(int32_t i, int32_t mode);
  // SetBit over first..last (true at once when first > last), stopping with
  // false at the first index outside the set.
  bool SetRange(int32_t first, int32_t last, int32_t mode);
  bool TestBit(int32_t i) const;
  // Copies `count` flags when both ranges lie inside the set; overlap-safe.
  void MoveRange(int32_t source, int32_t destination, int32_t count);
  // Replaces mask k (0..99) by a copy of the bytes.
  void SetMask(int32_t k, const uint8_t* bytes, size_t length);
  // Mode 0: every masked flag set; 1: every one clear; 2 (and above 3):
  // some set; 3: some clear. An empty mask gives modes 0 and 1. False for an
  // unknown or unset mask. Flag bytes past the set read as clear.
  bool TestMask(int32_t k, uint32_t mode) const;

  // All bytes of the set.
  bool Save(IStoreFile& f) const;
  bool Load(IStoreFile& f);
  // A range record: u32 count, then the flags packed least significant first.
  bool SaveRange(IStoreFile& f, int32_t first, int32_t last) const;
  // Reads a range record into first..last; flags the record does not cover
  // are cleared. Nothing changes when the record cannot be read.
  bool LoadRange(IStoreFile& f, int32_t first, int32_t last);
  // The file stands at the head of an existing range record: rewrites (or
  // reads) the record's bits from bit `position` on with flags first..,
  // within the record's own count unless `within_count` is false (the
  // caller has cut the range); neighbouring bits keep their values. A
  // negative position is refused.
  bool SaveRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position, bool within_count = true) const;
  bool LoadRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position, bool within_count = true);

  // The run-length block of all flag bytes (whole bytes, the spare bits
  // of the last one too, from bit 0 upward): i32 code byte count N, then
  // one code per run of equal bits. A code's first byte holds the bit in
  // bit 7 and its length in bits 6-5: 1 byte for runs of 1-31, 2 for up
  // to 8191, 3 for up to 0x1FFFFF, 4 for longer runs (cut into pieces of
  // at most 0x1FFFFFFF); the run length follows big-endian, its top bits
  // in the first byte's low five.
  std::vector<uint8_t> RunLengthBlock() const;
  bool SaveRunLength(IStoreFile& f) const;
  // The same block at a raw file's position.
  bool SaveRunLengthToHandle(plat::FileOps& ops, int fd) const;
  // Reads a block: all flags cleared, then the coded runs set (a run past
  // the last flag byte stops there). A negative N, a code needing more
  // bytes than N or fewer bytes than N in the file change nothing (false).
  bool LoadRunLength(IStoreFile& f);
  // The same over the N code bytes alone.
  bool DecodeRunLength(const uint8_t* codes, size_t n);

  void Free();

  std::vector<uint8_t> m_bits;
  int32_t m_bitCount = 0;
  int32_t m_byteCount = 0;
  std::array<std::optional<std::vector<uint8_t>>, kMaskCount> m_masks;

 private:
  uint8_t FlagByte(size_t index) const { return index < m_bits.size() ? m_bits[index] : 0; }
  // Reads the head of the record the file stands at and the data bytes that
  // hold the `n` bits from `position` on (within the record's count when
  // `within_count`), which start at file offset `at`. False for a negative
  // position or a failed read.
  bool RecordSpan(IStoreFile& f, int32_t& first, int32_t last, int32_t position, bool within_count, int64_t& n,
                  uint64_t& at, std::vector<uint8_t>& bytes) const;
};

}  // namespace engine
