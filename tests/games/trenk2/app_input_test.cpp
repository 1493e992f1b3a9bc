// TRENK2's own input steps on the real window: Tab as a right click at the
// cursor kept on the screen, Shift's auto mode, and the commands it guards
// (load and save, the quit and title prompts) while a transition runs or
// the script has stopped.
#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "graphics/layer_manager.h"
#include "platform/keys.h"
#include "trenk2_app_fixture.h"

namespace trenk2::testing {
namespace {

constexpr uint32_t kCmdLoad = 32773, kCmdSave = 32774, kCmdBackToTitle = 32800, kCmdQuit = 32801;

class Trenk2InputTest : public Trenk2AppFixture {
 protected:
  // A window started with the pointer moved to (x, y) before anything else.
  RecordingWindow& StartWithPointerAt(int32_t x, int32_t y) {
    std::string error;
    options_.events.clear();
    EXPECT_TRUE(plat::ParseInputScript("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n",
                                       options_.events, &error))
        << error;
    RecordingWindow& w = Start();
    Posted();
    return w;
  }
  std::vector<plat::Message> Posted() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (platform_->TakeMessage(m)) out.push_back(m);
    return out;
  }
};

TEST_F(Trenk2InputTest, TabPostsARightClickAtTheCursorKeptOnTheScreen) {
  struct Case {
    plat::Point pointer, expected;
  } cases[] = {{{700, 500}, {639, 479}}, {{-5, 30}, {0, 30}}, {{120, 80}, {120, 80}}};
  for (const Case& c : cases) {
    RecordingWindow& w = StartWithPointerAt(c.pointer.x, c.pointer.y);
    w.OnKeyDown(plat::kVkTab, 0, 0);
    std::vector<plat::Message> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, plat::MsgKind::kButtonDown);
    EXPECT_EQ(posted[0].code, plat::kVkRButton);
    EXPECT_EQ(posted[0].x, c.expected.x) << c.pointer.x;
    EXPECT_EQ(posted[0].y, c.expected.y) << c.pointer.y;
  }
}

TEST_F(Trenk2InputTest, ShiftStartsAutoModeUnlessTheScriptIsHeld) {
  RecordingWindow& w = Start();
  SkipScript* script = app_->fakes->script;
  w.m_scriptBlocked = 1;
  w.OnKeyDown(plat::kVkShift, 0, 0);
  EXPECT_EQ(script->auto_mode, 0);
  w.m_scriptBlocked = 0;
  w.OnKeyDown(plat::kVkShift, 0, 0);
  EXPECT_EQ(script->auto_mode, 1);
  // A second press keeps it on.
  w.OnKeyDown(plat::kVkShift, 0, 0);
  EXPECT_EQ(script->auto_mode, 1);
}

TEST_F(Trenk2InputTest, TheScriptedLoadRunsItsEntryAndNothingActsDuringATransition) {
  FakeTrenk2Factory::real_layers = true;
  RecordingWindow& w = Start();
  SkipScript* script = app_->fakes->script;
  ctx_->settings.m_scriptedLoadSave = 1;
  auto* layers = dynamic_cast<engine::CLayerManager*>(w.layers());
  ASSERT_TRUE(layers);
  layers->m_transitionRunning = 1;
  options_.answers = {};
  for (uint32_t c : {kCmdLoad, kCmdSave, kCmdQuit, kCmdBackToTitle}) w.OnCommand(c);
  EXPECT_TRUE(script->jumps.empty());
  EXPECT_TRUE(BoxTexts().empty()) << "no prompt during a transition";
  layers->m_transitionRunning = 0;
  w.OnCommand(kCmdLoad);
  w.OnCommand(kCmdSave);
  EXPECT_EQ(script->jumps, (std::vector<std::string>{"LOADSYS", "SAVESYS"}));
  EXPECT_EQ(script->cancels, 2);
  FakeTrenk2Factory::real_layers = false;
}

TEST_F(Trenk2InputTest, ThePromptsHoldTheScriptWhileTheyAskAndNoLetsItGoOn) {
  options_.answers = {plat::kAnswerNo, plat::kAnswerNo, plat::kAnswerYes};
  std::vector<int32_t> held_while_asked;
  RecordingWindow* window = nullptr;
  options_.on_box = [&](const plat::BoxRecord&) { held_while_asked.push_back(window->IsScriptBlocked() ? 1 : 0); };
  RecordingWindow& w = Start();
  window = &w;
  SkipScript* script = app_->fakes->script;
  w.OnCommand(kCmdQuit);
  w.OnCommand(kCmdBackToTitle);
  EXPECT_EQ(w.m_scriptBlocked, 0);
  EXPECT_FALSE(w.IsScriptBlocked());
  EXPECT_EQ(w.m_quitting, 0);
  EXPECT_TRUE(script->started.empty());
  w.OnCommand(kCmdBackToTitle);
  EXPECT_EQ(script->started, (std::vector<std::string>{"TITLE"}));
  EXPECT_EQ(w.m_scriptBlocked, 0) << "the title's scenario must run";
  EXPECT_EQ(held_while_asked, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{engine::Sjis("ゲームを終了します。よろしいですか？"),
                                                  engine::Sjis("タイトルに戻ります。よろしいですか？"),
                                                  engine::Sjis("タイトルに戻ります。よろしいですか？")}));
}

TEST_F(Trenk2InputTest, AfterTheScriptStoppedTheCommandsDoNothing) {
  RecordingWindow& w = Start();
  w.m_quitting = 1;
  for (uint32_t c : {kCmdLoad, kCmdQuit, kCmdBackToTitle}) w.OnCommand(c);
  EXPECT_TRUE(BoxTexts().empty());
  w.m_quitting = 0;
}

}  // namespace
}  // namespace trenk2::testing
