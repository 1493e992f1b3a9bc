// MASTOV's idle step on the virtual clock: the frame updates at the 17 ms
// cadence, the alternation with a playing frame animation, one instruction
// per call, nothing while minimised or inactive (the frame timer standing
// still), how long the loop sleeps by the script's state, and the clock
// wrapping past 2^32.
#include <algorithm>

#include "mastov_app_fixture.h"

namespace branch2::testing {
namespace {

class MastovIdleTest : public MastovAppFixture {
 protected:
  // The application started, its activation handled, the events so far
  // forgotten.
  TestMastovApp& Started() {
    TestMastovApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    Pump();
    script_ = app.fakes->fakes_.script;
    layers_ = app.fakes->fakes_.layers;
    script_->ready = 0;
    // The cadences counted from this moment.
    app.frameTimer().Update();
    app.m_frameBase = app.m_slowBase = app.frameTimer().Now();
    app.window->events.clear();
    app.window->frame_counts.clear();
    return app;
  }
  // `calls` idle calls, the clock moving `ms` before each.
  void Run(TestMastovApp& app, int calls, uint32_t ms) {
    for (int i = 0; i < calls; ++i) {
      platform_->vclock().Advance(ms);
      app.OnIdle(0);
    }
  }
  // The application over the real script context, run until START's
  // timed wait (or 20 calls).
  TestMastovApp& AtStartsTimedWait() {
    fake_script_ = false;
    TestMastovApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    Pump();
    CScriptContext& s = *app.fakes->real_script;
    for (int i = 0; i < 20 && s.m_state != kStateTimed; ++i) Run(app, 1, 1);
    return app;
  }
  static std::vector<uint32_t> TimesOf(const std::vector<std::string>& events, char kind) {
    std::vector<uint32_t> out;
    for (const std::string& e : events)
      if (e[0] == kind) out.push_back(static_cast<uint32_t>(std::stoul(e.substr(2))));
    return out;
  }

  engine::testing::FakeScript* script_ = nullptr;
  engine::testing::FakeLayers* layers_ = nullptr;
};

TEST_F(MastovIdleTest, FrameUpdatesKeepThe17MsCadence) {
  // Each frame update gets the whole 17 ms periods since the frame base;
  // the base keeps the phase (now minus the remainder).
  struct Case {
    const char* what;
    int calls;
    uint32_t ms;
    std::vector<uint32_t> frames;
    std::vector<uint32_t> counts;
    uint32_t base;  // the frame base after the calls
  } cases[] = {
      {"every millisecond", 60, 1, {18, 35, 52}, {1, 1, 1}, 51},
      {"every 5 ms: the base keeps its phase", 12, 5, {20, 35, 55}, {1, 1, 1}, 51},
      {"every 40 ms: one update a call", 3, 40, {40, 80, 120}, {2, 2, 3}, 119},
      {"a stall of 500 ms: one update with its 29 periods", 1, 500, {500}, {29}, 493},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMastovApp& app = Started();
    const uint32_t t0 = app.frameTimer().Now();
    Run(app, c.calls, c.ms);
    std::vector<uint32_t> frames = TimesOf(app.window->events, 'F');
    for (uint32_t& f : frames) f -= t0;
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(app.window->frame_counts, c.counts);
    EXPECT_EQ(app.m_frameBase - t0, c.base);
    EXPECT_EQ(TimesOf(app.window->events, 'L').size(), static_cast<size_t>(c.calls))
        << "the slow update on every call outside alternation mode";
    app.ExitInstance();
  }
}

TEST_F(MastovIdleTest, WithAFrameAnimationFrameUpdateAndLayerStepAlternate) {
  TestMastovApp& app = Started();
  layers_->gsf = true;
  Run(app, 200, 1);
  const std::vector<std::string>& ev = app.window->events;
  std::vector<std::string> kinds;
  std::vector<uint32_t> times;
  for (const std::string& e : ev) {
    if (e[0] == 'L') continue;
    kinds.push_back(e.substr(0, 1));
    times.push_back(static_cast<uint32_t>(std::stoul(e.substr(2))));
  }
  ASSERT_GE(kinds.size(), 8u);
  for (size_t i = 1; i < kinds.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 10u) << "10 ms apart at " << i;
  // Until the first frame update is due the animation steps alone.
  const size_t first = static_cast<size_t>(std::find(kinds.begin(), kinds.end(), "F") - kinds.begin());
  ASSERT_LT(first, 3u);
  for (size_t i = first + 1; i < kinds.size(); ++i) {
    EXPECT_NE(kinds[i], kinds[i - 1]) << "alternating at " << i;
  }
  std::vector<uint32_t> slow = TimesOf(ev, 'L');
  ASSERT_GE(slow.size(), 3u);
  for (size_t i = 1; i < slow.size(); ++i) EXPECT_EQ(slow[i] - slow[i - 1], 50u) << "every 50 ms";
  app.ExitInstance();
}

TEST_F(MastovIdleTest, OneInstructionPerCallOnlyWhileShownAndActive) {
  struct Case {
    const char* what;
    bool minimise;
    bool deactivate;
    int want_steps;
  } cases[] = {
      {"visible and active", false, false, 10},
      {"minimised: no script step", true, false, 0},
      {"inactive: no idle processing", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMastovApp& app = Started();
    script_->ready = 1;
    if (c.minimise) platform_->window().Minimize();
    if (c.deactivate) app.window->HandleMessage(plat::Message{plat::MsgKind::kAppDeactivate});
    for (int i = 0; i < 10; ++i) {
      platform_->vclock().Advance(1);
      EXPECT_EQ(app.OnIdle(0), c.deactivate ? 0 : 1);
    }
    EXPECT_EQ(script_->steps, c.want_steps);
    if (c.deactivate) EXPECT_TRUE(app.window->events.empty()) << "no frame or slow update";
    app.ExitInstance();
  }
}

TEST_F(MastovIdleTest, WhileInactiveTheFrameTimerStandsStill) {
  TestMastovApp& app = Started();
  Run(app, 1, 5);
  const uint32_t before = app.frameTimer().Now();
  app.window->HandleMessage(plat::Message{plat::MsgKind::kAppDeactivate});
  Run(app, 10, 100);
  app.window->HandleMessage(plat::Message{plat::MsgKind::kAppActivate});
  Run(app, 1, 7);
  EXPECT_EQ(app.frameTimer().Now() - before, 7u) << "only the active time counts";
  app.ExitInstance();
}

TEST_F(MastovIdleTest, ATimedWaitCountsOnlyActiveTime) {
  TestMastovApp& app = AtStartsTimedWait();
  CScriptContext& s = *app.fakes->real_script;
  ASSERT_EQ(s.m_state, kStateTimed) << "START reached its 100 ms wait";
  app.window->HandleMessage(plat::Message{plat::MsgKind::kAppDeactivate});
  Run(app, 50, 10);
  app.window->HandleMessage(plat::Message{plat::MsgKind::kAppActivate});
  Run(app, 1, 1);
  EXPECT_EQ(s.m_state, kStateTimed) << "500 ms away from the game are not waited";
  EXPECT_EQ(s.m_variables->Get(4), 0);
  for (int i = 0; i < 120 && s.m_variables->Get(4) == 0; ++i) Run(app, 1, 1);
  EXPECT_EQ(s.m_variables->Get(4), 1) << "the wait ended after its active 100 ms";
  app.ExitInstance();
}

// How long the loop may sleep by the script's state, the other parts asking
// for nothing: a timed wait to its end, a click wait and the text of ops 43
// and 44 (the message window ends it and times itself) until input or the
// longest sleep, a running script or another pending instruction not at all.
TEST_F(MastovIdleTest, TheScriptsStateSetsTheLoopsSleep) {
  TestMastovApp& app = AtStartsTimedWait();
  CScriptContext& s = *app.fakes->real_script;
  ASSERT_EQ(s.m_state, kStateTimed);
  const int32_t state = s.m_state;
  const uint32_t until = s.m_waitUntil;
  s.m_waitUntil = app.frameTimer().Now() + 30;
  struct Case {
    const char* what;
    int32_t state;
    uint32_t sleep;
  } cases[] = {
      {"a timed wait", kStateTimed, 30},
      {"a plain click wait", kStateClick, 1000},
      {"the click wait after a message", kStateMessageClick, 1000},
      {"op 43's text in the window", 43, 1000},
      {"op 44's text in the window", 44, 1000},
      {"the script runs", kStateReady, 1},
      {"automatic reading", kStateAuto, 1},
      {"another pending instruction", 112, 1},
  };
  for (const Case& c : cases) {
    s.m_state = c.state;
    EXPECT_EQ(app.IdleWaitMs(), c.sleep) << c.what;
  }
  s.m_state = state;
  s.m_waitUntil = until;
  app.ExitInstance();
}

TEST_F(MastovIdleTest, TheClockWrappingChangesNothing) {
  options_.start_ms = 0xFFFFFFFFu - 30;
  TestMastovApp& app = Started();
  const uint32_t t0 = app.frameTimer().Now();
  Run(app, 60, 1);
  std::vector<uint32_t> frames = TimesOf(app.window->events, 'F');
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0] - t0, 18u);
  EXPECT_EQ(frames[1] - frames[0], 17u);
  EXPECT_EQ(frames[2] - frames[1], 17u);
  EXPECT_EQ(app.window->frame_counts, (std::vector<uint32_t>{1, 1, 1}));
  app.ExitInstance();
}

}  // namespace
}  // namespace branch2::testing
