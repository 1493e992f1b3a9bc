// Files of a game folder. Names from game data and scripts are CP932, may use
// '\' as separator and are matched without regard to ASCII case. Every such
// name is confined to the folder it is looked up in.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

namespace fs = std::filesystem;

// One plain file-name component: not empty, no '\' '/' ':' or control bytes,
// not "." or "..". The only names a script may use as a path.
bool IsPlainFileName(std::string_view name_cp932);

// Looks `relative` (CP932, '\' or '/' separators, no "..", not absolute) up
// under `folder`, each component matched case-insensitively (the exact name
// first, then a CP932->UTF-8 converted one). Null when it does not exist or
// would leave the folder.
std::optional<fs::path> ResolveInFolder(const fs::path& folder, std::string_view relative_cp932);

// Whether `path`, its links followed, lies inside `folder` (its links
// followed too).
bool StaysInFolder(const fs::path& folder, const fs::path& path);
// Whether the name `path` is itself a symbolic link.
bool IsLink(const fs::path& path);
// Whether `path` is a symbolic link to something outside its own folder: a
// file the engine does not read, as ResolveInFolder refuses it for data.
bool LinkLeadsOut(const fs::path& path);

// Whether `path` is inside `folder` by its names but, its links followed,
// lies outside it: a place the folder's own links lead out to.
bool LeadsOutOf(const fs::path& folder, const fs::path& path);

// The path to write `name` (one plain component) in `folder`: an existing
// entry whose name matches without regard to case, else folder/name. Null
// when the name is not plain.
std::optional<fs::path> PathForWrite(const fs::path& folder, std::string_view name_cp932);

// Reads a whole file; false on any error.
bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out);
bool ReadWholeFile(const fs::path& path, std::string& out);
// Writes through a temporary file in the same folder (the name and ".tmp")
// by ReplaceFile (platform/file_ops.h), so a failed write never leaves a
// half file.
bool WriteWholeFile(const fs::path& path, const void* data, size_t size);

// Matches a file name against a pattern with '*' and '?', ASCII case folded;
// "*.*" also matches names without a dot.
bool MatchFilePattern(std::string_view pattern, std::string_view name);

// Longest path the engine accepts for its folders and files.
constexpr size_t kMaxPathBytes = 4000;

}  // namespace plat
