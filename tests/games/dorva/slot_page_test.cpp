// DORVA's image pages on the real container through its slot store, on a
// test sheet driven by control id: the buttons, the time line and caption,
// the load page's enabled slots, a save from page 2 into slot 24 leaving
// the sheet open, a load ending with 10 and a damaged slot keeping it
// open; the store's directory, thumbnail and messages; the time lines.
#include <gtest/gtest.h>

#include "container_host.h"
#include "engine/text_helpers.h"
#include "fixtures/container_writer.h"
#include "fixtures/faulty_file_ops.h"
#include "fixtures/temp_folder.h"
#include "games/dorva/screens/container_slot_store.h"
#include "games/dorva/screens/slot_page.h"
#include "platform/files.h"
#include "platform/ui/property_sheet.h"
#include "tests/platform/ui_fixture.h"

namespace dorva::testing {
namespace {

using fixtures::Bytes;
using plat::ui::Driver;
using plat::ui::Modal;
using plat::ui::testing::J;
using Page = CContainerSlotPage;

// Builds the 256-byte flag map of a slot, 2048 flags with the lowest bit first: flag 6 goes to
// byte 6 / 8 = 0 as 1 << 6 = 0x40. The index is not checked, so a flag must stay below 2048.
Bytes Flags(std::vector<uint32_t> on) {
  Bytes b(256, 0);
  for (uint32_t f : on) b[f / 8] |= static_cast<uint8_t>(1u << (f % 8));
  return b;
}

// The third time field is the weekday, which the line leaves out along with the seconds. Language
// 0 writes full-width digits without padding, except in the year; languages 1 and 2 write
// half-width ones, the month padded with a space and the minute with a zero, so minute 9 becomes
// "09". A null time gives the dashes in either form.
TEST(SlotTimeLine, TheLanguagesAndAnUnusedSlot) {
  const plat::SystemTime t{2005, 3, 2, 15, 12, 9, 30, 0};
  const plat::SystemTime late{1999, 12, 5, 31, 23, 59, 0, 0};
  struct Row {
    const plat::SystemTime* time;
    uint32_t language;
    const char* want;
  } rows[] = {
      {&t, 0, "作成日　2005年 ３月 １５日　１２時 ９分"},
      {&t, 1, "作成日　2005年  3月 15日　12時 09分"},
      {&late, 0, "作成日　1999年 １２月 ３１日　２３時 ５９分"},
      {&late, 2, "作成日　1999年 12月 31日　23時 59分"},
      {nullptr, 0, "作成日　----年 --月 --日　--時 --分"},
      {nullptr, 1, "作成日　----年 --月 --日　--時 --分"},
  };
  for (const Row& row : rows) EXPECT_EQ(SlotTimeLine(row.time, row.language), J(row.want)) << row.want;
}

class SlotPageTest : public plat::ui::testing::UiFixture {
 protected:
  // The store is handed a callback instead of the pixels, and reads pixels_ when the callback
  // runs. That is why the constructor body can still fill the buffer after store_ is built.
  SlotPageTest()
      : script_(folder_.path(), plat::PosixFileOps()),
        store_(script_.Container(), script_, [this] { return pixels_; }) {
    pixels_.resize(kSlotPixelBytes);
    // i * 5 alone repeats every 256 bytes; i / 480 adds one more after each 480 bytes, so a
    // picture copied from the wrong offset is unlikely to compare equal. Byte 480 is 2400 + 1, cut
    // to 97.
    for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = static_cast<uint8_t>(i * 5 + i / 480);
  }
  std::unique_ptr<Page> MakePage(uint8_t mode, int32_t index) {
    return std::make_unique<Page>(engine::SheetObjects{}, store_, mode, index);
  }
  // Drives the sheet from `h` while it is shown and hands back the code it ended with. The handler
  // has to end the sheet itself, by a load that succeeds or by Cancel.
  int32_t Run(plat::ui::PropertySheet& sheet, const std::function<void(Driver&)>& h) {
    return RunWith(sheet, h, Modal::Kind::kSheet);
  }
  std::filesystem::path Path() const { return folder_ / "DORVA.SAV"; }
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(Path(), b);
    return b;
  }
  void Put(const Bytes& b) { ASSERT_TRUE(plat::WriteWholeFile(Path(), b.data(), b.size())); }

  // The declaration order counts: script_ needs the folder's path and store_ needs script_'s
  // container, and members are built from top to bottom.
  fixtures::TempFolder folder_{"dorva_pages"};
  ContainerHost script_;
  Bytes pixels_;
  CContainerSlotStore store_;
};

// Pages count from 0 with ten slots each, so page 2 holds slots 20 to 29 and its button 4 is slot
// 24. The captions count from 1, hence 21 to 30.
TEST_F(SlotPageTest, SaveFromPageTwoIntoSlotTwentyFour) {
  std::unique_ptr<Page> save = MakePage(Page::kSave, 2);
  plat::ui::PropertySheet sheet("sheet");
  sheet.AddPage(save.get());
  std::vector<std::string> captions;
  script_.m_variables->Set(7, 70);
  Run(sheet, [&](Driver& drv) {
    for (int i = 0; i < 10; ++i) captions.push_back(sheet.GetItemText(Page::kIdFirstSlot + i));
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 4));
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    EXPECT_FALSE(drv.Ended()) << "a save leaves the sheet open";
    EXPECT_NE(save->m_offsets[24], 0u) << "the list is read anew";
    // A save page enables its empty slots too, unlike the load page below.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(sheet.GetControl(Page::kIdFirstSlot + i)->IsEnabled());
    drv.Click(plat::ui::kIdCancel);
  });
  ASSERT_EQ(captions.size(), 10u);
  EXPECT_EQ(captions.front(), J("データ21"));
  EXPECT_EQ(captions.back(), J("データ30"));
  ASSERT_TRUE(CContainerSlots(script_.Container()).IsSlotUsed(24));
  std::vector<uint8_t> block;
  ASSERT_EQ(script_.Container().ReadBlock(24, block), BlockRead::kRead);
  // The pixels are the 57600 bytes from 56 to 57656 in the block, and must be those the callback
  // gave.
  EXPECT_EQ(Bytes(block.begin() + 56, block.begin() + 57656), pixels_);
  EXPECT_EQ(block.size(), 66172u);
}

TEST_F(SlotPageTest, LoadPageTimeLineCaptionAndTheLoads) {
  const fixtures::SlotTable table{8, {{1, Bytes{'M', 'o', 'r', 'n'}}, {2, Bytes(8, 'x')}}};
  std::vector<int32_t> vars(2048, 0);
  vars[3] = 333;
  const Bytes good = fixtures::SlotBlock({2005, 3, 2, 15, 12, 9, 30, 0}, pixels_, Flags({6}), vars, {table});
  const Bytes other = fixtures::SlotBlock({2004, 1, 0, 1, 1, 1, 1, 0}, {}, Flags({}), std::vector<int32_t>(2048, 0));
  // Slots 21 and 23 are buttons 1 and 3 of page 2; button 2 stays without an entry.
  Bytes file = fixtures::ContainerFile({{21, good}, {23, other}});
  // Slot 20's entry lies past the file: that slot alone is free.
  fixtures::PutU32(file, 4 * 20, static_cast<uint32_t>(file.size() + 10));
  Put(file);
  std::unique_ptr<Page> load = MakePage(Page::kLoad, 2);
  plat::ui::PropertySheet sheet("sheet");
  sheet.AddPage(load.get());
  std::string time_line, info, free_line;
  const int32_t result = Run(sheet, [&](Driver& drv) {
    EXPECT_TRUE(sheet.GetControl(Page::kIdFirstSlot + 1)->IsEnabled());
    EXPECT_TRUE(sheet.GetControl(Page::kIdFirstSlot + 3)->IsEnabled());
    // Slot 20 has a non-zero directory entry, so a test for zero alone would wrongly enable this
    // button.
    EXPECT_FALSE(sheet.GetControl(Page::kIdFirstSlot + 0)->IsEnabled()) << "the entry past the file";
    EXPECT_FALSE(sheet.GetControl(Page::kIdFirstSlot + 2)->IsEnabled());
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 1));
    time_line = load->ThumbnailText();
    info = sheet.GetItemText(Page::kIdInfoLine);
    // The double click loads the slot picked before it and ends the sheet, so this handler needs
    // neither OK nor Cancel.
    drv.DoubleClick(Page::kIdThumbnail);
  });
  EXPECT_EQ(result, 10);
  EXPECT_EQ(time_line, J("作成日　2005年 ３月 １５日　１２時 ９分"));
  EXPECT_NE(info.find("Morn"), std::string::npos) << info;
  EXPECT_TRUE(script_.m_flags->TestBit(6));
  EXPECT_EQ(script_.m_variables->Get(3), 333);

  // A damaged slot: the sheet stays open, nothing applied.
  Bytes damaged = fixtures::ContainerFile({{21, good}, {23, other}});
  // Slot 21's block is the first in the file and so starts at 132; its tables begin 57656 bytes
  // further on, at 57788.
  fixtures::PutU16(damaged, 132 + 57656, 9);  // the first table claims more than the block
  Put(damaged);
  // The good block holds 333 here, so a 1 left after the failure shows that the variables were not
  // touched.
  script_.m_variables->Set(3, 1);
  std::unique_ptr<Page> again = MakePage(Page::kLoad, 2);
  plat::ui::PropertySheet sheet2("sheet");
  sheet2.AddPage(again.get());
  bool open = false;
  Run(sheet2, [&](Driver& drv) {
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 1));
    drv.Click(plat::ui::kIdOk);
    // Read before Cancel, which ends the sheet whatever the load did.
    open = !drv.Ended();
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_TRUE(open) << "a failed load keeps the sheet open";
  EXPECT_EQ(script_.m_variables->Get(3), 1);
}

// The container lives in the file operations' memory, so a write can be made to fail and the file
// compared afterwards. The two blocks differ in their seconds, 5 and 6, which tells their
// directory entries apart.
TEST(ContainerSlotStore, DirectoryThumbnailAndMessages) {
  fixtures::HeadlessEngine engine;
  const std::filesystem::path folder = "/saves";
  Bytes pixels(kSlotPixelBytes, 0x42);
  const Bytes with = fixtures::SlotBlock({2001, 1, 0, 2, 3, 4, 5, 0}, pixels, Flags({}), std::vector<int32_t>(2048, 0));
  const Bytes without = fixtures::SlotBlock({2001, 1, 0, 2, 3, 4, 6, 0}, {}, Flags({}), std::vector<int32_t>(2048, 0));
  const Bytes old = fixtures::ContainerFile({{0, with}, {1, without}});
  fixtures::FaultyFileOps ops;
  ops.Put(folder / "DORVA.SAV", old);
  ContainerHost s(folder, ops);
  CContainerSlotStore store(s.Container(), s, [] { return std::vector<uint8_t>{}; });
  std::vector<uint32_t> offsets;
  std::vector<plat::SystemTime> times;
  std::vector<std::array<uint8_t, 160>> infos;
  store.ReadDirectory(offsets, times, infos);
  ASSERT_EQ(offsets.size(), 30u);
  EXPECT_EQ(offsets[0], 132u);
  // Blocks lie back to back, so slot 1 starts where slot 0's block ends.
  EXPECT_EQ(offsets[1], 132u + with.size());
  EXPECT_EQ(times[1].second, 6);
  EXPECT_EQ(offsets[2], 0u);
  std::vector<uint8_t> dib;
  ASSERT_TRUE(store.LoadThumbnail(0, offsets[0], dib));
  // The thumbnail is the block without its first 16 bytes: 40 bytes of header, then the 57600 of
  // pixels.
  EXPECT_EQ(dib, Bytes(with.begin() + 16, with.begin() + 57656));
  EXPECT_FALSE(store.LoadThumbnail(1, offsets[1], dib)) << "a slot saved without a thumbnail";
  // dib still held slot 0's picture before this call; a failed load must empty it, or the page
  // could show another slot's image.
  EXPECT_TRUE(dib.empty());

  // The disk is full at the first write. The save must then report failure, leave the old
  // container byte for byte and take its temporary file away.
  ops.FailAt(fixtures::FaultyFileOps::Call::kWrite, 1, fixtures::FaultyFileOps::Fault::kEnospc);
  EXPECT_FALSE(store.SaveSlot(5));
  EXPECT_EQ(ops.Get(folder / "DORVA.SAV"), old);
  EXPECT_FALSE(ops.Has(folder / "SAVE.TMP"));
  ASSERT_EQ(engine.Boxes().size(), 1u);
  EXPECT_EQ(engine.Boxes()[0], engine::Sjis("セーブに失敗しました。"));
  // Slot 7 was never saved. The store answers with the read-failure message, where opcode 239 has
  // a separate one for an unused slot.
  EXPECT_FALSE(store.LoadSlot(7));
  ASSERT_EQ(engine.Boxes().size(), 2u);
  EXPECT_EQ(engine.Boxes()[1], engine::Sjis("セーブデータの読み込みに失敗しました。"));
}

}  // namespace
}  // namespace dorva::testing
