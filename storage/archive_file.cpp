/*
 * Serves named entries from either a packed archive or a plain folder, with the sign of m_count
 * choosing the path: negative is unusable, 0 a folder, positive a parsed directory. Open has to
 * succeed first; OpenEntry then selects one entry, and Read, Skip and GetEntrySize work on that
 * entry's shared cursor. Locate stands apart from the cursor and returns a stream with its own
 * file, so streaming does not disturb the open entry. Name lookups go to the folder search or to
 * FindArchiveEntry.
 */
#include "storage/archive_file.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace engine {

namespace {

// Entry sizes and positions are handed out as int32_t, where -1 means failure, so a larger file in
// a folder is refused.
constexpr uint64_t kMaxEntrySize = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

// Does the name of a file on disk (UTF-8, or raw CP932 bytes) spell `stem`
// or `stem`.* in CP932, ASCII case folded?
bool MatchesStem(const std::string& disk_name, std::string_view stem) {
  // "bgm" matches "BGM" and "bgm.wav" but not "bgm2.wav": after the stem the name must end or go
  // on with a dot.
  auto matches = [stem](std::string_view n) {
    if (n.size() < stem.size() || CompareFoldedNames(n.substr(0, stem.size()), stem) != 0) return false;
    return n.size() == stem.size() || n[stem.size()] == '.';
  };
  if (matches(disk_name)) return true;
  std::string cp932 = plat::Utf8ToCp932(disk_name);
  return cp932 != disk_name && matches(cp932);
}

void ShowCannotOpen(std::string_view name) {
  ShowEngineMessage(FormatResourceString(kStrCannotOpen, name), plat::kBoxIconStop);
}

}  // namespace

bool IsPlainDataName(std::string_view name) {
  if (!plat::IsPlainFileName(name)) return false;
  // '*' and '?' are below the range of Shift-JIS trail bytes, so a plain
  // byte scan cannot mistake half of a character for them.
  return name.find_first_of("*?") == std::string_view::npos;
}

size_t CEntryStream::ReadAt(uint32_t offset, void* buffer, size_t n) const {
  // This check also keeps the subtraction below from wrapping. In an entry of 100 bytes, a read of
  // 50 at offset 90 gets 10.
  if (offset >= size_) return 0;
  size_t room = size_ - offset;
  return file_.ReadAt(base_ + offset, buffer, n < room ? n : room);
}

bool CArchiveFile::Open(const fs::path& folder, std::string_view name, std::string_view ext) {
  // This must come before m_count is reset, because CloseEntry does nothing while the count is
  // negative and would leave m_file open.
  CloseEntry();
  m_archive.Close();
  m_count = -1;
  m_kind = 0;
  m_directory = ArchiveDirectory{};
  m_defaultExt.clear();
  if (!ext.empty()) m_defaultExt.append(".").append(ext);
  m_openIndex = -1;
  m_located = ArchiveEntry{};
  m_path = folder / plat::Cp932ToUtf8(name);
  std::optional<fs::path> found = IsPlainDataName(name) ? plat::ResolveInFolder(folder, name) : std::nullopt;
  if (found) {
    m_path = *found;
    std::error_code ec;
    if (m_archive.Open(*found)) {
      if (ParseArchiveDirectory(FileByteSource(m_archive), m_directory)) {
        m_kind = m_directory.form;
        // The default form refuses directories without entries, so a packed archive has at least 1
        // here and 0 is left to mean a folder.
        m_count = static_cast<int32_t>(m_directory.entries.size());
      } else {
        m_archive.Close();
      }
    } else if (fs::is_directory(*found, ec)) {
      m_count = 0;
    }
  }
  return m_count >= 0;
}

// The previous entry is closed even when the new one is not found. On an archive that is not open
// this fails like a missing entry, message included.
bool CArchiveFile::OpenEntry(std::string_view given, bool quiet) {
  std::string name(given);
  if (!HasDot(name)) name += m_defaultExt;
  CloseEntry();
  bool ok = false;
  if (m_count == 0) {
    fs::path path;
    if (FindInFolder(name, path) == 0 && m_file.Open(path) && m_file.Size() <= kMaxEntrySize) {
      m_entryBase = 0;
      m_entrySize = static_cast<uint32_t>(m_file.Size());
      ok = true;
    } else {
      m_file.Close();
    }
  } else if (m_count > 0) {
    ArchiveEntry e;
    int32_t index = FindEntry(name, e);
    if (index >= 0) {
      m_openIndex = index;
      m_entryBase = e.offset;
      m_entrySize = e.size;
      ok = true;
    }
  }
  if (ok) {
    // A folder has no directory index, so 0 only marks that an entry is open.
    if (m_count == 0) m_openIndex = 0;
    m_entryPos = 0;
  } else if (!quiet) {
    ShowCannotOpen(name);
  }
  return ok;
}

void CArchiveFile::CloseEntry() {
  if (m_count < 0) return;
  m_file.Close();
  m_openIndex = -1;
  m_entryBase = 0;
  m_entrySize = 0;
  m_entryPos = 0;
}

// The cursor never passes m_entrySize, here or in Skip, so `room` cannot wrap. After a short read
// it moves by the bytes really delivered.
int32_t CArchiveFile::Read(void* buffer, int32_t n) {
  if (m_openIndex < 0 || n <= 0 || !buffer) return 0;
  uint32_t room = m_entrySize - m_entryPos;
  size_t want = static_cast<uint32_t>(n) < room ? static_cast<size_t>(n) : room;
  const plat::ReadOnlyFile& f = m_count == 0 ? m_file : m_archive;
  size_t got = f.ReadAt(m_entryBase + m_entryPos, buffer, want);
  m_entryPos += static_cast<uint32_t>(got);
  return static_cast<int32_t>(got);
}

int32_t CArchiveFile::Skip(int32_t n) {
  if (m_openIndex < 0) return -1;
  // The sum is taken in 64 bits so that it cannot overflow. In an entry of 100 bytes at position
  // 90, moving by 50 stops at 100, while moving by -95 returns -1 and leaves the position alone.
  int64_t target = static_cast<int64_t>(m_entryPos) + n;
  if (target < 0) return -1;
  m_entryPos = static_cast<uint32_t>(std::min<int64_t>(target, m_entrySize));
  return static_cast<int32_t>(m_entryPos);
}

int32_t CArchiveFile::GetEntrySize() const {
  return m_openIndex < 0 ? -1 : static_cast<int32_t>(m_entrySize);
}

int32_t FindInFolder(const fs::path& folder, std::string_view name, fs::path& out, FolderMatches folders) {
  if (!IsPlainDataName(name)) return -1;
  if (HasDot(name)) {
    // Not found also when it is a link leading out of the folder: the path
    // as written would follow it.
    std::optional<fs::path> p = plat::ResolveInFolder(folder, name);
    if (!p) return -1;
    out = *p;
    return 0;
  }
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    // With kFail, folders stay in the list so that one sorting first can fail the search below;
    // with kSkip they are dropped here.
    if (MatchesStem(n, name) && (folders == FolderMatches::kFail || !it->is_directory(ec))) names.push_back(n);
  }
  if (names.empty()) return -1;
  // Directory iteration has no set order, so sorting makes the choice repeatable: "bgm" comes
  // before "bgm.ogg", and that before "bgm.wav".
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareFoldedNames(a, b) < 0; });
  // The file found must still lie inside the folder (a link may not lead out).
  for (const std::string& n : names) {
    if (std::optional<fs::path> p = plat::ResolveInFolder(folder, n)) {
      if (folders == FolderMatches::kFail && fs::is_directory(*p, ec)) return -1;
      out = *p;
      return 0;
    }
  }
  return -1;
}

int32_t CArchiveFile::FindInFolder(std::string_view name, fs::path& out) const {
  if (m_count != 0) return -1;
  // The qualified name is needed because the member function hides the free one.
  return engine::FindInFolder(m_path, name, out, FolderMatches::kSkip);
}

int32_t CArchiveFile::FindEntry(std::string_view name, ArchiveEntry& out) const {
  if (m_count <= 0) return -1;
  int32_t i = FindArchiveEntry(m_directory, name);
  if (i >= 0) out = m_directory.entries[static_cast<size_t>(i)];
  return i;
}

// m_located changes only on success. The new file handle is moved into the stream, which therefore
// does not depend on m_file or m_archive staying open.
std::unique_ptr<IEntryStream> CArchiveFile::Locate(std::string_view name) {
  plat::ReadOnlyFile f;
  if (m_count == 0) {
    fs::path path;
    if (FindInFolder(name, path) != 0 || !f.Open(path) || f.Size() > kMaxEntrySize) return nullptr;
    ArchiveEntry e;
    // The record keeps the name as asked for, not as found on disk, and cuts it at 12 bytes:
    // "longfilename1.wav" is kept as "longfilename".
    std::copy_n(name.data(), std::min(name.size(), kEntryNameSize), e.name.data());
    e.size = static_cast<uint32_t>(f.Size());
    m_located = e;
    return std::make_unique<CEntryStream>(std::move(f), 0, e.size);
  }
  ArchiveEntry e;
  if (FindEntry(name, e) < 0 || !f.Open(m_path)) return nullptr;
  m_located = e;
  return std::make_unique<CEntryStream>(std::move(f), e.offset, e.size);
}

}  // namespace engine
