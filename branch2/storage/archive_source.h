// The two archive files of the second branch as data sources, read with the
// shared parser (storage/archive_format.h) under the second branch's rules:
// - CPackedArchive, the headerless packed form: u16 table size D, then D / 16
//   rows of a 12-byte zero-padded name and a u32 offset, every row an entry
//   whose size runs to the next row's offset, the last one's to the end of
//   the file; a table of fewer than 16 bytes holds no entry;
// - CMpxArchive, the "SM2MPX10" form (a count of 0 is an empty archive).
// A table that does not fit the file, an offset past the file's end,
// descending offsets or an entry reaching past the end refuses the archive.
#pragma once
#include "branch2/storage/data_source.h"
#include "platform/read_file.h"
#include "storage/archive_format.h"

namespace branch2 {

// What both archives share: the archive file, opened once and read at the
// current entry's own offsets, and its directory. The directory is the table
// by full name; a name without "." is looked up among the same rows up to
// their first "." (the table by stem). Both compare names with ASCII letters
// folded (engine::FindArchiveEntry: the packed table is searched from its
// first row, the "SM2MPX10" one is bisected, a miss confirmed by a scan when
// the table is not in the bisection's order).
class CArchiveSource : public CDataSource {
 public:
  bool Open(const fs::path& path, bool sequential) override;
  void Close() override;
  bool Select(std::string_view name) override;
  std::unique_ptr<engine::IEntryStream> OpenNew(std::string_view name) override;
  void Deselect() override { m_current = -1; m_pos = 0; }
  int32_t GetSize() const override;
  // The position in the entry; one before the entry's start goes to its start.
  void Seek(int32_t position) override;
  uint32_t Read(void* buffer, uint32_t n) override;
  uint32_t GetOffset() const override;
  void SetCapacity(uint32_t) override {}
  bool Add(std::string_view, CDataSource&) override { return false; }
  const uint8_t* GetData() const override { return nullptr; }
  int32_t Skip(int32_t n) override;

  // The number of entries (0 before Open).
  int32_t EntryCount() const { return static_cast<int32_t>(m_directory.entries.size()); }

  fs::path m_path;
  plat::ReadOnlyFile m_file;  // the archive, shared by every Select
  engine::ArchiveDirectory m_directory;
  int32_t m_current = -1;     // index of the current entry, -1 none
  uint32_t m_pos = 0;         // read position within it
  plat::AccessHint m_hint = plat::AccessHint::kRandom;

 protected:
  explicit CArchiveSource(engine::ArchiveForm form) : form_(form) {}

 private:
  const engine::ArchiveEntry& Current() const { return m_directory.entries[static_cast<size_t>(m_current)]; }
  engine::ArchiveForm form_;  // the form this class reads
};

class CPackedArchive final : public CArchiveSource {
 public:
  CPackedArchive() : CArchiveSource(engine::kArchivePacked) {}
};

class CMpxArchive final : public CArchiveSource {
 public:
  CMpxArchive() : CArchiveSource(engine::kArchiveSm2) {}
};

}  // namespace branch2
