#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.h"
#include "fake_engine.h"
#include "platform/keys.h"

namespace engine::testing {
namespace {

struct Counts {
  int frame = 0, slow = 0, anim = 0;
};

class CountingWindow : public CMainWnd {
 public:
  CountingWindow(CEngineApp& app, std::unique_ptr<EngineFactory> f, Counts& c) : CMainWnd(app, std::move(f)), c_(c) {}
  void FrameTick(uint32_t now) override {
    ++c_.frame;
    CMainWnd::FrameTick(now);
  }
  void SlowTick(uint32_t now) override {
    ++c_.slow;
    CMainWnd::SlowTick(now);
  }
  bool StepAnimation(uint32_t now) override {
    ++c_.anim;
    return CMainWnd::StepAnimation(now);
  }
  Counts& c_;
};

class CountingApp : public FakeEngineApp {
 public:
  CountingApp(EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg, Counts& c)
      : FakeEngineApp(ctx, std::move(folder), log, cfg), c_(c) {}
  std::unique_ptr<CMainWnd> MakeWindow(std::unique_ptr<FakeFactory> f) override {
    return std::make_unique<CountingWindow>(*this, std::move(f), c_);
  }
  Counts& c_;
};

// The headless platform waiting as the desktop one does: the idle loop asks
// it for sleeps until the next thing is due, and each moves its virtual time
// that far (or to the next scripted event).
class SleepingPlatform final : public plat::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool IsHeadless() const override { return false; }
  void WaitForEvents(uint32_t ms) override {
    sleeps.push_back(ms);
    HeadlessPlatform::WaitForEvents(ms);
  }
  std::vector<uint32_t> sleeps;
};

class IdleLoopTest : public AppFixture {
 protected:
  CEngineApp& Start(uint32_t start_ms = 1000, bool sleeping = false) {
    options_.start_ms = start_ms;
    if (sleeping) {
      auto p = std::make_unique<SleepingPlatform>(options_);
      sleeping_ = p.get();
      platform_ = std::move(p);
    } else {
      platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    }
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<CountingApp>(*ctx_, folder_, log_, cfg_, counts_);
    CountingApp* a = app.get();
    app_ = std::move(app);
    EXPECT_EQ(app_->InitInstance(), 1);
    script_ = a->fakes->script;
    layers_ = a->fakes->layers;
    sound_ = &a->fakes->sound->fake_manager();
    screens_ = a->fakes->screens;
    return *app_;
  }
  void At(uint32_t t) { platform_->vclock().Set(t); }

  Counts counts_;
  SleepingPlatform* sleeping_ = nullptr;
  EngineLog log_;
  FakeConfig cfg_;
  FakeScript* script_ = nullptr;
  FakeLayers* layers_ = nullptr;
  FakeSoundManager* sound_ = nullptr;
  FakeScreens* screens_ = nullptr;
};

TEST_F(IdleLoopTest, PointerCheckEvery17msWithoutBurstsAndSlowUpdateOnEveryCall) {
  CEngineApp& app = Start(0);
  app.m_frameBase = 0;
  struct Step {
    uint32_t at;
    int frames;  // pointer checks so far
    uint32_t base;
  } steps[] = {
      {16, 0, 0},   // 16 ms after the base: nothing
      {17, 0, 0},   // exactly 17: still nothing (strictly more)
      {40, 1, 34},  // 40: one check, base = last multiple of 17 below now
      {50, 1, 34},
      {52, 2, 51},
      {500, 3, 493},  // a long stall: one check, no catch-up
  };
  int calls = 0;
  for (const Step& s : steps) {
    At(s.at);
    app.OnIdle(0);
    ++calls;
    EXPECT_EQ(counts_.frame, s.frames) << s.at;
    EXPECT_EQ(app.m_frameBase, s.base) << s.at;
    EXPECT_EQ(counts_.slow, calls) << "slow update on every call";
    EXPECT_EQ(script_->steps, calls) << "one instruction per idle call";
  }
}

TEST_F(IdleLoopTest, ClockWrapDoesNotStopTheTicks) {
  CEngineApp& app = Start(0xFFFFFFF0u);
  app.m_frameBase = 0xFFFFFFF0u;
  At(5);  // 21 ms later, past the wrap
  app.OnIdle(0);
  EXPECT_EQ(counts_.frame, 1);
  EXPECT_EQ(app.m_frameBase, 0xFFFFFFF0u + 17u);
}

TEST_F(IdleLoopTest, InactiveTimeIsNotGameTime) {
  CEngineApp& app = Start(1000);
  app.OnIdle(0);
  uint32_t game = app.state().GameClock();
  platform_->Apply(plat::ScriptedEvent{0, plat::ScriptedEvent::Type::kFocusLost});
  app.RunOnce();
  int steps = script_->steps;
  At(platform_->clock().Now() + 5000);
  app.OnIdle(0);
  EXPECT_EQ(script_->steps, steps) << "no script step while inactive";
  EXPECT_EQ(app.state().GameClock(), game + (app.state().m_idleClock - app.state().m_pausedTime - game));
  EXPECT_GE(app.state().m_pausedTime, 5000u);
  platform_->Apply(plat::ScriptedEvent{0, plat::ScriptedEvent::Type::kFocusGained});
  uint32_t before = app.state().GameClock();
  app.RunOnce();
  EXPECT_LE(app.state().GameClock() - before, 2u) << "the game clock stood still while inactive";
}

TEST_F(IdleLoopTest, MinimisedMeansNoScriptStep) {
  CEngineApp& app = Start();
  platform_->hwindow().Minimize();
  app.OnIdle(0);
  app.OnIdle(0);
  EXPECT_EQ(script_->steps, 0);
  platform_->hwindow().Restore();
  app.OnIdle(0);
  EXPECT_EQ(script_->steps, 1);
}

TEST_F(IdleLoopTest, ScriptEndDestroysTheWindowAndTheSetupFileIsWritten) {
  CEngineApp& app = Start();
  script_->ends_after = 3;
  int loops = 0;
  while (app.RunOnce() && loops < 100) ++loops;
  EXPECT_EQ(script_->steps, 3);
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_EQ(app.OnIdle(0), 0);
  app.ExitInstance();
  EXPECT_NE(ReadSetup().find("UserSetup="), std::string::npos);
}

TEST_F(IdleLoopTest, ReleasedCtrlAndShiftEndTheirSkips) {
  CEngineApp& app = Start();
  platform_->Apply(plat::ScriptedEvent{0, plat::ScriptedEvent::Type::kKeyDown, plat::kVkControl});
  app.RunOnce();
  script_->ctrl_skip = 1;
  app.OnIdle(0);
  EXPECT_EQ(script_->ctrl_skip, 1) << "Ctrl held";
  platform_->Apply(plat::ScriptedEvent{0, plat::ScriptedEvent::Type::kKeyUp, plat::kVkControl});
  app.RunOnce();
  EXPECT_EQ(script_->ctrl_skip, 0);
  EXPECT_EQ(script_->shift_skip, 0);
}

TEST_F(IdleLoopTest, AnimationSpacesItsStepsFromThePointerCheck) {
  CEngineApp& app = Start(0);
  layers_->gsf = true;
  At(100);
  app.OnIdle(0);  // the pointer check is due first
  EXPECT_EQ(counts_.frame, 1);
  EXPECT_EQ(counts_.anim, 0);
  At(105);  // less than 10 ms later: neither runs
  app.OnIdle(0);
  EXPECT_EQ(counts_.frame, 1);
  EXPECT_EQ(counts_.anim, 0);
  At(111);  // now the animation step
  app.OnIdle(0);
  EXPECT_EQ(counts_.anim, 1);
  EXPECT_EQ(counts_.frame, 1);
}

TEST_F(IdleLoopTest, EndedChannelsFinishTheirWaits) {
  CEngineApp& app = Start();
  sound_->playing.fill(true);
  sound_->playing[7] = false;
  script_->state[7] = 4;  // play once, release at the end
  script_->waited = 7;
  app.mainWindow()->SlowTick(platform_->clock().Now());
  EXPECT_EQ(script_->state[7], 0);
  EXPECT_EQ(sound_->stopped, std::vector<int>{7 * 2 + 1});
  EXPECT_EQ(script_->waited, -1);
  EXPECT_EQ(script_->end_waits, 1);
  // The voice ends while a command waits for it.
  sound_->playing[32] = false;
  script_->voice = 2;
  app.mainWindow()->SlowTick(platform_->clock().Now());
  EXPECT_EQ(script_->voice, 0);
  EXPECT_EQ(script_->state[32], 1);
  EXPECT_EQ(script_->end_waits, 2);
}

// The colour fade with music hands its wait to the window: once the fade is
// done the slow tick stops the music if it still plays, and on a later tick
// ends the command's wait and gives the right button back.
TEST_F(IdleLoopTest, ColourFadeWithMusicEndsWhenTheMusicHasStopped) {
  CEngineApp& app = Start();
  CMainWnd& w = *app.mainWindow();
  w.m_rightButtonActive = 1;
  w.HoldRightButton();
  EXPECT_EQ(w.m_rightButtonActive, 0);
  w.SetColorFadeRunning(true);
  w.SetMusicStopPending();
  sound_->playing[33] = true;  // the fake script's music is streamed
  w.SlowTick(platform_->clock().Now());
  EXPECT_TRUE(sound_->stopped.empty()) << "nothing while the fade runs";
  EXPECT_EQ(script_->end_waits, 0);
  w.SetColorFadeRunning(false);
  w.SlowTick(platform_->clock().Now());
  EXPECT_EQ(sound_->stopped, std::vector<int>{33 * 2 + 1});
  EXPECT_EQ(script_->end_waits, 0);
  sound_->playing[33] = false;
  w.SlowTick(platform_->clock().Now());
  EXPECT_EQ(script_->end_waits, 1);
  EXPECT_EQ(w.m_rightButtonActive, 1);
  w.SlowTick(platform_->clock().Now());
  EXPECT_EQ(script_->end_waits, 1) << "once";
}

// The loop's sleep after an idle call that ran nothing: until the soonest
// of the parts' due times, never less than a millisecond, never more than a
// second; the game clock goes to the message windows.
TEST_F(IdleLoopTest, TheLoopSleepsUntilTheSoonestPartIsDue) {
  CEngineApp& app = Start(1000);
  script_->ready = 0;
  app.OnIdle(0);
  app.state().m_pausedTime = 300;
  FakeScreens& screens = *screens_;
  struct Case {
    uint32_t script, layers, sound;
    bool screen_open;
    uint32_t want;
  } cases[] = {
      {kIdleNothingDue, kIdleNothingDue, kIdleNothingDue, false, 1000},
      {40, kIdleNothingDue, kIdleNothingDue, false, 40},
      {40, 25, kIdleNothingDue, false, 25},
      {40, 25, kIdleEveryCall, false, 1},
      {kIdleNothingDue, kIdleNothingDue, kIdleNothingDue, true, 1},
      {5000, kIdleNothingDue, kIdleNothingDue, false, 1000},
      {kIdleNothingDue, 999, kIdleNothingDue, false, 999},
  };
  for (const Case& c : cases) {
    script_->due = c.script;
    layers_->due = c.layers;
    sound_->due = c.sound;
    screens.open = c.screen_open;
    EXPECT_EQ(app.IdleWaitMs(), c.want) << c.script << " " << c.layers << " " << c.sound << " " << c.screen_open;
    EXPECT_EQ(layers_->due_asked_at, platform_->clock().Now() - 300) << "asked with the game clock";
  }
}

// The pointer check counts only when it has something to let go: a button
// byte or key still set while the pointer is outside the client area. Then
// the loop wakes for its next 17 ms step.
TEST_F(IdleLoopTest, APointerOutsideWithAButtonDownWakesTheLoopForTheNextCheck) {
  CEngineApp& app = Start(1000);
  script_->ready = 0;
  At(1040);
  app.OnIdle(0);
  ASSERT_EQ(app.m_frameBase, 1037u);
  CMainWnd& w = *app.mainWindow();
  plat::InputState& in = platform_->input();
  struct Case {
    bool in_window;
    plat::Point at;
    uint8_t button;
    uint32_t want;
  } cases[] = {
      {true, {10, 10}, 0, 1000},   // inside, nothing held
      {true, {10, 10}, 1, 1000},   // inside: the check lets go of nothing
      {false, {10, 10}, 0, 1000},  // outside, nothing held
      {false, {10, 10}, 1, 15},    // outside with a button: at 1055, 18 ms after the base
      {true, {700, 10}, 1, 15},    // over the window but right of the picture
  };
  for (const Case& c : cases) {
    in.pointer_in_window = c.in_window;
    in.pointer = c.at;
    w.m_buttonDown[0] = c.button;
    EXPECT_EQ(app.IdleWaitMs(), c.want) << c.in_window << " " << c.at.x << " " << int{c.button};
  }
  w.m_buttonDown[0] = 0;
  ctx_->keyboard->KeyUp(plat::kVkReturn);  // a key in the up set
  in.pointer_in_window = false;
  EXPECT_EQ(app.IdleWaitMs(), 15u);
  At(1055);
  app.OnIdle(0);
  EXPECT_EQ(counts_.frame, 2) << "the check ran at the moment the loop woke for it";
  EXPECT_EQ(app.IdleWaitMs(), 1000u) << "and let go of the key";
}

// A waiting script whose wait ends at a time of its own: the loop sleeps
// until that very moment (not a millisecond at a time) and runs the
// instruction then.
TEST_F(IdleLoopTest, ATimedWaitEndsTheSleepOnTime) {
  CEngineApp& app = Start(1000, true);
  script_->ready = 0;
  script_->ready_at = 1250;
  int turns = 0;
  while (script_->steps == 0 && turns < 50 && app.RunOnce()) ++turns;
  EXPECT_EQ(script_->steps, 1);
  EXPECT_EQ(platform_->clock().Now(), 1250u) << "the instruction ran at the end of the wait";
  EXPECT_LE(turns, 3);
  ASSERT_FALSE(sleeping_->sleeps.empty());
  EXPECT_EQ(sleeping_->sleeps.front(), 250u);
}

// A long sleep of an inactive window is paused time up to the activation
// that ends it: the game clock goes on where it stood.
TEST_F(IdleLoopTest, AnInactiveWindowsLongSleepIsPausedTime) {
  CEngineApp& app = Start(1000, true);
  script_->ready = 0;
  app.RunOnce();
  const uint32_t game = app.state().GameClock();
  platform_->Apply(plat::ScriptedEvent{0, plat::ScriptedEvent::Type::kFocusLost});
  ASSERT_TRUE(plat::ParseInputScript("3500 focus gained\n", options_.events, nullptr));
  platform_->AddEvents(options_.events);
  while (!app.mainWindow()->IsActive() || platform_->clock().Now() < 3500) ASSERT_TRUE(app.RunOnce());
  EXPECT_GE(sleeping_->sleeps.size(), 2u);
  EXPECT_GE(*std::max_element(sleeping_->sleeps.begin(), sleeping_->sleeps.end()), 1000u) << "it slept";
  EXPECT_LE(app.state().GameClock() - game, 2u) << "the inactive time is not game time";
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(IdleLoopTest, ModalLoopTakesTheMessagesAndNoIdleRuns) {
  CEngineApp& app = Start();
  ASSERT_TRUE(plat::ParseInputScript("1005 key ENTER\n1010 key ESC\n", options_.events, nullptr));
  platform_->AddEvents(options_.events);
  std::vector<uint32_t> keys;
  bool ok = app.RunModalLoop(
      [&](const plat::Message& m) {
        if (m.kind == plat::MsgKind::kKeyUp) keys.push_back(m.code);
      },
      [&] { return keys.size() == 2; });
  EXPECT_TRUE(ok);
  EXPECT_EQ(keys, (std::vector<uint32_t>{13, 27}));
  EXPECT_EQ(script_->steps, 0) << "the script does not run under a modal loop";
}

}  // namespace
}  // namespace engine::testing
