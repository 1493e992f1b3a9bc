// The popup menu as the main window shows it, driven headless: the command
// taken arrives as a menu command of the window, Tab closes the menu without
// one, and the window's popup-menu and backlog bytes are kept around it.
#include <gtest/gtest.h>

#include "app/kolven_popup_menu.h"
#include "app_fixture.h"
#include "engine/text_helpers.h"
#include "fake_engine.h"
#include "platform/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_host.h"

namespace engine::testing {
namespace {

using plat::ui::Driver;
using plat::ui::Modal;

class PopupMenuRunTest : public AppFixture {
 protected:
  CMainWnd& Start() {
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    app_ = std::make_unique<FakeEngineApp>(*ctx_, folder_, log_, cfg_);
    EXPECT_EQ(app_->InitInstance(), 1);
    for (int i = 0; i < 3; ++i) app_->RunOnce();
    return *app_->mainWindow();
  }
  // The menu commands posted to the window since the queue was last drained.
  std::vector<uint32_t> Commands() {
    std::vector<uint32_t> out;
    plat::Message m;
    while (platform_->queue().Take(m))
      if (m.kind == plat::MsgKind::kCommand) out.push_back(m.code);
    return out;
  }

  EngineLog log_;
  FakeConfig cfg_;
};

TEST_F(PopupMenuRunTest, DownAndEnterDeliverTheLoadCommand) {
  CMainWnd& w = Start();
  Commands();
  w.m_backlogAllowed = 1;
  KolvenPopupMenu menu(*ctx_);
  int open_during = -1, backlog_during = -1;
  plat::Rect bounds;
  w.uiHost()->automation().On(Modal::Kind::kMenu, CPopupMenu::kMenuId, [&](Driver& d) {
    open_during = w.m_popupMenuOpen;
    backlog_during = w.m_backlogAllowed;
    bounds = d.menu()->Bounds();
    // Window show/hide, screen mode, properties, then LOAD (the separator is passed over).
    for (int i = 0; i < 4; ++i) d.Key(plat::kVkDown);
    d.Key(plat::kVkReturn);
  });
  menu.Show();
  EXPECT_EQ(Commands(), std::vector<uint32_t>{kCmdLoad});
  EXPECT_EQ(open_during, 1);
  EXPECT_EQ(backlog_during, 0) << "the backlog is held back while the menu is up";
  EXPECT_EQ(w.m_popupMenuOpen, 0);
  EXPECT_EQ(w.m_backlogAllowed, 1);
  EXPECT_EQ(bounds.left, 320) << "at x 320 of the game screen";
  EXPECT_LE(bounds.bottom, 480) << "moved up where it would leave the screen below 200";
  EXPECT_EQ(menu.popup()->Text(kCmdAutoMode), Sjis("オートクリック"));
}

TEST_F(PopupMenuRunTest, TabClosesTheMenuWithoutACommand) {
  CMainWnd& w = Start();
  Commands();
  KolvenPopupMenu menu(*ctx_);
  // The window's filter turns the Tab into an Escape posted to the menu.
  w.uiHost()->automation().On(Modal::Kind::kMenu, CPopupMenu::kMenuId, [&](Driver& d) {
    d.Key(plat::kVkDown);
    d.Key(plat::kVkTab);
  });
  menu.Show();
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(w.m_popupMenuOpen, 0);
}

TEST_F(PopupMenuRunTest, TheScenarioItemIsTakenLikeAnyOther) {
  CMainWnd& w = Start();
  Commands();
  KolvenPopupMenu menu(*ctx_);
  menu.SetItemText(0, "Phone(&Z)");
  menu.SetPlacement(2);
  w.uiHost()->automation().On(Modal::Kind::kMenu, CPopupMenu::kMenuId, [&](Driver& d) { d.Key(plat::kVkEnd); d.Key(plat::kVkReturn); });
  menu.Show();
  EXPECT_EQ(Commands(), std::vector<uint32_t>{kCmdScenarioItem1});
}

TEST_F(PopupMenuRunTest, TheTimeLimitEndsTheRunInsideTheMenuAndKeepsItsFrame) {
  // Input left for later: the menu is not given up for want of input.
  ASSERT_TRUE(plat::ParseInputScript("9000 move 1 1\n", options_.events, nullptr));
  platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
  ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
  StartOptions o;
  o.max_ms = 300;
  app_ = std::make_unique<FakeEngineApp>(*ctx_, folder_, log_, cfg_, o);
  ASSERT_EQ(app_->InitInstance(), 1);
  for (int i = 0; i < 3; ++i) app_->RunOnce();
  KolvenPopupMenu menu(*ctx_);
  plat::Rect bounds;
  app_->mainWindow()->uiHost()->automation().On(Modal::Kind::kMenu, CPopupMenu::kMenuId,
                                                 [&](Driver& d) { bounds = d.menu()->Bounds(); });
  menu.Show();
  EXPECT_LT(platform_->clock().Now(), 9000u) << "the menu ended at the time limit";
  EXPECT_FALSE(platform_->window().Exists()) << "the quit was confirmed";
  const std::vector<uint32_t>& frame = app_->frame_at_limit();
  ASSERT_EQ(frame.size(), static_cast<size_t>(plat::kScreenWidth) * plat::kScreenHeight);
  ASSERT_FALSE(bounds.Empty());
  const int32_t x = bounds.right - 8, y = bounds.top + 10;
  EXPECT_EQ(frame[static_cast<size_t>(y) * plat::kScreenWidth + x] & 0xFFFFFFu, 0xC0C0C0u) << "the menu is in the frame";
}

}  // namespace
}  // namespace engine::testing
