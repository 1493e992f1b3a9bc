// Click areas and cursor commands in the real program over a fixture game:
// a scenario defines two overlapping areas and waits on them, an injected
// click in the overlap answers, and the cursor commands reach the headless
// window.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app_fixture.h"
#include "fixtures/archive_writer.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/game_writer.h"
#include "fixtures/scenario_writer.h"
#include "platform/keys.h"
#include "script/script_context.h"
#include "windows/cursor_set.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;
using Ev = plat::ScriptedEvent::Type;

// Area i from (l, t) to (r, b), switched by variable `var`.
Operands Area(uint32_t i, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t var) {
  return Operands().U8(i).Val(l).Val(t).Val(r).Val(b).U8(1).U16(var).U8(255).U8(255).U8(255);
}

class ClickAreaRunTest : public AppFixture {
 protected:
  // The fixture game with `start` as its START and a cursor file C3.CUR in DATA.
  void StartGame(const ScenarioWriter& start) {
    ASSERT_TRUE(fixtures::WriteGame("wait", folder_));
    ASSERT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", start.Build()}}));
    ASSERT_TRUE(fixtures::WriteBytes(
        folder_ / "DATA",
        fixtures::Sm2Archive({{"C3.CUR", fixtures::CursorFile(fixtures::FramedCursor(16, 16, 0xFF00FF00, 1, 1))}})));
    ASSERT_EQ(MakeApp().InitInstance(), 1);
    window_ = app_->mainWindow();
    ASSERT_NE(window_, nullptr);
    script_ = dynamic_cast<CScriptContext*>(window_->script());
    ASSERT_NE(script_, nullptr);
  }
  // Turns of the loop until the clock reaches `ms` (the window stays).
  void RunUntil(uint32_t ms) {
    while (platform_->clock().Now() < ms && window_->HasWindow()) ASSERT_TRUE(app_->RunOnce());
  }
  int32_t Var(int32_t n) { return script_->m_variables->Get(n); }

  CMainWnd* window_ = nullptr;
  CScriptContext* script_ = nullptr;
};

TEST_F(ClickAreaRunTest, AClickInTheOverlapAnswersTheLowerAreaWithTheLeftButton) {
  ScenarioWriter w;
  w.Op(65, Operands().U16(10).Val(1))
      .Op(65, Operands().U16(11).Val(1))
      .Op(132, Area(0, 100, 100, 300, 300, 10))
      .Op(132, Area(65, 200, 200, 400, 400, 11))  // 65 mod 64: area 1
      .Op(133, Operands().U16(100).U16(101).U8(2).U8(2))
      .Op(133, Operands().U16(102).U16(103).U8(2).U8(3))  // accepts the right button too
      .Op(133, Operands().U16(104).U16(105).U8(2).U8(2));  // stays until the test ends
  options_.events = {{500, Ev::kButtonDown, plat::kVkLButton, 250, 250},
                     {501, Ev::kButtonUp, plat::kVkLButton, 250, 250},
                     {600, Ev::kButtonDown, plat::kVkRButton, 350, 350},
                     {601, Ev::kButtonUp, plat::kVkRButton, 350, 350}};
  StartGame(w);
  RunUntil(400);
  EXPECT_EQ(script_->GetWaitState(), 133);
  EXPECT_EQ(window_->clickAreas()->m_areaWaitMode, 1);
  RunUntil(700);
  EXPECT_EQ(Var(100), 0);
  EXPECT_EQ(Var(101), 1);
  EXPECT_EQ(Var(102), 1);
  EXPECT_EQ(Var(103), -1);
  EXPECT_EQ(script_->GetWaitState(), 133) << "the third wait runs";
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(ClickAreaRunTest, TheCursorCommandsReachTheWindow) {
  ScenarioWriter w;
  w.Op(128, Operands().U8(3).Name("C3.CUR"))
      .Op(129, Operands().U8(3))
      .Op(142, Operands().Val(100))
      .Op(129, Operands().U8(33))  // slot 1: the desktop's arrow
      .Op(142, Operands().Val(101))
      .Op(130, Operands().Val(10).Val(20).Val(300).Val(200))
      .Op(131, Operands().Val(50).Val(60))
      // A layout that cannot be loaded: the message, and the script goes on.
      .Op(138, Operands().Name("NOMAP").Val(-5).Val(0))
      .Op(133, Operands().U16(102).U16(103).U8(1).U8(2));
  StartGame(w);
  RunUntil(300);
  EXPECT_EQ(Var(100), 3) << "cursor file 3 on screen";
  EXPECT_LT(Var(101), 0) << "a desktop cursor gives a negative number";
  EXPECT_EQ(window_->cursors()->GetCurrentSlot(), 1);
  const plat::CursorImage* shown = platform_->hwindow().ShownCursor();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->system);
  EXPECT_EQ(platform_->hwindow().clip_.left, 10);
  EXPECT_EQ(platform_->hwindow().clip_.bottom, 200);
  ASSERT_TRUE(window_->m_cursorClip.has_value()) << "the window keeps the confinement";
  EXPECT_EQ(window_->m_cursorClip->right, 300);
  EXPECT_EQ(platform_->input().pointer.x, 50);
  EXPECT_EQ(platform_->input().pointer.y, 60);
  EXPECT_EQ(platform_->hwindow().warp_count_, 1) << "the real pointer moves too";
  EXPECT_EQ(platform_->hwindow().warp_.x, 50);
  EXPECT_EQ(platform_->hwindow().warp_.y, 60);
  ASSERT_FALSE(platform_->boxes().empty());
  EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("選択レイアウト画像ロード失敗"));
  EXPECT_EQ(script_->GetWaitState(), 133);
}

}  // namespace
}  // namespace engine::testing
