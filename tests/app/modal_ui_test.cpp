// The main window's engine modals: a dialog runs over the game picture in the
// window while the script and the idle updates stand still and nothing
// stops the sound; boxes and menus take the same overlay; a close or a quit
// during a dialog.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "engine/text_helpers.h"
#include "fake_engine.h"
#include "platform/ui/menu.h"
#include "tests/platform/ui_fixture.h"

namespace engine::testing {
namespace {

using plat::ui::Driver;
using plat::ui::Modal;
using plat::ui::testing::TestDialog;

class ModalUiTest : public AppFixture {
 protected:
  // The raw app pointer is saved before the move because app_ has only the base type and the tests
  // need the fakes. The five passes let the script take steps and the picture be drawn before a
  // dialog covers it.
  CMainWnd& Start() {
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<FakeEngineApp>(*ctx_, folder_, log_, cfg_);
    fake_app_ = app.get();
    app_ = std::move(app);
    EXPECT_EQ(app_->InitInstance(), 1);
    for (int i = 0; i < 5; ++i) app_->RunOnce();
    return *app_->mainWindow();
  }
  FakeFactory& fakes() { return *fake_app_->fakes; }
  // Scripted input `ms` from now.
  void InputAfter(uint32_t ms, const std::string& event) {
    // Script times are absolute, so the clock is added: at 50 ms, a call with 800 and "key ESC"
    // parses "850 key ESC". A failed parse leaves only this helper, not the calling test.
    std::vector<plat::ScriptedEvent> ev;
    ASSERT_TRUE(plat::ParseInputScript(std::to_string(platform_->clock().Now() + ms) + " " + event, ev, nullptr));
    platform_->AddEvents(ev);
  }
  // The frame is stored row by row, 640 pixels each, so (320, 240) is index 240 x 640 + 320 =
  // 153920.
  uint32_t Pixel(int32_t x, int32_t y) { return platform_->window().Frame()[static_cast<size_t>(y) * 640 + x]; }

  EngineLog log_;
  FakeConfig cfg_;
  FakeEngineApp* fake_app_ = nullptr;
};

TEST_F(ModalUiTest, TheScriptStandsStillWhileADialogRunsAndTheSoundIsLeftAlone) {
  CMainWnd& w = Start();
  FakeScript& script = *fakes().script;
  FakeLayers& layers = *fakes().layers;
  ASSERT_GT(script.steps, 0) << "the script runs before the dialog";
  // Set to 1 so that both changes show: it must read 0 while the dialog is up and be 1 again
  // afterwards.
  w.m_rightButtonActive = 1;
  // RunModalDialog returns only when the dialog has ended, so comparing these counts with later
  // ones covers its whole run.
  const int steps = script.steps, typed = layers.typed;
  const int fades = fakes().sound->fake_manager().fades;
  const size_t log_size = log_.lines.size();
  const uint32_t start = platform_->clock().Now();
  // Queued before the dialog opens, since the call below blocks and this Escape is what ends it.
  InputAfter(800, "key ESC");
  TestDialog d;
  // No expected value is -1, so a handler that never ran fails the checks.
  int right_during = -1, modal_during = -1, enabled_during = -1;
  uint32_t corner = 0, middle = 0;
  // Runs inside RunModalDialog, the only time the modal state can be seen, because it is put back
  // before the call returns. The captured locals must outlive that call.
  w.uiHost()->automation().On(Modal::Kind::kDialog, 900, [&](Driver&) {
    right_during = w.m_rightButtonActive;
    modal_during = w.m_modal;
    enabled_during = w.IsWindowEnabled();
    corner = Pixel(2, 2);
    // A point on the caption bar, 26 pixels in from the right edge and 10 down, while (2, 2) lies
    // outside the dialog and shows the game.
    middle = Pixel(d.frame_rect().right - 26, d.frame_rect().top + 10);
  });
  EXPECT_EQ(w.RunModalDialog(d), plat::ui::kIdCancel);
  EXPECT_GE(platform_->clock().Now() - start, 800u) << "the dialog was up for the scripted time";
  EXPECT_EQ(script.steps, steps) << "no instruction ran meanwhile";
  EXPECT_EQ(layers.typed, typed) << "no idle update ran meanwhile";
  EXPECT_EQ(fakes().sound->fake_manager().fades, fades);
  // Nothing was stopped, paused or muted: the audio goes on.
  std::vector<std::string> during(log_.lines.begin() + static_cast<ptrdiff_t>(log_size), log_.lines.end());
  // Only lines logged since log_size are searched, so sound calls made during startup don't count.
  for (const std::string& l : during) {
    EXPECT_EQ(l.find("stop"), std::string::npos) << l;
    EXPECT_EQ(l.find("pause"), std::string::npos) << l;
    EXPECT_EQ(l.find("restore"), std::string::npos) << l;
  }
  EXPECT_EQ(right_during, 0);
  EXPECT_EQ(modal_during, 1);
  EXPECT_EQ(enabled_during, 0);
  EXPECT_EQ(w.m_rightButtonActive, 1);
  EXPECT_EQ(w.m_modal, 0);
  EXPECT_TRUE(w.IsWindowEnabled());
  // Over the game's picture, which comes back afterwards.
  EXPECT_EQ(corner, layers.colour);
  EXPECT_EQ(middle, plat::ui::colour::kCaption);
  EXPECT_EQ(Pixel(320, 240), layers.colour);
  // And the script goes on.
  app_->RunOnce();
  EXPECT_GT(script.steps, steps);
}

TEST_F(ModalUiTest, TheGameRepaintsUnderTheDialogAndACloseCancelsIt) {
  CMainWnd& w = Start();
  FakeLayers& layers = *fakes().layers;
  InputAfter(200, "close");
  TestDialog d;
  w.uiHost()->automation().On(Modal::Kind::kDialog, 900, [&](Driver&) {
    // The colour changes while the dialog is up, so the check after closing tells a fresh game
    // picture from one kept since the dialog opened.
    layers.colour = 0x654321;
    w.RepaintRect(plat::kScreenRect);
    EXPECT_EQ(Pixel(2, 2), 0x654321u);
    EXPECT_EQ(Pixel(d.frame_rect().right - 26, d.frame_rect().top + 10), plat::ui::colour::kCaption);
  });
  EXPECT_EQ(w.RunModalDialog(d), plat::ui::kIdCancel);
  EXPECT_TRUE(w.HasWindow()) << "the close went to the dialog, not to the game";
  EXPECT_EQ(Pixel(320, 240), 0x654321u);
}

TEST_F(ModalUiTest, AQuitDuringADialogEndsItAndStaysQueued) {
  CMainWnd& w = Start();
  TestDialog d;
  // The quit is posted from inside the dialog's own loop. The dialog returns -1, which is no
  // button's id, and leaves the quit in the queue for RunOnce to end on.
  w.uiHost()->automation().On(Modal::Kind::kDialog, 900,
                              [&](Driver&) { platform_->queue().Post(plat::Message{plat::MsgKind::kQuit}); });
  EXPECT_EQ(w.RunModalDialog(d), -1);
  EXPECT_FALSE(app_->RunOnce()) << "the loop ends on the quit";
}

TEST_F(ModalUiTest, BoxesAfterTheWindowIsUpAreDrawnOnTheOverlay) {
  CMainWnd& w = Start();
  FakeLayers& layers = *fakes().layers;
  uint32_t centre = 0;
  // Called while the box is still up, the only moment its pixels can be sampled; the last Pixel
  // check shows the game's colour again.
  platform_->options().on_box = [&](const plat::BoxRecord&) { centre = Pixel(320, 240); };
  platform_->options().answers = {plat::kAnswerNo};
  EXPECT_EQ(w.ShowMessage(Sjis("終了しますか？"), plat::kBoxYesNo), plat::kAnswerNo);
  EXPECT_NE(centre, layers.colour) << "the box was in the window while it was answered";
  EXPECT_EQ(platform_->boxes().back().caption_cp932, ctx_->app.m_titleText);
  EXPECT_EQ(Pixel(320, 240), layers.colour);
  // Answered by the keys through the overlay.
  w.uiHost()->automation().On(Modal::Kind::kMessageBox, -1, [&](Driver& drv) {
    // Tab moves from Yes to No, so Return answers No; Return alone would not show that the keys
    // reached the box.
    drv.Key(plat::kVkTab);
    drv.Key(plat::kVkReturn);
  });
  EXPECT_EQ(w.ShowMessage("x", plat::kBoxYesNo), plat::kAnswerNo);
}

TEST_F(ModalUiTest, AMenuCommandTakenArrivesAsACommandOfTheWindow) {
  CMainWnd& w = Start();
  plat::ui::Menu m(131);
  m.Append(32775, "Properties");
  m.Append(32801, "Quit");
  w.uiHost()->automation().On(Modal::Kind::kMenu, 131, [&](Driver& drv) { drv.Choose(32801); });
  EXPECT_EQ(w.TrackPopupMenu(m, plat::Point{320, 200}, true), 32801);
  plat::Message msg;
  bool found = false;
  // Drains the queue to its end even after the command is found, because the last check needs it
  // empty before the menu is shown again.
  while (platform_->queue().Take(msg))
    if (msg.kind == plat::MsgKind::kCommand && msg.code == 32801) found = true;
  EXPECT_TRUE(found);
  w.uiHost()->automation().On(Modal::Kind::kMenu, 131, [&](Driver& drv) { drv.Key(plat::kVkEscape); });
  // Escape gives 0, which is no command's code, and posts nothing.
  EXPECT_EQ(w.TrackPopupMenu(m, plat::Point{320, 200}, true), 0);
  EXPECT_TRUE(platform_->queue().Empty()) << "no command without a choice";
}

}  // namespace
}  // namespace engine::testing
