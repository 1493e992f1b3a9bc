// The second branch's save file: its layout (63 sized entries, the slot
// tail, the quick slots), its new file, the zero writer and the growth of
// an entry, against files built field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fixtures/save_writer.h"
#include "fixtures/temp_folder.h"
#include "platform/files.h"
#include "storage/save_file.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;

// Where the first record may start: 3344 bytes of header plus 63 directory entries of 64 bytes,
// 3344 + 4032 = 7376.
constexpr uint32_t kRecords = 7376;

using fixtures::U32At;

SaveLayout Mastov() { return SaveLayout::Of(ProgramProfile::Mastov()); }

// Keeps a save file on bytes in memory. The save file owns the backend; the raw pointer is taken
// before the move, so tests can look at the bytes and switch on write failures.
struct InMemory {
  explicit InMemory(Bytes bytes = {}) : file(Mastov()) {
    auto b = std::make_unique<MemorySaveBackend>(std::move(bytes));
    backend = b.get();
    file.OpenOn(std::move(b));
  }
  CSaveFile file;
  MemorySaveBackend* backend = nullptr;
};

TEST(MastovSaveFileTest, TheLayoutHasSixtySlotsTenOfThemQuickAndTheTail) {
  const SaveLayout l = Mastov();
  EXPECT_EQ(l.entries, 63u);
  EXPECT_EQ(l.slots, 60u);
  EXPECT_EQ(l.NormalSlots(), 50u);
  EXPECT_EQ(l.RecordsStart(), kRecords);
  EXPECT_EQ(l.InfoAt(), 20792u);
  EXPECT_EQ(l.FlagsAt(), 20952u);
  // With no flags or variables this is the fixed part. The next line adds 256 bytes of flags and
  // 2048 variables of four bytes: 21786 + 256 + 8192 = 30234.
  EXPECT_EQ(l.SlotSize(0, 0), 21786u);
  EXPECT_EQ(l.SlotSize(256, 2048), 30234u) << "2048 flags and 2048 variables";
  EXPECT_EQ(l.FlagRecordEntry(), 60u);
  EXPECT_EQ(l.VariableRecordEntry(), 61u);
  EXPECT_EQ(l.SecondFlagSetEntry(), 62u);
  // A slot's tag is its entry number plus 3, so 59 gives 62. The tags 0 to 2 belong to the three
  // entries after the slots, and not in entry order.
  const std::pair<uint32_t, uint32_t> tags[] = {{0, 3}, {49, 52}, {50, 53}, {59, 62}, {60, 1}, {61, 0}, {62, 2}};
  for (auto [entry, tag] : tags) EXPECT_EQ(l.TagOf(entry), tag) << entry;
  const SaveLayout k = SaveLayout::Of(ProgramProfile::Kolven());
  EXPECT_EQ(k.NormalSlots(), 50u);
  EXPECT_EQ(k.SlotSize(0, 0), 20952u + 48u) << "KOLVEN keeps its 48 reserved bytes";
  EXPECT_FALSE(k.sized_entries);
}

TEST(MastovSaveFileTest, ANewFileIs7376BytesWithItsHeader) {
  fixtures::TempFolder dir("vn_mastov_save");
  const auto path = dir / "MASTOV.SAV";
  CSaveFile f(Mastov());
  ASSERT_TRUE(f.Open(path));
  std::vector<uint8_t> disk;
  // Read while f is still open, so the new file must be on disk as soon as Open returns.
  ASSERT_TRUE(plat::ReadWholeFile(path, disk));
  ASSERT_EQ(disk.size(), 7376u);
  EXPECT_EQ(disk, fixtures::NewSaveFile(63, 1));
  EXPECT_EQ(U32At(disk, 0), 7376u);
  EXPECT_EQ(U32At(disk, 4), 63u);
  EXPECT_EQ(disk[2888], 13);
  EXPECT_EQ(disk[2891], 1);
  // The bytes from 3088 to 3342 hold 3, which makes 255 of them, and 3343 is the first byte after
  // that run.
  EXPECT_EQ(disk[3088], 3);
  EXPECT_EQ(disk[3342], 3);
  EXPECT_EQ(disk[3343], 0);
  EXPECT_EQ(f.SkipMode(), 1);
}

TEST(MastovSaveFileTest, EntriesCarryTheSizeAndTag) {
  InMemory m;
  ASSERT_TRUE(m.file.WriteRecord(3, Bytes(100, 0x33)));
  ASSERT_TRUE(m.file.WriteRecord(60, Bytes(16, 0x60)));
  ASSERT_TRUE(m.file.WriteRecord(62, Bytes(8, 0x62)));
  Bytes want = fixtures::NewSaveFile(63, 1);
  want.insert(want.end(), 100, 0x33);
  want.insert(want.end(), 16, 0x60);
  want.insert(want.end(), 8, 0x62);
  // Records follow each other from 7376 on: 100 bytes, then 16 at 7476, then 8 at 7492. Each
  // directory entry stores offset, size and tag.
  fixtures::SetSaveEntry(want, 3, kRecords, 100, 6);
  fixtures::SetSaveEntry(want, 60, kRecords + 100, 16, 1);
  fixtures::SetSaveEntry(want, 62, kRecords + 116, 8, 2);
  // The header's option values are -1 in memory once it is written again.
  EXPECT_EQ(Bytes(m.backend->bytes.begin() + 3344, m.backend->bytes.end()), Bytes(want.begin() + 3344, want.end()));
  EXPECT_EQ(m.file.EntrySize(3), 100u);
  EXPECT_EQ(m.file.EntryTag(3), 6u);
  // A smaller record in its room keeps the room's size.
  ASSERT_TRUE(m.file.WriteRecord(3, Bytes(40, 0x34)));
  EXPECT_EQ(m.file.EntryOffset(3), kRecords);
  EXPECT_EQ(m.file.EntrySize(3), 100u);
}

TEST(MastovSaveFileTest, WriteZerosClearsTheRangeAndGrowsTheFile) {
  InMemory m;
  ASSERT_TRUE(m.file.WriteRecord(0, Bytes(10, 0xFF)));
  // The range starts two bytes into a ten-byte record, so the first two bytes must survive and the
  // other eight are cleared. The end lies far behind the file's old end, which makes the file
  // grow.
  ASSERT_TRUE(m.file.WriteZeros(kRecords + 2, 200000));
  const Bytes& b = m.backend->bytes;
  ASSERT_EQ(b.size(), kRecords + 2 + 200000u);
  EXPECT_EQ(b[kRecords + 1], 0xFF);
  EXPECT_EQ(std::count(b.begin() + kRecords + 2, b.end(), 0), 200000);
  m.backend->fail_writes = true;
  EXPECT_FALSE(m.file.WriteZeros(kRecords, 4));
}

TEST(MastovSaveFileTest, AGrowingEntryMovesToTheEndAndLeavesItsNeighbourWhole) {
  InMemory m;
  ASSERT_TRUE(m.file.WriteRecord(3, Bytes(100, 3)));
  ASSERT_TRUE(m.file.WriteRecord(4, Bytes(100, 4)));
  // A copy of entry 4's bytes, taken before entry 3 moves, to prove that the move leaves them
  // alone.
  const Bytes slot4(m.backend->bytes.begin() + kRecords + 100, m.backend->bytes.end());
  EXPECT_EQ(m.file.GrowEntry(3, 80), kRecords) << "it fits its room";
  EXPECT_EQ(m.file.EntrySize(3), 100u);
  // Entry 4 begins 100 bytes after entry 3, so 150 bytes do not fit. Entry 3 goes to the old end
  // of the file at +200, and 200 + 150 gives the new length of +350.
  EXPECT_EQ(m.file.GrowEntry(3, 150), kRecords + 200u);
  EXPECT_EQ(m.file.EntryOffset(3), kRecords + 200u);
  EXPECT_EQ(m.file.EntrySize(3), 150u);
  EXPECT_EQ(m.backend->bytes.size(), kRecords + 350u) << "cleared room at the end";
  EXPECT_EQ(Bytes(m.backend->bytes.begin() + kRecords + 100, m.backend->bytes.begin() + kRecords + 200), slot4);
  EXPECT_EQ(m.file.GrowEntry(4, 300), kRecords + 100u + 250u) << "the old place of 3 is no room of 4's";
  EXPECT_EQ(m.file.GrowEntry(7, 10), kRecords + 650u) << "an entry without a record gets one at the end";
  EXPECT_EQ(m.file.EntryTag(7), 10u);
}

TEST(MastovSaveFileTest, AnOversizedStoredSizeNeverLetsARecordCoverTheNextOne) {
  // An old file: the flag record with the size 60 x (21000 + F + 4 V) over
  // a slot record that lies behind it.
  Bytes file = fixtures::NewSaveFile(63, 1);
  // 64 bytes lie between the start of the flag record and slot 5, although the stored size claims
  // 60 x 29448 = 1766880.
  file.resize(kRecords + 64, 0);
  file.insert(file.end(), 100, 0x55);
  fixtures::SetSaveEntry(file, 60, kRecords, 60 * (21000 + 256 + 8192), 1);
  fixtures::SetSaveEntry(file, 5, kRecords + 64, 100, 8);
  InMemory m(file);
  // The room is the 64 bytes up to slot 5, not the stored size, so 200 bytes go to the end of the
  // file at 64 + 100 = 164.
  EXPECT_EQ(m.file.GrowEntry(60, 200), kRecords + 164u) << "measured to the next record";
  ASSERT_TRUE(m.file.WriteRecord(60, Bytes(200, 0x60)));
  EXPECT_EQ(m.file.EntryOffset(60), kRecords + 164u);
  EXPECT_EQ(Bytes(m.backend->bytes.begin() + kRecords + 64, m.backend->bytes.begin() + kRecords + 164), Bytes(100, 0x55));
}

}  // namespace
}  // namespace engine::testing
