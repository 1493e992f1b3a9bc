/*
 * Keeps a growable byte store in memory behind the file interface, and builds the little-endian
 * number and record-head helpers on that interface alone, so they work on any store file.
 */
#include "engine/store_file.h"

#include <cstring>

namespace engine {

bool MemoryStoreFile::Read(void* buffer, size_t n) {
  // Testing the position first keeps the subtraction from wrapping when a seek went past the end.
  if (pos_ > bytes_.size() || n > bytes_.size() - pos_) return false;
  if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return true;
}

bool MemoryStoreFile::Write(const void* buffer, size_t n) {
  // After a seek past the end, the gap before the new bytes is filled with zeros.
  if (pos_ + n > bytes_.size()) bytes_.resize(static_cast<size_t>(pos_ + n));
  if (n) std::memcpy(bytes_.data() + pos_, buffer, n);
  pos_ += n;
  return true;
}

bool MemoryStoreFile::Seek(uint64_t position) {
  pos_ = position;
  return true;
}

bool ReadU32(IStoreFile& f, uint32_t& out) {
  uint8_t b[4];
  if (!f.Read(b, 4)) return false;
  out = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
  return true;
}

bool WriteU32(IStoreFile& f, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  return f.Write(b, 4);
}

bool ReadRecordHead(IStoreFile& f, int64_t& count, uint64_t& data_at) {
  uint64_t head = f.Tell();
  uint32_t stored = 0;
  if (!ReadU32(f, stored)) return false;
  // A stored 0xFFFFFFFF, -1 as a signed number, gives 0.
  count = stored > 0x7FFFFFFFu ? 0 : stored;
  data_at = head + 4;
  return true;
}

}  // namespace engine
