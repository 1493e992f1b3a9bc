// The file objects CArchiveSet::LoadFile hands out: a file read from a
// position that Read moves on, with its length. Callers only read, seek and
// ask the position and the length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/data_sets.h"

namespace branch2 {

class CDataFile {
 public:
  CDataFile() = default;
  virtual ~CDataFile() = default;
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  // Reads up to `n` bytes at the position and moves past them: the count
  // read, fewer at the end, 0 there.
  uint32_t Read(void* buffer, uint32_t n);
  // The position becomes `position` bytes from the start, at most the length.
  void Seek(uint32_t position);
  uint32_t GetPosition() const { return pos_; }
  virtual uint32_t GetLength() const = 0;

 protected:
  // Up to `n` bytes at `offset` (below the length): the count read.
  virtual size_t ReadAt(uint32_t offset, void* buffer, size_t n) const = 0;
  void Rewind() { pos_ = 0; }

 private:
  uint32_t pos_ = 0;
};

// Bytes held elsewhere (a cached entry): the file does not own them.
class CMemoryFile final : public CDataFile {
 public:
  // Reads `size` bytes at `data` from the start.
  void Attach(const uint8_t* data, uint32_t size);
  // Empty again; the bytes may go.
  void Detach() { Attach(nullptr, 0); }
  uint32_t GetLength() const override { return size_; }

 private:
  size_t ReadAt(uint32_t offset, void* buffer, size_t n) const override;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

// An entry on a handle of its own (CDataSource::OpenNew).
class CStreamFile final : public CDataFile {
 public:
  explicit CStreamFile(std::unique_ptr<engine::IEntryStream> stream) : stream_(std::move(stream)) {}
  uint32_t GetLength() const override { return stream_->Size(); }

 private:
  size_t ReadAt(uint32_t offset, void* buffer, size_t n) const override { return stream_->ReadAt(offset, buffer, n); }
  std::unique_ptr<engine::IEntryStream> stream_;
};

}  // namespace branch2
