// The image save/load page over a store of the offset-header layout, on a
// test sheet of its own: a thumbnail saved into a record comes back byte
// for byte, the load applies the record and ends the sheet with 10, and a
// thumbnail cut by the file's end leaves its slot empty on the page.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/byte_order.h"
#include "platform/ui/property_sheet.h"
#include "screens/save_load_sheet.h"
#include "screens/save_slot_store.h"
#include "tests/platform/ui_fixture.h"

namespace engine::testing {
namespace {

using plat::ui::Driver;
using plat::ui::Modal;
using Page = CPPSaveLoadImg;

// A slot's index is the page index times 9 plus the button's place: button 4 on page 1 is slot 13.
constexpr int32_t kSlotsPerPage = 9;
constexpr int32_t kImageTemplate = 183;

// Every open of the file reaches the same bytes.
class SharedBackend final : public SaveFileBackend {
 public:
  // The store owns the wrapper it is given for an open, while the bytes stay in the fixture's
  // `file_`. They therefore outlive each open, and the tests can read or cut them directly.
  explicit SharedBackend(MemorySaveBackend& b) : b_(b) {}
  bool ReadAt(uint64_t at, void* out, size_t n) override { return b_.ReadAt(at, out, n); }
  bool WriteAt(uint64_t at, const void* data, size_t n) override { return b_.WriteAt(at, data, n); }
  uint64_t Length() override { return b_.Length(); }
  bool Flush() override { return b_.Flush(); }

 private:
  MemorySaveBackend& b_;
};

// Supplies what a save writes and keeps what a load hands back. Time, info and body are the same
// on each call, so the tests can compare a loaded record with the values asked for again.
class TestState final : public ISlotStateSource {
 public:
  plat::SystemTime Now() override { return {2001, 2, 5, 3, 4, 5, 6, 7}; }
  std::array<uint8_t, 160> Info() override {
    std::array<uint8_t, 160> i{};
    i[0] = 'A';
    return i;
  }
  std::vector<uint8_t> ThumbnailPixels() override { return pixels; }
  std::vector<uint8_t> Body() override { return body; }
  size_t BodySize() override { return body.size(); }
  void Apply(const std::array<uint8_t, 160>& info, const std::vector<uint8_t>& b) override {
    applied_info = info;
    applied = b;
  }
  void SaveFailed() override { ++save_failures; }
  void LoadFailed() override { ++load_failures; }

  std::vector<uint8_t> pixels, body{1, 2, 3, 4, 5, 6, 7, 8};
  std::array<uint8_t, 160> applied_info{};
  std::vector<uint8_t> applied;
  int save_failures = 0, load_failures = 0;
};

class ImagePageTest : public plat::ui::testing::UiFixture {
 protected:
  ImagePageTest() : store_([this](SaveFileOpen) { return std::make_unique<SharedBackend>(file_); }, {}, state_) {
    // The file starts as a header of zeros, which the store reads as no slot used.
    file_.bytes.assign(store_.layout().HeaderBytes(), 0);
    state_.pixels.resize(160 * 120 * 3);
    // 480 is the length of one row, 160 x 3 bytes. Adding the row number makes each row start 33
    // higher than the one before, modulo 256, so no two of the 120 rows are alike and a misplaced
    // row would show.
    for (size_t i = 0; i < state_.pixels.size(); ++i) state_.pixels[i] = static_cast<uint8_t>(i * 7 + i / 480);
  }
  std::unique_ptr<Page> MakePage(uint8_t mode, int32_t index) {
    return std::make_unique<Page>(SheetObjects{}, store_, Page::MakeTemplate(kImageTemplate), mode, index,
                                  kSlotsPerPage, kSlotsPerPage);
  }
  int32_t Run(plat::ui::PropertySheet& sheet, const std::function<void(Driver&)>& h) {
    return RunWith(sheet, h, Modal::Kind::kSheet);
  }
  // The directory lies at the start of the file, with one little-endian 32-bit file offset for
  // each slot, four bytes apart.
  uint32_t Entry(int32_t slot) const { return plat::GetLe32(&file_.bytes[4 * static_cast<size_t>(slot)]); }

  MemorySaveBackend file_;
  // `file_` and `state_` stand before `store_` because members are built in the order of
  // declaration, and the constructor uses the store to size the file.
  TestState state_;
  CLayoutSlotStore store_;
};

TEST_F(ImagePageTest, AThumbnailRoundTripsThroughARecordAndTheLoadEndsTheSheetWithTen) {
  // The load page too is made while the file is still empty, so it has to read the directory
  // later, when its sheet runs.
  std::unique_ptr<Page> save = MakePage(Page::kSave, 1), load = MakePage(Page::kLoad, 1);
  EXPECT_EQ(store_.FindNewestSlot(), -1);
  EXPECT_EQ(store_.InitialSlot(true), 0);
  {
    plat::ui::PropertySheet sheet("sheet");
    sheet.AddPage(save.get());
    std::string caption;
    Run(sheet, [&](Driver& drv) {
      caption = sheet.GetItemText(Page::kIdFirstSlot + 4);
      ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 4));
      ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
      EXPECT_FALSE(drv.Ended()) << "a save leaves the sheet open";
      drv.Click(plat::ui::kIdCancel);
    });
    // Captions count from one: slot 13 is shown as 14.
    EXPECT_EQ(caption, plat::ui::testing::J("データ14"));
  }
  const uint32_t at = Entry(13);
  // A record has 16 bytes of its own, the picture's 40-byte header with 57600 bytes of pixels, 160
  // of info and 8 of body, 57824 in all. Its place follows from the slot number: 116 + 13 x 57824
  // = 751828, though no earlier slot has been saved.
  ASSERT_EQ(at, 116u + 13u * (16 + 57640 + 160 + 8));
  // The store's slot queries, as the sheets' first selection asks them.
  EXPECT_TRUE(store_.IsSlotUsed(13));
  EXPECT_FALSE(store_.IsSlotUsed(12));
  // A negative slot is a valid question and counts as unused.
  EXPECT_FALSE(store_.IsSlotUsed(-1));
  EXPECT_EQ(store_.FindNewestSlot(), 13);
  EXPECT_EQ(store_.InitialSlot(false), 13);
  ASSERT_EQ(file_.bytes.size(), at + 16 + 57640 + 160 + 8);
  const auto bmi = ThumbnailBitmapHeader(160, 120);
  std::vector<uint8_t> dib(bmi.begin(), bmi.end());
  dib.insert(dib.end(), state_.pixels.begin(), state_.pixels.end());
  EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file_.bytes.begin() + at + 16));
  // The height field lies 8 bytes into the bitmap header, after its size and width. A negative
  // height means that the rows run from top to bottom.
  EXPECT_EQ(plat::GetLe32(&file_.bytes[at + 16 + 8]), static_cast<uint32_t>(-120));

  plat::ui::PropertySheet sheet("sheet");
  sheet.AddPage(load.get());
  std::vector<uint8_t> shown;
  std::string text;
  const int32_t result = Run(sheet, [&](Driver& drv) {
    // The selection counts within the page, so slot 13 is 4 here.
    EXPECT_EQ(load->m_selection, 4) << "the page's first used slot";
    shown = load->m_thumbDib;
    text = load->ThumbnailText();
    EXPECT_FALSE(sheet.GetControl(Page::kIdFirstSlot + 3)->IsEnabled());
    EXPECT_FALSE(sheet.GetControl(Page::kIdFirstSlot + 9)->IsEnabled()) << "a button past the page's slots";
    // A double click on the thumbnail loads the selected slot and closes the sheet, with no OK
    // needed.
    drv.DoubleClick(Page::kIdThumbnail);
  });
  EXPECT_EQ(result, 10);
  EXPECT_EQ(shown, dib) << "the thumbnail comes back byte for byte";
  EXPECT_EQ(text, Page::FormatSaveTime(state_.Now(), 0));
  EXPECT_EQ(state_.applied, state_.body);
  EXPECT_EQ(state_.applied_info[0], 'A');
  EXPECT_EQ(state_.load_failures + state_.save_failures, 0);
}

TEST_F(ImagePageTest, AThumbnailCutByTheFilesEndLeavesTheSlotEmptyOnThePage) {
  ASSERT_TRUE(store_.SaveSlot(2));
  const uint32_t at = Entry(2);
  // The directory takes the record (its picture's bytes but the last 16
  // lie in the file), the picture read 16 bytes on does not.
  file_.bytes.resize(at + 57640);
  std::unique_ptr<Page> load = MakePage(Page::kLoad, 0);
  plat::ui::PropertySheet sheet("sheet");
  sheet.AddPage(load.get());
  // Starts at 1 so that the 0 expected below can only have come from the page.
  uint32_t offset = 1;
  std::string text;
  const int32_t result = Run(sheet, [&](Driver& drv) {
    // The slot is still selected, since the directory counts it as used; only reading its picture
    // makes the page treat it as empty.
    EXPECT_EQ(load->m_selection, 2);
    offset = load->m_offsets[2];
    text = load->ThumbnailText();
    drv.Click(plat::ui::kIdOk);
  });
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(text, plat::ui::testing::J("セーブデータがありません。"));
  EXPECT_NE(result, 10) << "nothing was loaded";
  EXPECT_TRUE(state_.applied.empty());
}

}  // namespace
}  // namespace engine::testing
