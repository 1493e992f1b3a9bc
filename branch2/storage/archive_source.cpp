/*
 * Serves the entries of one archive file through a directory parsed once in Open. Select only
 * stores an entry index and a zero position; Seek, Read and Skip work on those two and read the
 * shared m_file at absolute offsets. OpenNew opens the archive a second time, so its handle leaves
 * the current entry and position alone.
 */
#include "branch2/storage/archive_source.h"

#include <algorithm>

#include "storage/archive_file.h"

namespace branch2 {

bool CArchiveSource::Open(const fs::path& path, bool sequential) {
  Close();
  m_path = path;
  m_hint = sequential ? plat::AccessHint::kSequential : plat::AccessHint::kRandom;
  if (!m_file.Open(path, m_hint)) return false;
  // The kind of file was told by its first bytes; a file that changed since
  // is refused rather than read in the other form.
  if (!engine::ParseArchiveDirectory(engine::FileByteSource(m_file), m_directory, engine::kArchivePacked) ||
      m_directory.form != form_) {
    Close();
    return false;
  }
  return true;
}

void CArchiveSource::Close() {
  // The index goes first, as Current() would otherwise look into an emptied directory.
  Deselect();
  m_file.Close();
  m_directory = engine::ArchiveDirectory{};
}

bool CArchiveSource::Select(std::string_view name) {
  int32_t i = engine::FindArchiveEntry(m_directory, name);
  if (i < 0) return false;
  m_current = i;
  m_pos = 0;
  return true;
}

std::unique_ptr<engine::IEntryStream> CArchiveSource::OpenNew(std::string_view name) {
  int32_t i = engine::FindArchiveEntry(m_directory, name);
  if (i < 0) return nullptr;
  plat::ReadOnlyFile file;
  if (!file.Open(m_path, m_hint)) return nullptr;
  const engine::ArchiveEntry& e = m_directory.entries[static_cast<size_t>(i)];
  return std::make_unique<engine::CEntryStream>(std::move(file), e.offset, e.size);
}

int32_t CArchiveSource::GetSize() const { return m_current < 0 ? -1 : static_cast<int32_t>(Current().size); }

void CArchiveSource::Seek(int32_t position) {
  // With a size of 100, -5 becomes 0 and 250 becomes 100.
  if (m_current >= 0) m_pos = static_cast<uint32_t>(std::clamp<int64_t>(position, 0, Current().size));
}

uint32_t CArchiveSource::Read(void* buffer, uint32_t n) {
  uint32_t got = 0;
  if (m_current >= 0 && m_pos < Current().size) {
    const engine::ArchiveEntry& e = Current();
    // The sum is made in 64 bits so it cannot wrap. At position 90 of 100, a request for 20 reads
    // 10 and leaves the rest to ZeroRest.
    got = static_cast<uint32_t>(m_file.ReadAt(uint64_t{e.offset} + m_pos, buffer, std::min(n, e.size - m_pos)));
    m_pos += got;
  }
  return ZeroRest(buffer, got, n);
}

uint32_t CArchiveSource::GetOffset() const { return m_current < 0 ? 0 : Current().offset; }

int32_t CArchiveSource::Skip(int32_t n) {
  if (m_current < 0) return -1;
  int64_t moved = MovedWithin(m_pos, n, Current().size);
  // A negative result is returned with the position unchanged.
  if (moved >= 0) m_pos = static_cast<uint32_t>(moved);
  return static_cast<int32_t>(moved);
}

}  // namespace branch2
