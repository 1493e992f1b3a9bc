// PELIM's message windows and layer text on the test host (TRENK2's layer
// manager with PELIM's window set, PELIM's profile without the backslash
// escape): the backslash drawn as a character in a window and by op 91, the
// text dropped by a closed window, the choice answered only on the pressed
// choice, the release's rule, and op 218's value in window 0's backlog.
#include "games/pelim/windows/message_window.h"

#include <gtest/gtest.h>

#include "../dorva/dorva_window_fixture.h"

namespace pelim {
namespace {

using dorva::testing::Bytes;
using dorva::testing::Full;
using engine::testing::Cat;
using engine::testing::TextRun;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kYellow = 0x00FFFF, kNavy = 0x800000;

class PelimWindowTest : public dorva::testing::WindowHost<CMessageWindowSet, CMessageWindow> {
 protected:
  void SetUp() override {
    WindowHost::SetUp();
    ctx()->profile.backslash_escapes = false;
  }
  void TearDown() override {
    ctx()->profile.backslash_escapes = true;
    WindowHost::TearDown();
  }
  engine::CLayerManager::WindowSetMaker MakerUnderTest() override { return WindowSetMaker(); }
  // Three answers one under another (text-area rows 0, 30, 60; 300 x 24),
  // waiting for the pick into variable 60.
  void ThreeAnswers() {
    win->SetChoiceColors(kWhite, kBlack, kBlack, kYellow, kBlack, kNavy);
    for (int32_t i = 0; i < 3; ++i) win->SetChoiceItem(i, ("ANSWER" + std::to_string(i)).c_str(), 0, 30 * i, 300, 24);
    win->BeginChoice(3, 2);
    win->SetChoiceInput(60, 0);
  }
  // A point on answer i, in screen coordinates.
  static plat::Point OnAnswer(int32_t i) { return plat::Point{kAt.x + 16 + 100, kAt.y + 16 + 30 * i + 5}; }
  void Press(plat::Point p) { set->MessageWindowsLButtonDown(1, p.x, p.y); }
  void Release(plat::Point p) { set->MessageWindowsLButtonUp(0, p.x, p.y); }
};

std::string Backslash() { return engine::FirstBranchOneByteTable().Char('\\'); }

TEST_F(PelimWindowTest, ABackslashIsACharacterOfTheTableAndTrenk2sProfileEscapesWithIt) {
  struct Case {
    bool escapes;
    Bytes text;
    std::string drawn;
    uint32_t shown;
  } cases[] = {
      {false, TextRun("A\\B"), Full("A") + Backslash() + Full("B"), 3},
      {true, TextRun("A\\B"), Full("AB"), 2},
      {false, Bytes{0xFF, 0x7F, 0x41, 0}, "A", 1},  // 0x7F: the byte as it is
      {false, Bytes{0xFF, 0x7F, '\\', 'B', 0}, "\\" + Full("B"), 2},
      {false, TextRun("\\\\"), Backslash() + Backslash(), 2},
  };
  for (const Case& c : cases) {
    ctx()->profile.backslash_escapes = c.escapes;
    win->m_textSurface->Fill(0, 0, 0);
    std::memset(win->m_textSurface->m_alphaPlane, 0,
                static_cast<size_t>(win->m_textSurface->m_alphaWidth) * win->m_textSurface->m_alphaHeight);
    Show(Cat({c.text, Bytes{2}}));
    Type();
    EXPECT_EQ(win->m_shownChars, c.shown) << c.drawn;
    auto want = Expected([&](engine::CSurface& s) { DrawText(s, 16, 16, c.drawn, win->m_textColor, win->m_frameColors[1]); });
    EXPECT_EQ(Differences(*want), 0) << c.drawn;
  }
}

TEST_F(PelimWindowTest, OpNinetyOneDrawsTheBackslashAsItsFullWidthForm) {
  auto* layers = dynamic_cast<trenk2::CLayerManager*>(layers_.get());
  ASSERT_NE(layers, nullptr);
  const std::string wide = Backslash();
  struct Case {
    bool escapes;
    Bytes codes, same_as;
  } cases[] = {
      {false, Bytes{255, 'A', '\\', 'B', 0}, Bytes{255, 'A', uint8_t(wide[0]), uint8_t(wide[1]), 'B', 0}},
      {true, Bytes{255, 'A', '\\', 'B', 0}, Bytes{255, 'A', 'B', 0}},
      {false, Bytes{255, 0x7F, '\\', 0}, Bytes{}},  // drawn as it is: checked below
  };
  auto draw = [&](int32_t layer, const Bytes& codes) {
    auto s = engine::testing::MakeSurface(200, 40);
    s->Fill(0, 0, 0);
    layers_->SetLayer(layer, std::move(s));
    layers->DrawCodedText(layer, 4, 4, codes.data(), static_cast<int32_t>(codes.size()), nullptr);
    return engine::testing::PictureHash(*layers_->Layer(layer));
  };
  for (const Case& c : cases) {
    ctx()->profile.backslash_escapes = c.escapes;
    const uint64_t got = draw(10, c.codes);
    if (c.same_as.empty()) {
      auto s = engine::testing::MakeSurface(200, 40);
      s->Fill(0, 0, 0);
      engine::testing::BoxFont font(layers->m_text.height);
      s->DrawString(4, 4, layers->m_text.ColorRef(), 0, &font, layers->m_text.height, "\\", false);
      EXPECT_EQ(got, engine::testing::PictureHash(*s));
    } else {
      EXPECT_EQ(got, draw(11, c.same_as)) << c.escapes;
    }
    EXPECT_NE(got, draw(12, Bytes{255, 0})) << "something is drawn";
  }
}

TEST_F(PelimWindowTest, TextToAClosedWindowIsDroppedWithoutAWaitAndAnOpenWindowTypesAndWaits) {
  win->Close();
  const std::vector<uint32_t> before = Screen();
  Show(Cat({TextRun("ABC"), Bytes{5}}));
  EXPECT_EQ(script.ended, 1) << "the script goes on at once";
  for (int i = 0; i < 5; ++i) win->Update();
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(win->m_mode, CMessageWindow::kNone);
  win->Open();
  win->SetTextSpeed(1);
  Show(Cat({TextRun("ABC"), Bytes{5}}));
  EXPECT_EQ(script.ended, 1);
  win->Update();
  EXPECT_EQ(win->m_mode, CMessageWindow::kTyping);
  Type();
  EXPECT_EQ(script.ended, 2);
  EXPECT_EQ(win->m_shownChars, 3u);
}

TEST_F(PelimWindowTest, AChoiceIsAnsweredOnlyByAReleaseOnThePressedChoice) {
  struct Case {
    const char* name;
    plat::Point press, release;
    bool chosen;
  } cases[] = {
      {"release outside the choices", OnAnswer(1), plat::Point{kAt.x + 500, kAt.y + 130}, false},
      {"release on another choice", OnAnswer(1), OnAnswer(2), false},
      {"press off the choices", plat::Point{kAt.x + 500, kAt.y + 130}, OnAnswer(1), false},
      {"press and release on choice 1", OnAnswer(1), OnAnswer(1), true},
  };
  for (const Case& c : cases) {
    ThreeAnswers();
    script.set.clear();
    script.ended = 0;
    Press(c.press);
    Release(c.release);
    EXPECT_FALSE(host.captured) << c.name;
    if (c.chosen) {
      EXPECT_EQ(script.set, (std::vector<std::pair<int32_t, int32_t>>{{60, 1}})) << c.name;
      EXPECT_EQ(script.ended, 1) << c.name;
      EXPECT_EQ(win->m_mode, CMessageWindow::kNone) << "the choice state ends";
    } else {
      EXPECT_TRUE(script.set.empty()) << c.name;
      EXPECT_EQ(script.ended, 0) << c.name;
      EXPECT_EQ(win->m_mode, CMessageWindow::kChoicePick) << c.name;
    }
  }
  // While text still types a release on a choice is no answer.
  ThreeAnswers();
  script.set.clear();
  win->SetTextSpeed(3);
  Show(Cat({TextRun("ABCDEF"), Bytes{5}}));
  win->Update();
  ASSERT_EQ(win->m_mode, CMessageWindow::kTyping);
  Press(OnAnswer(1));
  Release(OnAnswer(1));
  EXPECT_TRUE(script.set.empty());
}

TEST_F(PelimWindowTest, TheReleaseSetsTheClickByteOnlyWithTheCaptureOnTheScreenAndOpensNoHistory) {
  for (const char* m : {"ONE", "TWO", "THREE"}) {
    win->StartBacklogMessage();
    win->AppendLog(m, 20, 0, 0, 0, nullptr);
  }
  Show(Cat({TextRun("AB"), Bytes{2}, TextRun("CD"), Bytes{5}}));
  Type();
  ASSERT_EQ(win->m_mode, CMessageWindow::kClickWait);
  EXPECT_EQ(win->m_shownChars, 2u);
  // Off the screen without a full-screen capture: nothing.
  Press(plat::Point{kAt.x + 40, kAt.y + 40});
  Release(plat::Point{700, 10});
  EXPECT_EQ(win->m_clickByte, 0);
  EXPECT_FALSE(host.captured);
  win->Update();
  EXPECT_EQ(win->m_mode, CMessageWindow::kClickWait);
  // Off the screen with the main window's full-screen capture: the click.
  host.full_screen_capture = true;
  Press(plat::Point{kAt.x + 40, kAt.y + 40});
  Release(plat::Point{700, 10});
  host.full_screen_capture = false;
  EXPECT_EQ(win->m_clickByte, 1);
  EXPECT_FALSE(host.captured);
  win->m_clickByte = 0;
  // Without the capture a release on the screen is nothing either.
  Release(plat::Point{kAt.x + 40, kAt.y + 40});
  EXPECT_EQ(win->m_clickByte, 0);
  // With it: the click byte (no history view: only the main window opens
  // it), then the next line.
  Click();
  EXPECT_EQ(win->m_clickByte, 1);
  EXPECT_FALSE(win->IsHistoryOpen());
  EXPECT_EQ(win->m_mode, CMessageWindow::kClickWait) << "the update takes the click";
  win->Update();
  EXPECT_EQ(win->m_clickByte, 0);
  Type();
  EXPECT_EQ(win->m_shownChars, 4u);
  EXPECT_EQ(script.ended, 1);
  // Nor at the next click wait.
  Show(Cat({TextRun("E"), Bytes{2}, Bytes{5}}));
  Type();
  Click();
  EXPECT_FALSE(win->IsHistoryOpen());
}

TEST_F(PelimWindowTest, OpTwoEighteensValueGoesToWindowZerosBacklogLines) {
  set->SetLogSpeakerDefault(5);
  EXPECT_EQ(set->GetWindow(1)->m_value, 0);
  Show(Cat({TextRun("A"), Bytes{5}}));
  Type();
  EXPECT_EQ(win->m_lines[static_cast<size_t>(win->m_writeIndex)].speaker, 5);
}

}  // namespace
}  // namespace pelim
