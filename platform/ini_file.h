// Private-profile (ini) files as the game's setup file uses them: sections and
// keys matched without regard to ASCII case, values trimmed and unquoted, cut
// to the caller's buffer size; a write keeps every other byte of the file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class IniFile {
 public:
  IniFile() = default;
  // Takes the file's bytes as they are.
  explicit IniFile(std::string_view bytes);

  // `size` is the caller's buffer size: at most size - 1 bytes come back.
  std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                        size_t size) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  void SetString(std::string_view section, std::string_view key, std::string_view value);

  std::string Bytes() const;

  // Loads `path`; a missing file gives an empty one (true). False only when
  // the file exists but cannot be read.
  static bool Load(const std::filesystem::path& path, IniFile& out);
  bool Save(const std::filesystem::path& path) const;

  // Setup files are text: no NUL and no control bytes but tab, CR, LF and EOF.
  static bool LooksLikeText(std::string_view bytes);

 private:
  struct Line {
    std::string text;  // without the line end
    std::string end;   // "\r\n", "\n" or "" for a last line without one
  };
  // Index of the section header line, or -1.
  int FindSection(std::string_view section) const;
  // Index of the key's line inside the section starting after `header`, or -1.
  int FindKey(int header, std::string_view key) const;
  // One past the section's last line.
  int SectionEnd(int header) const;

  std::vector<Line> lines_;
};

}  // namespace plat
