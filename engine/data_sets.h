// The data of one kind (scenarios, images, music, sound effects, voices,
// cursors and other data) as the engine reads it: entries found by name.
// Graphics, sound and window code use these interfaces only; the archive
// classes that implement them live in storage/.
//
// Names are CP932 and matched without regard to ASCII case; a name without a
// "." gets the set's default extension (the second branch's sets look it up
// by its stem instead). Every read is bounded to its entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

// One entry located for streaming, independent of the set it came from: it
// has its own file, so the set may go on opening other entries, and it may be
// read from any thread.
class IEntryStream {
 public:
  virtual ~IEntryStream() = default;
  // The entry's length in bytes.
  virtual uint32_t Size() const = 0;
  // Reads up to `n` bytes at `offset` within the entry: the count read, fewer
  // at the entry's end, 0 at or past it.
  virtual size_t ReadAt(uint32_t offset, void* buffer, size_t n) const = 0;
};

// The set of archives of one data kind, searched from the newest archive back.
class IDataSet {
 public:
  virtual ~IDataSet() = default;

  // Opens the entry `name` for Read and Skip, closing the one open before.
  // When no archive has it and `quiet` is false, the player is told
  // "%s がオープンできません。" with the name.
  virtual bool OpenFile(std::string_view name, bool quiet) = 0;
  virtual void CloseFile() = 0;
  // Bytes read from the open entry, never past its end; 0 when none is open.
  virtual int32_t Read(void* buffer, int32_t n) = 0;
  // Moves the read position by `n`: the new position counted from the entry's
  // first byte (kept within the entry); -1 when no entry is open or the
  // position would fall before the entry.
  virtual int32_t Skip(int32_t n) = 0;
  // The open entry's length, -1 when none is open.
  virtual int32_t GetFileSize() = 0;

  // Finds the entry `name` (no default extension is added) for streaming;
  // null when no archive has it.
  virtual std::unique_ptr<IEntryStream> Locate(std::string_view name) = 0;
  // The length of the entry the last successful Locate found, 0 when none.
  virtual int32_t GetLocatedSize() = 0;

  // The set holds no archive at all.
  virtual bool IsEmpty() const = 0;

  // Reads the whole entry `name` into `out` (OpenFile, Read, CloseFile);
  // false when it is missing or could not be read whole.
  bool LoadFile(std::string_view name, bool quiet, std::vector<uint8_t>& out) {
    out.clear();
    if (!OpenFile(name, quiet)) return false;
    int32_t size = GetFileSize();
    bool ok = size >= 0;
    if (ok) {
      out.resize(static_cast<size_t>(size));
      ok = Read(out.data(), size) == size;
    }
    CloseFile();
    if (!ok) out.clear();
    return ok;
  }
};

}  // namespace engine
