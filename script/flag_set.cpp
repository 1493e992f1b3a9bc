/*
 * Keeps a scenario's flags in packed bytes, tests them against condition masks, and moves whole
 * sets or ranges to and from store files. Single-flag access goes through SetBit and TestBit,
 * whose bounds checks also guard the range operations built on them. Resize and Free keep m_bits,
 * m_bitCount and m_byteCount in step, which Save relies on when it takes its length from
 * m_byteCount. The positioned range calls share RecordSpan, which reads the affected file bytes
 * before bits are moved either way.
 */
#include "script/flag_set.h"

#include <algorithm>

namespace engine {

namespace {

// The bytes that hold bits position .. position + n - 1 of a packed record.
struct BitSpan {
  int64_t first_byte;
  int64_t byte_count;
};
BitSpan SpanOf(int64_t position, int64_t n) {
  // Position 5 with n = 6 covers bits 5 to 10, so first_byte is 0 and byte_count is 18 / 8 - 0 =
  // 2.
  return BitSpan{position / 8, (position + n + 7) / 8 - position / 8};
}

// first and last limited to the last flag, and the count between them (0
// when negative).
int64_t LimitedCount(int32_t& first, int32_t& last, int32_t bit_count) {
  // A range wholly past the end collapses onto the last flag: 20..30 in a set of 10 gives 9..9 and
  // a count of 1. The caller's first changes too, and its loops index from that limited value.
  first = std::min(first, bit_count - 1);
  last = std::min(last, bit_count - 1);
  return std::max<int64_t>(static_cast<int64_t>(last) - first + 1, 0);
}

}  // namespace

CFlagSet::CFlagSet(int32_t count) {
  // A count out of range makes the store its default size.
  Resize(count >= 0 && count <= kMaxStoreElements ? count : 2048);
}

bool CFlagSet::Resize(int32_t n) {
  if (n < 0 || n > kMaxStoreElements) return false;
  // 8 flags take 1 byte and 9 take 2; zero flags still take one, since -1 / 8 truncates to 0.
  int32_t bytes = (n - 1) / 8 + 1;
  m_bits.resize(static_cast<size_t>(bytes), 0);
  // Bits past the new count in the last byte stay as they were, as a copy
  // of the old bytes keeps them.
  m_bitCount = n;
  m_byteCount = bytes;
  return true;
}

bool CFlagSet::SetBit(int32_t i, int32_t mode) {
  if (i < 0 || i >= m_bitCount) return false;
  uint8_t& b = m_bits[static_cast<size_t>(i / 8)];
  uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
  switch (mode) {
    case 0: b = static_cast<uint8_t>(b & ~bit); break;
    case 1: b = static_cast<uint8_t>(b | bit); break;
    case 2: b = static_cast<uint8_t>(b ^ bit); break;
    default: break;
  }
  return true;
}

bool CFlagSet::SetRange(int32_t first, int32_t last, int32_t mode) {
  // The 64-bit counter lets the loop end even when last is INT32_MAX. Flags changed before a
  // failing index stay changed.
  for (int64_t i = first; i <= last; ++i)
    if (!SetBit(static_cast<int32_t>(i), mode)) return false;
  return true;
}

bool CFlagSet::TestBit(int32_t i) const {
  if (i < 0 || i >= m_bitCount) return false;
  return (m_bits[static_cast<size_t>(i / 8)] >> (i % 8)) & 1;
}

void CFlagSet::MoveRange(int32_t source, int32_t destination, int32_t count) {
  auto inside = [this](int64_t i) { return i >= 0 && i < m_bitCount; };
  int64_t s = source, d = destination, n = count;
  if (!inside(s) || !inside(s + n - 1) || !inside(d) || !inside(d + n - 1)) return;
  auto copy = [this, s, d](int64_t k) {
    SetBit(static_cast<int32_t>(d + k), TestBit(static_cast<int32_t>(s + k)) ? 1 : 0);
  };
  // Moving upward copies from the top, so each source flag is read before it is overwritten: 0..2
  // to 1..3 copies flag 2, then 1, then 0.
  if (s < d) {
    for (int64_t k = n - 1; k >= 0; --k) copy(k);
  } else {
    for (int64_t k = 0; k < n; ++k) copy(k);
  }
}

void CFlagSet::SetMask(int32_t k, const uint8_t* bytes, size_t length) {
  if (k < 0 || k >= kMaskCount) return;
  // A null pointer stores an empty mask, which still counts as set in TestMask.
  m_masks[static_cast<size_t>(k)] = std::vector<uint8_t>(bytes, bytes + (bytes ? length : 0));
}

bool CFlagSet::TestMask(int32_t k, uint32_t mode) const {
  if (k < 0 || k >= kMaskCount || !m_masks[static_cast<size_t>(k)]) return false;
  if (mode > 3) mode = 2;
  const std::vector<uint8_t>& m = *m_masks[static_cast<size_t>(k)];
  size_t pos = 0;
  // A record that would run past the mask's bytes ends it, like the terminator.
  while (pos + 4 <= m.size() && m[pos] != 0xFF) {
    // Bytes 02 00 01 00 05 FF give first = 2 and count = 1; mask byte 05 then tests flags 16 and
    // 18, and FF ends the walk.
    size_t first = static_cast<size_t>(m[pos]) | static_cast<size_t>(m[pos + 1]) << 8;
    size_t count = static_cast<size_t>(m[pos + 2]) | static_cast<size_t>(m[pos + 3]) << 8;
    pos += 4;
    for (size_t j = 0; j < count && pos < m.size(); ++j, ++pos) {
      uint8_t mask = m[pos];
      uint8_t b = FlagByte(first + j);
      bool all_set = (b & mask) == mask;
      bool all_clear = (b & mask) == 0;
      switch (mode) {
        case 0: if (!all_set) return false; break;
        case 1: if (!all_clear) return false; break;
        case 2: if (!all_clear) return true; break;
        case 3: if (!all_set) return true; break;
      }
    }
  }
  // Nothing decided early: modes 0 and 1 met no counterexample, modes 2 and 3 no match.
  return mode < 2;
}

bool CFlagSet::Save(IStoreFile& f) const { return f.Write(m_bits.data(), static_cast<size_t>(m_byteCount)); }

bool CFlagSet::Load(IStoreFile& f) {
  // Reading into a separate buffer leaves the flags untouched when the read fails.
  std::vector<uint8_t> in(static_cast<size_t>(m_byteCount));
  if (!f.Read(in.data(), in.size())) return false;
  m_bits = std::move(in);
  return true;
}

bool CFlagSet::SaveRange(IStoreFile& f, int32_t first, int32_t last) const {
  int64_t n = LimitedCount(first, last, m_bitCount);
  std::vector<uint8_t> packed(static_cast<size_t>((n + 7) / 8), 0);
  for (int64_t j = 0; j < n; ++j)
    if (TestBit(static_cast<int32_t>(first + j))) packed[static_cast<size_t>(j / 8)] |= static_cast<uint8_t>(1u << (j % 8));
  return WriteU32(f, static_cast<uint32_t>(n)) && f.Write(packed.data(), packed.size());
}

bool CFlagSet::LoadRange(IStoreFile& f, int32_t first, int32_t last) {
  int64_t n = LimitedCount(first, last, m_bitCount);
  int64_t s = 0;
  uint64_t at = 0;
  if (!ReadRecordHead(f, s, at)) return false;
  // A record of 5 flags loaded into a range of 8 reads one byte and clears the last three.
  int64_t m = std::min(s, n);
  std::vector<uint8_t> packed(static_cast<size_t>((m + 7) / 8));
  if (!f.Read(packed.data(), packed.size())) return false;
  for (int64_t j = 0; j < n; ++j) {
    bool on = j < m && ((packed[static_cast<size_t>(j / 8)] >> (j % 8)) & 1);
    SetBit(static_cast<int32_t>(first + j), on ? 1 : 0);
  }
  return true;
}

bool CFlagSet::RecordSpan(IStoreFile& f, int32_t& first, int32_t last, int32_t position, bool within_count,
                          int64_t& n, uint64_t& at, std::vector<uint8_t>& bytes) const {
  int64_t s = 0;
  if (position < 0 || !ReadRecordHead(f, s, at)) return false;
  n = LimitedCount(first, last, m_bitCount);
  // A record of 20 flags at position 16 leaves room for 4, even if the range holds 10.
  if (within_count) n = std::min({s, n, s - position});
  if (n <= 0) return true;
  BitSpan span = SpanOf(position, n);
  at += static_cast<uint64_t>(span.first_byte);
  bytes.resize(static_cast<size_t>(span.byte_count));
  return f.Seek(at) && f.Read(bytes.data(), bytes.size());
}

bool CFlagSet::SaveRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position, bool within_count) const {
  int64_t n = 0;
  uint64_t at = 0;
  std::vector<uint8_t> bytes;
  if (!RecordSpan(f, first, last, position, within_count, n, at, bytes)) return false;
  // An empty span is success here, but LoadRangeAt reports it as false.
  if (n <= 0) return true;
  for (int64_t j = 0; j < n; ++j) {
    int64_t bit = position % 8 + j;
    uint8_t& b = bytes[static_cast<size_t>(bit / 8)];
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    b = TestBit(static_cast<int32_t>(first + j)) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
  }
  // RecordSpan's read moved the file position on, so it must return to the span's start before
  // writing.
  return f.Seek(at) && f.Write(bytes.data(), bytes.size());
}

bool CFlagSet::LoadRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position, bool within_count) {
  int64_t n = 0;
  uint64_t at = 0;
  std::vector<uint8_t> bytes;
  if (!RecordSpan(f, first, last, position, within_count, n, at, bytes) || n <= 0) return false;
  for (int64_t j = 0; j < n; ++j) {
    int64_t bit = position % 8 + j;
    SetBit(static_cast<int32_t>(first + j), (bytes[static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1);
  }
  return true;
}

void CFlagSet::Free() {
  m_bits.clear();
  // With a count of zero, SetBit refuses every index until Resize gives the set storage again.
  m_bitCount = 0;
  m_byteCount = 0;
  for (auto& m : m_masks) m.reset();
}

}  // namespace engine
