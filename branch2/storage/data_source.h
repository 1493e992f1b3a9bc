// One source of the data files of a kind, as the second branch's archive sets
// (branch2/storage/archive_set.h) hold them: a plain folder, a packed or an
// "SM2MPX10" archive, or the cache of recently read files.
//
// A source has at most one current file: Select makes it, Deselect ends it,
// and GetSize, Seek, Read, GetOffset and Skip work on it. OpenNew gives a
// file of its own instead, which leaves the current file as it is. Names are
// CP932; whether a name without "." is a stem is each source's rule. Every
// read stays inside the current file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/data_sets.h"

namespace branch2 {

namespace fs = std::filesystem;

class CDataSource {
 public:
  CDataSource() = default;
  virtual ~CDataSource() = default;
  CDataSource(const CDataSource&) = delete;
  CDataSource& operator=(const CDataSource&) = delete;

  // Prepares the source over `path` (its folder, or its archive file; the
  // cache has none). `sequential` asks for the sequential read-ahead of
  // files it opens, else random access. False when the source is unusable.
  virtual bool Open(const fs::path& path, bool sequential) = 0;
  // Ends the current file and frees everything Open made.
  virtual void Close() = 0;
  // Makes the file `name` current, read from its first byte; false when the
  // source has no such file (then the current file stays as it was).
  virtual bool Select(std::string_view name) = 0;
  // The file `name` on a handle of its own, bounded to the file; null when
  // the source has none (always for the cache).
  virtual std::unique_ptr<engine::IEntryStream> OpenNew(std::string_view name) = 0;
  // No current file any more.
  virtual void Deselect() = 0;
  // The current file's length; -1 when there is none.
  virtual int32_t GetSize() const = 0;
  // Folders and archives: the read position becomes `position` from the
  // file's start. The cache: it moves on by `position` from where it is.
  // Either way it stays within 0 and the file's length.
  virtual void Seek(int32_t position) = 0;
  // Reads up to `n` bytes at the read position and moves past them. Callers
  // take the bytes as they are, so whatever the file does not give (its end,
  // a file cut short on disk, no current file) is filled with zeros: all `n`
  // bytes of `buffer` are written. The count of real bytes.
  virtual uint32_t Read(void* buffer, uint32_t n) = 0;
  // The current entry's offset in its archive; 0 for folders and the cache.
  virtual uint32_t GetOffset() const = 0;
  // The cache keeps at most `n` files; other sources ignore it.
  virtual void SetCapacity(uint32_t n) = 0;
  // The cache copies the current file of `source` whole into a new entry
  // named `name`, which becomes its current file; false (nothing kept) for
  // other sources, a capacity of 0 or a name of more than 63 bytes.
  virtual bool Add(std::string_view name, CDataSource& source) = 0;
  // The cache's bytes of its current file; null for other sources.
  virtual const uint8_t* GetData() const = 0;

  // Moves the read position by `n` from where it is (kept at most at the
  // file's end): the new position, or -1 when there is no current file or it
  // would fall before the file's start (then nothing moves).
  virtual int32_t Skip(int32_t n) = 0;

 protected:
  // The position `n` bytes on from `pos` in a file of `size` bytes, as Skip
  // gives it; -1 before the start.
  static int64_t MovedWithin(uint32_t pos, int32_t n, uint32_t size);
  // Fills bytes `got`..`n` of `buffer` with zeros; returns `got`.
  static uint32_t ZeroRest(void* buffer, uint32_t got, uint32_t n);
};

}  // namespace branch2
