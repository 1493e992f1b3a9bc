// The cursor set on the headless window: numbers and slots, the default, the
// override and the forced shows, and cursor files from the "DATA" archives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "fixtures/archive_writer.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/temp_folder.h"
#include "platform/headless/headless_platform.h"
#include "storage/archive_set.h"
#include "windows/cursor_set.h"

namespace engine {
namespace {

class CursorSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.Create("t", false, plat::Point{});
    hand_ = fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0x00FF00, 5, 7));
    fixtures::Bytes wait = fixtures::AnimatedCursorFile(
        {fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0xFF0000, 9, 9))});
    // Half a file: the archive can deliver it, but the parser has to refuse it.
    fixtures::Bytes cut(hand_.begin(), hand_.begin() + static_cast<long>(hand_.size() / 2));
    // Red 100 ms, blue 200 ms, over and over.
    fixtures::Bytes spin = fixtures::AnimatedCursorFile(
        {fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0xFF0000, 9, 9)),
         fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0x0000FF, 4, 4))},
        {}, {6, 12});
    // The "DATA" archive the scenario's cursor files come from.
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "DATA",
                                     fixtures::Sm2Archive({{"HAND.CUR", hand_}, {"WAIT.ANI", wait}, {"CUT.CUR", cut}, {"SPIN.ANI", spin}})));
    data_.Open(folder_.path(), "DATA", "");
    ASSERT_FALSE(data_.IsEmpty());
  }
  // Tests compare this count with an earlier reading, since setting up a set may already have
  // changed the cursor.
  int32_t Changes() const { return window_.cursor_changes_; }
  // Gives an empty image when nothing is shown, so shape and hot spot checks fail normally instead
  // of following a null pointer.
  const plat::CursorImage& Shown() const {
    static const plat::CursorImage none;
    const plat::CursorImage* c = window_.ShownCursor();
    return c ? *c : none;
  }

  // Declared first and so destroyed last, after data_, which was opened on this folder.
  fixtures::TempFolder folder_{"vn_cursors"};
  fixtures::Bytes hand_;
  plat::HeadlessWindow window_;
  CArchiveSet data_;
};

// Slots 0 to 13 are the system shapes and 14 to 45 the loaded files. A number n from -14 to 31
// goes to n + 14; 32 to 45 name the system slots again, so 45 gives 45 - 32 = 13. Below -14 the
// answer is -1, no slot.
TEST_F(CursorSetTest, NumbersMapToSlots) {
  struct {
    int32_t n, slot;
  } cases[] = {{-14, 0}, {-13, 1}, {-2, 12}, {-1, 13}, {0, 14}, {31, 45}, {32, 0}, {45, 13}, {-15, -1}};
  for (auto c : cases) EXPECT_EQ(CCursorSet::SlotOf(c.n), c.slot) << c.n;
}

TEST_F(CursorSetTest, SystemShapesAndTheDefault) {
  CCursorSet set(window_, &data_);
  // The constructor makes one handle for each system slot; file slots stay empty until a load.
  EXPECT_EQ(window_.LiveCursorCount(), 14u);
  EXPECT_EQ(set.m_defaultSlot, 1);
  set.SetDefaultCursor(-2);
  EXPECT_EQ(set.GetCurrentSlot(), 12);
  EXPECT_EQ(Shown().shape, plat::SystemCursor::kArrow);
  set.SetDefaultCursor(0);  // no file loaded yet: nothing changes
  EXPECT_EQ(set.m_defaultSlot, 12);
  EXPECT_EQ(set.GetCurrentSlot(), 12);
  set.ShowCursorNow(-13);
  EXPECT_EQ(Shown().shape, plat::SystemCursor::kUpArrow);
  EXPECT_EQ(set.m_defaultSlot, 12) << "a one-off show leaves the default";
}

TEST_F(CursorSetTest, ChangesOnlyWhenTheShapeChangesUnlessForced) {
  CCursorSet set(window_, &data_);
  set.SetDefaultCursor(-2);
  int32_t n = Changes();
  // ApplyCursor takes a slot, SetDefaultCursor a number: 12 and -2 both mean the arrow already on
  // screen, so neither call reaches the window.
  set.ApplyCursor(12);
  set.SetDefaultCursor(-2);
  EXPECT_EQ(Changes(), n);
  set.RestoreCursor();
  EXPECT_EQ(Changes(), n + 1) << "forced";
  set.ShowCursorNow(-2);
  EXPECT_EQ(Changes(), n + 2) << "forced";
}

TEST_F(CursorSetTest, OverrideRules) {
  CCursorSet set(window_, &data_);
  set.SetDefaultCursor(-2);
  set.SetOverrideCursor(-14);
  EXPECT_EQ(Shown().shape, plat::SystemCursor::kWait);
  set.SetDefaultCursor(-5);  // clears the override
  EXPECT_EQ(set.m_overrideSlot, -1);
  EXPECT_EQ(set.GetCurrentSlot(), 9);
  // Clearing an override that is not on screen only forgets it.
  set.SetOverrideCursor(-14);
  // Number -3 puts slot 11 on screen while the override still names slot 0. Clearing the override
  // must then leave the screen alone.
  set.ShowCursorNow(-3);
  int32_t n = Changes();
  set.ClearOverrideCursor();
  EXPECT_EQ(set.m_overrideSlot, -1);
  EXPECT_EQ(Changes(), n);
  EXPECT_EQ(Shown().shape, plat::SystemCursor::kCross);
  // Clearing the one on screen shows the default again.
  set.SetOverrideCursor(-14);
  // Here the override's slot 0 is the one on screen, so the default from -5, slot -5 + 14 = 9,
  // comes back.
  set.ClearOverrideCursor();
  EXPECT_EQ(set.GetCurrentSlot(), 9);
}

TEST_F(CursorSetTest, CursorFilesLoadAndShowFromMemory) {
  // The process id keeps test programs running at the same time out of each other's folder, which
  // must hold nothing else for the emptiness check to mean anything.
  std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("vn_cursor_tmp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  {
    // The inner scope destroys the set before the handle count and the folder are checked.
    CCursorSet set(window_, &data_);
    ASSERT_TRUE(set.LoadCursorFile(0, "HAND.CUR"));
    set.SetDefaultCursor(0);
    EXPECT_EQ(set.GetCurrentSlot(), 14);
    const plat::CursorImage& c = Shown();
    EXPECT_FALSE(c.system);
    EXPECT_EQ(c.width, 32);
    EXPECT_EQ(c.hot.x, 5);
    EXPECT_EQ(c.hot.y, 7);
    EXPECT_EQ(c.argb[10 * 32 + 10], 0xFF00FF00u);
    // 31 is the highest file number and lands in the last slot, 45.
    ASSERT_TRUE(set.LoadCursorFile(31, "WAIT.ANI"));
    set.SetOverrideCursor(31);
    EXPECT_EQ(Shown().argb[10 * 32 + 10], 0xFFFF0000u);
    EXPECT_EQ(Shown().hot.x, 9);
    EXPECT_EQ(window_.LiveCursorCount(), 16u);
  }
  EXPECT_EQ(window_.LiveCursorCount(), 0u) << "the set frees what it made";
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "no temporary file";
  ::unsetenv("TMPDIR");
  std::filesystem::remove_all(tmp);
}

TEST_F(CursorSetTest, AnimatedCursorRunsFromEachShow) {
  // The start is deliberately not a multiple of the 300 ms cycle: 1000 % 300 = 100 would already
  // be blue if the animation ran from the clock's zero instead of from the show.
  plat::VirtualClock clock(1000);
  window_.clock_ = &clock;
  CCursorSet set(window_, &data_);
  ASSERT_TRUE(set.LoadCursorFile(0, "SPIN.ANI"));
  EXPECT_EQ(window_.LiveCursorCount(), 15u) << "one handle for the whole animation";
  set.SetOverrideCursor(0);
  int32_t n = Changes();
  struct {
    uint32_t at;
    uint32_t colour;
    int32_t hot_x;
  } steps[] = {{0, 0xFFFF0000u, 9}, {99, 0xFFFF0000u, 9}, {100, 0xFF0000FFu, 4}, {299, 0xFF0000FFu, 4},
               {300, 0xFFFF0000u, 9}, {450, 0xFF0000FFu, 4}};
  uint32_t start = clock.Now();
  for (auto s : steps) {
    // The table holds times since the show, so each sleep covers only the rest: 99, then 1, then
    // 199. At 450 the second round is 150 ms in, past red's 100, hence blue.
    clock.Sleep(start + s.at - clock.Now());
    EXPECT_EQ(Shown().argb[10 * 32 + 10], s.colour) << s.at;
    EXPECT_EQ(Shown().hot.x, s.hot_x) << s.at;
  }
  EXPECT_EQ(Changes(), n) << "the window runs the animation itself";
  // Shown again, it starts from its first frame.
  set.ShowCursorNow(-2);
  // The clock still stands at 450, where the first run was blue; red therefore proves a restart.
  set.ShowCursorNow(0);
  EXPECT_EQ(Shown().argb[10 * 32 + 10], 0xFFFF0000u);
  // window_ belongs to the fixture and outlives the local clock, so it must not keep the pointer.
  window_.clock_ = nullptr;
}

TEST_F(CursorSetTest, ReloadingTheDefaultsSlotFallsBackToSlotOne) {
  CCursorSet set(window_, &data_);
  ASSERT_TRUE(set.LoadCursorFile(0, "HAND.CUR"));
  set.SetDefaultCursor(0);
  // The load replaces the cursor in slot 14, which is both the default and the one on screen, so
  // the set has to let go of both references.
  ASSERT_TRUE(set.LoadCursorFile(0, "WAIT.ANI"));
  EXPECT_EQ(set.m_defaultSlot, 1);
  EXPECT_EQ(set.GetCurrentSlot(), -1) << "the next update changes the shape";
  EXPECT_EQ(Shown().argb[10 * 32 + 10], 0xFF00FF00u) << "the old shape stays until then";
  set.RestoreCursor();
  EXPECT_EQ(Shown().shape, plat::SystemCursor::kUpArrow);
  EXPECT_EQ(window_.LiveCursorCount(), 15u) << "the replaced cursor was freed";
}

TEST_F(CursorSetTest, BadOrMissingFilesLeaveTheSlot) {
  CCursorSet set(window_, &data_);
  ASSERT_TRUE(set.LoadCursorFile(3, "HAND.CUR"));
  // The cut file fails in parsing and the next one in the archive lookup; slot 17 must survive
  // both.
  EXPECT_FALSE(set.LoadCursorFile(3, "CUT.CUR"));
  EXPECT_FALSE(set.LoadCursorFile(3, "NONE.CUR"));
  set.ShowCursorNow(3);
  EXPECT_EQ(Shown().hot.x, 5) << "the slot kept its cursor";
  // A set without archives can still be built; only its file loads fail.
  CCursorSet no_data(window_, nullptr);
  EXPECT_FALSE(no_data.LoadCursorFile(0, "HAND.CUR"));
}

}  // namespace
}  // namespace engine
