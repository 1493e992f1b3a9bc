// TRENK2's choices, click items and history view on a real window (real
// surfaces and fonts) with a recording host: the centring, the item limit,
// the hover, keys and picks with their answers, and the history's pages,
// keys, page number, fonts and limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "games/trenk2/windows/message_window.h"
#include "games/trenk2/windows/message_window_set.h"
#include "platform/keys.h"
#include "popups/log_wnd.h"
#include "windows/message_fakes.h"
#include "windows/message_frame_layer.h"
#include "windows/panel_text.h"
#include "windows/window_world.h"

namespace trenk2 {
namespace {

using engine::testing::FakeMessageHost;
using engine::testing::FakeScript;
using engine::testing::Rgb;
using engine::testing::WindowWorld;

// Colours passed to the window have red in the low byte, so 0x00FFFF is yellow and 0x800000 a dark
// blue. Rgb() gives them with red on top, so the same blue reads 0x000080 in the checks.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kYellow = 0x00FFFF, kNavy = 0x800000;

class Trenk2ChoiceTest : public ::testing::Test {
 protected:
  // The script and host must be in the context before the window is used. The window is 600 x 140
  // with its top at y 340, and its text area begins 16 pixels in from the left and top, which the
  // pointer tests add up by hand.
  void SetUp() override {
    w.ctx().windows.script = &script;
    w.ctx().windows.message_host = &host;
    ASSERT_TRUE(win.SetFrame(engine::testing::FlatSurface(600, 140, 0x204060)));
    win.MoveTo(0, 340);
    win.SetTextSpeed(0);
    win.Open();
    // The first three colours are for an answer at rest, the last three for one under the pointer;
    // the sixth fills the hover box.
    win.SetChoiceColors(kWhite, kBlack, kBlack, kYellow, kBlack, kNavy);
  }
  // The reset stands here and not in the test that changes the language, so that it also runs when
  // an ASSERT leaves that test early.
  void TearDown() override { w.ctx().language = 0; }
  // Three answers one under another (text-area rows 0, 30, 60; 300 x 24).
  void ThreeAnswers(uint32_t flags = 2) {
    // With the 16 pixel margin the answers cover x 16 to 316 and y 16 to 40, 46 to 70 and 76 to
    // 100, so gaps of 6 pixels lie between them. Flag 2 shows the answers, flag 4 centres their
    // texts.
    for (int32_t i = 0; i < 3; ++i) win.SetChoiceItem(i, ("ANSWER" + std::to_string(i)).c_str(), 0, 30 * i, 300, 24);
    win.BeginChoice(3, flags);
  }
  // The lit pixels' box of the text surface inside `area`.
  plat::Rect LitBox(const plat::Rect& area) {
    // Only pure white counts, so shadows and boxes are not measured. The box starts inside out and
    // its right and bottom are exclusive; when nothing is lit, left stays INT32_MAX.
    const engine::CSurface& s = *win.m_textSurface;
    plat::Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x)
        if (Rgb(s, x, y) == 0xFFFFFF) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }
  // Any state other than normal counts, so a result of 1 also shows that the previously lit answer
  // was put out.
  int32_t Lit() {
    int32_t n = 0;
    for (const engine::CItemRecord& r : win.m_choices) n += r.state != engine::CItemRecord::kNormal;
    return n;
  }

  WindowWorld w;
  FakeScript script;
  FakeMessageHost host;
  CMessageWindow win;
};

TEST_F(Trenk2ChoiceTest, TheCentringSwitchCentresTheTextInItsRectangleBothWays) {
  win.SetChoiceItem(0, "HH", 0, 0, 300, 60);  // (16, 16)-(316, 76)
  win.BeginChoice(1, 2 | 4);
  const plat::Rect centred = LitBox(plat::Rect{16, 16, 316, 76});
  // This guards the averages below: an empty box keeps its start values, whose sums mean nothing.
  ASSERT_LT(centred.left, centred.right);
  // The rectangle's middle is (16 + 316) / 2 = 166 across and (16 + 76) / 2 = 46 down. The
  // tolerance allows for glyphs that do not fill their cells evenly.
  EXPECT_NEAR((centred.left + centred.right) / 2, 166, 2);
  EXPECT_NEAR((centred.top + centred.bottom) / 2, 46, 3);
  // The record outlives the first BeginChoice, so the same item is drawn again without the
  // centring bit and now starts near (16, 16).
  win.BeginChoice(1, 2);
  const plat::Rect plain = LitBox(plat::Rect{16, 16, 316, 76});
  EXPECT_LT(plain.left, 20);
  EXPECT_LT(plain.top, 22);
  // Without the show bit nothing is drawn.
  win.BeginChoice(1, 0);
  EXPECT_EQ(LitBox(plat::Rect{16, 16, 316, 76}).left, INT32_MAX);
}

TEST_F(Trenk2ChoiceTest, ThirtyTwoClickItemsAreKeptAndAThirtyThirdIgnored) {
  // The loop runs from 0 to 32 inclusive, which makes 33 calls for 32 places.
  for (int32_t k = 0; k <= 32; ++k) win.AddClickItem(std::to_string(k).c_str(), 0, k, 10, 10, kWhite, kBlack);
  EXPECT_EQ(win.m_clickItemCount, 32);
  // The last place still holds the 32nd item, so the extra one neither overwrote it nor was
  // counted.
  EXPECT_EQ(win.m_clickItems[31].text, "31");
  win.ClearChoices();
  EXPECT_EQ(win.m_clickItemCount, 0);
  // Choice records outside 0..31 are ignored too.
  win.SetChoiceItem(32, "x", 0, 0, 1, 1);
  win.SetChoiceText(-1, "x", 1);
  win.SetChoiceText(32, "x", 1);
  for (const engine::CItemRecord& r : win.m_choices) EXPECT_FALSE(r.used);
  win.SetChoiceItem(1, "old", 0, 0, 1, 1);
  // The length argument limits the copy: 3 characters of "NEWER" replace the old text.
  win.SetChoiceText(1, "NEWER", 3);
  EXPECT_EQ(win.m_choices[1].text, "NEW");
}

TEST_F(Trenk2ChoiceTest, HitTestGivesTheRecordUnderThePointOrTheCount) {
  // With no choices the count is 0, which is also the first index, so a caller must compare the
  // result with the count before using it as an answer.
  EXPECT_EQ(win.HitTestChoice(plat::Point{20, 20}), 0);  // no choices
  ThreeAnswers();
  struct Case {
    plat::Point p;
    // The points test the edges: (315, 69) is the last pixel of answer 1, (316, 20) is one past
    // the right edge, and (20, 41) lies in the gap between y 40 and 46. The last two hit nothing
    // and give the count, 3.
    int32_t want;
  } cases[] = {{{20, 20}, 0}, {{315, 69}, 1}, {{100, 80}, 2}, {{316, 20}, 3}, {{20, 41}, 3}};
  for (const Case& c : cases) EXPECT_EQ(win.HitTestChoice(c.p), c.want) << c.p.x << "," << c.p.y;
}

TEST_F(Trenk2ChoiceTest, TheKeysLightByTheSearchAndEnterPicksTheLitAnswer) {
  ThreeAnswers();
  // In mode 0 the pick is written to script variable 50 as soon as it is made.
  win.SetChoiceInput(50, 0);
  ASSERT_EQ(win.m_mode, CMessageWindow::kChoicePick);
  struct Step {
    uint32_t key;
    // The steps run on from each other, each starting at the answer lit by the one before. Left
    // finds nothing beside answer 2 in a single column and stays; Down from there wraps to 0.
    int32_t lit;
  } steps[] = {{plat::kVkDown, 0},  // nothing lit: the answer nearest the top left
               {plat::kVkDown, 1}, {plat::kVkUp, 0}, {plat::kVkUp, 2},  // wraps to the bottom
               {plat::kVkLeft, 2}, {plat::kVkDown, 0}};
  for (const Step& s : steps) {
    win.OnKeyDown(s.key);
    EXPECT_EQ(Lit(), 1);
    EXPECT_EQ(win.m_choices[static_cast<size_t>(s.lit)].state, engine::CItemRecord::kHighlighted) << s.key;
  }
  // Answer 0 is lit after the steps, so Down moves to 1 and Enter writes 1 to variable 50 and ends
  // the script's wait.
  win.OnKeyDown(plat::kVkDown);
  win.OnKeyDown(plat::kVkReturn);
  EXPECT_EQ(script.set, (std::vector<std::pair<int32_t, int32_t>>{{50, 1}}));
  EXPECT_EQ(script.ended, 1);
  EXPECT_EQ(win.m_mode, CMessageWindow::kChoiceWait);
  EXPECT_EQ(win.m_selected, 1);
  // The pick made, the keys do nothing more.
  win.OnKeyDown(plat::kVkReturn);
  EXPECT_EQ(script.ended, 1);
}

TEST_F(Trenk2ChoiceTest, TheHoverFollowsThePointerInTheHoverColoursAndAReleaseOverItPicks) {
  ThreeAnswers();
  win.SetChoiceInput(51, 0);
  // The y is the window's top 340, the margin 16, the second row's 30 and 5 more, so 391 falls in
  // answer 1.
  win.OnMouseMove(200, 340 + 16 + 30 + 5);
  EXPECT_EQ(win.m_hovered, 1);
  EXPECT_TRUE(host.captured);
  // x 300 is to the right of the short text, so the pixel shows the box's colour and not a glyph.
  EXPECT_EQ(Rgb(*win.m_textSurface, 300, 16 + 30 + 2), 0x000080);  // the hover box
  EXPECT_EQ(Rgb(*win.m_textSurface, 300, 16 + 2), 0);               // the others unboxed
  // At y 20 the pointer is above the window, which puts out the hover, gives back the mouse
  // capture and redraws the row without its box.
  win.OnMouseMove(200, 20);  // above the window
  EXPECT_EQ(Lit(), 0);
  EXPECT_FALSE(host.captured);
  EXPECT_EQ(Rgb(*win.m_textSurface, 300, 16 + 30 + 2), 0);
  // A release over an answer lights it and picks it.
  EXPECT_TRUE(win.OnChoiceButtonUp(200, 340 + 16 + 60 + 5));
  EXPECT_EQ(script.set, (std::vector<std::pair<int32_t, int32_t>>{{51, 2}}));
  EXPECT_EQ(script.ended, 1);
  // The release of a key's click is not a pick.
  win.SetChoiceInput(52, 0);
  host.key_click = true;
  EXPECT_FALSE(win.OnChoiceButtonUp(200, 340 + 16 + 5));
  host.key_click = false;
  // Outside every answer nothing is picked.
  EXPECT_FALSE(win.OnChoiceButtonUp(500, 340 + 100));
  EXPECT_EQ(script.ended, 1);
}

TEST_F(Trenk2ChoiceTest, TheQueryGivesThePick254WithoutOneAndTheChoiceTestFollowsTheChoice) {
  EXPECT_FALSE(win.HoldsChoice());
  ThreeAnswers();
  EXPECT_TRUE(win.HoldsChoice());
  // Mode 1 opens the choice without making the script wait, and mode 3 asks for the result. Asked
  // before a pick, it writes 254 to variable 52.
  win.SetChoiceInput(52, 1);
  win.SetChoiceInput(52, 3);
  win.OnKeyDown(plat::kVkDown);
  win.OnKeyDown(plat::kVkReturn);
  // Enter wrote nothing by itself in mode 1; this query brings the pick, 0, into variable 53.
  win.SetChoiceInput(53, 3);
  EXPECT_EQ(script.set, (std::vector<std::pair<int32_t, int32_t>>{{52, 254}, {53, 0}}));
  EXPECT_EQ(script.ended, 0);  // mode 1 keeps the pick for the query
  win.SetChoiceInput(0, 2);
  EXPECT_EQ(win.m_mode, CMessageWindow::kChoiceWait);
  win.EndChoice();
  EXPECT_FALSE(win.HoldsChoice());
  EXPECT_EQ(win.m_mode, CMessageWindow::kNone);
  win.BeginChoice(0, 2);
  EXPECT_FALSE(win.HoldsChoice());  // no choice held
}

// ---- The history view ---------------------------------------------------------

class Trenk2HistoryTest : public Trenk2ChoiceTest {
 protected:
  // One message of `lines` lines (texts "<name>.<k>"); the next message
  // starts after it.
  void Message(const std::string& name, int32_t lines = 1) {
    // Lines after the first are begun by a "\n" run, so a message of n lines takes n places in the
    // log.
    win.StartBacklogMessage();
    for (int32_t k = 0; k < lines; ++k) {
      if (k > 0) win.AppendLog("\n", 20, 0, 0, 0, nullptr);
      win.AppendLog((name + "." + std::to_string(k)).c_str(), 20, 0, 0, 0, nullptr);
    }
  }
  // A page is stored as the index of its first line, so LayoutHistory or OpenHistory must have run
  // before. Splitting the line into runs removes the size and bold marks from its text.
  std::string FirstLineOf(int32_t page) {
    const int32_t i = win.m_historyPages[static_cast<size_t>(page)];
    std::string out;
    for (const engine::LogRun& r : engine::SplitLogRuns(win.m_lines[static_cast<size_t>(i)].text, 20)) out += r.text;
    return out;
  }
};

TEST_F(Trenk2HistoryTest, TheKeysTurnThePagesAndClose) {
  struct Case {
    const char* name;
    std::vector<uint32_t> keys;
    bool open;
    // Four messages give three pages, 0 to 2, because the current message D has no page. The page
    // is checked after a close as well: Up and then Esc leaves it at 1.
    int32_t page;
  } cases[] = {
      {"opens on the last page", {}, true, 2},
      {"Up on the first page stays", {plat::kVkHome, plat::kVkUp, plat::kVkPrior}, true, 0},
      {"Enter and Down go on", {plat::kVkHome, plat::kVkReturn, plat::kVkDown}, true, 2},
      {"Down on the last page closes", {plat::kVkDown}, false, 2},
      {"Enter on the last page closes", {plat::kVkReturn}, false, 2},
      {"Page Down on the last page stays", {plat::kVkNext}, true, 2},
      {"Page Up goes back", {plat::kVkPrior}, true, 1},
      {"End closes", {plat::kVkEnd}, false, 2},
      {"Esc closes", {plat::kVkUp, plat::kVkEscape}, false, 1},
  };
  for (const Case& c : cases) {
    win.ClearBacklog();
    for (const char* m : {"A", "B", "C", "D"}) Message(m);
    // The view puts its own surface in place of the window's, so the same pointer after the close
    // proves that the original came back and was not drawn anew.
    engine::CSurface* text = win.m_textSurface.get();
    ASSERT_TRUE(win.OpenHistory(-1)) << c.name;
    EXPECT_NE(win.m_textSurface.get(), text);
    for (uint32_t k : c.keys) win.HistoryKey(k);
    EXPECT_EQ(win.IsHistoryOpen(), c.open) << c.name;
    EXPECT_EQ(win.m_historyPage, c.page) << c.name;
    // Some keys have already closed the view by now, so this call also checks that closing twice
    // leaves the window's text in place.
    win.CloseHistory();
    // The window's own text is back.
    EXPECT_EQ(win.m_textSurface.get(), text) << c.name;
  }
}

TEST_F(Trenk2HistoryTest, ThePageForwardStopsAtTheLastPageAndMarksTheEnd) {
  for (const char* m : {"A", "B", "C"}) Message(m);
  ASSERT_TRUE(win.OpenHistory(0));
  EXPECT_TRUE(win.HistoryPageForward());
  EXPECT_FALSE(win.m_historyAtEnd);
  // On the last page the call returns false and sets the end mark but leaves the view open, unlike
  // the Down key, which closes it there.
  EXPECT_FALSE(win.HistoryPageForward());
  EXPECT_TRUE(win.m_historyAtEnd);
  EXPECT_TRUE(win.IsHistoryOpen());
  EXPECT_EQ(win.m_historyPage, 1);
  EXPECT_FALSE(win.OpenHistory(0));  // already open
}

TEST_F(Trenk2HistoryTest, ThePageNumberIsFullWidthInLanguageZeroAndHalfWidthElseInItsPlaceAndColours) {
  for (const char* m : {"A", "B", "C", "D"}) Message(m);
  for (int32_t language : {0, 1}) {
    w.ctx().language = language;
    // The font is made after the language is set, because the face depends on it.
    auto font = engine::CreatePanelFont(20, true, false);  // the language's face
    // Pages count from 0 here and from 1 on the screen, so page 1 of 3 is shown as 2/3.
    ASSERT_TRUE(win.OpenHistory(1));
    const std::string want = language == 0 ? engine::Sjis("　２／　３") : std::string(" 2/ 3");
    EXPECT_EQ(engine::CLogWnd::FormatPageIndicator(2, 3, static_cast<uint32_t>(language), true), want);
    auto ref = engine::MakeTextSurface(win.m_width, win.m_height);
    // The reference is drawn with the default look: position (464, 4), size 20, colour 255, which
    // is red, and a blue shadow.
    ref->DrawStringAlpha(464, 4, 255, 0xFF0000, font.get(), 20, want.c_str(), true);
    int32_t red = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 400; x < 600; ++x) {
        ASSERT_EQ(Rgb(*win.m_textSurface, x, y), Rgb(*ref, x, y)) << language << " " << x << "," << y;
        red += Rgb(*ref, x, y) == 0xFF0000;
      }
    // Two blank surfaces would also be equal, so some red pixels must have been seen.
    EXPECT_GT(red, 10);
    win.CloseHistory();
  }
  // Without the switch no number is drawn.
  win.m_history.show_page = 0;
  ASSERT_TRUE(win.OpenHistory(1));
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 400; x < 600; ++x) ASSERT_EQ(Rgb(*win.m_textSurface, x, y), 0u);
}

TEST_F(Trenk2HistoryTest, ALineOfSizes20And24And20DrawsTheMiddleInTheBold24Font) {
  win.StartBacklogMessage();
  win.AppendLog("HH", 20, 0, 0, 0, nullptr);
  win.AppendLog("HH", 24, 1, 0, 0, nullptr);
  win.AppendLog("HH", 20, 0, 0, 0, nullptr);
  Message("B");
  Message("C");
  // Each run is stored as a tab, two digits of size, one bold digit and the text, so "\t241HH" is
  // HH at size 24 in bold.
  EXPECT_EQ(win.m_lines[0].text, "\t200HH\t241HH\t200HH");
  ASSERT_TRUE(win.OpenHistory(0));
  // Only the size that differs from the text font is listed; the runs of plain 20 use the window's
  // own font.
  ASSERT_EQ(win.HistorySizes().size(), 1u);
  EXPECT_EQ(win.HistorySizes()[0], (engine::CLogTextSize{24, 1}));
  // The glyphs' heights, run by run.
  const engine::CSurface& s = *win.m_textSurface;
  auto font24 = engine::CreatePanelFont(24, true, false);
  // The widths say where each run begins: the first at x 16, the second at 16 + w20, the third a
  // further w24 on.
  const int32_t w20 = s.MeasureString(win.m_font.get(), "HH", 20, 0), w24 = s.MeasureString(font24.get(), "HH", 24, 0);
  auto height = [&](int32_t from, int32_t to) {
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = from; x < to; ++x)
        if (Rgb(s, x, y) == 0xFFFFFF) {
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
    return bottom - top;
  };
  const int32_t left = height(16, 16 + w20), middle = height(16 + w20, 16 + w20 + w24),
                right = height(16 + w20 + w24, 16 + 2 * w20 + w24);
  EXPECT_GT(left, 8);
  // Equal heights on both sides show that the third run went back to the text font after the bold
  // one.
  EXPECT_EQ(left, right);
  EXPECT_GT(middle, left);
}

TEST_F(Trenk2HistoryTest, After513LinesTheViewStartsAtTheSecondLineWritten) {
  Message("M1", 300);
  Message("M2", 212);
  // 300 + 212 + 1 = 513 lines, one more than the log keeps, so M1.0 falls out and page 0 begins at
  // M1.1. M1 and M2 get a page each and CUR, the current message, none.
  Message("CUR");  // the 513th line
  EXPECT_EQ(win.LayoutHistory(), 2);
  EXPECT_EQ(FirstLineOf(0), "M1.1");
  EXPECT_EQ(FirstLineOf(1), "M2.0");
  ASSERT_TRUE(win.OpenHistory(0));
}

TEST_F(Trenk2HistoryTest, OneHundredFiftyMessagesGive99PagesTheLastTheMessageBeforeTheCurrent) {
  for (int32_t n = 0; n < 150; ++n) Message("M" + std::to_string(n));
  EXPECT_EQ(win.LayoutHistory(), 99);
  EXPECT_EQ(FirstLineOf(98), "M148.0");
  // M149 is the current message and has no page. Of the 149 before it the newest 99 are kept, M50
  // to M148.
  EXPECT_EQ(FirstLineOf(0), "M50.0");
  // A single message before the current one is one page.
  win.ClearBacklog();
  Message("A");
  Message("B");
  EXPECT_EQ(win.LayoutHistory(), 1);
  win.ClearBacklog();
  // An empty log lays out no pages, and OpenHistory then refuses to open.
  EXPECT_EQ(win.LayoutHistory(), 0);
  EXPECT_FALSE(win.OpenHistory(-1));
}

TEST_F(Trenk2HistoryTest, FortyDistinctSizesDrawWithTheFirst32FontsAndTheTextFontForTheRest) {
  win.StartBacklogMessage();
  // Sizes 21 to 60 make 40 runs on one line. Size 20 is left out because it is the text font's own
  // and would take no place in the list.
  for (int32_t size = 21; size <= 60; ++size) win.AppendLog("H", size, size % 2, 0, 0, nullptr);
  Message("B");
  Message("C");
  ASSERT_TRUE(win.OpenHistory(0));
  EXPECT_EQ(win.HistorySizes().size(), 32u);
  EXPECT_EQ(win.m_historyFonts.size(), 32u);
  // Turning to the next page and back draws the crowded line a second time with the view still
  // open.
  win.HistoryKey(plat::kVkDown);
  win.HistoryKey(plat::kVkUp);
  EXPECT_TRUE(win.IsHistoryOpen());
}

TEST_F(Trenk2HistoryTest, TheSetForwardsTheViewAndTheWheelToTheOpenWindow) {
  CMessageWindowSet set;
  ASSERT_TRUE(set.CreateWindows());
  CMessageWindow& w1 = *set.GetWindow(1);
  ASSERT_TRUE(w1.SetFrame(engine::testing::FlatSurface(600, 140, 0x204060)));
  w1.Open();
  for (const char* m : {"A", "B", "C", "D"}) {
    w1.StartBacklogMessage();
    w1.AppendLog(m, 20, 0, 0, 0, nullptr);
  }
  EXPECT_EQ(set.HistoryWindow(), -1);
  // The false result tells the caller that no view took the wheel.
  EXPECT_FALSE(set.HistoryWheel(120));
  ASSERT_TRUE(set.OpenHistory(1, -1));
  EXPECT_FALSE(set.OpenHistory(0, -1));  // one view at a time
  EXPECT_EQ(set.HistoryWindow(), 1);
  EXPECT_TRUE(set.HistoryWheel(120));
  EXPECT_EQ(w1.m_historyPage, 1);
  EXPECT_TRUE(set.HistoryWheel(-120));
  // The first turn down goes from page 1 to 2; this one finds the last page, stays there and sets
  // the end mark without closing.
  EXPECT_TRUE(set.HistoryWheel(-120));
  EXPECT_EQ(w1.m_historyPage, 2);
  EXPECT_TRUE(w1.m_historyAtEnd);
  // The windows stand still meanwhile.
  set.UpdateAll();
  // End closes the view, and the false result reports that none is open any more.
  EXPECT_FALSE(set.HistoryKey(plat::kVkEnd));
  EXPECT_EQ(set.HistoryWindow(), -1);
  // The look reaches the window, the page number switched off.
  set.SetHistoryColors(1, 2);
  set.SetPageNumber(3, 4, 5, 6, 7, false);
  set.SetLineGap(8, 9);
  const CMessageLogLayer::HistorySettings& h = w1.m_history;
  EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(h.text), static_cast<int32_t>(h.text_shadow),
                                  static_cast<int32_t>(h.page), static_cast<int32_t>(h.page_shadow), h.page_x,
                                  h.page_y, h.page_size, h.show_page, h.stored, h.line_gap}),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0, 8, 9}));
  const CMessageLogLayer::HistorySettings defaults;
  // The defaults are read from a fresh object, apart from the window changed above: white text
  // with a blue shadow, a red page number with a blue shadow.
  EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(defaults.text), static_cast<int32_t>(defaults.text_shadow),
                                  static_cast<int32_t>(defaults.page), static_cast<int32_t>(defaults.page_shadow),
                                  defaults.page_x, defaults.page_y, defaults.page_size, defaults.stored,
                                  defaults.line_gap}),
            (std::vector<int32_t>{0xFFFFFF, 0xFF0000, 255, 0xFF0000, 464, 4, 20, 30, 2}));
}

}  // namespace
}  // namespace trenk2
