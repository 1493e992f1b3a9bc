// The click-area poll of op 133 on SORBE's frame with the real script over
// the "areas" fixture game: over a visible child window the pointer is over
// no area (-2), beside the window the area counts, and the keyboard's down
// and up latches are cleared after the step.
#include <gtest/gtest.h>

#include "engine/keyboard_state.h"
#include "platform/keys.h"
#include "script/script_core.h"
#include "script/variable_set.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

class SorbeClickAreaTest : public SorbeAppFixture {
 protected:
  SorbeClickAreaTest() {
    game_kind_ = "areas";
    real_script_ = true;
  }
};

struct PollCase {
  const char* what;
  plat::Point pointer;
  bool child_over_area;  // text window 2 lies over the area (else far from it)
  bool child_shown;
  int32_t want_area;
};

TEST_F(SorbeClickAreaTest, APointerOverAVisibleChildWindowIsOverNoArea) {
  const std::vector<PollCase> cases = {
      {"over the area, no child window there", {150, 150}, false, true, 1},
      {"over the area and a shown child window", {150, 150}, true, true, -2},
      {"over the area and a hidden child window", {150, 150}, true, false, 1},
      {"beside the child window, over no area", {400, 150}, true, true, -1},
      {"outside the client area", {700, 150}, false, true, -2},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestSorbeApp& app = MakeApp();
    ASSERT_EQ(app.InitInstance(), 1);
    auto* text = static_cast<CChildWindowStandIn*>(app.window->child(2));
    text->rect = c.child_over_area ? plat::Rect{120, 120, 180, 180} : plat::Rect{400, 400, 500, 450};
    text->visible = c.child_shown;
    // The pointer's moves make the area under it the selection (once the
    // areas are defined).
    auto move_to = [&](plat::Point p) {
      platform_->input().pointer = p;
      plat::Message move{plat::MsgKind::kMouseMove};
      move.x = p.x;
      move.y = p.y;
      app.window->HandleMessage(move);
    };
    ctx_->keyboard->SetDown(plat::kVkSpace, true);
    auto* script = dynamic_cast<engine::ScriptCore*>(app.window->script());
    ASSERT_NE(script, nullptr);
    script->m_variables->Set(10, 99);
    for (int i = 0; i < 20 && script->m_variables->Get(10) == 99; ++i) {
      move_to(plat::Point{0, 0});
      move_to(c.pointer);
      app.OnIdle(0);
      platform_->clock().Sleep(1);
    }
    EXPECT_EQ(script->m_variables->Get(10), c.want_area);
    EXPECT_EQ(script->m_variables->Get(11), 0) << "no button";
    EXPECT_FALSE(ctx_->keyboard->IsDown(plat::kVkSpace)) << "the latches are cleared after the step";
    app.ExitInstance();
  }
}

}  // namespace
}  // namespace sorbe::testing
