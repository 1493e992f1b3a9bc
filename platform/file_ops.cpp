#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace plat {

namespace {

class PosixOps final : public FileOps {
 public:
  int Open(const fs::path& path, OpenMode mode) override {
    if (mode == OpenMode::kRead) {
      // A link is read only where a data file's would be: inside its folder.
      if (LinkLeadsOut(path)) {
        errno = ELOOP;
        return -1;
      }
      return Retry([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    }
    // Writes never go through a link: the last name is refused as one
    // (ELOOP), and a missing file is made with O_EXCL so that what is
    // opened after an EEXIST is known to have been there.
    const int write = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    if (mode != OpenMode::kReadWrite) {
      const int fd = Retry([&] { return ::open(path.c_str(), write | O_CREAT | O_EXCL, 0644); });
      if (fd >= 0 || errno != EEXIST) return fd;
    }
    const int fd = Retry([&] { return ::open(path.c_str(), write); });
    if (fd < 0) return fd;
    struct stat st{};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    // The player took the write permission away: the file is theirs to
    // keep, whoever runs the program (root passes every mode check).
    if (!error && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) error = EACCES;
    // Cut only now, when it is known to be a file that may be written.
    if (!error && mode == OpenMode::kCreateTruncate && st.st_size > 0 && ::ftruncate(fd, 0) != 0) error = errno;
    if (!error) return fd;
    ::close(fd);
    errno = error;
    return -1;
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
  int Truncate(int fd, uint64_t length) override {
    int r;
    do r = ::ftruncate(fd, static_cast<off_t>(length));
    while (r != 0 && errno == EINTR);
    return r;
  }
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
  template <typename F>
  static int Retry(F open) {
    int fd;
    do fd = open();
    while (fd < 0 && errno == EINTR);
    return fd;
  }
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
  // The rename would put the new bytes in place whatever the old file's
  // mode: a file the player may not write is left as it is. A link is
  // replaced (the rename takes the name, not what it named).
  bool link = false;
  if (const int old = ops.Open(target, OpenMode::kReadWrite); old >= 0) {
    ops.Close(old);
  } else if (errno == ELOOP) {
    link = true;
  } else if (errno != ENOENT) {
    return false;
  }
  int fd = ops.Open(tmp, OpenMode::kCreateTruncate);
  if (fd < 0 && errno == ELOOP && ops.Unlink(tmp) == 0) {
    // A stale temporary that is a link is no file of ours to cut: the link
    // goes, what it named stays as it is.
    fd = ops.Open(tmp, OpenMode::kCreateTruncate);
  }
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
  if (link)
    std::fprintf(stderr, "%s was a symbolic link: replaced by a file of its own, what it named left as it was\n",
                 target.c_str());
  // Without the folder's flush the rename may not survive a power cut; the
  // new bytes are in place for this run either way, so a failure here is
  // still reported (the caller's message) but nothing is undone.
  return ops.SyncFolder(folder) == 0;
}

}  // namespace plat
