/*
 * The bounds arithmetic behind a source's Skip and Read.
 */
#include "branch2/storage/data_source.h"

#include <cstring>

namespace branch2 {

int64_t CDataSource::MovedWithin(uint32_t pos, int32_t n, uint32_t size) {
  // The 64-bit sum cannot wrap: position 10 moved by -20 gives -10, hence -1.
  int64_t target = static_cast<int64_t>(pos) + n;
  if (target < 0) return -1;
  return target < size ? target : size;
}

uint32_t CDataSource::ZeroRest(void* buffer, uint32_t got, uint32_t n) {
  if (got < n) std::memset(static_cast<uint8_t*>(buffer) + got, 0, n - got);
  return got;
}

}  // namespace branch2
