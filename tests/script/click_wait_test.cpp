// The click wait (opcode 141) as a table: each row sets the modes, feeds the
// input idle call by idle call, and gives the idle call at which the wait
// ends and the cursor shown last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

enum class In {
  kDown, kUp,          // the main window's button byte
  kKeyDown, kKeyUp,    // its key byte (Enter)
  kAltOn, kAltOff,     // Alt held right now
  kJoyOn, kJoyOff,     // joystick button 1
  kHide, kShow,        // the message windows hidden or shown
  kSkipOn,             // a message skip starts
  kAutoOn, kAutoOff,   // automatic reading switched
  kVoiceEnds,          // channel 32 stops playing
  kCancel,             // the main window cancels the wait
};

struct Event {
  int idle;  // applied before this idle call
  In what;
};

struct Row {
  const char* what;
  uint8_t mode;
  std::function<void(CScriptContext&, StandIns&, EngineContext&)> setup;
  std::vector<Event> input;
  int ends_at;     // idle call at which the wait ends; -1 for none within kIdleCalls
  int32_t cursor;  // the default cursor shown last; -1 for none
  bool finished = true;  // ended by the wait itself (not only a cancel's EndWait)
};

constexpr int kIdleCalls = 400;
constexpr uint32_t kMsPerIdleCall = 10;
constexpr int32_t kWait = 7, kAuto = 8, kSkip = 9;

auto NoSetup = [](CScriptContext&, StandIns&, EngineContext&) {};
auto AutoReading = [](CScriptContext& s, StandIns& si, EngineContext&) {
  s.SetAutoMode(1);
  si.messages.visible = 10;
  si.save.SetAutoModeWait(13);
};
auto VoiceOnly = [](CScriptContext& s, StandIns& si, EngineContext& ctx) {
  ctx.settings.m_voiceOn = 1;
  ctx.settings.m_textShown = 0;
  s.SetVoiceState(1);
  si.channels.playing[32] = true;
};

class ClickWaitTest : public ScriptFixture {
 protected:
  void Apply(In what, CScriptContext& s, StandIns& si) {
    switch (what) {
      case In::kDown: si.host.button = true; break;
      case In::kUp: si.host.button = false; break;
      case In::kKeyDown: si.host.key = true; break;
      case In::kKeyUp: si.host.key = false; break;
      case In::kAltOn: platform_->input().SetLive(plat::kVkMenu, true); break;
      case In::kAltOff: platform_->input().SetLive(plat::kVkMenu, false); break;
      case In::kJoyOn: si.host.joystick = 0x10; break;
      case In::kJoyOff: si.host.joystick = 0; break;
      case In::kHide: si.host.windows_state = 2; break;
      case In::kShow: si.host.windows_state = 1; break;
      case In::kSkipOn: s.SetSkipping(1); break;
      case In::kAutoOn: s.SetAutoMode(1); break;
      case In::kAutoOff: s.SetAutoMode(0); break;
      case In::kVoiceEnds: si.channels.playing[32] = false; break;
      case In::kCancel: s.CancelWait(); break;
    }
  }

  // Idle call 0 loads START and sets the cursors (op 189), idle call 1 runs
  // op 141; the calls are 10 ms apart. The idle call in which the wait
  // ended (op 11 after it runs in the same call), or -1.
  //
  // Each idle call also asks when the wait may end without input (the idle
  // loop sleeps that long): a wait that ends with no input since an idle
  // call must not end before the time that call gave, or the loop would
  // sleep through its end. A voice that stops is not input.
  int Run(const Row& row, CScriptContext& s, StandIns& si) {
    // The virtual clock only moves forward: each row counts from where the last ended.
    const uint32_t base = platform_->clock().Now() + kMsPerIdleCall;
    uint64_t latest_due = 0;  // the latest moment an idle call since the last input said it may end
    for (int idle = 0; idle <= kIdleCalls; ++idle) {
      const uint32_t now = base + static_cast<uint32_t>(idle) * kMsPerIdleCall;
      platform_->vclock().Set(now);
      for (const Event& e : row.input) {
        if (e.idle != idle) continue;
        Apply(e.what, s, si);
        if (e.what != In::kVoiceEnds) latest_due = 0;
      }
      EXPECT_EQ(IdleCall(s), 1u);
      if (idle >= 1 && s.GetWaitState() == -1) {
        EXPECT_LE(latest_due, now) << "the wait ended at " << now << " before its due time";
        return idle;
      }
      if (idle >= 1) {
        const uint32_t due = s.IdleDue(now);
        latest_due = std::max<uint64_t>(latest_due, due == kIdleNothingDue ? UINT64_MAX : uint64_t{now} + due);
      }
    }
    return -1;
  }
};

TEST_F(ClickWaitTest, Table) {
  const Row rows[] = {
      {"plain: a click ends it", 0, NoSetup, {{3, In::kDown}, {4, In::kUp}}, 4, kWait},
      {"plain: a button held when the wait starts does not count",
       0, NoSetup, {{1, In::kDown}, {3, In::kUp}, {5, In::kDown}, {6, In::kUp}}, 6, kWait},
      {"gated: a click begun before the first resumption only opens the gate",
       1, NoSetup, {{2, In::kDown}, {3, In::kUp}, {5, In::kDown}, {6, In::kUp}}, 6, kWait},
      {"Enter ends it on its release", 1, NoSetup, {{3, In::kKeyDown}, {4, In::kKeyUp}}, 4, kWait},
      {"Alt+Enter never counts",
       1, NoSetup,
       {{2, In::kAltOn}, {3, In::kKeyDown}, {4, In::kKeyUp}, {5, In::kAltOff}, {11, In::kKeyDown}, {12, In::kKeyUp}},
       12, kWait},
      {"Enter pressed with Alt and released without it does not count",
       1, NoSetup, {{2, In::kAltOn}, {3, In::kKeyDown}, {4, In::kAltOff}, {5, In::kKeyUp}}, -1, kWait},
      {"joystick button 1 counts on its release", 1, NoSetup, {{3, In::kJoyOn}, {4, In::kJoyOff}}, 4, kWait},
      {"mode 0 is not ended by a skip",
       0, NoSetup, {{3, In::kSkipOn}, {6, In::kDown}, {7, In::kUp}}, 7, kWait},
      {"mode 1 while skipping ends at once",
       1, [](CScriptContext& s, StandIns&, EngineContext&) { s.SetSkipping(1); }, {}, 1, kSkip},
      {"mode 1: a skip started during the wait ends it", 1, NoSetup, {{4, In::kSkipOn}}, 4, kSkip},
      {"mode 1: read-text skip on a message read before ends it at once",
       1, [](CScriptContext& s, StandIns&, EngineContext&) { s.m_readSkipBits = 3; }, {}, 1, kSkip},
      // Op 141 at 10 ms: 10 + 1320; the first resumption (20 ms) opens the
      // gate and starts the delay over from there.
      {"automatic reading: ((10 / 2) x 13 + 1) x 20 ms", 1, AutoReading, {}, 134, kAuto},
      {"automatic reading: the delay starts over when a held button is let go",
       1, AutoReading, {{2, In::kDown}, {51, In::kUp}}, 183, kAuto},
      {"automatic reading: a click ends it early", 1, AutoReading, {{30, In::kDown}, {31, In::kUp}}, 31, kAuto},
      {"automatic reading without a wait factor",
       1, [](CScriptContext& s, StandIns& si, EngineContext&) { s.SetAutoMode(1); si.save.SetAutoModeWait(0); }, {}, 2,
       kAuto},
      {"automatic reading switched off: a click is needed",
       1, AutoReading, {{5, In::kAutoOff}, {8, In::kDown}, {9, In::kUp}}, 9, kWait},
      // Window 0 shows nothing: (0 x 13 + 1) x 20 ms from 30 ms, started over at 40.
      {"automatic reading switched on during the wait", 1, NoSetup, {{3, In::kAutoOn}}, 6, kAuto},
      {"hidden windows: no click ends the wait",
       1, NoSetup,
       {{2, In::kHide}, {3, In::kDown}, {4, In::kUp}, {5, In::kDown}, {6, In::kUp}, {8, In::kShow}, {10, In::kDown},
        {11, In::kUp}},
       11, kWait},
      {"hidden windows: not even a plain wait",
       0, NoSetup, {{2, In::kHide}, {3, In::kDown}, {4, In::kUp}, {5, In::kShow}}, -1, kWait},
      {"hidden windows: a click held over the unhiding does not count",
       0, NoSetup, {{2, In::kHide}, {3, In::kDown}, {5, In::kShow}, {6, In::kUp}, {8, In::kDown}, {9, In::kUp}}, 9,
       kWait},
      {"a cancel of a pending text, then op 141: completes at once",
       1,
       [](CScriptContext& s, StandIns&, EngineContext&) {
         s.m_state = 43;
         s.CancelWait();
         EXPECT_EQ(s.GetWaitState(), 43) << "the text is not ended by it";
         s.m_state = kStateStartPending;
       },
       {}, 1, -1},
      {"a cancel, then a plain op 141", 0,
       [](CScriptContext& s, StandIns&, EngineContext&) {
         s.m_state = 43;
         s.CancelWait();
         s.m_state = kStateStartPending;
       },
       {}, 1, -1},
      {"a cancel during the wait ends it", 0, NoSetup, {{5, In::kCancel}}, 5, kWait, false},
      {"voice-only mode: the wait ends with the voice", 1, VoiceOnly, {{5, In::kVoiceEnds}}, 5, kWait},
      {"voice-only mode: a click ends it too", 1, VoiceOnly, {{3, In::kDown}, {4, In::kUp}}, 4, kWait},
      {"voice-only mode while skipping", 1, VoiceOnly, {{3, In::kSkipOn}}, 3, kSkip},
      {"automatic reading with a voice waits for the voice",
       1,
       [](CScriptContext& s, StandIns& si, EngineContext& ctx) {
         AutoReading(s, si, ctx);
         s.SetVoiceState(1);
         si.channels.playing[32] = true;
       },
       {{20, In::kVoiceEnds}}, 20, kAuto},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EngineContext& ctx = *ctx_;
    ctx.settings.m_voiceOn = 1;
    ctx.settings.m_textShown = 1;
    ctx.app.m_textLogEnabled = 0;
    platform_->input().SetLive(plat::kVkMenu, false);
    ScenarioWriter w;
    w.Op(189, Operands().Val(kWait).Val(kAuto).Val(kSkip).Val(0))
        .Op(141, Operands().U8(row.mode).Val(0))
        .Op(11)
        .Op(0);
    auto s = Start(w.Build());
    StandIns si;
    si.host.right_button = true;
    s->Connect(si.Links());
    row.setup(*s, si, ctx);
    EXPECT_EQ(Run(row, *s, si), row.ends_at);
    EXPECT_EQ(si.cursors.defaults.empty() ? -1 : si.cursors.defaults.back(), row.cursor);
    if (row.ends_at > 0 && row.finished) {
      EXPECT_FALSE(si.host.right_button) << "the end of a click wait clears the right button";
      EXPECT_TRUE(si.log.Has("menu 5 0")) << "and the save enable";
      EXPECT_EQ(s->m_cancelWait, 0);
    }
    // Op 189 is 18 bytes, op 141 7, op 11 2: a wait that ends in a later
    // idle call runs op 11 in that same call.
    if (row.ends_at > 1) {
      EXPECT_EQ(s->m_pc, 27u) << "the instruction after the wait ran in the same idle call";
    } else if (row.ends_at == 1) {
      EXPECT_EQ(s->m_pc, 25u) << "completed at once";
    }
    if (row.mode == 1) {
      EXPECT_EQ(ctx.app.m_textLogEnabled, 1);
    }
  }
}

TEST_F(ClickWaitTest, TheVoiceWaitMarksItsChannelDone) {
  ScenarioWriter w;
  w.Op(141, Operands().U8(1).Val(0)).Op(0);
  auto s = Start(w.Build());
  ctx_->settings.m_voiceOn = 1;
  ctx_->settings.m_textShown = 0;
  s->SetVoiceState(1);
  stand_ins_.channels.playing[32] = true;
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(s->GetWaitState(), -11);
  EXPECT_EQ(IdleCall(*s), 1u);
  stand_ins_.channels.playing[32] = false;
  EXPECT_EQ(IdleCall(*s), 0u) << "ended, and op 0 ran";
  EXPECT_EQ(s->GetChannelState(32), 1);
}

TEST_F(ClickWaitTest, WithoutASoundManagerTheVoiceWaitEndsAtOnce) {
  ScenarioWriter w;
  w.Op(141, Operands().U8(1).Val(0)).Op(0);
  auto s = Start(w.Build());
  ScriptLinks links = stand_ins_.Links();
  links.sound = nullptr;
  s->Connect(links);
  ctx_->settings.m_voiceOn = 1;
  ctx_->settings.m_textShown = 0;
  s->SetVoiceState(1);
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(s->GetWaitState(), -11);
  EXPECT_EQ(IdleCall(*s), 0u);
}

}  // namespace
}  // namespace engine::testing
