// MASTOV's system menu: the entries' slides on the virtual clock, the
// disabled save entry, input during the slides, and an entry's screen
// opened with the menu finishing under it.
#include "branch2/screens/system_menu_screen.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "screen_fixture.h"

namespace branch2::testing {
namespace {

using A = ScreenArt;

class SystemMenuTest : public ScreenTest {
 protected:
  CSystemMenuScreen& Menu() { return ScreenAs<CSystemMenuScreen>(CScreenManager::kSystemMenu); }
  // Opened and its opening run at the clock's time `start`.
  uint32_t Open() {
    EXPECT_TRUE(manager.OpenSystemMenu());
    const uint32_t start = platform().clock().Now();
    EXPECT_TRUE(FrameAt(plat::Point{5, 5}));
    return start;
  }
  // Frames every 1 ms until the slide-in has ended; the time it ended.
  uint32_t SlideIn() {
    for (int i = 0; i < 1000 && Menu().m_state != CPanel::kRunning; ++i) {
      Advance(1);
      EXPECT_TRUE(Frame());
    }
    return platform().clock().Now();
  }
  // The source row (in "MENU.ggp") of the sprite of entry i.
  int32_t SpriteRow(int32_t i) { return Menu().m_sprites[static_cast<size_t>(i)].src.top; }
  static int32_t PartRow(int32_t n) { return 40 * (n - 1); }
};

TEST_F(SystemMenuTest, TheSlidesTake150MsAfterTheirDelaysAtAnyEffectSpeed) {
  for (int32_t speed : {0, 100}) {
    SCOPED_TRACE(speed);
    surfaces.effect_speed = speed;
    const uint32_t start = Open();
    EXPECT_EQ(Menu().m_state, CPanel::kAnimating);
    const uint32_t moving_until = start + 99 + CSystemMenuScreen::kSlideMs;
    // Entry 3 starts last, at 99 ms, from the right edge.
    Advance(98);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Menu().m_sprites[3].current.x, 640);
    EXPECT_LT(Menu().m_sprites[1].current.x, 640);
    EXPECT_EQ(SlideIn(), moving_until + 1);  // the frame after the last move ends takes the input
    // The close entry slides out the same way.
    Key(plat::kVkEscape);
    EXPECT_EQ(Menu().m_slide, CSystemMenuScreen::kSlidingOut);
    const uint32_t out = platform().clock().Now();
    int frames = 0;
    while (Frame()) {
      Advance(1);
      ASSERT_LT(++frames, 1000);
    }
    EXPECT_GE(platform().clock().Now() - out, 99 + CSystemMenuScreen::kSlideMs);
    EXPECT_LE(platform().clock().Now() - out, 99 + CSystemMenuScreen::kSlideMs + 3);
  }
}

TEST_F(SystemMenuTest, WithoutTheQuickSavePermissionTheSaveEntryIsDisabledThroughout) {
  world.save_enabled = false;
  Open();
  EXPECT_EQ(SpriteRow(0), PartRow(4));  // the disabled picture
  EXPECT_EQ(SpriteRow(1), PartRow(5));
  SlideIn();
  const plat::Point save = Middle(A::MenuEntry(0));
  ASSERT_TRUE(FrameAt(save));
  EXPECT_EQ(Menu().m_hoverItem, kNoItem);
  EXPECT_TRUE(Near(Rgb(Canvas(), save.x, save.y), PartColour(A::kMenuParts, 4)));
  Click(save);
  EXPECT_EQ(manager.m_top, 0);
  Menu().m_focusItem = 0;
  Key(plat::kVkReturn);
  EXPECT_EQ(manager.m_top, 0);
  EXPECT_EQ(Menu().m_state, CPanel::kRunning);
  // The load entry, allowed, is hovered with its highlight.
  const plat::Point load = Middle(A::MenuEntry(1));
  ASSERT_TRUE(FrameAt(load));
  EXPECT_EQ(Menu().m_hoverItem, 1);
  EXPECT_TRUE(Near(Rgb(Canvas(), load.x, load.y), PartColour(A::kMenuParts, 6)));
}

TEST_F(SystemMenuTest, ARightClickDuringTheSlideCompletesItAndASecondCloses) {
  Open();
  Advance(40);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Menu().m_spritesMoving);
  const plat::Point p{5, 5};
  manager.OnRButtonDown(0, &p);
  EXPECT_FALSE(Menu().m_spritesMoving);
  EXPECT_EQ(Menu().m_slide, CSystemMenuScreen::kSlidIn);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Menu().m_sprites[static_cast<size_t>(i)].active, 0) << i;
  // Every entry stands at its place.
  const plat::Point options = Middle(A::MenuEntry(2));
  EXPECT_TRUE(Near(Rgb(Canvas(), options.x, options.y), PartColour(A::kMenuParts, 9)));
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Menu().m_state, CPanel::kRunning);
  manager.OnRButtonDown(0, &p);
  EXPECT_EQ(Menu().m_slide, CSystemMenuScreen::kSlidingOut);
  for (int i = 0; i < 400 && Frame(); ++i) Advance(1);
  EXPECT_FALSE(manager.IsAnyOpen());
  // The canvas shows the game screen again.
  EXPECT_EQ(Rgb(Canvas(), options.x, options.y), A::kCapture);
}

TEST_F(SystemMenuTest, LoadChosenThenCancelledReturnsToTheGame) {
  Open();
  SlideIn();
  Click(Middle(A::MenuEntry(1)));
  EXPECT_EQ(manager.m_top, 1);
  EXPECT_EQ(manager.m_stack[1], CScreenManager::kLoad);
  EXPECT_EQ(Menu().m_state, CPanel::kFinishing);
  ASSERT_TRUE(Frame());  // the load screen's opening
  Key(plat::kVkEscape);
  CloseAll();
  EXPECT_FALSE(manager.IsAnyOpen());
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kSystemMenu));
  EXPECT_TRUE(manager.AllScreensAllowUpdate());
}

TEST_F(SystemMenuTest, TheBacklogEntryFollowsTheLog) {
  surfaces.log_history = false;
  Open();
  EXPECT_EQ(SpriteRow(3), PartRow(16));
  SlideIn();
  Click(Middle(A::MenuEntry(3)));
  EXPECT_EQ(manager.m_top, 0);
  surfaces.log_history = true;
  Click(Middle(A::MenuEntry(3)));
  EXPECT_EQ(manager.m_stack[1], CScreenManager::kBacklog);
}

}  // namespace
}  // namespace branch2::testing
