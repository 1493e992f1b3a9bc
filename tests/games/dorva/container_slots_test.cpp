// DORVA's save slots in "DORVA.SAV": the blocks a slot save writes against
// blocks built field by field, the loads (whole or nothing), the queries,
// the slot list with its captions, and a failed write on the fault layer.
#include <gtest/gtest.h>

#include "container_host.h"
#include "fixtures/container_writer.h"
#include "fixtures/faulty_file_ops.h"
#include "fixtures/temp_folder.h"
#include "games/dorva/screens/container_slot_store.h"
#include "games/dorva/script/container_slots.h"
#include "platform/files.h"

namespace dorva::testing {
namespace {

using fixtures::Bytes;
using fixtures::ContainerFile;
using fixtures::FlagRecord;
using fixtures::SlotTable;
using fixtures::VariableRecord;

using Time = std::array<uint16_t, 8>;

// The eight words stand in the order a slot's block stores them, the day of the week before the
// day: Saturday, 1 January 2000 is {2000, 1, 6, 1, 0, 0, 0, 0}.
Time Fields(const plat::SystemTime& t) {
  return {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

// A thumbnail pattern: every pixel's bytes from its place.
Bytes Pixels() {
  Bytes p(kSlotPixelBytes);
  // A row is 480 bytes, and 480 * 7 alone moves the pattern by 32 modulo 256, which would repeat
  // after 8 rows. Adding the row number makes the step 33, so all 120 rows begin with different
  // bytes and a misplaced row shows.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 480);
  return p;
}

// The flag bytes of a 2048-flag store with `on` set.
Bytes FlagBytes(const std::vector<uint32_t>& on, size_t count = 2048) {
  Bytes b(count / 8, 0);
  // Low bit first: flag 5 is 0x20 in byte 0, flag 2047 is 0x80 in byte 255. A flag beyond the
  // count makes at() throw instead of writing outside the bytes.
  for (uint32_t f : on) b.at(f / 8) |= static_cast<uint8_t>(1u << (f % 8));
  return b;
}

std::vector<int32_t> Variables(const std::vector<std::pair<size_t, int32_t>>& set, size_t count = 2048) {
  std::vector<int32_t> v(count, 0);
  for (auto [i, x] : set) v.at(i) = x;
  return v;
}

class ContainerSlotsTest : public ::testing::Test {
 protected:
  std::unique_ptr<ContainerHost> Run() {
    return std::make_unique<ContainerHost>(folder_.path(), plat::PosixFileOps());
  }
  std::filesystem::path Path() const { return folder_ / "DORVA.SAV"; }
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(Path(), b);
    return b;
  }
  void Put(const Bytes& b) { ASSERT_TRUE(plat::WriteWholeFile(Path(), b.data(), b.size())); }
  plat::SystemTime Now() { return engine_.platform()->LocalTime(); }

  fixtures::HeadlessEngine engine_;
  fixtures::TempFolder folder_{"dorva_slots"};
};

TEST_F(ContainerSlotsTest, SlotTwelveIntoAnEmptyContainer) {
  auto s = Run();
  s->m_flags->SetBit(5, 1);
  s->m_flags->SetBit(2047, 1);
  s->m_variables->Set(0, -3);
  s->m_variables->Set(2047, 77);
  const CContainerSlots slots(s->Container());
  ASSERT_TRUE(slots.SaveSlot(*s, 12, Now(), Pixels()));
  const Bytes block = fixtures::SlotBlock(Fields(Now()), Pixels(), FlagBytes({5, 2047}),
                                          Variables({{0, -3}, {2047, 77}}));
  // 16 bytes of time, 57600 of pixels, 40 more, five empty tables of 4 bytes, 256 of flags, 8192
  // of variables and 48 at the end.
  ASSERT_EQ(block.size(), 66172u);
  EXPECT_EQ(File(), ContainerFile({{12, block}}));
  EXPECT_EQ(fixtures::U32At(File(), 4 * 12), 132u);
  // The headless clock.
  EXPECT_EQ(Fields(Now()), (Time{2000, 1, 6, 1, 0, 0, 0, 0}));
  // No thumbnail: 57640 zeros.
  ASSERT_TRUE(slots.SaveSlot(*s, 12, Now(), {}));
  EXPECT_EQ(File(), ContainerFile({{12, fixtures::SlotBlock(Fields(Now()), {}, FlagBytes({5, 2047}),
                                                            Variables({{0, -3}, {2047, 77}}))}}));
  // Another slot writes nothing.
  EXPECT_FALSE(slots.SaveSlot(*s, 30, Now(), {}));
  EXPECT_FALSE(slots.SaveSlot(*s, -1, Now(), {}));
}

TEST_F(ContainerSlotsTest, SlotThreeBetweenOneAndFiveKeepsTheOthers) {
  const Bytes one = fixtures::SlotBlock({1999, 12, 5, 31, 23, 59, 58, 0}, {}, FlagBytes({1}), Variables({{1, 1}}));
  const Bytes five = fixtures::SlotBlock({2001, 2, 1, 3, 4, 5, 6, 7}, Pixels(), FlagBytes({}), Variables({{9, 5}}));
  const Bytes flags = FlagRecord(100, {3}), variables = VariableRecord(4, {1, 2, 3, 4});
  const Bytes marks = fixtures::ReadMarkBlock({0x28, 0x00});
  Put(ContainerFile({{1, one}, {5, five}, {30, flags}, {31, variables}, {32, marks}}));
  auto s = Run();
  s->m_variables->Set(3, 33);
  const CContainerSlots slots(s->Container());
  // Before op 165 the read marks stay as they are.
  ASSERT_TRUE(slots.SaveSlot(*s, 3, Now(), {}));
  const Bytes three = fixtures::SlotBlock(Fields(Now()), {}, FlagBytes({}), Variables({{3, 33}}));
  EXPECT_EQ(File(), ContainerFile({{1, one}, {3, three}, {5, five}, {30, flags}, {31, variables}, {32, marks}}));
  // With the marks in use, entry 32 is their block now.
  s->m_globalFlags->Resize(64);
  s->m_globalFlags->SetBit(0, 1);
  s->m_globalFlagsReady = 1;
  ASSERT_TRUE(slots.SaveSlot(*s, 3, Now(), {}));
  // 0x81 is flag 0 set, and 0x20 0x3F the 63 clear flags after it, which makes up the 64 of the
  // resized store.
  EXPECT_EQ(File(), ContainerFile({{1, one}, {3, three}, {5, five}, {30, flags}, {31, variables},
                                   {32, fixtures::ReadMarkBlock({0x81, 0x20, 0x3F})}}));
}

// An unused slot gives kUnused and a damaged block kFailed, and both must leave the context as it
// was. A block can be broken as late as its last byte, so flags and variables may not change for
// good until the whole of it is known to be there.
TEST_F(ContainerSlotsTest, LoadsAreWholeOrNothing) {
  auto s = Run();
  const CContainerSlots slots(s->Container());
  s->m_flags->SetBit(7, 1);
  s->m_variables->Set(10, 1234);
  ASSERT_TRUE(slots.SaveSlot(*s, 3, Now(), {}));
  const Bytes good = File();
  const uint32_t at = fixtures::U32At(good, 4 * 3);

  struct Row {
    const char* name;
    std::function<Bytes()> file;
    int32_t slot;
    SlotLoad want;
  } rows[] = {
      {"the saved slot", [&] { return good; }, 3, SlotLoad::kLoaded},
      {"an unused slot", [&] { return good; }, 4, SlotLoad::kUnused},
      {"above the slots", [&] { return good; }, 30, SlotLoad::kUnused},
      {"cut one byte short of the tables", [&] { return Bytes(good.begin(), good.begin() + at + 57655); }, 3,
       SlotLoad::kFailed},
      {"cut inside the reserved bytes", [&] { return Bytes(good.end() - good.size(), good.end() - 1); }, 3,
       SlotLoad::kFailed},
      {"a first table claiming more than the block",
       [&] {
         Bytes b = good;
         // The first table starts 57656 bytes into the block, which leaves 8516 to the block's
         // end. A table with 3 and 4000 in its header needs more than that.
         fixtures::PutU16(b, at + 57656, 3);
         fixtures::PutU16(b, at + 57658, 4000);
         return b;
       },
       3, SlotLoad::kFailed},
      {"an entry past the file",
       [&] {
         Bytes b = good;
         fixtures::PutU32(b, 4 * 3, static_cast<uint32_t>(b.size() + 1));
         return b;
       },
       3, SlotLoad::kFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Put(row.file());
    // These are the opposite of what the slot holds. A load must turn over all three, also
    // clearing flag 8, which was not set when the slot was saved; a load that gave up halfway
    // would leave a mix.
    s->m_flags->SetBit(7, 0);
    s->m_flags->SetBit(8, 1);
    s->m_variables->Set(10, -1);
    EXPECT_EQ(slots.LoadSlot(*s, row.slot), row.want);
    const bool loaded = row.want == SlotLoad::kLoaded;
    EXPECT_EQ(s->m_flags->TestBit(7), loaded);
    EXPECT_EQ(s->m_flags->TestBit(8), !loaded);
    EXPECT_EQ(s->m_variables->Get(10), loaded ? 1234 : -1);
  }
}

// The context is made before there is a container, and the file is then replaced under it, so the
// answers have to come from the file as it is at each call.
TEST_F(ContainerSlotsTest, QueriesAndTheSlotList) {
  auto s = Run();
  const CContainerSlots slots(s->Container());
  // The sheet's first slot comes from the image pages' store over them.
  CContainerSlotStore store(s->Container(), *s, {});
  EXPECT_EQ(slots.FindNewestSlot(), -1);
  EXPECT_EQ(store.InitialSlot(false), -1);
  EXPECT_EQ(slots.GetSlotOffset(0, 1), 0u);
  EXPECT_FALSE(slots.IsSlotUsed(0));

  // Slot 2 with a first table of two records (w 8), slot 7 the newest by
  // its time of day, slot 9 older by date.
  const SlotTable captions{8, {{1, fixtures::Bytes{'F', 'i', 'r', 's', 't'}}, {2, Bytes(8, 'x')}}};
  const Bytes two = fixtures::SlotBlock({2005, 3, 0, 4, 10, 9, 0, 0}, {}, FlagBytes({4}), Variables({{2, 22}}),
                                        {captions});
  const Bytes seven = fixtures::SlotBlock({2005, 3, 0, 4, 10, 9, 1, 0}, {}, FlagBytes({}), Variables({}));
  // Its hour is later than that of slots 2 and 7, but February comes before March: the date has to
  // be compared ahead of the time.
  const Bytes nine = fixtures::SlotBlock({2005, 2, 0, 28, 23, 0, 0, 0}, {}, FlagBytes({}), Variables({}));
  Put(ContainerFile({{2, two}, {7, seven}, {9, nine}}));
  EXPECT_EQ(slots.FindNewestSlot(), 7);
  EXPECT_EQ(store.InitialSlot(false), 7);
  EXPECT_EQ(store.InitialSlot(true), 0) << "the first unused slot";
  EXPECT_TRUE(slots.IsSlotUsed(2));
  EXPECT_FALSE(slots.IsSlotUsed(3));
  EXPECT_FALSE(slots.IsSlotUsed(30));
  const uint32_t at = 132;
  EXPECT_EQ(slots.GetSlotOffset(2, 1), at);
  EXPECT_EQ(slots.GetSlotOffset(2, 2), at);
  EXPECT_EQ(slots.GetSlotOffset(2, 4), at + 16);
  EXPECT_EQ(slots.GetSlotOffset(2, 5), at + 57656);
  // The first table is a 4-byte header and two records of 10 bytes, a 2-byte number and 8 of text;
  // the four empty tables behind it take 4 bytes each. The offset thus depends on what the tables
  // hold. Part 7 then lies past the 256 flag bytes, whose size the caller passes.
  EXPECT_EQ(slots.GetSlotOffset(2, 6), at + 57656 + 4 + 2 * 10 + 16);
  EXPECT_EQ(slots.GetSlotOffset(2, 7, 256), at + 57656 + 4 + 2 * 10 + 16 + 256);
  EXPECT_EQ(slots.GetSlotOffset(2, 3), 0u);
  EXPECT_EQ(slots.GetSlotOffset(3, 1), 0u);
  plat::SystemTime t;
  ASSERT_TRUE(slots.ReadSlotTime(9, t));
  EXPECT_EQ(Fields(t), (Time{2005, 2, 0, 28, 23, 0, 0, 0}));
  EXPECT_FALSE(slots.ReadSlotTime(3, t));

  std::vector<SlotLine> list = slots.ReadSlotList();
  ASSERT_EQ(list.size(), 30u);
  EXPECT_TRUE(list[2].used);
  // The caption is the text of the first table's first record, without what fills it up to the
  // width of 8. Slot 7 has no records, so it is used but has an empty caption.
  EXPECT_EQ(list[2].caption, "First");
  EXPECT_TRUE(list[7].used);
  EXPECT_EQ(list[7].caption, "");
  EXPECT_FALSE(list[3].used);

  // The block with tables loads its flags and variables.
  ASSERT_EQ(slots.LoadSlot(*s, 2), SlotLoad::kLoaded);
  EXPECT_TRUE(s->m_flags->TestBit(4));
  EXPECT_EQ(s->m_variables->Get(2), 22);

  // An entry past the file is that slot free; the others stay.
  Bytes file = File();
  // The offset itself lies inside the file, but just 100 bytes follow it, fewer than the time and
  // pixels of a slot take, so no whole block can be there.
  fixtures::PutU32(file, 4 * 29, static_cast<uint32_t>(file.size() - 100));
  Put(file);
  list = slots.ReadSlotList();
  EXPECT_FALSE(list[29].used);
  EXPECT_TRUE(list[2].used);
  EXPECT_TRUE(list[9].used);
  EXPECT_EQ(slots.FindNewestSlot(), 7);
}

// The text ends at a 0, at the given width or at 80 bytes, whichever comes first. A double-byte
// character that does not fit whole is dropped with its lead byte, since half of it would garble
// the caption.
TEST(SlotCaption, CutAtWidthZeroOrEightyBytesNeverInsideACharacter) {
  struct Row {
    const char* name;
    Bytes text;
    std::string want;
  };
  // The lead byte becomes the 80th byte and its partner the 81st. A plain cut at 80 would keep
  // half the character, so 79 bytes are expected.
  Bytes long_text(79, 'a');
  long_text.push_back(0x82);  // a double-byte character across byte 80
  long_text.push_back(0xA0);
  long_text.resize(100, 'b');
  Bytes ascii(100, 'c');
  const Row rows[] = {
      {"100 bytes cut before a double-byte character", long_text, std::string(79, 'a')},
      {"100 single bytes cut at 80", ascii, std::string(80, 'c')},
      {"a 0 ends it", Bytes{'a', 'b', 0, 'c'}, "ab"},
      {"a lead byte at the width's end", Bytes{'a', 0x88}, "a"},
      {"whole characters kept", Bytes{0x88, 0x9F, 'z'}, "\x88\x9Fz"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SlotCaption(row.text.data(), row.text.size()), row.want);
  }
}

// The new container is written to SAVE.TMP, flushed and renamed over the old one, so a failure at
// one of these three calls comes before the old bytes are replaced. The folder's flush is not
// among them: it follows the rename, when the new bytes are already in place.
TEST(ContainerSlotsFaults, AFailedWriteKeepsTheOldContainer) {
  fixtures::HeadlessEngine engine;
  const std::filesystem::path folder = "/saves";
  const Bytes old = ContainerFile({{1, fixtures::SlotBlock({1999, 1, 0, 1, 0, 0, 0, 0}, {}, FlagBytes({}),
                                                           Variables({}))}});
  for (auto call : {fixtures::FaultyFileOps::Call::kWrite, fixtures::FaultyFileOps::Call::kRename,
                    fixtures::FaultyFileOps::Call::kFsync}) {
    fixtures::FaultyFileOps ops;
    ops.Put(folder / "DORVA.SAV", old);
    ops.FailAt(call, 1, fixtures::FaultyFileOps::Fault::kEio);
    ContainerHost s(folder, ops);
    const CContainerSlots slots(s.Container());
    EXPECT_FALSE(slots.SaveSlot(s, 4, engine.platform()->LocalTime(), {}));
    EXPECT_EQ(ops.Get(folder / "DORVA.SAV"), old);
    EXPECT_FALSE(ops.Has(folder / "SAVE.TMP"));
  }
}

}  // namespace
}  // namespace dorva::testing
