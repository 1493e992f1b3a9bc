// SORBE's backlog on its frame with the real script and the real text
// popups: the log commands reach it, and the openers run it in the nested
// loop only when there is history and right click is enabled.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_context.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/sorbe_popup_game.h"
#include "games/sorbe/popups/log_wnd.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "games/sorbe/script/script_context.h"
#include "popups/popup_overlays.h"
#include "platform/keys.h"
#include "platform/ui/automation.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_host.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpPlace = 32, kOpSkin = 33, kOpOpen = 41, kOpSystemOption = 55, kOpSetVariable = 65,
                  kOpLogColours = 161, kOpLogLabel = 162, kOpLogExtra = 166;
constexpr uint16_t kDoneVariable = 255;

class LogFactory final : public FakeSorbeFactory {
 public:
  using FakeSorbeFactory::FakeSorbeFactory;
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override {
    return SorbeFactory::CreateTextPopup(n);
  }
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override { return SorbeFactory::CreateImageArchive(); }
};

class LogApp final : public TestSorbeApp {
 public:
  LogApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg)
      : TestSorbeApp(ctx, std::move(folder), log, cfg, true, {}) {
    make_factory_ = [&log, &cfg](engine::EngineContext& c) { return std::make_unique<LogFactory>(c, log, cfg, true); };
  }
};

class SorbeLogFrameTest : public SorbeAppFixture {
 protected:
  SorbeLogFrameTest() {
    real_script_ = true;
    game_kind_ = "popup";
  }
  std::unique_ptr<TestSorbeApp> NewApp(engine::StartOptions) override {
    return std::make_unique<LogApp>(*ctx_, folder_, log_, cfg_);
  }
  CScriptContext& Script() { return *dynamic_cast<CScriptContext*>(app_->window->script()); }
  // Runs START: text window 0 opened, then `more`, then the end mark.
  void Run(const std::function<void(ScenarioWriter&)>& more) {
    ScenarioWriter w;
    w.Op(kOpSkin, Operands().U8(0).U8(0).Name("SKIN"));
    w.Op(kOpPlace, Operands().U8(0).Val(40).Val(300).Val(0).Val(0).U8(2));
    w.Op(kOpOpen, Operands().U8(0));
    more(w);
    w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", w.Build()));
    ASSERT_EQ(MakeApp().InitInstance(), 1);
    for (int i = 0; i < 60 && Script().m_variables->Get(kDoneVariable) != 1; ++i) {
      app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
    ASSERT_EQ(Script().m_variables->Get(kDoneVariable), 1);
  }
  CLogWnd& Log() { return *app_->window->backlog(); }
  void Messages(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      Log().MarkPageBreak();
      Log().Append(("M" + std::to_string(i) + "\n").c_str(), 20);
    }
  }
  // Whether `open` ran the backlog: an Esc waits in the queue to close it.
  bool Opens(const std::function<void()>& open) {
    platform_->queue().Post(plat::Message{plat::MsgKind::kKeyDown, plat::kVkEscape});
    Log().m_openMode = 99;
    open();
    const bool opened = Log().m_openMode != 99;
    EXPECT_FALSE(Log().IsOpen());
    EXPECT_FALSE(app_->window->IsLogWindowOpen());
    platform_->queue().Clear();
    return opened;
  }
};

TEST_F(SorbeLogFrameTest, TheLogCommandsReachTheBacklog) {
  Run([](ScenarioWriter& w) {
    w.Op(kOpLogColours, Operands().U8(255).U8(0).U8(0).U8(0).U8(0).U8(255));
    w.Op(kOpLogLabel, Operands().U8(0).U8(255).U8(0).U8(1).U8(2).U8(3).U16(18).U8(1).U16(300).U16(6));
    w.Op(kOpLogExtra, Operands().U8(7).U16(513).U16(1027));
  });
  EXPECT_EQ(Log().m_textRgb, 0x0000FFu);  // red in the low byte
  EXPECT_EQ(Log().m_shadowRgb, 0xFF0000u);
  EXPECT_EQ(Log().m_labelRgb, 0x00FF00u);
  EXPECT_EQ(Log().m_labelShadowRgb, 0x030201u);
  EXPECT_EQ(Log().m_labelSize, 18);
  EXPECT_EQ(Log().m_labelHalfWidth, 1);
  EXPECT_EQ(Log().m_labelX, 300);
  EXPECT_EQ(Log().m_labelY, 6);
  EXPECT_EQ(Log().m_labelEnabled, 1);
  EXPECT_EQ(Log().m_extraByte, 7);
  EXPECT_EQ(Log().m_extraWord1, 513);
  EXPECT_EQ(Log().m_extraWord2, 1027);
  EXPECT_FALSE(Script().m_stopped);
}

TEST_F(SorbeLogFrameTest, TheOpenersRunTheBacklogOnlyWithHistory) {
  Run([](ScenarioWriter&) {});
  auto key_up = [this](uint32_t vk) {
    return [this, vk] { app_->window->HandleMessage(plat::Message{plat::MsgKind::kKeyUp, vk}); };
  };
  Messages(1);
  EXPECT_FALSE(Opens(key_up(plat::kVkHome))) << "one message";
  EXPECT_FALSE(Opens([this] { app_->window->OnWheelOpenHistory(120); })) << "one message";
  EXPECT_FALSE(Opens([this] { app_->window->OpenBacklog(); })) << "one message";
  Messages(3);
  EXPECT_TRUE(Opens(key_up(plat::kVkHome)));
  EXPECT_EQ(Log().m_openMode, 1);
  EXPECT_TRUE(Opens(key_up(plat::kVkUp)));
  EXPECT_EQ(Log().m_openMode, 0);
  EXPECT_TRUE(Opens(key_up(plat::kVkPrior)));
  EXPECT_TRUE(Opens([this] { app_->window->OnWheelOpenHistory(120); }));
  EXPECT_FALSE(Opens([this] { app_->window->OnWheelOpenHistory(-120); }));
  EXPECT_TRUE(Opens([this] { app_->window->OpenBacklog(); }));
  // The popup shows its own text again.
  EXPECT_EQ(dynamic_cast<CTextPopupWnd*>(app_->window->child(0))->ShownSurface(),
            dynamic_cast<CTextPopupWnd*>(app_->window->child(0))->m_backBuffer.get());

  app_->window->m_backlogAllowed = 0;
  EXPECT_FALSE(Opens(key_up(plat::kVkHome))) << "right click disabled";
  app_->window->m_backlogAllowed = 1;
  app_->window->ClearLog();
  EXPECT_FALSE(Opens(key_up(plat::kVkHome))) << "after the log is cleared";
}

// Op 55 option 21 switches nothing in SORBE: with it off (and option 15 at
// 0, which enables right click whatever the value) the openers still run
// the backlog.
TEST_F(SorbeLogFrameTest, OptionTwentyOneOffLeavesTheBacklogToTheRightClickByte) {
  Run([](ScenarioWriter& w) {
    w.Op(kOpSystemOption, Operands().U8(21).U8(0));
    w.Op(kOpSystemOption, Operands().U8(15).U8(0));
  });
  ASSERT_EQ(ctx_->settings.m_rightClickEnabled, 0) << "the option stored its byte";
  EXPECT_TRUE(app_->window->IsRightClickEnabled());
  Messages(3);
  EXPECT_TRUE(Opens([this] { app_->window->HandleMessage(plat::Message{plat::MsgKind::kKeyUp, plat::kVkHome}); }));
  EXPECT_TRUE(Opens([this] { app_->window->OpenBacklog(); }));
}

// The wheel turned up over text popup 0 opens the backlog, as over the
// picture; turned down it does not.
TEST_F(SorbeLogFrameTest, TheWheelOverTextPopupZeroOpensTheBacklog) {
  Run([](ScenarioWriter&) {});
  Messages(3);
  auto* popup = dynamic_cast<CTextPopupWnd*>(app_->window->child(0));
  ASSERT_TRUE(popup && popup->host());
  const plat::Point over{popup->m_x + 10, popup->m_y + 10};
  ASSERT_EQ(popup->host()->PopupAt(over), popup);
  auto wheel = [this, over](int32_t delta) {
    return [this, over, delta] {
      app_->window->HandleMessage(plat::Message{plat::MsgKind::kWheel, 0, over.x, over.y, delta});
    };
  };
  EXPECT_TRUE(Opens(wheel(120)));
  EXPECT_EQ(Log().m_openMode, 0);
  EXPECT_FALSE(Opens(wheel(-120)));
}

// Text popup 0 clicked before (it has the popups' focus) and the backlog
// opened without a key: the keys let go inside still reach the backlog (a
// released Enter pages on) and the main window (the keyboard state).
TEST_F(SorbeLogFrameTest, KeysLetGoInsideReachTheBacklogThoughPopupZeroHadTheFocus) {
  Run([](ScenarioWriter&) {});
  Messages(3);
  auto* popup = dynamic_cast<CTextPopupWnd*>(app_->window->child(0));
  ASSERT_TRUE(popup && popup->host());
  popup->host()->SetFocus(popup);
  ctx_->keyboard->KeyDown(plat::kVkControl);
  platform_->queue().Post(plat::Message{plat::MsgKind::kKeyUp, plat::kVkControl});
  platform_->queue().Post(plat::Message{plat::MsgKind::kKeyUp, plat::kVkReturn});
  platform_->queue().Post(plat::Message{plat::MsgKind::kKeyDown, plat::kVkEscape});
  app_->window->OnKeyOpenHistory(plat::kVkHome);
  EXPECT_FALSE(Log().IsOpen());
  EXPECT_EQ(Log().CurrentPage(), 1) << "the released Enter did not page on";
  EXPECT_FALSE(ctx_->keyboard->IsDown(plat::kVkControl));
  platform_->queue().Clear();
}

// Right click is enabled from the start: with the backlog's history the
// first menu offers "show read messages again" though no op 244 ran, and
// the frame's byte alone decides it, not op 55 option 21's.
TEST_F(SorbeLogFrameTest, TheFirstMenuOffersTheReadMessagesByTheRightClickByteAlone) {
  cfg_.real_popup_menu = true;
  struct Case {
    const char* what;
    uint8_t right_click;
    uint8_t option21;
    bool offered;
  } cases[] = {{"as made", 1, 1, true}, {"option 21 off", 1, 0, true}, {"right click off", 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run([](ScenarioWriter&) {});
    CMainWnd& w = *app_->window;
    EXPECT_TRUE(w.IsRightClickEnabled()) << "1 at construction";
    EXPECT_FALSE(w.IsRightButtonActive()) << "op 244's byte is another";
    Messages(3);
    w.m_backlogAllowed = c.right_click;
    ctx_->settings.m_rightClickEnabled = c.option21;
    int menus = 0;
    bool offered = false;
    w.uiHost()->automation().On(plat::ui::Modal::Kind::kMenu, 131, [&](plat::ui::Driver& d) {
      ++menus;
      offered = !d.menu()->menu().IsGrayed(32812);
      d.Key(plat::kVkEscape);
    });
    for (plat::MsgKind kind : {plat::MsgKind::kButtonDown, plat::MsgKind::kButtonUp})
      w.HandleMessage(plat::Message{kind, plat::kVkRButton, 600, 20});
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(offered, c.offered);
    EXPECT_TRUE(w.IsRightClickEnabled()) << "set by the right click";
    app_->ExitInstance();
  }
}

// With the backlog open the buttons go to it: the middle button hides no
// window and the right button shows no popup menu.
TEST_F(SorbeLogFrameTest, WithTheBacklogOpenTheButtonsShowNoMenuAndHideNothing) {
  cfg_.real_popup_menu = true;
  Run([](ScenarioWriter&) {});
  Messages(3);
  int menus = 0;
  app_->window->uiHost()->automation().On(plat::ui::Modal::Kind::kMenu, 131, [&menus](plat::ui::Driver& d) {
    ++menus;
    d.Key(plat::kVkEscape);
  });
  for (uint32_t button : {plat::kVkMButton, plat::kVkRButton})
    for (plat::MsgKind kind : {plat::MsgKind::kButtonDown, plat::MsgKind::kButtonUp})
      platform_->queue().Post(plat::Message{kind, button, 600, 20});
  platform_->queue().Post(plat::Message{plat::MsgKind::kKeyDown, plat::kVkEscape});
  Log().m_openMode = 99;
  app_->window->OpenBacklog();
  EXPECT_NE(Log().m_openMode, 99) << "the backlog ran";
  EXPECT_FALSE(app_->window->IsLogWindowOpen());
  EXPECT_EQ(menus, 0);
  EXPECT_FALSE(app_->window->IsPopupMenuOpen());
  app_->OnIdle(0);
  EXPECT_EQ(app_->window->GetChildWindowsState(), 1) << "text popup 0 still shown";
  platform_->queue().Clear();
}

}  // namespace
}  // namespace sorbe::testing
