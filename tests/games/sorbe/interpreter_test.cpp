// SORBE's interpreter on its frame with the real script over small
// scenarios: the system options and their limits, the jumps and state
// queries, the read marks and read-skip state, the timed waits, the codes it
// lacks, the start and the skip answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "engine/engine_settings.h"
#include "engine/keyboard_state.h"
#include "fixtures/scenario_writer.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/sorbe/script/script_context.h"
#include "platform/keys.h"
#include "script/read_message_flags.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpSystemSetting = 55, kOpJumpIfState = 58, kOpSetVariable = 65, kOpGetState = 75,
                  kOpSetSystemValue = 76, kOpNoteReadMark = 163, kOpStoreReadMark = 164, kOpReadSkipState = 167,
                  kOpStartTimer = 241, kOpWaitTimer = 242, kOpWaitForever = 255;
// The variable the scenarios set once they are done, before their last wait.
constexpr uint16_t kDoneVariable = 255;

// The done mark is set before the long wait, so a test sees it while the script is still alive and
// its state can be read. In a scenario with a jump, each branch needs its own call; otherwise the
// first branch would run on into the second.
ScenarioWriter& Finish(ScenarioWriter& w) {
  w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
  return w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
}

class SorbeInterpreterTest : public SorbeAppFixture {
 protected:
  SorbeInterpreterTest() { real_script_ = true; }

  // The assertion ends this helper alone, so the test goes on if the write fails. The file must be
  // there before the first idle step, which is when START is loaded.
  void WriteScenario(const std::string& name, const ScenarioWriter& w) {
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / (name + ".ISF"), w.Build()));
  }
  // Starts the frame over START and idles (17 ms a call) until `until`
  // holds, at most `calls` times; `before` runs once the frame is made.
  CScriptContext& Run(const ScenarioWriter& start, const std::function<void(CScriptContext&)>& before = {},
                      int calls = 400) {
    WriteScenario("START", start);
    // Each run starts from the fixture's own setup file, not the one the
    // run before wrote.
    WriteSetup(fixtures::SorbeSetupText(game_kind_));
    TestSorbeApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    CScriptContext& s = Script();
    // At this point the frame and the script exist but START has not been loaded, since that
    // happens in the first idle step. Whatever `before` sets is therefore in place for the first
    // instruction.
    if (before) before(s);
    // The result is dropped, so a scenario that does not get to its mark shows up in the caller's
    // checks. The reference returned belongs to this run's application, and a test that runs again
    // must take the new one.
    IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }, calls);
    return s;
  }
  CScriptContext& Script() {
    auto* s = dynamic_cast<CScriptContext*>(app_->window->script());
    EXPECT_NE(s, nullptr);
    return *s;
  }
  // The condition is tested before each step, so a true one stops the loop without another step or
  // any more time on the clock. Running out of calls is no failure in itself; it is answered with
  // the last test of the condition.
  bool IdleUntil(const std::function<bool()>& done, int calls = 400, uint32_t ms = 17) {
    for (int i = 0; i < calls; ++i) {
      if (done()) return true;
      app_->OnIdle(0);
      platform_->clock().Sleep(ms);
    }
    return done();
  }
  engine::testing::FakeSoundManager& Sound() { return app_->fakes->fakes.sound->fake_manager(); }
  CChildWindowStandIn& Child(int32_t i) { return *static_cast<CChildWindowStandIn*>(app_->window->child(i)); }
};

// --- Opcode 55 ----------------------------------------------------------------------

// What the options act on, by name.
std::map<std::string, int32_t> Observed(engine::EngineContext& ctx, CMainWnd& w, CScriptContext& s) {
  // The state is flattened into named numbers so that two runs can be compared entry by entry. The
  // three mode permissions share one number: with the first and the last allowed it is 4 + 1 = 5.
  // A missing window gives -1.
  const engine::EngineSettings& e = ctx.settings;
  return {
      {"scheme", e.m_messageModeScheme},        {"text modes", e.m_textModeAllowed * 4 + e.m_voiceModeAllowed * 2 + e.m_textVoiceModeAllowed},
      {"text shown", e.m_textShown},            {"voice on", e.m_voiceOn},
      {"speed", e.m_speedAdjustable},           {"voice controls", e.m_voiceControlsEnabled},
      {"effect controls", e.m_effectControlsEnabled}, {"music controls", e.m_musicControlsEnabled},
      {"voice test", e.m_voiceTestEnabled},     {"effect test", e.m_effectTestEnabled},
      {"skipping", s.m_skipping},               {"spare", e.m_spareSwitch},
      {"click cancels", e.m_clickCancelsSkip},  {"auto", s.m_autoMode},
      {"children", w.GetChildWindowsState()},   {"read skip", s.GetReadSkipFlags()},
      {"right click", s.IsRightClickEnabled()}, {"sheet", s.IsPropertySheetEnabled()},
      {"scripted load", e.m_scriptedLoadSave},  {"text log", ctx.app.m_textLogEnabled},
      {"popup value", w.child(0) ? static_cast<CChildWindowStandIn*>(w.child(0))->value : -1},
      {"settings right click", e.m_rightClickEnabled}, {"line to title", ctx.app.m_lineToSaveTitle},
      {"frame variant", e.m_frameImageVariant},
  };
}

// The names in `acts_on` must be keys of Observed. `inside` has to differ from the state at the
// start, or the option could not be seen to act; that is why switches which begin as on, such as
// 10, 13 and 16, are tested with 0.
struct OptionCase {
  uint8_t option;
  uint8_t inside;
  int above;  // -1: the option has no limit
  std::vector<std::string> acts_on;  // empty: it changes nothing
};

TEST_F(SorbeInterpreterTest, EveryOptionActsInsideItsLimitAndNotAboveIt) {
  const std::vector<OptionCase> cases = {
      {0, 1, 3, {"scheme", "text modes", "text shown", "voice on"}},
      {1, 1, 3, {"text shown", "voice on"}},
      {2, 1, 2, {"speed"}},
      {3, 1, 2, {"voice controls", "voice test"}},
      {4, 1, 2, {"effect controls", "effect test"}},
      {5, 1, 2, {"music controls"}},
      {6, 1, 2, {"voice test"}},
      {7, 1, 2, {"effect test"}},
      {8, 2, 3, {"skipping"}},
      {9, 1, 2, {"spare"}},
      {10, 0, 2, {"click cancels"}},
      {11, 1, 2, {}},
      {12, 1, 2, {"auto"}},
      {13, 0, 2, {"children"}},
      {14, 3, 4, {"read skip"}},
      // Right click is enabled from the start; value 0 leaves it so.
      {15, 0, 2, {}},
      {16, 0, 2, {"sheet"}},
      {17, 1, -1, {}},
      {18, 1, -1, {}},
      {19, 0, 2, {"text log"}},
      {20, 7, -1, {"popup value"}},
      {21, 0, -1, {"settings right click"}},
      {22, 1, -1, {"line to title"}},
      {23, 3, -1, {"frame variant"}},
  };
  // A text window the script shows, so that hiding the windows is seen.
  auto show_child = [this](CScriptContext&) {
    Child(1).script_shown = true;
    Child(1).visible = true;
  };
  ScenarioWriter nothing;
  Finish(nothing);
  Run(nothing, show_child);
  // The baseline comes from a scenario that does nothing but finish, run through the same steps
  // and with the same window shown. What differs later is then the work of the option alone.
  const auto baseline = Observed(*ctx_, *app_->window, Script());
  app_->ExitInstance();
  for (const OptionCase& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.option));
    for (int value : {static_cast<int>(c.inside), c.above}) {
      // A limit of -1 leaves the option with a single run, the one with its accepted value.
      if (value < 0) continue;
      ScenarioWriter w;
      w.Op(kOpSystemSetting, Operands().U8(c.option).U8(static_cast<uint32_t>(value)));
      Finish(w);
      CScriptContext& s = Run(w, show_child);
      // The mark must be there in both runs. A value above the limit is ignored and the scenario
      // goes on behind it.
      ASSERT_EQ(s.m_variables->Get(kDoneVariable), 1);
      const auto now = Observed(*ctx_, *app_->window, s);
      for (const auto& [name, v] : now) {
        // Each observed value is checked, not just the expected ones. Option 2 with value 1 may
        // change "speed" and nothing else; with value 2 it may not change even that.
        const bool may_change = value == c.inside && std::count(c.acts_on.begin(), c.acts_on.end(), name);
        if (!may_change) EXPECT_EQ(v, baseline.at(name)) << name << " with value " << value;
      }
      // One changed entry is enough. An option such as 0 names four, and some of them may already
      // have the value it gives them.
      if (value == c.inside && !c.acts_on.empty())
        EXPECT_TRUE(std::any_of(c.acts_on.begin(), c.acts_on.end(),
                                [&](const std::string& n) { return now.at(n) != baseline.at(n); }))
            << "the option acted";
      app_->ExitInstance();
    }
  }
}

TEST_F(SorbeInterpreterTest, SkipOptionStopsTheVoiceOnlyForValueZero) {
  struct Case {
    uint8_t value;
    bool skipping;
    bool voice_stopped;
  };
  // Value 0 starts the skipping and stops the voice, 1 does neither, and 2 starts the skipping but
  // lets the voice go on.
  for (const Case& c : {Case{0, true, true}, Case{1, false, false}, Case{2, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.value));
    ScenarioWriter w;
    w.Op(kOpSystemSetting, Operands().U8(8).U8(c.value));
    Finish(w);
    // The voice has to be playing before the scenario starts, because the option runs in its first
    // instructions.
    CScriptContext& s = Run(w, [this](CScriptContext&) { Sound().playing[32] = true; });
    EXPECT_EQ(s.IsSkipping(true), c.skipping);
    const std::vector<int>& stopped = Sound().stopped;
    // The fake lists channel 32 as 32 * 2 = 64. Counting the entries also catches a voice that is
    // stopped twice.
    EXPECT_EQ(std::count(stopped.begin(), stopped.end(), 32 * 2), c.voice_stopped ? 1 : 0);
    app_->ExitInstance();
  }
}

TEST_F(SorbeInterpreterTest, OptionThirteenShowsAndHidesEveryChildWindowAndTwentyReachesAllFive) {
  ScenarioWriter w;
  w.Op(kOpSystemSetting, Operands().U8(13).U8(0));
  w.Op(kOpSetVariable, Operands().U16(1).Val(1));
  // The pause between hiding and showing gives the test a moment to look. Variable 1 marks its
  // beginning, and 100 ms are several idle steps of 17 ms. Without the wait both options could run
  // in one step, and the hidden state would not be seen.
  w.Op(kOpStartTimer, Operands().Val(100)).Op(kOpWaitTimer);
  w.Op(kOpSystemSetting, Operands().U8(13).U8(1));
  w.Op(kOpSystemSetting, Operands().U8(20).U8(9));
  Finish(w);
  WriteScenario("START", w);
  ASSERT_EQ(MakeApp().InitInstance(), 1);
  CScriptContext& s = Script();
  // The windows are made visible before the first idle step. Otherwise they might have been hidden
  // all along, and the first check would prove nothing.
  for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) Child(i).visible = true;
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(1) == 1; }));
  for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) EXPECT_FALSE(Child(i).visible) << "hidden " << i;
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }));
  for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) EXPECT_TRUE(Child(i).visible) << "shown " << i;
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Child(i).value, 9) << "text window " << i;
}

TEST_F(SorbeInterpreterTest, OptionOfTenBytesStopsWithItsMessage) {
  ScenarioWriter w;
  // The six raw bytes make the instruction longer than an option with its two operands. The option
  // itself is an accepted one, which would turn auto mode on, so auto mode still being off shows
  // that the instruction was stopped before its handler.
  w.Op(kOpSystemSetting, Operands().U8(12).U8(1).Raw({0, 0, 0, 0, 0, 0}));
  Finish(w);
  WriteScenario("START", w);
  ASSERT_EQ(MakeApp().InitInstance(), 1);
  CScriptContext& s = Script();
  // The result is not needed, since the next line checks the same thing. Twenty steps are enough
  // because the script stops at its first instruction.
  IdleUntil([&s] { return s.HasEnded(); }, 20);
  EXPECT_TRUE(s.HasEnded());
  EXPECT_FALSE(s.IsAutoMode()) << "its handler did not run";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{engine::Sjis("このシナリオは実行できません。")});
}

// --- Opcodes 58 and 75 -----------------------------------------------------------

TEST_F(SorbeInterpreterTest, JumpOnSystemStateQueriesEightToFifteen) {
  struct Case {
    uint8_t query, value;
    bool jumps;
  };
  // Not skipping, sound and sequencer there, in a window, no auto mode, a
  // text window shown, read-skip bits 0, right click as made (enabled).
  const std::vector<Case> cases = {
      {8, 0, false},  {8, 1, true},   {9, 0, true},   {9, 1, false},  {10, 0, true},  {10, 1, false},
      {11, 0, true},  {11, 1, false}, {12, 0, false}, {12, 1, true},  {13, 1, true},  {13, 0, false},
      {14, 0, true},  {14, 1, false}, {15, 0, false}, {15, 1, true},  {16, 0, false}, {16, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("query " + std::to_string(c.query) + " value " + std::to_string(c.value));
    ScenarioWriter w;
    const int target = w.NewLabel();
    // Variable 1 tells which way was taken: 1 when the script runs on behind the jump, 2 when it
    // lands on the label. Query 12 with value 1 jumps, as a text window is shown, and gives 2.
    // Query 16 jumps for neither value.
    w.Op(kOpJumpIfState, Operands().U8(c.query).U8(c.value).Label(target));
    w.Op(kOpSetVariable, Operands().U16(1).Val(1));
    Finish(w);
    w.Bind(target);
    w.Op(kOpSetVariable, Operands().U16(1).Val(2));
    Finish(w);
    // The window has to be shown before the first step, as the jump is the first instruction and
    // query 12 asks about it.
    CScriptContext& s = Run(w, [this](CScriptContext&) {
      Child(0).script_shown = true;
      Child(0).visible = true;
    });
    EXPECT_EQ(s.m_variables->Get(1), c.jumps ? 2 : 1);
    app_->ExitInstance();
  }
}

// Op 55 option 15 enables right click whatever its value, and op 58 query
// 15 reads the frame's one right-click byte.
TEST_F(SorbeInterpreterTest, OptionFifteenEnablesRightClickWhateverTheValueAndQueryFifteenReadsIt) {
  struct Case {
    int option_value;  // -1: no op 55
    bool enabled;
  };
  for (const Case& c : {Case{-1, false}, Case{0, true}, Case{1, true}}) {
    SCOPED_TRACE(c.option_value);
    ScenarioWriter w;
    const int target = w.NewLabel();
    // The case of -1 leaves the option out and proves that the byte really starts as off. Without
    // it, a right click that was enabled all along would make the other two cases pass.
    if (c.option_value >= 0) w.Op(kOpSystemSetting, Operands().U8(15).U8(static_cast<uint32_t>(c.option_value)));
    w.Op(kOpJumpIfState, Operands().U8(15).U8(1).Label(target));
    w.Op(kOpSetVariable, Operands().U16(1).Val(1));
    Finish(w);
    w.Bind(target);
    w.Op(kOpSetVariable, Operands().U16(1).Val(2));
    Finish(w);
    // The byte off before the scenario runs.
    CScriptContext& s = Run(w, [this](CScriptContext&) { app_->window->m_backlogAllowed = 0; });
    EXPECT_EQ(app_->window->IsRightClickEnabled(), c.enabled);
    // The frame and the script must give the same answer, and the jump in the scenario makes a
    // third reading of the same byte.
    EXPECT_EQ(s.IsRightClickEnabled(), c.enabled);
    EXPECT_EQ(s.m_variables->Get(1), c.enabled ? 2 : 1);
    app_->ExitInstance();
  }
}

TEST_F(SorbeInterpreterTest, StateIntoAVariableAnswersSorbesQueriesAndLeavesTheOthers) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(4).Val(5));  // channel 5, looping
  // Query 4 uses its variable both ways. It takes the channel number 5 from variable 4 and puts
  // the answer, 1, in its place.
  w.Op(kOpGetState, Operands().U16(4).U8(4));
  w.Op(kOpGetState, Operands().U16(1).U8(0));
  w.Op(kOpGetState, Operands().U16(2).U8(5));
  w.Op(kOpGetState, Operands().U16(3).U8(10));
  w.Op(kOpSetVariable, Operands().U16(6).Val(4321));
  // The value goes out through one instruction and comes back through another: 4321 from variable
  // 6 into the text window, then into variable 7. The check on the window itself rules out that it
  // was kept elsewhere.
  w.Op(kOpSetSystemValue, Operands().U16(6).U8(20));
  w.Op(kOpGetState, Operands().U16(7).U8(20));
  for (uint16_t q : {9, 11, 12}) {
    // The 77 goes into variables 19, 21 and 22 before queries 9, 11 and 12. No answer is expected
    // from these queries, so the 77 must still be there; a query that wrote 0 would be noticed.
    w.Op(kOpSetVariable, Operands().U16(q + 10).Val(77));
    w.Op(kOpGetState, Operands().U16(q + 10).U8(q));
  }
  Finish(w);
  // The channel's state and the key are set before the first step, because the queries run as soon
  // as START does.
  CScriptContext& s = Run(w, [this](CScriptContext& s) {
    s.SetChannelState(5, 2);
    ctx_->keyboard->SetDown(plat::kVkControl, true);
  });
  EXPECT_EQ(s.m_variables->Get(4), 1) << "query 4: channel 5 loops";
  EXPECT_EQ(s.m_variables->Get(1), 1) << "query 0: the op 241 time has passed";
  EXPECT_EQ(s.m_variables->Get(2), 1) << "query 5: no voice";
  EXPECT_EQ(s.m_variables->Get(3), 1) << "query 10: Ctrl held";
  EXPECT_EQ(s.m_variables->Get(7), 4321) << "query 20: text window 0's value";
  EXPECT_EQ(Child(0).ScriptValue(), 4321u);
  for (int q : {9, 11, 12}) EXPECT_EQ(s.m_variables->Get(q + 10), 77) << "query " << q;
}

// --- Read marks, read skip -----------------------------------------------------------

TEST_F(SorbeInterpreterTest, ThePendingReadMarkIsCommittedAndReadSkipKeepsOnlyItsSkipBit) {
  struct Case {
    uint8_t bits;
    int32_t want;
  };
  // Of the two bits just the one of value 2 survives: 3 becomes 2, 2 stays, and 1 becomes 0.
  for (const Case& c : {Case{3, 2}, Case{2, 2}, Case{1, 0}, Case{0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    ScenarioWriter w;
    // The mark is only noted here. The next instruction puts it into the read marks, after which
    // 42 tests as read and nothing is pending.
    w.Op(kOpNoteReadMark, Operands().I32(42));
    w.Op(kOpStoreReadMark);
    w.Op(kOpSystemSetting, Operands().U8(14).U8(c.bits));
    // The 55 is none of the possible answers, so a variable left unwritten would be noticed.
    w.Op(kOpSetVariable, Operands().U16(1).Val(55));
    w.Op(kOpReadSkipState, Operands().U16(1).Val(123));
    Finish(w);
    CScriptContext& s = Run(w);
    EXPECT_TRUE(s.m_readMarks->Test(42));
    EXPECT_EQ(s.m_markPending, 0);
    EXPECT_EQ(s.m_variables->Get(1), c.want);
    // The script's own flags must show the reduced value too, not just the variable. For bits 3
    // both are 2.
    EXPECT_EQ(s.GetReadSkipFlags(), c.want);
    app_->ExitInstance();
  }
}

// --- Waits, codes, start -------------------------------------------------------------

TEST_F(SorbeInterpreterTest, TimedWaitEndsAtItsTimeNotBefore) {
  ScenarioWriter w;
  w.Op(kOpStartTimer, Operands().Val(500)).Op(kOpWaitTimer);
  Finish(w);
  WriteScenario("START", w);
  ASSERT_EQ(MakeApp().InitInstance(), 1);
  CScriptContext& s = Script();
  // The end of the wait is known once the script has entered it, so the test goes that far before
  // reading m_waitUntil.
  ASSERT_TRUE(IdleUntil([&s] { return s.GetWaitState() == kOpWaitTimer; }));
  const uint32_t until = s.m_waitUntil;
  // This stops one step short of the end. If the wait ends at 1000, the clock is at 993 or a
  // little later but below 1000 when the loop leaves, and no idle step has run at or after 1000.
  // The first half of the condition ends the loop early if the script wakes too soon, which the
  // next check then reports.
  ASSERT_TRUE(IdleUntil([&] { return s.m_variables->Get(kDoneVariable) == 1 || platform_->clock().Now() + 7 >= until; },
                        400, 7));
  EXPECT_EQ(s.m_variables->Get(kDoneVariable), 0) << "still waiting just before its time";
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }, 400, 7));
  EXPECT_GE(platform_->clock().Now(), until);
}

TEST_F(SorbeInterpreterTest, WaitForeverStaysPendingUntilALoad) {
  ScenarioWriter w;
  w.Op(kOpWaitForever);
  // The finish behind the endless wait is there to be missed. If the wait let the script through,
  // the done mark would become 1.
  Finish(w);
  ScenarioWriter next;
  next.Op(kOpSetVariable, Operands().U16(1).Val(8));
  Finish(next);
  WriteScenario("NEXT", next);
  WriteScenario("START", w);
  ASSERT_EQ(MakeApp().InitInstance(), 1);
  CScriptContext& s = Script();
  // The condition is never true, so all 60 steps run and the clock advances by a full minute.
  IdleUntil([] { return false; }, 60, 1000);
  EXPECT_EQ(s.GetWaitState(), kOpWaitForever);
  EXPECT_EQ(s.m_variables->Get(kDoneVariable), 0);
  // Starting another scenario is what ends the wait. Variable 1 is set by NEXT alone, so its 8
  // proves that the new scenario ran and that the old one was not resumed.
  ASSERT_TRUE(s.StartScenario("NEXT"));
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }));
  EXPECT_EQ(s.m_variables->Get(1), 8);
}

TEST_F(SorbeInterpreterTest, CodesSorbeLacksAreSkippedByTheirLength) {
  ScenarioWriter w;
  // Both codes are absent from the table and have operands of different lengths. The instruction
  // behind them is read correctly only if each is passed over by its exact length; otherwise
  // variable 1 would not become 5.
  w.Op(26, Operands().U8(65).U16(66).Val(3));
  w.Op(239, Operands().U8(1).Val(0).Val(0));
  w.Op(kOpSetVariable, Operands().U16(1).Val(5));
  Finish(w);
  CScriptContext& s = Run(w);
  EXPECT_EQ(s.m_variables->Get(1), 5);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SorbeInterpreterTest, TheFirstIdleStepLoadsStart) {
  ScenarioWriter w;
  Finish(w);
  WriteScenario("START", w);
  ASSERT_EQ(MakeApp().InitInstance(), 1);
  CScriptContext& s = Script();
  // After InitInstance the script is merely marked as waiting for its start. One single idle call
  // then has to load the scenario and run it as far as the done mark.
  EXPECT_EQ(s.GetWaitState(), engine::kStateStartPending);
  app_->OnIdle(0);
  EXPECT_STREQ(s.m_scenarioName, "START");
  EXPECT_EQ(s.m_variables->Get(kDoneVariable), 1) << "its first instruction ran in the same idle call";
}

TEST_F(SorbeInterpreterTest, TextSpeedBytesAreOnePerTextWindow) {
  ScenarioWriter w;
  Finish(w);
  CScriptContext& s = Run(w);
  for (int32_t n = 0; n < 5; ++n) EXPECT_TRUE(s.UsesUserTextSpeed(n)) << n;
  // Numbers outside 0 to 4 answer false and do not reach beyond the five bytes. Both ends are
  // tried, -1 and 5.
  for (int32_t n : {-1, 5, 6}) EXPECT_FALSE(s.UsesUserTextSpeed(n)) << n;
  s.SetUsesUserTextSpeed(2, 0);
  // Switching off window 2 must leave its neighbour 3 as it was, which shows that each window has
  // its own byte.
  EXPECT_FALSE(s.UsesUserTextSpeed(2));
  EXPECT_TRUE(s.UsesUserTextSpeed(3));
}

// --- The table ----------------------------------------------------------------------

TEST(SorbeOpcodeTableTest, HoldsItsHundredAndFortySixCodes) {
  const std::vector<int> codes = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  16,  17,  18,  19,  20,  21,  22,  23,  24,  32,
      33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  48,  49,  50,  51,  52,  53,  54,
      55,  56,  57,  58,  59,  60,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  80,  81,
      82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  96,  97,  98,  99,  100, 101, 102, 103, 104,
      105, 112, 113, 114, 115, 116, 117, 118, 119, 121, 122, 123, 124, 125, 126, 128, 129, 130, 131, 132, 133,
      134, 135, 144, 145, 146, 159, 160, 161, 162, 163, 164, 166, 167, 190, 191, 215, 218, 224, 225, 226, 227,
      228, 229, 230, 231, 232, 233, 240, 241, 242, 243, 244, 245, 247, 248, 249, 250, 251, 252, 253, 255};
  // This guards the list written out above, not the table. A code lost or doubled while editing
  // would otherwise show up as a confusing difference further down.
  ASSERT_EQ(codes.size(), 146u);
  const engine::OpcodeTable& t = SorbeOpcodeTable();
  // Code 0 ends the script in the step itself: the table holds the others.
  EXPECT_EQ(t.Count(), 145);
  // Both directions are checked: a listed code must have a handler and an unlisted one must have
  // none. The counter is an int because a byte could not reach 256 and the loop would not end.
  for (int c = 1; c < 256; ++c)
    EXPECT_EQ(t[static_cast<uint8_t>(c)].handler != nullptr, std::count(codes.begin(), codes.end(), c) == 1) << c;
  // The shared handlers where SORBE runs KOLVEN's command.
  const engine::OpcodeTable& k = engine::KolvenOpcodeTable();
  // The handlers themselves are compared, so these codes must use the same function in both
  // tables, not just behave alike.
  for (int c : {58, 73, 76, 164, 242, 255}) EXPECT_EQ(t[static_cast<uint8_t>(c)].handler, k[static_cast<uint8_t>(c)].handler) << c;
}

// --- The held skip keys -----------------------------------------------------------------

TEST(SorbeSkipAnswersTest, HeldKeysChangeNoAnswerOfSorbesButKolvensStill) {
  struct Answers {
    bool skipping, can_skip;
    uint8_t bits;
    bool operator==(const Answers&) const = default;
  };
  // A script core alone, without a frame, is enough for these questions. The flags start at 1 so
  // that a change by the held keys can be told from the value that was set.
  auto answers = [](bool held_keys_skip, bool ctrl, bool shift) {
    engine::ScriptCoreSetup setup;
    setup.held_keys_skip = held_keys_skip;
    engine::ScriptCore s(nullptr, setup);
    s.SetReadSkipFlags(1);
    s.m_ctrlHeldSkip = ctrl;
    s.m_shiftHeldSkip = shift;
    return Answers{s.IsSkipping(false), s.CanSkipMessage(false), s.GetReadSkipFlags()};
  };
  // With the setting off, neither held key changes an answer, and the flags stay at the 1 they
  // were given.
  const Answers none{false, false, 1};
  EXPECT_EQ(answers(false, true, false), none);
  EXPECT_EQ(answers(false, false, true), none);
  // With the setting on, the two keys act differently. Ctrl makes the script skip and leaves the
  // flags alone. Shift allows the message to be skipped and adds the bit of value 2, so 1 becomes
  // 3.
  EXPECT_EQ(answers(true, true, false), (Answers{true, false, 1}));
  EXPECT_EQ(answers(true, false, true), (Answers{false, true, 3}));
}

}  // namespace
}  // namespace sorbe::testing
