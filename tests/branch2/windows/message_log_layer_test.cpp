// The second branch's backlog: the ring's wrap, pages of the newest 100
// messages (KOLVEN's 99), a message without characters making no page, the
// tags of a height change and of a height past two digits, the size table,
// the history answer, a page drawn, and ops 160, 166 and 174 reaching the
// layer through the holder.
#include "branch2/windows/message_log_layer.h"

#include <gtest/gtest.h>

#include "branch2/script/mastov_script_fixture.h"
#include "branch2/windows/message_window_set.h"
#include "windows/message_log_layer.h"

namespace branch2::testing {
namespace {

// Turns the four edges into an array, so that one EXPECT_EQ compares the whole rectangle in the
// order left, top, right, bottom.
std::array<int32_t, 4> Corners(const plat::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

class MessageLogLayerTest : public ::testing::Test {
 protected:
  // Speaker 3 and the voice are fixed because the tests using this helper look only at text,
  // height and italics. The defaults give the tag "\t160" seen below: a tab, the height 16 in two
  // digits, then 0 for upright.
  void Put(const char* text, int32_t height = 16, uint8_t italic = 0, int32_t face = 0) {
    log.Append(text, height, italic, face, 3, "VOICE");
  }
  // n messages of one line each ("m0", "m1", ...), each ended.
  void Messages(int n) {
    for (int i = 0; i < n; ++i) {
      Put(("m" + std::to_string(i)).c_str());
      // The break has to come before EndMessage: it finishes the text's line, and the message's
      // end then marks the new, still empty line as the next start.
      Put(CMessageLogLayer::kLineBreak);
      log.EndMessage();
    }
  }
  std::string PageText(int32_t page) {
    CLogPageEntry e;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The trace of the page number is what tells a failed lookup from a wrong text.
    EXPECT_TRUE(log.GetPageEntry(page, e)) << page;
    return e.text;
  }

  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  CMessageLogLayer log;
};

TEST_F(MessageLogLayerTest, TheNewest100MessagesArePagesWhereKolvenKeeps99) {
  // With more than 100 messages the first page is the message count less 100: 150 messages start
  // at m50 and 101 start at m1, while exactly 100 still start at m0.
  struct {
    int messages;
    int32_t pages;
    const char* first;
    const char* last;
  } cases[] = {{1, 1, "\t160m0", "\t160m0"},     {3, 3, "\t160m0", "\t160m2"},    {100, 100, "\t160m0", "\t160m99"},
               {150, 100, "\t160m50", "\t160m149"}, {101, 100, "\t160m1", "\t160m100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messages);
    // One log serves all the cases, so without this the messages of the case before would be
    // counted as pages too.
    log.ClearLog();
    Messages(c.messages);
    log.Relayout();
    EXPECT_EQ(log.GetPageCount(), c.pages);
    EXPECT_EQ(PageText(0), c.first);
    EXPECT_EQ(PageText(c.pages - 1), c.last);
    CLogPageEntry e;
    // Valid pages run from 0 to the count less one, so the neighbours on both sides must be
    // refused.
    EXPECT_FALSE(log.GetPageEntry(c.pages, e));
    EXPECT_FALSE(log.GetPageEntry(-1, e));
  }
  // KOLVEN's log, over the same ring, reaches 99.
  engine::CMessageLogLayer kolven;
  for (int i = 0; i < 150; ++i) {
    // This layer is driven the other way round: a message is opened before its text, and the line
    // break travels inside the text instead of as a piece of its own.
    kolven.BeginMessage();
    kolven.AppendLog(("m" + std::to_string(i) + "\n").c_str(), 16, 0, 0, 0, nullptr);
  }
  // Gives the 150th message a following start, as the 149 before it have.
  kolven.BeginMessage();
  kolven.Relayout();
  EXPECT_EQ(kolven.GetPageCount(), 99);
}

TEST_F(MessageLogLayerTest, After512LinesTheOldestIsDroppedAndTheWriteIndexWraps) {
  const engine::CTextLogRing& ring = log.Ring();
  for (int i = 0; i < 511; ++i) {
    Put(("L" + std::to_string(i)).c_str());
    Put(CMessageLogLayer::kLineBreak);
  }
  // Each break moves the write index on by one, so 511 of them reach the last of the 512 slots
  // with nothing dropped yet.
  EXPECT_EQ(ring.m_writeIndex, 511);
  EXPECT_EQ(ring.m_oldestIndex, 0);
  Put("L511");
  Put(CMessageLogLayer::kLineBreak);
  // The 512th break wraps the index to 0, the slot that held L0. That slot is emptied for the next
  // line, and the oldest index must move to 1 so that it does not point at the line being written.
  EXPECT_EQ(ring.m_writeIndex, 0);
  EXPECT_EQ(ring.m_oldestIndex, 1);
  EXPECT_EQ(ring.m_lines[1].text, "\t160L1");  // L0 is gone, its place being written
  EXPECT_TRUE(ring.m_lines[0].text.empty());
}

TEST_F(MessageLogLayerTest, AMessageWithNoCharacterBeforeTheNextStartMakesNoPage) {
  Put("first");
  Put(CMessageLogLayer::kLineBreak);
  log.EndMessage();
  Put(CMessageLogLayer::kLineBreak);  // a message of an empty line
  log.EndMessage();
  Put("third");
  Put(CMessageLogLayer::kLineBreak);
  log.EndMessage();
  log.Relayout();
  EXPECT_EQ(log.GetPageCount(), 2);
  EXPECT_EQ(PageText(0), "\t160first");
  EXPECT_EQ(PageText(1), "\t160third");
  // Each start still moves the layout 70 down: 2 + 70, then + 6 + 2 + 70, then + 16 + 2 + 70 (the empty line keeps its height).
  const engine::CTextLogRing& ring = log.Ring();
  // The inner parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas would otherwise split the macro's arguments.
  EXPECT_EQ((std::array{ring.m_lines[0].y, ring.m_lines[1].y, ring.m_lines[2].y}), (std::array{72, 150, 238}));
}

TEST_F(MessageLogLayerTest, HeightAndItalicChangesAreTaggedBeforeTheirFirstCharacter) {
  struct {
    const char* text;
    int32_t height;
    uint8_t italic;
    const char* line;
  } steps[] = {
      {"AB", 16, 0, "\t160AB"},
      {"", 24, 0, "\t160AB"},  // nothing typed yet at the new height: no tag
      {"C", 24, 0, "\t160AB\t240C"},
      {"D", 24, 1, "\t160AB\t240C\t241D"},
      {"E", 120, 1, "\t160AB\t240C\t241D\t991E"},  // past two digits: tagged 99
      {"\tF", 120, 1, "\t160AB\t240C\t241D\t991E F"},  // a tab of the text is a space
  };
  for (const auto& s : steps) {
    // Nothing clears the log between steps, so each expected line contains those before it. A tag
    // is written when either the height or the italic flag changes: 24 upright gives "\t240", 24
    // italic "\t241".
    Put(s.text, s.height, s.italic);
    EXPECT_EQ(log.Ring().m_lines[0].text, s.line) << s.text;
  }
  // The line's height ends at 110 although pieces of 120 went in, while their tag says 99: the
  // height kept for layout and the one in the tag have separate limits.
  EXPECT_EQ(log.Ring().m_lines[0].height, 110);
}

TEST_F(MessageLogLayerTest, TheSizeTableListsEachPairOnceAndAtMost32) {
  // (12, 0) is never listed; (20, 0) and (20, 1) twice over.
  for (int32_t h : {12, 20, 20, 12}) {
    // Each message has an upright and an italic run, so the four messages offer eight runs of four
    // different pairs. The table keeps three of them, in the order they were first met.
    Put("a", h, 0);
    Put("b", h, 1);
    Put(CMessageLogLayer::kLineBreak);
    log.EndMessage();
  }
  log.Relayout();
  const std::vector<engine::CLogTextSize> want{{12, 1}, {20, 0}, {20, 1}};
  EXPECT_EQ(log.Ring().SizeTable(), want);
  // Forty heights: the first 32 are kept.
  log.ClearLog();
  for (int32_t h = 30; h < 70; ++h) Put("x", h, 0);
  Put(CMessageLogLayer::kLineBreak);
  log.EndMessage();
  log.Relayout();
  ASSERT_EQ(log.Ring().SizeTable().size(), 32u);
  // The heights run from 30 to 69, all within two digits so that no two share a tag. The 32nd of
  // them is 30 + 31 = 61, so the later ones are dropped and the earlier ones stay.
  EXPECT_EQ(log.Ring().SizeTable().back().size, 61);
}

TEST_F(MessageLogLayerTest, HistoryNeedsTwoMessagesAndClearEmptiesTheRing) {
  Put("one");
  Put(CMessageLogLayer::kLineBreak);
  log.EndMessage();
  EXPECT_FALSE(log.HasLogHistory());
  Put("two");
  Put(CMessageLogLayer::kLineBreak);
  log.EndMessage();
  EXPECT_TRUE(log.HasLogHistory());
  // With two messages the last page answers -1 and the first answers 1. No explicit Relayout comes
  // before these calls, unlike in the page tests.
  EXPECT_EQ(log.SetCurrentPage(1), -1);
  EXPECT_EQ(log.SetCurrentPage(0), 1);
  log.ClearLog();
  EXPECT_FALSE(log.HasLogHistory());
  const engine::CTextLogRing& ring = log.Ring();
  EXPECT_EQ((std::array{ring.m_writeIndex, ring.m_oldestIndex, ring.m_lineBytes}), (std::array{0, 0, 0}));
  EXPECT_TRUE(ring.m_lines[0].text.empty());
  log.Relayout();
  // An emptied log still lays out as one page with empty text, so a page count of 1 does not tell
  // an empty log from one with a single message. HasLogHistory is false for both.
  EXPECT_EQ(log.GetPageCount(), 1);
  CLogPageEntry e;
  ASSERT_TRUE(log.GetPageEntry(0, e));
  EXPECT_TRUE(e.text.empty());
}

TEST_F(MessageLogLayerTest, APageKeepsItsVoiceFaceAndSpeakerAndIsDrawn) {
  log.Append("WORDS", 20, 0, 0, 5, "VOICE_NAME_LONGER");
  // The break carries no voice, yet the page keeps the name from the text before it: a null voice
  // does not erase one already on the line.
  log.Append(CMessageLogLayer::kLineBreak, 20, 0, 0, 5, nullptr);
  log.EndMessage();
  log.Append("NEXT", 20, 0, 0, 5, nullptr);
  log.Append(CMessageLogLayer::kLineBreak, 20, 0, 0, 5, nullptr);
  log.EndMessage();
  log.Relayout();
  std::string voice;
  ASSERT_TRUE(log.GetPageVoiceName(0, voice));
  EXPECT_EQ(voice, "VOICE_NAME_LO");
  EXPECT_FALSE(log.GetPageVoiceName(2, voice));
  CLogPageEntry e;
  ASSERT_TRUE(log.GetPageEntry(0, e));
  EXPECT_EQ(e.speaker, 5);

  CAlphaSurface target;
  ASSERT_TRUE(target.Create(200, 60, 0));
  // The target starts black and opaque, so a byte above 0x80 in the count below can only come from
  // the drawing.
  target.Fill(0, 0, 0, 255);
  plat::Rect drawn;
  ASSERT_TRUE(log.DrawPage(0, 4, 4, &target, CLogPageStyle{0xFFFFFFu, 0u, 2}, &drawn));
  EXPECT_FALSE(log.DrawPage(5, 4, 4, &target));
  // A page past the end and a null target are both refused by the return value, so a caller can
  // test the result instead of checking first.
  EXPECT_FALSE(log.DrawPage(0, 4, 4, nullptr));
  int inked = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 200; ++x) inked += target.ColorPlane().Row(y)[x * 4] > 0x80;
  EXPECT_GT(inked, 20);
  // The reported rectangle starts no further left than the x of 4 passed in. The right edge is
  // only bounded loosely, as glyph widths depend on the font.
  EXPECT_GE(drawn.left, 4);
  EXPECT_GT(drawn.right, 40);
}

class LogCommandsTest : public MastovScriptFixture {
 protected:
  CMessageWindowSet set;
};

TEST_F(LogCommandsTest, Op160EmptiesTheRingAnd166And174KeepTheirValues) {
  ASSERT_TRUE(set.Create());
  CMessageWindow& win = *set.window();
  // Two messages, because a single one does not count as history and the later check for false
  // would then prove nothing.
  for (const char* m : {"one", "two"}) {
    win.Append(m, 16, 0, 0, 0, nullptr);
    win.Append(CMessageLogLayer::kLineBreak, 16, 0, 0, 0, nullptr);
    win.EndMessage();
  }
  ASSERT_TRUE(set.HasLogHistory());
  ScenarioWriter w;
  // Op 160 runs after the other two, so the spacing and area checked at the end have also outlived
  // the emptying of the ring.
  w.Op(166, Operands().U8(0).U16(12).U16(34))
      .Op(174, Operands().U8(0).Val(5).Val(6).Val(300).Val(200))
      .Op(160)
      .Op(0);
  auto s = Start(w);
  engine::ScriptLinks links = stand_ins_.Links();
  links.messages = &set;
  s->Connect(links);
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_stopped, 0u);
  EXPECT_FALSE(set.HasLogHistory());
  EXPECT_EQ(win.Ring().m_writeIndex, 0);
  EXPECT_TRUE(win.Ring().m_lines[0].text.empty());
  EXPECT_EQ((std::array{win.LogSpacingA(), win.LogSpacingB()}), (std::array{12, 34}));
  EXPECT_TRUE(win.LogAreaSet());
  EXPECT_EQ(Corners(win.LogArea()), (std::array{5, 6, 300, 200}));
}

}  // namespace
}  // namespace branch2::testing
