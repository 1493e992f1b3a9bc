// MASTOV's system switches (op 55), jumps on a system state (op 58) and
// system states stored (op 75), as tables of small scenarios.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mastov_script_fixture.h"
#include "platform/keys.h"

namespace branch2::testing {
namespace {

using engine::App;
using engine::Ctx;
using engine::EngineSettings;

// The two ways of op 58 write different marks to this variable, so one read after the run tells
// which way the script went.
constexpr int32_t kWay = 99;
constexpr int32_t kFellThrough = 1, kJumped = 2;
constexpr uint8_t kSetVariable = 65;

// Shared by the three tests below. A table runs its rows inside one test body, where SetUp has run
// once, so state that outlives a row must be put back by Defaults or by the loop itself.
class SystemCommandsTest : public MastovScriptFixture {
 protected:
  void SetUp() override {
    MastovScriptFixture::SetUp();
    stand_ins_.host.midi_open = false;  // MASTOV has no MIDI
  }
  // The settings as start-up leaves them: every switch on.
  void Defaults() {
    EngineSettings& e = ctx_->settings;
    // The fresh object comes first: it also resets fields that are not listed below, such as
    // m_fullScreen and m_messageModeScheme, which rows change. After the assignments below it
    // would wipe them.
    e = EngineSettings{};
    e.m_voiceOn = e.m_effectsOn = e.m_musicOn = e.m_textShown = 1;
    e.m_textModeAllowed = e.m_voiceModeAllowed = e.m_textVoiceModeAllowed = e.m_speedAdjustable = 1;
    e.m_voiceControlsEnabled = e.m_effectControlsEnabled = e.m_voiceTestEnabled = e.m_effectTestEnabled = 1;
    e.m_musicControlsEnabled = e.m_spareSwitch = e.m_clickCancelsSkip = 1;
    ctx_->app.m_textLogEnabled = 1;
    // Off, unlike its neighbours, so that 22/256 has something to turn on.
    ctx_->app.m_lineToSaveTitle = 0;
    ctx_->app.m_voiceAvailable = 1;
    ctx_->language = 0;
    // Has() searches the log, so a "reactivate 2" left by row 13/0 would still be found by later
    // rows.
    stand_ins_.log.lines.clear();
    stand_ins_.host.backlog_allowed = false;
    // State 1 is what query 13 of op 58 reports as 1; the row with state 2 expects 0.
    stand_ins_.host.windows_state = 1;
    // Kind 8 can only be seen to stop the voice, or to spare it, if channel 32 plays beforehand.
    stand_ins_.channels.playing[32] = true;
  }
  // A context whose START is `w`, linked (without a sound manager when
  // `sound` is false); `before` runs before the first idle call.
  std::unique_ptr<CScriptContext> Run(const ScenarioWriter& w, bool sound,
                                      const std::function<void(CScriptContext&)>& before) {
    auto s = Start(w);
    engine::ScriptLinks links = stand_ins_.Links();
    // Only the local copy of the links loses its sound manager; stand_ins_ stays whole for the
    // next run.
    if (!sound) links.sound = nullptr;
    s->Connect(links);
    // Called after Connect, so a snapshot taken here already holds whatever connecting changed,
    // and a difference found later comes from the run.
    before(*s);
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value. After a failed run the context is still returned and the caller's checks still
    // follow.
    EXPECT_GT(RunToEnd(*s), 0);
    return s;
  }
  // Everything op 55 may change.
  std::vector<int64_t> Switches(const CScriptContext& s) const {
    const EngineSettings& e = ctx_->settings;
    // The order carries no meaning beyond telling, in a failed comparison, which entry differs.
    // The two window calls are represented by their log lines.
    return {e.m_messageModeScheme, e.m_voiceOn, e.m_effectsOn, e.m_musicOn, e.m_textShown, e.m_textModeAllowed,
            e.m_voiceModeAllowed, e.m_textVoiceModeAllowed, e.m_speedAdjustable, e.m_voiceControlsEnabled,
            e.m_effectControlsEnabled, e.m_voiceTestEnabled, e.m_effectTestEnabled, e.m_musicControlsEnabled,
            e.m_spareSwitch, e.m_clickCancelsSkip, e.m_scriptedLoadSave, e.m_rightClickEnabled,
            e.m_frameImageVariant, ctx_->app.m_textLogEnabled, ctx_->app.m_lineToSaveTitle, s.m_skipping,
            s.m_autoMode, s.m_readSkipBits, s.m_setting16, s.m_quickLoadEnabled, stand_ins_.host.backlog_allowed,
            stand_ins_.log.Has("reactivate 1"), stand_ins_.log.Has("reactivate 2"), stand_ins_.channels.playing[32]};
  }
};

// What a row chooses outside the settings and the script. The loop reads it after the row's
// `before` and turns it into links, so `before` has to run ahead of Connect there.
struct Env {
  bool sound = true;
};
using Before = std::function<void(EngineSettings&, CScriptContext&, Env&)>;
using After = std::function<void(const EngineSettings&, const CScriptContext&, const StandIns&)>;
// The functions in the op 55 table capture nothing; where they need more than their arguments they
// go through Ctx() and App().
const Before kNothing = [](EngineSettings&, CScriptContext&, Env&) {};
const Before kNoSound = [](EngineSettings&, CScriptContext&, Env& env) { env.sound = false; };

TEST_F(SystemCommandsTest, EveryKindWithAValueItTakes) {
  // The letters in the names stand for fields, as the checks show: A is m_voiceOn, B m_effectsOn,
  // D m_textShown; S4 m_speedAdjustable, S5 and S6 the voice and effect controls, S7 and S8 their
  // tests, S9 m_musicControlsEnabled, S10 m_spareSwitch, S11 m_clickCancelsSkip; M1
  // m_textLogEnabled, M2 m_lineToSaveTitle, M3 m_frameImageVariant.
  struct Row {
    const char* what;
    // Written to the script in this order as the two operands of op 55; the names give them as
    // kind/value.
    int32_t kind, value;
    Before before;
    After after;
  } rows[] = {
      {"0/0: every mode offered", 0, 0,
       [](EngineSettings& e, CScriptContext&, Env&) {
         // Defaults already offers all modes in scheme 0, so without this opposite start the row
         // would pass even if the instruction did nothing.
         e.m_textModeAllowed = e.m_voiceModeAllowed = e.m_textVoiceModeAllowed = 0;
         e.m_messageModeScheme = 2;
       },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_textModeAllowed + e.m_voiceModeAllowed + e.m_textVoiceModeAllowed, 3u);
         EXPECT_EQ(e.m_messageModeScheme, 0);
       }},
      {"0/1 with sound and A in Japanese: D := 0, A := 1", 0, 1, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         // Value 1 withdraws the combined mode, yet Defaults has both text and voice on. One of
         // them has to go, and in language 0 it is the text: D falls from 1 to 0 while A stays 1.
         EXPECT_EQ(e.m_textModeAllowed + e.m_voiceModeAllowed, 2u);
         EXPECT_EQ(e.m_textVoiceModeAllowed, 0u);
         EXPECT_EQ(e.m_textShown, 0u);
         EXPECT_EQ(e.m_voiceOn, 1u);
         EXPECT_EQ(e.m_messageModeScheme, 1);
       }},
      {"0/1 in language 1: A := 0, D := 1", 0, 1,
       [](EngineSettings& e, CScriptContext&, Env&) {
         // Starts with the voice alone, the reverse of the expected end, so both fields have to
         // change: D from 0 to 1 and A from 1 to 0.
         Ctx().language = 1;
         e.m_textShown = 0;
       },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 0u);
       }},
      {"0/1 in language 4: nothing more", 0, 1, [](EngineSettings&, CScriptContext&, Env&) { Ctx().language = 4; },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         // Here text and voice both stay on although the combined mode is no longer offered:
         // language 4 withdraws the offer without choosing between them.
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 1u);
         EXPECT_EQ(e.m_textVoiceModeAllowed, 0u);
         EXPECT_EQ(e.m_messageModeScheme, 1);
       }},
      {"0/1 in language 4 without sound: the text", 0, 1,
       [](EngineSettings&, CScriptContext&, Env& env) {
         // The same language as the row above, but with a null sound link: now the voice is
         // switched off, and the text, on from the start, remains.
         Ctx().language = 4;
         env.sound = false;
       },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 0u);
       }},
      {"0/2: no mode offered", 0, 2, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         // Scheme 2 is more than a label: a later row sets it beforehand and finds that kind 1 is
         // then ignored.
         EXPECT_EQ(e.m_textModeAllowed + e.m_voiceModeAllowed + e.m_textVoiceModeAllowed, 0u);
         EXPECT_EQ(e.m_messageModeScheme, 2);
       }},
      {"1/0 with sound: the voice", 1, 0, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_textShown, 0u);
         EXPECT_EQ(e.m_voiceOn, 1u);
       }},
      {"1/0 without sound: the text", 1, 0, kNoSound,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         // The script asked for the voice, but with no sound manager it gets the same result as
         // 1/1: text on, voice off.
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 0u);
       }},
      {"1/1: the text", 1, 1, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 0u);
       }},
      {"1/2: both", 1, 2, [](EngineSettings& e, CScriptContext&, Env&) { e.m_voiceOn = 0; },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         // The voice was turned off beforehand, so its 1 comes from the instruction; the text was
         // on already.
         EXPECT_EQ(e.m_textShown, 1u);
         EXPECT_EQ(e.m_voiceOn, 1u);
       }},
      {"1/1 in message mode 2: ignored", 1, 1,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_messageModeScheme = 2; },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_voiceOn, 1u); }},
      {"2/1: S4 off", 2, 1, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_speedAdjustable, 0u); }},
      {"3/0 with A off in mode 2: S5, S7 off", 3, 0,
       [](EngineSettings& e, CScriptContext&, Env&) {
         // Value 0 normally turns these two switches on, as the next row shows. With the voice off
         // in scheme 2 the same value turns them off, from the 1 that Defaults gave them.
         e.m_voiceOn = 0;
         e.m_messageModeScheme = 2;
       },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_voiceControlsEnabled + e.m_voiceTestEnabled, 0u);
       }},
      {"3/0: S5, S7 on", 3, 0,
       [](EngineSettings& e, CScriptContext&, Env&) { e.m_voiceControlsEnabled = e.m_voiceTestEnabled = 0; },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         // Both were cleared beforehand, so a sum of 2 means that the instruction raised the two
         // of them.
         EXPECT_EQ(e.m_voiceControlsEnabled + e.m_voiceTestEnabled, 2u);
       }},
      {"4/0 without sound: S6, S8 off", 4, 0, kNoSound,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         // Value 0 again ends in off, this time for want of a sound manager; Defaults had both
         // switches at 1.
         EXPECT_EQ(e.m_effectControlsEnabled + e.m_effectTestEnabled, 0u);
       }},
      {"5/0 without sound: S9 off", 5, 0, kNoSound,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_musicControlsEnabled, 0u);
       }},
      {"5/0: S9 on", 5, 0, [](EngineSettings& e, CScriptContext&, Env&) { e.m_musicControlsEnabled = 0; },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) {
         EXPECT_EQ(e.m_musicControlsEnabled, 1u);
       }},
      {"6/0: S7 := S5", 6, 0,
       [](EngineSettings& e, CScriptContext&, Env&) {
         // Kind 6 copies: S5 is 0 and S7 still 1 beforehand, so S7 must end at 0. Had both been 1,
         // a copy and no action would look alike.
         e.m_voiceControlsEnabled = 0;
       },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_voiceTestEnabled, 0u); }},
      {"7/0 with B off: S8 off", 7, 0, [](EngineSettings& e, CScriptContext&, Env&) { e.m_effectsOn = 0; },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_effectTestEnabled, 0u); }},
      {"8/0: skip on, the voice stopped", 8, 0, kNothing,
       [](const EngineSettings&, const CScriptContext& s, const StandIns& si) {
         // Values 0 and 2 both start skipping and differ only in channel 32, which 0 stops and 2
         // leaves playing. Both halves must be checked to tell them apart.
         EXPECT_TRUE(s.IsSkipping(true));
         EXPECT_FALSE(si.channels.playing[32]);
       }},
      {"8/1: skip off", 8, 1, [](EngineSettings&, CScriptContext& s, Env&) { s.SetSkipping(1); },
       [](const EngineSettings&, const CScriptContext& s, const StandIns&) { EXPECT_FALSE(s.IsSkipping(true)); }},
      {"8/2: skip on, the voice plays on", 8, 2, kNothing,
       [](const EngineSettings&, const CScriptContext& s, const StandIns& si) {
         EXPECT_TRUE(s.IsSkipping(true));
         EXPECT_TRUE(si.channels.playing[32]);
       }},
      {"9/1: S10 off", 9, 1, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_spareSwitch, 0u); }},
      {"10/0: S11 off", 10, 0, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_clickCancelsSkip, 0u); }},
      {"12/1: automatic reading", 12, 1, kNothing,
       [](const EngineSettings&, const CScriptContext& s, const StandIns&) { EXPECT_TRUE(s.IsAutoMode()); }},
      {"13/0: the window slides out", 13, 0, kNothing,
       [](const EngineSettings&, const CScriptContext&, const StandIns& si) { EXPECT_TRUE(si.log.Has("reactivate 2")); }},
      {"13/1: it slides in", 13, 1, kNothing,
       [](const EngineSettings&, const CScriptContext&, const StandIns& si) { EXPECT_TRUE(si.log.Has("reactivate 1")); }},
      {"14/3: the read-skip bits", 14, 3, kNothing,
       [](const EngineSettings&, const CScriptContext& s, const StandIns&) { EXPECT_EQ(s.m_readSkipBits, 3); }},
      {"15/1: the backlog keys", 15, 1, kNothing,
       [](const EngineSettings&, const CScriptContext&, const StandIns& si) { EXPECT_TRUE(si.host.backlog_allowed); }},
      {"16/1: byte 16", 16, 1, kNothing,
       [](const EngineSettings&, const CScriptContext& s, const StandIns&) {
         // The value is merely stored; automatic reading must stay allowed, which the second check
         // confirms.
         EXPECT_EQ(s.m_setting16, 1);
         EXPECT_TRUE(s.IsAutoModeAllowed()) << "not KOLVEN's kind 16";
       }},
      {"18/1: load and save from the system menu", 18, 1, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_scriptedLoadSave, 1); }},
      {"19/0: M1 off", 19, 0, kNothing,
       [](const EngineSettings&, const CScriptContext&, const StandIns&) { EXPECT_EQ(App().m_textLogEnabled, 0); }},
      {"20/0: no quick load", 20, 0, kNothing,
       [](const EngineSettings&, const CScriptContext& s, const StandIns& si) {
         // Kind 20 moves only the quick-load switch here. The log check makes sure that the same
         // number has not also reached the text popups.
         EXPECT_EQ(s.m_quickLoadEnabled, 0);
         EXPECT_FALSE(si.log.Has("text popups 0")) << "not KOLVEN's text popups";
       }},
      {"20/200: quick load", 20, 200, [](EngineSettings&, CScriptContext& s, Env&) { s.m_quickLoadEnabled = 0; },
       [](const EngineSettings&, const CScriptContext& s, const StandIns&) { EXPECT_EQ(s.m_quickLoadEnabled, 1); }},
      {"21/0: no right-click hiding", 21, 0, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_rightClickEnabled, 0); }},
      {"21/-5: hiding", 21, -5, [](EngineSettings& e, CScriptContext&, Env&) { e.m_rightClickEnabled = 0; },
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_rightClickEnabled, 1); }},
      {"22/256: M2 on (the whole value)", 22, 256, kNothing,
       [](const EngineSettings&, const CScriptContext&, const StandIns&) { EXPECT_EQ(App().m_lineToSaveTitle, 1); }},
      {"23/200: M3 stored", 23, 200, kNothing,
       [](const EngineSettings& e, const CScriptContext&, const StandIns&) { EXPECT_EQ(e.m_frameImageVariant, 200); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Defaults first, then the row's own changes on top; the other order would undo them.
    Defaults();
    ScenarioWriter w;
    // Op 55 takes both operands as Val, unlike op 58 below, whose query and value are single
    // bytes. Op 0 ends the script.
    w.Op(55, Operands().Val(row.kind).Val(row.value)).Op(0);
    auto s = Start(w);
    // New for each row, so a row without sound does not silence the next.
    Env env;
    // Before Connect, unlike in Run: the row may clear env.sound, and the links must reflect that
    // when they are handed over.
    row.before(ctx_->settings, *s, env);
    engine::ScriptLinks links = stand_ins_.Links();
    if (!env.sound) links.sound = nullptr;
    s->Connect(links);
    EXPECT_GT(RunToEnd(*s), 0);
    row.after(ctx_->settings, *s, stand_ins_);
  }
}

TEST_F(SystemCommandsTest, AValueOutsideItsKindsRangeOrAKindWithoutASwitchChangesNothing) {
  // The highest value a kind takes: 2 for kinds 0, 1 and 8, 3 for kind 14, otherwise 1. Kind 14 is
  // therefore tried with 4, and kind 12 with 2.
  auto limit = [](int32_t kind) { return kind == 0 || kind == 1 || kind == 8 ? 2 : kind == 14 ? 3 : 1; };
  struct Case {
    int32_t kind, value;
  };
  std::vector<Case> cases;
  // Stops before kind 20: the table above shows kinds 20 to 23 taking values such as 200, -5 and
  // 256, so "one above the limit" would be no bad value for them.
  for (int32_t kind = 0; kind < 20; ++kind) {
    cases.push_back({kind, limit(kind) + 1});
    cases.push_back({kind, -1});
  }
  // Value 1 is within the usual range, so here it is the kind that must be refused. 256 has a low
  // byte of 0: if only that byte were read, it would act as kind 0 and move the scheme to 1.
  for (int32_t kind : {11, 17, 24, 256, -1}) cases.push_back({kind, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << "/" << c.value);
    Defaults();
    ctx_->settings.m_voiceTestEnabled = 0;  // so that kinds 6 and 7 would change something
    // For example, kind 7 copies the effect controls, which are 1, into this switch. Starting from
    // 0, a copy made despite a bad value would show as a 1.
    ctx_->settings.m_effectTestEnabled = 0;
    ScenarioWriter w;
    w.Op(55, Operands().Val(c.kind).Val(c.value)).Op(0);
    std::vector<int64_t> before;
    // The snapshot is filled inside Run, after Connect and before the first idle call. Capturing
    // by reference is fine because Run calls the function before it returns.
    auto s = Run(w, true, [&](CScriptContext& ctx) { before = Switches(ctx); });
    EXPECT_EQ(Switches(*s), before);
  }
}

TEST_F(SystemCommandsTest, EachQueryJumpsOnOneValueAndNotOnAnother) {
  using Setup = std::function<void(EngineSettings&, CScriptContext&, StandIns&)>;
  // For states that Defaults or a new script already provides.
  const Setup none = [](EngineSettings&, CScriptContext&, StandIns&) {};
  struct Row {
    const char* what;
    uint8_t query;
    Setup setup;
    // One value that must jump and one that must not. Query 1 numbers its states like kind 1 of op
    // 55: 0 voice, 1 text, 2 both. For the switches asked by queries 2 to 7, 0 means on and 1 off.
    int jumps, stays;  // values; -1: no such value
  } rows[] = {
      {"0: message mode 1", 0, [](EngineSettings& e, CScriptContext&, StandIns&) { e.m_messageModeScheme = 1; }, 1, 0},
      {"1: A on, D off", 1, [](EngineSettings& e, CScriptContext&, StandIns&) { e.m_textShown = 0; }, 0, 1},
      {"1: D on, A off", 1, [](EngineSettings& e, CScriptContext&, StandIns&) { e.m_voiceOn = 0; }, 1, 2},
      {"1: both on", 1, none, 2, 3},
      {"2: S4 on", 2, none, 0, 1},
      {"3: S5 off", 3, [](EngineSettings& e, CScriptContext&, StandIns&) { e.m_voiceControlsEnabled = 0; }, 1, 0},
      {"4: S6 on", 4, none, 0, 1},
      {"5: S9 off", 5, [](EngineSettings& e, CScriptContext&, StandIns&) { e.m_musicControlsEnabled = 0; }, 1, 0},
      {"6: S7 on", 6, none, 0, 1},
      {"7: S8 off", 7, [](EngineSettings& e, CScriptContext&, StandIns&) { e.m_effectTestEnabled = 0; }, 1, 0},
      {"8: the held skip", 8, [](EngineSettings&, CScriptContext& s, StandIns&) { s.SetCtrlHeldSkip(1); }, 0, 1},
      {"8: no skip", 8, none, 1, 0},
      {"9: sound", 9, none, 0, 1},
      {"10: any value but 0", 10, none, 7, 0},
      {"11: full screen", 11, [](EngineSettings& e, CScriptContext&, StandIns&) { e.m_fullScreen = 1; }, 1, 0},
      {"12: automatic reading", 12, [](EngineSettings&, CScriptContext& s, StandIns&) { s.SetAutoMode(1); }, 0, 1},
      {"13: the window shown and active", 13, none, 1, 0},
      {"13: shown, not active", 13, [](EngineSettings&, CScriptContext&, StandIns& si) { si.host.windows_state = 2; },
       0, 1},
      {"14: Shift adds bit 1", 14, [](EngineSettings&, CScriptContext& s, StandIns&) {
         // Bit 0 is stored and Shift adds bit 1, so the state is 1 + 2 = 3. The stored value 1
         // alone must then no longer jump.
         s.m_readSkipBits = 1;
         s.m_shiftHeldSkip = 1;
       }, 3, 1},
      {"15: the backlog keys", 15, [](EngineSettings&, CScriptContext&, StandIns& si) { si.host.backlog_allowed = true; },
       1, 0},
      {"16: never", 16, none, -1, 0},
      {"16: never, 1", 16, none, -1, 1},
      {"17: voice data", 17, none, 1, 0},
      {"17: no voice data", 17, [](EngineSettings&, CScriptContext&, StandIns&) { App().m_voiceAvailable = 0; }, 0, 1},
      {"18: never", 18, none, -1, 0},
      {"19: never", 19, [](EngineSettings&, CScriptContext&, StandIns&) { App().m_voiceAvailable = 0; }, -1, 1},
      {"20: header byte 2892 set", 20,
       [](EngineSettings&, CScriptContext&, StandIns& si) { si.save.m_header[engine::CSaveFile::kScenarioSwitchBAt] = 4; },
       1, 0},
      {"20: header byte 2892 clear", 20, none, 0, 1},
      {"21: continues", 21, none, -1, 0},
      {"25: continues", 25, none, -1, 1},
  };
  for (const Row& row : rows) {
    for (int value : {row.jumps, row.stays}) {
      // Queries without a jumping value carry -1 there. It has to be skipped: the operand is a
      // byte, and -1 would be written as 255.
      if (value < 0) continue;
      SCOPED_TRACE(::testing::Message() << row.what << ", value " << value);
      Defaults();
      stand_ins_.save.m_header[engine::CSaveFile::kScenarioSwitchBAt] = 0;
      ScenarioWriter w;
      const int label = w.NewLabel();
      // The label is used before it is bound, as the jump goes forward, past the fall-through
      // branch.
      w.Op(58, Operands().U8(row.query).U8(static_cast<uint32_t>(value)).Label(label));
      // The Op(0) here is needed: without it the fall-through branch would run on into the jump
      // target and its 1 would be overwritten with 2.
      w.Op(kSetVariable, Operands().U16(kWay).Val(kFellThrough)).Op(0);
      w.Bind(label).Op(kSetVariable, Operands().U16(kWay).Val(kJumped)).Op(0);
      auto s = Run(w, true, [&](CScriptContext& c) { row.setup(ctx_->settings, c, stand_ins_); });
      // With jumps at -1 the comparison is false for both 0 and 1, so such a row expects the
      // script to go straight on.
      EXPECT_EQ(s->m_variables->Get(kWay), value == row.jumps ? kJumped : kFellThrough);
    }
  }
}

TEST_F(SystemCommandsTest, EachStoringQueryStoresItsState) {
  using Setup = std::function<void(CScriptContext&, StandIns&)>;
  // `want` is what variable 1 holds after the run. For queries that store nothing it is the number
  // the setup put there, 77 or 78.
  struct Row {
    const char* what;
    uint8_t query;
    Setup setup;
    int32_t want;
  } rows[] = {
      {"0: the automatic deadline has come", 0, [](CScriptContext& s, StandIns&) { s.m_autoDeadline = 0; }, 1},
      {"0: it has not", 0, [](CScriptContext& s, StandIns&) { s.m_autoDeadline = 5; }, 0},
      {"0: wait-until is not the deadline", 0, [](CScriptContext& s, StandIns&) {
         // The two times disagree on purpose: m_waitUntil has come, m_autoDeadline has not. The
         // answer 0 shows which of them is read.
         s.m_autoDeadline = 5;
         s.m_waitUntil = 0;
       }, 0},
      {"4: the channel in the variable loops", 4, [](CScriptContext& s, StandIns&) {
         // Variable 1 serves twice: op 75 reads the channel number 7 from it, then overwrites it
         // with the answer. State 2 gives 1, state 4 in the next row gives 0.
         s.m_variables->Set(1, 7);
         s.SetChannelState(7, 2);
       }, 1},
      {"4: it plays once", 4, [](CScriptContext& s, StandIns&) {
         s.m_variables->Set(1, 7);
         s.SetChannelState(7, 4);
       }, 0},
      {"5: no voice", 5, [](CScriptContext&, StandIns&) {}, 1},
      {"5: a voice", 5, [](CScriptContext& s, StandIns&) { s.SetVoiceState(2); }, 0},
      {"8: the scroll view started by a click", 8, [](CScriptContext&, StandIns& si) { si.layers.scroll_right = true; }, 1},
      {"8: not", 8, [](CScriptContext&, StandIns&) {}, 0},
      {"9: a frame animation plays", 9, [](CScriptContext&, StandIns& si) { si.layers.gsf = true; }, 1},
      {"10: Ctrl", 10, [](CScriptContext&, StandIns&) { Ctx().platform->input().SetSync(plat::kVkControl, true); }, 1},
      {"10: Shift", 10, [](CScriptContext&, StandIns&) { Ctx().platform->input().SetSync(plat::kVkShift, true); }, 2},
      {"10: both", 10, [](CScriptContext&, StandIns&) {
         // The keys form a bit set, Ctrl 1 and Shift 2, hence 3 for both.
         Ctx().platform->input().SetSync(plat::kVkControl, true);
         Ctx().platform->input().SetSync(plat::kVkShift, true);
       }, 3},
      {"10: neither", 10, [](CScriptContext&, StandIns&) {}, 0},
      {"11: the effect speed", 11, [](CScriptContext&, StandIns& si) { si.save.SetEffectSpeed(70); }, 70},
      {"12: byte 2890 set", 12, [](CScriptContext&, StandIns& si) { si.save.SetScenarioSwitch(9); }, 1},
      {"16: the scroll view armed", 16, [](CScriptContext&, StandIns& si) { si.layers.scroll_view = true; }, 1},
      {"20: the column counter", 20, [](CScriptContext&, StandIns& si) { si.messages.visible = 37; }, 37},
      {"3: stores nothing", 3, [](CScriptContext& s, StandIns&) { s.m_variables->Set(1, 77); }, 77},
      {"21: stores nothing", 21, [](CScriptContext& s, StandIns&) { s.m_variables->Set(1, 78); }, 78},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new set per row, so no row sees another's layers, messages or save data. Declared before
    // the script, it is destroyed after it and outlives the links the script was given.
    StandIns si;
    // The key states live in the platform, which outlasts the row. A key held by an earlier row of
    // query 10 would spoil the answer of a later one, such as "neither".
    ctx_->platform->input().SetSync(plat::kVkControl, false);
    ctx_->platform->input().SetSync(plat::kVkShift, false);
    ScenarioWriter w;
    // The second instruction marks variable 2, which proves that the script went on after op 75
    // even where the query stores nothing.
    w.Op(75, Operands().U16(1).U8(row.query)).Op(kSetVariable, Operands().U16(2).Val(1)).Op(0);
    auto s = Start(w);
    s->Connect(si.Links());
    // Needs the started script, since several setups write its variables, deadlines or channel
    // states, and must come before the first idle call reads them.
    row.setup(*s, si);
    EXPECT_GT(RunToEnd(*s), 0);
    EXPECT_EQ(s->m_variables->Get(1), row.want);
    EXPECT_EQ(s->m_variables->Get(2), 1) << "the instruction continues";
  }
}

}  // namespace
}  // namespace branch2::testing
