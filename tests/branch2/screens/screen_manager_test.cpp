// MASTOV's screen manager with its real screens: the stack, the capture taken
// when the first screen opens, the pop with the cursor given back, the steps
// after the last close, the bounded stack, the system sounds let go once
// they end, and the background-update rule.
#include "branch2/screens/screen_manager.h"

#include <gtest/gtest.h>

#include "branch2/screens/options_screen.h"
#include "branch2/screens/save_load_screens.h"
#include "branch2/screens/title_screen.h"
#include "platform/keys.h"
#include "screen_fixture.h"

namespace branch2::testing {
namespace {

using A = ScreenArt;

// Adds nothing to ScreenTest; it only gives these tests their own suite name.
class ScreenManagerTest : public ScreenTest {};

TEST_F(ScreenManagerTest, TheTitleOpensTheLoadScreenOnTopAndGetsTheCursorBackWhenItCloses) {
  ASSERT_TRUE(manager.OpenTitle(7));
  ASSERT_TRUE(FrameAt(Middle(A::TitleButton(0))));
  Click(Middle(A::TitleButton(1)));
  // m_top is the index of the top screen, not a count: two open screens give 1, and an empty stack
  // gives -1.
  EXPECT_EQ(manager.m_top, 1);
  EXPECT_EQ(manager.m_stack[0], CScreenManager::kTitle);
  EXPECT_EQ(manager.m_stack[1], CScreenManager::kLoad);
  EXPECT_EQ(surfaces.captures, 1);  // one capture for the whole stack
  // The cursor moves to button 3 while the load screen covers the title, so the later hover check
  // can only pass if the title takes the cursor's present place, not button 1, where it was last
  // clicked.
  ASSERT_TRUE(FrameAt(Middle(A::TitleButton(3))));
  // The load screen goes back without loading.
  Key(plat::kVkEscape);
  // Escape only starts the close. The pop is checked after two frames, and the title then gets a
  // third one to run and draw before its state and pixels are read.
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  EXPECT_EQ(manager.m_top, 0);
  ASSERT_TRUE(Frame());
  // The title goes on, the item under the cursor highlighted.
  auto& title = ScreenAs<CTitleScreen>(CScreenManager::kTitle);
  EXPECT_EQ(title.m_state, CPanel::kRunning);
  EXPECT_EQ(title.m_hoverItem, 3);
  EXPECT_TRUE(Near(Rgb(Canvas(), Middle(A::TitleButton(3)).x, Middle(A::TitleButton(3)).y),
                   PartColour(A::kTitleParts1, 5)));
  EXPECT_TRUE(Near(Rgb(Canvas(), Middle(A::TitleButton(1)).x, Middle(A::TitleButton(1)).y),
                   PartColour(A::kTitleParts2, 1)));
}

TEST_F(ScreenManagerTest, TheLoadedByteIsReadableUntilTheLastScreenHasClosedWhichPostsOneMoveAndRepaints) {
  ASSERT_TRUE(manager.OpenTitle(7));
  ASSERT_TRUE(Frame());
  Click(Middle(A::TitleButton(1)));
  ASSERT_TRUE(Frame());
  // Both bytes are set by hand, so no real load is needed. The options screen is never opened
  // here, yet its byte must be readable through the manager as well.
  ScreenAs<CLoadScreen>(CScreenManager::kLoad).m_slotLoaded = 1;
  ScreenAs<COptionsScreen>(CScreenManager::kOptions).m_backToTitle = 1;
  manager.OnRButtonDown(0, nullptr);
  // Empties the queue of what opening and clicking posted, so the count further down covers the
  // closing alone.
  Posted();
  world.repaints.clear();
  int frames = 0;
  // Both bytes must hold before each closing frame, including the one that pops the last screen;
  // that frame must itself return false. The limit of ten makes a stack that never empties fail
  // instead of looping forever.
  while (manager.IsAnyOpen()) {
    EXPECT_TRUE(manager.IsLoadDone());
    EXPECT_TRUE(manager.IsTitleRequested());
    ASSERT_LT(++frames, 10);
    const bool open = FrameAt(plat::Point{33, 44});
    EXPECT_EQ(open, manager.IsAnyOpen());
  }
  EXPECT_FALSE(manager.IsLoadDone());
  EXPECT_FALSE(manager.IsTitleRequested());
  // The title finished after the load: its choice is written.
  EXPECT_EQ(host.variables.at(7), 0);
  const std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  // The posted move carries the cursor place given to the closing frames, 33,44.
  EXPECT_EQ(posted[0].kind, plat::MsgKind::kMouseMove);
  EXPECT_EQ(posted[0].x, 33);
  EXPECT_EQ(posted[0].y, 44);
  EXPECT_EQ(host.input_clears, 1);
  ASSERT_EQ(host.pointers.size(), 1u);
  EXPECT_EQ(host.pointers[0].x, 33);
  ASSERT_FALSE(world.repaints.empty());
  const plat::Rect last = world.repaints.back();
  EXPECT_TRUE(last.left == 0 && last.top == 0 && last.right == 640 && last.bottom == 480);
  // Closed, nothing more happens.
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ScreenManagerTest, AScreenAlreadyOpenIsPushedAgainAndANinthPushIsRefusedAsAnOverflow) {
  // Pushing the same screen kScreens times fills indexes 0 to 7. Only the first push finds the
  // stack empty, hence the single capture.
  for (int i = 0; i < CScreenManager::kScreens; ++i) ASSERT_TRUE(manager.OpenBacklog()) << i;
  EXPECT_EQ(manager.m_top, 7);
  EXPECT_EQ(surfaces.captures, 1);
  EXPECT_FALSE(manager.OpenOptions());
  EXPECT_EQ(host.overflows, 1);
  EXPECT_EQ(manager.m_top, 7);
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kOptions));
  // The refused push must not have overwritten an entry either.
  for (int32_t entry : manager.m_stack) EXPECT_EQ(entry, CScreenManager::kBacklog);
}

TEST_F(ScreenManagerTest, AFailedCaptureOrOpenLeavesTheStackAsItWas) {
  surfaces.capture_fails = true;
  EXPECT_FALSE(manager.OpenSystemMenu());
  EXPECT_EQ(manager.m_top, -1);
  surfaces.capture_fails = false;
  // The capture works this time, so the failure comes from the screen's missing picture, after the
  // capture step has passed.
  surfaces.images.erase("MENU.ggp");
  EXPECT_FALSE(manager.OpenSystemMenu());
  EXPECT_EQ(manager.m_top, -1);
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kSystemMenu));
  // Numbers just outside the range on both sides must answer false; -1 is also the value m_top has
  // when the stack is empty.
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kScreens));
  EXPECT_FALSE(manager.IsOpen(-1));
}

TEST_F(ScreenManagerTest, WithNoScreenOpenASystemSoundThatEndsIsLetGoOnTheNextFrame) {
  host.channels.playing = {35, 40};
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(host.channels.released.empty());
  // A release needs a change between two frames: 35 was playing in the last one and is gone in
  // this one, while 40 plays on. The third frame sees no new change, so 35 is not released twice.
  host.channels.playing = {40};
  EXPECT_FALSE(Frame());
  EXPECT_EQ(host.channels.released, std::vector<int32_t>{35});
  EXPECT_FALSE(Frame());
  EXPECT_EQ(host.channels.released, std::vector<int32_t>{35});
  // While a screen is open nothing is let go.
  ASSERT_TRUE(manager.OpenBacklog());
  // Channel 40 ends here, but the open backlog keeps it from being released.
  host.channels.playing.clear();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(host.channels.released, std::vector<int32_t>{35});
}

TEST_F(ScreenManagerTest, EveryScreenMustAllowTheBackgroundUpdate) {
  EXPECT_TRUE(manager.AllScreensAllowUpdate());
  ASSERT_TRUE(manager.OpenTitle(1));
  EXPECT_TRUE(manager.AllScreensAllowUpdate());  // not yet shown
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(manager.AllScreensAllowUpdate());
  manager.Screen(CScreenManager::kTitle)->m_allowUpdate = 1;
  // The title now allows the update, so the refusal comes from the save screen, which is not on
  // the stack: a closed screen's byte counts too.
  manager.Screen(CScreenManager::kSave)->m_allowUpdate = 0;
  EXPECT_FALSE(manager.AllScreensAllowUpdate());
}

TEST_F(ScreenManagerTest, ModesAndStringsGoToTheirScreenAndTheStripIsMadeAndRead) {
  manager.SetScreenVariant(CScreenManager::kConfirm, 4);
  manager.SetScreenMode(CScreenManager::kSave, 6);
  manager.SetScreenString(CScreenManager::kBacklog, 2, "text");
  // No screen has number 9, so this call must do nothing; the title's mode is checked below to be
  // still its first one.
  manager.SetScreenMode(9, 1);
  EXPECT_EQ(manager.Screen(CScreenManager::kConfirm)->m_mode, 4);
  EXPECT_EQ(manager.Screen(CScreenManager::kSave)->m_mode, 6);
  EXPECT_STREQ(manager.Screen(CScreenManager::kBacklog)->StringSlot(2), "text");
  EXPECT_EQ(manager.Screen(CScreenManager::kTitle)->m_mode, CTitleScreen::kFirstShowing);
  ASSERT_NE(manager.ThumbnailStrip(), nullptr);
  EXPECT_EQ(manager.ThumbnailStrip()->m_width, 96);
  EXPECT_EQ(manager.ThumbnailStrip()->m_height, 4320);
  // The strip was asked for three times above but read from the window once, so it is made on
  // first use and kept.
  EXPECT_EQ(window.thumbnail_reads, 1);
  // 7 is below kScreens yet has no screen, so a caller must be ready for null even inside that
  // range.
  EXPECT_EQ(manager.Screen(7), nullptr);
}

}  // namespace
}  // namespace branch2::testing
