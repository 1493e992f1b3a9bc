// Where an image save/load page finds its slots: the directory it shows,
// the thumbnail of the chosen slot, and the save and the load of a slot.
// KOLVEN's pages work on its directory file through the script's own slot
// writer and reader; the programs whose files start with a header of slot
// offsets (the thumbnail 16 bytes into a record) use the layout store, with
// what their records hold besides from a state source of theirs.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/local_time.h"
#include "screens/sheet_objects.h"
#include "storage/save_file.h"

namespace engine {

class ISaveSlotStore {
 public:
  virtual ~ISaveSlotStore() = default;
  virtual uint32_t SlotCount() const = 0;
  virtual int32_t ThumbnailWidth() const = 0;
  virtual int32_t ThumbnailHeight() const = 0;
  // Every slot's record offset (0: free), save time and information text,
  // each vector sized to SlotCount(). A slot whose record does not lie in
  // the file reads as free.
  virtual void ReadDirectory(std::vector<uint32_t>& offsets, std::vector<plat::SystemTime>& times,
                             std::vector<std::array<uint8_t, 160>>& infos) = 0;
  // The thumbnail bitmap (its 40-byte header and the pixels) of the record
  // at `offset`, exactly; false (and `dib` empty) on a short read.
  virtual bool LoadThumbnail(int32_t slot, uint32_t offset, std::vector<uint8_t>& dib) = 0;
  // The game's state now into slot `slot`; false when it was not written
  // (the store has shown its message).
  virtual bool SaveSlot(int32_t slot) = 0;
  // Slot `slot`'s record read whole, then applied; false when it could not
  // be read, and then nothing of it is applied.
  virtual bool LoadSlot(int32_t slot) = 0;
  // Whether slot `slot` holds a save, and the slot saved last (-1: none);
  // a store that cannot tell answers false and -1.
  virtual bool IsSlotUsed(int32_t) { return false; }
  virtual int32_t FindNewestSlot() { return -1; }
  // The slots a save can go into: the first SaveSlotCount() of them (a
  // directory may hold further entries).
  virtual uint32_t SaveSlotCount() const { return SlotCount(); }
  // The slot a sheet starts on: for saving the first free one, else (and
  // when none is free) the newest.
  int32_t InitialSlot(bool save) {
    if (save)
      for (uint32_t slot = 0; slot < SaveSlotCount(); ++slot)
        if (!IsSlotUsed(static_cast<int32_t>(slot))) return static_cast<int32_t>(slot);
    return FindNewestSlot();
  }
};

// A file of `header_entries` 32-bit offsets (the slots' first), then the
// slot records: the save time (16 bytes), the thumbnail bitmap (40-byte
// header, width x height pixels of 3 bytes, rows top-down), the information
// text (160) and the program's own bytes.
struct SlotFileLayout {
  uint32_t slots = 27;
  uint32_t header_entries = 29;
  int32_t thumb_width = 160;
  int32_t thumb_height = 120;
  // A save is refused (its message, nothing written) when the slot's entry
  // or the slot's own place lies beyond the file's end, as the programs
  // whose files are made whole in advance do.
  bool refuse_beyond_file = false;

  uint32_t HeaderBytes() const { return 4 * header_entries; }
  uint32_t ThumbnailDibBytes() const {
    return SaveLayout::kBitmapHeaderSize + static_cast<uint32_t>(thumb_width * thumb_height * 3);
  }
  uint32_t InfoAt() const { return SaveLayout::kTimeSize + ThumbnailDibBytes(); }
  uint32_t BodyAt() const { return InfoAt() + SaveLayout::kInfoSize; }
};

// The 40-byte bitmap header of a thumbnail of the layout: its size, width,
// negative height (rows top-down), one plane, 24 bits, no compression.
std::array<uint8_t, SaveLayout::kBitmapHeaderSize> ThumbnailBitmapHeader(int32_t width, int32_t height);

// What a layout store's records hold besides the directory's part.
class ISlotStateSource {
 public:
  virtual ~ISlotStateSource() = default;
  virtual plat::SystemTime Now() = 0;
  virtual std::array<uint8_t, SaveLayout::kInfoSize> Info() = 0;
  // width x height x 3 bytes (blue, green, red), rows top-down.
  virtual std::vector<uint8_t> ThumbnailPixels() = 0;
  // The record's bytes after the information text, and how many a record holds now.
  virtual std::vector<uint8_t> Body() = 0;
  virtual size_t BodySize() = 0;
  virtual void Apply(const std::array<uint8_t, SaveLayout::kInfoSize>& info, const std::vector<uint8_t>& body) = 0;
  // The save's and the load's failure messages.
  virtual void SaveFailed() = 0;
  virtual void LoadFailed() = 0;
};

class CLayoutSlotStore : public ISaveSlotStore {
 public:
  using Opener = std::function<std::unique_ptr<SaveFileBackend>(SaveFileOpen)>;
  // `open` opens the program's file (a save opens it for writing, and the
  // opener may make it first when it is missing).
  CLayoutSlotStore(Opener open, SlotFileLayout layout, ISlotStateSource& source);

  uint32_t SlotCount() const override { return layout_.slots; }
  int32_t ThumbnailWidth() const override { return layout_.thumb_width; }
  int32_t ThumbnailHeight() const override { return layout_.thumb_height; }
  void ReadDirectory(std::vector<uint32_t>& offsets, std::vector<plat::SystemTime>& times,
                     std::vector<std::array<uint8_t, 160>>& infos) override;
  bool LoadThumbnail(int32_t slot, uint32_t offset, std::vector<uint8_t>& dib) override;
  // The record at its own place (header + slot x size) when it fits before
  // the next record, else at the file's end; written and flushed before the
  // header entry that points at it.
  bool SaveSlot(int32_t slot) override;
  bool LoadSlot(int32_t slot) override;
  // From the directory: a slot whose record lies in the file, and the one
  // saved last (to the second; the lower slot on a tie).
  bool IsSlotUsed(int32_t slot) override;
  int32_t FindNewestSlot() override;

  const SlotFileLayout& layout() const { return layout_; }
  uint64_t RecordSize() { return layout_.BodyAt() + source_.BodySize(); }

 private:
  Opener open_;
  SlotFileLayout layout_;
  ISlotStateSource& source_;
};

// The slots of a directory file (KOLVEN's family), saved and loaded by the
// script's own slot writer and reader. The directory covers every entry of
// the file (the entries after the slots read as free). KOLVEN's save reads
// the saved slot's picture back into the script's thumbnail strip; a
// program whose save screens have no strip leaves it (`reread_strip` off).
class CDirectorySlotStore final : public ISaveSlotStore {
 public:
  explicit CDirectorySlotStore(const SheetObjects& objects, bool reread_strip = true);

  uint32_t SlotCount() const override { return layout_.entries; }
  int32_t ThumbnailWidth() const override { return layout_.thumb_width; }
  int32_t ThumbnailHeight() const override { return layout_.thumb_height; }
  void ReadDirectory(std::vector<uint32_t>& offsets, std::vector<plat::SystemTime>& times,
                     std::vector<std::array<uint8_t, 160>>& infos) override;
  bool LoadThumbnail(int32_t slot, uint32_t offset, std::vector<uint8_t>& dib) override;
  bool SaveSlot(int32_t slot) override;
  bool LoadSlot(int32_t slot) override;
  // As the script answers them (false and -1 without one).
  uint32_t SaveSlotCount() const override { return layout_.slots; }
  bool IsSlotUsed(int32_t slot) override;
  int32_t FindNewestSlot() override;

 private:
  SheetObjects objects_;
  SaveLayout layout_;
  bool reread_strip_;
};

// The save time as the 16 bytes of a record, and back.
void PutSaveTime(uint8_t* out, const plat::SystemTime& t);
plat::SystemTime SaveTimeAt(const uint8_t* b);

}  // namespace engine
