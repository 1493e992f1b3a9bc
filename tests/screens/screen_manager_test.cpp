// The screen manager with stub screens: the stack as screens open and close
// over each other, the refused ninth push, what the last close does, the
// joystick's key messages on the virtual clock, and the system channels let
// go once their sounds have ended.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "screen_world.h"

namespace engine {
namespace {

using testing::ScreenWorld;

// A screen that stays open until the test closes it, counting the pointer
// resets it gets and answering Commit as told.
class StubScreen : public CPanel {
 public:
  // All stubs write to the one list of the fixture, so it shows the order in which the manager
  // asks different screens.
  StubScreen(int32_t n, std::vector<int32_t>* commits) : n_(n), commits_(commits) {}
  // The call is counted and then passed on, so the panel's own handling of the pointer still runs.
  void ResetPointer(const plat::Point* point) override {
    ++resets;
    CPanel::ResetPointer(point);
  }
  // The number is noted before the answer is given, so a screen that refuses is in the list too.
  bool Commit() override {
    commits_->push_back(n_);
    return commit_answer;
  }
  void OnKeyDown(uint32_t key, uint32_t, uint32_t) override { keys.push_back(key); }
  // Only marks the screen as closing. The manager takes it off the stack in its later frames,
  // which is why CloseAndStep runs two.
  void Close() { m_state = kClosing; }
  std::vector<uint32_t> keys;
  int resets = 0;
  bool commit_answer = true;

 private:
  int32_t n_;
  std::vector<int32_t>* commits_;
};

class ScreenManagerTest : public ::testing::Test {
 protected:
  ScreenManagerTest()
      : w([this](int32_t n) -> std::unique_ptr<CPanel> { return std::make_unique<StubScreen>(n, &commits); }) {
    EXPECT_TRUE(w.manager.Init());
    // Throws away what Init posted, so that each test counts only messages of its own.
    w.Posted();
  }
  // The cast holds because the fixture's maker builds nothing but stubs.
  StubScreen* Stub(int32_t n) { return static_cast<StubScreen*>(w.manager.Screen(n)); }
  // Steps until screen n has gone from the stack.
  void CloseAndStep(int32_t n) {
    Stub(n)->Close();
    // The clock is a member that only goes up, so frames run here and in a test body share one
    // rising time.
    w.manager.OnFrame(t += 50);
    w.manager.OnFrame(t += 50);
  }
  // Counting empties the queue: messages of other kinds are dropped, and a second call without new
  // posts gives 0.
  int MouseMoves() {
    int n = 0;
    for (const plat::Message& m : w.Posted()) n += m.kind == plat::MsgKind::kMouseMove;
    return n;
  }
  // Looks through all repaints recorded so far and clears none. A test that wants to see a new one
  // must empty the list first.
  bool FullRepaint() const {
    for (const plat::Rect& r : w.world.repaints)
      if (r.left == 0 && r.top == 0 && r.right == 640 && r.bottom == 480) return true;
    return false;
  }

  // Declared before the world, so it is destroyed after it. The stubs inside the manager hold a
  // pointer to this list.
  std::vector<int32_t> commits;
  ScreenWorld w;
  uint32_t t = 0;
};

// The maker would build a screen for any number, so the empty places at 4 and from 6 on come from
// Init, which does not put a screen there.
TEST_F(ScreenManagerTest, InitMakesTheFiveScreensAndTheThumbnailStrip) {
  for (int32_t n = 0; n < CScreenManager::kScreens; ++n)
    EXPECT_EQ(w.manager.Screen(n) != nullptr, n != 4 && n < 6) << "screen " << n;
  ASSERT_NE(w.manager.ThumbnailStrip(), nullptr);
  EXPECT_EQ(w.manager.ThumbnailStrip()->GetSize().x, 96);
  // The strip's height is shared by the 50 save slots, 72 pixels each.
  EXPECT_EQ(w.manager.ThumbnailStrip()->GetSize().y, 3600);
  EXPECT_EQ(w.host.thumbnail_reads, 1);
  // The strip must also be reachable through the context, by way of the screens entry there, and
  // be the same surface.
  EXPECT_EQ(w.world.ctx().windows.screens->ThumbnailStrip(), w.manager.ThumbnailStrip());
}

TEST_F(ScreenManagerTest, OpenOpenCloseCloseAsAStack) {
  CScreenManager& m = w.manager;
  ASSERT_TRUE(m.OpenOptions());
  CSurface* grabbed = m.BackBuffer();
  ASSERT_NE(grabbed, nullptr);
  ASSERT_TRUE(m.OpenLoad());
  EXPECT_EQ(m.BackBuffer(), grabbed) << "only the first open takes a copy of the screen";
  EXPECT_EQ(m.GetTopScreen(), Stub(CScreenManager::kLoad));
  // Read after both opens, so that resets which belong to the opening are not counted as the one
  // that the close must cause.
  const int resets_before = Stub(CScreenManager::kOptions)->resets;
  w.world.repaints.clear();
  w.Posted();

  // Step by step: each row is what holds after the close of that screen.
  struct Row {
    int32_t closed;
    CPanel* top;
    bool any_open;
    int mouse_moves;
    bool repainted;
  };
  // Closing the upper screen only uncovers the lower one. The game gets its mouse move and full
  // repaint once, when the stack becomes empty.
  const Row rows[] = {
      {CScreenManager::kLoad, Stub(CScreenManager::kOptions), true, 0, false},
      {CScreenManager::kOptions, nullptr, false, 1, true},
  };
  for (const Row& r : rows) {
    CloseAndStep(r.closed);
    EXPECT_EQ(m.GetTopScreen(), r.top) << "after closing " << r.closed;
    EXPECT_EQ(m.IsAnyOpen(), r.any_open) << "after closing " << r.closed;
    EXPECT_EQ(MouseMoves(), r.mouse_moves) << "after closing " << r.closed;
    EXPECT_EQ(FullRepaint(), r.repainted) << "after closing " << r.closed;
    // The script's input state is likewise left alone until the last screen has gone, and then
    // cleared a single time.
    EXPECT_EQ(w.host.input_clears, r.any_open ? 0 : 1);
  }
  EXPECT_EQ(Stub(CScreenManager::kOptions)->resets, resets_before + 1) << "the options screen on top again";
  EXPECT_EQ(w.host.pointers.size(), 1u) << "the message windows get the pointer at the last close";
  EXPECT_EQ(m.Depth(), -1);
}

// The idle loop takes every call while a screen is open (its frames, its
// own timings) and while a system sound waits for its release; else nothing.
TEST_F(ScreenManagerTest, TheIdleLoopIsDueWhileAScreenIsOpen) {
  CScreenManager& m = w.manager;
  EXPECT_EQ(m.IdleDue(), kIdleNothingDue);
  ASSERT_TRUE(m.OpenOptions());
  EXPECT_EQ(m.IdleDue(), kIdleEveryCall);
  CloseAndStep(CScreenManager::kOptions);
  EXPECT_EQ(m.IdleDue(), kIdleNothingDue);
  // Setting the mark by hand makes a sound look pending without playing one. No screen is open
  // here, so the mark alone must keep the loop running.
  m.m_soundMarks[2] = 1;
  EXPECT_EQ(m.IdleDue(), kIdleEveryCall) << "a system sound to release at its end";
}

TEST_F(ScreenManagerTest, TheNinthPushIsRefusedAsAStackOverflow) {
  // The same screen may be on the stack more than once, so eight pushes of one screen fill it.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(w.manager.OpenOptions()) << "push " << i + 1;
  EXPECT_FALSE(w.manager.OpenConfirm(nullptr, nullptr, 0));
  // Depth is the index of the top entry, so eight screens give 7 and an empty stack gives -1. The
  // refused push leaves it unchanged.
  EXPECT_EQ(w.manager.Depth(), 7);
  EXPECT_EQ(w.host.overflows, 1);
  EXPECT_FALSE(Stub(CScreenManager::kConfirm)->m_open);
}

TEST_F(ScreenManagerTest, AFailedCopyOfTheScreenOpensNothing) {
  IPanelLayers* layers = w.world.ctx().windows.layers;
  // Without the layers there is no picture to copy, so the first open fails before it pushes
  // anything.
  w.world.ctx().windows.layers = nullptr;
  EXPECT_FALSE(w.manager.OpenSave());
  // Put back before the checks, so that the rest of the world finds its layers again whatever they
  // show.
  w.world.ctx().windows.layers = layers;
  EXPECT_EQ(w.manager.Depth(), -1);
  EXPECT_FALSE(Stub(CScreenManager::kSave)->m_open);
}

TEST_F(ScreenManagerTest, InputGoesToTheTopScreen) {
  ASSERT_TRUE(w.manager.OpenOptions());
  ASSERT_TRUE(w.manager.OpenBacklog());
  // The options screen is still open underneath, but must not see the key. Once the backlog
  // closes, the next key reaches it without any further call.
  w.manager.OnKeyDown(plat::kVkUp, 0, 0);
  EXPECT_EQ(Stub(CScreenManager::kBacklog)->keys, (std::vector<uint32_t>{plat::kVkUp}));
  EXPECT_TRUE(Stub(CScreenManager::kOptions)->keys.empty());
  CloseAndStep(CScreenManager::kBacklog);
  w.manager.OnKeyDown(plat::kVkDown, 0, 0);
  EXPECT_EQ(Stub(CScreenManager::kOptions)->keys, (std::vector<uint32_t>{plat::kVkDown}));
}

TEST_F(ScreenManagerTest, CommitStopsAtTheFirstRefusal) {
  Stub(CScreenManager::kSave)->commit_answer = false;
  // No screen is open here, so CommitAll asks closed screens as well. It goes by number: 0 agrees,
  // 1 is the save screen and refuses, and the later ones are not asked.
  w.manager.CommitAll();
  EXPECT_EQ(commits, (std::vector<int32_t>{0, 1}));
}

TEST_F(ScreenManagerTest, HidingTheWindowsWhileEveryOpenScreenIsInTransition) {
  EXPECT_TRUE(w.manager.AllowsHideWindows()) << "no screen open";
  ASSERT_TRUE(w.manager.OpenOptions());
  ASSERT_TRUE(w.manager.OpenLoad());
  EXPECT_TRUE(w.manager.AllowsHideWindows()) << "both opening";
  // Ends the transition of the lower screen only. One settled screen anywhere in the stack is
  // enough to forbid hiding, even below one still opening.
  Stub(CScreenManager::kOptions)->m_inTransition = 0;
  EXPECT_FALSE(w.manager.AllowsHideWindows()) << "one fully open";
}

TEST_F(ScreenManagerTest, SystemChannelsAreLetGoOnceTheirSoundsEnd) {
  testing::FakeChannels& ch = w.host.channels;
  // The manager notices a sound by polling. This frame sees channel 36 playing and marks it, and
  // the next frame that finds it silent releases it and drops the mark.
  ch.playing = {36};
  w.manager.OnFrame(t += 50);
  EXPECT_TRUE(ch.released.empty());
  ch.playing.clear();
  w.manager.OnFrame(t += 50);
  EXPECT_EQ(ch.released, (std::vector<int32_t>{36})) << "the channel that played, and only it";
  w.manager.OnFrame(t += 50);
  EXPECT_EQ(ch.released.size(), 1u) << "released once";
  // Nothing is let go while a screen is open.
  ch.playing = {37};
  ASSERT_TRUE(w.manager.OpenOptions());
  ch.playing.clear();
  w.manager.OnFrame(t += 50);
  EXPECT_EQ(ch.released.size(), 1u);
}

// --- Joystick -------------------------------------------------------------------

class JoystickTest : public ::testing::Test {
 protected:
  JoystickTest() {
    // The option is set before Init, which is where the manager finds out whether a joystick is
    // present.
    w.world.platform()->options().joystick = true;
    EXPECT_TRUE(w.manager.Init());
    w.Posted();
  }
  void Hold(uint16_t mask) {
    // The event carries the whole mask of held directions and buttons. It stays in force until the
    // next Hold, and 0 releases everything.
    plat::ScriptedEvent e;
    e.type = plat::ScriptedEvent::Type::kJoystick;
    e.delta = mask;
    w.world.platform()->Apply(e);
  }
  // "down 38" / "up 13" for each key message posted by the step at `time`.
  std::vector<std::string> Step(uint32_t time) {
    // Posted empties the queue, so the result holds only the key messages of this one frame, in
    // the order they were posted.
    w.manager.OnFrame(time);
    std::vector<std::string> out;
    for (const plat::Message& m : w.Posted()) {
      if (m.kind == plat::MsgKind::kKeyDown) out.push_back("down " + std::to_string(m.code));
      if (m.kind == plat::MsgKind::kKeyUp) out.push_back("up " + std::to_string(m.code));
    }
    return out;
  }
  ScreenWorld w;
};

TEST_F(JoystickTest, AHeldDirectionRepeatsAfter500ThenEvery30) {
  Hold(0x1);  // up
  std::vector<uint32_t> posted;
  // The key goes down at 0. At 500 the wait is not yet exceeded, so the first repeat comes with
  // the frame at 550. From then on every 50 ms frame is past the 30 ms step and posts one.
  for (uint32_t t = 0; t <= 700; t += 50)
    if (!Step(t).empty()) posted.push_back(t);
  EXPECT_EQ(posted, (std::vector<uint32_t>{0, 550, 600, 650, 700}));
  Hold(0);
  EXPECT_EQ(Step(750), (std::vector<std::string>{"up 38"}));
  EXPECT_EQ(Step(800), (std::vector<std::string>{})) << "nothing more once all is up";
  // Letting go of a direction is not a button release, so no media wait is cancelled.
  EXPECT_EQ(w.host.media_cancels, 0);
}

TEST_F(JoystickTest, ButtonsPostTheirKeysAndTheFirstButtonsReleaseEndsAMediaWait) {
  Hold(0x1 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80);  // up, right, buttons 0-3
  // Four buttons are held but only three post a key: 13, 27 and 32 are Enter, Escape and Space.
  // Button 3 has no key message of its own.
  EXPECT_EQ(Step(0), (std::vector<std::string>{"down 38", "down 39", "down 13", "down 27", "down 32"}));
  // Only the button bits are reported. The direction bits 0x1 and 0x8 are left out.
  EXPECT_EQ(w.manager.JoystickButtons(), 0xF0u);
  EXPECT_EQ(Step(50), (std::vector<std::string>{})) << "button 3 is part of the held set: no early repeat";
  Hold(0);
  EXPECT_EQ(Step(100), (std::vector<std::string>{"up 38", "up 39", "up 13", "up 27", "up 32"}));
  EXPECT_EQ(w.host.media_cancels, 1);
}

TEST(JoystickAbsent, PostsNothing) {
  ScreenWorld w;
  ASSERT_TRUE(w.manager.Init());
  // The default world has no joystick option set, so Init must find none and the frame below has
  // nothing to turn into keys.
  EXPECT_EQ(w.manager.m_joystickPresent, 0);
  w.Posted();
  w.manager.OnFrame(0);
  for (const plat::Message& m : w.Posted()) EXPECT_NE(m.kind, plat::MsgKind::kKeyDown);
  EXPECT_EQ(w.manager.JoystickButtons(), 0u);
}

}  // namespace
}  // namespace engine
