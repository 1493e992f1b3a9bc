// File helpers of the screenshot export: counting matches, making folders.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace engine {

// Number of entries matching `pattern` (a folder part, then a name with '*'
// and '?'; '\' or '/' separators) that are not folders.
int32_t CountMatchingFiles(const std::filesystem::path& base, std::string_view pattern);
bool FileExists(const std::filesystem::path& base, std::string_view path);
// Makes every folder of `path` (relative to `base` unless absolute), shortest
// first. A folder that exists already is fine; a file in the way is a failure.
bool CreateDirectoryTree(const std::filesystem::path& base, std::string_view path);

}  // namespace engine
