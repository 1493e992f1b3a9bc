// Save files: any bytes opened as the save file, then every reader the
// script has (the slots' times and information, the newest slot, the loads,
// the copies out of slots, the persistent records and the second flag set)
// and the writers that place records by the file's directory. The first
// byte chooses the program: with its low bit MASTOV's layout and context (63
// sized entries, quick slots, the slot tail), else with bit 1 TRENK2's (33
// entries, 240 x 180 thumbnails, a new file without KOLVEN's settings, no
// option values after a failed load), else KOLVEN's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "branch2/script/script_context.h"
#include "engine/data_sets.h"
#include "engine/engine_context.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/script/script_context.h"
#include "script/script_context.h"
#include "storage/save_file.h"

namespace {

// The scenario "LOAD" (and any other name): the end instruction alone.
class EndScenarioSet final : public engine::IDataSet {
 public:
  bool OpenFile(std::string_view, bool) override { return open_ = true, pos_ = 0, true; }
  void CloseFile() override { open_ = false; }
  int32_t Read(void* buffer, int32_t n) override {
    if (!open_ || n <= 0) return 0;
    size_t k = std::min(static_cast<size_t>(n), sizeof kBytes - pos_);
    std::memcpy(buffer, kBytes + pos_, k);
    pos_ += k;
    return static_cast<int32_t>(k);
  }
  int32_t Skip(int32_t) override { return -1; }
  int32_t GetFileSize() override { return open_ ? static_cast<int32_t>(sizeof kBytes) : -1; }
  std::unique_ptr<engine::IEntryStream> Locate(std::string_view) override { return nullptr; }
  int32_t GetLocatedSize() override { return 0; }
  bool IsEmpty() const override { return false; }

 private:
  static constexpr uint8_t kBytes[10] = {8, 0, 0, 0, 0x97, 0xD1, 0, 0, 0xFF, 0xFD};
  size_t pos_ = 0;
  bool open_ = false;
};

// One run over the file: `s` is the program's context, its layout the
// current profile's.
template <class Context>
void Exercise(Context& s, const uint8_t* data, size_t size) {
  engine::CSaveFile file(engine::ScriptCore::SaveFileLayout());
  file.OpenOn(std::make_unique<engine::MemorySaveBackend>(std::vector<uint8_t>(data, data + size)));
  engine::ScriptLinks links;
  links.save = &file;
  s.Connect(links);
  s.m_stopped = 0;
  s.FindNewestSlot();
  const engine::SaveLayout l = engine::ScriptCore::SaveFileLayout();
  for (int32_t slot = -1; slot <= static_cast<int32_t>(l.slots) + 1; ++slot) {
    plat::SystemTime t;
    uint8_t info[engine::ScriptCore::kSaveInfoSize];
    s.ReadSlotTime(slot, t);
    s.ReadSlotInfo(slot, info);
    s.LoadFromSlot(slot);
    if constexpr (std::is_same_v<Context, branch2::CScriptContext>) s.LoadSlot(slot);
  }
  s.LoadGlobalFlags();
  // The records the directory points at, read and written in place.
  if (uint32_t at = file.EntryOffset(l.FlagRecordEntry()); at != 0 && file.Seek(at)) {
    s.m_flags->LoadRange(file, 0, 300);
    file.Seek(at);
    s.m_flags->SaveRangeAt(file, 0, 40, 3);
  }
  if (uint32_t at = file.EntryOffset(l.VariableRecordEntry()); at != 0 && file.Seek(at)) {
    s.m_variables->LoadRangeAt(file, 0, 40, 1);
    file.Seek(at);
    s.m_variables->SaveRangeAt(file, 5, 9, 2);
  }
  // Writers place their records by the directory the input gave.
  const uint64_t before = file.Length();
  s.SaveToSlot(static_cast<int32_t>(size % l.slots), -1);
  file.GrowEntry(static_cast<uint32_t>(size % l.entries), 64);
  s.m_globalFlagsReady = 1;
  s.SaveSystemData();
  s.m_globalFlagsReady = 0;
  if (file.Length() > before + 2 * (l.SlotSize(static_cast<uint64_t>(s.m_flags->m_byteCount),
                                               static_cast<uint64_t>(s.m_variables->m_count)) +
                                    static_cast<uint64_t>(s.m_globalFlags->m_byteCount)) + 64 + l.RecordsStart())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || size == 0) return 0;
  const bool mastov = data[0] & 1;
  const bool trenk2 = !mastov && (data[0] & 2);
  engine::EngineContext ctx(nullptr, mastov   ? engine::ProgramProfile::Mastov()
                                     : trenk2 ? trenk2::MakeProfile("trenk2")
                                              : engine::ProgramProfile::Kolven());
  if (trenk2) {
    trenk2::CScriptContext s(std::make_unique<EndScenarioSet>());
    Exercise(s, data + 1, size - 1);
  } else if (mastov) {
    branch2::CScriptContext s(std::make_unique<EndScenarioSet>());
    Exercise(s, data + 1, size - 1);
  } else {
    engine::CScriptContext s(std::make_unique<EndScenarioSet>());
    Exercise(s, data + 1, size - 1);
  }
  return 0;
}
