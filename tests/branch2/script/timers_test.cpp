// The frame timer, and the timed wait (op 241) and the script timer (ops
// 250-252) on its time, driven by the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mastov_script_fixture.h"

namespace branch2::testing {
namespace {

using engine::Sjis;
using fixtures::LengthForm;

constexpr uint8_t kSetVariable = 65;
// Used as filler: an instruction that takes up one idle call, so that time can pass between two
// others.
constexpr uint8_t kNoHandler = 11;

// Time stands still unless a test calls Advance, so the expected times are exact. Scripts signal
// progress by setting a variable, which the tests await through idle calls.
class TimersTest : public MastovScriptFixture {
 protected:
  void Advance(uint32_t ms) { platform_->vclock().Advance(ms); }
  // Idle calls `ms` apart until variable `var` is set: the clock's time then
  // (-1 when it is not set within `limit` calls).
  int64_t TimeVariableIsSet(CScriptContext& s, int32_t var, uint32_t ms, int limit = 100) {
    // The idle call comes before the advance, so the time returned is that of the call that set
    // the variable, with no extra step. The script must store something other than 0 to be
    // noticed.
    for (int i = 0; i < limit; ++i) {
      IdleCall(s);
      if (s.m_variables->Get(var) != 0) return platform_->clock().Now();
      Advance(ms);
    }
    return -1;
  }
};

TEST_F(TimersTest, TheFrameTimerStandsStillWhilePaused) {
  CFrameTimer t(platform_->clock());
  Advance(1000);
  t.Start();
  EXPECT_TRUE(t.ResolutionRequested());
  // Start takes no reading, though the clock is already at 1000; the first Update does.
  EXPECT_EQ(t.Now(), 0u);
  t.Update();
  EXPECT_EQ(t.Now(), 1000u);
  EXPECT_EQ(t.Delta(), 0u) << "no previous time";
  Advance(17);
  t.Update();
  EXPECT_EQ(t.Now(), 1017u);
  EXPECT_EQ(t.Delta(), 17u);
  Advance(3);
  t.SetPaused(true);
  // Pausing takes a last reading itself: 1017 + 3 = 1020, without an Update.
  EXPECT_EQ(t.Now(), 1020u);
  EXPECT_EQ(t.Delta(), 0u);
  EXPECT_FALSE(t.ResolutionRequested());
  Advance(500);
  t.Update();
  EXPECT_EQ(t.Now(), 1020u) << "paused";
  t.SetPaused(true);  // again: the pause still counts from its start
  Advance(480);
  t.SetPaused(false);
  // 500 + 480 ms. Had the second SetPaused(true) restarted the pause, only 480 would be counted.
  EXPECT_EQ(t.PausedTotal(), 980u);
  EXPECT_EQ(t.Now(), 1020u);
  // The clock is at 2000, and less the 980 paused that is 1020. The previous time is still the
  // 1000 from before the last Update, hence 20.
  EXPECT_EQ(t.Delta(), 20u) << "from the previous time, which the pause kept";
  EXPECT_TRUE(t.ResolutionRequested());
  t.SetPaused(false);  // again: nothing
  EXPECT_EQ(t.PausedTotal(), 980u);
  Advance(10);
  t.Update();
  EXPECT_EQ(t.Now(), 1030u);
  EXPECT_EQ(t.Delta(), 10u);
  t.Stop();
  EXPECT_FALSE(t.ResolutionRequested());
}

TEST_F(TimersTest, ATimedWaitEndsOnTheFirstResumptionAtOrAfterItsEnd) {
  for (uint32_t step : {30u, 25u, 100u, 7u}) {
    SCOPED_TRACE(step);
    // The clock runs on from one step to the next, so the wait is measured from here.
    const uint32_t began = platform_->clock().Now();
    ScenarioWriter w;
    w.Op(241, Operands().Val(100)).Op(kSetVariable, Operands().U16(1).Val(1)).Op(0);
    auto s = Start(w);
    const int64_t ended = TimeVariableIsSet(*s, 1, step);
    // Step 30 looks at 0, 30, 60, 90 and 120, so the wait ends at 120; step 7 ends at 105, while
    // 25 and 100 hit 100 exactly.
    const uint32_t want = (100 + step - 1) / step * step;  // the first multiple of the step from 100 on
    EXPECT_EQ(ended - began, want);
    // The timed wait does not touch the script timer's base, which op 250 sets.
    EXPECT_EQ(s->m_timerBase, 0u);
  }
}

TEST_F(TimersTest, TheScriptTimerIsItsBasePlusTheTimePassed) {
  ScenarioWriter w;
  // Op 250 and the three fillers take the calls at 0, 10, 20 and 30 ms, leaving op 252 to the call
  // at 40.
  w.Op(250, Operands().Val(1000)).Op(kNoHandler).Op(kNoHandler).Op(kNoHandler);
  w.Op(252, Operands().U16(2)).Op(0);
  auto s = Start(w);
  EXPECT_GT(RunToEnd(*s, 100, 10), 0);
  EXPECT_EQ(s->m_variables->Get(2), 1000 + 40) << "op 250 at 0, op 252 four calls of 10 ms later";
}

TEST_F(TimersTest, Op251WithALongerInstructionWarnsThenWaitsForTheScriptTimer) {
  ScenarioWriter w;
  w.Op(250, Operands().Val(50)).Op(kNoHandler);
  w.OpWithLength(251, Operands().U8(0), 3, LengthForm::kShort);
  w.Op(kSetVariable, Operands().U16(1).Val(1)).Op(0);
  auto s = Start(w);
  IdleCall(*s);  // op 250 at 0
  Advance(20);
  // The filler runs at 20, which puts op 251 at 30, well after the timer's start.
  IdleCall(*s);
  Advance(10);
  IdleCall(*s);  // op 251 at 30
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("このシナリオは実行できません。")});
  EXPECT_EQ(s->m_state, kStateTimed);
  // The end is counted from op 250 at 0, not from op 251: 0 + 50 rather than 30 + 50.
  EXPECT_EQ(s->m_waitUntil, 50u) << "the timer's start plus its base";
  EXPECT_EQ(TimeVariableIsSet(*s, 1, 5), 50);
  // The warning box does not stop the script; it runs on to the end.
  EXPECT_EQ(s->m_stopped, 0u);
}

TEST_F(TimersTest, APausedFrameTimerHoldsATimedWait) {
  ScenarioWriter w;
  w.Op(241, Operands().Val(100)).Op(kSetVariable, Operands().U16(1).Val(1)).Op(0);
  auto s = Start(w);
  IdleCall(*s);  // op 241 at 0
  Advance(40);
  IdleCall(*s);
  // 40 of the 100 ms have passed, so 60 remain.
  timer_.SetPaused(true);
  for (int i = 0; i < 20; ++i) {
    Advance(100);
    IdleCall(*s);
  }
  EXPECT_EQ(s->m_state, kStateTimed) << "2 s passed while paused";
  EXPECT_EQ(s->m_variables->Get(1), 0);
  timer_.SetPaused(false);
  // The clock is at 40 + 20 * 100 = 2040 now; the wait should end at 2100.
  const uint32_t resumed = platform_->clock().Now();
  EXPECT_EQ(TimeVariableIsSet(*s, 1, 10) - resumed, 60) << "the 60 ms of active time left";
}

}  // namespace
}  // namespace branch2::testing
