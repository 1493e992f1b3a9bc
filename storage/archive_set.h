// The archives of one data kind in its folder: the base archive, the
// numbered ones (base1, base2, ... up to base99) and the same names with the
// language's suffix (".JP", ".US", ".KR", ".TW"). Lookups go from the last
// archive back: language archives before plain ones, higher numbers before
// lower, so a later archive overrides an entry of an earlier one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_sets.h"
#include "storage/archive_file.h"

namespace engine {

class CArchiveSet : public IDataSet {
 public:
  CArchiveSet() = default;
  ~CArchiveSet() override { CloseAll(); }
  CArchiveSet(const CArchiveSet&) = delete;
  CArchiveSet& operator=(const CArchiveSet&) = delete;

  // Builds the set over `folder` for the archive base name `base` (one plain
  // name) with the default entry extension `ext` (no dot; empty for none),
  // for the language of the engine context (0 without one). Numbered names
  // count up to the number of names that exist, so a gap ends the series:
  // with base and base2 but no base1 only base is used. An archive that does
  // not open leaves its slot empty. Always true; IsEmpty() tells whether any
  // archive opened.
  bool Open(const fs::path& folder, std::string_view base, std::string_view ext);
  bool Open(const fs::path& folder, std::string_view base, std::string_view ext, uint32_t language);

  // IDataSet
  bool OpenFile(std::string_view name, bool quiet) override;
  void CloseFile() override;
  int32_t Read(void* buffer, int32_t n) override;
  int32_t Skip(int32_t n) override;
  int32_t GetFileSize() override;
  std::unique_ptr<IEntryStream> Locate(std::string_view name) override;
  int32_t GetLocatedSize() override;
  bool IsEmpty() const override;

  // Deletes every archive.
  void CloseAll();

  int32_t m_archiveCount = 0;
  std::vector<std::unique_ptr<CArchiveFile>> m_archives;  // slots; empty where an archive did not open
  CArchiveFile* m_current = nullptr;    // archive of the entry OpenFile opened
  CArchiveFile* m_locatedIn = nullptr;  // archive of the last successful Locate
};

// The language suffix of an archive name: ".JP", ".US", ".KR", ".TW";
// Japanese's for an unknown language.
std::string_view LanguageSuffix(uint32_t language);

// Data folder `index` (0..3) of the application, under the program folder;
// null when it is not there.
std::optional<fs::path> ResolveDataFolder(size_t index);

// Where a program's save file lives: data folder 0, else the program
// folder, else the working folder.
fs::path SaveFileFolder();
// The profile's save-file name, `fallback` when the profile names none or
// there is no engine context.
std::string SaveFileNameOr(const char* fallback);

}  // namespace engine
