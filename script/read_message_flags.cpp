/*
 * Keeps one bit per message number, lowest bit of each byte first; Set enlarges the block through
 * Grow, and Test reads 0 past its end.
 */
#include "script/read_message_flags.h"

namespace engine {

bool CReadMessageFlags::Grow(uint32_t n) {
  // Summed in 64 bits so that a large n cannot wrap round and pass the limit test.
  uint64_t bytes = static_cast<uint64_t>(m_byteSize) + n;
  if (bytes > kMaxBytes) return false;
  m_block.resize(static_cast<size_t>(bytes), 0);
  m_byteSize = static_cast<uint32_t>(bytes);
  m_bitSize = m_byteSize * 8;
  return true;
}

uint32_t CReadMessageFlags::Test(uint32_t i) const {
  if (i >= m_bitSize) return 0;
  return (m_block[i / 8] >> (i % 8)) & 1u;
}

void CReadMessageFlags::Set(uint32_t i, bool v) {
  if (i >= kMaxBits) return;
  if (i >= m_bitSize) Grow((i + 31) / 32 * 32);
  if (i >= m_bitSize) return;
  uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
  uint8_t& b = m_block[i / 8];
  b = v ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
}

void CReadMessageFlags::Free() {
  m_block.clear();
  m_byteSize = 0;
  m_bitSize = 0;
}

}  // namespace engine
