// "DORVA.SAV" on the disk: the layouts the script's commands make, compared
// with containers built field by field, the readers on damaged indexes and
// the read-message flags from one run to the next.
#include <gtest/gtest.h>

#include <functional>

#include "container_host.h"
#include "engine/text_helpers.h"
#include "fixtures/container_writer.h"
#include "fixtures/temp_folder.h"
#include "platform/files.h"

namespace dorva::testing {
namespace {

using fixtures::Bytes;
using fixtures::ContainerFile;
using fixtures::FlagRecord;
using fixtures::Operands;
using fixtures::VariableRecord;

// Runs the save-file opcodes against a real folder and compares the resulting file byte for byte
// with one built from records. A typical test puts a file down, makes a context with Run, runs
// opcodes on it, then looks at the file, the context's flags and variables and the message boxes.
// The file opens with 33 four-byte offsets, where 0 marks an unused entry; entry 30 holds flags,
// 31 variables and 32 the read marks. A later context learns what an earlier one did through the
// file.
constexpr uint8_t kOpSaveFlags = 56, kOpLoadFlags = 57, kOpReserve = 72, kOpStoreRange = 73, kOpLoadRange = 74,
                  kOpReadMarks = 165;

class SaveContainerTest : public ::testing::Test {
 protected:
  // A new context, as a new run of the program makes it.
  std::unique_ptr<ContainerHost> Run(int32_t flags = 2048, int32_t variables = 2048) {
    // Each call is handed the same folder but builds its own flags and variables, so a value seen
    // in a second context has been through the disk.
    return std::make_unique<ContainerHost>(folder_.path(), plat::PosixFileOps(), flags, variables);
  }
  std::filesystem::path Path() const { return folder_ / "DORVA.SAV"; }
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(Path(), b);
    return b;
  }
  void Put(const Bytes& b) { ASSERT_TRUE(plat::WriteWholeFile(Path(), b.data(), b.size())); }
  bool Exists() const { return std::filesystem::exists(Path()); }
  bool TemporaryLeft() const { return std::filesystem::exists(folder_ / "SAVE.TMP"); }
  std::vector<std::string> Boxes() const { return engine_.Boxes(); }

  // Boxes pile up here for the whole test, whichever context raised them, so the loops below
  // compare with the number they started from.
  fixtures::HeadlessEngine engine_;
  fixtures::TempFolder folder_{"dorva_save"};
};

TEST_F(SaveContainerTest, ReserveThenSaveTheFlagRange) {
  auto s = Run();
  s->Run(kOpReserve, Words(2048, 2048));
  const Bytes reserved = ContainerFile({{30, FlagRecord(2048, {}, 4)}, {31, VariableRecord(2048, {}, 4)}});
  // 132 index bytes, then 4 + 256 + 4 for 2048 flags at one bit each, then 4 + 8192 + 4 for 2048
  // four-byte variables: 132 + 264 + 8200 = 8596. Entry 31 therefore starts at 132 + 264 = 396.
  ASSERT_EQ(reserved.size(), 8596u);
  EXPECT_EQ(File(), reserved);
  EXPECT_EQ(fixtures::U32At(File(), 4 * 30), 132u);
  EXPECT_EQ(fixtures::U32At(File(), 4 * 31), 396u);
  EXPECT_EQ(s->m_persistentFlagCount, 2048u);
  EXPECT_EQ(s->m_persistentVariableCount, 2048u);

  s->m_flags->SetBit(3, 1);
  s->m_flags->SetBit(50, 1);
  s->m_flags->SetBit(100, 1);  // past the range
  // Both ends belong to the range, so 0 to 99 is 100 flags, and that number replaces the reserved
  // 2048 in the file.
  s->Run(kOpSaveFlags, Words(0, 99));
  const Bytes saved = ContainerFile({{30, FlagRecord(100, {3, 50})}, {31, VariableRecord(2048, {}, 4)}});
  // The flag record shrinks to 4 + 13 bytes, so entry 31 moves down to 132 + 17 = 149. Its 8200
  // bytes are carried over as they were: 149 + 8200 = 8349.
  ASSERT_EQ(saved.size(), 8349u);
  EXPECT_EQ(fixtures::U32At(saved, 4 * 31), 149u);
  EXPECT_EQ(File(), saved);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(TemporaryLeft());

  // The next run reads the stored counts; op 72 then changes nothing.
  auto next = Run();
  EXPECT_EQ(next->m_persistentFlagCount, 100u);
  EXPECT_EQ(next->m_persistentVariableCount, 2048u);
  // With the counts zeroed in memory, 100 and 2048 can only come from the file again: op 72 finds
  // entries 30 and 31 both in use and ignores its operands 5 and 5.
  next->SetPersistentCounts(0, 0);
  next->Run(kOpReserve, Words(5, 5));
  EXPECT_EQ(next->m_persistentFlagCount, 100u);
  EXPECT_EQ(next->m_persistentVariableCount, 2048u);
  EXPECT_EQ(File(), saved);
}

// When a block changes size, those behind it move and their offsets must follow. In the first case
// the flag record grows from 6 to 12 bytes and a 24-byte variable record goes in after it, so
// entry 32 moves from 146 to 176.
TEST_F(SaveContainerTest, WritersKeepTheOtherBlocksInOrder) {
  const Bytes slot2 = fixtures::BytesOf("slot two"), slot3 = fixtures::BytesOf("slot 3"),
              marks = fixtures::ReadMarkBlock({0x28, 0x00});
  struct Case {
    const char* what;
    Bytes before;
    std::function<void(ContainerHost&)> act;
    Bytes after;
  } cases[] = {
      {"op 72 with entry 30 but not 31 writes both", ContainerFile({{2, slot2}, {30, FlagRecord(16, {1})}, {32, marks}}),
       [](ContainerHost& s) { s.Run(kOpReserve, Words(8, 4)); },
       ContainerFile({{2, slot2}, {30, FlagRecord(8, {}, 7)}, {31, VariableRecord(4, {}, 4)}, {32, marks}})},
      {"op 56 puts the flag block between the slot and entry 31",
       ContainerFile({{3, slot3}, {31, VariableRecord(2, {7, 8})}}),
       [](ContainerHost& s) {
         s.m_flags->SetBit(1, 1);
         s.Run(kOpSaveFlags, Words(0, 7));
       },
       ContainerFile({{3, slot3}, {30, FlagRecord(8, {1})}, {31, VariableRecord(2, {7, 8})}})},
      {"op 56 keeps the read marks after it", ContainerFile({{0, slot2}, {30, FlagRecord(4, {})}, {32, marks}}),
       [](ContainerHost& s) {
         // The saved range is renumbered from 0: flag 2, alone in the range 2 to 2, becomes flag 0
         // of a one-flag record.
         s.m_flags->SetBit(2, 1);
         s.Run(kOpSaveFlags, Words(2, 2));
       },
       ContainerFile({{0, slot2}, {30, FlagRecord(1, {0})}, {32, marks}})},
      {"op 73 at a position of entry 31",
       ContainerFile({{30, FlagRecord(8, {})}, {31, VariableRecord(4, {10, 20, 30, 40})}, {32, marks}}),
       [](ContainerHost& s) {
         // The operands of op 73 are the position in the record, the first variable or flag, how
         // many, and the kind, 1 for variables and 0 for flags. Position 2 of 4 leaves room for
         // two, so variables 5 and 6 replace 30 and 40 and the other seven are dropped.
         s.m_variables->Set(5, 77);
         s.m_variables->Set(6, 88);
         s.Run(kOpStoreRange, Range(2, 5, 9, 1));  // cut at 4 - 2
       },
       ContainerFile({{30, FlagRecord(8, {})}, {31, VariableRecord(4, {10, 20, 77, 88})}, {32, marks}})},
      {"op 73 at a position of entry 30", ContainerFile({{30, FlagRecord(16, {0})}, {31, VariableRecord(1, {})}}),
       [](ContainerHost& s) {
         // Flags 99 to 101 go to positions 9 to 11, so flag 100 lands on 10. Flag 0 of the record
         // lies outside and stays set.
         s.m_flags->SetBit(100, 1);
         s.Run(kOpStoreRange, Range(9, 99, 3, 0));
       },
       ContainerFile({{30, FlagRecord(16, {0, 10})}, {31, VariableRecord(1, {})}})},
      {"op 73 at the count stores nothing", ContainerFile({{31, VariableRecord(4, {1, 2, 3, 4})}, {30, FlagRecord(1, {})}}),
       [](ContainerHost& s) { s.Run(kOpStoreRange, Range(4, 0, 1, 1)); },
       ContainerFile({{31, VariableRecord(4, {1, 2, 3, 4})}, {30, FlagRecord(1, {})}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file goes down first because a new context reads the stored counts as it is made.
    Put(c.before);
    auto s = Run();
    c.act(*s);
    EXPECT_EQ(File(), c.after);
    EXPECT_FALSE(TemporaryLeft());
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveContainerTest, ReadersOfTheFlagAndVariableBlocks) {
  std::array<uint32_t, 33> past{};
  // 9999 lies beyond a file that is all index, 132 bytes, so entry 30 is in use but has no block
  // to read.
  past[30] = 9999;
  const Bytes good = ContainerFile({{30, FlagRecord(3, {0, 2})}, {31, VariableRecord(4, {10, 20, 30, 40})}});
  const std::string load_failed = engine::Sjis("フラグ・変数のロードに失敗しました。");
  struct Case {
    const char* what;
    std::optional<Bytes> file;
    uint8_t op;
    Operands operands;
    std::vector<int32_t> flags_set;               // of 0..19 afterwards
    std::vector<std::pair<int32_t, int32_t>> vars;  // afterwards
    bool message;
  } cases[] = {
      {"op 57 without a container clears its range", std::nullopt, kOpLoadFlags, Words(2, 5), {0, 1, 6, 7, 8, 9}, {}, false},
      {"op 57 with entry 30 past the file clears", fixtures::ContainerWithIndex(past, {}), kOpLoadFlags, Words(2, 5),
       {0, 1, 6, 7, 8, 9}, {}, false},
      {"op 57 reads the record, the rest cleared", good, kOpLoadFlags, Words(4, 8), {0, 1, 2, 3, 4, 6, 9}, {}, false},
      {"op 74 cut at count - start", good, kOpLoadRange, Range(2, 100, 5, 1), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       {{100, 30}, {101, 40}, {102, -1}}, false},
      {"op 74 of flags", good, kOpLoadRange, Range(1, 0, 10, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, false},
      {"op 74 with a negative start reads nothing", good, kOpLoadRange, Range(-1, 100, 5, 1), {}, {{100, -1}}, false},
      {"op 74 kind 2", good, kOpLoadRange, Range(0, 100, 1, 2), {}, {{100, -1}}, true},
      {"op 74 on a block past the file", fixtures::ContainerWithIndex(past, {}), kOpLoadRange, Range(0, 0, 1, 0), {},
       {}, true},
      {"op 74 without a container is silent", std::nullopt, kOpLoadRange, Range(0, 100, 1, 2), {}, {{100, -1}},
       false},
  };
  // Op 57 over 4 to 8 puts the record's flags 0 and 2 at 4 and 6; the record has only three flags,
  // so 7 and 8 are cleared along with 5. Op 74 takes its operands in the order of op 73 and copies
  // the other way: from position 1 of 3 it reads two flags, which clears flag 0, sets flag 1 and
  // leaves 2 to 9 as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path());
    if (c.file) Put(*c.file);
    const size_t boxes = Boxes().size();
    auto s = Run();
    // These match the counts in `good` and are set by hand because the rows with no file or a bare
    // index have none to offer.
    s->SetPersistentCounts(3, 4);
    // Flags 0 to 9 start set and 10 to 19 clear, so a flag wrongly cleared and one wrongly set
    // both show up. The variables start at -1, a value no record here holds.
    s->m_flags->SetRange(0, 9, 1);
    for (int32_t v = 100; v < 103; ++v) s->m_variables->Set(v, -1);
    s->Run(c.op, c.operands);
    // An op 74 row with an empty list makes no claim about flags; for op 57 an empty list would
    // mean that all 20 are clear.
    if (!c.flags_set.empty() || c.op == kOpLoadFlags)
      for (int32_t i = 0; i < 20; ++i) {
        const bool want = std::find(c.flags_set.begin(), c.flags_set.end(), i) != c.flags_set.end();
        EXPECT_EQ(s->m_flags->TestBit(i), want) << "flag " << i;
      }
    for (auto [v, want] : c.vars) EXPECT_EQ(s->m_variables->Get(v), want) << "variable " << v;
    ASSERT_EQ(Boxes().size(), boxes + (c.message ? 1 : 0));
    if (c.message) EXPECT_EQ(Boxes().back(), load_failed);
    EXPECT_EQ(Exists(), c.file.has_value()) << "readers make no file";
  }
}

TEST_F(SaveContainerTest, DamagedIndexes) {
  std::array<uint32_t, 33> backwards{}, low{}, beyond{};
  // The file is 132 + 100 = 232 bytes long. Entries 0, 1 and 31 do not rise with their numbers, 64
  // points into the index itself, and 5000 is past the end.
  backwards[0] = 200;
  backwards[1] = 150;
  backwards[31] = 160;
  low[30] = 64;
  beyond[5] = 140;
  beyond[6] = 5000;
  const Bytes tail(100, 0xAB);
  for (const auto& [what, index] : {std::pair{"out of order", backwards}, {"inside the index", low},
                                    {"past the end", beyond}}) {
    SCOPED_TRACE(what);
    const Bytes file = fixtures::ContainerWithIndex(index, tail);
    Put(file);
    const size_t boxes = Boxes().size();
    auto s = Run();
    // A writer needs the whole index in order, since it has to move the other blocks: op 56
    // replaces entry 30 only, yet the bad offset in entry 6 is enough to refuse it.
    s->Run(kOpSaveFlags, Words(0, 7));
    EXPECT_EQ(File(), file) << "the writer refuses it";
    EXPECT_FALSE(TemporaryLeft());
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), engine::Sjis("フラグの保存に失敗しました。"));
    s->Run(kOpReserve, Words(8, 8));
    EXPECT_EQ(File(), file);
    EXPECT_EQ(Boxes().back(), engine::Sjis("保存領域の確保に失敗しました。"));
  }
  // A reader uses its own entry and its end only.
  Put(fixtures::ContainerWithIndex(backwards, tail));
  const CSaveContainer c(folder_.path(), "DORVA.SAV");
  std::vector<uint8_t> block;
  // A block ends where the next used entry begins, or at the end of the file. Entry 0 would run
  // from 200 back to 150; entry 1 runs from 150 to 160, 10 bytes; entry 31 runs from 160 to 232,
  // 72 bytes.
  EXPECT_EQ(c.ReadBlock(0, block), BlockRead::kDamaged) << "its end below it";
  EXPECT_EQ(c.ReadBlock(1, block), BlockRead::kRead);
  EXPECT_EQ(block.size(), 10u);
  EXPECT_EQ(c.ReadBlock(31, block), BlockRead::kRead);
  EXPECT_EQ(block.size(), 72u);
  EXPECT_EQ(c.ReadBlock(2, block), BlockRead::kAbsent);
  // Shorter than its index: empty for readers and writers.
  Put(Bytes(131, 0x11));
  EXPECT_FALSE(c.IsUsed(0));
  EXPECT_EQ(c.ReadBlock(0, block), BlockRead::kAbsent);
  auto s = Run();
  EXPECT_EQ(s->m_persistentFlagCount, 0u);
  s->Run(kOpReserve, Words(8, 4));
  EXPECT_EQ(File(), ContainerFile({{30, FlagRecord(8, {}, 7)}, {31, VariableRecord(4, {}, 4)}}));
  // The count readers want both entries.
  Put(ContainerFile({{30, FlagRecord(70000, {})}}));
  EXPECT_EQ(Run()->m_persistentFlagCount, 0u);
  Put(ContainerFile({{30, FlagRecord(70000, {})}, {31, VariableRecord(3, {})}}));
  // 70000 - 65536 = 4464. With entry 30 alone, as just above, the flag count stays 0 although its
  // record is there.
  EXPECT_EQ(Run()->m_persistentFlagCount, 70000u & 0xFFFF) << "the low 16 bits";
  EXPECT_EQ(CSaveContainer::DataOffset(), 132u);
}

TEST_F(SaveContainerTest, CreateSaveContainerOnlyWhenNoneIsThere) {
  const CSaveContainer c(folder_.path(), "DORVA.SAV");
  EXPECT_FALSE(c.Exists());
  ASSERT_TRUE(c.CreateSaveContainer());
  EXPECT_EQ(File(), Bytes(132, 0)) << "the zeroed index and nothing else";
  const Bytes kept = ContainerFile({{4, Bytes(9, 4)}});
  Put(kept);
  // True means that a container is there, not that one was written: this second call succeeds and
  // leaves the bytes alone.
  ASSERT_TRUE(c.CreateSaveContainer());
  EXPECT_EQ(File(), kept);
  // Another spelling of the name is the same file.
  std::filesystem::remove(Path());
  Put(kept);
  std::filesystem::rename(Path(), folder_ / "dorva.sav");
  const CSaveContainer lower(folder_.path(), "DORVA.SAV");
  // Path gives the spelling found on the disk, not the one asked for, so the object works on the
  // existing file.
  EXPECT_EQ(lower.Path(), folder_ / "dorva.sav");
  EXPECT_TRUE(lower.IsUsed(4));
  EXPECT_FALSE(lower.IsUsed(5));
}

TEST_F(SaveContainerTest, StoreRangeWithoutAContainerOrWithAnotherKind) {
  auto s = Run();
  // There is no file to take counts from, and with a count of 0 position 0 would already be past
  // the end.
  s->SetPersistentCounts(8, 8);
  s->Run(kOpStoreRange, Range(0, 0, 1, 1));
  EXPECT_FALSE(Exists()) << "nothing to store into";
  Put(ContainerFile({{31, VariableRecord(4, {})}}));
  s->Run(kOpStoreRange, Range(0, 0, 1, 2));
  // One box after two calls: the missing container was passed over in silence, while kind 2 is
  // reported once a container exists.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().back(), engine::Sjis("フラグ・変数の保存に失敗しました。"));
  std::array<uint32_t, 33> past{};
  // Entry 31 points past the 132 bytes of the file, so kind 1 now fails with a box of its own and
  // the file stays as it was.
  past[31] = 4000;
  Put(fixtures::ContainerWithIndex(past, {}));
  s->Run(kOpStoreRange, Range(0, 0, 1, 1));
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(File(), fixtures::ContainerWithIndex(past, {}));
}

TEST_F(SaveContainerTest, ReadMarksFromRunToRun) {
  {
    auto s = Run();
    // The operand is the number of the last mark, so 99 makes 100 of them. The same opcode loads
    // entry 32 when there is one, which is how the second run gets marks 5 and 6 back.
    s->Run(kOpReadMarks, Operands().I32(99));
    ASSERT_EQ(s->m_globalFlags->m_bitCount, 100);
    s->m_globalFlags->SetBit(5, 1);
    s->m_globalFlags->SetBit(6, 1);
    EXPECT_TRUE(s->WritePersistentData());
  }
  // Without a container the run made one holding the marks alone: 5
  // clear, 2 set, 97 clear (the 100 flags' 13 bytes make 104 bits).
  EXPECT_EQ(File(), ContainerFile({{32, fixtures::ReadMarkBlock({0x05, 0x82, 0x20, 0x61})}}));
  {
    auto s = Run();
    s->Run(kOpReadMarks, Operands().I32(99));
    EXPECT_FALSE(s->m_stopped);
    for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(s->m_globalFlags->TestBit(i), i == 5 || i == 6) << "mark " << i;
    // A run that never made the marks writes nothing at its end.
    auto idle = Run();
    EXPECT_FALSE(idle->WritePersistentData());
  }
  // A damaged entry 32 stops the script, nothing changed.
  const Bytes damaged = ContainerFile({{30, FlagRecord(8, {})}, {32, fixtures::ReadMarkBlock({0x81, 0xA7})}});
  Put(damaged);
  auto s = Run();
  s->Run(kOpReadMarks, Operands().I32(99));
  EXPECT_TRUE(s->m_stopped);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().back(), engine::Sjis("メッセージフラグの確保に失敗しました。"));
  for (int32_t i = 0; i < 100; ++i) EXPECT_FALSE(s->m_globalFlags->TestBit(i));
  EXPECT_FALSE(s->WritePersistentData()) << "the damaged marks are not overwritten";
  EXPECT_EQ(File(), damaged);
}

}  // namespace
}  // namespace dorva::testing
