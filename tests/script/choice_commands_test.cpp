// The choice and item-text commands against a recording message-window
// service: the operands each passes on, the waits the choice input and the
// item text hold, and the empty label text that leaves the read position on
// its terminator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Pads to six upper-case digits, so 0x201 reads 000201; a value above 24 bits comes out longer and
// fails the comparison instead of being cut.
std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%06X", v);
  return b;
}

// Writes each choice and item-text call as one line, the operands in the order of the parameters.
// A test compares the whole list, so a wrong operand, a wrong order, a missing call and an extra
// one all show.
class RecordingChoices final : public StandInMessages {
 public:
  using StandInMessages::StandInMessages;
  void SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                       uint32_t c6) override {
    calls.push_back("colours " + std::to_string(i) + " " + Hex(c1) + " " + Hex(c2) + " " + Hex(c3) + " " + Hex(c4) +
                    " " + Hex(c5) + " " + Hex(c6));
  }
  void SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) override {
    calls.push_back("item " + std::to_string(i) + " " + std::to_string(item) + " " + text + " " + std::to_string(x) +
                    " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
  }
  void ClearChoiceItems(int32_t i) override { calls.push_back("clear " + std::to_string(i)); }
  void ShuffleChoiceItems(int32_t i) override { calls.push_back("shuffle " + std::to_string(i)); }
  void AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c1,
                      uint32_t c2) override {
    calls.push_back("label " + std::to_string(i) + " '" + text + "' " + std::to_string(x) + " " + std::to_string(y) +
                    " " + std::to_string(w) + " " + std::to_string(h) + " " + Hex(c1) + " " + Hex(c2));
  }
  void BeginChoice(int32_t i, int32_t count, uint32_t flags) override {
    calls.push_back("begin " + std::to_string(i) + " " + std::to_string(count) + " " + std::to_string(flags));
  }
  void EndChoice(int32_t i) override { calls.push_back("end " + std::to_string(i)); }
  void SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) override {
    calls.push_back("input " + std::to_string(i) + " " + std::to_string(variable) + " " + std::to_string(mode));
  }
  void SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) override {
    calls.push_back("item text " + std::to_string(i) + " " + std::to_string(n) + " " + std::to_string(length));
    // Copies the bytes, so the test can compare them after the call without relying on the
    // script's buffer. The next item-text call of either kind replaces them.
    last.assign(stream, stream + length);
  }
  void StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) override {
    calls.push_back("start items " + std::to_string(i) + " " + std::to_string(length));
    last.assign(stream, stream + length);
  }
  std::vector<std::string> calls;
  Bytes last;
};

class ChoiceCommandsTest : public ScriptFixture {
 protected:
  // Swaps only the message service for the recorder and keeps the fixture's other links. This must
  // come before the first idle call, or the commands run until then would be absent from `calls`.
  std::unique_ptr<CScriptContext> StartWith(const ScenarioWriter& w) {
    auto s = Start(w.Build());
    ScriptLinks links = stand_ins_.Links();
    links.messages = &windows;
    s->Connect(links);
    return s;
  }
  RecordingChoices windows{stand_ins_.log};
};

TEST_F(ChoiceCommandsTest, TableOfCommands) {
  // The bytes 1 to 18 make six colours of three bytes, with each colour's first byte lowest: 1, 2,
  // 3 is expected as 030201 and 16, 17, 18 as 121110. No two bytes are equal, so a swapped or
  // skipped one shows.
  Bytes colours;
  for (uint8_t i = 1; i <= 18; ++i) colours.push_back(i);
  // Op 21's row puts a Z behind the terminator, which must stay out of the text YES. In op 28,
  // 0x1FF keeps only its low byte FF, so 0x1FF, 2, 3 give 0302FF; with the empty text the first
  // value is read from 0, 0x10, 0, 0, whose low byte 0 leads to 080700.
  struct Case {
    const char* what;
    uint8_t op;
    Operands operands;
    // The complete list expected, in order. An empty list means that the command must not reach
    // the service, as for op 214 on window 9.
    std::vector<std::string> calls;
  } cases[] = {
      {"op 19: six colours red, green, blue", 19, Operands().U8(1).Raw(colours),
       {"colours 1 030201 060504 090807 0C0B0A 0F0E0D 121110"}},
      {"op 21: a record with its text up to the terminator", 21,
       Operands().U8(0).U8(2).Val(5).Val(-6).Val(100).Val(20).Text("YES").Raw({'Z'}), {"item 0 2 YES 5 -6 100 20"}},
      {"op 22: count and flags", 22, Operands().U8(3).Val(40).U8(0x0E), {"begin 3 40 14"}},
      {"op 23", 23, Operands().U8(3), {"end 3"}},
      {"op 24 mode 1 goes on at once", 24, Operands().U8(0).U16(300).U8(1), {"input 0 300 1"}},
      {"op 24 for window 8 does not wait", 24, Operands().U8(8).U16(1).U8(0), {}},
      {"op 26: windows 0 to 4", 26, Operands(), {"clear 0", "clear 1", "clear 2", "clear 3", "clear 4"}},
      {"op 27: windows 0 to 4", 27, Operands(),
       {"shuffle 0", "shuffle 1", "shuffle 2", "shuffle 3", "shuffle 4"}},
      {"op 28: the low bytes of the colour values", 28,
       Operands().U8(1).Val(1).Val(2).Val(3).Val(4).Text("HI").Val(0x1FF).Val(2).Val(3).Val(4).Val(5).Val(6),
       {"label 1 'HI' 1 2 3 4 0302FF 060504"}},
      // An empty text leaves the pc on its terminator: the first colour value
      // starts there, so its bytes are the terminator and three more.
      {"op 28: an empty text", 28,
       Operands().U8(1).Val(1).Val(2).Val(3).Val(4).Raw({0, 0x10, 0x00, 0x00}).Val(7).Val(8).Val(9).Val(10).Val(11),
       {"label 1 '' 1 2 3 4 080700 0B0A09"}},
      {"op 214 mode 3 stores item text 3 and goes on", 214, Operands().U8(0).U8(3).Raw({0xFF, 'A', 0, 6}),
       {"item text 0 3 4"}},
      {"op 214 for window 9 is ignored", 214, Operands().U8(9).U8(0).Raw({0x12}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder belongs to the fixture and outlives the row; without this the next row would
    // also see these calls.
    windows.calls.clear();
    ScenarioWriter w;
    w.Op(c.op, c.operands).Op(0);
    auto s = StartWith(w);
    // A positive count means that the script ended within five idle calls, so this also proves
    // that no row leaves it waiting; a held script would give -1.
    EXPECT_GT(RunToEnd(*s, 5), 0);
    EXPECT_EQ(windows.calls, c.calls);
  }
}

TEST_F(ChoiceCommandsTest, TheChoiceWindowIsRememberedUntilTheChoiceEnds) {
  ScenarioWriter w;
  w.Op(22, Operands().U8(2).Val(3).U8(2)).Op(24, Operands().U8(2).U16(7).U8(0)).Op(23, Operands().U8(2)).Op(0);
  auto s = StartWith(w);
  EXPECT_EQ(RunToEnd(*s, 20), -1) << "input mode 0 holds the script";
  EXPECT_EQ(s->GetWaitState(), 24);
  EXPECT_EQ(s->m_choiceWindow, 2);
  s->EndWait();  // what the window does when a record is picked
  EXPECT_GT(RunToEnd(*s, 5), 0);
  EXPECT_EQ(s->m_choiceWindow, -1);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"begin 2 3 2", "input 2 7 0", "end 2"}));
}

TEST_F(ChoiceCommandsTest, AnItemTextStartWaitsAndPassesTheWholeRestOfALongInstruction) {
  ScenarioWriter w;
  // The instruction is 3 + 1 + 1 + 130 = 135 bytes long. Taking off only 4, as for a two-byte
  // header, would give 131 and read one byte past its end.
  Bytes header(130, 0x00);  // a three-byte header: the rest is L - 5 bytes
  header[0] = 0x12;
  w.Op(214, Operands().U8(1).U8(0).Raw(header)).Op(0);
  auto s = StartWith(w);
  EXPECT_EQ(RunToEnd(*s, 20), -1);
  EXPECT_EQ(s->GetWaitState(), 214);
  ASSERT_EQ(windows.calls, std::vector<std::string>{"start items 1 130"});
  EXPECT_EQ(windows.last, header);
  s->EndWait();
  EXPECT_GT(RunToEnd(*s, 5), 0);
}

}  // namespace
}  // namespace engine::testing
