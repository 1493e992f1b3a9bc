// Shared by the music fuzz targets: an entry that holds its own copy of the
// bytes, read at any offset.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data_sets.h"

namespace fuzzing {

class BytesEntry final : public engine::IEntryStream {
 public:
  explicit BytesEntry(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
  size_t ReadAt(uint32_t offset, void* out, size_t n) const override {
    if (offset >= bytes_.size()) return 0;
    n = std::min(n, bytes_.size() - offset);
    std::copy_n(bytes_.data() + offset, n, static_cast<uint8_t*>(out));
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace fuzzing
