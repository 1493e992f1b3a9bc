// The message window's text interpreter and the set of eight windows on a
// fixture frame: typing on the game clock, the click wait and its cursor, the
// click that goes on, the end of the script's wait, the log line with its
// voice name, the skip modes, inserted numbers and malformed streams.
#include "windows/message_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "engine/text_helpers.h"
#include "message_fakes.h"
#include "platform/keys.h"
#include "window_world.h"
#include "windows/message_window_set.h"

namespace engine {
namespace {

using fixtures::EncodeFull;
using fixtures::FlatPicture;
using testing::Cat;
using testing::FakeScript;
using testing::RecordingCursors;
using testing::TextRun;
using testing::WindowWorld;

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::vector<fixtures::ArchiveItem> images = {
        {"FRAME.GGD", EncodeFull(FlatPicture(640, 140, 0x204060), fixtures::Coding::kLiterals)}};
    w.AddImages(images);
    w.ctx().windows.script = &script;
    auto c = std::make_unique<RecordingCursors>(w.platform()->window(), nullptr);
    cursors = c.get();
    w.cursors = std::move(c);
    w.ctx().app.m_idleClock = 1000;
    ASSERT_TRUE(win.LoadImages("FRAME", nullptr, nullptr, nullptr));
    win.SetDefaultTextArea();
    win.MoveTo(0, 340);
    win.SetTextSpeed(10);
    win.OpenForText();
    ASSERT_EQ(win.WindowState(), 1);
  }
  // One slow update, the game clock `ms` later.
  void Tick(uint32_t ms = 5) {
    w.ctx().app.m_idleClock += ms;
    win.Update();
  }
  // Updates until the window stops typing; their count (at most `limit`).
  int TicksUntilStop(int limit = 2000) {
    int n = 0;
    while (win.m_waitState == CMessageWindow::kTyping && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }
  void Show(const std::vector<uint8_t>& stream) { win.ShowText(stream.data(), static_cast<int32_t>(stream.size())); }
  void Click() {
    win.OnLButtonDown(0, 100, 400);
    win.OnLButtonUp(0, 100, 400);
  }

  WindowWorld w;
  FakeScript script;
  RecordingCursors* cursors = nullptr;
  CMessageWindow win;
};

TEST_F(MessageWindowTest, TextTypesOnTheClockStopsAtTheClickWaitAndEndsTheWait) {
  script.variable5 = 42;
  const auto stream = Cat({{0x01, 0, 255, 0, 0},  // red text
                           {0x13, 'V', 'O', '1', 0},
                           TextRun("AB"),
                           {0x02},  // click wait
                           TextRun("C"),
                           {0x0A, 5, 0, 0, 1}});
  Show(stream);
  // Each character waits its delay (10 ms of the game clock), so a character
  // comes every few updates of 5 ms, never two in one update.
  uint32_t last = 0;
  int updates = 0;
  while (win.m_waitState == CMessageWindow::kTyping && updates < 100) {
    Tick();
    ++updates;
    EXPECT_LE(win.m_visibleCount - last, 2u);
    last = win.m_visibleCount;
  }
  EXPECT_EQ(win.m_waitState, CMessageWindow::kClickWait);
  EXPECT_EQ(win.m_visibleCount, 4u);  // "ＡＢ": two bytes each
  EXPECT_GE(updates, 3);
  EXPECT_EQ(cursors->asked, 0);  // the wait mark
  EXPECT_EQ(win.m_textColor, MakeColorRef(255, 0, 0));
  EXPECT_EQ(script.ended, 0);
  Tick();
  EXPECT_EQ(win.m_waitState, CMessageWindow::kClickWait);  // the wait holds without a click

  Click();
  EXPECT_EQ(win.m_waitState, CMessageWindow::kTyping);
  EXPECT_EQ(cursors->asked, -1);
  TicksUntilStop();
  EXPECT_EQ(script.ended, 1);
  EXPECT_EQ(win.m_waitState, CMessageWindow::kIdle);
  EXPECT_EQ(script.save_text, Sjis("ＡＢＣ"));  // the runs only, not the inserted number

  CTextLogLine line;
  ASSERT_TRUE(win.GetLine(0, line));
  EXPECT_STREQ(line.voice, "VO1");
  EXPECT_NE(line.text.find(Sjis("ＡＢＣ４２")), std::string::npos) << ::testing::PrintToString(line.text);
  EXPECT_EQ(line.text.substr(0, 4), "\t160");  // tagged with its size and style
}

TEST_F(MessageWindowTest, SkipCtrlAndSpeedDecideWhenThePageEnds) {
  // Three runs on one page with no wait: how many updates the page takes.
  const auto stream = Cat({TextRun("ABCD"), TextRun("EFGH"), TextRun("IJ")});
  struct Case {
    const char* what;
    bool skipping, ctrl;
    int32_t delay;
    bool click_first;
    int updates;
  } cases[] = {
      {"typed at the speed", false, false, 10, false, 22},
      {"a skip runs", true, false, 10, false, 1},
      {"Ctrl held", false, true, 10, false, 1},
      {"no delay", false, false, 0, false, 1},
      {"a click while typing shows the rest", false, false, 10, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script.ended = 0;
    script.skipping = c.skipping;
    w.platform()->input().SetSync(plat::kVkControl, c.ctrl);
    win.SetTextSpeed(c.delay);
    Show(stream);
    int n = 0;
    if (c.click_first) {
      Tick();
      ++n;
      Click();
    }
    n += TicksUntilStop();
    EXPECT_EQ(n, c.updates);
    EXPECT_EQ(script.ended, 1);
    EXPECT_EQ(win.m_visibleCount, 20u);
  }
  w.platform()->input().SetSync(plat::kVkControl, false);
}

TEST_F(MessageWindowTest, AFullPageWaitsOrUnderASkipStartsANewPage) {
  win.SetTextArea(16, 16, 640, 16 + 2 * 20);  // two lines of a 16-pixel font
  Show(Cat({TextRun("A"), {0x06}, TextRun("B"), {0x06}, TextRun("C")}));
  TicksUntilStop();
  EXPECT_EQ(win.m_waitState, CMessageWindow::kClickWait);
  Click();
  TicksUntilStop();
  EXPECT_EQ(script.ended, 1);
  EXPECT_EQ(win.m_penY, 16);  // "Ｃ" is on the new page's first line

  script.ended = 0;
  script.skipping = true;
  Show(Cat({TextRun("A"), {0x06}, TextRun("B"), {0x06}, TextRun("C")}));
  TicksUntilStop();
  EXPECT_EQ(script.ended, 1);  // no wait during a skip
}

TEST(FullWidthNumberTest, Table) {
  struct {
    int32_t value, width, style;
    const char* utf8;
  } cases[] = {
      {0, 0, 0, "０"},
      {-5, 3, 1, "－００５"},
      {-5, 3, 0, "－　　５"},
      {42, 0, 0, "４２"},
      {7, 20, 1, "０００００００００００００００７"},
      {INT_MIN, 0, 0, "－２１４７４８３６４８"},
  };
  for (const auto& c : cases) EXPECT_EQ(FullWidthNumber(c.value, c.width, c.style), Sjis(c.utf8)) << c.value;
}

TEST_F(MessageWindowTest, MalformedStreamsEndWithoutReadingPastThem) {
  win.SetStringSlot(3, "\x82\x60\x82");  // odd length: a lone lead byte at the end
  script.variable5 = INT_MIN;
  const std::vector<std::vector<uint8_t>> streams = {
      {0xFF, 'A', 0x82, 0x00},          // a lead byte before the terminator
      {0xFF, 0x80, 'A', 0x00},          // 0x80 has no character
      {0xFF, 'A', 0x82},                // a run cut by the end, on a lead byte
      {0xFF, 0x7F},                     // a one-byte prefix at the end
      {0xFF, '\\'},                     // a backslash at the end
      {0x09, 3},                        // odd-length inserted text, at the very end
      {0x0A, 5, 0, 2, 1},               // the most negative number
      {0x01, 0, 1},                     // a colour cut short
      {0x0A, 5},                        // a number insert cut short
      {0x11, 1, 0},                     // a face cut short
      {0x13, 'A', 'B'},                 // a voice name without terminator
      {0x08},                           // a read mark without its number
      {0x04},                           // a string slot without its number
  };
  for (const auto& s : streams) {
    SCOPED_TRACE(::testing::PrintToString(s));
    script.ended = 0;
    // An exact-size heap copy: ASan sees any read past the stream.
    auto exact = std::make_unique<uint8_t[]>(s.size());
    std::memcpy(exact.get(), s.data(), s.size());
    win.ShowText(exact.get(), static_cast<int32_t>(s.size()));
    exact.reset();
    TicksUntilStop();
    EXPECT_EQ(script.ended, 1);
    EXPECT_EQ(win.m_waitState, CMessageWindow::kIdle);
  }
}

TEST_F(MessageWindowTest, VoiceNamesKeepThirteenBytesAndTwentyEightWithoutATerminatorLeaveTheNextCode) {
  std::vector<uint8_t> s{0x13};
  for (int i = 0; i < 28; ++i) s.push_back(static_cast<uint8_t>('a' + i % 26));
  s.push_back(0x03);  // read as the next code, not as the name's terminator
  const auto run = TextRun("X");
  s.insert(s.end(), run.begin(), run.end());
  Show(s);
  TicksUntilStop();
  EXPECT_EQ(std::string(win.m_voiceName), "abcdefghijklm");
  EXPECT_EQ(script.ended, 1);
}

TEST_F(MessageWindowTest, ReadMarksUnderReadTextSkip) {
  script.read_bits = 2;  // read-text skip on
  Show(Cat({{0x08, 77, 0, 0, 0}, TextRun("AB")}));  // message 77 was read
  TicksUntilStop();
  EXPECT_EQ(script.read_bits, 3);
  EXPECT_EQ(script.ended, 1);
  EXPECT_TRUE(script.marked.empty());

  script.read_bits = 2;
  Show(Cat({{0x08, 78, 0, 0, 0}, TextRun("AB")}));
  TicksUntilStop();
  EXPECT_EQ(script.read_bits, 2);
  EXPECT_EQ(script.marked, std::vector<int32_t>{78});
}

// Slides on the game clock: how long each holds the script (0: it does not)
// and how the window stands afterwards. A window whose text closed it with
// code 0x05, or one without its images, still slides, unseen, and the
// script waits all the same; only a window hidden by its command closes at
// once.
TEST_F(MessageWindowTest, SlidesHoldTheScriptWhereverTheWindowStands) {
  enum class Before { kShown, kClosedByText, kHiddenByCommand, kTextClosed, kClosed, kUnconfigured };
  struct Case {
    const char* what;
    Before before;
    bool open;     // op 41's slide, else op 42's
    uint32_t held; // ms
    int32_t state_after;
  } cases[] = {
      {"op 42 on a shown window", Before::kShown, false, 100, 0},
      {"op 42 after code 0x05 closed the window", Before::kClosedByText, false, 100, 0},
      {"op 42 on a window hidden by op 45", Before::kHiddenByCommand, false, 0, 0},
      {"op 42 after the text was closed", Before::kTextClosed, false, 0, 0},
      {"op 41 on a closed window", Before::kClosed, true, 100, 1},
      {"op 41 on an open window", Before::kShown, true, 0, 1},
      {"op 41 on a window without images", Before::kUnconfigured, true, 100, 0},
      {"op 42 on a window without images", Before::kUnconfigured, false, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMessageWindow fresh;
    CMessageWindow& target = c.before == Before::kUnconfigured ? fresh : win;
    if (c.before == Before::kUnconfigured && !c.open) target.OpenWithSlide(0);
    if (!target.m_windowOpen && c.before != Before::kUnconfigured) target.OpenForText();
    switch (c.before) {
      case Before::kClosedByText:
        Show({0x05});
        TicksUntilStop();
        ASSERT_EQ(win.WindowState(), 0) << "the text closed its window";
        ASSERT_EQ(script.ended, 1);
        script.ended = 0;
        break;
      case Before::kHiddenByCommand:
        win.SetHidden(1);
        for (int i = 0; i < 100 && win.IsSliding(); ++i) Tick();
        ASSERT_EQ(win.WindowState(), 2);
        break;
      case Before::kTextClosed: win.CloseText(); break;
      case Before::kClosed: win.CloseText(); break;
      default: break;
    }
    auto step = [&](uint32_t ms) {
      w.ctx().app.m_idleClock += ms;
      target.Update();
    };
    for (int i = 0; i < 10 && target.IsSliding(); ++i) step(50);
    script.can_advance = true;
    if (c.open)
      target.OpenWithSlide(100);
    else
      target.CloseWithSlide(100);
    uint32_t held = 0;
    while (!script.can_advance && held < 1000) {
      step(1);
      ++held;
    }
    EXPECT_EQ(held, c.held);
    EXPECT_FALSE(target.IsSliding());
    EXPECT_EQ(target.WindowState(), c.state_after);
    if (c.before != Before::kUnconfigured) {
      EXPECT_EQ(win.m_posY, 340) << "at home";
      if (!c.open) {
        EXPECT_EQ(win.m_textMode, CMessageWindow::kTextNone);
      }
    }
  }
}

bool SameRect(const plat::Rect& a, const plat::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MessageWindowSetTest, NumbersAndStates) {
  WindowWorld w;
  static const std::vector<fixtures::ArchiveItem> images = {
      {"FRAME.GGD", EncodeFull(FlatPicture(200, 100, 0x204060), fixtures::Coding::kLiterals)}};
  w.AddImages(images);
  CMessageWindowSet set;
  ASSERT_TRUE(set.CreateWindows());
  EXPECT_EQ(set.GetWindow(8), nullptr);
  EXPECT_EQ(set.GetWindow(-1), nullptr);
  // Window numbers of 8 and above name no window: ignored.
  EXPECT_FALSE(set.LoadMessageWindowImages(8, "FRAME", nullptr, nullptr, nullptr));
  set.OpenMessageWindow(8);
  set.ShowMessageText(8, reinterpret_cast<const uint8_t*>("\xFF" "A"), 3);
  EXPECT_EQ(set.GetMessageWindowState(8), 0);
  EXPECT_EQ(set.WindowsState(), 0);

  ASSERT_TRUE(set.LoadMessageWindowImages(2, "FRAME", nullptr, nullptr, nullptr));
  ASSERT_TRUE(set.LoadMessageWindowImages(5, "FRAME", nullptr, nullptr, nullptr));
  EXPECT_TRUE(SameRect(set.GetWindow(2)->m_textArea, {16, 16, 216, 116}));
  set.OpenMessageWindow(2);
  set.GetWindow(2)->SetHiddenFlag(1, 0);
  EXPECT_EQ(set.GetMessageWindowState(2), 2);
  EXPECT_EQ(set.WindowsState(), 2);  // only hidden ones
  set.OpenMessageWindow(5);
  EXPECT_EQ(set.WindowsState(), 1);  // one shown

  set.SetMessageTextArea(5, 600, 10, 640, 40);
  EXPECT_TRUE(SameRect(set.GetWindow(5)->m_textRect, {600, 10, 200, 40}));  // cut to the window
  set.SetMessageWindowString(5, 1, "0123456789", 4);
  EXPECT_STREQ(set.GetWindow(5)->WindowString(1), "0123");
}

}  // namespace
}  // namespace engine
