// The text log: tagged lines, the ring of 512 lines, pages for the backlog,
// the history test, voice names and faces, and a page drawn onto a surface.
#include "windows/message_log_layer.h"

#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "window_world.h"

namespace engine {
namespace {

using testing::WindowWorld;

class MessageLogTest : public ::testing::Test {
 protected:
  void Log(const char* text, int32_t size = 16, int32_t style = 0, int32_t face = 0, const char* voice = nullptr) {
    log.AppendLog(text, size, style, face, 7, voice);
  }
  // n messages of one line each ("m0\n", "m1\n", ...).
  void Messages(int n) {
    for (int i = 0; i < n; ++i) {
      log.BeginMessage();
      Log(("m" + std::to_string(i) + "\n").c_str());
    }
  }
  std::string PageText(int32_t n) {
    CTextLogLine line;
    EXPECT_TRUE(log.GetLine(n, line));
    return line.text;
  }

  WindowWorld w;
  CMessageLogLayer log;
};

TEST_F(MessageLogTest, RunsAreTaggedBySizeAndStyle) {
  struct {
    const char* text;
    int32_t size, style;
    const char* line;  // the line's text after the append
    int32_t line_size, height;
    uint8_t line_style;
  } steps[] = {
      {"AB", 16, 0, "\t160AB", 16, 6, 0},
      {"C", 16, 0, "\t160ABC", 16, 6, 0},
      {"D", 16, 1, "\t160ABC\t161D", 16, 6, 1},  // italic now: a second tag
      {"E", 24, 5, "\t160ABC\t161D\t241E", 24, 14, 1},
      {"\t", 24, 1, "\t160ABC\t161D\t241E ", 24, 14, 1},  // a tab of the text is not a tag
      {"F", 130, 0, "\t160ABC\t161D\t241E \t990F", 130, 120, 0},  // sizes past two digits are tagged 99
  };
  for (auto s : steps) {
    Log(s.text, s.size, s.style);
    const CTextLogLine& l = log.m_lines[0];
    EXPECT_EQ(l.text, s.line) << s.text;
    EXPECT_EQ(l.size, s.line_size);
    EXPECT_EQ(l.height, s.height);
    EXPECT_EQ(l.style, s.line_style);
  }
  const std::string kana = Sjis("あ");
  Log(kana.c_str(), 130, 0);
  EXPECT_EQ(log.m_lineBytes, 9);
  EXPECT_EQ(log.m_lines[0].text.substr(log.m_lines[0].text.size() - 2), kana);
  std::vector<LogRun> runs = SplitLogRuns(log.m_lines[0].text, 22);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ((std::array{runs[1].size, runs[2].size, runs[3].size}), (std::array{16, 24, 99}));
  EXPECT_TRUE(runs[1].styled);
  EXPECT_EQ(runs[3].text, "F" + kana);
  EXPECT_EQ(LogTextBytes(log.m_lines[0].text), 9);
  // A stray tab without its digits, as a reader may meet it, is text.
  EXPECT_EQ(SplitLogRuns("ab\t1", 22).front().text, "ab\t1");
}

TEST_F(MessageLogTest, ANewLineTakesTheMessageFaceSpeakerAndVoice) {
  log.BeginMessage();
  EXPECT_EQ(log.m_lines[0].message_start, 1);
  Log("one\n", 20, 0, 300, "ABCDEFGHIJKLMN");  // a face beyond the string slots, a 14-byte voice name
  Log("two\n", 18, 0, 4, "V2");
  const CTextLogLine& first = log.m_lines[0];
  EXPECT_EQ((std::array{first.first_line, first.message_start}), (std::array<uint8_t, 2>{1, 1}));
  EXPECT_EQ(first.face, 300);
  EXPECT_EQ(first.speaker, 7);
  EXPECT_STREQ(first.voice, "ABCDEFGHIJKLM");
  const CTextLogLine& second = log.m_lines[1];
  EXPECT_EQ((std::array{second.first_line, second.message_start}), (std::array<uint8_t, 2>{0, 0}));
  EXPECT_EQ(second.face, 4);
  EXPECT_EQ(log.m_writeIndex, 2);
  EXPECT_EQ(log.m_lineBytes, 0);
  // The line being written is reset.
  EXPECT_EQ(log.m_lines[2].size, 12);
  EXPECT_TRUE(log.m_lines[2].text.empty());

  // A voice name of exactly 13 bytes with no terminator after them is read no further.
  const char unterminated[13] = {'V', 'O', 'I', 'C', 'E', '0', '1', '2', '3', '4', '5', '6', '7'};
  log.BeginMessage();
  Log("three\n", 16, 0, 0, unterminated);
  EXPECT_STREQ(log.m_lines[2].voice, "VOICE01234567");
  log.BeginMessage();
  log.Relayout();
  std::string voice;
  ASSERT_TRUE(log.GetVoiceName(0, voice));
  EXPECT_EQ(voice, "ABCDEFGHIJKLM");
  EXPECT_FALSE(log.GetVoiceName(log.GetPageCount(), voice));
  EXPECT_FALSE(log.GetVoiceName(-1, voice));
}

TEST_F(MessageLogTest, TheRingKeepsTheLast512Lines) {
  for (int i = 0; i < 600; ++i) Log(("L" + std::to_string(i) + "\n").c_str());
  // 600 lines written: the line being written is 600 mod 512, the oldest the one after it.
  EXPECT_EQ(log.m_writeIndex, 600 % 512);
  EXPECT_EQ(log.m_oldestIndex, (600 + 1) % 512);
  EXPECT_EQ(log.m_lines[static_cast<size_t>(log.m_oldestIndex)].text, "\t160L89");
  EXPECT_EQ(log.m_lines[static_cast<size_t>(log.m_writeIndex - 1)].text, "\t160L599");
  log.ClearLog();
  EXPECT_EQ((std::array{log.m_writeIndex, log.m_oldestIndex, log.m_lineBytes}), (std::array{0, 0, 0}));
  EXPECT_TRUE(log.m_lines[5].text.empty());
  EXPECT_EQ(log.GetPageCount(), 1);
  log.Relayout();
  EXPECT_EQ(log.GetPageCount(), 1);
  EXPECT_FALSE(log.HasLogHistory());
}

TEST_F(MessageLogTest, PagesAreTheCompleteMessagesUpTo99) {
  struct {
    int messages;
    int32_t pages;
    const char* first_page;
  } cases[] = {{0, 1, ""}, {1, 1, "\t160m0"}, {2, 1, "\t160m0"}, {3, 2, "\t160m0"}, {100, 99, "\t160m0"},
               {101, 99, "\t160m1"}, {300, 99, "\t160m200"}};
  for (auto c : cases) {
    log.ClearLog();
    Messages(c.messages);
    log.Relayout();
    EXPECT_EQ(log.GetPageCount(), c.pages) << c.messages;
    EXPECT_EQ(PageText(0), c.first_page) << c.messages;
  }
  // The last page is the one before the newest message.
  EXPECT_EQ(PageText(98), "\t160m298");
}

TEST_F(MessageLogTest, AMessageWithoutTextFoldsIntoTheNext) {
  log.BeginMessage();
  Log("\n");  // a message start with no text
  log.BeginMessage();
  Log("text\n");
  log.BeginMessage();
  log.Relayout();
  EXPECT_EQ(log.m_messageCount, 1);
  EXPECT_EQ(PageText(0), "\t160text");
  // Both starts still moved the layout on by 70.
  EXPECT_EQ(log.m_lines[0].y, 72);
  EXPECT_EQ(log.m_lines[1].y, 72 + 16 + 2 + 70);
}

TEST_F(MessageLogTest, HistoryNeedsTwoMessagesWithText) {
  struct {
    std::vector<const char*> messages;  // "" is a start without text
    bool history;
  } cases[] = {{{}, false}, {{"a"}, false}, {{"a", "b"}, true}, {{"", ""}, false}, {{"", "a", ""}, false},
               {{"a", "", "b"}, true}};
  for (auto& c : cases) {
    log.ClearLog();
    for (const char* m : c.messages) {
      log.BeginMessage();
      Log((std::string(m) + "\n").c_str());
    }
    EXPECT_EQ(log.HasLogHistory(), c.history) << c.messages.size();
  }
  // A full ring of messages.
  log.ClearLog();
  for (int i = 0; i < 700; ++i) {
    log.BeginMessage();
    Log("x\n");
  }
  EXPECT_TRUE(log.HasLogHistory());
}

TEST_F(MessageLogTest, APageIsDrawnWithItsSpeakerAndRuns) {
  ASSERT_TRUE(log.LoadImages(nullptr, nullptr, nullptr, nullptr) == false);
  CSurface target;
  ASSERT_TRUE(target.Create(400, 200, 0));
  log.m_bold = 0;
  log.m_italic = 1;
  log.BeginMessage();
  Log("AB", 22, 0, 3);
  Log("C\n", 44, 1, 3);
  Log("D\n", 22, 0, 3);
  log.BeginMessage();
  Log("next\n");
  log.Relayout();
  ASSERT_EQ(log.GetPageCount(), 1);

  plat::Rect bounds;
  w.styles.clear();
  ASSERT_TRUE(log.DrawMessage(0, 10, 20, &target, &bounds, 12, 0xFFFFFF, 0, 1, 2));
  // No string in slot 3 (the window is not configured): no name, but the
  // style is still set for one, then plain text, each run's style, then the
  // window's own.
  EXPECT_EQ(w.styles, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}}));
  // Line 1 at y 20 + 14: "AB" at 12 px, x advancing (22 - 10) / 2 a byte;
  // "C" at 44 x 12 / 22 = 24 px from x 10 + 12, its shadow one further.
  // Line 2 at y 48, its shadow to 61.
  EXPECT_EQ((std::array{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::array{10, 34, 10 + 12 + 24 + 1, 48 + 12 + 1}));
  EXPECT_EQ(log.m_currentPage, 0);
  EXPECT_FALSE(log.DrawMessage(1, 0, 0, &target, &bounds, 12, 0, 0, 0, 0));
  EXPECT_FALSE(log.DrawMessage(0, 0, 0, nullptr, &bounds, 12, 0, 0, 0, 0));
}

TEST_F(MessageLogTest, TheSpeakerNameComesFromTheFacesStringSlot) {
  w.AddImages({{"F.GGD", fixtures::EncodeFormat2(fixtures::FlatPicture(8, 8, 0xFF000000), true)}});
  ASSERT_TRUE(log.LoadImages("F", nullptr, nullptr, nullptr));
  log.SetStringSlot(3, "Name");
  CSurface target;
  ASSERT_TRUE(target.Create(400, 200, 0));
  for (int32_t face : {3, 300, -1}) {
    log.ClearLog();
    target.Fill(0, 0, 0);
    log.BeginMessage();
    Log("x\n", 22, 0, face);
    log.BeginMessage();
    log.Relayout();
    plat::Rect bounds;
    ASSERT_TRUE(log.DrawMessage(0, 10, 20, &target, &bounds, 16, 0xFFFFFF, 0, 0, 0));
    bool name_inked = false;
    for (int32_t y = 20; y < 36; ++y)
      for (int32_t x = 10; x < 80; ++x) name_inked |= testing::Rgb(target, x, y) != 0;
    EXPECT_EQ(name_inked, face == 3) << face;
    EXPECT_EQ(bounds.top, face == 3 ? 20 : 36) << face;
  }
}

}  // namespace
}  // namespace engine
