// The second branch's data sets: every file the program reads comes through
// one of them. A set holds the sources of one data kind, built from a base
// name in a data folder: the base itself, its numbered continuations and,
// when asked for, the cache of recently read files. Lookups go from the last
// source back to the first, so a continuation overrides the base and the
// cache is asked first.
//
// The owners build their sets at start-up (cache entries, access hint):
//   scenarios  data folder 1 + "ISF"    10  random   (the script context)
//   images     data folder 2 + "GGD"    10  random   (the main window, CImageArchive)
//   music      data folder 3 + "WMSC"   -   sequential
//   effects    data folder 2 + "SE"     3   random
//   voices     voice folder + "VOICE"   -   random
//   other data data folder 2 + "DATA"   3   random
// A build that fails leaves the set empty; the owner reports it with its
// own message.
//
// One file at a time: Select (or IDataSet::OpenFile) makes a file current
// for GetFileSize, Seek, Read and Skip; LoadFile hands out a file object
// instead. CloseFile, and every Select, ends both. Names are one plain
// file-name component (engine::IsPlainDataName): a name with '\', '/', ':',
// "..", '*' or '?' is found nowhere.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "branch2/storage/data_file.h"
#include "branch2/storage/data_source.h"
#include "engine/data_sets.h"

namespace branch2 {

class CArchiveSet : public engine::IDataSet {
 public:
  // The highest continuation number tried.
  static constexpr int kMaxContinuation = 9999;

  CArchiveSet() = default;
  ~CArchiveSet() override { Clear(); }
  CArchiveSet(const CArchiveSet&) = delete;
  CArchiveSet& operator=(const CArchiveSet&) = delete;

  // Makes the sources for the base name `base` (one plain name, CP932) in
  // `folder`: source 0 is `base`, source i (1..9999) `base` with the decimal
  // i put before its extension ("GGD1", "DATA.PAK" -> "DATA1.PAK"), counting
  // stops at the first name that does not exist. A folder becomes a
  // CFolderSource, a file starting with "SM2MPX10" a CMpxArchive, any other
  // file a CPackedArchive; with a `cacheCapacity` above 0 the cache follows
  // as the last source. `sequential` is the access hint of the files the
  // sources open. False, and an empty set, when the base does not exist or
  // any source cannot be opened (a damaged archive among them).
  bool Build(const fs::path& folder, std::string_view base, uint32_t cacheCapacity, bool sequential);

  // Makes the file `name` current, ending the current file first. The first
  // source that has it (from the last back) answers; in a set with a cache a
  // file found elsewhere is copied into the cache, which then serves it (so
  // Seek is the cache's relative one). False when no source has it.
  bool Select(std::string_view name);
  // The current file's position becomes `position` (from its start on
  // folders and archives; on from the read position in the cache).
  void Seek(int32_t position);
  // A new handle on the file `name` from the first source (from the last
  // back) that has one; that source becomes the current one, with no file
  // selected. Null when none has it (the cache never answers).
  std::unique_ptr<engine::IEntryStream> OpenFile(std::string_view name);
  // A file object for `name`, owned by the set until the next LoadFile,
  // Select or CloseFile: a memory file over the cached bytes when the cache
  // has it, else a file on a new handle from the other sources. It never
  // fills the cache. Null when no source has it.
  CDataFile* LoadFile(std::string_view name);
  // Frees the memory block and closes the file.
  void Release();
  // Closes the file, releases, closes and deletes every source.
  void Clear();

  // IDataSet, for the code shared with the first branch.
  // Select; when it fails and not `quiet`: "%s がオープンできません。".
  bool OpenFile(std::string_view name, bool quiet) override;
  // Ends the current file and the LoadFile file object.
  void CloseFile() override;
  // Reads up to `n` bytes of the current file (the rest of `buffer` up to
  // `n` filled with zeros): the count of real bytes, 0 with no file.
  int32_t Read(void* buffer, int32_t n) override;
  // A move from the current read position on every source (kept at most at
  // the file's end): the new position, -1 with no file or before its start.
  int32_t Skip(int32_t n) override;
  // The current file's length, -1 with none.
  int32_t GetFileSize() override;
  // OpenFile(name)'s handle, without touching the current file, which the
  // caller may go on reading.
  std::unique_ptr<engine::IEntryStream> Locate(std::string_view name) override;
  int32_t GetLocatedSize() override { return m_locatedSize; }
  // A set without sources.
  bool IsEmpty() const override { return m_sources.empty(); }
  // The whole file by IDataSet::OpenFile, so it fills the cache.
  using engine::IDataSet::LoadFile;

  int32_t SourceCount() const { return static_cast<int32_t>(m_sources.size()); }
  // The cache, when the set has one.
  CDataSource* Cache() const { return m_hasCache ? m_sources.back().get() : nullptr; }

  std::unique_ptr<CStreamFile> m_file;        // the file object of the last LoadFile on a handle
  std::unique_ptr<CMemoryFile> m_memoryFile;  // over a cached entry; made on first use
  std::vector<std::unique_ptr<CDataSource>> m_sources;
  CDataSource* m_current = nullptr;
  // A block an owner keeps with the set until Release.
  std::vector<uint8_t> m_block;
  bool m_hasCache = false;  // the last source is the cache
  int32_t m_locatedSize = 0;

 private:
  // The handle and the source that gave it, searched from the last back.
  std::unique_ptr<engine::IEntryStream> NewHandle(std::string_view name, CDataSource** from);
};

// The set of scenarios "ISF", other data "DATA", voices "VOICE", sound
// effects "SE" and music "WMSC".
class CPlainSet final : public CArchiveSet {};

// The image set "GGD". The image loader (branch2/media/image_archive.h,
// CImageArchive) is this set with its decoder beside it.
class CImageSet : public CArchiveSet {};

}  // namespace branch2
