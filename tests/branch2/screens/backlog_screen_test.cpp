// MASTOV's backlog screen: the newest page on top at the open, the scroll
// bar only from two pages, the keys and the wheel closing at the newest
// page (an empty log included), the knob's track, a voice played again on
// channel 40 and the looping effects paused while the screen is open.
#include "branch2/screens/backlog_screen.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/keys.h"
#include "screen_fixture.h"

namespace branch2::testing {
namespace {

using B = BacklogArt;

// Windows virtual-key codes, handed to Key as raw numbers; the other keys used in these tests come
// from the platform header.
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkDown = 0x28;

// The effect channels as the backlog sees them: which loop and play.
class LoopingSound : public engine::IPanelSound {
 public:
  bool IsEffectMuted() override { return false; }
  bool SoundFileExists(engine::SoundArchive, std::string_view) override { return true; }
  int32_t LoadSoundFile(engine::SoundArchive, std::string_view, int32_t) override { return 1; }
  void SetChannelVolume(int32_t, uint8_t) override {}
  void PlayChannel(int32_t) override {}
  // Release is only recorded: it changes neither set, so a test can check which channel was
  // released first.
  void ReleaseChannel(int32_t c) override { released.push_back(c); }
  bool IsChannelPlaying(int32_t c) override { return playing.count(c) != 0; }
  bool IsChannelLooping(int32_t c) override { return looping.count(c) != 0; }
  // Besides the record, the channel leaves the playing set, and ResumeChannel puts it back.
  // Between the two calls it therefore reads as silent, though still as looping.
  void PauseChannel(int32_t c) override {
    paused.push_back(c);
    playing.erase(c);
  }
  void ResumeChannel(int32_t c) override {
    resumed.push_back(c);
    playing.insert(c);
  }
  // Two independent sets, filled by the test: a channel may loop without playing or play without
  // looping. No call changes the looping set.
  std::set<int32_t> playing, looping;
  std::vector<int32_t> paused, resumed, released;
};

class BacklogTest : public ScreenTest {
 protected:
  CBacklogScreen& Backlog() { return ScreenAs<CBacklogScreen>(CScreenManager::kBacklog); }
  // Replaces the whole log with n default pages, so anything set on single pages has to come after
  // this call, and both before Open.
  void Pages(int32_t n) { surfaces.log.assign(static_cast<size_t>(n), FakeSurfaces::LogPage{}); }
  // A frame has to run after OpenBacklog before the panel counts as running. A failed ASSERT here
  // leaves only this helper; the calling test still goes on with its next line.
  void Open() {
    ASSERT_TRUE(manager.OpenBacklog());
    ASSERT_TRUE(FrameAt(plat::Point{300, 460}));
    ASSERT_EQ(Backlog().m_state, CPanel::kRunning);
  }
  uint32_t At(plat::Point p) { return Rgb(Canvas(), p.x, p.y); }
  // Reads the bar from the picture, not from a flag: the pixel in the middle of the up button has
  // to match its part of the sheet.
  bool BarShown() { return Near(At(Middle(B::kUp)), PartColour(B::kParts, 4)); }
};

TEST_F(BacklogTest, AnEmptyLogShowsOnlyThePanelAndTheWayTowardThePlayerClosesIt) {
  struct Case {
    const char* name;
    void (*press)(BacklogTest&);
  };
  const Case cases[] = {
      {"down", [](BacklogTest& t) { t.Key(kVkDown); }},
      {"page down", [](BacklogTest& t) { t.Key(plat::kVkNext); }},
      {"wheel", [](BacklogTest& t) { t.manager.OnMouseWheel(0, -120, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case closes the screen, so it is opened afresh every time; the log stays empty
    // throughout.
    Open();
    EXPECT_EQ(Backlog().m_count, 0);
    EXPECT_TRUE(Near(At(plat::Point{300, 200}), PartColour(B::kPanel, 1)));
    EXPECT_FALSE(BarShown());
    EXPECT_TRUE(surfaces.drawn_pages.empty());
    // The newest page would be count - 1, which is -1 here; End has to stay at 0.
    Key(kVkEnd);
    EXPECT_EQ(Backlog().m_top, 0);
    // Reading the sounds also empties the list, so the check after the press sees only the closing
    // sound.
    Sounds();
    c.press(*this);
    EXPECT_EQ(Backlog().m_state, CPanel::kFinishing);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SE002@35"});
    CloseAll();
    EXPECT_FALSE(manager.IsAnyOpen());
    EXPECT_EQ(At(plat::Point{300, 200}), ScreenArt::kCapture);
  }
}

TEST_F(BacklogTest, OnePageShowsNoScrollBarAndDownThereCloses) {
  Pages(1);
  Open();
  EXPECT_EQ(surfaces.relayouts, 1);
  EXPECT_EQ(Backlog().m_top, 0);
  EXPECT_EQ(surfaces.drawn_pages, std::vector<int32_t>{0});
  EXPECT_FALSE(BarShown());
  // The page in white with the colour reference 0x0E382D as its second colour.
  EXPECT_EQ(surfaces.page_colours, (std::pair<uint32_t, uint32_t>{0xFFFFFF, 0x0E382D}));
  // Five pixels into the first line the page's white has reached the canvas, so it was really
  // drawn there and not merely asked for.
  EXPECT_EQ(At(plat::Point{CBacklogScreen::kTextX + 5, CBacklogScreen::kLineTop + 5}), 0xFFFFFFu);
  // With one page, top 0 is already the newest page, so the first Down closes instead of
  // scrolling.
  Key(kVkDown);
  EXPECT_EQ(Backlog().m_state, CPanel::kFinishing);
}

TEST_F(BacklogTest, ItOpensAtTheNewestPageAndTheKeysScrollWithinTheLog) {
  Pages(8);
  Open();
  CBacklogScreen& b = Backlog();
  EXPECT_EQ(b.m_top, 7);
  // For 8 pages with top 7 that is min(5, 8, 1) = 1, so only page 7 is drawn.
  EXPECT_EQ(surfaces.drawn_pages, std::vector<int32_t>{7});  // min(5, count, count - top) lines
  EXPECT_TRUE(BarShown());
  // The knob at the bottom of its track.
  EXPECT_TRUE(Near(At(plat::Point{CBacklogScreen::kKnobX + 2, 26 + 336 + 2}), PartColour(B::kParts, 1)));
  struct Step {
    uint32_t key;
    int32_t top;
  };
  // Each step starts where the one before ended. Page keys move by five and stop at the ends: 6 -
  // 5 = 1, then 1 - 5 is held at 0, and 0 + 5 = 5. End goes to 7 without closing.
  for (Step s : {Step{kVkUp, 6}, Step{plat::kVkPrior, 1}, Step{plat::kVkPrior, 0}, Step{kVkUp, 0},
                 Step{plat::kVkNext, 5}, Step{kVkDown, 6}, Step{kVkHome, 0}, Step{kVkEnd, 7}}) {
    Key(s.key);
    EXPECT_EQ(b.m_top, s.top) << s.key;
  }
  // The list gathers pages over all draws, so it is emptied to leave just the draw for Home:
  // min(5, 8, 8) = 5 pages from 0 on.
  surfaces.drawn_pages.clear();
  Key(kVkHome);
  EXPECT_EQ(surfaces.drawn_pages, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  manager.OnMouseWheel(0, -120, nullptr);
  EXPECT_EQ(b.m_top, 1);
  manager.OnMouseWheel(0, 120, nullptr);
  EXPECT_EQ(b.m_top, 0);
  // One notch back at the oldest page neither scrolls nor closes; only going past the newest page
  // closes.
  manager.OnMouseWheel(0, 120, nullptr);
  EXPECT_EQ(b.m_top, 0);
  EXPECT_EQ(b.m_state, CPanel::kRunning);
  Key(kVkEnd);
  Key(kVkDown);
  EXPECT_EQ(b.m_state, CPanel::kFinishing);
}

TEST_F(BacklogTest, DraggingTheKnobToTheBottomOfItsTrackGivesTheLastPage) {
  Pages(30);
  Open();
  CBacklogScreen& b = Backlog();
  const plat::Point top{618, 30};
  // Key code 1 is the left button. It is held down in the key state as well as sent as a message,
  // because the drag goes on over the following frames.
  keyboard.SetDown(1, true);
  ASSERT_TRUE(FrameAt(top));
  manager.OnLButtonDown(0, &top);
  EXPECT_EQ(b.m_top, 0);
  EXPECT_EQ(b.m_knobDrag, 1);
  // The track starts at 26 and the knob travels 336 pixels. With 24 taken off as well, y = 218
  // gives 168, half the way: 29 * 168 / 336 = 14 in whole numbers. By the same sum y = 30 falls
  // below zero and gives page 0, and y = 479 runs past the end and is held at page 29.
  ASSERT_TRUE(FrameAt(plat::Point{618, 26 + 24 + 168}));
  EXPECT_EQ(b.m_top, 29 * 168 / 336);
  ASSERT_TRUE(FrameAt(plat::Point{618, 479}));
  EXPECT_EQ(b.m_top, 29);
  // No button-up message is sent: the drag ends because the key state shows the button up. The
  // pointer then moves to mid-height, which must no longer change the page.
  keyboard.SetDown(1, false);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(FrameAt(plat::Point{300, 300}));
  EXPECT_EQ(b.m_knobDrag, 0);
  EXPECT_EQ(b.m_top, 29);
}

TEST_F(BacklogTest, AVoicedLinesIconPlaysItsVoiceOnChannel40) {
  Pages(3);
  surfaces.log[1].voice = "V01";
  surfaces.log[1].speaker = 9;  // kind 1
  world.sound_files["voice:V01"] = 1;
  Open();
  // Three pages open at top 2 with only the last one in view. Home puts page 0 in row 0 and page 1
  // in row 1, so Icon(1) belongs to the voiced page.
  Key(kVkHome);
  CBacklogScreen& b = Backlog();
  EXPECT_EQ(b.FilterItem(0), kNoItem);
  EXPECT_EQ(b.FilterItem(1), 1);
  EXPECT_TRUE(Near(At(Middle(B::Icon(1))), PartColour(B::kParts, 13)));
  Sounds();
  Click(Middle(B::Icon(1)));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"V01@40"});
  // Page 0 has no voice, so a click where its icon would be stays silent.
  Click(Middle(B::Icon(0)));
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(BacklogTest, ALoopingEffectPausesWhileOpenAndPlaysOnAfterTheClose) {
  LoopingSound sound;
  // Set before Open, so that the pause at the opening and the resume at the close both reach this
  // object.
  world.ctx().windows.sound = &sound;
  // Channel 3 loops and plays, 7 loops but is silent, 5 plays but does not loop. Only 3 meets both
  // conditions, so only 3 may be paused and later resumed.
  sound.looping = {3, 7};
  sound.playing = {3, 5};
  Pages(2);
  Open();
  EXPECT_EQ(sound.paused, std::vector<int32_t>{3});
  Key(plat::kVkEscape);
  CloseAll();
  EXPECT_EQ(sound.resumed, std::vector<int32_t>{3});
  ASSERT_FALSE(sound.released.empty());
  EXPECT_EQ(sound.released.front(), 40);  // the voice replay stopped
  // The sound object is local to this test, so the context has to point back at the world before
  // it goes out of scope.
  world.ctx().windows.sound = &world;
}

}  // namespace
}  // namespace branch2::testing
