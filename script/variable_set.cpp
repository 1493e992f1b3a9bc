/*
 * Keeps the variables in one vector whose size m_count mirrors, so single accesses can be
 * bounds-checked by Inside. EvalOperand turns a byte-code operand into a number, reading a
 * variable first and then drawing through RandomBelow if asked. Save and Load move the whole set
 * without a count in front, so the set must have its saved size before Load. SaveRangeAt and
 * LoadRangeAt instead work inside a record with a head, and RecordSpan works out their span and
 * offset.
 */
#include "script/variable_set.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/random.h"
#include "script/flag_set.h"

namespace engine {

namespace {

// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutI32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// One static generator, so draws made without an engine context continue a single sequence.
RuntimeRandom& FallbackRandom() {
  static RuntimeRandom r;
  return r;
}

}  // namespace

int32_t RandomBelow(int32_t r, RuntimeRandom& random) {
  if (r == 0) return 0;
  int64_t big = random.Next();
  // Widened before negating, as the lowest int32 has no positive counterpart. For r = -5 and a
  // draw of 13, 13 % 5 = 3 and the result is -3.
  int64_t range = r > 0 ? static_cast<int64_t>(r) : -static_cast<int64_t>(r);
  int64_t v = big % range;
  return static_cast<int32_t>(r > 0 ? v : -v);
}

CVariableSet::CVariableSet(int32_t count) {
  // A refused count falls back to the default size.
  if (!Resize(count)) Resize(2048);
}

bool CVariableSet::Resize(int32_t n) {
  if (n < 0 || n > kMaxStoreElements) return false;
  m_values.resize(static_cast<size_t>(n), 0);
  m_count = n;
  return true;
}

void CVariableSet::Set(int32_t i, int32_t v) {
  if (Inside(i)) m_values[static_cast<size_t>(i)] = v;
}

int32_t CVariableSet::Get(int32_t i) const { return Inside(i) ? m_values[static_cast<size_t>(i)] : 0; }

void CVariableSet::Increment(int32_t i) {
  // Unsigned addition wraps where signed overflow would be undefined: 2147483647 becomes
  // -2147483648.
  if (Inside(i)) m_values[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<uint32_t>(m_values[static_cast<size_t>(i)]) + 1u);
}

void CVariableSet::Decrement(int32_t i) {
  if (Inside(i)) m_values[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<uint32_t>(m_values[static_cast<size_t>(i)]) - 1u);
}

void CVariableSet::Fill(int32_t first, int32_t count, int32_t v) {
  int64_t from = std::max<int64_t>(first, 0);
  // The 64-bit sum cannot overflow. With first -2 and count 5 the end is 3, so values 0 to 2 are
  // set.
  int64_t to = std::min<int64_t>(static_cast<int64_t>(first) + count, m_count);
  for (int64_t i = from; i < to; ++i) m_values[static_cast<size_t>(i)] = v;
}

void CVariableSet::MoveRange(int32_t source, int32_t destination, int32_t count) {
  int64_t s = source, d = destination, n = count;
  // All or nothing: a range that is partly outside is not cut but skipped.
  if (!Inside(s) || !Inside(s + n - 1) || !Inside(d) || !Inside(d + n - 1) || n <= 0) return;
  auto from = m_values.begin() + s;
  // std::copy_backward when the ranges overlap upward, std::copy otherwise.
  if (s < d)
    std::copy_backward(from, from + n, m_values.begin() + d + n);
  else
    std::copy(from, from + n, m_values.begin() + d);
}

int32_t CVariableSet::EvalOperand(uint32_t operand, RuntimeRandom* random) const {
  // Bits 0-29 sign-extended from bit 29.
  int32_t r = static_cast<int32_t>(operand << 2) >> 2;
  // The variable is resolved first, so it can give the random bound: 0xC0000005 with variable 5 at
  // 10 draws below 10.
  if (operand & kValueVariableBit) r = Get(r);
  if ((operand & kValueRandomBit) && r != 0) {
    if (!random) {
      EngineContext* ctx = EngineContext::Current();
      random = ctx ? &ctx->random : &FallbackRandom();
    }
    r = RandomBelow(r, *random);
  }
  return r;
}

bool CVariableSet::Save(IStoreFile& f) const {
  std::vector<uint8_t> out(m_values.size() * 4);
  for (size_t i = 0; i < m_values.size(); ++i) PutI32(out.data() + 4 * i, m_values[i]);
  return f.Write(out.data(), out.size());
}

bool CVariableSet::Load(IStoreFile& f) {
  std::vector<uint8_t> in(m_values.size() * 4);
  // Read into a temporary buffer, so a failed read leaves the variables as they were.
  if (!f.Read(in.data(), in.size())) return false;
  for (size_t i = 0; i < m_values.size(); ++i) m_values[i] = GetI32(in.data() + 4 * i);
  return true;
}

bool CVariableSet::RecordSpan(IStoreFile& f, int32_t& first, int32_t last, int32_t position, bool within_count,
                              int64_t& n, uint64_t& at) const {
  int64_t s = 0;
  if (position < 0 || !ReadRecordHead(f, s, at)) return false;
  // The inner max keeps the clamp's bounds in order for an empty set, where n then comes out as 0.
  first = std::clamp(first, 0, std::max(m_count - 1, 0));
  last = std::min(last, m_count - 1);
  n = static_cast<int64_t>(last) - first + 1;
  // For a record of 10, first 2, last 9 and position 4, this is min(10, 8, 6) = 6. A position past
  // the record's end gives 0 or less.
  if (within_count) n = std::min({s, n, s - position});
  at += 4 * static_cast<uint64_t>(position);
  return true;
}

bool CVariableSet::SaveRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position,
                               bool within_count) const {
  int64_t n = 0;
  uint64_t at = 0;
  if (!RecordSpan(f, first, last, position, within_count, n, at)) return false;
  // Nothing to write is a success; a negative n must not reach the size cast below.
  if (n <= 0) return true;
  std::vector<uint8_t> out(static_cast<size_t>(n) * 4);
  for (int64_t j = 0; j < n; ++j) PutI32(out.data() + 4 * j, Get(static_cast<int32_t>(first + j)));
  return f.Seek(at) && f.Write(out.data(), out.size());
}

bool CVariableSet::LoadRangeAt(IStoreFile& f, int32_t first, int32_t last, int32_t position, bool within_count) {
  int64_t n = 0;
  uint64_t at = 0;
  if (!RecordSpan(f, first, last, position, within_count, n, at)) return false;
  if (n <= 0) return true;
  std::vector<uint8_t> in(static_cast<size_t>(n) * 4);
  if (!f.Seek(at) || !f.Read(in.data(), in.size())) return false;
  for (int64_t j = 0; j < n; ++j) Set(static_cast<int32_t>(first + j), GetI32(in.data() + 4 * j));
  return true;
}

void CVariableSet::Free() {
  m_values.clear();
  m_count = 0;
}

}  // namespace engine
