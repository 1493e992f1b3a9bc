// The byte source the sound loaders read a file from: an open entry of a data
// set (archive or folder), positioned at its first byte, or memory.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/data_sets.h"

namespace engine {

class IReadStream {
 public:
  virtual ~IReadStream() = default;
  // Reads up to `bytes` from the current position; returns how many were
  // read (fewer only at the end).
  virtual uint32_t Read(void* out, uint32_t bytes) = 0;
};

class MemoryReadStream final : public IReadStream {
 public:
  MemoryReadStream(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit MemoryReadStream(const std::vector<uint8_t>& bytes) : MemoryReadStream(bytes.data(), bytes.size()) {}
  uint32_t Read(void* out, uint32_t bytes) override {
    size_t n = std::min<size_t>(bytes, size_ - pos_);
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return static_cast<uint32_t>(n);
  }
  size_t position() const { return pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The entry a data set has open (IDataSet::OpenFile), read from its current
// position; every read stays inside the entry.
class DataSetReadStream final : public IReadStream {
 public:
  explicit DataSetReadStream(IDataSet& set) : set_(set) {}
  uint32_t Read(void* out, uint32_t bytes) override {
    int32_t n = set_.Read(out, static_cast<int32_t>(std::min<uint32_t>(bytes, 0x7FFFFFFFu)));
    return n > 0 ? static_cast<uint32_t>(n) : 0;
  }

 private:
  IDataSet& set_;
};

}  // namespace engine
