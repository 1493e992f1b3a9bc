#include <gtest/gtest.h>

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

class IdleLoopTest : public AppFixture {
 protected:
  CEngineApp& Start(uint32_t start_ms = 1000) {
    options_.start_ms = start_ms;
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<CountingApp>(*ctx_, folder_, log_, cfg_, counts_);
    CountingApp* a = app.get();
    app_ = std::move(app);
    EXPECT_EQ(app_->InitInstance(), 1);
    script_ = a->fakes->script;
    layers_ = a->fakes->layers;
    sound_ = &a->fakes->sound->fake_manager();
    return *app_;
  }
  void At(uint32_t t) { platform_->vclock().Set(t); }

  Counts counts_;
  EngineLog log_;
  FakeConfig cfg_;
  FakeScript* script_ = nullptr;
  FakeLayers* layers_ = nullptr;
  FakeSoundManager* sound_ = nullptr;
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
