/*
 * Serves the files of one folder as entries. Select and OpenNew both resolve and open a name
 * through OpenNamed; Select then keeps the handle with its size and position, while OpenNew hands
 * it to the stream it returns. Seek and Skip move m_pos alone, since Read passes the offset with
 * each request.
 */
#include "branch2/storage/folder_source.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "storage/archive_file.h"

namespace branch2 {

namespace {

// Sizes are handed out as int32_t, with -1 for no file, so longer files are refused.
constexpr uint64_t kMaxFileSize = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

}  // namespace

bool CFolderSource::Open(const fs::path& path, bool sequential) {
  Close();
  m_folder = path;
  m_hint = sequential ? plat::AccessHint::kSequential : plat::AccessHint::kRandom;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

void CFolderSource::Close() { Deselect(); }

bool CFolderSource::OpenNamed(std::string_view name, plat::ReadOnlyFile& file) const {
  fs::path path;
  if (engine::FindInFolder(m_folder, name, path, engine::FolderMatches::kFail) != 0) return false;
  // A folder named with its extension is refused by the open.
  return file.Open(path, m_hint) && file.Size() <= kMaxFileSize;
}

bool CFolderSource::Select(std::string_view name) {
  plat::ReadOnlyFile file;
  // Opened into a local first: a failed lookup must not disturb m_file.
  if (!OpenNamed(name, file)) return false;
  m_file = std::move(file);
  m_size = static_cast<uint32_t>(m_file.Size());
  m_pos = 0;
  return true;
}

std::unique_ptr<engine::IEntryStream> CFolderSource::OpenNew(std::string_view name) {
  plat::ReadOnlyFile file;
  if (!OpenNamed(name, file)) return nullptr;
  uint32_t size = static_cast<uint32_t>(file.Size());
  return std::make_unique<engine::CEntryStream>(std::move(file), 0, size);
}

void CFolderSource::Deselect() {
  m_file.Close();
  m_size = 0;
  m_pos = 0;
}

int32_t CFolderSource::GetSize() const { return m_file.IsOpen() ? static_cast<int32_t>(m_size) : -1; }

void CFolderSource::Seek(int32_t position) {
  if (m_file.IsOpen()) m_pos = static_cast<uint32_t>(std::clamp<int64_t>(position, 0, m_size));
}

uint32_t CFolderSource::Read(void* buffer, uint32_t n) {
  uint32_t got = 0;
  if (m_file.IsOpen() && m_pos < m_size) {
    // With 10 bytes left and n = 16, ReadAt is asked for 10 and ZeroRest clears the last 6.
    got = static_cast<uint32_t>(m_file.ReadAt(m_pos, buffer, std::min(n, m_size - m_pos)));
    m_pos += got;
  }
  return ZeroRest(buffer, got, n);
}

int32_t CFolderSource::Skip(int32_t n) {
  if (!m_file.IsOpen()) return -1;
  int64_t moved = MovedWithin(m_pos, n, m_size);
  if (moved >= 0) m_pos = static_cast<uint32_t>(moved);
  return static_cast<int32_t>(moved);
}

}  // namespace branch2
