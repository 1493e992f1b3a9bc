// The commands between the scenario and the user interface: the opcodes
// accepted without effect, the confirmation prompt (179), the popup menu's
// items and the sub-scenarios they call with their returns (208-212), window
// 0's voice prefixes and log speaker default (215, 218) and the save, load
// and options screens (229, 230).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

class RecordingMenu final : public IPopupMenu {
 public:
  explicit RecordingMenu(StandInLog& log) : log_(log) {}
  void Destroy() override {}
  bool SetItemText(int32_t i, std::string_view text) override {
    log_.Add("menu text " + std::to_string(i) + " " + std::string(text));
    // Items 0 and 1 are the ones accepted. Any other index is refused, which lets a test check
    // that the script carries on after a refusal.
    return i == 0 || i == 1;
  }
  bool SetItemEnabled(int32_t i, int32_t v) override {
    log_.Add("menu enable " + std::to_string(i) + " " + std::to_string(v));
    return true;
  }
  void SetPlacement(uint8_t mode) override { log_.Add("menu mode " + std::to_string(mode)); }
  void Show() override { log_.Add("menu shown"); }

 private:
  StandInLog& log_;
};

// Opens nothing: requests are logged and reported as successful. The confirmation's callback is
// kept so that a test can give the answer at a moment of its choosing.
class RecordingScreens final : public IScreenManager {
 public:
  explicit RecordingScreens(StandInLog& log) : log_(log) {}
  bool IsAnyScreenOpen() override { return false; }
  void RestoreTopScreenCursor() override {}
  void Step(uint32_t) override {}
  bool Init() override { return true; }
  bool OpenConfirm(const char* text, ConfirmCallback cb, uintptr_t arg) override {
    // A null pointer is written as 'null', which keeps it apart from an empty text, logged as ''.
    log_.Add(std::string("confirm '") + (text ? text : "null") + "'");
    callback = cb;
    argument = arg;
    return true;
  }
  // The comma operator drops the result of Add and returns true.
  bool OpenOptions() override { return log_.Add("open options"), true; }
  bool OpenSave() override { return log_.Add("open save"), true; }
  bool OpenLoad() override { return log_.Add("open load"), true; }
  // Only screen 3, the confirmation, can be reported open, and only after a test has set
  // confirm_open. OpenConfirm does not set it.
  bool IsOpen(int32_t n) override { return n == 3 && confirm_open; }
  void PaintBackBuffer(plat::Window&, const plat::Rect*) override {}
  void CommitAll() override {}
  uint32_t JoystickButtons() override { return 0; }
  void SetScreenVariant(int32_t n, int32_t v) override {
    log_.Add("variant " + std::to_string(n) + " " + std::to_string(v));
  }
  void SetScreenString(int32_t, int32_t, const std::string&) override {}

  // Stays null until a prompt has been opened, so a test checks it before calling it. The argument
  // must be handed back unchanged along with it.
  ConfirmCallback callback = nullptr;
  uintptr_t argument = 0;
  bool confirm_open = false;

 private:
  StandInLog& log_;
};

class MenuCommandsTest : public ScriptFixture {
 protected:
  // Writes the scenarios and links the context but runs nothing; the test makes the calls. The map
  // is taken by value because START is added to it, replacing any entry of that name.
  std::unique_ptr<CScriptContext> StartLinked(const Bytes& start, std::map<std::string, Bytes> others = {}) {
    others["START"] = start;
    WriteScenarios(others);
    auto s = MakeContext();
    ScriptLinks l = stand_ins_.Links();
    l.popup_menu = &menu_;
    l.screens = &screens_;
    s->Connect(l);
    return s;
  }
  StandInLog& log() { return stand_ins_.log; }
  // The log belongs to a member of the base class, which is built before these two and outlives
  // them, so the references they hold stay valid.
  RecordingMenu menu_{stand_ins_.log};
  RecordingScreens screens_{stand_ins_.log};
};

TEST_F(MenuCommandsTest, TheOpcodesWithoutEffectCompleteWhateverTheyHold) {
  ScenarioWriter w;
  // The operands are arbitrary and the same for each opcode. The script can pass over them only by
  // the length of the instruction.
  for (uint8_t op : {100, 102, 103, 104, 190, 191, 233}) w.Op(op, Operands().U8(7).I32(-1).Name("any"));
  // Op 65 sets a variable, here 9 to 4. It is reached only if each instruction before it was left
  // at the right place.
  w.Op(65, Operands().U16(9).Val(4)).Op(0);
  auto s = StartLinked(w.Build());
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_FALSE(s->m_stopped);
  EXPECT_EQ(s->m_variables->Get(9), 4) << "every one was stepped over";
}

TEST_F(MenuCommandsTest, TheConfirmationAsksAndTheAnswerLandsInTheVariable) {
  ScenarioWriter w;
  // The operands are the variable for the answer, a text and the variant. The variant reaches
  // screen 3, while the text does not: the prompt is opened with an empty one.
  w.Op(179, Operands().Val(30).Text("unused").U8(1));
  w.Op(65, Operands().U16(31).Val(8)).Op(0);
  auto s = StartLinked(w.Build());
  // Several calls without an answer show that time alone does not end the wait.
  for (int i = 0; i < 5; ++i) IdleCall(*s);
  EXPECT_EQ(s->GetWaitState(), 179) << "the prompt keeps the script waiting";
  EXPECT_TRUE(log().Has("variant 3 1"));
  EXPECT_TRUE(log().Has("confirm ''"));
  ASSERT_NE(screens_.callback, nullptr);
  // Plays the player's answer. The value 1 must land in variable 30, and the script then goes on
  // to set variable 31.
  screens_.callback(1, screens_.argument);
  EXPECT_EQ(s->m_variables->Get(30), 1);
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_variables->Get(31), 8);
}

TEST_F(MenuCommandsTest, AConfirmationAlreadyUpLetsThePromptCompleteAtOnce) {
  // Set before the script starts, so the command finds screen 3 open, asks nothing and does not
  // wait.
  screens_.confirm_open = true;
  ScenarioWriter w;
  w.Op(179, Operands().Val(30).Text("").U8(0)).Op(0);
  auto s = StartLinked(w.Build());
  EXPECT_GT(RunToEnd(*s, 20), 0);
  EXPECT_FALSE(log().Has("confirm ''"));
}

TEST_F(MenuCommandsTest, TheMenuItemsGoToThePopupMenu) {
  ScenarioWriter w;
  // Item 3 is refused by the recording menu. The script must still reach its end and handle the
  // commands after it.
  w.Op(208, Operands().U8(0).Text("Phone")).Op(208, Operands().U8(3).Text("x"));
  w.Op(209, Operands().U8(1).U8(0)).Op(210, Operands().U8(4)).Op(0);
  auto s = StartLinked(w.Build());
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_TRUE(log().Has("menu text 0 Phone"));
  EXPECT_TRUE(log().Has("menu enable 1 0"));
  EXPECT_TRUE(log().Has("menu mode 4"));
}

TEST_F(MenuCommandsTest, OpcodeTwo29OpensTheSaveOrTheLoadScreenAnd230TheOptions) {
  struct Case {
    uint8_t v;
    const char* line;
  } cases[] = {{0, "open save"}, {1, "open load"}, {2, "open save"}, {3, "open load"}, {4, nullptr}};
  for (const Case& c : cases) {
    // The log is shared by all passes; without clearing it, screens opened earlier would be
    // counted again.
    log().lines.clear();
    ScenarioWriter w;
    w.Op(229, Operands().U8(c.v)).Op(0);
    auto s = StartLinked(w.Build());
    EXPECT_GT(RunToEnd(*s), 0);
    // Counting the lines that begin with "open " catches a second screen opened beside the
    // expected one, which Has alone would miss.
    const auto opened = std::count_if(log().lines.begin(), log().lines.end(),
                                      [](const std::string& l) { return l.rfind("open ", 0) == 0; });
    if (c.line) {
      EXPECT_TRUE(log().Has(c.line)) << int(c.v);
      EXPECT_EQ(opened, 1) << int(c.v);
    } else {
      EXPECT_EQ(opened, 0) << "value 4 opens nothing";
    }
  }
  log().lines.clear();
  ScenarioWriter w;
  w.Op(230).Op(0);
  auto s = StartLinked(w.Build());
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_TRUE(log().Has("open options"));
}

// A "PPMENU1" entry: the remembered point goes on the stack, the
// sub-scenario runs and 212 returns to the point without the menu, 211
// with it.
TEST_F(MenuCommandsTest, APopupEntryRunsItsSubScenarioAndReturns) {
  ScenarioWriter start;
  start.Op(65, Operands().U16(1).Val(1));
  // The offset right after the first instruction, which is where the script stands when the menu
  // is used and where it must come back to.
  const uint32_t back = start.Offset();
  start.Op(65, Operands().U16(2).Val(2)).Op(0);
  ScenarioWriter sub1;
  sub1.Op(65, Operands().U16(3).Val(3)).Op(212).Op(0);
  ScenarioWriter sub2;
  sub2.Op(65, Operands().U16(4).Val(4)).Op(211).Op(0);
  auto s = StartLinked(start.Build(), {{"PPMENU1", sub1.Build()}, {"PPMENU2", sub2.Build()}});
  IdleCall(*s);  // loads START and runs its first instruction
  ASSERT_EQ(s->m_variables->Get(1), 1);
  s->RememberPopupReturn();
  EXPECT_EQ(s->m_popupReturnOffset, back);
  // Entries count from 0 and scenario names from 1, so entry 0 runs PPMENU1 and entry 1 runs
  // PPMENU2.
  s->RunPopupEntry(0);
  EXPECT_STREQ(s->m_scenarioName, "PPMENU1");
  // The single entry on the stack is the remembered point.
  EXPECT_EQ(s->m_callCount, 1);
  IdleCall(*s);
  IdleCall(*s);  // 212
  EXPECT_EQ(s->m_variables->Get(3), 3);
  EXPECT_STREQ(s->m_scenarioName, "START");
  EXPECT_EQ(s->m_pc, back);
  EXPECT_FALSE(log().Has("menu shown"));
  // The second entry empties the stacks first and 211 opens the menu again.
  s->RememberPopupReturn();
  // An extra caller is put on the stack. If it were kept, the count after starting the entry would
  // be 2 and not 1.
  s->PushCall("START", 0);
  s->RunPopupEntry(1);
  EXPECT_EQ(s->m_callCount, 1);
  IdleCall(*s);
  IdleCall(*s);  // 211
  EXPECT_EQ(s->m_variables->Get(4), 4);
  EXPECT_STREQ(s->m_scenarioName, "START");
  EXPECT_TRUE(log().Has("menu shown"));
  // START goes on from the remembered point, so variable 2 is now set as well.
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_variables->Get(2), 2);
  EXPECT_FALSE(s->m_stopped);
}

TEST_F(MenuCommandsTest, AMissingSubScenarioIsReportedAndTheGameGoesOn) {
  ScenarioWriter w;
  w.Op(65, Operands().U16(1).Val(1)).Op(65, Operands().U16(2).Val(2)).Op(0);
  auto s = StartLinked(w.Build());
  IdleCall(*s);
  s->RememberPopupReturn();
  s->RunPopupEntry(0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), Sjis("PPMENU1を呼び出せません。"));
  EXPECT_FALSE(s->m_stopped);
  // The failed call must leave nothing on the stack. The script is still in START and goes on to
  // set variable 2.
  EXPECT_EQ(s->m_callCount, 0);
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_variables->Get(2), 2);
}

TEST_F(MenuCommandsTest, AReturnWithoutACallerStopsWithItsMessage) {
  struct Case {
    uint8_t op;
    const char* text;
  } cases[] = {{211, "PPORT:サブシナリオの戻り先がありません。"}, {212, "PPCRT:サブシナリオの戻り先がありません。"}};
  for (const Case& c : cases) {
    ScenarioWriter w;
    // The return is the first instruction of START, so nothing has been put on the call stack.
    w.Op(c.op).Op(0);
    auto s = StartLinked(w.Build());
    RunToEnd(*s);
    EXPECT_TRUE(s->m_stopped);
    ASSERT_FALSE(Boxes().empty());
    // Boxes add up over the passes, so the newest is compared.
    EXPECT_EQ(Boxes().back(), Sjis(c.text));
  }
}

class PrefixMessages final : public StandInMessages {
 public:
  using StandInMessages::StandInMessages;
  void AddMessageWindowVoicePrefix(int32_t list, const char* name) override {
    prefixes.push_back(std::to_string(list) + ":" + name);
  }
  void SetLogSpeakerDefault(uint8_t speaker) override { speaker_default = speaker; }
  std::vector<std::string> prefixes;
  // -1 means not called yet; no value of the uint8_t parameter can equal it.
  int speaker_default = -1;
};

TEST_F(MenuCommandsTest, VoicePrefixesAndTheLogSpeakerDefaultGoToWindowZero) {
  ScenarioWriter w;
  // The operands are the list, the number of names and the names. The third has 16 letters and
  // arrives as its first 13, "ABCDEFGHIJKLM".
  w.Op(215, Operands().Val(2).U16(3).Text("AB").Text("CD", 13).Text("ABCDEFGHIJKLMNOP"));
  // A count of 0 adds no prefix, so list 4 does not appear in the result.
  w.Op(215, Operands().Val(4).U16(0));
  // The speaker is cut to its low byte: 0x1234 arrives as 0x34.
  w.Op(218, Operands().Val(0x1234)).Op(65, Operands().U16(9).Val(1)).Op(0);
  WriteScenarios({{"START", w.Build()}});
  auto s = MakeContext();
  PrefixMessages messages(stand_ins_.log);
  ScriptLinks l = stand_ins_.Links();
  l.messages = &messages;
  s->Connect(l);
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_FALSE(s->m_stopped);
  EXPECT_EQ(messages.prefixes, (std::vector<std::string>{"2:AB", "2:CD", "2:ABCDEFGHIJKLM"}));
  EXPECT_EQ(messages.speaker_default, 0x34);
  EXPECT_EQ(s->m_variables->Get(9), 1);
}

}  // namespace
}  // namespace engine::testing
