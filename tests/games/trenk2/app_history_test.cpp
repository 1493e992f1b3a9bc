// The main window's side of TRENK2's history view, on the real window with
// TRENK2's own layer manager and message windows: when the wheel and the
// history keys may open it, what opening and closing do around it, and the
// input it takes while open; the wheel a popup hands on.
#include <gtest/gtest.h>

#include "games/trenk2/popups/popups.h"
#include "games/trenk2/windows/message_window_set.h"
#include "graphics/layer_manager.h"
#include "platform/keys.h"
#include "popups/popup_set.h"
#include "trenk2_app_fixture.h"

namespace trenk2::testing {
namespace {

class Trenk2HistoryWindowTest : public Trenk2AppFixture {
 protected:
  void SetUp() override {
    Trenk2AppFixture::SetUp();
    FakeTrenk2Factory::real_layers = true;
    window = &Start();
    set = window->windowSet();
    ASSERT_TRUE(set);
    win = set->GetWindow(0);
    auto frame = std::make_unique<engine::CSurface>();
    ASSERT_TRUE(frame->Create(640, 140, 0));
    ASSERT_TRUE(win->SetFrame(std::move(frame)));
    win->MoveTo(0, 340);
    win->Open();
    window->SetBacklogAllowed(true);
    window->SetRightButtonActive(true);
  }
  void TearDown() override {
    FakeTrenk2Factory::real_layers = false;
    Trenk2AppFixture::TearDown();
  }
  void Message(const char* text) {
    win->StartBacklogMessage();
    win->AppendLog(text, 20, 0, 0, 0, nullptr);
  }

  RecordingWindow* window = nullptr;
  CMessageWindowSet* set = nullptr;
  CMessageWindow* win = nullptr;
};

TEST_F(Trenk2HistoryWindowTest, TheViewOpensOnlyWhenNothingStandsAgainstIt) {
  Message("A");
  Message("B");
  EXPECT_FALSE(window->OpenHistory(-1)) << "one message page";
  Message("C");
  auto* layers = dynamic_cast<engine::CLayerManager*>(window->layers());
  ASSERT_TRUE(layers);
  struct Case {
    const char* name;
    std::function<void()> block, unblock;
  } cases[] = {
      {"a transition runs", [&] { layers->m_transitionRunning = 1; }, [&] { layers->m_transitionRunning = 0; }},
      {"the script has stopped", [&] { window->m_quitting = 1; }, [&] { window->m_quitting = 0; }},
      {"the main window does not allow it", [&] { window->SetBacklogAllowed(false); },
       [&] { window->SetBacklogAllowed(true); }},
      {"the window holds a choice",
       [&] {
         win->SetChoiceItem(0, "x", 0, 0, 10, 10);
         win->BeginChoice(1, 2);
       },
       [&] { win->EndChoice(); }},
  };
  for (const Case& c : cases) {
    c.block();
    window->OnWheelOpenHistory(120);
    EXPECT_FALSE(window->IsHistoryOpen()) << c.name;
    c.unblock();
  }
  window->OnWheelOpenHistory(-120);  // towards the player: no view
  EXPECT_FALSE(window->IsHistoryOpen());
  window->OnWheelOpenHistory(120);
  ASSERT_TRUE(window->IsHistoryOpen());
  EXPECT_EQ(win->m_historyPage, 1);
  EXPECT_FALSE(window->OpenHistory(0)) << "a view is open";
  // The wheel now turns the pages.
  window->OnWheelOpenHistory(120);
  EXPECT_EQ(win->m_historyPage, 0);
  window->OnWheelOpenHistory(-120);
  window->OnWheelOpenHistory(-120);
  EXPECT_EQ(win->m_historyPage, 1);
  EXPECT_TRUE(win->m_historyAtEnd);
  EXPECT_TRUE(window->IsHistoryOpen());
}

TEST_F(Trenk2HistoryWindowTest, TheWheelOnAPopupReachesTheViewUnlessTheLeftButtonIsHeld) {
  for (const char* m : {"A", "B", "C"}) Message(m);
  auto* popups = dynamic_cast<engine::CPopupSet*>(app_->fakes->Popups());
  ASSERT_TRUE(popups);
  std::unique_ptr<CItemPopupWnd> popup = popups->MakeItemPopup<CItemPopupWnd>();
  popup->Resize(100, 60);
  ASSERT_TRUE(popup->CreatePopupWindow());
  platform_->input().SetSync(plat::kVkLButton, true);
  EXPECT_EQ(popup->OnMsWheelRoll(120, plat::Point{10, 10}), 0);
  EXPECT_FALSE(window->IsHistoryOpen());
  platform_->input().SetSync(plat::kVkLButton, false);
  EXPECT_EQ(popup->OnMsWheelRoll(120, plat::Point{10, 10}), 1);
  ASSERT_TRUE(window->IsHistoryOpen());
  EXPECT_EQ(win->m_historyPage, 1);
  EXPECT_EQ(popup->OnMsWheelRoll(120, plat::Point{10, 10}), 1);
  EXPECT_EQ(win->m_historyPage, 0);
}

TEST_F(Trenk2HistoryWindowTest, OpeningShowsHiddenWindowsHoldsTheRightClickAndTheScriptAndClosingUndoesIt) {
  for (const char* m : {"A", "B", "C"}) Message(m);
  set->HideAll(true);
  ASSERT_EQ(set->WindowsState(), 2);
  window->OnKeyOpenHistory(plat::kVkHome);
  ASSERT_TRUE(window->IsHistoryOpen());
  EXPECT_EQ(win->m_historyPage, 0);
  EXPECT_EQ(set->WindowsState(), 1);
  EXPECT_FALSE(window->IsRightButtonActive());
  EXPECT_TRUE(window->IsScriptBlocked());
  // A click on the screen closes it; its release goes no further.
  window->OnLButtonDown(0, plat::Point{20, 20});
  EXPECT_FALSE(window->IsHistoryOpen());
  window->OnLButtonUp(0, plat::Point{20, 20});
  EXPECT_EQ(set->WindowsState(), 2);
  EXPECT_TRUE(window->IsRightButtonActive());
  EXPECT_FALSE(window->IsScriptBlocked());
  // The keys while open: Up on the first page stays, End closes.
  set->HideAll(false);
  window->OnKeyOpenHistory(plat::kVkPrior);
  ASSERT_TRUE(window->IsHistoryOpen());
  window->OnKeyDown(plat::kVkUp, 0, 0);
  window->OnKeyDown(plat::kVkUp, 0, 0);
  EXPECT_EQ(win->m_historyPage, 0);
  window->OnKeyDown(plat::kVkEnd, 0, 0);
  EXPECT_FALSE(window->IsHistoryOpen());
  EXPECT_EQ(set->WindowsState(), 1);
  // Down on the last page closes too; Esc as End.
  for (uint32_t close : {static_cast<uint32_t>(plat::kVkDown), static_cast<uint32_t>(plat::kVkEscape)}) {
    window->OnKeyOpenHistory(plat::kVkPrior);
    ASSERT_TRUE(window->IsHistoryOpen());
    window->OnKeyDown(close, 0, 0);
    EXPECT_FALSE(window->IsHistoryOpen()) << close;
  }
}

}  // namespace
}  // namespace trenk2::testing
