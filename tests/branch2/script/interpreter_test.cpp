// MASTOV's interpreter: construction, the loader's messages, the step and
// the resumption, the calls between scenarios and the pending jump.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "branch2/storage/archive_set.h"
#include "mastov_script_fixture.h"
#include "script/scenario_file.h"

namespace branch2::testing {
namespace {

using engine::Sjis;
using fixtures::LengthForm;

// Drives a script context by hand, one idle call at a time, and reads its fields after each. A
// test writes scenarios into the folder, builds the context over them and calls IdleCall, in which
// the resumption comes first and, if that lets the script go on, one step follows. The first
// resumption loads START, so the tests look at its code and pc after that call. A result of 1 does
// not say that an instruction ran, while 0 means the script has stopped; variables set by the
// scenarios show what was executed. Message boxes add up in the engine over a whole test.
constexpr uint8_t kNoHandler = 11;  // no handler in MASTOV's table
constexpr uint8_t kSetVariable = 65;

class InterpreterTest : public MastovScriptFixture {};

TEST_F(InterpreterTest, ConstructionWaitsForTheStartScenarioOverTheCachedSet) {
  ScenarioWriter w;
  w.Op(0);
  auto s = Start(w);
  // Construction opens the archives but loads no scenario, so START is still pending after
  // Connect.
  EXPECT_EQ(s->m_state, kStateStartPending);
  EXPECT_EQ(s->m_quickLoadEnabled, 1);
  EXPECT_TRUE(s->CanAdvance()) << "slide done";
  EXPECT_EQ(s->GetWaitedSeChannel(), -1);
  EXPECT_EQ(s->m_scenarioNameLength, 13u);
  EXPECT_EQ(s->m_stopped, 0u);
  auto* set = dynamic_cast<CArchiveSet*>(s->m_scenarioArchives.get());
  ASSERT_NE(set, nullptr) << "the second branch's data set";
  // The cache matters as much as the set: a return from a sub-scenario reloads its caller through
  // it.
  EXPECT_NE(set->Cache(), nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InterpreterTest, WithoutScenarioSourcesTheContextStops) {
  // No ISF folder was written here, so the constructor itself shows the box and sets m_stopped,
  // before any links exist.
  CScriptContext s;
  EXPECT_EQ(s.m_stopped, 1u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("連結ファイル ISF が使用できません。")});
  // Connecting later does not lift the stop.
  s.Connect(stand_ins_.Links());
  EXPECT_EQ(IdleCall(s), 0u) << "nothing is loaded, the first step reports the end";
}

TEST_F(InterpreterTest, PersistentCountsAreTheLowSixteenBitsOfTheRecords) {
  engine::CSaveFile save(engine::SaveLayout::Of(ctx_->profile));
  ASSERT_TRUE(save.OpenOn(std::make_unique<engine::MemorySaveBackend>()));
  ScenarioWriter w;
  w.Op(0);
  auto s = Start(w);
  engine::ScriptLinks links = stand_ins_.Links();
  links.save = &save;
  s->Connect(links);
  EXPECT_EQ(s->m_persistentFlagCount, 0u) << "no record";
  EXPECT_EQ(s->m_persistentVariableCount, 0u);
  // The bytes are little-endian: 10 00 03 00 is 0x00030010, whose low half is 0x10, and the fifth
  // byte is outside the count. Record 61 holds 0x12340007, which gives 7.
  ASSERT_TRUE(save.WriteRecord(60, {0x10, 0x00, 0x03, 0x00, 0xFF}));
  ASSERT_TRUE(save.WriteRecord(61, {0x07, 0x00, 0x34, 0x12}));
  // Connect is what reads the counts, so records written after the first Connect show up with this
  // second one.
  s->Connect(links);
  EXPECT_EQ(s->m_persistentFlagCount, 0x10u);
  EXPECT_EQ(s->m_persistentVariableCount, 7u);
}

TEST_F(InterpreterTest, TheFirstResumptionLoadsStartAndItsFirstInstructionRuns) {
  ScenarioWriter w;
  w.Op(kSetVariable, Operands().U16(3).Val(9)).Op(0);
  auto s = Start(w);
  // The resumption loads START and lets the step follow at once, so no idle call is lost between
  // the load and the first instruction.
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(std::string(s->m_scenarioName), "START");
  EXPECT_EQ(s->m_variables->Get(3), 9) << "in the same idle call";
  EXPECT_TRUE(stand_ins_.log.Has("commit screens"));
}

TEST_F(InterpreterTest, NothingRunsWhileAScreenIsOpenOrTheWindowSlides) {
  ScenarioWriter w;
  w.Op(kSetVariable, Operands().U16(3).Val(9)).Op(kSetVariable, Operands().U16(4).Val(9)).Op(0);
  auto s = Start(w);
  stand_ins_.host.screen_open = true;
  // An open screen makes the resumption itself return 0, which leaves START unloaded as well.
  EXPECT_EQ(s->ResumeWait(0), 0u);
  EXPECT_EQ(s->m_state, kStateStartPending) << "START waits for the screen";
  stand_ins_.host.screen_open = false;
  IdleCall(*s);
  stand_ins_.host.screen_open = true;
  // Step is called directly, past the resumption, to show that it has its own check. It returns 1
  // although nothing ran, so variable 4 below is the real evidence.
  EXPECT_EQ(s->Step(), 1u);
  s->SetCanAdvance(false);
  stand_ins_.host.screen_open = false;
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_variables->Get(4), 0) << "neither ran the second instruction";
  s->SetCanAdvance(true);
  IdleCall(*s);
  EXPECT_EQ(s->m_variables->Get(4), 9);
}

TEST_F(InterpreterTest, TheTwoByteLengthAdvancesByTheWhole15Bits) {
  for (uint32_t length : {130u, 0x1234u, 0x7FFFu}) {
    SCOPED_TRACE(length);
    ScenarioWriter w;
    // The length counts the whole instruction, opcode and two length bytes included, hence the 3
    // taken off: length 130 leaves 127 operand bytes. 0x1234 and 0x7FFF fail if the high seven
    // bits of the length are dropped.
    w.OpWithLength(kNoHandler, Operands().Raw(Bytes(length - 3, 0x41)), length, LengthForm::kLong);
    const uint32_t next = w.Offset();
    w.Op(kSetVariable, Operands().U16(3).Val(1)).Op(0);
    auto s = Start(w);
    IdleCall(*s);
    EXPECT_EQ(s->m_pc, next);
    EXPECT_EQ(s->m_state, kStateReady) << "an opcode without a handler ends its wait";
    IdleCall(*s);
    EXPECT_EQ(s->m_variables->Get(3), 1);
  }
}

TEST_F(InterpreterTest, ByteZeroIsTheEndInstructionAndAsksToQuitEachTime) {
  ScenarioWriter w;
  w.Op(kNoHandler).Op(0).Op(kSetVariable, Operands().U16(3).Val(1));
  auto s = Start(w);
  // The first instruction has no operands and takes two bytes, its opcode and a short length,
  // which puts op 0 at offset 2.
  IdleCall(*s);
  EXPECT_EQ(TakeCloseRequests(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(IdleCall(*s), 1u) << "op 0 does not end the script";
    EXPECT_EQ(TakeCloseRequests(), 1);
    EXPECT_EQ(s->m_pc, 2u) << "the pc stays on op 0";
    EXPECT_EQ(s->m_state, kStateReady);
  }
  // The assignment behind op 0 is out of reach because the pc does not move past it.
  EXPECT_EQ(s->m_variables->Get(3), 0);
  // Running off the code's end meets op 0 as well.
  ScenarioWriter open_end;
  open_end.Op(kSetVariable, Operands().U16(3).Val(1));
  s = Start(open_end);
  IdleCall(*s);
  // After the last instruction the pc equals the code size. That is no error: the next call
  // behaves as on op 0, posting a close request and leaving the pc and m_stopped alone.
  EXPECT_EQ(s->m_pc, s->m_codeSize);
  IdleCall(*s);
  EXPECT_EQ(TakeCloseRequests(), 1);
  EXPECT_EQ(s->m_pc, s->m_codeSize);
  EXPECT_EQ(s->m_stopped, 0u);
}

TEST_F(InterpreterTest, AnInstructionPastTheCodeStops) {
  ScenarioWriter w;
  // The second instruction claims 60 bytes but has no operands behind it, so its end lies beyond
  // the code. The check comes when it is reached, and the first instruction still runs.
  w.Op(kSetVariable, Operands().U16(3).Val(1)).OpWithLength(kNoHandler, Operands(), 60, LengthForm::kShort);
  auto s = Start(w);
  IdleCall(*s);
  EXPECT_EQ(IdleCall(*s), 0u);
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("このシナリオは実行できません。")});
}

TEST_F(InterpreterTest, ACallReturnsAfterItselfInTheCallerReloadedFromTheCache) {
  // THIRTEENCHARS has 13 characters, the longest name, and must survive both as the current name
  // and on the call stack.
  for (const std::string caller : {"CALLER", "THIRTEENCHARS"}) {
    SCOPED_TRACE(caller);
    ScenarioWriter start;
    start.Op(1, Operands().Name(caller));
    ScenarioWriter c;
    c.Op(kSetVariable, Operands().U16(1).Val(1)).Op(2, Operands().Name("SUB"));
    // The return address is the offset behind op 2; coming back to op 2 itself would call SUB
    // without end.
    const uint32_t after = c.Offset();
    c.Op(kSetVariable, Operands().U16(3).Val(3)).Op(0);
    ScenarioWriter sub;
    sub.Op(kSetVariable, Operands().U16(2).Val(2)).Op(3);
    auto s = Start(start, {{caller, Code(c)}, {"SUB", Code(sub)}});
    IdleCall(*s);  // START: op 1
    EXPECT_EQ(std::string(s->m_scenarioName), caller) << "all its characters kept";
    IdleCall(*s);
    IdleCall(*s);  // op 2
    EXPECT_EQ(std::string(s->m_scenarioName), "SUB");
    EXPECT_EQ(s->m_depth, 1);
    EXPECT_EQ(std::string(s->m_callNames[0]), caller);
    // The caller comes back from the cache: its file is gone meanwhile.
    std::filesystem::remove(folder_ / "ISF" / (caller + ".ISF"));
    IdleCall(*s);
    IdleCall(*s);  // op 3
    EXPECT_EQ(std::string(s->m_scenarioName), caller);
    EXPECT_EQ(s->m_pc, after);
    EXPECT_EQ(s->m_depth, 0);
    EXPECT_GT(RunToEnd(*s), 0);
    // Each scenario part adds its own share: 1 before the call, 2 in SUB and 3 after the return.
    EXPECT_EQ(s->m_variables->Get(1) + s->m_variables->Get(2) + s->m_variables->Get(3), 6);
    EXPECT_EQ(s->m_stopped, 0u);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InterpreterTest, AReturnWithoutACallStops) {
  ScenarioWriter w;
  w.Op(3);
  auto s = Start(w);
  // The failing op 3 still returns 1; the stop it sets is reported by the next step.
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(IdleCall(*s), 0u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("サブシナリオの戻り先がありません")});
}

TEST_F(InterpreterTest, SeventeenNestedCallsRunAndTheEighteenthOverflows) {
  std::map<std::string, Bytes> scenarios;
  for (int i = 0; i < 18; ++i) {
    ScenarioWriter w;
    // Each Ci sets variable i before it calls the next, so the variables show how deep the chain
    // came.
    w.Op(kSetVariable, Operands().U16(static_cast<uint32_t>(i)).Val(1)).Op(2, Operands().Name("C" + std::to_string(i + 1)));
    scenarios["C" + std::to_string(i)] = Code(w);
  }
  ScenarioWriter last;
  last.Op(0);
  scenarios["C18"] = Code(last);
  ScenarioWriter start;
  start.Op(1, Operands().Name("C0"));
  auto s = Start(start, scenarios);
  // That makes 38 calls: one for START's jump, two in each of C0 to C17, and one that finds the
  // script stopped.
  EXPECT_EQ(RunToEnd(*s), 1 + 18 * 2 + 1) << "the stop is seen by the step after the 18th call";
  EXPECT_EQ(s->m_stopped, 1u);
  // The jump from START takes no stack entry. C0 to C16 make the 17 calls that fit, and C17's call
  // is refused with the depth unchanged.
  EXPECT_EQ(s->m_depth, 17);
  EXPECT_EQ(std::string(s->m_scenarioName), "C17") << "the 18th call loads nothing";
  for (int i = 0; i < 18; ++i) EXPECT_EQ(s->m_variables->Get(i), 1) << i;
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("スタックオーバーフロー")});
}

TEST_F(InterpreterTest, APendingLoadsysRunsBeforeTheNextInstructionAndReturnsToIt) {
  ScenarioWriter start;
  start.Op(kSetVariable, Operands().U16(1).Val(1));
  const uint32_t second = start.Offset();
  // Variable 2 is copied from variable 5, which LOADSYS sets, so a 55 there means LOADSYS ran
  // before this instruction.
  start.Op(kSetVariable, Operands().U16(2).Var(5)).Op(0);
  ScenarioWriter sys;
  sys.Op(kSetVariable, Operands().U16(5).Val(55)).Op(3);
  auto s = Start(start, {{"LOADSYS", Code(sys)}});
  IdleCall(*s);
  s->SetPendingJump("LOADSYS");
  // This call is spent on the jump alone, with the interrupted instruction's offset kept as the
  // return address.
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(std::string(s->m_scenarioName), "LOADSYS");
  EXPECT_EQ(s->m_pc, 0u) << "nothing else ran in that call";
  EXPECT_EQ(s->m_pendingJump, 0);
  IdleCall(*s);
  IdleCall(*s);  // op 3
  EXPECT_EQ(std::string(s->m_scenarioName), "START");
  EXPECT_EQ(s->m_pc, second);
  IdleCall(*s);
  EXPECT_EQ(s->m_variables->Get(2), 55) << "the instruction after the request saw LOADSYS's work";
}

TEST_F(InterpreterTest, FailedLoadsStopWithTheirMessagesAndKeepTheCode) {
  ScenarioWriter debug;
  debug.Op(0);
  fixtures::ScenarioOptions debug_form;
  debug_form.tag = engine::kTagDebug;
  fixtures::ScenarioOptions unknown_tag;
  unknown_tag.tag = 0x1234;
  fixtures::ScenarioOptions table_past_end;
  table_past_end.table_end = 0x7FFFFFFF;
  const std::string failed = Sjis("NEXT の読み込みに失敗しました。");
  // An empty list means the script stops without a message. The debug form gives two boxes, its
  // own and then the general failure, while a bad header gives its own alone.
  struct Row {
    const char* what;
    std::optional<Bytes> next;  // none: no NEXT at all
    std::vector<std::string> boxes;
  } rows[] = {
      {"missing", std::nullopt, {failed}},
      {"nine bytes", Bytes{8, 0, 0, 0, 0x97, 0xD1, 0, 0, 0xFF}, {failed}},
      {"the debug form", debug.Build(debug_form), {Sjis("デバッグモードのシナリオは実行できません。"), failed}},
      {"an unknown tag", debug.Build(unknown_tag), {}},
      {"a header past the file", debug.Build(table_past_end), {Sjis("このシナリオは実行できません。")}},
      {"enciphered with another program's tables", [] {
         ScenarioWriter w;
         w.Op(0);
         fixtures::ScenarioOptions o;
         o.encipher = true;  // KOLVEN's tables
         return w.Build(o);
       }(), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Boxes from earlier rows are still in the list, so each row compares what was added after
    // this count.
    const size_t boxes = Boxes().size();
    std::filesystem::remove_all(folder_ / "ISF");
    ScenarioWriter start;
    start.Op(kSetVariable, Operands().U16(1).Val(1)).Op(1, Operands().Name("NEXT"));
    std::map<std::string, Bytes> others;
    if (row.next) others["NEXT"] = *row.next;
    auto s = Start(start, others);
    IdleCall(*s);
    // The code is copied after START's first instruction and before the jump, to show that a
    // failed load leaves the old scenario in place.
    const Bytes code(s->m_code.begin(), s->m_code.end());
    EXPECT_EQ(IdleCall(*s), 1u);
    EXPECT_EQ(s->m_stopped, 1u);
    EXPECT_EQ(IdleCall(*s), 0u);
    EXPECT_EQ(std::string(s->m_scenarioName), "START");
    EXPECT_EQ(Bytes(s->m_code.begin(), s->m_code.end()), code) << "the loaded code stays";
    const std::vector<std::string> all = Boxes();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(boxes), all.end()), row.boxes);
  }
}

TEST_F(InterpreterTest, ScenariosEncipheredWithMastovsTablesRun) {
  ScenarioWriter next;
  next.Op(kSetVariable, Operands().U16(4).Val(44)).Op(0);
  ScenarioWriter start;
  start.Op(1, Operands().Name("NEXT"));
  // Both files are enciphered, so the first load and the one made by op 1 each have to decipher.
  auto s = Start(Code(start, true), {{"NEXT", Code(next, true)}});
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_variables->Get(4), 44);
  EXPECT_EQ(s->m_stopped, 0u);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace branch2::testing
