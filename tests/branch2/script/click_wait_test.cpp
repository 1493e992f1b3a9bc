// The click waits of op 141 on the keyboard state the main window fills and
// the frame timer's time: each row an input script by idle call (10 ms
// apart) and the idle call at which the wait ends; the keyboard state's
// Poll and skip test; the automatic deadline; IsSameVoice.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/keyboard_state.h"
#include "mastov_script_fixture.h"
#include "platform/keys.h"

namespace branch2::testing {
namespace {

constexpr uint8_t kSetVariable = 65;
constexpr uint8_t kLeft = plat::kVkLButton, kEnter = plat::kVkReturn, kAlt = plat::kVkMenu;
constexpr uint8_t kCtrl = plat::kVkControl, kShift = plat::kVkShift;

// kDown and kUp change both the live state and the recorded sets, as a window message would. kHold
// and kRelease change the live state alone, for a key that is held without the sets knowing of it.
enum class In { kDown, kUp, kHold, kRelease, kPause, kResume, kCtrlSkip, kVoiceEnds };

struct Event {
  int call;  // before this idle call (0: before the first)
  In what;
  uint8_t vk = 0;
};

class ClickWaitTest : public MastovScriptFixture {
 protected:
  void SetUp() override {
    MastovScriptFixture::SetUp();
    ctx_->keyboard = &keyboard_;
  }
  // `keyboard_` belongs to this class and is destroyed before the base fixture's members, so the
  // context must not keep pointing to it.
  void TearDown() override { ctx_->keyboard = nullptr; }

  // A key or button as the main window records it: live, and in the sets.
  void Press(uint8_t vk) {
    platform_->input().SetLive(vk, true);
    keyboard_.KeyDown(vk);
  }
  void Let(uint8_t vk) {
    platform_->input().SetLive(vk, false);
    keyboard_.KeyUp(vk);
  }
  void Apply(CScriptContext& s, const Event& e) {
    switch (e.what) {
      case In::kDown: Press(e.vk); break;
      case In::kUp: Let(e.vk); break;
      case In::kHold: platform_->input().SetLive(e.vk, true); break;
      case In::kRelease: platform_->input().SetLive(e.vk, false); break;
      case In::kPause: timer_.SetPaused(true); break;
      case In::kResume: timer_.SetPaused(false); break;
      case In::kCtrlSkip: s.SetCtrlHeldSkip(1); break;
      // Channel 32 is where the wait looks for the playing voice.
      case In::kVoiceEnds: stand_ins_.channels.playing[32] = false; break;
    }
  }
  // Idle calls 10 ms apart with the events applied before their calls: the
  // call at which variable 1 (set right after the wait) is set, -1 none
  // within `limit`.
  int CallWaitEnds(CScriptContext& s, const std::vector<Event>& events, int limit = 300) {
    for (const Event& e : events)
      if (e.call == 0) Apply(s, e);
    for (int i = 1; i <= limit; ++i) {
      for (const Event& e : events)
        if (e.call == i) Apply(s, e);
      IdleCall(s);
      if (s.m_variables->Get(1) != 0) return i;
      platform_->vclock().Advance(10);
    }
    return -1;
  }

  engine::CKeyboardState keyboard_{platform_};
};

struct WaitRow {
  const char* what;
  uint8_t mode;
  bool auto_mode;
  uint8_t speed;
  bool voice;  // a voice is waited for and plays
  bool skipping;
  bool cancel_first;
  std::vector<Event> events;
  int ends_at;
};

// The timed rows follow from the first look being at call 2, 10 ms in. With 1300 ms the deadline
// is at 1310 ms, which is call 132. A pause from call 11 to call 61 takes out 500 ms, or 50 calls,
// giving 182. A voice still playing at the deadline holds the wait until it stops, here at call
// 200; one that stops at call 50 leaves the deadline in charge.
TEST_F(ClickWaitTest, EachInputScriptEndsTheWaitAtItsIdleCall) {
  const WaitRow rows[] = {
      {"Enter held through a message wait clicks on release", 1, false, 0, false, false, false,
       {{2, In::kDown, kEnter}, {6, In::kUp, kEnter}}, 6},
      {"a press at the first look after the wait began is the one that started it", 1, false, 0, false, false,
       false, {{2, In::kDown, kLeft}, {3, In::kUp, kLeft}, {4, In::kDown, kLeft}, {5, In::kUp, kLeft}}, 5},
      {"Alt held while Enter is pressed never clicks; a plain Enter later does", 1, false, 0, false, false, false,
       {{2, In::kHold, kAlt}, {3, In::kDown, kEnter}, {4, In::kUp, kEnter}, {5, In::kRelease, kAlt},
        {7, In::kDown, kEnter}, {8, In::kUp, kEnter}},
       8},
      {"a wait entered with the button held needs a release and a new press", 1, false, 0, false, false, false,
       {{0, In::kDown, kLeft}, {3, In::kUp, kLeft}, {5, In::kDown, kLeft}, {6, In::kUp, kLeft}}, 6},
      {"a plain click wait ends on the click", 0, false, 0, false, false, false,
       {{3, In::kDown, kLeft}, {4, In::kUp, kLeft}}, 4},
      // "At once": the instruction after the wait runs on the next call.
      {"an active skip ends the message wait at once", 1, false, 0, false, true, false, {}, 2},
      {"a held skip begun during the wait ends it", 1, false, 0, false, false, false, {{4, In::kCtrlSkip}}, 4},
      // The deadline counts from the first look, where the arming goes.
      {"automatic reading without a voice: s 13, n 0 gives 1300 ms", 1, true, 13, false, false, false, {}, 132},
      {"automatic reading with a voice that ends later", 1, true, 13, true, false, false,
       {{200, In::kVoiceEnds}}, 200},
      {"automatic reading with a voice that ends first", 1, true, 13, true, false, false,
       {{50, In::kVoiceEnds}}, 132},
      {"speed 0 ends the wait at the next idle call", 1, true, 0, false, false, false, {}, 2},
      {"focus lost for 500 ms does not count toward the deadline", 1, true, 13, false, false, false,
       {{11, In::kPause}, {61, In::kResume}}, 182},
      {"a click ends automatic reading before its deadline", 1, true, 13, false, false, false,
       {{20, In::kDown, kLeft}, {21, In::kUp, kLeft}}, 21},
      {"a cancel request before op 141 ends it at once", 1, false, 0, false, false, true, {}, 2},
  };
  for (const WaitRow& r : rows) {
    SCOPED_TRACE(r.what);
    // Assigning a new value empties the sets of the last row while the address the context holds
    // stays the same. The live keys belong to the platform and are released separately.
    keyboard_ = engine::CKeyboardState(platform_);
    platform_->input().ReleaseAllLive();
    stand_ins_.channels.playing[32] = r.voice;
    stand_ins_.save.SetAutoModeWait(r.speed);
    ScenarioWriter w;
    // The script has two waits, each followed by op 65 setting a variable. Variable 1 dates the
    // end of the first wait, and variable 2 tells whether the second one ended too. Their second
    // operands, 7 and 0, differ so that the stored parameter shows which wait set it.
    w.Op(141, Operands().U8(r.mode).Val(7)).Op(kSetVariable, Operands().U16(1).Val(1));
    w.Op(141, Operands().U8(r.mode).Val(0)).Op(kSetVariable, Operands().U16(2).Val(1)).Op(0);
    auto s = Start(w);
    s->SetAutoMode(r.auto_mode ? 1 : 0);
    s->SetVoiceState(r.voice ? 1 : 0);
    s->SetSkipping(r.skipping ? 1 : 0);
    // No idle call has run yet, so op 141 meets a request that is already pending.
    if (r.cancel_first) s->CancelWait();
    EXPECT_EQ(CallWaitEnds(*s, r.events), r.ends_at);
    if (r.ends_at > 0) EXPECT_EQ(s->m_waitParameter, 7);
    // A skip that goes on, or automatic reading, would end the second wait without any input, so
    // those rows cannot show whether the first press was used up.
    bool skip_goes_on = r.skipping;
    for (const Event& e : r.events) skip_goes_on |= e.what == In::kCtrlSkip;
    if (!skip_goes_on && !r.cancel_first && !r.auto_mode) {
      // The press that answered the first wait answers no other.
      for (int i = 0; i < 20; ++i) IdleCall(*s);
      EXPECT_EQ(s->m_variables->Get(2), 0) << "the second wait goes on";
      EXPECT_EQ(s->m_cancelWait, 0u);
    }
  }
}

// Of the four values op 189 sets, this wait shows the first, 5. The log flag is cleared beforehand
// so that finding it at 1 proves the wait set it.
TEST_F(ClickWaitTest, TheMessageWaitSetsItsCursorsPermissionsAndByte) {
  ScenarioWriter w;
  w.Op(189, Operands().Val(5).Val(6).Val(7).Val(8));
  w.Op(141, Operands().U8(1).Val(0)).Op(kSetVariable, Operands().U16(1).Val(1)).Op(0);
  auto s = Start(w);
  ctx_->app.m_textLogEnabled = 0;
  EXPECT_EQ(CallWaitEnds(*s, {{4, In::kDown, kLeft}, {5, In::kUp, kLeft}}), 5);
  EXPECT_EQ(stand_ins_.cursors.defaults, std::vector<int32_t>{5}) << "the click-wait cursor";
  EXPECT_EQ(ctx_->app.m_textLogEnabled, 1) << "the backlog records again";
  EXPECT_TRUE(stand_ins_.log.Has("menu 4 1")) << "quick load allowed";
  EXPECT_TRUE(stand_ins_.log.Has("menu 5 0")) << "quick save taken back at the end";
  EXPECT_FALSE(stand_ins_.host.right_button) << "game input off at the end";
}

// The same click is played twice on one script. With the windows' state at 2 it is lost, and after
// 10 calls the wait still stands. With the state at 1 the wait ends at call 4, on the new release;
// had the first click been kept, it would have ended sooner.
TEST_F(ClickWaitTest, AHiddenMessageWindowDropsTheInputAndKeepsWaiting) {
  ScenarioWriter w;
  w.Op(141, Operands().U8(0).Val(0)).Op(kSetVariable, Operands().U16(1).Val(1)).Op(0);
  auto s = Start(w);
  stand_ins_.host.windows_state = 2;
  EXPECT_EQ(CallWaitEnds(*s, {{3, In::kDown, kLeft}, {4, In::kUp, kLeft}}, 10), -1);
  stand_ins_.host.windows_state = 1;
  EXPECT_EQ(CallWaitEnds(*s, {{3, In::kDown, kLeft}, {4, In::kUp, kLeft}}, 10), 4);
}

// The columns are halved in whole numbers: speed 2 with 41 columns gives 10 * 2 * 20 = 400 ms. No
// columns at all gives the same time as 20 would, 10 * 13 * 10 = 1300 ms, not zero.
TEST_F(ClickWaitTest, TheAutomaticDeadlineIsTenTimesTheSpeedTimesHalfTheColumns) {
  struct Row {
    uint8_t speed;
    uint32_t columns;
    uint32_t ms;
  } rows[] = {{13, 0, 1300}, {13, 40, 2600}, {2, 41, 400}, {0, 50, 0}, {1, 21, 100}};
  auto s = Start(ScenarioWriter().Op(0));
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.speed) + " " + std::to_string(r.columns));
    stand_ins_.save.SetAutoModeWait(r.speed);
    stand_ins_.messages.visible = r.columns;
    // Only 256 ms remain before the counter wraps, so the deadlines of 400 ms and more lie past
    // zero. The unsigned difference below still gives their length.
    s->m_now = 0xFFFFFF00u;  // the clock about to wrap
    s->StartAutoDeadline();
    EXPECT_EQ(s->m_autoStart, 0xFFFFFF00u);
    EXPECT_EQ(s->m_autoDeadline - s->m_autoStart, r.ms);
  }
}

// Poll compares the mouse buttons with the live state, which catches a release that no KeyUp
// reported. Enter stays down in the last row although it is not live: its release is left to
// KeyUp.
TEST_F(ClickWaitTest, PollMovesALetGoButtonToTheUpSet) {
  struct Row {
    uint8_t vk;
    bool live;
    bool down_after;
  } rows[] = {{kLeft, false, false}, {kLeft, true, true}, {plat::kVkRButton, false, false},
              {kEnter, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.vk) + (r.live ? " held" : " let go"));
    engine::CKeyboardState k(platform_);
    k.KeyDown(r.vk);
    platform_->input().SetLive(r.vk, r.live);
    k.Poll();
    EXPECT_EQ(k.IsDown(r.vk), r.down_after);
    EXPECT_EQ(k.IsUp(r.vk), !r.down_after);
    // The live state outlives `k`, so it is put back for the next row.
    platform_->input().SetLive(r.vk, false);
  }
}

// Ctrl and Shift answer true at every call while held. The left button and Enter answer once, and
// then not again until a call has seen them up; the empty sets in the rows are those calls. A
// release and new press between two calls would therefore go unseen.
TEST_F(ClickWaitTest, TheSkipTestHoldsOnEveryCallForCtrlAndShiftAndOncePerPress) {
  struct Row {
    const char* what;
    std::vector<std::vector<uint8_t>> held;  // the live keys at each call
    std::vector<bool> want;
  } rows[] = {
      {"Ctrl held", {{kCtrl}, {kCtrl}, {kCtrl}}, {true, true, true}},
      {"Shift held", {{kShift}, {kShift}}, {true, true}},
      {"the button held, then let go and pressed again", {{kLeft}, {kLeft}, {}, {kLeft}}, {true, false, false, true}},
      {"Enter held, then let go and pressed again", {{kEnter}, {kEnter}, {kEnter}, {}, {kEnter}},
       {true, false, false, false, true}},
      {"nothing", {{}, {}}, {false, false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The memory of an answered press is in this object, so each row needs a new one.
    engine::CKeyboardState k(platform_);
    for (size_t i = 0; i < r.held.size(); ++i) {
      platform_->input().ReleaseAllLive();
      for (uint8_t vk : r.held[i]) platform_->input().SetLive(vk, true);
      EXPECT_EQ(k.IsSkipRequested(), r.want[i]) << "call " << i;
    }
    platform_->input().ReleaseAllLive();
  }
}

// An empty name on either side matches whatever the other holds; only two different names that are
// both set count as different voices.
TEST_F(ClickWaitTest, IsSameVoiceWhenANameIsEmptyOrBothAreEqual) {
  struct Row {
    const char* voice;
    const char* replay;
    bool same;
  } rows[] = {{"", "", true}, {"V001", "", true}, {"", "V002", true}, {"V001", "V001", true}, {"V001", "V002", false}};
  auto s = Start(ScenarioWriter().Op(0));
  for (const Row& r : rows) {
    // strncpy fills the rest of the copied range with zeros, so nothing of a longer name from the
    // row before is left. The last byte of the field is not written.
    std::strncpy(s->m_voiceName, r.voice, sizeof s->m_voiceName - 1);
    std::strncpy(s->m_replayVoiceName, r.replay, sizeof s->m_replayVoiceName - 1);
    EXPECT_EQ(s->IsSameVoice(), r.same) << r.voice << " / " << r.replay;
  }
}

}  // namespace
}  // namespace branch2::testing
