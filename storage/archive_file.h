// One archive of a data kind: a packed archive in either form
// (storage/archive_format.h) or a plain folder whose files are the entries.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data_sets.h"
#include "platform/read_file.h"
#include "storage/archive_format.h"

namespace engine {

namespace fs = std::filesystem;

// A name that may be looked up in a folder: one plain file-name component
// (no folder part, no "..", no control bytes) without the wildcard
// characters "*" and "?".
bool IsPlainDataName(std::string_view name_cp932);

// What the search for a name without "." does with a folder of that stem.
enum class FolderMatches : uint8_t {
  kSkip,  // passed over: the first file of the stem is found
  kFail,  // a folder that comes first fails the search
};

// The file `name` stands for in `folder`: a name with "." is that entry
// (whether it is a file is left to the open); a name without is the first
// entry, in case-folded order, named `name` or `name`.* (the characters of
// `name` are taken literally). Entries that lead out of the folder are not
// found. 0, or -1 when there is none or the name is not a plain data name.
int32_t FindInFolder(const fs::path& folder, std::string_view name, fs::path& out,
                     FolderMatches folders = FolderMatches::kSkip);

// The bytes of an open archive file for the parser.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const plat::ReadOnlyFile& f) : f_(f) {}
  uint64_t Size() const override { return f_.Size(); }
  bool ReadExact(uint64_t offset, void* buffer, size_t n) const override { return f_.ReadAt(offset, buffer, n) == n; }

 private:
  const plat::ReadOnlyFile& f_;
};

// An entry of one archive, read at its own offsets with a file of its own.
class CEntryStream final : public IEntryStream {
 public:
  CEntryStream(plat::ReadOnlyFile file, uint64_t base, uint32_t size)
      : file_(std::move(file)), base_(base), size_(size) {}
  uint32_t Size() const override { return size_; }
  size_t ReadAt(uint32_t offset, void* buffer, size_t n) const override;

 private:
  plat::ReadOnlyFile file_;
  uint64_t base_;
  uint32_t size_;
};

class CArchiveFile {
 public:
  CArchiveFile() = default;
  virtual ~CArchiveFile() = default;
  CArchiveFile(const CArchiveFile&) = delete;
  CArchiveFile& operator=(const CArchiveFile&) = delete;

  // Opens `name` (one plain component) in `folder`, found without regard to
  // case: a packed archive, or the folder of that name. `ext` is the default
  // extension (without its dot; empty for none). True when usable.
  virtual bool Open(const fs::path& folder, std::string_view name, std::string_view ext);

  // Opens an entry for Read and Skip (a name without "." gets the default
  // extension), closing the one open before. When it is missing and not
  // `quiet`: "%s がオープンできません。" with the name and its extension.
  bool OpenEntry(std::string_view name, bool quiet);
  void CloseEntry();
  // Bytes read from the open entry, never past its end.
  int32_t Read(void* buffer, int32_t n);
  // The new position in the entry after moving by `n` (kept at most at the
  // entry's end); -1 when no entry is open or it would fall before the entry.
  int32_t Skip(int32_t n);
  // The open entry's length; -1 when none is open.
  int32_t GetEntrySize() const;

  // Folder mode: the file `name` stands for (the free FindInFolder, folders
  // passed over). 0, or -1.
  int32_t FindInFolder(std::string_view name, fs::path& out) const;
  // Archive mode: the entry's index and record, -1 when missing.
  int32_t FindEntry(std::string_view name, ArchiveEntry& out) const;
  // The entry for streaming, with a file of its own; its record is kept in
  // m_located. No default extension is added. Null when missing.
  std::unique_ptr<IEntryStream> Locate(std::string_view name);

  bool IsOpen() const { return m_count >= 0; }
  bool IsFolder() const { return m_count == 0; }

  // -1 not opened or failed; 0 folder mode; else the directory's entries.
  int32_t m_count = -1;
  ArchiveDirectory m_directory;
  uint8_t m_kind = 0;            // ArchiveForm; 0 in folder mode
  fs::path m_path;               // the archive file or folder
  std::string m_defaultExt;      // "." + the default extension, or empty
  int32_t m_openIndex = -1;      // entry open for reading (0 in folder mode), -1 none
  ArchiveEntry m_located;        // the entry the last Locate found

 protected:
  // The file the open entry is read from, and the entry's place in it.
  plat::ReadOnlyFile m_file;
  plat::ReadOnlyFile m_archive;  // a packed archive, open from Open on
  uint64_t m_entryBase = 0;
  uint32_t m_entrySize = 0;
  uint32_t m_entryPos = 0;
};

}  // namespace engine
