// A plain folder as a data source: its files are the entries.
#pragma once
#include "branch2/storage/data_source.h"
#include "platform/read_file.h"

namespace branch2 {

// Names are one plain file-name component (engine::IsPlainDataName), looked
// up without regard to case and never outside the folder: a symbolic link
// that leads out of it is not followed. A name with "." is that file; a name
// without is the first entry of that stem in case-folded order ("name" or
// "name.*"), and when that first entry is a folder the lookup fails. The
// file's length is taken when it is opened.
class CFolderSource final : public CDataSource {
 public:
  bool Open(const fs::path& path, bool sequential) override;
  void Close() override;
  bool Select(std::string_view name) override;
  std::unique_ptr<engine::IEntryStream> OpenNew(std::string_view name) override;
  void Deselect() override;
  int32_t GetSize() const override;
  void Seek(int32_t position) override;
  uint32_t Read(void* buffer, uint32_t n) override;
  uint32_t GetOffset() const override { return 0; }
  void SetCapacity(uint32_t) override {}
  bool Add(std::string_view, CDataSource&) override { return false; }
  const uint8_t* GetData() const override { return nullptr; }
  int32_t Skip(int32_t n) override;

  fs::path m_folder;
  plat::ReadOnlyFile m_file;  // the current file; closed when there is none
  uint32_t m_size = 0;
  uint32_t m_pos = 0;
  plat::AccessHint m_hint = plat::AccessHint::kRandom;

 private:
  // Opens the file `name` stands for; false when there is none.
  bool OpenNamed(std::string_view name, plat::ReadOnlyFile& file) const;
};

}  // namespace branch2
