// The save file's blocks, its placement of records and its failures, on
// real files and on bytes in memory.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixtures/save_writer.h"
#include "fixtures/temp_folder.h"
#include "platform/files.h"
#include "storage/save_file.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;

Bytes FileBytes(const std::filesystem::path& p) {
  std::vector<uint8_t> b;
  plat::ReadWholeFile(p, b);
  return b;
}

// Reads a little-endian value. Using at() makes an index past the end throw instead of reading
// foreign memory.
uint32_t U32At(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
         static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// A save file over bytes in memory; the backend stays reachable.
struct InMemory {
  // With no bytes given, opening creates a new file in memory for the layout; with bytes, they are
  // taken as the existing file.
  explicit InMemory(Bytes bytes = {}, SaveLayout layout = {}) : file(layout) {
    auto b = std::make_unique<MemorySaveBackend>(std::move(bytes));
    backend = b.get();
    file.OpenOn(std::move(b));
  }
  CSaveFile file;
  MemorySaveBackend* backend = nullptr;
};

TEST(SaveFileTest, ANewFileIs6736BytesWithItsHeader) {
  fixtures::TempFolder dir("vn_save");
  const auto path = dir / "KOLVEN.SAV";
  {
    CSaveFile f;
    ASSERT_TRUE(f.Open(path));
    const Bytes disk = FileBytes(path);
    EXPECT_EQ(disk, fixtures::NewSaveFile()) << "the new-file header, option values 0 on disk";
    EXPECT_EQ(disk.size(), 6736u);
    EXPECT_EQ(f.HeaderFirstField(), 6736u);
    EXPECT_EQ(f.AutoModeWait(), 13);
    EXPECT_EQ(f.VoiceSwitch(0), 3);
    EXPECT_EQ(f.VoiceSwitch(254), 3);
    EXPECT_EQ(f.OptionValue(0), -1) << "and -1 in memory";
    // 720 option values of four bytes start at byte 8, so the last one ends at 2888, just where
    // the auto mode wait is stored.
    EXPECT_EQ(f.OptionValue(719), -1);
    // Offset 0 means that the entry has no record yet.
    for (uint32_t e = 0; e < 53; ++e) EXPECT_EQ(f.EntryOffset(e), 0u);
  }
  // Closing writes the blocks back: the option values are -1 on disk now.
  const Bytes closed = FileBytes(path);
  ASSERT_EQ(closed.size(), 6736u);
  EXPECT_EQ(U32At(closed, 8), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(closed, 8 + 719 * 4), 0xFFFFFFFFu);
  EXPECT_EQ(closed[2888], 13);
}

TEST(SaveFileTest, LayoutsOfThePrograms) {
  ProgramProfile p = ProgramProfile::Kolven();
  SaveLayout k = SaveLayout::Of(p);
  EXPECT_EQ(k.RecordsStart(), 6736u);
  // 21000 fixed bytes, 256 bytes of flags and 2048 variables of four bytes: 21000 + 256 + 8192 =
  // 29448.
  EXPECT_EQ(k.SlotSize(256, 2048), 29448u);
  EXPECT_EQ(k.FlagsAt(), 20952u);
  EXPECT_EQ(k.InfoAt(), 20792u);
  SaveLayout sixty{63, 60, 96, 72};
  // The start of the records depends on the number of entries: 3344 + 64 x 63 = 7376, and 5456 for
  // the 33 entries below.
  EXPECT_EQ(sixty.RecordsStart(), 7376u);
  EXPECT_EQ(sixty.FlagRecordEntry(), 60u);
  SaveLayout thirty{33, 30, 240, 180};
  EXPECT_EQ(thirty.RecordsStart(), 5456u);
  EXPECT_EQ(thirty.SlotSize(0, 0), 129864u);
  InMemory m({}, thirty);
  EXPECT_EQ(m.backend->bytes.size(), 5456u);
  EXPECT_EQ(m.backend->bytes, fixtures::NewSaveFile(33));
}

TEST(SaveFileTest, AnExistingHeaderIsTakenAsItIs) {
  Bytes file = fixtures::NewSaveFile();
  fixtures::PutU32(file, 0, 12345);  // a header size nothing uses for addressing
  // Zero must come back as zero and not be replaced by the 13 of a new file.
  file[2888] = 0;
  file[2889] = 77;
  file[2890] = 1;
  fixtures::PutU32(file, 8 + 4 * 5, 42);
  // 9000 lies past the end of this 6736-byte file. EntryOffset still reports it as stored; offsets
  // are judged only when a record is placed.
  fixtures::SetSaveEntry(file, 7, 9000);
  InMemory m(file);
  EXPECT_EQ(m.file.HeaderFirstField(), 12345u);
  EXPECT_EQ(m.file.AutoModeWait(), 0);
  EXPECT_EQ(m.file.EffectSpeed(), 77);
  EXPECT_EQ(m.file.ScenarioSwitch(), 1);
  EXPECT_EQ(m.file.OptionValue(5), 42);
  EXPECT_EQ(m.file.EntryOffset(7), 9000u);
  EXPECT_EQ(m.file.EntryOffset(53), 0u) << "outside the directory";
  EXPECT_EQ(m.backend->bytes, file) << "opening writes nothing";
}

TEST(SaveFileTest, TheSecondBranchsHeaderBytesAndLayout) {
  Bytes file = fixtures::NewSaveFile();
  InMemory fresh(file);
  // Read through the interface, as callers that know nothing of CSaveFile would do.
  const ISaveFile& f = fresh.file;
  EXPECT_EQ(f.ScenarioSwitchB(), 0);
  EXPECT_EQ(f.QuickWithoutConfirm(), 0);
  file[CSaveFile::kScenarioSwitchBAt] = 5;
  file[CSaveFile::kQuickWithoutConfirmAt] = 1;
  InMemory m(file);
  const ISaveFile& g = m.file;
  EXPECT_EQ(g.ScenarioSwitchB(), 5);
  EXPECT_EQ(g.QuickWithoutConfirm(), 1);
  EXPECT_EQ(g.ScenarioSwitch(), 0) << "byte 2890 is another";
  const SaveLayout mastov = SaveLayout::Of(ProgramProfile::Mastov());
  EXPECT_EQ(mastov.RecordsStart(), 7376u);
  EXPECT_EQ(mastov.FlagRecordEntry(), 60u);
  EXPECT_EQ(mastov.VariableRecordEntry(), 61u);
}

TEST(SaveFileTest, AShortFileTakesWhatItLacksFromANewFile) {
  Bytes file = fixtures::NewSaveFile();
  file[2889] = 50;
  fixtures::SetSaveEntry(file, 2, 7000);
  // The cuts fall inside and at the borders of the blocks. 2890 is just enough to include byte
  // 2889, while 3400 ends before entry 2, whose offset takes up bytes 3472 to 3475.
  for (size_t cut : {size_t{1}, size_t{100}, size_t{2890}, size_t{3344}, size_t{3400}, size_t{6735}}) {
    SCOPED_TRACE(cut);
    InMemory m(Bytes(file.begin(), file.begin() + static_cast<long>(cut)));
    EXPECT_EQ(m.file.AutoModeWait(), 13);
    EXPECT_EQ(m.file.EffectSpeed(), cut > 2889 ? 50 : 0);
    EXPECT_EQ(m.file.EntryOffset(2), cut >= 3344 + 2 * 64 + 4 ? 7000u : 0u);
    uint8_t b[8];
    // Missing values are supplied in memory only; the file keeps its short length, so reading at
    // the cut fails.
    EXPECT_FALSE(m.file.ReadAt(cut, b, 1)) << "no read past the end";
    // The start is 2^64 - 3, and adding 8 wraps to 5, which a check on the sum alone would accept.
    EXPECT_FALSE(m.file.ReadAt(~0ull - 2, b, 8)) << "nor one that wraps";
  }
}

TEST(SaveFileTest, RecordsAreWrittenBeforeTheirEntryAndMovedWhenTheyOutgrowTheirRoom) {
  InMemory m;
  CSaveFile& f = m.file;
  ASSERT_TRUE(f.WriteRecord(0, Bytes(100, 0xA0)));
  ASSERT_TRUE(f.WriteRecord(1, Bytes(50, 0xB1)));
  EXPECT_EQ(f.EntryOffset(0), 6736u) << "a new record goes at the end";
  EXPECT_EQ(f.EntryOffset(1), 6836u);
  ASSERT_TRUE(f.WriteRecord(0, Bytes(100, 0xA2)));
  EXPECT_EQ(f.EntryOffset(0), 6736u) << "one that fits stays";
  // One byte more would end at 6837 and hit record 1 at 6836. The end of the file, 6886, is the
  // next free place.
  ASSERT_TRUE(f.WriteRecord(0, Bytes(101, 0xA3)));
  EXPECT_EQ(f.EntryOffset(0), 6886u) << "one that would reach its neighbour moves to the end";
  const Bytes& b = m.backend->bytes;
  EXPECT_EQ(Bytes(b.begin() + 6836, b.begin() + 6886), Bytes(50, 0xB1)) << "the neighbour is whole";
  // Nothing lies behind the last record, so it may grow where it is: 6886 + 500 = 7386.
  ASSERT_TRUE(f.WriteRecord(0, Bytes(500, 0xA4)));
  EXPECT_EQ(f.EntryOffset(0), 6886u) << "the last record grows in place";
  EXPECT_EQ(b.size(), 7386u);
  // The directory on disk follows.
  EXPECT_EQ(U32At(b, 3344), 6886u);
  EXPECT_EQ(U32At(b, 3344 + 64), 6836u);
}

TEST(SaveFileTest, DamagedOffsetsSendARecordToTheEnd) {
  Bytes file = fixtures::NewSaveFile();
  file.resize(8000, 0);
  fixtures::SetSaveEntry(file, 0, 100);    // inside the header block
  fixtures::SetSaveEntry(file, 1, 90000);  // past the end
  fixtures::SetSaveEntry(file, 2, 7000);
  InMemory m(file);
  // Asking for a place reserves nothing: three different entries are all offered 8000, the current
  // end, because no record has been written yet.
  EXPECT_EQ(m.file.PlaceRecord(0, 10), 8000u);
  EXPECT_EQ(m.file.PlaceRecord(1, 10), 8000u);
  EXPECT_EQ(m.file.PlaceRecord(2, 10), 7000u) << "its room ends at the next record above it";
  EXPECT_EQ(m.file.PlaceRecord(3, 10), 8000u);
  ASSERT_TRUE(m.file.WriteRecord(0, Bytes(10, 1)));
  EXPECT_EQ(Bytes(m.backend->bytes.begin(), m.backend->bytes.begin() + 8), Bytes(file.begin(), file.begin() + 8))
      << "the header block was not written over";
}

TEST(SaveFileTest, WriteErrorsAreReportedAndLeaveTheDirectory) {
  InMemory m;
  ASSERT_TRUE(m.file.WriteRecord(4, Bytes(30, 1)));
  const Bytes before = m.backend->bytes;
  // From here on writes fail. The directory is updated only after a record's bytes are stored, so
  // a failure cannot leave an entry that points to a record never written.
  m.backend->fail_writes = true;
  EXPECT_FALSE(m.file.WriteRecord(5, Bytes(30, 2)));
  // Entry 4 is the last record and would grow in place, so its old bytes are what a failed write
  // could harm; the final comparison covers them.
  EXPECT_FALSE(m.file.WriteRecord(4, Bytes(300, 3)));
  EXPECT_EQ(m.file.EntryOffset(5), 0u);
  EXPECT_EQ(m.file.EntryOffset(4), 6736u);
  EXPECT_FALSE(m.file.WriteHeaders());
  EXPECT_EQ(m.backend->bytes, before);
}

TEST(SaveFileTest, OneProgramAtATime) {
  fixtures::TempFolder dir("vn_save");
  CSaveFile a, b;
  ASSERT_TRUE(a.Open(dir / "KOLVEN.SAV"));
  EXPECT_FALSE(b.Open(dir / "KOLVEN.SAV")) << "the file is this program's alone while open";
  // Close gives up the exclusive hold, so the second object can open the same file right after.
  a.Close();
  EXPECT_TRUE(b.Open(dir / "KOLVEN.SAV"));
  EXPECT_FALSE(a.Open(dir.path())) << "a folder is no save file";
}

TEST(SaveFileTest, StoreFileReadsAreBoundedWritesAtThePosition) {
  InMemory m;
  uint8_t b[4] = {};
  ASSERT_TRUE(m.file.Seek(6730));
  EXPECT_TRUE(m.file.Read(b, 4));
  EXPECT_EQ(m.file.Tell(), 6734u);
  // A read is all or nothing in its result: 6736 - 6734 leaves two bytes, so asking for four
  // fails.
  EXPECT_FALSE(m.file.Read(b, 4)) << "two bytes are left";
  // Seeking past the end is allowed, and the next write makes the file reach there: 7000 + 3 =
  // 7003.
  ASSERT_TRUE(m.file.Seek(7000));
  EXPECT_TRUE(m.file.Write("abc", 3));
  EXPECT_EQ(m.backend->bytes.size(), 7003u);
  EXPECT_EQ(m.file.Tell(), 7003u);
}

}  // namespace
}  // namespace engine::testing
