/*
 * Joins paths with either separator to a base folder unless they are absolute, then counts
 * matching files in one folder or builds a chain of folders.
 */
#include "app/file_functions.h"

#include <system_error>

#include "platform/files.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Slashes(std::string_view p) {
  std::string s(p);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

}  // namespace

int32_t CountMatchingFiles(const fs::path& base, std::string_view pattern) {
  std::string p = Slashes(pattern);
  // For "shots\a*.bmp" the folder is "shots" and the name "a*.bmp"; wildcards work in the name
  // only.
  size_t slash = p.rfind('/');
  std::string dir_part = slash == std::string::npos ? "" : p.substr(0, slash);
  std::string name_part = slash == std::string::npos ? p : p.substr(slash + 1);
  fs::path dir = dir_part.empty() ? base : (fs::path(dir_part).is_absolute() ? fs::path(dir_part) : base / dir_part);
  std::error_code ec;
  int32_t n = 0;
  // A folder that cannot be opened sets ec, so the count stays 0.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    if (plat::MatchFilePattern(name_part, it->path().filename().string())) ++n;
  }
  return n;
}

bool FileExists(const fs::path& base, std::string_view path) { return CountMatchingFiles(base, path) != 0; }

bool CreateDirectoryTree(const fs::path& base, std::string_view path) {
  std::string p = Slashes(path);
  if (p.empty() || p.size() > plat::kMaxPathBytes) return false;
  fs::path whole = fs::path(p).is_absolute() ? fs::path(p) : base / p;
  fs::path cur;
  std::error_code ec;
  // Normalising first folds "a/../b" to "b", so "a" is not made; a trailing slash leaves an empty
  // last part.
  for (const fs::path& part : whole.lexically_normal()) {
    if (part.empty()) continue;
    cur /= part;
    if (part == "/" ) continue;
    if (fs::is_directory(cur, ec)) continue;
    // A file of that name is in the way: report it, don't pretend the folder exists.
    if (fs::exists(cur, ec)) return false;
    // create_directory also returns false for an existing folder, so the second test accepts one
    // that appeared since the check above.
    if (!fs::create_directory(cur, ec) && !fs::is_directory(cur)) return false;
  }
  return fs::is_directory(whole, ec);
}

}  // namespace engine
