// KOLVEN's in-place slot save (ScriptCore::SaveToSlot) on the save file
// through the fault-injecting file layer: one row per call it makes,
// failing it, cutting it short or crashing there. A failed write or flush
// is reported ("セーブに失敗しました。"), never as success; the other slots
// and the persistent records stay byte for byte as they were, in the file
// and on the disk after a crash.
#include <gtest/gtest.h>

#include "fixtures/faulty_file_ops.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::FaultyFileOps;
using fixtures::SweepRow;

const std::filesystem::path kPath = "/game/KOLVEN.SAV";

uint32_t U32At(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                  static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24
                            : 0;
}

// Entry `entry`'s record of `size` bytes (empty when the file lacks it).
Bytes RecordOf(const Bytes& file, uint32_t entry, size_t size) {
  const uint32_t at = U32At(file, SaveLayout::kHeaderBlock + SaveLayout::kEntrySize * entry);
  if (at == 0 || at > file.size() || file.size() - at < size) return {};
  return Bytes(file.begin() + at, file.begin() + at + static_cast<ptrdiff_t>(size));
}

class SaveSweepTest : public ScriptFixture {
 protected:
  // The records the save must leave alone: slots 0 and 2, the persistent
  // flag and variable records.
  std::vector<Bytes> Others(const Bytes& file) const {
    const SaveLayout l;
    return {RecordOf(file, 0, slot_size_), RecordOf(file, 2, slot_size_), RecordOf(file, l.FlagRecordEntry(), 264),
            RecordOf(file, l.VariableRecordEntry(), 4 + 4 * 2048 + 4)};
  }

  // Links the context to `file`.
  void Link(CScriptContext& s, CSaveFile* file) {
    ScriptLinks links = stand_ins_.Links();
    links.save = file;
    s.Connect(links);
  }

  // The file before: slots 0, 1 and 2 and both persistent records.
  Bytes FileBefore(CScriptContext& s) {
    FaultyFileOps ops;
    CSaveFile file;
    EXPECT_TRUE(file.Open(kPath, ops));
    Link(s, &file);
    for (int32_t slot : {0, 1, 2}) {
      s.m_variables->Set(0, 100 + slot);
      EXPECT_TRUE(s.SaveToSlot(slot, -1));
    }
    const SaveLayout l;
    EXPECT_TRUE(s.WriteSaveRecord(l.FlagRecordEntry(), Bytes(264, 0x3C)));
    EXPECT_TRUE(s.WriteSaveRecord(l.VariableRecordEntry(), Bytes(4 + 4 * 2048 + 4, 0x5A)));
    file.Close();
    Link(s, nullptr);
    slot_size_ = l.SlotSize(2048 / 8, 2048);
    return ops.Get(kPath);
  }

  size_t slot_size_ = 0;
};

TEST_F(SaveSweepTest, SlotSaveUnderFaults) {
  fixtures::ScenarioWriter w;
  w.Op(0);
  auto s = Start(w.Build());
  const Bytes before = FileBefore(*s);
  const std::vector<Bytes> others = Others(before);
  for (const Bytes& r : others) ASSERT_FALSE(r.empty());

  std::unique_ptr<CSaveFile> file;
  int rows = 0;
  fixtures::SweepFaults(
      [&](FaultyFileOps& ops) {
        ops.Put(kPath, before);
        file = std::make_unique<CSaveFile>();
        ASSERT_TRUE(file->Open(kPath, ops));
        Link(*s, file.get());
        s->m_variables->Set(0, 4242);
      },
      [&](FaultyFileOps&) {
        const size_t boxes = platform_->boxes().size();
        const bool ok = s->SaveToSlot(1, -1);
        EXPECT_EQ(platform_->boxes().size(), boxes + (ok ? 0 : 1)) << "a failure is told, a success is not";
        if (!ok) EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("セーブに失敗しました。"));
        return ok;
      },
      [&](const SweepRow& row, FaultyFileOps& ops, bool ok) {
        SCOPED_TRACE(row.Name());
        ++rows;
        const bool write_or_flush =
            row.call == FaultyFileOps::Call::kWrite || row.call == FaultyFileOps::Call::kFdatasync;
        if (write_or_flush && row.fault != FaultyFileOps::Fault::kShortWrite) EXPECT_FALSE(ok) << "never a success";
        if (row.fault == FaultyFileOps::Fault::kCrash) {
          EXPECT_EQ(Others(ops.Durable().at(kPath.string())), others) << "on the disk after the crash";
          return;
        }
        EXPECT_EQ(Others(ops.Get(kPath)), others);
        if (ok) {
          const Bytes slot = RecordOf(ops.Get(kPath), 1, slot_size_);
          ASSERT_FALSE(slot.empty());
          EXPECT_EQ(U32At(slot, SaveLayout{}.FlagsAt() + 2048 / 8), 4242u) << "the new record";
        }
      },
      [&] {
        Link(*s, nullptr);
        file.reset();
      });
  EXPECT_GT(rows, 5);
}

// A save the disk has no room for (part of the record written, then
// ENOSPC), and one into a file the player protected: told, and the file
// byte for byte as it was, its length too: no part of a record is left at
// its end.
TEST_F(SaveSweepTest, AFullDiskOrAProtectedFileLeavesTheFileAsItWas) {
  fixtures::ScenarioWriter w;
  w.Op(0);
  auto s = Start(w.Build());
  const Bytes before = FileBefore(*s);
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "a full disk" : "a protected file");
    FaultyFileOps ops;
    ops.Put(kPath, before);
    if (!full) ops.SetReadOnly(kPath);
    {
      CSaveFile file;
      ASSERT_TRUE(file.Open(kPath, ops));
      Link(*s, &file);
      if (full) {
        const int writes = ops.count(FaultyFileOps::Call::kWrite);
        ops.FailAt(FaultyFileOps::Call::kWrite, writes + 1, FaultyFileOps::Fault::kShortWrite);
        ops.FailAt(FaultyFileOps::Call::kWrite, writes + 2, FaultyFileOps::Fault::kEnospc);
      }
      const size_t boxes = platform_->boxes().size();
      EXPECT_FALSE(s->SaveToSlot(5, -1)) << "a new slot: appended";
      ASSERT_EQ(platform_->boxes().size(), boxes + 1);
      EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("セーブに失敗しました。"));
      EXPECT_EQ(ops.Get(kPath).size(), before.size()) << "the part written is cut off again";
      Link(*s, nullptr);
    }
    EXPECT_EQ(ops.Get(kPath), before);
  }
}

}  // namespace
}  // namespace engine::testing
