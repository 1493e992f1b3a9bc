/*
 * Turns loosely spelled file names into paths on disk, and reads and writes whole files. Name
 * parts are looked up by exact bytes first, then ignoring ASCII case, then both ways again after
 * conversion from code page 932 to UTF-8. ResolveInFolder walks down one part at a time and ends
 * with StaysInFolder, which follows symbolic links and so judges where the path really leads.
 * Pattern matching works on the text of names and touches no disk.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/file_ops.h"
#include "platform/text.h"

namespace plat {

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Finds an entry of `dir` named `name` (exact, then folded).
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path exact = dir / name;
  // symlink_status examines the name itself, so a link whose target is missing still counts as an
  // entry.
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return std::nullopt;
  for (; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    std::string entry = it->path().filename().string();
    // When several entries differ just in case, the first in directory order wins, and that order
    // is unspecified.
    if (EqualFold(entry, name)) return it->path();
  }
  return std::nullopt;
}

std::vector<std::string> SplitComponents(std::string_view rel) {
  std::vector<std::string> parts;
  std::string cur;
  size_t i = 0;
  while (i < rel.size()) {
    unsigned char c = static_cast<unsigned char>(rel[i]);
    // The second byte of a double-byte character may be 0x5C ('\'): keep pairs whole.
    if (IsSjisLeadByte(c) && i + 1 < rel.size()) {
      cur.push_back(rel[i]);
      cur.push_back(rel[i + 1]);
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(c));
    }
    ++i;
  }
  // The last part is added even when empty: "a/b/" gives "a", "b" and "", so the caller has to
  // skip empty parts.
  parts.push_back(cur);
  return parts;
}

bool HasControlOrSeparator(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLeadByte(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return true;
  }
  return false;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  if (name == "." || name == "..") return false;
  return !HasControlOrSeparator(name);
}

std::optional<fs::path> ResolveInFolder(const fs::path& folder, std::string_view relative) {
  if (relative.empty() || relative.size() > kMaxPathBytes) return std::nullopt;
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> parts = SplitComponents(relative);
  fs::path cur = folder;
  bool first = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty()) {
      // A leading separator would make the name absolute.
      if (first && i == 0) return std::nullopt;
      continue;
    }
    first = false;
    if (p == ".") continue;
    if (p == ".." || !IsPlainFileName(p)) return std::nullopt;
    std::optional<fs::path> found = FindEntry(cur, p);
    if (!found) {
      std::string utf8 = Cp932ToUtf8(p);
      if (utf8 != p) found = FindEntry(cur, utf8);
    }
    if (!found) return std::nullopt;
    cur = *found;
  }
  if (first) return std::nullopt;
  // A symbolic link inside the folder may not lead out of it.
  if (!StaysInFolder(folder, cur)) return std::nullopt;
  return cur;
}

// Compares whole components, not characters, so /game/data2 is not inside /game/data. The folder
// itself passes, a path that does not exist yet is judged with the links of its existing part
// resolved, and a failure to resolve counts as outside.
bool StaysInFolder(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  fs::path canon_folder = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  fs::path canon = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto f = canon_folder.begin();
  auto c = canon.begin();
  for (; f != canon_folder.end(); ++f, ++c) {
    if (f->empty()) continue;
    if (c == canon.end() || *c != *f) return false;
  }
  return true;
}

bool IsLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// Answers true when the path is spelled as lying under the folder but a link takes it elsewhere. A
// path already spelled outside gives false, so false does not mean that the path is inside.
bool LeadsOutOf(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path f = fs::absolute(folder, ec).lexically_normal();
  const fs::path p = fs::absolute(path, ec).lexically_normal();
  const fs::path rel = p.lexically_relative(f);
  if (ec || rel.empty() || *rel.begin() == "..") return false;
  return !StaysInFolder(f, p);
}

bool LinkLeadsOut(const fs::path& path) {
  if (!IsLink(path)) return false;
  const fs::path folder = path.parent_path();
  return !StaysInFolder(folder.empty() ? fs::path(".") : folder, path);
}

std::optional<fs::path> PathForWrite(const fs::path& folder, std::string_view name) {
  if (!IsPlainFileName(name)) return std::nullopt;
  std::string n(name);
  // Returning the entry as spelled on disk makes a write to save.dat reuse an existing SAVE.DAT
  // instead of adding a second file beside it.
  if (auto found = FindEntry(folder, n)) return found;
  std::string utf8 = Cp932ToUtf8(n);
  if (utf8 != n) {
    if (auto found = FindEntry(folder, utf8)) return found;
  }
  return folder / utf8;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  // Opening a directory can succeed on POSIX systems, so the type is tested before the size is
  // used.
  if (!fs::is_regular_file(path, ec)) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  // Failures before this point leave the caller's buffer as it was; a failed read after it leaves
  // the buffer resized.
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) return false;
  return true;
}

bool ReadWholeFile(const fs::path& path, std::string& out) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool WriteWholeFile(const fs::path& path, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  const std::string name = path.filename().string();
  return ReplaceFile(path.parent_path(), name, name + ".tmp", std::vector<uint8_t>(p, p + size));
}

namespace {
// Goes back to the last star instead of recursing: star holds its place in the pattern, mark the
// name position where the text after it is being tried. With *ab against aab, the try at 0 fails
// on the second a, so mark becomes 1 and the rest matches.
bool MatchFrom(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}
}  // namespace

bool MatchFilePattern(std::string_view pattern, std::string_view name) {
  if (MatchFrom(pattern, name)) return true;
  // As on the original system, "x.*" also matches "x" (a name without a dot).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    // Dropping the last two characters turns *.* into *, which accepts any name.
    return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace plat
