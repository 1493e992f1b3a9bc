// Which messages the player has read: a bit per message number, growing when
// a number beyond the block is marked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class CReadMessageFlags {
 public:
  // Message numbers from this on are ignored: marking one would otherwise
  // ask for gigabytes.
  static constexpr uint32_t kMaxBits = 1u << 24;
  // Set grows by about as many bytes as the number, so the block never needs
  // more than this for numbers below kMaxBits.
  static constexpr uint32_t kMaxBytes = 1u << 25;

  CReadMessageFlags() { Grow(256); }
  virtual ~CReadMessageFlags() = default;

  // The block grows by n bytes (new bytes clear).
  bool Grow(uint32_t n);
  // 0 or 1; 0 outside the block.
  uint32_t Test(uint32_t i) const;
  // Grows by ((i + 31) rounded down to a multiple of 32) bytes when i is
  // beyond the block, then sets or clears bit i.
  void Set(uint32_t i, bool v);
  void Free();

  std::vector<uint8_t> m_block;
  uint32_t m_byteSize = 0;
  uint32_t m_bitSize = 0;
};

}  // namespace engine
