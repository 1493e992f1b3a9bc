// DORVA's message windows on the test host (TRENK2's layer manager with
// DORVA's window set): leaving text mode back to a held choice or to the
// text and click items, the click items' place and colours, and the
// history view a release neither opens nor moves.
#include <gtest/gtest.h>

#include "dorva_window_fixture.h"

namespace dorva {
namespace {

using engine::testing::Cat;
using engine::testing::TextRun;
using testing::Bytes;
using testing::Full;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kYellow = 0x00FFFF, kNavy = 0x800000;

class DorvaWindowTest : public testing::WindowHost<CMessageWindowSet, CMessageWindow> {
 protected:
  engine::CLayerManager::WindowSetMaker MakerUnderTest() override { return WindowSetMaker(); }
  void ThreeAnswers() {
    win->SetChoiceColors(kWhite, kBlack, kBlack, kYellow, kBlack, kNavy);
    for (int32_t i = 0; i < 3; ++i) win->SetChoiceItem(i, ("ANSWER" + std::to_string(i)).c_str(), 0, 30 * i, 300, 24);
    win->BeginChoice(3, 2);
  }
};

TEST_F(DorvaWindowTest, LeavingTextModeWithTheChoiceHeldShowsTheChoicesAgain) {
  ThreeAnswers();
  const std::vector<uint32_t> choices = Screen();
  Show(Cat({TextRun("ABC"), Bytes{2}, Bytes{5}}));
  Type();
  ASSERT_EQ(win->m_mode, CMessageWindow::kClickWait);
  EXPECT_NE(Screen(), choices) << "the text is shown over the choices";
  Click();
  Type();
  EXPECT_EQ(script.ended, 1);
  EXPECT_EQ(win->m_kind & CMessageWindow::kKindText, 0);
  EXPECT_EQ(win->m_mode, CMessageWindow::kChoiceWait);
  EXPECT_EQ(Screen(), choices);
  // With the pick asked for, the choice goes back to taking it.
  win->SetChoiceInput(40, 0);
  Show(Cat({TextRun("D"), Bytes{5}}));
  Type();
  EXPECT_EQ(win->m_mode, CMessageWindow::kChoicePick);
}

TEST_F(DorvaWindowTest, LeavingTextModeWithoutAChoiceClearsTheHoverAndDrawsTextAndClickItems) {
  win->SetChoiceColors(kYellow, kNavy, kBlack, kWhite, kBlack, kBlack);
  win->AddClickItem("ITEM", 300, 80, 100, 24, 0x0000FF, 0x00FF00);
  win->m_hovered = 1;
  win->m_choiceCount = 3;
  Show(Cat({TextRun("AB"), Bytes{5}}));
  Type();
  EXPECT_EQ(script.ended, 1);
  EXPECT_EQ(win->m_mode, CMessageWindow::kNone);
  EXPECT_EQ(win->m_hovered, CMessageWindow::kNotYet);
  EXPECT_EQ(win->m_choiceCount, 0);
  auto want = Expected([&](engine::CSurface& s) {
    DrawText(s, 16, 16, Full("AB"), win->m_textColor, win->m_frameColors[1]);
    DrawText(s, 300, 80, "ITEM", kYellow, kNavy);
  });
  EXPECT_GT(LitPixels(*want), 0);
  EXPECT_EQ(Differences(*want), 0);
  // With no mode flag left, leaving changes nothing.
  win->m_textSurface->Fill(0, 0, 0);
  win->LeaveMode();
  EXPECT_EQ(engine::testing::PixelAt(*win->m_textSurface, 310, 90) & 0xFFFFFF, 0u);
}

TEST_F(DorvaWindowTest, AChoicesHeadingStaysOverTheNextMessagesUntilTheChoicesAreEmptied) {
  // A choice under its heading (op 28), picked and ended (op 23); then a
  // message to its end. The heading is one of the window's labels, drawn
  // again whenever a text ends, until op 26 empties them.
  struct Row {
    const char* what;
    bool emptied;
  };
  for (const Row& row : {Row{"op 26 after the choice", true}, Row{"no op 26", false}}) {
    SCOPED_TRACE(row.what);
    win->ClearChoices();
    win->AddClickItem("Q", 300, 80, 100, 24, 0, 0);
    ThreeAnswers();
    win->EndChoice();
    if (row.emptied) win->ClearChoices();
    Show(Cat({Bytes{3}, TextRun("AB"), Bytes{5}}));
    Type();
    ASSERT_EQ(script.ended, 1);
    script.ended = 0;
    auto want = Expected([&](engine::CSurface& s) {
      DrawText(s, 16, 16, Full("AB"), win->m_textColor, win->m_frameColors[1]);
      if (!row.emptied) DrawText(s, 300, 80, "Q", kWhite, kBlack);
    });
    EXPECT_EQ(Differences(*want), 0);
  }
}

TEST_F(DorvaWindowTest, AClickItemIsCentredWithTheSwitchAtOneAndAtItsPlaceAtZeroInTheItemColours) {
  win->SetChoiceColors(kYellow, kNavy, kBlack, kWhite, kBlack, kBlack);
  win->AddClickItem("HH", 100, 20, 200, 60, 0x0000FF, 0x00FF00);
  const int32_t w = win->Width("HH");
  struct Case {
    uint8_t centre;
    plat::Point at;
  } cases[] = {{0, {100, 20}}, {1, {(100 + 300 - w) / 2, (20 + 80 - win->m_fontHeight) / 2}}, {2, {100, 20}}};
  for (const Case& c : cases) {
    win->m_choiceCentre = c.centre;
    win->m_textSurface->Fill(0, 0, 0);
    std::memset(win->m_textSurface->m_alphaPlane, 0,
                static_cast<size_t>(win->m_textSurface->m_alphaWidth) * win->m_textSurface->m_alphaHeight);
    win->DrawClickItem(0);
    win->DrawClickItem(1);  // past the count: nothing
    auto want = Expected([&](engine::CSurface& s) { DrawText(s, c.at.x, c.at.y, "HH", kYellow, kNavy); });
    EXPECT_EQ(Differences(*want), 0) << int(c.centre);
  }
}

TEST_F(DorvaWindowTest, AReleaseOpensNoHistoryViewAndLeavesAnOpenOneOnItsPage) {
  for (const char* m : {"ONE", "TWO", "THREE"}) {
    win->StartBacklogMessage();
    win->AppendLog(m, 20, 0, 0, 0, nullptr);
  }
  Show(Cat({TextRun("A"), Bytes{2}, Bytes{5}}));
  Type();
  Click();
  EXPECT_FALSE(win->IsHistoryOpen()) << "only the main window opens the view";
  ASSERT_TRUE(win->OpenHistory(0));
  EXPECT_EQ(win->m_historyPage, 0);
  // While the view is open a release leaves it on its page.
  ASSERT_TRUE(win->HistoryPageForward());
  Click();
  EXPECT_TRUE(win->IsHistoryOpen());
  EXPECT_EQ(win->m_historyPage, 1);
  // After the view closed, a release opens nothing.
  win->CloseHistory();
  Click();
  EXPECT_FALSE(win->IsHistoryOpen());
}

}  // namespace
}  // namespace dorva
