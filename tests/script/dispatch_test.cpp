// The step, the resumption of the waits and the control-flow commands: each
// case is a small scenario from the scenario writer run through idle calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/opcode_table.h"
#include "storage/archive_set.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::LengthForm;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kNoHandler = 11;  // an opcode without a handler

// RunToEnd gives the number of idle calls up to and including the one that returns 0. A bad length
// ends the script in the call that meets it; a failed return or a full stack shows its box first
// and the following call returns 0, so the expected count is one higher.
class DispatchTest : public ScriptFixture {
 protected:
  plat::VirtualClock& clock() { return platform_->vclock(); }
  std::string CannotRun() const { return Sjis("このシナリオは実行できません。"); }
};

Bytes Code(ScenarioWriter& w) { return w.Build(); }

TEST_F(DispatchTest, TimerWaitEndsOnTheFirstIdleCallAtOrAfterItsTime) {
  // Idle calls 30 ms apart: START loads at 0 and runs 241 (timer 100 ms);
  // 242 runs at 30. The wait holds at 60 and 90 and ends at 120, where the
  // next instruction runs in the same call.
  for (uint32_t step : {30u, 25u, 50u}) {
    SCOPED_TRACE(step);
    // The virtual clock only moves forward: each step size counts from its own base.
    const uint32_t base = clock().Now() + 1000;
    clock().Set(base);
    ScenarioWriter w;
    w.Op(241, Operands().Val(100)).Op(242).Op(kNoHandler).Op(0);
    auto s = Start(Code(w));
    const uint32_t after_wait = 6 + 2;  // op 11's offset
    uint32_t ended_at = 0;
    for (uint32_t t = 0; t <= 300; t += step) {
      clock().Set(base + t);
      ASSERT_EQ(IdleCall(*s), 1u);
      // Op 11 takes two bytes, so pc 10 means that the wait ended and the next instruction ran in
      // this same call.
      if (s->m_pc == after_wait + 2) {
        ended_at = t;
        break;
      }
      if (t >= step) {
        EXPECT_EQ(s->GetWaitState(), 242) << "at " << t;
      }
    }
    // Rounds 100 up to a multiple of the step: 30 gives 129 / 30 * 30 = 120, while 25 and 50 give
    // exactly 100, which shows that the wait may end at its time and not only after it.
    const uint32_t first_at_or_after = (100 + step - 1) / step * step;
    EXPECT_EQ(ended_at, first_at_or_after);
  }
}

TEST_F(DispatchTest, TimerOfZeroWaitsUntilTheNextIdleCall) {
  ScenarioWriter w;
  w.Op(241, Operands().Val(0)).Op(242).Op(0);
  auto s = Start(Code(w));
  EXPECT_EQ(IdleCall(*s), 1u);  // START, 241
  // The time is already up when op 242 runs, yet it still enters the wait; only the resumption in
  // the following call ends it. The test leaves the clock alone in between.
  EXPECT_EQ(IdleCall(*s), 1u);  // 242
  EXPECT_EQ(s->GetWaitState(), 242);
  EXPECT_EQ(IdleCall(*s), 0u) << "the wait ends and op 0 runs";
}

TEST_F(DispatchTest, WaitState255IsEndedByNoEngineWait) {
  ScenarioWriter w;
  w.Op(255).Op(0);
  WriteScenarios({{"TITLE", Code(ScenarioWriter().Op(0))}});
  auto s = Start(Code(w));
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(IdleCall(*s), 1u);
    clock().Advance(100);
  }
  EXPECT_EQ(s->GetWaitState(), 255);
  // Five seconds of idle calls have not ended the wait. Starting another scenario does: TITLE's op
  // 0 runs in the next call, which returns 0.
  ASSERT_TRUE(s->StartScenario("TITLE"));
  EXPECT_EQ(IdleCall(*s), 0u);
}

TEST_F(DispatchTest, InstructionLengthsAndOpcodesWithoutAHandler) {
  ScenarioWriter w;
  w.Op(kNoHandler, Operands().Raw(Bytes(258, 7)), LengthForm::kLong);  // 0x81 0x05: 261 bytes
  w.Op(200, Operands().U8(1).U8(2));
  w.Op(0);
  auto s = Start(Code(w));
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(s->m_pc, 261u);
  EXPECT_EQ(s->GetWaitState(), -1);
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(s->m_pc, 265u);
  EXPECT_EQ(IdleCall(*s), 0u);
  EXPECT_EQ(s->m_ended, 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DispatchTest, MalformedLengthsStopWithAMessage) {
  struct Case {
    const char* what;
    uint32_t length;
    // The smallest length that covers its own header is 2 in the short form and 3 in the long one,
    // so a long 2 is refused though a short 2 is normal.
    LengthForm form;
  } cases[] = {
      {"length 0", 0, LengthForm::kShort},
      {"length 1 (inside its own header)", 1, LengthForm::kShort},
      {"two-byte length 2", 2, LengthForm::kLong},
      {"past the code's end", 100, LengthForm::kShort},
      {"two-byte length past the end", 0x7FFF, LengthForm::kLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t boxes = Boxes().size();
    ScenarioWriter w;
    // OpWithLength writes the given length whatever the operands take. The good instruction in
    // front uses up the first idle call, so the expected 2 shows that the bad one ended the script
    // as soon as it was met.
    w.Op(kNoHandler).OpWithLength(kNoHandler, Operands().U8(1), c.length, c.form).Op(0);
    auto s = Start(Code(w));
    EXPECT_EQ(RunToEnd(*s), 2) << "a clean stop, never a hang";
    EXPECT_EQ(s->m_stopped, 1u);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), CannotRun());
  }
}

TEST_F(DispatchTest, RunningOffTheCodesEndMeetsTheEndInstruction) {
  ScenarioWriter w;
  w.Op(kNoHandler);
  auto s = Start(Code(w));
  EXPECT_EQ(RunToEnd(*s), 2);
  EXPECT_EQ(s->m_ended, 1);
  EXPECT_EQ(s->m_stopped, 0u);
}

TEST_F(DispatchTest, SystemSettingOfTenBytesIsRefused) {
  // Of the three, only 9 passes; 12 shows that the refusal is not for a length of exactly 10
  // alone.
  for (uint32_t length : {9u, 10u, 12u}) {
    SCOPED_TRACE(length);
    size_t boxes = Boxes().size();
    ScenarioWriter w;
    w.OpWithLength(55, Operands().Raw(Bytes(length - 2, 0)), length, LengthForm::kShort).Op(kNoHandler).Op(0);
    auto s = Start(Code(w));
    if (length < 10) {
      EXPECT_EQ(RunToEnd(*s), 3);
      EXPECT_EQ(Boxes().size(), boxes);
    } else {
      EXPECT_EQ(RunToEnd(*s), 1);
      EXPECT_EQ(s->m_ended, 1);
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back(), CannotRun());
    }
  }
}

// A program's own table: tables are data, handlers free functions.
uint32_t YieldingHandler(ScriptCore& s, int32_t result) {
  // Asks the core to leave the pc alone after this handler; ending the wait lets the next idle
  // call go on to an instruction.
  s.SetYield(true);
  s.EndWait();
  return static_cast<uint32_t>(result);
}

TEST_F(DispatchTest, YieldKeepsThePcAndIsCleared) {
  // Two opcodes KOLVEN leaves free, whatever the table holds by now.
  std::vector<uint8_t> free_ops;
  // Searches down from 255 and stops above 4, because opcode 4 is removed from the table below and
  // must not be one of the two.
  for (int op = 255; op > 4 && free_ops.size() < 2; --op)
    if (!KolvenOpcodeTable()[static_cast<uint8_t>(op)].handler) free_ops.push_back(static_cast<uint8_t>(op));
  ASSERT_EQ(free_ops.size(), 2u);
  // A copy, so the changes stay in this test. It is declared before the context that is given its
  // address and so outlives it.
  OpcodeTable table = KolvenOpcodeTable();
  table.Set(free_ops[0], YieldingHandler, 1).Set(free_ops[1], YieldingHandler, 0).Remove(4);
  EXPECT_EQ(table.Count(), KolvenOpcodeTable().Count() + 1);
  ScenarioWriter w;
  w.Op(free_ops[0]).Op(free_ops[1]).Op(4, Operands().Label(9)).Op(0);
  WriteScenarios({{"START", Code(w)}});
  auto set = std::make_unique<CArchiveSet>();
  set->Open(folder_.path(), "ISF", "ISF");
  ScriptCoreSetup setup;
  setup.opcodes = &table;
  CScriptContext s(std::move(set), setup);
  EXPECT_EQ(IdleCall(s), 1u);
  EXPECT_EQ(s.m_pc, 2u) << "the pc stays where the handler left it (after the header)";
  EXPECT_EQ(s.m_yield, 0);
  s.m_pc = 2;
  EXPECT_EQ(IdleCall(s), 1u);
  EXPECT_EQ(s.m_pc, 4u);
  EXPECT_EQ(s.m_yield, 0) << "a result of 0 clears it too";
  // Label 9 is not in the scenario, which would stop the script if op 4 still had its handler;
  // here the label is not looked up and the pc just moves on.
  EXPECT_EQ(IdleCall(s), 1u) << "opcode 4 has no handler in this table";
  EXPECT_EQ(s.m_stopped, 0u);
  EXPECT_EQ(IdleCall(s), 0u);
}

TEST_F(DispatchTest, AYieldAskedBetweenStepsDoesNotHoldTheNextInstruction) {
  // As a menu entry does: while nothing runs, a yield is asked for; the next
  // instruction (one that completes) still moves the pc past itself.
  ScenarioWriter w;
  w.Op(65, Operands().U16(5).Val(7)).Op(65, Operands().U16(6).Val(8)).Op(0);
  WriteScenarios({{"START", Code(w)}});
  auto set = std::make_unique<CArchiveSet>();
  set->Open(folder_.path(), "ISF", "ISF");
  CScriptContext s(std::move(set), ScriptCoreSetup{});
  // The flag must be dropped before the first instruction, which is 2 + 2 + 4 = 8 bytes long. If
  // it still held, the pc would stay at 2 and the next call would read the operands as an
  // instruction.
  s.SetYield(true);
  EXPECT_EQ(IdleCall(s), 1u);
  EXPECT_EQ(s.m_yield, 0);
  EXPECT_GT(RunToEnd(s), 0);
  EXPECT_EQ(s.m_stopped, 0u);
  EXPECT_EQ(s.m_variables->Get(5), 7);
  EXPECT_EQ(s.m_variables->Get(6), 8) << "the second instruction was decoded where it begins";
}

TEST_F(DispatchTest, GosubCallAndReturnsLandAtTheirPushedOffsets) {
  // START: gosub L; (after) goto END
  //   L: call SUB; return
  // SUB: gosub M; return-from-scenario;  M: return
  ScenarioWriter start;
  int l = start.NewLabel(), end = start.NewLabel();
  start.Op(5, Operands().Label(l));
  const uint32_t after_gosub = start.Offset();
  start.Op(4, Operands().Label(end));
  start.Bind(l).Op(2, Operands().Name("SUB"));
  const uint32_t after_call = start.Offset();
  start.Op(6);
  start.Bind(end).Op(0);
  ScenarioWriter sub;
  int m = sub.NewLabel();
  sub.Op(5, Operands().Label(m));
  const uint32_t sub_after_gosub = sub.Offset();
  sub.Op(3);
  sub.Bind(m).Op(6);
  auto s = Start(Code(start), {{"SUB", Code(sub)}});

  std::vector<std::pair<std::string, uint32_t>> trace;
  // Notes the place after each instruction. The call that runs op 0 returns 0 and leaves the loop
  // before it is noted, so seven of the eight instructions appear; the 20 only bounds a script
  // that fails to end.
  for (int i = 0; i < 20; ++i) {
    if (IdleCall(*s) == 0) break;
    trace.push_back({s->m_scenarioName, s->m_pc});
  }
  // The offset pushed in START survives SUB's own gosub and return, and is taken only by START's
  // op 6.
  const std::vector<std::pair<std::string, uint32_t>> want = {
      {"START", start.LabelOffsets()[l]},     // gosub L
      {"SUB", 0},                             // call SUB
      {"SUB", sub.LabelOffsets()[m]},         // gosub M
      {"SUB", sub_after_gosub},               // return
      {"START", after_call},                  // return from SUB: after the call
      {"START", after_gosub},                 // return from the subroutine pushed in START
      {"START", start.LabelOffsets()[end]},   // goto END
  };
  EXPECT_EQ(trace, want);
  EXPECT_EQ(s->m_ended, 1);
  EXPECT_EQ(s->m_depth, 0);
  EXPECT_EQ(s->m_gosubCount, 0);
}

TEST_F(DispatchTest, JumpToScenarioEmptiesBothStacks) {
  ScenarioWriter start;
  int l = start.NewLabel();
  start.Op(5, Operands().Label(l));
  start.Bind(l).Op(2, Operands().Name("SUB"));
  ScenarioWriter sub;
  sub.Op(1, Operands().Name("LAST"));
  ScenarioWriter last;
  last.Op(kNoHandler).Op(0);
  auto s = Start(Code(start), {{"SUB", Code(sub)}, {"LAST", Code(last)}});
  // The three calls run op 5, op 2 and op 1. Just before the jump one subroutine offset and one
  // scenario call are pending; afterwards LAST stands at 0 with none of its code run.
  for (int i = 0; i < 3; ++i) IdleCall(*s);
  EXPECT_EQ(std::string(s->m_scenarioName), "LAST");
  EXPECT_EQ(s->m_pc, 0u);
  EXPECT_EQ(s->m_gosubCount, 0);
  EXPECT_EQ(s->m_callCount, 0);
  EXPECT_EQ(s->m_depth, 0);
}

TEST_F(DispatchTest, ComputedGotoAndGosub) {
  struct Case {
    uint8_t op;
    int32_t n;
    bool jumps;
  } cases[] = {
      {7, -1, false}, {7, 0, true}, {7, 2, true}, {7, 3, false}, {7, 1000, false},
      {8, -1, false}, {8, 1, true}, {8, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + " n=" + std::to_string(c.n));
    ScenarioWriter w;
    int a = w.NewLabel(), b = w.NewLabel(), d = w.NewLabel();
    w.Op(c.op, Operands().Val(c.n).U8(3).Label(a).Label(b).Label(d));
    const uint32_t next = w.Offset();
    w.Op(0);
    w.Bind(a).Op(0).Bind(b).Op(0).Bind(d).Op(0);
    auto s = Start(Code(w));
    IdleCall(*s);
    // n counts from 0 in the list, and the labels were made in the order a, b, d, so it also
    // indexes LabelOffsets: 2 lands on d. The values -1, 3 and 1000 fall through to the next
    // instruction.
    const uint32_t want = c.jumps ? w.LabelOffsets()[static_cast<size_t>(c.n)] : next;
    EXPECT_EQ(s->m_pc, want);
    EXPECT_EQ(s->m_gosubCount, c.op == 8 && c.jumps ? 1 : 0);
    if (c.op == 8 && c.jumps) {
      uint32_t offset = 0;
      ASSERT_TRUE(s->PopGosub(offset));
      EXPECT_EQ(offset, next);
    }
  }
}

TEST_F(DispatchTest, FullSubroutineStack) {
  for (int32_t n : {5, 0}) {
    SCOPED_TRACE(n);
    size_t boxes = Boxes().size();
    ScenarioWriter w;
    int a = w.NewLabel();
    w.Op(8, Operands().Val(n).U8(1).Label(a)).Op(kNoHandler).Bind(a).Op(0);
    auto s = Start(Code(w));
    for (uint32_t i = 0; i < ScriptCore::kGosubDepth; ++i) ASSERT_TRUE(s->PushGosub(i));
    // With one label in the list, 5 selects nothing and pushes nothing, so the full stack goes
    // unnoticed; 0 needs one more entry and stops the script.
    if (n == 5) {
      EXPECT_EQ(RunToEnd(*s), 3) << "n outside the list: completes normally";
      EXPECT_EQ(Boxes().size(), boxes);
    } else {
      EXPECT_EQ(RunToEnd(*s), 2);
      EXPECT_EQ(s->m_stopped, 1u);
      EXPECT_EQ(Boxes().back(), Sjis("スタックオーバーフロー"));
    }
  }
}

TEST_F(DispatchTest, EighteenNestedCallsOverflowTheStack) {
  // Every scenario calls the next one: 17 calls fit, the 18th stops.
  std::map<std::string, Bytes> scenarios;
  for (int i = 0; i < 18; ++i) {
    ScenarioWriter w;
    // C17 calls C18, which is not written. The only box is the one for the overflow, so the depth
    // is checked before the scenario is looked for.
    w.Op(2, Operands().Name("C" + std::to_string(i + 1)));
    scenarios["C" + std::to_string(i)] = Code(w);
  }
  ScenarioWriter start;
  start.Op(1, Operands().Name("C0"));
  auto s = Start(Code(start), scenarios);
  // One jump, 17 calls that fit, the 18th that shows the box, and the idle call that finds the
  // script stopped: 20.
  EXPECT_EQ(RunToEnd(*s), 1 + 18 + 1);
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(s->m_depth, 17);
  EXPECT_EQ(std::string(s->m_scenarioName), "C17");
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("スタックオーバーフロー")});
}

TEST_F(DispatchTest, PendingNamedCallsAreBoundedToo) {
  ScenarioWriter start;
  start.Op(kNoHandler).Op(0);
  ScenarioWriter sys;
  sys.Op(3);
  auto s = Start(Code(start), {{"LOADSYS", Code(sys)}});
  EXPECT_EQ(IdleCall(*s), 1u);  // START, op 11
  std::memcpy(s->m_pendingJumpName, "LOADSYS", 8);
  s->m_pendingJump = 1;
  // The pending call takes the place of an instruction in this idle call, and its return goes to
  // offset 2, where START was interrupted.
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(std::string(s->m_scenarioName), "LOADSYS");
  EXPECT_EQ(s->m_pc, 0u) << "no instruction ran";
  EXPECT_EQ(s->m_pendingJump, 0);
  EXPECT_EQ(IdleCall(*s), 1u);  // op 3: back to START after op 11
  EXPECT_EQ(std::string(s->m_scenarioName), "START");
  EXPECT_EQ(s->m_pc, 2u);
  // Pending calls that never return: the 18th overflows.
  for (int i = 0; i < 18; ++i) {
    // The name is still in place, so the flag is enough. Each pending call is taken before LOADSYS
    // can run its op 3, so nothing returns and the depth climbs to 17.
    s->m_pendingJump = 1;
    IdleCall(*s);
  }
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(s->m_depth, 17);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("スタックオーバーフロー")});
}

TEST_F(DispatchTest, ReturnsWithNothingToReturnTo) {
  struct Case {
    uint8_t op;
    const char* text;
  } cases[] = {{3, "サブシナリオの戻り先がありません"}, {6, "サブルーチンの戻り先がありません"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    size_t boxes = Boxes().size();
    ScenarioWriter w;
    w.Op(c.op).Op(0);
    auto s = Start(Code(w));
    EXPECT_EQ(RunToEnd(*s), 2);
    EXPECT_EQ(s->m_stopped, 1u);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), Sjis(c.text));
  }
}

TEST_F(DispatchTest, JumpsToLabelsOutsideTheTableStop) {
  ScenarioWriter w;
  w.Op(4, Operands().Label(7)).Op(0);
  auto s = Start(Code(w));
  EXPECT_EQ(RunToEnd(*s), 2);
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{CannotRun()});
}

TEST_F(DispatchTest, ScreensAndMidiFadesHoldTheScript) {
  ScenarioWriter w;
  w.Op(kNoHandler).Op(kNoHandler).Op(0);
  auto s = Start(Code(w));
  StandInHost& host = stand_ins_.host;
  host.screen_open = true;
  // Calls the two halves of an idle call directly to tell which one holds: ResumeWait answers 0,
  // while Step answers 1 even when held, so there only the unmoved pc shows it.
  EXPECT_EQ(s->ResumeWait(0), 0u) << "START is not loaded while a screen is open";
  host.screen_open = false;
  ASSERT_EQ(s->ResumeWait(0), 1u);
  EXPECT_TRUE(stand_ins_.log.Has("commit screens")) << "the screens commit once START is in";
  host.screen_open = true;
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_pc, 0u);
  host.screen_open = false;
  host.midi_fading = true;
  EXPECT_EQ(s->ResumeWait(0), 0u);
  host.midi_fading = false;
  s->SetCanAdvance(false);
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_pc, 0u) << "a sliding window holds the step";
  s->SetCanAdvance(true);
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_pc, 2u);
}

TEST_F(DispatchTest, EnablesCaptionFrameAndPlayTimer) {
  ScenarioWriter w;
  w.Op(244, Operands().U8(1))
      .Op(245, Operands().U8(1))
      .Op(245, Operands().U8(2))
      .Op(244, Operands().U8(0))
      .Op(247, Operands().Text(std::string(100, 'C')))
      .Op(248, Operands().U8(3).U8(5))
      .Op(249, Operands().U8(2).U8(1).U8(0x11).U8(0x22).U8(0x33))
      .Op(250, Operands().Val(1000))
      .Op(252, Operands().U16(9))
      .Op(251)
      .Op(252, Operands().U16(10))
      .Op(0);
  auto s = Start(Code(w));
  // Eight calls run everything up to op 250, so the timer has just been set to 1000 when the clock
  // moves on 234 ms. Op 251 comes between the two readings, and the second one gives 0.
  for (int i = 0; i < 8; ++i) IdleCall(*s);
  clock().Advance(234);
  EXPECT_EQ(RunToEnd(*s), 4);
  // The 5 given to op 248 is binary 101 and comes out as one line for each bit: 0 on, 1 off, 2 on.
  // Op 249's bytes 11, 22, 33 give 332211, the first byte lowest.
  const std::vector<std::string> want = {
      "commit screens", "right button 1", "menu 5 1", "menu 4 1", "menu 5 1", "right button 0",
      "style 3 0 1", "style 3 1 0 recreate", "style 3 2 1 recreate", "colour 2 1 332211",
  };
  EXPECT_EQ(stand_ins_.log.lines, want);
  EXPECT_EQ(std::string(s->m_saveTitle), std::string(79, 'C'));
  EXPECT_EQ(s->m_variables->Get(9), 1000 + 234);
  EXPECT_EQ(s->m_variables->Get(10), 0);
}

}  // namespace
}  // namespace engine::testing
