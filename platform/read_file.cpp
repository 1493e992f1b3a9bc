/*
 * Wraps one file descriptor that the object owns, with the length taken at opening. Open replaces
 * whatever was open before, and ReadAt uses pread, so it changes nothing in the object.
 */
#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    size_ = o.size_;
    // The source must give up the descriptor, or its destructor would close the file under the new
    // owner.
    o.fd_ = -1;
    o.size_ = 0;
  }
  return *this;
}

bool ReadOnlyFile::Open(const std::filesystem::path& path, AccessHint hint) {
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return false;
  }
  // Only advice: a system that ignores it reads the same bytes.
  if (hint == AccessHint::kSequential) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (hint == AccessHint::kRandom) ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  // Stored only after the checks, so a refused file leaves the object closed.
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

void ReadOnlyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (fd_ < 0 || n == 0) return 0;
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the file. After a failure the bytes already read still count.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace plat
