/*
 * Moves a read position over bytes that each kind of file supplies through ReadAt, with Read
 * clipping every request to the length.
 */
#include "branch2/storage/data_file.h"

#include <algorithm>
#include <cstring>

namespace branch2 {

uint32_t CDataFile::Read(void* buffer, uint32_t n) {
  const uint32_t length = GetLength();
  if (pos_ >= length || n == 0) return 0;
  uint32_t got = static_cast<uint32_t>(ReadAt(pos_, buffer, std::min(n, length - pos_)));
  pos_ += got;
  return got;
}

void CDataFile::Seek(uint32_t position) { pos_ = std::min(position, GetLength()); }

void CMemoryFile::Attach(const uint8_t* data, uint32_t size) {
  data_ = data;
  // Null data forces length 0, so Read returns before ReadAt can copy from it.
  size_ = data ? size : 0;
  Rewind();
}

size_t CMemoryFile::ReadAt(uint32_t offset, void* buffer, size_t n) const {
  std::memcpy(buffer, data_ + offset, n);
  return n;
}

}  // namespace branch2
