#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat {

namespace {

class PosixOps final : public FileOps {
 public:
  int Open(const fs::path& path, OpenMode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kCreate: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::kCreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do fd = ::open(path.c_str(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
  }
  int Lock(int fd, bool exclusive) override { return ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); }
  ssize_t Read(int fd, void* out, size_t n) override { return ::read(fd, out, n); }
  ssize_t PRead(int fd, void* out, size_t n, uint64_t offset) override {
    return ::pread(fd, out, n, static_cast<off_t>(offset));
  }
  ssize_t Write(int fd, const void* data, size_t n) override { return ::write(fd, data, n); }
  ssize_t PWrite(int fd, const void* data, size_t n, uint64_t offset) override {
    return ::pwrite(fd, data, n, static_cast<off_t>(offset));
  }
  int Fsync(int fd) override { return ::fsync(fd); }
  int Fdatasync(int fd) override { return ::fdatasync(fd); }
  int Rename(const fs::path& from, const fs::path& to) override { return std::rename(from.c_str(), to.c_str()); }
  int Unlink(const fs::path& path) override { return ::unlink(path.c_str()); }
  int Stat(const fs::path& path, FileStat& out) override {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return -1;
    out = Of(st);
    return 0;
  }
  int FStat(int fd, FileStat& out) override {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return -1;
    out = Of(st);
    return 0;
  }
  int Close(int fd) override { return ::close(fd); }
  int SyncFolder(const fs::path& folder) override {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int r = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return r;
  }

 private:
  static FileStat Of(const struct stat& st) {
    FileStat s;
    s.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    s.regular = S_ISREG(st.st_mode);
    return s;
  }
};

}  // namespace

FileOps& PosixFileOps() {
  static PosixOps ops;
  return ops;
}

bool ReadAllAt(FileOps& ops, int fd, void* out, size_t n, uint64_t offset) {
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    const ssize_t r = ops.PRead(fd, p, n, offset);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

bool WriteAll(FileOps& ops, int fd, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t r = ops.Write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool WriteAllAt(FileOps& ops, int fd, const void* data, size_t n, uint64_t offset) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t r = ops.PWrite(fd, p, n, offset);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

bool ReplaceFile(const fs::path& folder, std::string_view name, std::string_view temporary,
                 const std::vector<uint8_t>& bytes, FileOps& ops) {
  const fs::path target = folder / fs::path(std::string(name));
  const fs::path tmp = folder / fs::path(std::string(temporary));
  const int fd = ops.Open(tmp, OpenMode::kCreateTruncate);
  if (fd < 0) {
    // Nothing of ours is there to remove; a stale temporary is cut by the
    // next writer.
    return false;
  }
  bool ok = WriteAll(ops, fd, bytes.data(), bytes.size()) && ops.Fsync(fd) == 0;
  // A close can report a write the flush did not.
  ok = ops.Close(fd) == 0 && ok;
  // The rename replaces the old file in one step: the name holds the old
  // bytes or the new, never neither.
  ok = ok && ops.Rename(tmp, target) == 0;
  if (!ok) {
    ops.Unlink(tmp);
    return false;
  }
  // Without the folder's flush the rename may not survive a power cut; the
  // new bytes are in place for this run either way, so a failure here is
  // still reported (the caller's message) but nothing is undone.
  return ops.SyncFolder(folder) == 0;
}

}  // namespace plat
