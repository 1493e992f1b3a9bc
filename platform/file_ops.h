// The calls on files the save writers make, behind one interface so that a
// test double can fail or "crash" at any of them. Every call answers as its
// POSIX namesake: -1 with errno set on failure.
//
// ReplaceFile is the one safe way to put new bytes under a name: the bytes
// go into a temporary file of the same folder, which is flushed to the disk
// and renamed over the name, and the folder itself is then flushed so the
// rename survives a power cut. At every moment the name holds the old bytes
// or the new, whole.
//
// A game folder is not the player's own: it may come with names that are
// symbolic links to the player's files elsewhere, put there to have the
// program write into them. So no open for writing follows a symbolic link
// (the open fails with ELOOP), and a file the player has taken the write
// permission from is never written, even by a program running as root (the
// open fails with EACCES). A read follows a link only when what it names
// lies in the link's own folder, as a data file's does.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace plat {

namespace fs = std::filesystem;

struct FileStat {
  uint64_t size = 0;
  bool regular = false;
};

enum class OpenMode {
  kRead,             // an existing file, read only
  kReadWrite,        // an existing file, read and written
  kCreate,           // read and written, made when missing, kept when there
  kCreateTruncate,   // read and written, made when missing, cut to nothing when there
};

class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const fs::path& path, OpenMode mode) = 0;
  // An advisory lock on the whole file, not waiting (EWOULDBLOCK when held).
  virtual int Lock(int fd, bool exclusive) = 0;
  virtual ssize_t Read(int fd, void* out, size_t n) = 0;
  virtual ssize_t PRead(int fd, void* out, size_t n, uint64_t offset) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t n) = 0;
  virtual ssize_t PWrite(int fd, const void* data, size_t n, uint64_t offset) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Fdatasync(int fd) = 0;
  // Cuts (or extends) the file to `length` bytes.
  virtual int Truncate(int fd, uint64_t length) = 0;
  virtual int Rename(const fs::path& from, const fs::path& to) = 0;
  virtual int Unlink(const fs::path& path) = 0;
  virtual int Stat(const fs::path& path, FileStat& out) = 0;
  virtual int FStat(int fd, FileStat& out) = 0;
  virtual int Close(int fd) = 0;
  // Makes the folder's entries (names made, renamed or removed) durable.
  virtual int SyncFolder(const fs::path& folder) = 0;
};

// The real file system.
FileOps& PosixFileOps();

// All `n` bytes at `offset` (or from the file position, for the forms
// without one), resumed after short transfers and interruptions. False on
// an error or an early end.
bool ReadAllAt(FileOps& ops, int fd, void* out, size_t n, uint64_t offset);
bool WriteAll(FileOps& ops, int fd, const void* data, size_t n);
bool WriteAllAt(FileOps& ops, int fd, const void* data, size_t n, uint64_t offset);

// `bytes` under folder/name through folder/temporary: the temporary made
// (or cut when a stale one is there; a stale one that is a symbolic link
// is removed, what it named untouched), written, fsynced and closed,
// renamed over the name, the folder fsynced. A name the player may not
// write is left as it is (false, EACCES, before anything is made); a name
// that is a symbolic link is replaced by the new file, what the link named
// untouched. Any failure removes the temporary and answers false; the name
// then still holds what it held.
bool ReplaceFile(const fs::path& folder, std::string_view name, std::string_view temporary,
                 const std::vector<uint8_t>& bytes, FileOps& ops = PosixFileOps());

}  // namespace plat
