/*
 * Looks a file name up across an ordered list of sources and serves the file in one of two ways.
 * Select makes one source current, and Seek, Read, Skip and GetFileSize pass on to it; Locate, the
 * one-argument OpenFile and, on a cache miss, LoadFile get a handle through NewHandle instead.
 * Both searches walk the list backwards. m_current and the memory file only borrow from the
 * sources, so CloseFile has to run before sources or cache entries go away.
 */
#include "branch2/storage/archive_set.h"

#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "branch2/storage/archive_source.h"
#include "branch2/storage/cache_source.h"
#include "branch2/storage/folder_source.h"
#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/read_file.h"
#include "storage/archive_file.h"

namespace branch2 {

namespace {

// Name i of the base: the number goes before the extension.
std::string ContinuationName(std::string_view base, int i) {
  if (i == 0) return std::string(base);
  // The last dot counts: "A.B.PAK" with 1 gives "A.B1.PAK".
  size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) dot = base.size();
  std::string name(base.substr(0, dot));
  name += std::to_string(i);
  name += base.substr(dot);
  return name;
}

// The folder or file `name` stands for in `folder`, null when there is none.
std::optional<fs::path> ExistingSource(const fs::path& folder, const std::string& name) {
  std::optional<fs::path> p = plat::ResolveInFolder(folder, name);
  if (!p) return std::nullopt;
  std::error_code ec;
  fs::file_status st = fs::status(*p, ec);
  if (ec || !(fs::is_regular_file(st) || fs::is_directory(st))) return std::nullopt;
  return p;
}

// The source that reads `path`: told by what it is and its first bytes.
std::unique_ptr<CDataSource> SourceFor(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::make_unique<CFolderSource>();
  plat::ReadOnlyFile f;
  char magic[sizeof engine::kSm2Magic] = {};
  // A file shorter than the magic fails the length test and counts as packed. So does one that
  // does not open here; the packed source's own Open then decides.
  if (f.Open(path) && f.ReadAt(0, magic, sizeof magic) == sizeof magic &&
      std::memcmp(magic, engine::kSm2Magic, sizeof magic) == 0)
    return std::make_unique<CMpxArchive>();
  return std::make_unique<CPackedArchive>();
}

}  // namespace

bool CArchiveSet::Build(const fs::path& folder, std::string_view base, uint32_t cacheCapacity, bool sequential) {
  Clear();
  if (!engine::IsPlainDataName(base)) return false;
  std::vector<fs::path> paths;
  for (int i = 0; i <= kMaxContinuation; ++i) {
    std::optional<fs::path> p = ExistingSource(folder, ContinuationName(base, i));
    // A gap ends the search: with numbers 1 and 3 present, 3 is not reached.
    if (!p) break;
    paths.push_back(*p);
  }
  if (paths.empty()) return false;
  for (const fs::path& p : paths) {
    std::unique_ptr<CDataSource> source = SourceFor(p);
    // All or nothing: one failure also closes the sources opened before it.
    if (!source->Open(p, sequential)) {
      Clear();
      return false;
    }
    m_sources.push_back(std::move(source));
  }
  if (cacheCapacity > 0) {
    auto cache = std::make_unique<CCacheSource>();
    cache->Open({}, sequential);
    cache->SetCapacity(cacheCapacity);
    // The cache must stay last, because Cache() returns m_sources.back().
    m_sources.push_back(std::move(cache));
    m_hasCache = true;
  }
  return true;
}

bool CArchiveSet::Select(std::string_view name) {
  // Done before the lookup, so a failed Select leaves no current file, and the memory file lets go
  // of cached bytes that Add may drop.
  CloseFile();
  if (!engine::IsPlainDataName(name)) return false;
  CDataSource* hit = nullptr;
  // The test runs before the decrement, so three sources give 2, 1, 0 and an empty list gives no
  // pass.
  for (size_t i = m_sources.size(); i-- > 0 && !hit;)
    if (m_sources[i]->Select(name)) hit = m_sources[i].get();
  if (!hit) return false;
  CDataSource* cache = Cache();
  // When Add refuses, the file stays current on the source that found it.
  if (cache && hit != cache && cache->Add(name, *hit)) {
    // The cache serves the file from now on; the source's own file can go.
    hit->Deselect();
    hit = cache;
  }
  m_current = hit;
  return true;
}

void CArchiveSet::Seek(int32_t position) {
  if (m_current) m_current->Seek(position);
}

std::unique_ptr<engine::IEntryStream> CArchiveSet::NewHandle(std::string_view name, CDataSource** from) {
  if (!engine::IsPlainDataName(name)) return nullptr;
  for (size_t i = m_sources.size(); i-- > 0;) {
    // The cache's OpenNew returns null, so the walk passes over it.
    if (std::unique_ptr<engine::IEntryStream> h = m_sources[i]->OpenNew(name)) {
      *from = m_sources[i].get();
      return h;
    }
  }
  return nullptr;
}

std::unique_ptr<engine::IEntryStream> CArchiveSet::OpenFile(std::string_view name) {
  CDataSource* from = nullptr;
  std::unique_ptr<engine::IEntryStream> h = NewHandle(name, &from);
  if (h && from != m_current) {
    // Only the current source keeps a current file.
    if (m_current) m_current->Deselect();
    m_current = from;
  }
  return h;
}

CDataFile* CArchiveSet::LoadFile(std::string_view name) {
  if (!engine::IsPlainDataName(name)) return nullptr;
  if (CDataSource* cache = Cache(); cache && cache->Select(name)) {
    if (!m_memoryFile) m_memoryFile = std::make_unique<CMemoryFile>();
    // Nothing is copied: the file points into the cache entry and is usable only while that entry
    // lives.
    m_memoryFile->Attach(cache->GetData(), static_cast<uint32_t>(cache->GetSize()));
    return m_memoryFile.get();
  }
  CDataSource* from = nullptr;
  std::unique_ptr<engine::IEntryStream> h = NewHandle(name, &from);
  if (!h) return nullptr;
  if (m_memoryFile) m_memoryFile->Detach();
  // The previous stream file is replaced only here, after a handle was found, so a miss leaves it
  // in place.
  m_file = std::make_unique<CStreamFile>(std::move(h));
  return m_file.get();
}

void CArchiveSet::Release() {
  m_block.clear();
  // clear() alone keeps the capacity; this asks for the memory back.
  m_block.shrink_to_fit();
  CloseFile();
}

void CArchiveSet::Clear() {
  // Must precede closing the sources, since m_current points at one of them.
  CloseFile();
  Release();
  for (auto& s : m_sources) s->Close();
  m_sources.clear();
  m_hasCache = false;
  m_locatedSize = 0;
}

bool CArchiveSet::OpenFile(std::string_view name, bool quiet) {
  if (Select(name)) return true;
  if (!quiet)
    engine::ShowEngineMessage(engine::FormatResourceString(engine::kStrCannotOpen, name), plat::kBoxIconStop);
  return false;
}

void CArchiveSet::CloseFile() {
  m_file.reset();
  // The memory file is emptied but kept for reuse, while the stream file above is destroyed, so a
  // pointer to it is dead afterwards.
  if (m_memoryFile) m_memoryFile->Detach();
  if (m_current) m_current->Deselect();
  m_current = nullptr;
}

int32_t CArchiveSet::Read(void* buffer, int32_t n) {
  // A negative count has to stop here: cast to size_t for the memset it would become huge.
  if (n <= 0 || !buffer) return 0;
  if (!m_current) {
    std::memset(buffer, 0, static_cast<size_t>(n));
    return 0;
  }
  return static_cast<int32_t>(m_current->Read(buffer, static_cast<uint32_t>(n)));
}

int32_t CArchiveSet::Skip(int32_t n) { return m_current ? m_current->Skip(n) : -1; }

int32_t CArchiveSet::GetFileSize() { return m_current ? m_current->GetSize() : -1; }

std::unique_ptr<engine::IEntryStream> CArchiveSet::Locate(std::string_view name) {
  CDataSource* from = nullptr;
  std::unique_ptr<engine::IEntryStream> h = NewHandle(name, &from);
  // A miss keeps the size of the last file located.
  if (h) m_locatedSize = static_cast<int32_t>(h->Size());
  return h;
}

}  // namespace branch2
