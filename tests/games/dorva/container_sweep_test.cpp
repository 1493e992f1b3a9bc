// Every writer of the save container under the fault-injecting file layer:
// one row per call of the writer, failing it (EIO, ENOSPC, EACCES at an
// open), cutting it short or crashing there. After a failure the container
// is byte for byte what it was, no "SAVE.TMP" is left and the player was
// told; after a crash the disk holds the old container or the new one,
// whole, and the next writer puts the new one in place.
#include <gtest/gtest.h>

#include <functional>

#include "container_host.h"
#include "engine/text_helpers.h"
#include "fixtures/container_writer.h"
#include "fixtures/faulty_file_ops.h"
#include "games/dorva/script/container_slots.h"
#include "engine/user_messages.h"
#include "platform/message_box.h"

namespace dorva::testing {
namespace {

using fixtures::Bytes;
using fixtures::ContainerFile;
using fixtures::FaultyFileOps;
using fixtures::FlagRecord;
using fixtures::Operands;
using fixtures::SweepRow;
using fixtures::VariableRecord;

const std::filesystem::path kFolder = "/saves";
const std::filesystem::path kContainer = kFolder / "DORVA.SAV";
const std::filesystem::path kTemporary = kFolder / "SAVE.TMP";

// Two slots, 64 persistent flags, 8 persistent variables and read marks.
Bytes SmallContainer(bool persistent = true) {
  std::map<int, Bytes> blocks = {{1, Bytes(300, 0x11)}, {7, Bytes(200, 0x77)},
                                 {32, fixtures::ReadMarkBlock({0x81, 0x3F})}};
  if (persistent) {
    blocks[30] = FlagRecord(64, {1, 9, 63}, 4);
    blocks[31] = VariableRecord(8, {1, 2, 3, 4, 5, 6, 7, 8}, 4);
  }
  return ContainerFile(blocks);
}

struct Writer {
  const char* what;
  Bytes before;  // empty: no container before the write
  // The writer on a context made beforehand: whether it reports success.
  std::function<bool(ContainerHost&)> write;
  const char* message;  // null: none (the shut-down write)
};

class ContainerSweepTest : public ::testing::Test {
 protected:
  // The writer swept over every call it makes.
  void Sweep(const Writer& w) {
    SCOPED_TRACE(w.what);
    // The new container: the writer once without faults.
    Bytes want;
    {
      FaultyFileOps ops;
      if (!w.before.empty()) ops.Put(kContainer, w.before);
      ContainerHost s(kFolder, ops, 64, 8);
      ASSERT_TRUE(w.write(s));
      want = ops.Get(kContainer);
      ASSERT_NE(want, w.before) << "the writer changes something";
      EXPECT_FALSE(ops.Has(kTemporary));
      EXPECT_EQ(ops.Durable().at(kContainer.string()), want) << "the new container is durable";
    }
    std::unique_ptr<ContainerHost> host;
    int rows = 0;
    fixtures::SweepFaults(
        [&](FaultyFileOps& ops) {
          if (!w.before.empty()) ops.Put(kContainer, w.before);
          host = std::make_unique<ContainerHost>(kFolder, ops, 64, 8);
        },
        [&](FaultyFileOps&) {
          const size_t boxes = engine_.Boxes().size();
          const bool ok = w.write(*host);
          const bool told = engine_.Boxes().size() > boxes;
          if (w.message && told) EXPECT_EQ(engine_.Boxes().back(), engine::Sjis(w.message));
          EXPECT_FALSE(ok && told) << "a success with a message";
          return ok;
        },
        [&](const SweepRow& row, FaultyFileOps& ops, bool ok) {
          SCOPED_TRACE(row.Name());
          ++rows;
          if (row.fault == FaultyFileOps::Fault::kCrash) {
            ASSERT_TRUE(ops.crashed());
            const std::map<std::string, Bytes> disk = ops.Durable();
            if (w.before.empty() && disk.count(kContainer.string()) == 0) {
              // Still none: the first write never made it to the disk.
            } else {
              ASSERT_EQ(disk.count(kContainer.string()), 1u) << "never no container";
              const Bytes& left = disk.at(kContainer.string());
              EXPECT_TRUE(left == w.before || left == want) << "the old container or the new, whole";
            }
            // The machine comes back; the next writer finishes the job.
            ops.Reboot();
            ContainerHost again(kFolder, ops, 64, 8);
            EXPECT_TRUE(w.write(again));
            EXPECT_EQ(ops.Get(kContainer), want);
            EXPECT_FALSE(ops.Has(kTemporary));
            return;
          }
          EXPECT_FALSE(ops.Has(kTemporary)) << "no SAVE.TMP left";
          if (ok) {
            EXPECT_EQ(ops.Get(kContainer), want) << "a short transfer is resumed";
            return;
          }
          // The folder's flush comes after the rename: the new bytes are in
          // place, only their durability was not confirmed.
          if (row.call == FaultyFileOps::Call::kSyncFolder)
            EXPECT_EQ(ops.Get(kContainer), want);
          else if (w.before.empty())
            EXPECT_FALSE(ops.Has(kContainer)) << "no container after a failed first write";
          else
            EXPECT_EQ(ops.Get(kContainer), w.before) << "byte-identical after a failure";
        });
    EXPECT_GT(rows, 10);
  }

  fixtures::HeadlessEngine engine_;
};

TEST_F(ContainerSweepTest, Op56) {
  Sweep({"op 56", SmallContainer(), [this](ContainerHost& s) {
           const size_t boxes = engine_.Boxes().size();
           s.m_flags->SetRange(0, 15, 1);
           s.Run(56, Words(0, 15));
           return engine_.Boxes().size() == boxes;
         },
         "フラグの保存に失敗しました。"});
}

TEST_F(ContainerSweepTest, Op72) {
  Sweep({"op 72", SmallContainer(false), [this](ContainerHost& s) {
           const size_t boxes = engine_.Boxes().size();
           s.SetPersistentCounts(0, 0);
           s.Run(72, Words(64, 8));
           const bool ok = engine_.Boxes().size() == boxes;
           EXPECT_EQ(ok, s.m_persistentFlagCount == 64) << "the counts only on success";
           return ok;
         },
         "保存領域の確保に失敗しました。"});
}

TEST_F(ContainerSweepTest, Op73) {
  Sweep({"op 73", SmallContainer(), [this](ContainerHost& s) {
           const size_t boxes = engine_.Boxes().size();
           s.m_variables->Set(0, 4242);
           s.Run(73, Range(3, 0, 1, 1));
           return engine_.Boxes().size() == boxes;
         },
         "フラグ・変数の保存に失敗しました。"});
}

TEST_F(ContainerSweepTest, ShutDownWrite) {
  Sweep({"the read marks at the end", SmallContainer(), [](ContainerHost& s) {
           s.m_globalFlags->Resize(40);
           s.m_globalFlags->SetRange(3, 30, 1);
           s.m_globalFlagsReady = 1;
           return s.WritePersistentData();
         },
         nullptr});
}

// The sheet's and op 239's slot save, into a container with slots and
// into none at all.
TEST_F(ContainerSweepTest, SlotSave) {
  for (const bool first : {false, true}) {
    Sweep({first ? "a slot saved where there is no container" : "a slot saved", first ? Bytes{} : SmallContainer(),
           [this](ContainerHost& s) {
             s.m_variables->Set(5, 1234);
             const bool ok = CContainerSlots(s.Container()).SaveSlot(s, 4, engine_.platform()->LocalTime(), {});
             // As the slot commands and the sheet tell it.
             if (!ok) engine::ShowEngineMessage(engine::Sjis("セーブに失敗しました。"), plat::kBoxIconStop);
             return ok;
           },
           "セーブに失敗しました。"});
  }
}

// Op 56 onto a missing container: the first write of all.
TEST_F(ContainerSweepTest, FirstWriteOntoAMissingContainer) {
  Sweep({"op 56 without a container", Bytes{}, [this](ContainerHost& s) {
           const size_t boxes = engine_.Boxes().size();
           s.m_flags->SetRange(0, 15, 1);
           s.Run(56, Words(0, 15));
           return engine_.Boxes().size() == boxes;
         },
         "フラグの保存に失敗しました。"});
}

// A container the player protected (no write permission) and one on a
// full disk: every writer tells it and leaves the container as it is.
TEST_F(ContainerSweepTest, AProtectedContainerOrAFullDiskChangesNothing) {
  for (const bool protect : {true, false}) {
    SCOPED_TRACE(protect ? "protected" : "a full disk");
    FaultyFileOps ops;
    const Bytes before = SmallContainer();
    ops.Put(kContainer, before);
    if (protect) ops.SetReadOnly(kContainer);
    ContainerHost s(kFolder, ops, 64, 8);
    // The next write has room for part of its bytes, the one after none.
    const auto fill = [&] {
      if (protect) return;
      const int writes = ops.count(FaultyFileOps::Call::kWrite);
      ops.FailAt(FaultyFileOps::Call::kWrite, writes + 1, FaultyFileOps::Fault::kShortWrite);
      ops.FailAt(FaultyFileOps::Call::kWrite, writes + 2, FaultyFileOps::Fault::kEnospc);
    };
    const size_t boxes = engine_.Boxes().size();
    s.m_flags->SetRange(0, 15, 1);
    fill();
    s.Run(56, Words(0, 15));
    ASSERT_EQ(engine_.Boxes().size(), boxes + 1);
    EXPECT_EQ(engine_.Boxes().back(), engine::Sjis("フラグの保存に失敗しました。"));
    fill();
    EXPECT_FALSE(CContainerSlots(s.Container()).SaveSlot(s, 4, engine_.platform()->LocalTime(), {}));
    EXPECT_EQ(ops.Get(kContainer), before);
    EXPECT_FALSE(ops.Has(kTemporary));
  }
}

TEST_F(ContainerSweepTest, AStaleTemporaryIsReplaced) {
  FaultyFileOps ops;
  ops.Put(kContainer, SmallContainer());
  ops.Put(kTemporary, Bytes(5000, 0xEE));  // left by a crash of an earlier run
  ContainerHost s(kFolder, ops, 64, 8);
  s.Run(56, Words(0, 7));
  EXPECT_TRUE(engine_.Boxes().empty());
  EXPECT_FALSE(ops.Has(kTemporary));
  std::vector<uint8_t> block;
  ASSERT_EQ(s.Container().ReadBlock(kFlagBlockEntry, block), BlockRead::kRead);
  EXPECT_EQ(block, FlagRecord(8, {}));
  ASSERT_EQ(s.Container().ReadBlock(7, block), BlockRead::kRead);
  EXPECT_EQ(block, Bytes(200, 0x77));
}

TEST_F(ContainerSweepTest, ReplaceFileAlone) {
  const Bytes old(1000, 1), fresh(3000, 2);
  fixtures::SweepFaults([&](FaultyFileOps& ops) { ops.Put(kFolder / "F", old); },
                        [&](FaultyFileOps& ops) { return plat::ReplaceFile(kFolder, "F", "F.tmp", fresh, ops); },
                        [&](const SweepRow& row, FaultyFileOps& ops, bool ok) {
                          SCOPED_TRACE(row.Name());
                          if (row.fault == FaultyFileOps::Fault::kCrash) {
                            const Bytes left = ops.Durable().at((kFolder / "F").string());
                            EXPECT_TRUE(left == old || left == fresh);
                            return;
                          }
                          EXPECT_FALSE(ops.Has(kFolder / "F.tmp"));
                          const bool now_new = ok || row.call == FaultyFileOps::Call::kSyncFolder;
                          EXPECT_EQ(ops.Get(kFolder / "F"), now_new ? fresh : old);
                        });
}

}  // namespace
}  // namespace dorva::testing
