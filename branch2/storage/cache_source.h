// The in-memory cache of recently read files, the last source of a set that
// has one: the set copies every file it reads from another source into it.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "branch2/storage/data_source.h"

namespace branch2 {

// Entries are kept most recent first and found by the name they were added
// under, with ASCII letters folded; a hit moves to the front. Adding beyond
// the capacity drops the least recently used entry. Seek is relative here:
// it moves on from the read position and stops at the entry's end, where a
// read copies nothing.
class CCacheSource final : public CDataSource {
 public:
  // Names longer than this are not kept (cutting them could make two files
  // share one entry).
  static constexpr size_t kMaxNameBytes = 63;

  struct Entry {
    std::string name;
    std::vector<uint8_t> data;
    uint32_t pos = 0;  // read position
  };

  // Empties the cache; the path is not used.
  bool Open(const fs::path& path, bool sequential) override;
  void Close() override;
  bool Select(std::string_view name) override;
  std::unique_ptr<engine::IEntryStream> OpenNew(std::string_view) override { return nullptr; }
  void Deselect() override { m_current = m_entries.end(); }
  int32_t GetSize() const override;
  void Seek(int32_t position) override;
  uint32_t Read(void* buffer, uint32_t n) override;
  uint32_t GetOffset() const override { return 0; }
  // Also drops the least recently used entries beyond `n`.
  void SetCapacity(uint32_t n) override;
  bool Add(std::string_view name, CDataSource& source) override;
  const uint8_t* GetData() const override;
  int32_t Skip(int32_t n) override;

  uint32_t EntryCount() const { return static_cast<uint32_t>(m_entries.size()); }

  std::list<Entry> m_entries;  // the first is the most recent
  std::list<Entry>::iterator m_current = m_entries.end();
  uint32_t m_capacity = 0;

 private:
  bool HasCurrent() const { return m_current != m_entries.end(); }
};

}  // namespace branch2
