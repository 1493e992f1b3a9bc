// The second branch's message window's line set: a header and three lines
// typed side by side, one character a line and step, the line-set wait that
// a click or Ctrl ends, the save text and the one joined log entry, and a
// line set sent to a hidden window.
#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "message_window_fixture.h"
#include "windows/message_fakes.h"

namespace branch2 {
namespace {

using engine::Sjis;
using engine::testing::Cat;
using engine::testing::TextRun;
using Bytes = std::vector<uint8_t>;

class Branch2LineSetTest : public Branch2MessageWindowTest {
 protected:
  void SetUp() override {
    Branch2MessageWindowTest::SetUp();
    win.SetCharacterDelay(1);  // a step every second update
    win.SetStringSlot(3, Sjis("名前").c_str());
    // Line 1: a full-width space, a half-width 'A' (escaped), then "い".
    line1 = {0xFF, 0x81, 0x40, 0x7F, 'A', 0x82, 0xA2, 0};
    line2 = Cat({{9, 3}, TextRun(Sjis("か"))});
    line3 = Cat({TextRun(Sjis("さし")), {6}, TextRun(Sjis("す"))});
  }
  void Begin() {
    win.SetLineStream(1, line1.data(), static_cast<int32_t>(line1.size()));
    win.SetLineStream(2, line2.data(), static_cast<int32_t>(line2.size()));
    win.SetLineStream(3, line3.data(), static_cast<int32_t>(line3.size()));
    const uint8_t header[] = {7, 18};
    win.BeginLineSet(header, sizeof header);
  }
  std::vector<size_t> Lengths() {
    return {win.LineText(1).size(), win.LineText(2).size(), win.LineText(3).size()};
  }
  // Updates while the lines type (at most `limit`), each line at most one
  // character further on each; the updates taken.
  int TypeLines(int limit = 200) {
    int n = 0;
    while (win.GetMode() == CMessageWindow::kLineTyping && n < limit) {
      const std::vector<size_t> before = Lengths();
      Tick();
      const std::vector<size_t> after = Lengths();
      for (size_t k = 0; k < 3; ++k) {
        if (after[k] >= before[k]) EXPECT_LE(after[k] - before[k], 2u) << "line " << k + 1 << " update " << n;
      }
      ++n;
    }
    return n;
  }
  size_t Entries(const std::string& text) {
    size_t n = 0;
    for (const LogHandOff& h : win.handOffs) n += h.kind == LogHandOff::kPiece && h.text == text ? 1 : 0;
    return n;
  }
  Bytes line1, line2, line3;
};

TEST_F(Branch2LineSetTest, ThreeLinesTypeSideBySideWaitAndGoOnAfterAClickOrCtrl) {
  for (const bool by_click : {true, false}) {
    SCOPED_TRACE(by_click ? "click" : "Ctrl");
    links.ended = 0;
    links.save_text.clear();
    win.ClearLog();
    Begin();
    ASSERT_EQ(win.GetMode(), CMessageWindow::kLineTyping);
    EXPECT_EQ(win.LinePen(2).y, 16 + kFont + 4) << "line k at (font height + 4) x (k - 1) below the top";
    Tick();
    EXPECT_EQ(Lengths(), (std::vector<size_t>{2, 2, 2})) << "the first step types a character on every line";
    EXPECT_GE(TypeLines(), 4);
    ASSERT_EQ(win.GetMode(), CMessageWindow::kLineWait) << "line 3 waits at its code 6";
    EXPECT_EQ(win.LinePen(1).x, 16 + 16 + 8 + 16) << "the half-width 'A' steps back half a cell";
    const std::string shown = Sjis("　") + "A" + Sjis("い") + "\n" + Sjis("名前か") + "\n" + Sjis("さし");
    EXPECT_EQ(Entries(shown), 1u) << "one log entry, the lines joined";
    EXPECT_EQ(links.save_text, "A" + Sjis("い名前かさし")) << "no leading full-width space";
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(win.GetMode(), CMessageWindow::kLineWait) << "the wait holds";
    EXPECT_EQ(links.ended, 0);

    if (by_click) {
      Click();
      EXPECT_EQ(links.click_ends, 1);
      links.click_ends = 0;
    } else {
      links.ctrl = true;
      Tick();
      links.ctrl = false;
    }
    EXPECT_EQ(win.GetMode(), CMessageWindow::kLineTyping);
    TypeLines();
    EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
    EXPECT_EQ(links.ended, 1) << "the header's end lets the script go on";
    EXPECT_EQ(Entries("\n\n" + Sjis("す")), 1u) << "the rest of line 3, after a page";
    EXPECT_EQ(win.LinePen(3).x, 16 + kFont) << "line 3 went on from its line start";
  }
}

TEST_F(Branch2LineSetTest, ALineSetForAHiddenWindowLetsTheScriptGoOn) {
  win.Close();
  ASSERT_EQ(win.IsActive(), 0);
  Begin();
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  EXPECT_GE(links.ended, 1);
}

TEST_F(Branch2LineSetTest, AHeaderClickWaitAndALineAtTheRightEdge) {
  const Bytes wide = TextRun(Sjis("あいうえおかきくけこさしす"));  // 13 characters, room for 10
  win.SetLineStream(1, wide.data(), static_cast<int32_t>(wide.size()));
  win.SetLineStream(32, wide.data(), static_cast<int32_t>(wide.size()));  // no such line
  const uint8_t header[] = {2, 18};
  win.BeginLineSet(header, sizeof header);
  Tick();
  EXPECT_EQ(win.GetMode(), CMessageWindow::kLineWait) << "the header's click wait";
  EXPECT_TRUE(win.LineText(1).empty());
  Click();
  TypeLines();
  ASSERT_EQ(win.GetMode(), CMessageWindow::kLineWait) << "the line came to the edge";
  EXPECT_EQ(win.LineText(1), "") << "logged and begun again";
  EXPECT_EQ(Entries(Sjis("あいうえおかきくけこ")), 1u) << "no wrapping: ten characters, then the wait";
}

}  // namespace
}  // namespace branch2
