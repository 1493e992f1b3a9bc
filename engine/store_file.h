// The file the stores write themselves to and read themselves from: the
// save file, or memory in tests. Positions are absolute byte offsets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class IStoreFile {
 public:
  virtual ~IStoreFile() = default;
  // Reads exactly `n` bytes at the position and moves past them; false
  // (position unspecified) when fewer are there.
  virtual bool Read(void* buffer, size_t n) = 0;
  // Writes `n` bytes at the position and moves past them; false on an error.
  virtual bool Write(const void* buffer, size_t n) = 0;
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
};

// A store file in memory; writes past the end grow it.
class MemoryStoreFile final : public IStoreFile {
 public:
  MemoryStoreFile() = default;
  explicit MemoryStoreFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool Read(void* buffer, size_t n) override;
  bool Write(const void* buffer, size_t n) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return pos_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pos_ = 0;
};

// u32 and i32 little-endian through a store file.
bool ReadU32(IStoreFile& f, uint32_t& out);
bool WriteU32(IStoreFile& f, uint32_t v);

// The file stands at the head of a range record (u32 count, then the
// elements): reads the count (a negative one taken as 0) and gives the
// offset of the record's first data byte.
bool ReadRecordHead(IStoreFile& f, int64_t& count, uint64_t& data_at);

}  // namespace engine
