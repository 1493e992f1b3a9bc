// Opcode 239's slot sub-commands on "DORVA.SAV": save and load, the
// messages of an unused and a damaged slot, the copies out of a slot, the
// slot queries and the save time into variables.
#include <gtest/gtest.h>

#include "container_host.h"
#include "engine/text_helpers.h"
#include "fixtures/container_writer.h"
#include "fixtures/temp_folder.h"
#include "games/dorva/script/container_slots.h"
#include "games/dorva/script/slot_commands.h"
#include "platform/files.h"

namespace dorva::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;

class SlotCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { s_ = std::make_unique<ContainerHost>(folder_.path(), plat::PosixFileOps()); }
  void Op(const Operands& o) {
    s_->m_code = o.bytes();
    s_->m_codeSize = static_cast<uint32_t>(s_->m_code.size());
    s_->m_code.insert(s_->m_code.end(), 4, 0);
    s_->m_pc = 0;
    // A context without scenarios stops where a load turns to "LOAD".
    s_->m_stopped = 0;
    CmdSaveLoad(*s_, 0);
  }
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(folder_ / "DORVA.SAV", b);
    return b;
  }
  void Put(const Bytes& b) { ASSERT_TRUE(plat::WriteWholeFile(folder_ / "DORVA.SAV", b.data(), b.size())); }
  std::vector<std::string> Boxes() const { return engine_.Boxes(); }

  fixtures::HeadlessEngine engine_;
  fixtures::TempFolder folder_{"dorva_op239"};
  std::unique_ptr<ContainerHost> s_;
};

TEST_F(SlotCommandsTest, SaveThenLoadAndTheFailures) {
  s_->m_variables->Set(4, 40);
  s_->m_flags->SetBit(9, 1);
  Op(Operands().U8(1).Val(3).Val(-1));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(CContainerSlots(s_->Container()).IsSlotUsed(3));
  const Bytes saved = File();
  const uint32_t at = fixtures::U32At(saved, 4 * 3);

  struct Row {
    const char* name;
    Bytes file;
    int32_t slot;
    const char* box;  // nullptr: loaded
  } rows[] = {
      {"the saved slot", saved, 3, nullptr},
      {"an unused slot", saved, 4, "セーブデータがありません。"},
      {"cut one byte short of the tables", Bytes(saved.begin(), saved.begin() + at + 57655), 3,
       "セーブデータの読み込みに失敗しました。"},
      {"a first table claiming more than the block",
       [&] {
         Bytes b = saved;
         fixtures::PutU16(b, at + 57656, 1);
         fixtures::PutU16(b, at + 57658, 60000);
         return b;
       }(),
       3, "セーブデータの読み込みに失敗しました。"},
  };
  size_t boxes = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Put(row.file);
    s_->m_variables->Set(4, 5);
    s_->m_flags->SetBit(9, 0);
    Op(Operands().U8(2).Val(row.slot));
    EXPECT_EQ(s_->m_variables->Get(4), row.box ? 5 : 40);
    EXPECT_EQ(s_->m_flags->TestBit(9), row.box == nullptr);
    if (row.box) {
      ASSERT_EQ(Boxes().size(), ++boxes);
      EXPECT_EQ(Boxes().back(), engine::Sjis(row.box));
    }
  }
  // Another slot writes nothing.
  Put(saved);
  Op(Operands().U8(1).Val(30).Val(-1));
  EXPECT_EQ(File(), saved);
}

TEST_F(SlotCommandsTest, CopiesQueriesAndTimes) {
  Bytes flags(256, 0);
  flags[0] = 0x05;  // flags 0 and 2
  flags[255] = 0x80;  // flag 2047
  std::vector<int32_t> vars(2048, 0);
  vars[0] = 100;
  vars[1] = 101;
  vars[2047] = 7;
  const Bytes block = fixtures::SlotBlock({2004, 3, 0, 15, 12, 9, 30, 0}, {}, flags, vars);
  const Bytes older = fixtures::SlotBlock({2003, 3, 0, 15, 12, 9, 30, 0}, {}, Bytes(256, 0), std::vector<int32_t>(2048, 0));
  Put(fixtures::ContainerFile({{5, block}, {28, older}}));

  // k 0 into flags, stopping at the store's end.
  Op(Operands().U8(3).U8(0).Val(2045).Val(5).Val(0).Val(5).Val(0));
  EXPECT_TRUE(s_->m_flags->TestBit(2045));
  EXPECT_FALSE(s_->m_flags->TestBit(2046));
  EXPECT_TRUE(s_->m_flags->TestBit(2047));
  // k 0 into variables as 0 or 1.
  Op(Operands().U8(3).U8(0).Val(10).Val(5).Val(0).Val(3).Val(1));
  EXPECT_EQ(s_->m_variables->Get(10), 1);
  EXPECT_EQ(s_->m_variables->Get(11), 0);
  EXPECT_EQ(s_->m_variables->Get(12), 1);
  // k 1 variables, stopping at the slot's end.
  Op(Operands().U8(3).U8(1).Val(20).Val(5).Val(2046).Val(5));
  EXPECT_EQ(s_->m_variables->Get(20), 0);
  EXPECT_EQ(s_->m_variables->Get(21), 7);
  EXPECT_EQ(s_->m_variables->Get(22), 0);
  Op(Operands().U8(3).U8(1).Val(2047).Val(5).Val(0).Val(5));
  EXPECT_EQ(s_->m_variables->Get(2047), 100);
  // k 2 from slot 28 with count 5: two values (slots 28 and 29).
  s_->m_variables->Set(32, -9);
  Op(Operands().U8(3).U8(2).Val(30).Val(28).Val(5).Val(1));
  EXPECT_EQ(s_->m_variables->Get(30), 1);
  EXPECT_EQ(s_->m_variables->Get(31), 0);
  EXPECT_EQ(s_->m_variables->Get(32), -9);
  // k 3 the newest slot.
  Op(Operands().U8(3).U8(3).Val(40));
  EXPECT_EQ(s_->m_variables->Get(40), 5);
  // 4: the slot's time; -1 the headless clock; an unused slot leaves them.
  Op(Operands().U8(4).Val(5).Val(50).Val(51).Val(52).Val(53).Val(54).Val(55));
  const int32_t want[] = {2004, 3, 15, 12, 9, 30};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s_->m_variables->Get(50 + i), want[i]);
  Op(Operands().U8(4).Val(-1).Val(60).Val(61).Val(62).Val(63).Val(64).Val(65));
  const int32_t now[] = {2000, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s_->m_variables->Get(60 + i), now[i]);
  Op(Operands().U8(4).Val(6).Val(50).Val(51).Val(52).Val(53).Val(54).Val(55));
  EXPECT_EQ(s_->m_variables->Get(50), 2004);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace dorva::testing
