/*
 * Builds an ordered list of archives from the names found in a folder and serves entries by
 * searching that list from its end. Open fills the slots, OpenFile picks the archive that Read,
 * Skip and GetFileSize then work on, and Locate keeps its own separate record of where it last
 * found something. Both records are raw pointers into the slots, so they hold only until the next
 * Open or CloseAll.
 */
#include "storage/archive_set.h"

#include <string>
#include <system_error>

#include "engine/engine_context.h"
#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace engine {

namespace {

constexpr int kMaxArchiveNumber = 100;

// Number 0 adds no digits: base "data" with ".US" gives "data.US" for 0 and "data2.US" for 2.
std::string ArchiveName(std::string_view base, int number, std::string_view suffix) {
  std::string name(base);
  if (number > 0) name += std::to_string(number);
  name += suffix;
  return name;
}

// A directory counts as well as a regular file; a name that does not resolve or whose status fails
// counts as absent.
bool NameExists(const fs::path& folder, const std::string& name) {
  std::optional<fs::path> p = plat::ResolveInFolder(folder, name);
  if (!p) return false;
  std::error_code ec;
  fs::file_status st = fs::status(*p, ec);
  return !ec && (fs::is_regular_file(st) || fs::is_directory(st));
}

}  // namespace

std::string_view LanguageSuffix(uint32_t language) {
  switch (language) {
    case 1: return ".US";
    case 2: return ".KR";
    case 3: return ".TW";
    default: return ".JP";
  }
}

std::optional<fs::path> ResolveDataFolder(size_t index) {
  EngineContext* ctx = EngineContext::Current();
  if (!ctx || index >= ctx->app.m_dataFolders.size()) return std::nullopt;
  return plat::ResolveInFolder(ctx->app.m_programFolder, ctx->app.m_dataFolders[index]);
}

bool CArchiveSet::Open(const fs::path& folder, std::string_view base, std::string_view ext) {
  EngineContext* ctx = EngineContext::Current();
  return Open(folder, base, ext, ctx ? ctx->language : 0);
}

bool CArchiveSet::Open(const fs::path& folder, std::string_view base, std::string_view ext, uint32_t language) {
  CloseAll();
  // The set is already emptied here, so a refused base name shows only through IsEmpty().
  if (!IsPlainDataName(base)) return true;
  const std::string_view suffixes[2] = {"", LanguageSuffix(language)};
  int counts[2] = {0, 0};
  // Counts names without regard to gaps: with base1 and base2 but no base the count is 2, so the
  // slots below are base (left empty) and base1.
  for (int kind = 0; kind < 2; ++kind)
    for (int i = 0; i < kMaxArchiveNumber; ++i)
      if (NameExists(folder, ArchiveName(base, i, suffixes[kind]))) ++counts[kind];
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < counts[kind]; ++i) {
      std::unique_ptr<CArchiveFile> archive;
      std::string name = ArchiveName(base, i, suffixes[kind]);
      if (NameExists(folder, name)) {
        archive = std::make_unique<CArchiveFile>();
        if (!archive->Open(folder, name, ext)) archive.reset();
      }
      m_archives.push_back(std::move(archive));
    }
  }
  m_archiveCount = static_cast<int32_t>(m_archives.size());
  return true;
}

bool CArchiveSet::OpenFile(std::string_view name, bool quiet) {
  CloseFile();
  // The decrement sits in the test because the index is unsigned; an empty set runs no pass.
  for (size_t i = m_archives.size(); i-- > 0;) {
    CArchiveFile* a = m_archives[i].get();
    if (a && a->OpenEntry(name, true)) {
      m_current = a;
      return true;
    }
  }
  if (!quiet) ShowEngineMessage(FormatResourceString(kStrCannotOpen, name), plat::kBoxIconStop);
  return false;
}

void CArchiveSet::CloseFile() {
  if (m_current) m_current->CloseEntry();
  m_current = nullptr;
}

int32_t CArchiveSet::Read(void* buffer, int32_t n) { return m_current ? m_current->Read(buffer, n) : 0; }

int32_t CArchiveSet::Skip(int32_t n) { return m_current ? m_current->Skip(n) : -1; }

int32_t CArchiveSet::GetFileSize() { return m_current ? m_current->GetEntrySize() : -1; }

std::unique_ptr<IEntryStream> CArchiveSet::Locate(std::string_view name) {
  for (size_t i = m_archives.size(); i-- > 0;) {
    CArchiveFile* a = m_archives[i].get();
    if (!a) continue;
    if (std::unique_ptr<IEntryStream> s = a->Locate(name)) {
      // Set only on a hit, so after a miss GetLocatedSize still answers for the earlier one.
      m_locatedIn = a;
      return s;
    }
  }
  return nullptr;
}

int32_t CArchiveSet::GetLocatedSize() {
  return m_locatedIn ? static_cast<int32_t>(m_locatedIn->m_located.size) : 0;
}

bool CArchiveSet::IsEmpty() const {
  // Looks into the slots, as a non-empty vector may hold only null ones.
  for (const auto& a : m_archives)
    if (a) return false;
  return true;
}

void CArchiveSet::CloseAll() {
  // Both pointers are cleared along with the archives they point into, which the vector owns.
  m_current = nullptr;
  m_locatedIn = nullptr;
  m_archives.clear();
  m_archiveCount = 0;
}

fs::path SaveFileFolder() {
  if (std::optional<fs::path> p = ResolveDataFolder(0)) return *p;
  // Folder 0 also fails to resolve without a context, hence the second check.
  EngineContext* ctx = EngineContext::Current();
  return ctx ? ctx->app.m_programFolder : fs::path(".");
}

std::string SaveFileNameOr(const char* fallback) {
  EngineContext* ctx = EngineContext::Current();
  return ctx && !ctx->profile.save_file.empty() ? ctx->profile.save_file : std::string(fallback);
}

}  // namespace engine
