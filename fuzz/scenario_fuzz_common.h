// Shared by the scenario fuzz targets: a data set of one entry, the fuzzer's
// bytes, found under any name, and the checks of a scenario once loaded.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/data_sets.h"
#include "script/script_core.h"

namespace fuzzing {

class OneEntrySet final : public engine::IDataSet {
 public:
  OneEntrySet(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  bool OpenFile(std::string_view, bool) override { return open_ = true, pos_ = 0, true; }
  void CloseFile() override { open_ = false; }
  int32_t Read(void* buffer, int32_t n) override {
    if (!open_ || n <= 0) return 0;
    size_t k = std::min(static_cast<size_t>(n), bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, k);
    pos_ += k;
    return static_cast<int32_t>(k);
  }
  int32_t Skip(int32_t) override { return -1; }
  int32_t GetFileSize() override { return open_ ? static_cast<int32_t>(bytes_.size()) : -1; }
  std::unique_ptr<engine::IEntryStream> Locate(std::string_view) override { return nullptr; }
  int32_t GetLocatedSize() override { return 0; }
  bool IsEmpty() const override { return false; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  bool open_ = false;
};

// The code is followed by its 4 zero bytes, every label lands inside it, and
// the operand readers run from every position of a small code stay within
// it.
inline void CheckLoadedScenario(engine::ScriptCore& s) {
  if (s.m_code.size() != s.m_codeSize + 4u) __builtin_trap();
  for (uint32_t i = 0; i < s.m_labels.size() && i < 64; ++i) {
    s.m_stopped = 0;
    if (s.JumpToLabel(i) && s.m_pc >= s.m_codeSize) __builtin_trap();
  }
  if (s.m_codeSize > 2048) return;
  for (uint32_t at = 0; at <= s.m_codeSize; ++at) {
    char name[29];
    char line[40];
    s.m_stopped = 0;
    s.m_pc = at;
    s.ReadName(name);
    s.ReadLongName(name);
    s.ReadLine(30);
    s.ReadLineToBuffer(line, 39);
    s.PeekLineLength();
    s.ReadValue();
    s.ReadWord();
    s.ReadByte();
    if (s.m_pc > s.m_codeSize + 40) __builtin_trap();
  }
}

}  // namespace fuzzing
