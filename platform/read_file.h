// A file opened for reading only, read at explicit offsets. Reads never move
// a shared position, so one open file can serve several readers, on any
// thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace plat {

// How a file is going to be read, passed on to the system's read-ahead.
enum class AccessHint : uint8_t {
  kNone,        // the system's default
  kSequential,  // front to back (music streamed from its archive)
  kRandom,      // scattered reads (entries looked up by name)
};

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile() { Close(); }
  ReadOnlyFile(ReadOnlyFile&& o) noexcept : fd_(o.fd_), size_(o.size_) { o.fd_ = -1; o.size_ = 0; }
  ReadOnlyFile& operator=(ReadOnlyFile&& o) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens a regular file (a folder or device is refused); an open one is closed first.
  bool Open(const std::filesystem::path& path, AccessHint hint = AccessHint::kNone);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The file's length when it was opened.
  uint64_t Size() const { return size_; }
  // Reads up to `n` bytes at `offset`: the count read, fewer at the end of
  // the file, 0 on an error.
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace plat
