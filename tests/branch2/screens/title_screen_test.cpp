// MASTOV's title screen: the fade-in's durations, the choices written into
// the script's variable with the picture left in layer 0, and F4's quick load.
#include "branch2/screens/title_screen.h"

#include <gtest/gtest.h>

#include "branch2/screens/confirm_screen.h"
#include "engine/text_helpers.h"
#include "screen_fixture.h"

namespace branch2::testing {
namespace {

using A = ScreenArt;

constexpr uint32_t kVkF4 = 0x73;

// Each test opens the title through the manager and runs it frame by frame. `host.variables` shows
// what the script would read afterwards, and `window` counts the loads.
class TitleScreenTest : public ScreenTest {
 protected:
  CTitleScreen& Title() { return ScreenAs<CTitleScreen>(CScreenManager::kTitle); }
  // One frame carries the whole opening, fades included, so the screen already runs when this
  // returns. A failing ASSERT leaves only this helper, and the calling test goes on. The default 9
  // is the number of the script variable that receives the choice.
  void Open(int32_t variable = 9) {
    ASSERT_TRUE(manager.OpenTitle(variable));
    ASSERT_TRUE(FrameAt(plat::Point{5, 5}));
    ASSERT_EQ(Title().m_state, CPanel::kRunning);
  }
};

TEST_F(TitleScreenTest, ItemsZeroAndTwoWriteTheirChoiceAndLeaveThePictureWithItsButtonsInLayer0) {
  for (int32_t item : {0, 2}) {
    SCOPED_TRACE(item);
    // Without this the second pass could find the entry written by the first.
    host.variables.clear();
    Open(9);
    EXPECT_EQ(Rgb(Canvas(), 5, 5), A::kTitle);
    EXPECT_FALSE(manager.AllScreensAllowUpdate());
    // The result is dropped on purpose: it takes away the sounds of the opening, so the next call
    // returns the click's alone.
    Sounds();
    Click(Middle(A::TitleButton(item)));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SE001@35"});
    CloseAll();
    // `at` fails on a missing entry. Indexing would create a 0 there, which looks just like the
    // choice of item 0.
    EXPECT_EQ(host.variables.at(9), item);
    const CAlphaSurface& layer0 = *surfaces.layers[0];
    EXPECT_EQ(Rgb(layer0, 5, 5), A::kTitle);
    // The pressed state of the item (part 7 of the first image, 6 of the second).
    const uint32_t pressed = item == 0 ? PartColour(A::kTitleParts1, 7) : PartColour(A::kTitleParts2, 6);
    const plat::Point at = Middle(A::TitleButton(item));
    EXPECT_TRUE(Near(Rgb(layer0, at.x, at.y), pressed));
    EXPECT_TRUE(manager.AllScreensAllowUpdate());
  }
}

// The full times are 801 and 701. At speed 50 the first showing halves them twice in whole
// numbers, 801 to 400 to 200 and 701 to 350 to 175, while another mode runs only the second fade,
// halved once to 350. At speed 100 no time is left and no fade is recorded.
TEST_F(TitleScreenTest, TheFirstShowingScalesItsFadesTwiceAndOtherModesFadeTheTitleOnce) {
  struct {
    int32_t mode, speed;
    std::vector<int32_t> fades;
  } cases[] = {
      {CTitleScreen::kFirstShowing, 0, {801, 701}},
      {CTitleScreen::kFirstShowing, 50, {200, 175}},
      {CTitleScreen::kFirstShowing, 100, {}},
      {0, 50, {350}},
      {0, 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.speed));
    surfaces.fades.clear();
    surfaces.effect_speed = c.speed;
    // The mode has to be set before the opening, which picks its fades by it.
    manager.SetScreenMode(CScreenManager::kTitle, c.mode);
    Open();
    EXPECT_EQ(surfaces.fades, c.fades);
    EXPECT_EQ(Rgb(Canvas(), 5, 5), A::kTitle);
    manager.ReleaseScreen(CScreenManager::kTitle);
    CloseAll();
  }
}

TEST_F(TitleScreenTest, TheHoverDrawsTheHighlightAndPlaysOnChannel36) {
  Open();
  Sounds();
  ASSERT_TRUE(FrameAt(Middle(A::TitleButton(4))));
  const plat::Point at = Middle(A::TitleButton(4));
  EXPECT_TRUE(Near(Rgb(Canvas(), at.x, at.y), PartColour(A::kTitleParts1, 6)));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"SE003@36"});
}

// The title only posts the request and stays open; it does not close itself.
TEST_F(TitleScreenTest, ItemFourAsksTheMainWindowToClose) {
  Open();
  Posted();
  Click(Middle(A::TitleButton(4)));
  const std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].kind, plat::MsgKind::kClose);
  EXPECT_TRUE(manager.IsOpen(CScreenManager::kTitle));
}

// OpenTitle still returns true with the image missing. The failure shows as one message box naming
// the image and as a screen that closes without a choice.
TEST_F(TitleScreenTest, AFailedImageEndsTheOpeningWithoutWritingTheVariable) {
  surfaces.images.erase("tit_p02.GGP");
  ASSERT_TRUE(manager.OpenTitle(9));
  CloseAll();
  EXPECT_FALSE(manager.IsAnyOpen());
  EXPECT_EQ(host.variables.count(9), 0u);
  ASSERT_EQ(world.Boxes().size(), 1u);
  EXPECT_NE(world.Boxes()[0].find("tit_p02.GGP"), std::string::npos);
}

TEST_F(TitleScreenTest, F4WithoutAQuickSaveDoesNothing) {
  Open();
  Sounds();
  Key(kVkF4);
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kConfirm));
  EXPECT_EQ(window.loads, 0);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Title().m_state, CPanel::kRunning);
}

TEST_F(TitleScreenTest, F4AsksInModeFourAndYesLoadsAndClosesTheTitle) {
  window.quick_save = true;
  Open();
  Key(kVkF4);
  ASSERT_TRUE(manager.IsOpen(CScreenManager::kConfirm));
  EXPECT_EQ(manager.Screen(CScreenManager::kConfirm)->m_mode, CConfirmScreen::kModeQuickLoad);
  EXPECT_EQ(ScreenAs<CConfirmScreen>(CScreenManager::kConfirm).m_text, engine::Sjis("ロードしますか？"));
  // A second F4 while the question is open asks nothing more.
  ASSERT_TRUE(Frame());
  Key(kVkF4);
  // The title is entry 0 of the stack and the question entry 1, so a second question would raise
  // the top to 2.
  EXPECT_EQ(manager.m_top, 1);
  Click(Middle(A::kYes));
  CloseAll();
  EXPECT_EQ(window.answers, std::vector<int32_t>{1});
  EXPECT_FALSE(manager.IsAnyOpen());
  EXPECT_EQ(host.variables.count(9), 0u);
}

TEST_F(TitleScreenTest, F4WithoutTheQuestionLoadsAtOnceAndClosesTheTitle) {
  window.quick_save = window.without_confirm = true;
  Open();
  Key(kVkF4);
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kConfirm));
  EXPECT_EQ(window.loads, 1);
  EXPECT_EQ(window.permission_clears, 1);
  CloseAll();
  EXPECT_FALSE(manager.IsAnyOpen());
  // Loading at once leaves 0 in the variable, whereas the path through the question leaves it
  // unwritten.
  EXPECT_EQ(host.variables.at(9), 0);
}

}  // namespace
}  // namespace branch2::testing
