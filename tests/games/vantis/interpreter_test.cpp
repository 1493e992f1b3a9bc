// VANTIS's interpreter on SORBE's frame with VANTIS's context over small
// scenarios: its table, the expression, the window anchors, the system
// options and the jumps on engine state, the popup menu's sub-scenario and
// the hold while the sequencer fades, and the colour fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/engine_settings.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/vantis/script/opcode_table.h"
#include "games/vantis/script/vantis_cipher.h"
#include "graphics/surface.h"
#include "script/sound_rules.h"
#include "vantis_script_fixture.h"

namespace vantis::testing {
namespace {

constexpr uint8_t kOpOpenWindow = 41, kOpShowWindow = 46, kOpSetAnchor = 47, kOpSystemSetting = 55,
                  kOpJumpIfState = 58, kOpCalc = 68, kOpColorFade = 85;

using InterpreterTest = VantisScriptTest;

// --- The table ------------------------------------------------------------------------

TEST(VantisTable, HoldsTheCodesOfVantisFromTheirOrigins) {
  // The set drops duplicates, so the size check below catches a code typed twice as well as one
  // left out. Code 0 is among the 143.
  const std::set<int> codes = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  16,  17,  18,  19,  20,  21,  22,  23,  24,
      32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,
      52,  53,  54,  55,  56,  57,  58,  59,  60,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,
      75,  76,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  96,  97,  98,  99,
      100, 101, 102, 103, 104, 105, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125,
      126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 190, 191, 208, 209, 210, 211, 212, 215, 218, 224,
      225, 226, 227, 228, 229, 230, 231, 232, 233, 240, 241, 242, 243, 244, 245, 247, 248, 249, 250, 251,
      252, 253, 255};
  ASSERT_EQ(codes.size(), 143u);
  const engine::OpcodeTable& t = VantisOpcodeTable();
  // Code 0 ends the script in the step itself; every other code of the
  // list has its handler.
  for (int c = 1; c < 256; ++c)
    EXPECT_EQ(t[static_cast<uint8_t>(c)].handler != nullptr, codes.count(c) == 1) << "code " << c;
  EXPECT_EQ(t[0].handler, nullptr);
  // The 143 codes less code 0, which belongs to the list but has no handler.
  EXPECT_EQ(t.Count(), 142);
  const engine::OpcodeTable& kolven = engine::KolvenOpcodeTable();
  // Handlers are compared by address: these entries must be the very functions of the other table,
  // so a copy that behaves alike would fail.
  for (uint8_t c : {9, 68, 73, 119, 120, 127, 132, 208, 209, 210, 211, 212, 242, 255})
    EXPECT_EQ(t[c].handler, kolven[c].handler) << "KOLVEN's " << int(c);
  const engine::OpcodeTable& sorbe = sorbe::SorbeOpcodeTable();
  for (uint8_t c : {45, 56, 57, 72, 74, 75, 76, 114, 115, 116, 117, 124, 229})
    EXPECT_EQ(t[c].handler, sorbe[c].handler) << "SORBE's " << int(c);
  for (uint8_t c : {41, 46, 47, 55, 58, 85, 112, 113, 122, 240})
    EXPECT_NE(t[c].handler, sorbe[c].handler) << "VANTIS's own " << int(c);
  // Code 122 is in the list above as well, so its handler must differ from both SORBE's and
  // KOLVEN's.
  EXPECT_NE(t[122].handler, kolven[122].handler);
  // The voice entries in their VANTIS form; the effect without the test of
  // a message that may be skipped; KOLVEN's keep theirs.
  EXPECT_EQ(t[119].arg, engine::sound_rules::kVoiceWithoutCtrlSkip);
  EXPECT_EQ(t[120].arg, engine::sound_rules::kVoiceLoadShowsFailure);
  // Codes 119 and 120 share KOLVEN's handlers, as 117 shares SORBE's, so the argument alone tells
  // the forms apart. A change to one table's argument must not reach the other's.
  EXPECT_EQ(kolven[119].arg, 0);
  EXPECT_EQ(kolven[120].arg, 0);
  EXPECT_EQ(t[117].arg, 0);
  EXPECT_NE(sorbe[117].arg, 0);
}

TEST_F(InterpreterTest, CodesVantisLacksAreSkippedByTheirLength) {
  ScenarioWriter w;
  // None of these four codes is in the table, and their operands differ in shape: a value, a byte
  // and a name, 32 bits, a byte and 16 bits. A length taken wrongly would leave the reader inside
  // the operands, and the two instructions that follow would not give 5 and 10.
  w.Op(144, Operands().Val(3));
  w.Op(159, Operands().U8(1).Name("X"));
  w.Op(163, Operands().I32(42));
  w.Op(166, Operands().U8(0).U16(7));
  w.Op(kOpSetVariable, Operands().U16(1).Val(5));
  // The operands are the target variable, then pairs of an operator byte and a value, closed by
  // 0xFF. Operator 0 adds, so variable 2 becomes 4 + 6 = 10.
  w.Op(kOpCalc, Operands().U16(2).U8(0).Val(4).U8(0).Val(6).U8(0xFF));
  Finish(w);
  CScriptContext& s = Run(w);
  EXPECT_EQ(s.m_variables->Get(kDoneVariable), 1);
  EXPECT_EQ(s.m_variables->Get(1), 5);
  EXPECT_EQ(s.m_variables->Get(2), 10);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(InterpreterTest, AScenarioEncipheredWithVantisTablesRuns) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(1).Val(77));
  Finish(w);
  fixtures::ScenarioOptions o;
  o.encipher = true;
  o.cipher = &VantisCipher();
  // The cipher options go in with the file, so the test writes and starts the scenario itself
  // instead of calling Run. A wrong table would garble the instructions, and variable 1 would not
  // reach 77.
  WriteScenario("START", w, o);
  CScriptContext& s = Start();
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }));
  EXPECT_EQ(s.m_variables->Get(1), 77);
  EXPECT_TRUE(BoxTexts().empty());
}

// --- Op 68 ----------------------------------------------------------------------------

TEST_F(InterpreterTest, ExpressionMultipliesBeforeItAddsAndWraps) {
  struct Case {
    std::vector<std::pair<uint8_t, int32_t>> pairs;  // a variable for x >= 1000: variable x - 1000
    int32_t want;
  };
  // Variable 10 holds INT_MIN: (-2^28) x 8.
  const std::vector<Case> cases = {
      {{{0, 2}, {0, 3}, {2, 4}}, 14},
      {{{0, 10}, {1, 4}, {2, 2}}, 2},
      {{{0, 7}, {3, 0}}, 0},
      {{{0, 7}, {4, 0}}, 0},
      {{{0, 1010}, {3, -1}}, INT32_MIN},
      {{{0, 1010}, {4, -1}}, 0},
      {{{0, -7}, {4, 3}}, -1},
      {{{0, 1010}, {1, 1}}, INT32_MAX},
  };
  ScenarioWriter w;
  // The result is INT_MIN whether the sign is applied before or after the product, because 2^31
  // wrapped to 32 bits is its own negative. This instruction must come first, as later ones read
  // variable 10.
  w.Op(kOpCalc, Operands().U16(10).U8(1).Val(1 << 28).U8(2).Val(8).U8(0xFF));
  for (size_t i = 0; i < cases.size(); ++i) {
    Operands o;
    // Case i writes variable 20 + i, so the eight results land in 20 to 27 and leave variable 10
    // untouched.
    o.U16(static_cast<uint32_t>(20 + i));
    for (const auto& [op, x] : cases[i].pairs) {
      o.U8(op);
      // 1010 stands for variable 10. A plain number of 1000 or more therefore cannot be used in a
      // case.
      if (x >= 1000)
        o.Var(x - 1000);
      else
        o.Val(x);
    }
    o.U8(0xFF);
    w.Op(kOpCalc, o);
  }
  Finish(w);
  CScriptContext& s = Run(w);
  // Three cases start from this value, so a wrong one stops the test here instead of showing up as
  // three misleading failures.
  ASSERT_EQ(s.m_variables->Get(10), INT32_MIN);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(s.m_variables->Get(static_cast<int32_t>(20 + i)), cases[i].want) << i;
}

// --- The anchors ------------------------------------------------------------------------

void Place(CChildWindowStandIn& w, int32_t x, int32_t y) { w.rect = plat::Rect{x, y, x + 100, y + 50}; }

TEST_F(InterpreterTest, AnchorsPlaceTheWindowsTheScriptOpensAndShows) {
  ScenarioWriter w;
  w.Op(kOpSetAnchor, Operands().U8(5).U8(1));    // the item window: not the script's
  w.Op(kOpSetAnchor, Operands().U8(2).U8(5));    // anchor 5: none such
  w.Op(kOpSetAnchor, Operands().U8(3).U8(1));
  w.Op(kOpSetAnchor, Operands().U8(4).U8(0xFF));  // -1: none
  // Window 2 was refused its anchor above, so showing it must leave it where it stands.
  w.Op(kOpShowWindow, Operands().Val(2));
  w.Op(kOpOpenWindow, Operands().U8(3));
  w.Op(kOpShowWindow, Operands().Val(4));
  Finish(w);
  CScriptContext& s = Run(w, [this](CScriptContext&) {
    // The windows get distinct places, so a position tells whose it is: window 1 is at 10, 20 and
    // window 3 starts at 30, 60.
    for (int32_t i = 0; i < 6; ++i) Place(Child(i), 10 * i, 20 * i);
  });
  ASSERT_EQ(s.m_variables->Get(kDoneVariable), 1);
  // A refused request leaves the anchor at -1 and does not stop the script, which ran on to set
  // the done variable.
  EXPECT_EQ(anchors_->Anchor(5), -1);
  EXPECT_EQ(anchors_->Anchor(2), -1);
  EXPECT_EQ(anchors_->Anchor(3), 1);
  EXPECT_EQ(anchors_->Anchor(4), -1);
  EXPECT_EQ(Child(2).rect.left, 20) << "no anchor: only shown";
  EXPECT_EQ(Child(3).rect.left, 10) << "on text window 1's place";
  EXPECT_EQ(Child(3).rect.top, 20);
  EXPECT_EQ(Child(3).rect.Width(), 100) << "its size kept";
  // The byte 0xFF was taken as -1, so window 4 has no anchor and keeps its left edge of 4 x 10.
  EXPECT_EQ(Child(4).rect.left, 40);
}

// The item window's own stand-in with a stored place apart from where it stands.
TEST(VantisAnchors, TheItemWindowGoesToItsOwnPlaceAndNothingMovesThatIsThere) {
  // The place where it stands (rect) and the stored one are separate fields, which lets the test
  // see which of the two the anchors use.
  struct Window final : sorbe::IChildWindow {
    bool HasWindow() const override { return has_window; }
    plat::Rect ScreenRect() const override { return rect; }
    plat::Point StoredPosition() const override { return stored; }
    bool IsVisible() const override { return true; }
    void SetValueByte(uint8_t) override {}
    void ClearHighlights() override {}
    void Place(const plat::Rect& r) override {
      // Counting the calls shows a needless move, which the rectangle alone would not, since it
      // would come out the same.
      rect = r;
      ++moves;
    }
    void SetShown(bool) override {}
    bool Hide() override { return true; }
    void SetPaintMode(int32_t) override {}
    int32_t PaintMode() const override { return 0; }
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    bool IsBusy() const override { return false; }
    bool IsScriptShown() const override { return true; }
    int32_t Mode() const override { return 0; }
    void LeaveMode() override {}
    void FrameStep() override {}
    bool has_window = true;
    plat::Rect rect{0, 0, 80, 40};
    plat::Point stored{};
    int moves = 0;
  };
  std::array<Window, 6> windows;
  // The anchors reach the windows through this function, which refers to the local array; the
  // array is declared first and so outlives them.
  CWindowAnchors a([&windows](int32_t i) -> sorbe::IChildWindow* { return &windows[static_cast<size_t>(i)]; });
  windows[5].stored = {300, 200};
  // Window 5 needs no anchor. It goes from 0, 0 to its own stored 300, 200, with the width of 80
  // taken from where it stood.
  a.PlaceByAnchor(5);
  EXPECT_EQ(windows[5].rect.left, 300);
  EXPECT_EQ(windows[5].rect.top, 200);
  EXPECT_EQ(windows[5].rect.Width(), 80);
  a.PlaceByAnchor(5);
  EXPECT_EQ(windows[5].moves, 1) << "already there: not moved again";
  // A text window without an anchor stays; one whose anchor window has no window too.
  windows[1].stored = {50, 60};
  a.PlaceByAnchor(0);
  EXPECT_EQ(windows[0].moves, 0);
  // An anchor that is set but whose window does not exist yet has no effect; the same call works
  // once has_window is true.
  ASSERT_TRUE(a.SetAnchor(0, 1));
  windows[1].has_window = false;
  a.PlaceByAnchor(0);
  EXPECT_EQ(windows[0].moves, 0);
  windows[1].has_window = true;
  a.PlaceByAnchor(0);
  // 50 is the stored position of window 1, whose rectangle still begins at 0: the anchor follows
  // the stored place.
  EXPECT_EQ(windows[0].rect.left, 50);
  // Window 5 cannot be given an anchor, nor can it serve as one, and -2 is below the range. -1 is
  // accepted, as it means no anchor.
  EXPECT_FALSE(a.SetAnchor(5, 0));
  EXPECT_FALSE(a.SetAnchor(0, 5));
  EXPECT_FALSE(a.SetAnchor(0, -2));
  EXPECT_TRUE(a.SetAnchor(0, -1));
}

// --- Op 55 ----------------------------------------------------------------------------

std::map<std::string, int32_t> Observed(engine::EngineContext& ctx, sorbe::CMainWnd& w, CScriptContext& s) {
  const engine::EngineSettings& e = ctx.settings;
  // A snapshot by name, so that two runs can be compared entry by entry. State that is not listed
  // here would change unnoticed, so a new option needs its entry. The three text mode flags are
  // packed into one number: with the first and last on, it is 4 + 0 + 1 = 5.
  return {
      {"scheme", e.m_messageModeScheme},
      {"text modes", e.m_textModeAllowed * 4 + e.m_voiceModeAllowed * 2 + e.m_textVoiceModeAllowed},
      {"text shown", e.m_textShown},
      {"voice on", e.m_voiceOn},
      {"speed", e.m_speedAdjustable},
      {"voice controls", e.m_voiceControlsEnabled},
      {"effect controls", e.m_effectControlsEnabled},
      {"music controls", e.m_musicControlsEnabled},
      {"voice test", e.m_voiceTestEnabled},
      {"effect test", e.m_effectTestEnabled},
      {"skipping", s.m_skipping},
      {"spare", e.m_spareSwitch},
      {"click cancels", e.m_clickCancelsSkip},
      {"auto", s.m_autoMode},
      {"children", w.GetChildWindowsState()},
      {"read skip", s.GetReadSkipFlags()},
      {"right click", s.IsRightClickEnabled()},
      {"sheet", s.IsPropertySheetEnabled()},
      {"scripted load", e.m_scriptedLoadSave},
      {"text log", ctx.app.m_textLogEnabled},
  };
}

TEST_F(InterpreterTest, EveryOptionActsUpToItsLimitAndTheInactiveOnesNever) {
  struct Case {
    uint8_t option;
    uint8_t inside;
    uint8_t above;
    // The names are keys of Observed. With the inside value, at least one of them has to change
    // and the others may; entries not named must stay as they were.
    std::vector<std::string> acts_on;  // empty: it changes nothing
  };
  // The inside value has to differ from what a plain run leaves, or the option would seem not to
  // act; for options 10, 16 and 19 that value is 0. An option with an empty list must change
  // nothing with either value.
  const std::vector<Case> cases = {
      {0, 2, 3, {"scheme", "text modes", "text shown", "voice on"}},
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
      {13, 0, 1, {}},
      {14, 1, 3, {}},
      {15, 0, 1, {}},
      {16, 0, 2, {"sheet"}},
      {17, 1, 2, {}},
      {18, 1, 2, {}},
      {19, 0, 2, {"text log"}},
  };
  // The baseline and the option runs use the same setup, so a difference between them comes from
  // the option and not from the window's state.
  auto show_child = [this](CScriptContext&) {
    Child(1).script_shown = true;
    Child(1).visible = true;
  };
  // A scenario without any option gives the values that the others are measured against.
  ScenarioWriter nothing;
  Finish(nothing);
  Run(nothing, show_child);
  const auto baseline = Observed(*ctx_, *app_->window, Script());
  for (const Case& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.option));
    for (uint8_t value : {c.inside, c.above}) {
      ScenarioWriter w;
      w.Op(kOpSystemSetting, Operands().U8(c.option).U8(value));
      Finish(w);
      CScriptContext& s = Run(w, show_child);
      // A value above the limit is passed over without stopping the script, so the done variable
      // is set in both runs.
      ASSERT_EQ(s.m_variables->Get(kDoneVariable), 1);
      const auto now = Observed(*ctx_, *app_->window, s);
      for (const auto& [name, v] : now) {
        // Only the inside value may change something. With the value above the limit this is false
        // for the whole snapshot, so even the option's own entries must equal the baseline.
        const bool may_change = value == c.inside && std::count(c.acts_on.begin(), c.acts_on.end(), name);
        if (!may_change) EXPECT_EQ(v, baseline.at(name)) << name << " with value " << int(value);
      }
      if (value == c.inside && !c.acts_on.empty())
        EXPECT_TRUE(std::any_of(c.acts_on.begin(), c.acts_on.end(),
                                [&](const std::string& n) { return now.at(n) != baseline.at(n); }))
            << "the option acted";
    }
  }
}

TEST_F(InterpreterTest, OptionOfTenBytesStopsWithItsMessage) {
  ScenarioWriter w;
  // Six zero bytes follow the option and its value, making eight operand bytes where the test
  // above writes two. Option 12 with 1 would otherwise turn auto mode on, so finding it off shows
  // that the script stopped before the option acted.
  w.Op(kOpSystemSetting, Operands().U8(12).U8(1).Raw({0, 0, 0, 0, 0, 0}));
  Finish(w);
  WriteScenario("START", w);
  CScriptContext& s = Start();
  // The result is not tested here, because the next line checks the same condition; 20 only limits
  // the wait.
  IdleUntil([&s] { return s.HasEnded(); }, 20);
  EXPECT_TRUE(s.HasEnded());
  EXPECT_FALSE(s.IsAutoMode());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{engine::Sjis("このシナリオは実行できません。")});
}

// --- Op 58 ----------------------------------------------------------------------------

TEST_F(InterpreterTest, JumpOnStateTestsTheSequencerAndNothingAboveTwelve) {
  struct Case {
    bool sequencer;
    uint8_t query, value;
    bool jumps;
  };
  // Query 10 matches 0 when the sequencer is there and 1 when it is not, so the four pairs cover
  // both answers. Query 12 still jumps, while 13 does so with neither value and 14 and 15 do not
  // with the one tried.
  const std::vector<Case> cases = {
      {true, 10, 0, true},   {true, 10, 1, false},  {false, 10, 0, false}, {false, 10, 1, true},
      {true, 9, 0, true},    {true, 12, 1, true},   {true, 13, 0, false},  {true, 13, 1, false},
      {true, 14, 0, false},  {true, 15, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sequencer " + std::to_string(c.sequencer) + " query " + std::to_string(c.query) + " value " +
                 std::to_string(c.value));
    cfg_.midi_device = c.sequencer;
    ScenarioWriter w;
    const int target = w.NewLabel();
    w.Op(kOpJumpIfState, Operands().U8(c.query).U8(c.value).Label(target));
    w.Op(kOpSetVariable, Operands().U16(1).Val(1));
    // This ends the path without a jump. Without it the script would run on into the label and
    // overwrite the 1 with 2, and both outcomes would look alike.
    Finish(w);
    w.Bind(target);
    w.Op(kOpSetVariable, Operands().U16(1).Val(2));
    Finish(w);
    CScriptContext& s = Run(w, [this](CScriptContext&) {
      Child(0).script_shown = true;
      Child(0).visible = true;
    });
    EXPECT_EQ(s.m_variables->Get(1), c.jumps ? 2 : 1);
  }
}

// --- The step -------------------------------------------------------------------------

TEST_F(InterpreterTest, TheMenusFirstScenarioRunsFromItsStartWhileATimedWaitPends) {
  ScenarioWriter start;
  // The wait lasts ten minutes and START has no ending of its own, so a done variable of 1 can
  // only come from the menu's scenario.
  start.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
  ScenarioWriter menu;
  menu.Op(kOpSetVariable, Operands().U16(4).Val(1));
  // Variables 2 and 3 are raised by 1 rather than set, so a second run of the scenario would leave
  // 2 in them. Variable 4 is written first and would stay 0 if the start were skipped.
  menu.Op(kOpCalc, Operands().U16(2).U8(0).Var(2).U8(0).Val(1).U8(0xFF));
  menu.Op(kOpCalc, Operands().U16(3).U8(0).Var(3).U8(0).Val(1).U8(0xFF));
  Finish(menu);
  WriteScenario("START", start);
  WriteScenario("PPMENU1", menu);
  CScriptContext& s = Start();
  ASSERT_TRUE(IdleUntil([&s] { return s.GetWaitState() == kOpWaitTimer; }));
  // The menu remembers where the script stands when it opens; its item 2005.
  s.RememberPopupReturn();
  // The position must be remembered before the command arrives, as it would be with a real menu.
  // The command leads to PPMENU1, which the name check below confirms.
  app_->window->OnCommand(2005);
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }));
  EXPECT_EQ(std::string(s.m_scenarioName), "PPMENU1");
  EXPECT_EQ(s.m_variables->Get(4), 1) << "its first instruction ran";
  EXPECT_EQ(s.m_variables->Get(2), 1) << "once";
  EXPECT_EQ(s.m_variables->Get(3), 1) << "once";
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(InterpreterTest, ResumingHoldsWhileTheSequencerFades) {
  // Set before the start, so that the factory has the sequencer whose fading flag is switched
  // below.
  fading_sequencer_ = true;
  ScenarioWriter w;
  w.Op(kOpStartTimer, Operands().Val(50)).Op(kOpWaitTimer);
  Finish(w);
  WriteScenario("START", w);
  CScriptContext& s = Start();
  ASSERT_TRUE(IdleUntil([&s] { return s.GetWaitState() == kOpWaitTimer; }));
  // The fade begins only once the script is in its wait, so what is tested is the resuming and not
  // the way there.
  Factory().fading->fading = true;
  EXPECT_FALSE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }, 30));
  // The script is still in the same wait: the fade holds it back without ending or losing the
  // wait.
  EXPECT_EQ(s.GetWaitState(), kOpWaitTimer);
  Factory().fading->fading = false;
  // Clearing the flag is enough to let the script finish, so the hold delays the resuming and does
  // not cancel it.
  EXPECT_TRUE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }));
}

// --- Sound names ----------------------------------------------------------------------

TEST_F(InterpreterTest, ANameWithoutExtensionIsNotLookedUpAsAWaveFileFirst) {
  // The contents differ in length, four bytes against three, so the size alone tells which of the
  // two files was opened.
  ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"DUO.WAV", fixtures::BytesOf("wave")},
                                                       {"DUO.OGG", fixtures::BytesOf("ogg")}}));
  ScenarioWriter w;
  Finish(w);
  Run(w);
  sorbe::CMainWnd& win = *app_->window;
  // No retry with another extension: the set's own lookup alone, with
  // VANTIS's default extension of the music set ("WAV").
  engine::IDataSet* bare = win.FindBgmFile("DUO", true);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetFileSize(), 4);
  // The lookup leaves the file open in the data set, so it is closed before the next lookup.
  bare->CloseFile();
  std::unique_ptr<engine::IEntryStream> stream = win.OpenBgmStreamFile("DUO");
  // Finding no stream is accepted too. What must not happen is that the bare name leads to the OGG
  // file, whose size is 3.
  EXPECT_TRUE(!stream || stream->Size() == 4);
  engine::IDataSet* wave = win.FindBgmFile("DUO.WAV", true);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->GetFileSize(), 4);
  wave->CloseFile();
  // With its extension written out the OGG file is found, so the bare name did not miss it for
  // want of the file.
  EXPECT_NE(win.OpenBgmStreamFile("DUO.OGG"), nullptr);
}

// --- Op 85 ----------------------------------------------------------------------------

uint32_t Blue(const engine::CSurface& s, int32_t x, int32_t y) { return s.ColorPlane().At32(x, y)[0]; }

TEST_F(InterpreterTest, ColourFadeFillsAtOnceOrFadesOverItsTimeAndTheMusicPlaysOn) {
  real_layers_ = true;
  struct Frame {
    uint32_t at;
    uint32_t level;
  };
  // 0 ms: filled at once (blue 40); 300 ms: from white to black.
  ScenarioWriter w;
  // The operands are the time and three colour bytes, of which Blue reads the last. The three
  // differ, so a mixed-up order would not give 40.
  w.Op(kOpColorFade, Operands().Val(0).U8(10).U8(20).U8(40));
  w.Op(kOpSetVariable, Operands().U16(1).Val(1));
  // The pause after the first fill gives the test time to paint the layer white and attach its
  // observer before the second fade begins.
  w.Op(kOpStartTimer, Operands().Val(50)).Op(kOpWaitTimer);
  w.Op(kOpColorFade, Operands().Val(300).U8(0).U8(0).U8(0));
  Finish(w);
  WriteScenario("START", w);
  CScriptContext& s = Start();
  auto* layers = dynamic_cast<sorbe::CLayerManager*>(app_->window->sorbeLayers());
  ASSERT_NE(layers, nullptr);
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(1) == 1; }));
  const int32_t visible = layers->VisibleLayer();
  EXPECT_EQ(Blue(*layers->Layer(visible), 5, 5), 40u);
  // From white the blue level falls over the full range of 255 to 0; from the 40 left by the first
  // fill, the half-way point would be hard to tell from the ends.
  layers->FillLayer(visible, 255, 255, 255);
  s.m_musicPlaying = 1;
  std::vector<Frame> frames;
  uint32_t start = 0;
  layers->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>&) {
    // The start moves along until a first frame is recorded, so time 0 is the first step that has
    // a transition picture, not the moment the instruction ran.
    if (frames.empty()) start = now;
    const engine::CSurface* p = layers->m_transitionPicture.get();
    // Every other frame writes the pixel (a checkerboard): both pixels of a pair.
    if (p) frames.push_back(Frame{now - start, std::min(Blue(*p, 100, 100), Blue(*p, 101, 100))});
  });
  ASSERT_TRUE(IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }));
  ASSERT_GE(frames.size(), 3u);
  // Gives the last frame at or before t, or the first one if none is that early. With frames at 0,
  // 140 and 160 ms, level_at(150) reads the one at 140.
  auto level_at = [&frames](uint32_t t) {
    const Frame* best = &frames.front();
    for (const Frame& f : frames)
      if (f.at <= t) best = &f;
    return best->level;
  };
  EXPECT_GE(level_at(5), 230u) << "near white at the start";
  // Half of 255 is about 128. The margin of 30 levels equals some 35 ms of this fade, which allows
  // for the spacing of the steps.
  EXPECT_NEAR(static_cast<int>(level_at(150)), 128, 30) << "half way at 150 ms";
  EXPECT_LE(level_at(300), 10u) << "black at 300 ms";
  // The last step may come up to 10 ms after the 300 ms, but the fade must not go on beyond that.
  EXPECT_LE(frames.back().at, 310u);
  // The frames above come from the transition picture; this checks that the visible layer itself
  // ends up black.
  EXPECT_EQ(Blue(*layers->Layer(visible), 5, 5), 0u);
  EXPECT_EQ(s.m_musicPlaying, 1) << "the music plays on";
  // The observer refers to frames and start, which are local to this test, so it is removed before
  // they go.
  layers->SetStepObserver(nullptr);
}

}  // namespace
}  // namespace vantis::testing
