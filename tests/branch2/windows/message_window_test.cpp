// The second branch's message window over recording links and a fake image
// loader: typing on the idle clock, the codes and their operands, the click
// waits and clicks, the layout per character and per word, inserted strings
// and numbers, voices and faces, the log hand-off, slides, and malformed
// streams that end where their bytes end.
#include "branch2/windows/message_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>

#include "engine/text_helpers.h"
#include "fixtures/mastov_game_writer.h"
#include "message_window_fixture.h"
#include "windows/message_fakes.h"

namespace branch2 {
namespace {

using engine::Sjis;
using engine::testing::Cat;
using engine::testing::TextRun;
using Bytes = std::vector<uint8_t>;

// The four edges are compared one by one, so two empty rectangles at different places count as
// different.
bool SameRect(const plat::Rect& a, const plat::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lowest byte first, the order the stream's 32-bit operands have: 77 becomes 4D 00 00 00, and -1
// cast to uint32_t becomes four bytes of FF.
Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// One stream takes the window through its modes: typing, the click wait at code 2, typing again
// after the click, then idle. Two full-width characters stand before the wait; a third, the string
// of slot 3 and the number in variable 5 stand behind it.
TEST_F(Branch2MessageWindowTest, TypesOnTheIdleClockWaitsAtTheClickWaitAndFinishes) {
  links.variables[5] = 42;
  win.SetStringSlot(3, Sjis("名").c_str());
  Show(Cat({{1, 0, 255, 0, 0},  // slot 0: red
            TextRun(Sjis("あい")),
            {2},
            TextRun(Sjis("う")),
            {9, 3},
            {10, 5, 0, 0, 0}}));
  int updates = 0;
  int32_t last = 0;
  // The cap of 100 updates turns a window that stays in typing mode into a failed expectation
  // instead of an endless loop.
  while (win.GetMode() == CMessageWindow::kTyping && updates < 100) {
    Tick();
    ++updates;
    // A full-width character counts two columns, so a step of at most 2 means that no update typed
    // two of them.
    EXPECT_LE(win.GetColumnCount() - last, 2) << "one character a delay";
    last = win.GetColumnCount();
  }
  EXPECT_EQ(win.GetMode(), CMessageWindow::kClickWait);
  EXPECT_EQ(win.GetColumnCount(), 4);
  EXPECT_GE(updates, 3);
  // The stream gives red, green and blue as 255, 0, 0, while the stored colour has red in its
  // lowest byte, hence 0x0000FF and not 0xFF0000.
  EXPECT_EQ(win.FrameColor(0), 0x0000FFu);
  EXPECT_EQ(links.override_cursor, 0) << "the click-wait cursor";
  Tick(100);
  EXPECT_EQ(win.GetMode(), CMessageWindow::kClickWait) << "no click: the wait holds";

  Click();
  EXPECT_EQ(links.override_cursor, -1);
  EXPECT_EQ(links.click_ends, 1);
  EXPECT_EQ(win.GetMode(), CMessageWindow::kTyping);
  EXPECT_LE(TypeOn(), 2) << "after a click the rest types without delay";
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  EXPECT_EQ(links.ended, 1);
  // The save text runs on across the click wait, but the inserted name and number are left out of
  // it. The log below gets them, so the two texts differ for the same message.
  EXPECT_EQ(links.save_text, Sjis("あいう")) << "the runs, not the inserts";
  // Columns by source: 4 typed before the wait, 2 for the run behind it, 2 for the name from slot
  // 3 and 4 for the two full-width digits of 42, which makes 12.
  EXPECT_EQ(win.GetColumnCount(), 4 + 2 + 2 + 4);
  // Six full-width characters on one line, each one font height wide, move the pen from the area's
  // left edge at 16 to 16 + 96 = 112.
  EXPECT_EQ(win.Pen().x, 16 + 6 * kFont);
  EXPECT_NE(LoggedText().find(Sjis("あいう名４２")), std::string::npos);
}

TEST_F(Branch2MessageWindowTest, TheDelayCountsIdleMillisecondsAndSkipsDropIt) {
  const Bytes stream = TextRun(Sjis("あいうえお"));
  struct Case {
    const char* name;
    bool skipping, held, ctrl;
    int32_t delay;
    // True when the whole text has to appear in a single update. This holds for the three ways of
    // skipping and for a delay of zero.
    bool one_update;
  } cases[] = {
      {"normal speed", false, false, false, 10, false}, {"skip mode", true, false, false, 10, true},
      {"held skip", false, true, false, 10, true},      {"Ctrl", false, false, true, 10, true},
      {"delay 0", false, false, false, 0, true},
  };
  for (const Case& c : cases) {
    links.skipping = c.skipping;
    links.held_skip = c.held;
    links.ctrl = c.ctrl;
    win.SetCharacterDelay(c.delay);
    // Ten full-width characters wide and three lines high, with 4 pixels between lines. The five
    // characters of the stream fit on one line, so no page wait disturbs the count of updates.
    win.SetTextArea(16, 16, 16 + 10 * kFont, 16 + 3 * (kFont + 4) + 4);
    Show(stream);
    const int n = TypeOn();
    EXPECT_EQ(n == 1, c.one_update) << c.name << ": " << n;
    // Five characters have four delays of 10 ms between them, 40 ms in all. With 4 ms counted for
    // an update, at least ten updates are needed.
    if (!c.one_update) EXPECT_GE(n * 4, 4 * 10) << c.name;
  }
}

// The edge cases as streams: what each leaves behind.
TEST_F(Branch2MessageWindowTest, StreamsEndingInAnInsertStillTypeIt) {
  win.SetStringSlot(1, Sjis("ＡＢ").c_str());
  links.variables[7] = -12;
  struct Case {
    const char* name;
    Bytes stream;
    // Columns of the whole message: the typed character gives 2 and the insert adds its own. The
    // unset slot adds nothing, and the text still finishes.
    int32_t columns;
  } cases[] = {
      {"string slot last", Cat({TextRun(Sjis("あ")), {9, 1}}), 2 + 4},
      {"number last", Cat({TextRun(Sjis("あ")), {10, 7, 0, 3, 0}}), 2 + 2 + 0 + 4},  // "－　１２": the full-width space counts 0
      {"unset slot", Cat({TextRun(Sjis("あ")), {9, 200}}), 2},
  };
  for (const Case& c : cases) {
    win.SetTextArea(16, 16, 16 + 10 * kFont, 16 + 3 * (kFont + 4) + 4);
    Show(c.stream);
    TypeOn();
    EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle) << c.name;
    EXPECT_EQ(win.GetColumnCount(), c.columns) << c.name;
  }
}

TEST_F(Branch2MessageWindowTest, AnInsertKeepsAtMost256BytesOfItsSlot) {
  win.SetStringSlot(2, std::string(300, 'x').c_str());
  // The text has to stay on one page, because the column count starts over on a new one, as the
  // full-area test shows with 60 and then 20.
  win.SetTextArea(0, 0, 600, 120);  // 37 characters a line, five lines: one page
  links.skipping = true;
  // Code 3 opens a new page, then code 9 inserts slot 2. The insert is the whole text, so the
  // column count measures it alone.
  Show(Cat({{3, 9, 2}}));
  TypeOn();
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  // A half-width character counts one column, so 256 columns mean that 256 of the slot's 300 bytes
  // were typed.
  EXPECT_EQ(win.GetColumnCount(), 256);
}

TEST_F(Branch2MessageWindowTest, TheMostNegativeNumberTypesASixteenPlaceField) {
  links.variables[2] = INT_MIN;
  // The operands ask for variable 2 in a field 20 wide, padded with zeros. The field stops at 16
  // places, with the sign in front of them.
  Show({10, 2, 0, 20, 1});
  TypeOn();
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  // The sign and 16 places are 17 full-width characters, so 34 columns. The value has ten digits,
  // and six zeros fill the rest.
  EXPECT_EQ(win.GetColumnCount(), 2 + 16 * 2);
  const std::string field = engine::FullWidthNumber(INT_MIN, 20, 1);
  EXPECT_EQ(field, Sjis("－００００００２１４７４８３６４８"));
  // The field is longer than a line, and a break in the log would split it. So only its first 20
  // bytes are looked for, which are ten two-byte characters.
  EXPECT_NE(LoggedText().find(field.substr(0, 20)), std::string::npos);
}

TEST_F(Branch2MessageWindowTest, AFullAreaPagesAtOnceWithSkipAndWaitsWithout) {
  // Four lines of ten characters: the fourth does not fit the area's three.
  std::string text;
  for (int i = 0; i < 40; ++i) text += Sjis("あ");
  const Bytes stream = Cat({{3}, TextRun(text)});  // from a new page
  for (bool skip : {false, true}) {
    links.skipping = skip;
    win.SetTextArea(16, 16, 16 + 10 * kFont, 16 + 3 * (kFont + 4) + 4);
    Show(stream);
    bool waited = false;
    // Without skip the loop stops at the first click wait, so the columns of the full page can be
    // read before a click. With skip it runs on to idle; the cap keeps a stuck window from hanging
    // the test.
    for (int i = 0; i < 500 && win.GetMode() != CMessageWindow::kIdle; ++i) {
      Tick();
      if (win.GetMode() == CMessageWindow::kClickWait) {
        waited = true;
        break;
      }
    }
    EXPECT_EQ(waited, !skip) << "skip " << skip;
    if (skip) {
      EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
      EXPECT_EQ(win.Pen().y, 16) << "on the new page's first line";
      // The new page holds only the fourth line: ten characters of two columns.
      EXPECT_EQ(win.GetColumnCount(), 20);
      EXPECT_GE(links.voice_stops, 1) << "a page stops the voice";
    } else {
      // Three full lines of ten characters are 60 columns. The fourth line has not been typed yet
      // and appears after the click, where the count starts over at 20.
      EXPECT_EQ(win.GetColumnCount(), 60);
      Click();
      TypeOn();
      EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
      EXPECT_EQ(win.GetColumnCount(), 20);
    }
  }
}

TEST_F(Branch2MessageWindowTest, AClickWaitHoldsWithoutSkipAndASkipEndsIt) {
  // Automatic reading is the script's own wait: the window's waits hold
  // for a click whatever it is.
  Show(Cat({TextRun(Sjis("あ")), {2}, TextRun(Sjis("い"))}));
  TypeOn();
  ASSERT_EQ(win.GetMode(), CMessageWindow::kClickWait);
  // Five seconds of virtual time pass without a click, far beyond a character delay, so a wait
  // with a time limit of that order would show here.
  for (int i = 0; i < 50; ++i) Tick(100);
  EXPECT_EQ(win.GetMode(), CMessageWindow::kClickWait);
  links.read_skip = true;
  Tick();
  EXPECT_NE(win.GetMode(), CMessageWindow::kClickWait);
  TypeOn();
  EXPECT_EQ(links.ended, 1);
}

TEST_F(Branch2MessageWindowTest, AClickDuringTypingShowsTheRestOfThePage) {
  Show(TextRun(Sjis("あいうえおかき")));
  Tick();
  Tick(kDelay);
  ASSERT_EQ(win.GetMode(), CMessageWindow::kTyping);
  // The click has to arrive in the middle of the text. With all 14 columns already typed, the rest
  // of the test would prove nothing.
  ASSERT_LT(win.GetColumnCount(), 14);
  Click();
  EXPECT_FALSE(links.captured);
  // One more update shows what is left: seven characters, 14 columns. The click itself only ends
  // the delays and gives up the mouse capture.
  Tick(kDelay);
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  EXPECT_EQ(win.GetColumnCount(), 14);
}

TEST_F(Branch2MessageWindowTest, AClickWhileTheVoicePlaysDisablesTheNextClickWait) {
  Show(Cat({TextRun(Sjis("あいう")), {2}, TextRun(Sjis("え"))}));
  Tick();
  // The voice starts to play after typing has begun, so the click falls into typing with a voice
  // running. Code 2 further on then does not hold, and the last character follows without a second
  // click.
  links.voice_playing = true;
  Click();
  TypeOn();
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  EXPECT_EQ(links.ended, 1);
}

TEST_F(Branch2MessageWindowTest, LanguageOneBreaksOnlyAtSpacesAndKeepsAWideWordWhole) {
  world.ctx().language = 1;
  world.ctx().app.m_fixedPitchMetrics = 1;  // each character half the font height: 8
  win.SetTextArea(16, 16, 16 + 80, 16 + 3 * (kFont + 4) + 4);  // ten characters a line
  // Builds a run in which 0x7F stands before each character: "ab" becomes FF 7F 61 7F 62 00.
  // Without the escape a byte would be looked up in the one-byte table and typed as a full-width
  // character.
  auto escaped = [](const std::string& s) {
    Bytes b{0xFF};
    for (char c : s) b.insert(b.end(), {0x7F, static_cast<uint8_t>(c)});
    b.push_back(0);
    return b;
  };
  // With 8 pixels a character the area holds ten. "abcd efghij" needs eleven, so its second word
  // goes down and ends at 16 + 6 * 8 = 64. A word of 14 letters ends at 128, beyond the right edge
  // at 96, because a word is not split.
  struct Case {
    std::string text;
    int32_t lines;  // lines the pen went down
    int32_t pen_x;
  } cases[] = {
      {"ab cd", 0, 16 + 5 * 8},
      {"abcd efghij", 1, 16 + 6 * 8},          // "efghij" goes down, its space dropped
      {"abcdefghijklmn", 0, 16 + 14 * 8},      // one word wider than the area
      {"ab cdefghijklmnop", 1, 16 + 14 * 8},  // down once, then whole
  };
  for (const Case& c : cases) {
    win.SetTextArea(16, 16, 16 + 80, 16 + 3 * (kFont + 4) + 4);
    Show(Cat({{3}, escaped(c.text)}));
    TypeOn();
    EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle) << c.text;
    EXPECT_EQ(win.Pen().y, 16 + c.lines * (kFont + 4)) << c.text;
    EXPECT_EQ(win.Pen().x, c.pen_x) << c.text;
  }
}

TEST_F(Branch2MessageWindowTest, VoiceNamesLoadsAndTheVoiceCheck) {
  win.AddSpeakerWord(4, "AKI");
  win.AddSpeakerWord(9, "B");
  win.AddSpeakerWord(255, "AKI");  // no such list
  // Bit 1 of a speaker's options lets the voice play. Speaker 4 has it and speaker 9 has no entry,
  // so "AKI01" plays and "B01" is only loaded.
  links.voice_options[4] = 2;
  struct Case {
    const char* name;
    Bytes operand;
    std::string loaded;
    // The name the window keeps is cut at 13 characters, while the loader gets the full operand.
    // The case of twenty letters tells the two apart.
    std::string kept;
    int played;
  } cases[] = {
      {"speaker with bit 1", {'A', 'K', 'I', '0', '1', 0}, "AKI01", "AKI01", 1},
      {"speaker without bit 1", {'B', '0', '1', 0}, "B01", "B01", 0},
      {"no speaker, default without it", {'C', '0', 0}, "C0", "C0", 0},
      {"long operand", Cat({Bytes(20, 'A'), {0}}), std::string(20, 'A'), std::string(13, 'A'), 0},
  };
  for (const Case& c : cases) {
    links.loaded.clear();
    links.played = 0;
    Show(Cat({{19}, c.operand, TextRun(Sjis("あ"))}));
    TypeOn();
    ASSERT_EQ(links.loaded.size(), 1u) << c.name;
    EXPECT_EQ(links.loaded[0], c.loaded) << c.name;
    EXPECT_EQ(std::string(win.VoiceName()), c.kept) << c.name;
    EXPECT_EQ(links.played, c.played) << c.name;
    EXPECT_EQ(win.GetColumnCount(), 2) << c.name << ": the stream goes on behind the operand";
  }
  // Without a NUL in 28 bytes the operand ends after them; the next byte is a code.
  links.loaded.clear();
  // The text run starts directly behind the 28th byte. A reader that skipped one byte more, as if
  // it were a terminator, would lose the 0xFF that opens the run, and the two columns would be
  // missing.
  Show(Cat({{19}, Bytes(28, 'Z'), TextRun(Sjis("い"))}));
  TypeOn();
  ASSERT_EQ(links.loaded.size(), 1u);
  EXPECT_EQ(links.loaded[0], std::string(28, 'Z'));
  EXPECT_EQ(win.GetColumnCount(), 2);
  // The default speaker decides when no word matches; skips and voices off never play.
  win.SetDefaultSpeaker(4);
  links.played = 0;
  Show(Cat({{19, 'C', 0}, TextRun(Sjis("あ"))}));
  TypeOn();
  EXPECT_EQ(links.played, 1);
  // The operand is the same as before, and so is the default speaker that let it play. The count
  // staying at 1 therefore comes from the voices being off.
  links.voices_off = true;
  Show(Cat({{19, 'C', 0}, TextRun(Sjis("あ"))}));
  TypeOn();
  EXPECT_EQ(links.played, 1);
}

TEST_F(Branch2MessageWindowTest, TheLogGetsPiecesBreaksMessageEndsSpeakerAndVoice) {
  win.AddSpeakerWord(6, "KO");
  // The voice comes first, so the pieces behind it carry speaker 6 and the name "KO1". Code 6
  // breaks the line, and code 3 ends the message with a new page.
  Show(Cat({{19, 'K', 'O', '1', 0}, TextRun(Sjis("あい")), {6}, TextRun(Sjis("う")), {3}}));
  TypeOn();
  const std::vector<LogHandOff> log = Log();
  ASSERT_GE(log.size(), 4u);
  std::string text;
  for (const LogHandOff& h : log) {
    if (h.kind == LogHandOff::kPiece && h.text != "\n") {
      EXPECT_EQ(h.speaker, 6);
      EXPECT_EQ(h.voiceName, "KO1");
      EXPECT_EQ(h.fontHeight, kFont);
    }
    // Entries that are not text pieces become a bar, so one string comparison checks both the
    // texts and the order of the hand-offs.
    text += h.kind == LogHandOff::kPiece ? h.text : "|";
  }
  EXPECT_EQ(text, Sjis("あい\nう\n|"));
}

TEST_F(Branch2MessageWindowTest, TheReadStateFollowsTheReadSkipBits) {
  // Bit 0 is set when the message was read before and cleared when it was not; bit 1 is kept. So 2
  // becomes 3 for a read message, and 3 becomes 2 for an unread one.
  struct Case {
    bool read_before;
    uint8_t bits_before;
    uint8_t bits_after;
  } cases[] = {{true, 0, 1}, {true, 2, 3}, {false, 0, 0}, {false, 3, 2}};
  for (const Case& c : cases) {
    links.read.clear();
    if (c.read_before) links.read.insert(77);
    links.read_bits = c.bits_before;
    Show(Cat({{8}, U32(77), TextRun(Sjis("あ"))}));
    TypeOn();
    EXPECT_EQ(links.read_bits, c.bits_after) << c.read_before << " " << int(c.bits_before);
    // After typing, the message number counts as read in both cases, so a message new to the
    // player is marked by showing it.
    EXPECT_EQ(links.read.count(77), 1u);
  }
}

TEST_F(Branch2MessageWindowTest, FacesOutsideTheRangeShowTheBlankFace) {
  // Numbers from 0 to 4095 name a face, filled up to three digits where they are shorter: 7 gives
  // FW007 and 4095 gives FW4095. Numbers below or above that range give face 0.
  struct Case {
    int32_t n;
    const char* name;
  } cases[] = {{7, "FW007"}, {4096, "FW000"}, {-1, "FW000"}, {INT_MIN, "FW000"}, {4095, "FW4095"}};
  for (const Case& c : cases) {
    surfaces.asked.clear();
    Show(Cat({{17}, U32(static_cast<uint32_t>(c.n))}));
    TypeOn();
    ASSERT_FALSE(surfaces.asked.empty()) << c.n;
    EXPECT_EQ(surfaces.asked[0], c.name) << c.n;
  }
  world.ctx().settings.m_frameImageVariant = 2;
  surfaces.asked.clear();
  Show(Cat({{17}, U32(7)}));
  TypeOn();
  EXPECT_EQ(surfaces.asked[0], "FW007B");
}

// Every bounded read: the stream ends where its bytes end.
TEST_F(Branch2MessageWindowTest, MalformedStreamsEndWhereTheirBytesEnd) {
  win.SetStringSlot(2, std::string(300, 'x').c_str());  // longer than the insert buffer
  win.SetStringSlot(3, "\x82\xa0\x82");                   // odd length
  // Each stream breaks off inside a character, an escape, a run or a code's operands. The window
  // has to stop at the last byte it was given and still finish the message.
  const Bytes cases[] = {
      {0xFF, 0x82, 0},         // a lead byte before the NUL
      {0xFF, 0x82},            // a lead byte at the end
      {0xFF, 'a', 'b'},        // a run without a NUL
      {0xFF, 0x7F},            // an escape at the end
      {0xFF, '\\'},            // a backslash at the end
      {9, 2},                  // 300 bytes inserted: 256 kept
      {9, 3},                  // an odd-length insert
      {1, 0, 1},               // operands past the end
      {4},
      {7},
      {8, 1, 2},
      {9},
      {10, 1, 0, 3},
      {17, 1},
      {19, 'A', 'B'},
      {0xFF, 0x80, 0x81, 0},   // the table's extra code, then a cut lead byte
  };
  for (const Bytes& c : cases) {
    links.ended = 0;
    win.SetTextArea(16, 16, 16 + 10 * kFont, 16 + 3 * (kFont + 4) + 4);
    Show(c);
    // The long insert types 256 columns and a page of this area holds 60, so page waits come up on
    // the way and are clicked through.
    for (int i = 0; i < 2000 && win.GetMode() != CMessageWindow::kIdle; ++i) {
      Tick();
      if (win.GetMode() == CMessageWindow::kClickWait) Click();
    }
    EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle) << ::testing::PrintToString(c);
    // Exactly one end is reported for a message, however its stream breaks off. None would leave
    // the script waiting, and two would count a message twice.
    EXPECT_EQ(links.ended, 1) << ::testing::PrintToString(c);
  }
}

TEST_F(Branch2MessageWindowTest, OpeningAndClosingSlidesMoveOnlyY) {
  win.Close();
  ASSERT_EQ(win.IsActive(), 0);
  world.repaints.clear();
  win.OpenWithSlide(100);
  EXPECT_TRUE(win.IsSliding());
  EXPECT_FALSE(links.slide_done);
  // The opening slide starts with the window's top at 480, just below the visible screen, and ends
  // at its home, 340.
  EXPECT_EQ(win.Position().y, 480);
  win.StartSlide(1);  // ignored while the opening slide runs
  EXPECT_TRUE(win.IsSliding());
  plat::Rect before = win.WindowRect();
  int32_t last_y = 480;
  for (int i = 0; i < 30 && win.IsSliding(); ++i) {
    // Cleared before each update, so the size check below proves one repaint for one step of the
    // slide.
    world.repaints.clear();
    Tick(10);
    EXPECT_EQ(win.Position().x, 20);
    EXPECT_LE(win.Position().y, last_y);
    last_y = win.Position().y;
    ASSERT_EQ(world.repaints.size(), 1u);
    // The repaint covers the window's old and new places together, cut to the screen. With the new
    // place alone, pixels the window has just left could stay on the screen.
    EXPECT_TRUE(SameRect(world.repaints[0], before.Union(win.WindowRect()).Intersect(plat::kScreenRect)));
    before = win.WindowRect();
    if (win.IsSliding()) EXPECT_FALSE(links.slide_done);
  }
  EXPECT_FALSE(win.IsSliding());
  EXPECT_TRUE(links.slide_done);
  EXPECT_EQ(win.Position().y, 340);

  win.CloseWithSlide(100);
  EXPECT_FALSE(links.slide_done);
  for (int i = 0; i < 30 && win.IsSliding(); ++i) Tick(10);
  EXPECT_EQ(win.IsActive(), 0);
  EXPECT_EQ(win.Position().y, 340) << "back at home once closed";
  EXPECT_TRUE(links.slide_done);
}

TEST_F(Branch2MessageWindowTest, HideAndShowSlidesAndTheirSpeeds) {
  // Speeds of 100 and more end the slide in the first update. At 50 it takes ten updates, 100 ms,
  // and at -20 twenty, 200 ms.
  struct Case {
    int32_t speed;
    int steps;  // updates of 10 ms until the slide ends
  } cases[] = {{100, 1}, {150, 1}, {50, 10}, {-20, 20}};
  for (const Case& c : cases) {
    links.effect_speed = c.speed;
    win.StartSlide(1);
    ASSERT_TRUE(win.IsSliding()) << c.speed;
    EXPECT_EQ(win.IsActive(), 2);
    int n = 0;
    while (win.IsSliding() && n < 100) {
      Tick(10);
      ++n;
    }
    EXPECT_EQ(n, c.steps) << c.speed;
    EXPECT_EQ(win.Position().y, 480);
    // Sliding back shows the window again at 340, so the next case starts from the same place and
    // state.
    win.StartSlide(0);
    while (win.IsSliding()) Tick(10);
    EXPECT_EQ(win.Position().y, 340);
    EXPECT_EQ(win.IsActive(), 1);
  }
}

TEST_F(Branch2MessageWindowTest, DrawOntoPutsTheWindowOverAPictureWhileShown) {
  CAlphaSurface target;
  ASSERT_TRUE(target.Create(640, 480, 0));
  win.DrawOnto(target, plat::Point{0, 0}, plat::kScreenRect);
  const uint32_t* px = reinterpret_cast<const uint32_t*>(target.ColorPlane().bits);
  // The index is row 400, column 300, which lies 60 pixels below the window's top at 340. The mask
  // drops the highest byte, so only the colour is compared. Row 100 below lies above the window
  // and stays black.
  EXPECT_NE(px[(340 + 60) * 640 + 300] & 0xFFFFFF, 0u);
  EXPECT_EQ(px[100 * 640 + 300] & 0xFFFFFF, 0u);
  win.Close();
  // A fresh picture for the closed window: the first one already holds the window's pixels and
  // could not show that nothing was drawn.
  CAlphaSurface second;
  ASSERT_TRUE(second.Create(640, 480, 0));
  win.DrawOnto(second, plat::Point{0, 0}, plat::kScreenRect);
  const uint32_t* px2 = reinterpret_cast<const uint32_t*>(second.ColorPlane().bits);
  EXPECT_EQ(px2[(340 + 60) * 640 + 300] & 0xFFFFFF, 0u);
}

// The scenario writer's runs use the window's table: what it writes is
// typed back as the text it was given.
TEST_F(Branch2MessageWindowTest, TheWritersRunsTypeBackAsTheirText) {
  struct Case {
    std::string text;
    // The size counts the opening 0xFF, the coded characters and the NUL. Kanji and kana keep
    // their two bytes, so four of them give 8 + 2.
    size_t run_bytes;  // 0xFF and the NUL included
  } cases[] = {
      {Sjis("、。ＡＢｚ"), 2 + 5},                  // one byte each
      {Sjis("♪￥"), 2 + 1 + 2},                    // the extra code; code 0x5C doubled
      {Sjis("漢字かな"), 2 + 8},                    // as they are
      {Sjis("ab ") + Sjis("ｱ"), 2 + 8},             // half-width bytes after the escape
  };
  for (const Case& c : cases) {
    const Bytes run = fixtures::MastovTextRun(c.text);
    EXPECT_EQ(run.size(), c.run_bytes) << c.text;
    Show(Cat({{3}, run}));
    TypeOn();
    EXPECT_EQ(win.LineBuffer(), c.text);
  }
}

TEST_F(Branch2MessageWindowTest, EnterClicksAndReleasesOutsideTheScreen) {
  Show(Cat({TextRun(Sjis("あ")), {2}, TextRun(Sjis("い")), {2}, TextRun(Sjis("う"))}));
  TypeOn();
  ASSERT_EQ(win.GetMode(), CMessageWindow::kClickWait);
  // A release outside the screen only lets the capture go.
  win.OnLButtonDown(0, 100, 400);
  EXPECT_TRUE(links.captured);
  win.OnLButtonUp(0, 700, 400);
  EXPECT_FALSE(links.captured);
  EXPECT_EQ(win.GetMode(), CMessageWindow::kClickWait);
  // Enter: down at the window's middle, up at (-1, -1) with the key flag.
  links.key_click = true;
  // The release at (-1, -1) lies outside the screen just as the one at 700 did, yet this time it
  // counts as a click. The key flag makes the difference, so it has to be set before the release.
  win.OnLButtonDown(0, 320, 240);
  win.OnLButtonUp(0, -1, -1);
  links.key_click = false;
  EXPECT_EQ(win.GetMode(), CMessageWindow::kTyping);
  EXPECT_EQ(links.click_ends, 1);
  TypeOn();
  EXPECT_EQ(win.GetMode(), CMessageWindow::kClickWait);
}

class HoverWindow : public CMessageWindow {
 public:
  using CMessageWindow::CMessageWindow;
  // The flag is a member the test cannot reach from outside, so this derived class sets it.
  void SetHoverCursor(bool on) { m_hoverCursor = on ? 1 : 0; }
};

TEST(Branch2MessageWindowHoverTest, TheHoverCursorOverTheWindow) {
  engine::testing::WindowWorld world;
  FakeLinks links;
  FakeSurfaces surfaces;
  HoverWindow win(&surfaces);
  win.SetLinks(&links);
  ASSERT_TRUE(win.LoadFrameImages("FRAME", nullptr, nullptr, nullptr, nullptr));
  win.MoveWindow(20, 340);
  win.OpenWindow();
  // The window's top left corner is at (20, 340). The point (619, 459) is still inside it, (100,
  // 100) lies above it, and outside or with the flag off the cursor is -1.
  struct Case {
    bool hover;
    plat::Point at;
    int32_t cursor;
  } cases[] = {{true, {100, 400}, 2}, {true, {100, 100}, -1}, {false, {100, 400}, -1}, {true, {619, 459}, 2}};
  for (const Case& c : cases) {
    win.SetHoverCursor(c.hover);
    // 99 is none of the expected cursors, so a mouse move that sets no cursor fails too.
    links.shown_cursor = 99;
    win.OnMouseMove(0, c.at.x, c.at.y);
    EXPECT_EQ(links.shown_cursor, c.cursor) << c.at.x << "," << c.at.y;
  }
}

TEST_F(Branch2MessageWindowTest, AClosedWindowTypesItsTextUnseenAtOnce) {
  win.Close();
  ASSERT_EQ(win.IsActive(), 0);
  Show(TextRun(Sjis("あいうえお")));
  // A single update types all five characters and ends the message, although no skip is on: a
  // closed window does not wait for the delays.
  Tick();
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  EXPECT_EQ(win.GetColumnCount(), 10);
  EXPECT_EQ(links.ended, 1);
}

TEST_F(Branch2MessageWindowTest, ANamePrintedIndentsTheLinesAndTheLog) {
  win.SetStringSlot(8, Sjis("名").c_str());
  links.skipping = true;
  std::string text;
  for (int i = 0; i < 12; ++i) text += Sjis("あ");
  // Code 4 prints the name of slot 8 and sets the indent for the lines below. The name and nine
  // characters fill the first line, and the other three go down behind the indent. Code 0 ends the
  // indent before code 6 breaks the line.
  Show(Cat({{3, 4, 8}, TextRun(text), {0}, {6}, TextRun(Sjis("い"))}));
  TypeOn();
  std::string logged;
  for (const LogHandOff& h : Log()) logged += h.kind == LogHandOff::kPiece ? h.text : "|";
  // The name's width (16) is one full-width space of indent on the wrapped line.
  std::string want = Sjis("あああああああああ") + "\n" + Sjis("　あああ") + "\n" + Sjis("い");
  EXPECT_NE(logged.find(want), std::string::npos) << logged;
  EXPECT_EQ(win.Pen().x, 16 + kFont) << "code 0 brought the line start back to the area's left";
}

TEST_F(Branch2MessageWindowTest, LongRunsAreDrawnInPiecesOfAtMost128Bytes) {
  links.skipping = true;
  win.SetTextArea(16, 16, 600, 120);  // one line holds 36 characters
  std::string text;
  for (int i = 0; i < 70; ++i) text += Sjis("あ");
  Show(Cat({{3}, TextRun(text)}));
  TypeOn();
  size_t total = 0;
  for (const LogHandOff& h : Log()) {
    if (h.kind != LogHandOff::kPiece || h.text == "\n") continue;
    EXPECT_LE(h.text.size(), 128u);
    total += h.text.size();
  }
  // Seventy characters of two bytes are 140 bytes, so the pieces together hold the whole text,
  // with nothing lost or repeated at a cut.
  EXPECT_EQ(total, 140u);
}

TEST_F(Branch2MessageWindowTest, CodeFiveClosesAndTheSaveTitleFollowsItsSwitch) {
  for (uint8_t title : {0, 1}) {
    world.ctx().app.m_lineToSaveTitle = title;
    links.save_title.clear();
    links.ended = 0;
    // Code 5 left the window closed in the pass before, so it is opened again for each value of
    // the switch.
    win.OpenWindow();
    Show(Cat({TextRun(Sjis("題名")), {5}, TextRun(Sjis("後"))}));
    TypeOn();
    EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
    EXPECT_EQ(win.IsActive(), 0) << "code 5 closes the window";
    EXPECT_EQ(links.ended, 1);
    EXPECT_TRUE(links.save_title.empty()) << "code 5 stops before the text's finish";
  }
  world.ctx().app.m_lineToSaveTitle = 1;
  // The same title without code 5 reaches the text's finish and fills the save title. So the empty
  // title in the loop comes from code 5, even with the switch on.
  win.OpenWindow();
  Show(TextRun(Sjis("題名")));
  TypeOn();
  EXPECT_EQ(links.save_text, Sjis("題名"));
  EXPECT_EQ(links.save_title, Sjis("題名"));
}

TEST_F(Branch2MessageWindowTest, CancelWaitEndsAWaitAndItsCursor) {
  Show(Cat({TextRun(Sjis("あ")), {2}}));
  TypeOn();
  ASSERT_EQ(links.override_cursor, 0);
  win.CancelWait();
  // The wait ends in idle and not in typing, so a cancelled message does not go on as it would
  // after a click.
  EXPECT_EQ(win.GetMode(), CMessageWindow::kIdle);
  EXPECT_EQ(links.override_cursor, -1);
}

TEST(SecondBranchOneByteTableTest, FirstBranchCodesThenTheNote) {
  const engine::OneByteTable& t = engine::SecondBranchOneByteTable();
  EXPECT_EQ(t.size(), 129);
  // The strings are compared by content, so the two tables may hold their own copies. Codes 0 to
  // 127 have to agree; 0x80 is the second branch's addition, and the first branch's table gives
  // null for it.
  for (int c = 0; c < 128; ++c) EXPECT_STREQ(t.Char(static_cast<uint8_t>(c)), engine::ExpandedChar(static_cast<uint8_t>(c)));
  EXPECT_EQ(std::string(t.Char(0x80)), Sjis("♪"));
  EXPECT_EQ(t.Char(0x81), nullptr);
  EXPECT_EQ(engine::FirstBranchOneByteTable().Char(0x80), nullptr);
}

}  // namespace
}  // namespace branch2
