// The message-window, volume and read-mark commands against a recording
// message-window service: the operands each passes on, the wait a text
// holds until its window ends it, and the bounds the commands keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Each call becomes one line of text in calls, so comparing the whole vector checks the order of
// calls, the operands and that nothing extra was shown. A hide and a show go through the same
// method and differ only in the word recorded.
class RecordingWindows final : public StandInMessages {
 public:
  using StandInMessages::StandInMessages;
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override {
    calls.push_back("text " + std::to_string(i) + " " + std::to_string(length));
    last_stream.assign(stream, stream + length);
  }
  void HideMessageWindow(int32_t i, bool hide) override {
    calls.push_back((hide ? "hide " : "show ") + std::to_string(i));
  }
  void SetMessageTextArea(int32_t i, int32_t l, int32_t t, int32_t r, int32_t b) override {
    calls.push_back("area " + std::to_string(i) + " " + std::to_string(l) + " " + std::to_string(t) + " " +
                    std::to_string(r) + " " + std::to_string(b));
  }
  std::vector<std::string> calls;
  Bytes last_stream;
};

class MessageCommandsTest : public ScriptFixture {
 protected:
  std::unique_ptr<CScriptContext> StartWith(const ScenarioWriter& w) {
    auto s = Start(w.Build());
    ScriptLinks links = stand_ins_.Links();
    links.messages = &windows;
    s->Connect(links);
    return s;
  }
  RecordingWindows windows{stand_ins_.log};
};

TEST_F(MessageCommandsTest, ATextWaitsForItsWindowAndALongInstructionPassesItsWholeStream) {
  ScenarioWriter w;
  // A stream that makes the instruction 130 bytes long (a three-byte header).
  Bytes stream(125, 'x');
  // One window byte, 126 stream bytes and the header make the 130. The window is told 125, so the
  // length it gets leaves this last byte out.
  stream.push_back(0);  // the instruction's last byte
  w.Op(43, Operands().U8(2).Raw(stream)).Op(0);
  auto s = StartWith(w);
  EXPECT_EQ(RunToEnd(*s, 20), -1) << "the text holds the script";
  ASSERT_EQ(windows.calls, std::vector<std::string>{"text 2 125"});
  EXPECT_EQ(s->GetWaitState(), 43);
  s->EndWait();  // what the window does at the end of the stream
  // The same context resumes where it was held and now gets to op 0, which gives a positive result
  // instead of -1.
  EXPECT_GT(RunToEnd(*s, 5), 0);
}

TEST_F(MessageCommandsTest, TableOfWindowCommands) {
  struct Case {
    const char* what;
    uint8_t op;
    Operands operands;
    std::vector<std::string> calls;
  } cases[] = {
      {"a text for window 8 is ignored", 43, Operands().U8(8).Raw({0xFF, 'A', 0, 0}), {}},
      {"op 45 hides window 6", 45, Operands().Val(6), {"hide 6"}},
      {"op 46 leaves window 6", 46, Operands().Val(6), {}},
      {"op 46 shows window 4", 46, Operands().Val(4), {"show 4"}},
      {"op 175 keeps the area on the screen", 175, Operands().U8(1).Val(600).Val(470).Val(100).Val(-5),
       {"area 1 600 470 640 470"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder is shared by all rows while the script is new for each, so calls left from the
    // row before would fail the comparison.
    windows.calls.clear();
    ScenarioWriter w;
    w.Op(c.op, c.operands).Op(0);
    auto s = StartWith(w);
    // Reaching the end also proves that the ignored text for window 8 leaves no wait behind; a
    // held script would give -1, as in the test above.
    EXPECT_GT(RunToEnd(*s, 5), 0);
    EXPECT_EQ(windows.calls, c.calls);
  }
}

TEST_F(MessageCommandsTest, VoiceOnlyModeShowsNoText) {
  ctx_->settings.m_voiceOn = 1;
  ctx_->settings.m_textShown = 0;
  ScenarioWriter w;
  // Four raw bytes give a length of 3, again without the last one. The run's result is not
  // checked, because op 43 holds the script at its wait.
  w.Op(44, Operands().U8(0).Raw({0xFF, 'A', 0, 0})).Op(43, Operands().U8(0).Raw({0xFF, 'B', 0, 0})).Op(0);
  auto s = StartWith(w);
  RunToEnd(*s, 5);
  EXPECT_EQ(windows.calls, std::vector<std::string>{"text 0 3"}) << "op 44 ends at once; op 43 still shows";
}

TEST_F(MessageCommandsTest, MasterVolumesAreClamped) {
  ScenarioWriter w;
  // The first operand picks the volume: 1 is music, where 150 comes down to 100, and 0 is voice,
  // where -3 comes up to 0.
  w.Op(159, Operands().U8(1).Val(150)).Op(159, Operands().U8(0).Val(-3)).Op(0);
  auto s = StartWith(w);
  RunToEnd(*s, 5);
  EXPECT_EQ(ctx_->settings.m_musicMasterPercent, 100);
  EXPECT_EQ(ctx_->settings.m_voiceMasterPercent, 0);
}

TEST_F(MessageCommandsTest, ReadFlagsAreAllocatedAndReadIntoAVariable) {
  ScenarioWriter w;
  w.Op(165, Operands().I32(100)).Op(167, Operands().U16(9).Val(52)).Op(0);
  auto s = StartWith(w);
  RunToEnd(*s, 5);
  EXPECT_EQ(s->m_globalFlagsReady, 1);
  ASSERT_TRUE(s->m_globalFlags);
  EXPECT_EQ(s->m_variables->Get(9), 0);

  s->m_globalFlags->SetBit(52, 1);
  s->SetReadSkip(true);
  ScenarioWriter again;
  again.Op(167, Operands().U16(9).Val(52)).Op(0);
  auto s2 = StartWith(again);
  // This scenario has no op 165, so the marks must be moved in before the run. The first context
  // gives them up here and must not be asked for them afterwards.
  s2->m_globalFlags = std::move(s->m_globalFlags);
  s2->SetReadSkip(true);
  RunToEnd(*s2, 5);
  // 3 is 1 for a message already read plus 2 for the skip being on; the next test gets 1 with the
  // skip off.
  EXPECT_EQ(s2->m_variables->Get(9), 3) << "read, and read-text skip on";
  EXPECT_EQ(s2->GetReadSkipFlags(), 3);
}

TEST_F(MessageCommandsTest, ReadMarksComeBackFromTheSaveFileWhenAllocatedAgain) {
  ScenarioWriter first;
  first.Op(165, Operands().I32(100)).Op(0);
  auto s = StartWith(first);
  RunToEnd(*s, 5);
  s->m_globalFlags->SetBit(52, 1);
  s->WritePersistentData();  // what the main window does when it is destroyed

  ScenarioWriter next;  // the next run of the game
  // Op 165 has to come before both reads, since it is the allocation that brings the saved marks
  // back. Message 53 was not marked, so its 0 shows that single bits are restored.
  next.Op(165, Operands().I32(100)).Op(167, Operands().U16(9).Val(52)).Op(167, Operands().U16(10).Val(53)).Op(0);
  auto s2 = StartWith(next);
  RunToEnd(*s2, 5);
  EXPECT_EQ(s2->m_globalFlagsReady, 1);
  EXPECT_EQ(s2->m_variables->Get(9), 1) << "message 52 was read in the earlier run";
  EXPECT_EQ(s2->m_variables->Get(10), 0);
}

}  // namespace
}  // namespace engine::testing
