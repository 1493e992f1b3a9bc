// TRENK2's message window on real surfaces and fonts, with a recording host
// around it: the pace of typing, the code table, the inserted strings, the
// wrapping rules, the clicks, the backlog ring, the presents of each update
// and the hit tests.
#include "games/trenk2/windows/message_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "games/trenk2/windows/message_window_set.h"
#include "platform/keys.h"
#include "windows/message_fakes.h"
#include "windows/message_frame_layer.h"
#include "windows/window_world.h"

namespace trenk2 {
namespace {

using engine::testing::Cat;
using engine::testing::FakeMessageHost;
using engine::testing::FakeScript;
using engine::testing::RecordingCursors;
using engine::testing::TextRun;
using engine::testing::WindowWorld;
using Bytes = std::vector<uint8_t>;

// Tests one CMessageWindow directly, without the window set except in the last test, by feeding it
// byte streams and counting its updates. BeginRun takes a stream, and each Update types, waits or
// ends the run, leaving m_mode at kTyping, kClickWait or kNone. The tests compare what that leaves
// behind: the line buffer, the text surface, the backlog lines in m_lines and the calls recorded
// by the fakes for script, host and cursors. In a stream, 0xFF opens text and 0 closes it, while
// bytes outside text are codes, with 5 ending the run. SetUp opens a window 600 wide at speed 0,
// and tests that need another width or pace change it before their run.
class Trenk2WindowTest : public ::testing::Test {
 protected:
  // The script and host fakes are in the context before the window is made. The cursors' ownership
  // moves to w, so the raw pointer kept for the checks is good only as long as w keeps that
  // object.
  void SetUp() override {
    w.ctx().windows.script = &script;
    w.ctx().windows.message_host = &host;
    auto c = std::make_unique<RecordingCursors>(w.platform()->window(), nullptr);
    cursors = c.get();
    w.cursors = std::move(c);
    Make(600);
  }
  // WrappingTable leaves the language at 1 after its last row, and this puts it back.
  void TearDown() override { w.ctx().language = 0; }
  // The window `width` wide (the text rectangle 32 less), opened at (0, 340).
  void Make(int32_t width, int32_t height = 140) {
    ASSERT_TRUE(win.SetFrame(engine::testing::FlatSurface(width, height, 0x204060)));
    win.MoveTo(0, 340);
    win.SetTextSpeed(0);
    win.Open();
    ASSERT_EQ(win.WindowState(), 1);
  }
  // The limit is part of some tests: a run that needs more updates is left in kTyping, and the
  // check of m_mode then fails. A click wait ends the loop as well.
  void Run(const Bytes& stream, int limit = 100) {
    win.BeginRun(stream.data(), static_cast<int32_t>(stream.size()));
    for (int i = 0; i < limit && win.m_mode == CMessageWindow::kTyping; ++i) win.Update();
  }
  int32_t Width(const char* text) { return win.Width(text); }
  // The backlog line `i` from the oldest, its tags dropped.
  std::string LogLine(int32_t i) {
    std::string out;
    for (const engine::LogRun& r : engine::SplitLogRuns(win.m_lines[static_cast<size_t>(i)].text, 20)) out += r.text;
    return out;
  }

  // Members are destroyed in reverse order, so the window goes first, while the host, the script
  // and the world it uses still exist.
  WindowWorld w;
  FakeScript script;
  FakeMessageHost host;
  RecordingCursors* cursors = nullptr;
  CMessageWindow win;
};

Bytes Code5() { return Bytes{5}; }

// ASCII as a plain run shows it: through the one-byte table.
std::string Full(const std::string& ascii) {
  std::string out;
  // The cast keeps a byte above 0x7F from becoming a negative table index where char is signed.
  for (char c : ascii) out += engine::FirstBranchOneByteTable().Char(static_cast<uint8_t>(c));
  return out;
}

TEST_F(Trenk2WindowTest, EachCharacterComesSpeedPlusOneUpdatesApart) {
  // Speed 2 means three updates to a character, so the first appears on the third update (i == 2),
  // the second on the sixth and the third on the ninth.
  win.SetTextSpeed(2);
  const Bytes s = Cat({TextRun("ABC"), Code5()});
  win.BeginRun(s.data(), static_cast<int32_t>(s.size()));
  std::vector<uint32_t> shown;
  for (int i = 0; i < 9; ++i) {
    w.repaints.clear();
    win.Update();
    shown.push_back(win.m_shownChars);
    // Each update presents at most one rectangle, the box of what it drew.
    ASSERT_LE(w.repaints.size(), 1u);
    if (i == 2) {
      ASSERT_EQ(w.repaints.size(), 1u);
      // The window lies at (0, 340) and its text starts 16 in from each edge, which gives (16,
      // 356). Only the new character's box is presented, as wide as the letter.
      const plat::Rect r = w.repaints[0];
      EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
                (std::vector<int32_t>{16, 356, 16 + Width(Full("A").c_str()), 356 + 25}));
    }
  }
  EXPECT_EQ(shown, (std::vector<uint32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
  // The end code is met after the last character's wait, so the run needs a few more updates
  // before it ends and tells the script once.
  for (int i = 0; i < 3; ++i) win.Update();
  EXPECT_EQ(win.m_mode, CMessageWindow::kNone);
  EXPECT_EQ(script.ended, 1);
}

TEST_F(Trenk2WindowTest, TypedTextIsTheStringDrawnWithTheSameFont) {
  Run(Cat({TextRun("AB\x82\xa0"), Code5()}));
  auto ref = engine::MakeTextSurface(win.m_width, win.m_height);
  ASSERT_TRUE(ref);
  // The reference draws the whole string in one call. Typing character by character must give the
  // same pixels, so any slip in the advance between characters shows up here. The two-byte
  // character goes in as it is, while A and B pass through the one-byte table.
  ref->DrawStringAlpha(16, 16, 0xFFFFFF, 0, win.m_font.get(), 20, (Full("AB") + "\x82\xa0").c_str(), false);
  int lit = 0;
  for (int32_t y = 0; y < win.m_height; ++y)
    for (int32_t x = 0; x < win.m_width; ++x) {
      ASSERT_EQ(engine::testing::Rgb(*win.m_textSurface, x, y), engine::testing::Rgb(*ref, x, y)) << x << "," << y;
      // The alpha plane is indexed by its own width, not by the surface's. It is compared as well
      // as the colour, since the text could match in colour and still differ in coverage.
      ASSERT_EQ(win.m_textSurface->m_alphaPlane[y * win.m_textSurface->m_alphaWidth + x],
                ref->m_alphaPlane[y * ref->m_alphaWidth + x]);
      lit += engine::testing::Rgb(*ref, x, y) != 0;
    }
  // Two blank surfaces would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(lit, 20);
}

struct CodeCase {
  const char* name;
  Bytes stream;
  std::string line;  // the window's line buffer afterwards
};

// All rows run on the same window, and each run starts with a fresh line buffer. The codes show in
// what they swallow: after code 7, for example, the first 0xFF is its operand and the second one
// opens the text. In the escape row, 0x7F keeps the A out of the one-byte table, while a backslash
// makes the next byte plain text that still goes through it.
TEST_F(Trenk2WindowTest, CodeTable) {
  win.SetStringSlot(3, "ABC", 3);
  win.SetStringSlot(4, "XY", 2);
  const std::vector<CodeCase> cases = {
      {"17 takes no operand", {17, 0xFF, 'A', 'B', 0, 5}, Full("AB")},
      {"11 to 18 are single bytes", {11, 12, 13, 14, 15, 16, 17, 18, 0xFF, 'Q', 0, 5}, Full("Q")},
      {"7 skips a byte", {7, 0xFF, 0xFF, 'A', 0, 5}, Full("A")},
      {"an unknown code is ignored", {0x30, 0xFF, 'A', 0, 5}, Full("A")},
      {"colour takes four bytes", {1, 'a', 'b', 'c', 'd', 0xFF, 'A', 0, 5}, Full("A")},
      {"an odd inserted slot draws its last byte alone", {9, 3, 0xFF, 'D', 0, 5}, "ABC" + Full("D")},
      {"an even inserted slot", {9, 4, 5}, "XY"},
      {"an empty slot shows nothing", {9, 9, 0xFF, 'A', 0, 5}, Full("A")},
      {"0x7F and backslash escapes", {0xFF, 0x7F, 'A', '\\', '\\', '\\', 'B', 0, 5}, "A" + Full("\\B")},
      {"a stream without its end ends", {0xFF, 'A', 0}, Full("A")},
  };
  for (const CodeCase& c : cases) {
    Run(c.stream);
    // Only as many bytes as the row expects are compared, so bytes after them do not fail the row.
    EXPECT_EQ(win.m_lineBuffer.substr(0, c.line.size()), c.line) << c.name;
    EXPECT_EQ(win.m_mode, CMessageWindow::kNone) << c.name;
  }
  // The colour row's a, b, c are 0x61, 0x62, 0x63 read low byte first; the fourth byte is taken
  // but not kept. No later row sets a colour, so it still stands here.
  EXPECT_EQ(win.m_textColor, 0x636261u);
  Run(Bytes{8, 0x34, 0x12, 0, 0, 5});
  // Code 8 takes four bytes, low byte first: 0x34, 0x12, 0, 0 is 0x1234.
  EXPECT_EQ(script.marked, (std::vector<int32_t>{0x1234}));
}

TEST_F(Trenk2WindowTest, NumberAndVoiceNameCodes) {
  script.variable5 = 42;
  Run(Bytes{19, 'V', 'O', 'I', 'C', 'E', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 10, 5, 0, 3, 1, 5});
  // The name in the stream has 15 characters and the window keeps the first 12. The backlog line
  // carries the same shortened name.
  EXPECT_STREQ(win.m_voiceName, "VOICE01234567");
  EXPECT_EQ(win.m_lineBuffer, engine::FullWidthNumber(42, 3, 1));
  EXPECT_STREQ(win.m_lines[0].voice, "VOICE01234567");
}

TEST_F(Trenk2WindowTest, WrappingTable) {
  struct Case {
    const char* name;
    uint32_t language;
    std::string text;      // the run's bytes
    std::string fits;      // what the text rectangle is made to hold (drawn bytes)
    int32_t extra;         // pixels of the rectangle beyond it
    int32_t lines;
    std::vector<std::string> log;  // the backlog lines when it wraps
  };
  // The 0x7F before each byte keeps it out of the one-byte table, so this is drawn as the plain
  // string "A B" with a real space to break at.
  const std::string a_b = "\x7f" "A" "\x7f" " " "\x7f" "B";
  const std::vector<Case> cases = {
      {"ends exactly at the right edge", 0, "AAAA", Full("AAAA"), 0, 1, {}},
      {"one pixel more wraps", 0, "AAAA", Full("AAAA"), -1, 2, {}},
      {"language 1 wraps before the word", 1, a_b, "A B", -1, 2, {"A", "B"}},
      {"language 1 keeps a word that fits", 1, a_b, "A B", 0, 1, {}},
  };
  for (const Case& c : cases) {
    w.ctx().language = c.language;
    // The window is made twice: first under this row's language, so that Width has a window to
    // measure with, and then at the measured width. The 32 added is the margin of 16 on both
    // sides.
    Make(600);
    Make(Width(c.fits.c_str()) + 32 + c.extra);
    win.ClearBacklog();
    Run(Cat({TextRun(c.text), Code5()}));
    // A line is 20 + 4 = 24 pixels, so one line leaves m_y at 16 and a wrap leaves it at 40. In
    // the wrapped row of language 1 the space at the break goes to neither backlog line.
    EXPECT_EQ(win.m_y, 16 + (c.lines - 1) * 24) << c.name;
    for (size_t i = 0; i < c.log.size(); ++i) EXPECT_EQ(LogLine(static_cast<int32_t>(i)), c.log[i]) << c.name;
  }
}

TEST_F(Trenk2WindowTest, AWideCharacterTakesEachLineOnce) {
  // The text rectangle is one pixel narrower than a W. A character that does not fit even an empty
  // line must still be placed there, or wrapping would go on without end; three of them end on the
  // third line, at 16 + 2 * 24 = 64.
  Make(Width(Full("W").c_str()) + 31, 40 + 24 * 40);
  Run(Cat({TextRun("WWW"), Code5()}));
  EXPECT_EQ(win.m_y, 16 + 2 * 24);
  // Skipping, a run of them over many full pages ends.
  script.skipping = true;
  Make(Width(Full("W").c_str()) + 31, 100);
  // Sixty lines do not fit a window 100 high, so the run turns many pages, and with skipping on it
  // has to finish within three updates.
  Run(Cat({TextRun(std::string(60, 'W')), Code5()}), 3);
  EXPECT_EQ(win.m_mode, CMessageWindow::kNone);
}

TEST_F(Trenk2WindowTest, CodeSixAtTheBottomWaitsOrTurnsThePage) {
  Make(600, 124);  // two lines: the second new line (64 + 46 past 108) waits
  Run(Cat({TextRun("A"), Bytes{6}, TextRun("B"), Bytes{6}, TextRun("C"), Code5()}));
  // The first new line goes to y = 40, and 40 + 46 = 86 still fits above 108; the second would go
  // to 64, and 110 does not. C therefore stays untyped until the click turns the page.
  EXPECT_EQ(win.m_mode, CMessageWindow::kClickWait);
  EXPECT_EQ(cursors->asked, 0);
  win.OnLButtonDown(10, 400);
  win.OnLButtonUp(10, 400);
  EXPECT_EQ(cursors->asked, -1);
  EXPECT_EQ(win.m_y, 16);
  for (int i = 0; i < 10 && win.m_mode == CMessageWindow::kTyping; ++i) win.Update();
  EXPECT_EQ(win.m_mode, CMessageWindow::kNone);
  EXPECT_EQ(win.m_lineBuffer, Full("C"));
  script.skipping = true;
  // With skipping on, the same stream turns the page by itself, so C again lands on the top line,
  // without a click.
  Run(Cat({TextRun("A"), Bytes{6}, TextRun("B"), Bytes{6}, TextRun("C"), Code5()}));
  EXPECT_EQ(win.m_mode, CMessageWindow::kNone);
  EXPECT_EQ(win.m_y, 16);
}

TEST_F(Trenk2WindowTest, ClicksTable) {
  win.SetTextSpeed(5);
  const Bytes s = Cat({TextRun("ABCDEF"), Bytes{2}, TextRun("GH"), Bytes{2}, TextRun("IJ"), Code5()});
  win.BeginRun(s.data(), static_cast<int32_t>(s.size()));
  // Speed 5 takes six updates to a character, so twelve updates show two.
  for (int i = 0; i < 12; ++i) win.Update();
  EXPECT_EQ(win.m_shownChars, 2u);
  // During typing: the rest of the run at once.
  win.OnLButtonDown(10, 400);
  win.OnLButtonUp(10, 400);
  win.Update();
  // The release itself types nothing; the next update shows the other four characters and runs
  // into the click wait of code 2.
  EXPECT_EQ(win.m_shownChars, 6u);
  EXPECT_EQ(win.m_mode, CMessageWindow::kClickWait);
  // A release outside the screen with no capture does nothing.
  win.OnLButtonUp(700, 400);
  EXPECT_EQ(win.m_mode, CMessageWindow::kClickWait);
  // At a click wait: the next line.
  win.OnLButtonDown(10, 400);
  // The press takes the mouse capture, and that is why the release at x = 700, off the screen,
  // counts this time when the same one was ignored above.
  EXPECT_TRUE(host.captured);
  win.OnLButtonUp(700, 400);  // under the capture
  EXPECT_FALSE(host.captured);
  EXPECT_EQ(win.m_mode, CMessageWindow::kTyping);
}

TEST_F(Trenk2WindowTest, TheRestOfARunAtOnce) {
  struct Case {
    const char* what;
    int32_t speed;
    bool ctrl, skipping;
    uint8_t read_bits;
    uint32_t after_first_step;  // characters shown by the first typing step
  };
  const std::vector<Case> cases = {
      {"paced", 3, false, false, 0, 1},        {"speed 0", 0, false, false, 0, 5},
      {"Ctrl held", 3, true, false, 0, 5},     {"skipping", 3, false, true, 0, 5},
      {"read-skip", 3, false, false, 3, 5},
  };
  for (const Case& c : cases) {
    w.platform()->input().SetSync(plat::kVkControl, c.ctrl);
    script.skipping = c.skipping;
    script.read_bits = c.read_bits;
    win.SetTextSpeed(c.speed);
    const Bytes s = Cat({TextRun("ABCDE"), Code5()});
    // Each row begins its run over the previous one, whether or not that has ended. The wait
    // before the first step depends on the speed, so it is used up first and the single update
    // after it is the step being measured.
    win.BeginRun(s.data(), static_cast<int32_t>(s.size()));
    while (win.m_wait > 0) win.Update();
    win.Update();
    EXPECT_EQ(win.m_shownChars, c.after_first_step) << c.what;
  }
  w.platform()->input().SetSync(plat::kVkControl, false);
}

// The two read_bits values differ only in the low bit: 3 passes the wait and 2 does not, so the
// skip needs that bit to be set for the message as well. A row that stops at the wait is simply
// replaced by the next row's run.
TEST_F(Trenk2WindowTest, WhatPassesAClickWait) {
  struct Case {
    const char* what;
    bool skipping;
    uint8_t read_bits;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"nothing", false, 0, false},
      {"message skip", true, 0, true},
      {"read-text skip over a message read before", false, 3, true},
      {"read-text skip over an unread message", false, 2, false},
  };
  for (const Case& c : cases) {
    script.skipping = c.skipping;
    script.read_bits = c.read_bits;
    Run(Cat({TextRun("A"), Bytes{2}, TextRun("B"), Code5()}));
    EXPECT_EQ(win.m_mode, c.passes ? CMessageWindow::kNone : CMessageWindow::kClickWait) << c.what;
  }
}

// Typed at once, the text before a colour code is drawn in the colour it
// was typed in.
TEST_F(Trenk2WindowTest, EachPieceKeepsItsColourWhenTypedAtOnce) {
  // Colour bytes come low byte first, so 0xFF, 0x40, 0x20 is 0x2040FF and 0x20, 0x40, 0xFF is
  // 0xFF4020. At speed 0 both letters are typed together, and drawing them in one piece would give
  // A the colour of B.
  Run(Bytes{1, 0xFF, 0x40, 0x20, 0, 0xFF, 'A', 0, 1, 0x20, 0x40, 0xFF, 0, 0xFF, 'B', 0, 5});
  auto ref = engine::MakeTextSurface(win.m_width, win.m_height);
  ASSERT_TRUE(ref);
  ref->DrawStringAlpha(16, 16, 0x2040FF, 0, win.m_font.get(), 20, Full("A").c_str(), false);
  ref->DrawStringAlpha(16 + Width(Full("A").c_str()), 16, 0xFF4020, 0, win.m_font.get(), 20, Full("B").c_str(), false);
  for (int32_t y = 0; y < win.m_height; ++y)
    for (int32_t x = 0; x < win.m_width; ++x)
      ASSERT_EQ(engine::testing::Rgb(*win.m_textSurface, x, y), engine::testing::Rgb(*ref, x, y)) << x << "," << y;
}

TEST_F(Trenk2WindowTest, NewPageAndLineStartCodes) {
  win.SetStringSlot(0, "NAME", 4);
  // Code 4 sets a hanging indent; code 0 takes the line start back to the
  // left edge; code 3 erases and goes back to the top left.
  Run(Cat({Bytes{4, 0}, Bytes{6}, Bytes{0}, TextRun("A"), Bytes{3}, Code5()}));
  EXPECT_EQ(win.m_lineStart, 16);
  EXPECT_EQ(win.m_x, 16);
  EXPECT_EQ(win.m_y, 16);
  EXPECT_EQ(win.m_shownChars, 0u);
  EXPECT_EQ(win.m_status, 0u);
  // The backlog line holds no leading spaces, because code 0 took the indent away before A was
  // typed.
  EXPECT_EQ(LogLine(1), Full("A"));
}

// The host reports a playing voice throughout. The press alone, with no release, clears
// m_clickWaits, after which both code 2 waits are passed and the run goes through to its end.
TEST_F(Trenk2WindowTest, APressWhileTheVoicePlaysPassesTheRunsClickWaits) {
  class VoiceHost final : public engine::IMessageWindowHost {
   public:
    bool IsSystemScreenOpen() override { return false; }
    void CancelMediaWait() override {}
    void SetPopupMenuOpen(bool) override {}
    void SetMouseCapture(bool) override {}
    bool IsKeyClick() override { return false; }
    int32_t GetMessageWindowsState() override { return 1; }
    bool IsVoicePlaying() override { return true; }
    bool IsWaitSoundPlaying() override { return false; }
    bool HasSoundManager() override { return true; }
  } voice;
  w.ctx().windows.message_host = &voice;
  win.SetTextSpeed(5);
  const Bytes s = Cat({TextRun("AB"), Bytes{2}, TextRun("C"), Bytes{2}, Code5()});
  win.BeginRun(s.data(), static_cast<int32_t>(s.size()));
  win.Update();
  win.OnLButtonDown(10, 400);
  EXPECT_EQ(win.m_clickWaits, 0);
  for (int i = 0; i < 40 && win.m_mode == CMessageWindow::kTyping; ++i) win.Update();
  EXPECT_EQ(win.m_mode, CMessageWindow::kNone);
  // The voice host is a local object, so the context must point at the fixture's host again before
  // it goes out of scope.
  w.ctx().windows.message_host = &host;
}

TEST_F(Trenk2WindowTest, BacklogRing) {
  // 513 lines drop the oldest.
  win.BeginMessage();
  for (int i = 0; i < 513; ++i) {
    const std::string line = "L" + std::to_string(i) + "\n";
    win.AppendLog(line.c_str(), 20, 0, 0, 0, nullptr);
  }
  // The open line takes a slot too: L512 pushes out L0, and the empty line after it pushes out L1,
  // so L2 is the oldest left. It sits one slot past the write position, going from 511 round to 0.
  EXPECT_EQ(win.m_oldestIndex, win.m_writeIndex == 511 ? 0 : engine::CTextLogRing::Next(win.m_writeIndex));
  EXPECT_EQ(LogLine(win.m_oldestIndex), "L2");
  // Sizes 20, 24, 20: three tags, line height 24.
  win.ClearBacklog();
  win.AppendLog("A", 20, 0, 0, 0, nullptr);
  win.AppendLog("B", 24, 0, 0, 0, nullptr);
  win.AppendLog("C", 20, 0, 0, 0, nullptr);
  // Each change of size puts in a tag, so going back to 20 needs a third one. The line's height is
  // that of its tallest run, not of its last.
  EXPECT_EQ(win.m_lines[0].text, "\t200A\t240B\t200C");
  EXPECT_EQ(win.m_lines[0].height, 24);
  // ClearBacklog resets all 512.
  win.ClearBacklog();
  for (const engine::CTextLogLine& l : win.m_lines) {
    ASSERT_EQ(l.size, 20);
    ASSERT_EQ(l.height, 20);
    ASSERT_TRUE(l.text.empty());
    ASSERT_EQ(l.speaker, 0);
    ASSERT_EQ(l.voice[0], 0);
  }
  // The value byte, the message start and a hanging indent.
  win.m_value = 7;
  win.SetStringSlot(0, "NAME", 4);
  win.BeginMessage();
  // The width holds NAME and four full-width letters exactly, so the six letters split into four
  // and two, and the second line has to start under the end of NAME.
  Make(Width("NAME") + Width(Full("AAAA").c_str()) + 32);
  Run(Cat({Bytes{4, 0}, TextRun("AAAAAA"), Code5()}));
  EXPECT_EQ(win.m_lines[0].speaker, 7);
  EXPECT_EQ(win.m_lines[0].message_start, 1);
  EXPECT_EQ(LogLine(0), "NAME" + Full("AAAA"));
  const std::string second = LogLine(1);
  // The backlog has no pixel positions, so the hanging indent becomes as many whole spaces as fit
  // in the width of NAME, with the remainder dropped.
  EXPECT_EQ(second.find_first_not_of(' '), static_cast<size_t>(Width("NAME") / Width(" ")));
  EXPECT_EQ(second.substr(second.find_first_not_of(' ')), Full("AA"));
}

TEST_F(Trenk2WindowTest, TheBacklogSwitchStopsTheAppend) {
  win.m_backlogOn = 0;
  Run(Cat({TextRun("AB"), Code5()}));
  EXPECT_TRUE(win.m_lines[0].text.empty());
}

TEST_F(Trenk2WindowTest, HitTests) {
  // The answers are 2 on the window, 1 elsewhere on the screen and 0 off the screen.
  EXPECT_EQ(win.HitTestPoint(10, 350), 2);
  EXPECT_EQ(win.HitTestPoint(10, 10), 1);
  EXPECT_EQ(win.HitTestPoint(700, 10), 0);
  EXPECT_EQ(win.HitTestPoint(-1, 10), 0);
  CMessageWindowSet set;
  ASSERT_TRUE(set.CreateWindows());
  for (int i : {2, 5}) {
    CMessageWindow* m = set.GetWindow(i);
    ASSERT_TRUE(m->SetFrame(engine::testing::FlatSurface(100, 100, 0)));
    m->MoveTo(i * 100, 0);
    m->Open();
  }
  int32_t which = -1;
  // Window 0 (closed) answers 1 for every screen point: it ends the search.
  EXPECT_EQ(set.HitTestPoint(250, 50, &which), 1);
  EXPECT_EQ(which, 0);
  EXPECT_EQ(set.HitTestPoint(700, 50, &which), 0);
  // An index past the last window gives null, so a caller using an index from outside has to check
  // the result.
  EXPECT_EQ(set.GetWindow(8), nullptr);
}

}  // namespace
}  // namespace trenk2
