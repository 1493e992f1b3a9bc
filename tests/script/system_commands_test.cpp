// The engine-state commands: each system setting (opcode 55) with the jump
// on engine state (58) that tests it, and the engine state read into a
// variable (75), against the stand-ins of the objects they ask.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// The number of the script variable into which both test scenarios write the way they took. It
// lies apart from variable 1, which the op 75 test uses as its target.
constexpr int32_t kWay = 99;
// The two end marks. The scenario writes one of them right before it ends, so the value left in
// kWay shows which branch ran.
constexpr int32_t kFellThrough = 1, kJumped = 2;

// What a row may change about the surroundings before the context is linked. The defaults are
// sound present, MIDI open and language 0, which the rows treat as Japanese; a row sets language 1
// for English.
struct Env {
  bool sound = true;
  bool midi = true;
  uint32_t language = 0;
};

// One run of op 55 with operands s and v. The row names give them as "s/v", so "14/3" is setting
// 14 with value 3.
struct SettingRow {
  const char* what;
  uint8_t s, v;
  // Runs on the started context but before it is linked and before any instruction executes, so it
  // can still alter the settings, the context and the Env that Link reads.
  std::function<void(EngineSettings&, CScriptContext&, Env&)> before;
  std::function<void(const EngineSettings&, CScriptContext&, StandIns&)> after;
  // The jump on engine state that holds afterwards (none when q is 255).
  uint8_t q, qv;
};

// For rows that start from the plain defaults.
auto Nothing = [](EngineSettings&, CScriptContext&, Env&) {};
// Takes the sound away through Env, because the links do not exist yet when this runs; Link turns
// the flag into a null sound pointer.
auto NoSound = [](EngineSettings&, CScriptContext&, Env& env) { env.sound = false; };

class SystemCommandsTest : public ScriptFixture {
 protected:
  // A context linked to the stand-ins, without a sound manager when asked.
  void Link(CScriptContext& s, const Env& env) {
    ScriptLinks links = stand_ins_.Links();
    if (!env.sound) links.sound = nullptr;
    stand_ins_.host.midi_open = env.midi;
    ctx_->language = env.language;
    // Comes last, so that the context is connected with the edited links and with MIDI and
    // language already in place.
    s.Connect(links);
  }
};

// The settings as a start-up with the setup file leaves them.
void Defaults(EngineSettings& e) {
  // Assigns a whole new value into the same object, so whatever an earlier row changed is gone
  // while references to the settings stay valid.
  e = EngineSettings{};
  e.m_textModeAllowed = e.m_voiceModeAllowed = e.m_textVoiceModeAllowed = 1;
  // Starting at 1 makes both outcomes visible: 2/1 has to bring m_speedAdjustable down to 0, while
  // 2/2, being above the limit, has to leave the 1 standing.
  e.m_speedAdjustable = e.m_voiceTestEnabled = e.m_effectTestEnabled = 1;
  e.m_textShown = e.m_voiceControlsEnabled = e.m_effectControlsEnabled = e.m_musicControlsEnabled = 1;
  // These two are cleared by opposite values: the rows expect 9/1 to zero m_spareSwitch and 10/0
  // to zero m_clickCancelsSkip.
  e.m_spareSwitch = e.m_clickCancelsSkip = 1;
  // The voice flag decides how 0/1 ends. With it at 1, and sound in Japanese, the result is voice
  // only; the row that clears it first ends in text only.
  e.m_voiceOn = e.m_effectsOn = e.m_musicOn = 1;
}

TEST_F(SystemCommandsTest, EachSettingAndTheJumpThatTestsIt) {
  // The rows are independent of each other, as the loop below rebuilds the shared state for each
  // one. A last pair of 255, 0 means that no jump is tried for the setting.
  const SettingRow rows[] = {
      {"0/0: every message mode allowed", 0, 0,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_textVoiceModeAllowed = 0; e.m_messageModeScheme = 2; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // The row cleared one of the three flags first, so the sum starts at 1 + 1 + 0 = 2 and
         // reaches 3 only if the command changes something.
         EXPECT_EQ(e.m_textModeAllowed + e.m_voiceModeAllowed + e.m_textVoiceModeAllowed, 3u);
         // The row put the scheme at 2 beforehand, so 0/0 has to reset it as well as the allowed
         // modes.
         EXPECT_EQ(e.m_messageModeScheme, 0);
       },
       0, 0},
      {"0/1 with sound in Japanese: voice only", 0, 1, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // Only the combined mode is ruled out; text stays allowed as a mode although it is not
         // the one now shown.
         EXPECT_EQ(e.m_textVoiceModeAllowed, 0u);
         EXPECT_EQ(e.m_textModeAllowed, 1u);
         EXPECT_EQ(e.m_textShown, 0u);
         EXPECT_EQ(e.m_voiceOn, 1u);
         // Scheme 1 belongs to 0/1, as scheme 0 does to 0/0.
         EXPECT_EQ(e.m_messageModeScheme, 1);
       },
       1, 0},
      {"0/1 in English: text only", 0, 1, [](EngineSettings&, CScriptContext&, Env& env) { env.language = 1; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // Defaults has both text and voice on, so for text only the command must keep the first
         // and clear the second. The jump 1/1 then holds instead of 1/0.
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 0u);
       },
       1, 1},
      {"0/1 without sound: text only", 0, 1, NoSound,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_voiceOn, 0u); }, 1, 1},
      {"0/1 with the voice off: text only", 0, 1,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_voiceOn = 0; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_textShown, 1u); }, 1, 1},
      {"0/2: no mode allowed", 0, 2, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // The flags are unsigned, so a sum of 0 means that each of them is 0.
         EXPECT_EQ(e.m_textModeAllowed + e.m_voiceModeAllowed + e.m_textVoiceModeAllowed, 0u);
       },
       0, 2},
      {"0/3: above the limit", 0, 3, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_textVoiceModeAllowed, 1u); }, 0, 0},
      {"1/0 with sound: voice", 1, 0, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // Voice mode hides the text that Defaults had on, and the jump 1/0 tests for just this
         // pair: text 0, voice 1.
         EXPECT_EQ(e.m_textShown, 0u);
         EXPECT_EQ(e.m_voiceOn, 1u);
       },
       1, 0},
      {"1/0 without sound: as 1/2", 1, 0, NoSound,
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // Asking for voice with no sound manager must not leave the player with neither: the text
         // stays, the voice goes off, and the state reads as 1/1.
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 0u);
       },
       1, 1},
      {"1/1: text", 1, 1, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_voiceOn, 0u); }, 1, 1},
      {"1/2: both", 1, 2, [](EngineSettings& e, CScriptContext&, Env&) { e.m_voiceOn = 0; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         EXPECT_EQ(e.m_textShown, 1u);
         // The row switched the voice off first, so this 1 has to come from the command itself.
         EXPECT_EQ(e.m_voiceOn, 1u);
       },
       1, 2},
      {"1/1 while the scheme is 2: nothing", 1, 1,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_messageModeScheme = 2; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_voiceOn, 1u); }, 1, 2},
      {"2/0: speed adjustable", 2, 0, [](EngineSettings& e, CScriptContext&, Env&) { e.m_speedAdjustable = 0; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_speedAdjustable, 1u); }, 2, 0},
      {"2/1: not", 2, 1, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_speedAdjustable, 0u); }, 2, 1},
      {"2/2: above the limit, nothing changes", 2, 2, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_speedAdjustable, 1u); }, 2, 0},
      {"3/0 with sound", 3, 0,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_voiceControlsEnabled = e.m_voiceTestEnabled = 0; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // Setting 3 moves the controls and the test button together. Both were cleared by the
         // row, so both must be switched back on.
         EXPECT_EQ(e.m_voiceControlsEnabled, 1u);
         EXPECT_EQ(e.m_voiceTestEnabled, 1u);
       },
       3, 0},
      {"3/0 without sound", 3, 0, NoSound,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_voiceTestEnabled, 0u); }, 3, 1},
      {"3/0 with the voice off under scheme 2", 3, 0,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_voiceOn = 0; e.m_messageModeScheme = 2; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_voiceControlsEnabled, 0u); }, 3, 1},
      {"4/1", 4, 1, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) {
         // Value 1 switches off, value 0 on, for the controls as well as for the effect test; the
         // jump 4/1 likewise asks for "off".
         EXPECT_EQ(e.m_effectControlsEnabled, 0u);
         EXPECT_EQ(e.m_effectTestEnabled, 0u);
       },
       4, 1},
      {"5/0 with MIDI only", 5, 0,
       [](EngineSettings& e, CScriptContext&, Env& env) { env.sound = false; e.m_musicControlsEnabled = 0; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_musicControlsEnabled, 1u); }, 5, 0},
      {"5/0 with neither sound nor MIDI", 5, 0,
       [](EngineSettings&, CScriptContext&, Env& env) { env.sound = false; env.midi = false; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_musicControlsEnabled, 0u); }, 5, 1},
      {"6/0 with the voice controls", 6, 0,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_voiceTestEnabled = 0; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_voiceTestEnabled, 1u); }, 6, 0},
      {"7/0 without the effect controls", 7, 0,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_effectControlsEnabled = 0; },
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_effectTestEnabled, 0u); }, 7, 1},
      {"8/0: skip, the voice stopped", 8, 0,
       [](EngineSettings&, CScriptContext&, Env&) {},
       [](const EngineSettings&, CScriptContext& s, StandIns& si) {
         EXPECT_TRUE(s.IsSkipping(true));
         // This tells 8/0 from 8/2. Both start skipping and both satisfy the jump 8/0, but only
         // 8/0 clears channel 32, which the loop marks as playing before each row.
         EXPECT_FALSE(si.channels.playing[32]);
       },
       8, 0},
      {"8/1: no skip", 8, 1, [](EngineSettings&, CScriptContext& s, Env&) { s.SetSkipping(1); },
       [](const EngineSettings&, CScriptContext& s, StandIns&) { EXPECT_FALSE(s.IsSkipping(false)); }, 8, 1},
      {"8/2: skip, the voice untouched", 8, 2, Nothing,
       [](const EngineSettings&, CScriptContext& s, StandIns& si) {
         EXPECT_TRUE(s.IsSkipping(true));
         // The channel must still be as the loop set it, since 8/2 starts the skip without
         // stopping the voice.
         EXPECT_TRUE(si.channels.playing[32]);
       },
       8, 0},
      {"9/1", 9, 1, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_spareSwitch, 0u); }, 255, 0},
      {"10/0", 10, 0, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_clickCancelsSkip, 0u); }, 255, 0},
      {"11: nothing", 11, 1, Nothing, [](const EngineSettings&, CScriptContext&, StandIns&) {}, 255, 0},
      {"12/1: automatic reading", 12, 1, Nothing,
       [](const EngineSettings&, CScriptContext& s, StandIns&) { EXPECT_TRUE(s.IsAutoMode()); }, 12, 0},
      {"12/0", 12, 0, [](EngineSettings&, CScriptContext& s, Env&) { s.SetAutoMode(1); },
       [](const EngineSettings&, CScriptContext& s, StandIns&) { EXPECT_FALSE(s.IsAutoMode()); }, 12, 1},
      {"13/0: windows brought back hidden", 13, 0, Nothing,
       [](const EngineSettings&, CScriptContext&, StandIns& si) { EXPECT_TRUE(si.log.Has("reactivate 2")); }, 255, 0},
      {"13/1: shown", 13, 1, Nothing,
       [](const EngineSettings&, CScriptContext&, StandIns& si) { EXPECT_TRUE(si.log.Has("reactivate 1")); }, 255, 0},
      {"14/3: read-text skip on a message read before", 14, 3, Nothing,
       [](const EngineSettings&, CScriptContext& s, StandIns&) { EXPECT_EQ(s.m_readSkipBits, 3); }, 14, 3},
      {"14/4: above the limit", 14, 4, Nothing,
       [](const EngineSettings&, CScriptContext& s, StandIns&) { EXPECT_EQ(s.m_readSkipBits, 0); }, 14, 0},
      {"15/1: the second right-click switch lets the backlog open", 15, 1, Nothing,
       [](const EngineSettings&, CScriptContext&, StandIns& si) {
         // The loop clears this flag before each row, so a true value can only stem from the run
         // of this row.
         EXPECT_TRUE(si.host.backlog_allowed);
         EXPECT_FALSE(si.host.right_button) << "opcode 244's switch is another byte";
       }, 15, 1},
      {"15/0", 15, 0, Nothing,
       [](const EngineSettings&, CScriptContext&, StandIns& si) { EXPECT_FALSE(si.host.backlog_allowed); }, 15, 0},
      {"16/0: automatic reading not offered", 16, 0, Nothing,
       [](const EngineSettings&, CScriptContext& s, StandIns&) { EXPECT_FALSE(s.IsAutoModeAllowed()); }, 255, 0},
      {"17: nothing", 17, 1, Nothing, [](const EngineSettings&, CScriptContext&, StandIns&) {}, 255, 0},
      {"18/1: scripted load and save", 18, 1, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_scriptedLoadSave, 1); }, 255, 0},
      {"19/0: no text log", 19, 0, Nothing,
       [](const EngineSettings&, CScriptContext&, StandIns&) { EXPECT_EQ(App().m_textLogEnabled, 0); }, 255, 0},
      {"20/7: the text popups' value", 20, 7, Nothing,
       [](const EngineSettings&, CScriptContext&, StandIns& si) { EXPECT_TRUE(si.log.Has("text popups 7")); }, 255, 0},
      {"21/0: right click does not hide", 21, 0, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_rightClickEnabled, 0); }, 255, 0},
      {"22/1: the shown line becomes the save title", 22, 1, Nothing,
       [](const EngineSettings&, CScriptContext&, StandIns&) { EXPECT_EQ(App().m_lineToSaveTitle, 1); }, 255, 0},
      {"23/5: the frame image variant (no limit from 20 on)", 23, 5, Nothing,
       [](const EngineSettings& e, CScriptContext&, StandIns&) { EXPECT_EQ(e.m_frameImageVariant, 5); }, 255, 0},
      {"24: nothing", 24, 0, Nothing, [](const EngineSettings&, CScriptContext&, StandIns&) {}, 255, 0},
  };
  // Each pass resets the shared state, builds a small scenario, starts it, applies the row's
  // changes, links, runs and then checks. The order matters: the row's changes need a started
  // context, and linking needs the Env they may have altered.
  for (const SettingRow& row : rows) {
    // Adds the row's name to any failure message in this pass; without it a failed check in the
    // loop would not show which row it belongs to.
    SCOPED_TRACE(row.what);
    EngineSettings& e = ctx_->settings;
    Defaults(e);
    // Both application values begin at the opposite of what their rows expect: 19/0 must turn 1
    // into 0, and 22/1 must turn 0 into 1.
    App().m_textLogEnabled = 1;
    App().m_lineToSaveTitle = 0;
    stand_ins_.log.lines.clear();
    stand_ins_.host.right_button = false;
    stand_ins_.host.backlog_allowed = false;
    // Needed anew for each row, because 8/0 stops this channel and 8/2 afterwards expects it to be
    // playing.
    stand_ins_.channels.playing[32] = true;
    ScenarioWriter w;
    // The label is created before its place is known, as the jump is written ahead of its target;
    // Bind fixes the place further down.
    const int label = w.NewLabel();
    w.Op(55, Operands().U8(row.s).U8(row.v));
    // Without a jump the scenario simply falls through and writes kFellThrough, which the check at
    // the end of the pass then leaves alone.
    if (row.q != 255) w.Op(58, Operands().U8(row.q).U8(row.qv).Label(label));
    // The closing op 0 ends this branch. Without it the run would go on into the jump target and
    // overwrite 1 with 2, so every jump would look taken.
    w.Op(65, Operands().U16(kWay).Val(kFellThrough)).Op(0);
    w.Bind(label).Op(65, Operands().U16(kWay).Val(kJumped)).Op(0);
    auto s = Start(w.Build());
    Env env;
    row.before(e, *s, env);
    Link(*s, env);
    // Settings and variables mean something only if the scenario really ran, so a result of 0 or
    // less counts as a failure in its own right.
    EXPECT_GT(RunToEnd(*s), 0);
    row.after(e, *s, stand_ins_);
    if (row.q != 255) {
      // The casts make the operands print as numbers; a uint8_t sent to a stream comes out as a
      // character.
      EXPECT_EQ(s->m_variables->Get(kWay), kJumped) << "op 58 " << int(row.q) << "/" << int(row.qv);
    }
  }
}

// Here no op 55 runs: each row brings about the state directly and lets op 58 alone test it,
// including states that no setting above produces.
TEST_F(SystemCommandsTest, JumpsOnStateBeyondTheSettings) {
  struct Row {
    const char* what;
    uint8_t q, v;
    std::function<void(CScriptContext&, StandIns&, Env&)> setup;
    // The expected way, with refusals covered too. The sense of v differs by query: 9 and 12 jump
    // on 0 when the thing is present or on, whereas 11 and 13 jump on 1 for full screen and for
    // shown windows.
    bool jumps;
  } rows[] = {
      {"9: sound exists (v = 0)", 9, 0, [](CScriptContext&, StandIns&, Env&) {}, true},
      {"9: v = 1 without sound", 9, 1, [](CScriptContext&, StandIns&, Env& env) { env.sound = false; }, true},
      {"10: MIDI open", 10, 0, [](CScriptContext&, StandIns&, Env&) {}, true},
      {"10: no MIDI, v = 0", 10, 0, [](CScriptContext&, StandIns&, Env& env) { env.midi = false; }, false},
      {"11: full screen, v = 1", 11, 1, [](CScriptContext&, StandIns&, Env&) { Settings().m_fullScreen = 1; }, true},
      {"11: window, v = 1", 11, 1, [](CScriptContext&, StandIns&, Env&) { Settings().m_fullScreen = 0; }, false},
      {"12: automatic mode, v = 0", 12, 0, [](CScriptContext& s, StandIns&, Env&) { s.SetAutoMode(1); }, true},
      {"13: windows shown, v = 1", 13, 1, [](CScriptContext&, StandIns& si, Env&) { si.host.windows_state = 1; }, true},
      {"13: windows hidden, v = 0", 13, 0, [](CScriptContext&, StandIns& si, Env&) { si.host.windows_state = 2; }, true},
      {"13: none open, v = 0", 13, 0, [](CScriptContext&, StandIns& si, Env&) { si.host.windows_state = 0; }, false},
      {"8: Ctrl held skips (v = 0)", 8, 0, [](CScriptContext& s, StandIns&, Env&) { s.SetCtrlHeldSkip(1); }, true},
      {"14: Shift held reads as read-text skip", 14, 2, [](CScriptContext& s, StandIns&, Env&) { s.m_shiftHeldSkip = 1; },
       true},
      {"1: v = 3 never", 1, 3, [](CScriptContext&, StandIns&, Env&) {}, false},
      {"16 and above: nothing", 16, 0, [](CScriptContext&, StandIns&, Env&) {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Defaults(ctx_->settings);
    // Shown windows are the starting point. Query 13 tells three states apart: 1 answers v = 1, 2
    // answers v = 0, and 0, no window open, does not answer v = 0.
    stand_ins_.host.windows_state = 1;
    ScenarioWriter w;
    const int label = w.NewLabel();
    w.Op(58, Operands().U8(row.q).U8(row.v).Label(label));
    w.Op(65, Operands().U16(kWay).Val(kFellThrough)).Op(0);
    w.Bind(label).Op(65, Operands().U16(kWay).Val(kJumped)).Op(0);
    auto s = Start(w.Build());
    Env env;
    row.setup(*s, stand_ins_, env);
    // Follows the setup, because a row may have taken sound or MIDI away in env.
    Link(*s, env);
    EXPECT_GT(RunToEnd(*s), 0);
    // Both branches write the variable, so a row that must not jump is checked as firmly as one
    // that must: it has to hold 1, not merely something other than 2.
    EXPECT_EQ(s->m_variables->Get(kWay), row.jumps ? kJumped : kFellThrough);
  }
}

TEST_F(SystemCommandsTest, EngineStateIntoAVariable) {
  // Op 75 takes a variable number and a query. Each row prepares a state and names the value that
  // variable 1 must hold afterwards.
  struct Row {
    const char* what;
    uint8_t query;
    std::function<void(ScenarioWriter&)> before;  // instructions before op 75
    // Unlike in the tests above, this runs on a context that is already connected, so there is no
    // Env to fill in.
    std::function<void(CScriptContext&, StandIns&)> setup;
    int32_t want;
  } rows[] = {
      {"0: the timer has run out", 0, [](ScenarioWriter& w) { w.Op(241, Operands().Val(0)); },
       [](CScriptContext&, StandIns&) {}, 1},
      {"0: the timer runs", 0, [](ScenarioWriter& w) { w.Op(241, Operands().Val(1000)); },
       [](CScriptContext&, StandIns&) {}, 0},
      {"4: the channel in the variable loops", 4, [](ScenarioWriter&) {},
       [](CScriptContext& s, StandIns&) {
         // Variable 1 is input and output at once for query 4: it names channel 7 going in and is
         // overwritten with the answer, here 1 because state 2 means looping.
         s.m_variables->Set(1, 7);
         s.SetChannelState(7, 2);
       },
       1},
      {"4: it plays once", 4, [](ScenarioWriter&) {},
       [](CScriptContext& s, StandIns&) {
         // The same channel in state 1, playing once, gives 0. The next row uses 41, the first
         // number past the range, and expects 0 as well.
         s.m_variables->Set(1, 7);
         s.SetChannelState(7, 1);
       },
       0},
      {"4: a channel number outside 0..40", 4, [](ScenarioWriter&) {},
       [](CScriptContext& s, StandIns&) { s.m_variables->Set(1, 41); }, 0},
      {"5: no voice", 5, [](ScenarioWriter&) {}, [](CScriptContext&, StandIns&) {}, 1},
      {"5: a voice", 5, [](ScenarioWriter&) {}, [](CScriptContext& s, StandIns&) { s.SetVoiceState(1); }, 0},
      {"8: the right button on the scroll view", 8, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns& si) { si.layers.scroll_right = true; }, 1},
      {"9: a frame animation plays", 9, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns& si) { si.layers.gsf = true; }, 1},
      {"9: none", 9, [](ScenarioWriter&) {}, [](CScriptContext&, StandIns&) {}, 0},
      {"10: Ctrl down", 10, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns&) { Ctx().platform->input().SetSync(plat::kVkControl, true); }, 1},
      {"10: Ctrl up", 10, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns&) { Ctx().platform->input().SetSync(plat::kVkControl, false); }, 0},
      {"11: the header's effect speed", 11, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns& si) { si.save.SetEffectSpeed(70); }, 70},
      {"12: the header's scenario switch", 12, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns& si) { si.save.SetScenarioSwitch(5); }, 1},
      {"12: off", 12, [](ScenarioWriter&) {}, [](CScriptContext&, StandIns&) {}, 0},
      {"16: a scroll view is set up", 16, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns& si) { si.layers.scroll_view = true; }, 1},
      {"20: window 0's visible count", 20, [](ScenarioWriter&) {},
       [](CScriptContext&, StandIns& si) { si.messages.visible = 321; }, 321},
      {"3: unknown, the variable keeps its value", 3, [](ScenarioWriter&) {},
       [](CScriptContext& s, StandIns&) { s.m_variables->Set(1, 77); }, 77},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StandIns si;
    ScenarioWriter w;
    // Instructions written here execute ahead of the query. For query 0 that is op 241 setting the
    // timer: 0 has already run out when op 75 reads it, 1000 has not.
    row.before(w);
    w.Op(75, Operands().U16(1).U8(row.query)).Op(0);
    auto s = Start(w.Build());
    s->Connect(si.Links());
    row.setup(*s, si);
    EXPECT_GT(RunToEnd(*s), 0);
    // Some queries give the value itself, 70 for the effect speed or 321 for the visible count,
    // while the scenario switch is reduced to 0 or 1, so 5 reads as 1. An unknown query writes
    // nothing, and the 77 put there beforehand remains.
    EXPECT_EQ(s->m_variables->Get(1), row.want);
  }
}

}  // namespace
}  // namespace engine::testing
