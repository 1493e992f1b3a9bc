// The save file: a 3344-byte header block (settings and the 720 option-item
// values), a directory of 64-byte entries each holding a record offset, and
// the records the directory points at (the save slots, the persistent flag
// and variable records, the second flag set). The counts and the thumbnail
// size come from the program's profile.
//
// Header block (little-endian):
//   0     u32 header size (offset of the record area)
//   4     u32 directory entry count
//   8     720 x u32 option-item values (-1 not set; 0 on disk in a new file)
//   2888  autoModeWait · 2889 effectSpeed · 2890 scenarioSwitch · 2891 skipMode
//   2892  scenarioSwitchB · 2893 quickWithoutConfirm (the second branch's;
//         KOLVEN leaves both alone) · 2894 194 reserved
//   3088  255 voice switches (bit 1 on) · 3343 reserved
// Directory entry: u32 record offset (0 = none), 60 reserved bytes; in a
// layout with sized entries u32 offset, u32 size, u32 tag, 52 zero bytes
// (a slot's tag its number + 3, the persistent flag record's 1, the second
// flag set's 2, others 0).
//
// The header of an existing file is taken as it is; nothing it holds is
// used to address the file. Every read is checked against the file's
// length, every write is checked, and a record is written before the
// directory entry that points at it.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/program_profile.h"
#include "platform/file_ops.h"

namespace engine {

// The sizes of one program's save file.
struct SaveLayout {
  static constexpr uint32_t kHeaderBlock = 3344;
  static constexpr uint32_t kEntrySize = 64;
  static constexpr uint32_t kOptionValues = 720;
  static constexpr uint32_t kTimeSize = 16;
  static constexpr uint32_t kBitmapHeaderSize = 40;
  static constexpr uint32_t kInfoSize = 160;

  uint32_t entries = 53;
  // All slots; the last `quick_slots` of them are the quick-save slots.
  uint32_t slots = 50;
  int32_t thumb_width = 96;
  int32_t thumb_height = 72;
  uint32_t quick_slots = 0;
  // The bytes after a slot's variables (KOLVEN: 48 reserved zero bytes).
  uint32_t slot_tail = 48;
  bool sized_entries = false;
  uint8_t new_file_skip_mode = 0;
  // A new file's header with KOLVEN's default settings (bytes 2888, 3088-3342).
  bool new_file_defaults = true;
  // New persistent records after the room of all the slots (ProgramProfile).
  bool persistent_after_slots = false;

  static SaveLayout Of(const ProgramProfile& p);
  uint32_t RecordsStart() const { return kHeaderBlock + kEntrySize * entries; }
  uint32_t FlagRecordEntry() const { return slots; }
  uint32_t VariableRecordEntry() const { return slots + 1; }
  uint32_t SecondFlagSetEntry() const { return slots + 2; }
  uint32_t NormalSlots() const { return slots - quick_slots; }
  // The tag a sized entry carries.
  uint32_t TagOf(uint32_t entry) const {
    if (entry < slots) return entry + 3;
    if (entry == FlagRecordEntry()) return 1;
    return entry == SecondFlagSetEntry() ? 2 : 0;
  }
  uint32_t ThumbnailBytes() const { return static_cast<uint32_t>(thumb_width) * static_cast<uint32_t>(thumb_height) * 3; }
  // Offsets within a slot record.
  uint32_t BitmapHeaderAt() const { return kTimeSize; }
  uint32_t ThumbnailAt() const { return kTimeSize + kBitmapHeaderSize; }
  uint32_t InfoAt() const { return ThumbnailAt() + ThumbnailBytes(); }
  uint32_t FlagsAt() const { return InfoAt() + kInfoSize; }
  // A slot record's size with `flag_bytes` of flags and `variables` values.
  uint64_t SlotSize(uint64_t flag_bytes, uint64_t variables) const {
    return FlagsAt() + flag_bytes + 4 * variables + slot_tail;
  }
  uint64_t TailAt(uint64_t flag_bytes, uint64_t variables) const { return FlagsAt() + flag_bytes + 4 * variables; }
};

// Where the save file's bytes live: a file, or memory (tests and the fuzzer).
class SaveFileBackend {
 public:
  virtual ~SaveFileBackend() = default;
  // Exactly `n` bytes at `offset`; false when fewer are there.
  virtual bool ReadAt(uint64_t offset, void* out, size_t n) = 0;
  // False when not all bytes were written.
  virtual bool WriteAt(uint64_t offset, const void* data, size_t n) = 0;
  virtual uint64_t Length() = 0;
  virtual bool Flush() = 0;
};

// The bytes in memory; writes grow them. `fail_writes` refuses every write
// (a save file that cannot be written).
class MemorySaveBackend final : public SaveFileBackend {
 public:
  MemorySaveBackend() = default;
  explicit MemorySaveBackend(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
  bool ReadAt(uint64_t offset, void* out, size_t n) override;
  bool WriteAt(uint64_t offset, const void* data, size_t n) override;
  uint64_t Length() override { return bytes.size(); }
  bool Flush() override { return !fail_writes; }

  std::vector<uint8_t> bytes;
  bool fail_writes = false;
};

// How a save file is opened for one operation of a program that keeps no
// file open between operations.
enum class SaveFileOpen {
  kRead,       // an existing file, read only
  kReadWrite,  // an existing file, read and written
  kCreate,     // made anew (an existing one is cut to nothing), read and written
};
// The file at `path` as bytes through the file layer, opened as `mode` asks
// (not locked); null when it cannot be opened so.
std::unique_ptr<SaveFileBackend> OpenSaveFileBackend(const std::filesystem::path& path, SaveFileOpen mode,
                                                     plat::FileOps& ops = plat::PosixFileOps());

class CSaveFile : public ISaveFile {
 public:
  explicit CSaveFile(const SaveLayout& layout = {});
  ~CSaveFile() override;
  CSaveFile(const CSaveFile&) = delete;
  CSaveFile& operator=(const CSaveFile&) = delete;

  // Opens the file for reading and writing, only for this program (a file
  // that cannot be written is opened for reading: writes then fail and are
  // reported). An existing file's blocks are read; a new (empty) file gets
  // the new-file header, written at once, and then the option values -1 in
  // memory. False when it cannot be opened at all.
  bool Open(const std::filesystem::path& path) override;
  // The same through a file layer of the caller's (which outlives the file).
  bool Open(const std::filesystem::path& path, plat::FileOps& ops);
  // The same over bytes of the caller's.
  bool OpenOn(std::unique_ptr<SaveFileBackend> backend);
  // Writes both blocks back and closes the file (the destructor does too).
  void Close();
  bool IsOpen() const { return backend_ != nullptr; }
  // Both blocks at the file's start, flushed.
  bool WriteHeaders();
  bool WriteHeader() { return WriteHeaders(); }
  // `count` zero bytes at `offset`, flushed.
  bool WriteZeros(uint64_t offset, uint64_t count);
  // Makes room for `size` bytes for entry `entry`: its own place while the
  // record fits before the next one, else zeros of that size at the file's
  // end, and the entry pointing there with that size. The offset, 0 when
  // it could not be written. A record's room is measured to the next
  // record, never by a stored size: old files carry sizes that overlap
  // the records after them.
  uint64_t GrowEntry(uint32_t entry, uint64_t size);

  const SaveLayout& layout() const { return layout_; }

  // Up to `n` bytes at `offset` within slot `slot`'s record, as far as the
  // file holds them: the count read, 0 without a record.
  size_t ReadSlotRecord(int32_t slot, uint32_t offset, void* out, size_t n) override;

  // Header fields.
  uint32_t HeaderFirstField() const override { return GetU32(0); }
  uint8_t AutoModeWait() const override { return m_header[kAutoModeWaitAt]; }
  uint8_t EffectSpeed() const override { return m_header[kEffectSpeedAt]; }
  uint8_t ScenarioSwitch() const override { return m_header[kScenarioSwitchAt]; }
  uint8_t ScenarioSwitchB() const override { return m_header[kScenarioSwitchBAt]; }
  uint8_t QuickWithoutConfirm() const override { return m_header[kQuickWithoutConfirmAt]; }
  uint8_t SkipMode() const override { return m_header[kSkipModeAt]; }
  uint8_t VoiceSwitch(uint32_t i) const override { return i < kVoiceSwitches ? m_header[kVoiceSwitchesAt + i] : 0; }
  int32_t OptionValue(int32_t index) const override;
  void SetAutoModeWait(uint8_t v) { m_header[kAutoModeWaitAt] = v; }
  void SetEffectSpeed(uint8_t v) { m_header[kEffectSpeedAt] = v; }
  void SetScenarioSwitch(uint8_t v) { m_header[kScenarioSwitchAt] = v; }
  void SetSkipMode(uint8_t v) { m_header[kSkipModeAt] = v; }
  void SetScenarioSwitchB(uint8_t v) { m_header[kScenarioSwitchBAt] = v; }
  void SetQuickWithoutConfirm(uint8_t v) { m_header[kQuickWithoutConfirmAt] = v; }
  void SetVoiceSwitch(uint32_t i, uint8_t v) {
    if (i < kVoiceSwitches) m_header[kVoiceSwitchesAt + i] = v;
  }
  void SetOptionValue(int32_t index, int32_t v) override;

  // Directory, records, positioned access.
  uint32_t EntryOffset(uint32_t entry) const override;
  // A sized entry's size and tag (0 in a layout without them).
  uint32_t EntrySize(uint32_t entry) const;
  uint32_t EntryTag(uint32_t entry) const;
  uint64_t Length() override { return backend_ ? backend_->Length() : 0; }
  uint64_t PlaceRecord(uint32_t entry, uint64_t size) override;
  // A sized entry also gets the record's size (kept when a smaller record
  // is written into its room) and its tag.
  bool CommitRecord(uint32_t entry, uint64_t offset, uint64_t size) override;
  // Writes `bytes` as the record of `entry` through PlaceRecord and
  // CommitRecord.
  bool WriteRecord(uint32_t entry, const std::vector<uint8_t>& bytes);
  // Exactly `n` bytes at `offset`, checked against the file's length.
  bool ReadAt(uint64_t offset, void* out, size_t n);

  // IStoreFile
  bool Read(void* buffer, size_t n) override;
  bool Write(const void* buffer, size_t n) override;
  bool Seek(uint64_t position) override {
    pos_ = position;
    return true;
  }
  uint64_t Tell() const override { return pos_; }

  static constexpr uint32_t kAutoModeWaitAt = 2888;
  static constexpr uint32_t kEffectSpeedAt = 2889;
  static constexpr uint32_t kScenarioSwitchAt = 2890;
  static constexpr uint32_t kSkipModeAt = 2891;
  static constexpr uint32_t kScenarioSwitchBAt = 2892;
  static constexpr uint32_t kQuickWithoutConfirmAt = 2893;
  static constexpr uint32_t kVoiceSwitchesAt = 3088;
  static constexpr uint32_t kVoiceSwitches = 255;
  static constexpr uint32_t kOptionValuesAt = 8;

  std::array<uint8_t, SaveLayout::kHeaderBlock> m_header{};
  std::vector<uint8_t> m_directory;

 private:
  uint32_t GetU32(uint32_t at) const;
  void PutU32(uint32_t at, uint32_t v);
  // The header and directory a new file gets.
  void NewFileBlocks();
  // The first byte after the record at `offset`'s room: the next higher
  // record offset of the directory, 0 when none lies above it.
  uint64_t NextRecordAfter(uint64_t offset) const;
  uint32_t EntryField(uint32_t entry, uint32_t at) const;
  void PutEntryField(uint32_t entry, uint32_t at, uint32_t v);

  SaveLayout layout_;
  std::unique_ptr<SaveFileBackend> backend_;
  uint64_t pos_ = 0;
};

}  // namespace engine
