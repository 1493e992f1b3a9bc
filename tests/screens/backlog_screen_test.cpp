// The backlog over message window 0's log, filled through the log's own
// API, on the fixture art: it opens on the newest message, the wheel, the
// arrow and page keys move through the pages and close it at the newest,
// the track and its thumb, a voiced row played again on channel 40, rows
// without a voice left alone, and the looping effects paused meanwhile.
#include <gtest/gtest.h>

#include "fixtures/system_screen_art.h"
#include "platform/keys.h"
#include "system_screen_world.h"

namespace engine {
namespace {

using B = CBacklogScreen;
using fixtures::SystemScreenPartColour;
using testing::SoundEvent;

// Messages 0..11; 1, 4, 7, 8 and 10 have voices "V01", "V04", ... and
// message n is spoken by speaker n.
constexpr int32_t kMessages = 12;
constexpr bool Voiced(int32_t n) { return n == 1 || n == 4 || n == 7 || n == 8 || n == 10; }

class BacklogScreenTest : public ::testing::Test {
 protected:
  BacklogScreenTest() : w(fixtures::BacklogArt()) {
    for (int32_t n = 0; n < kMessages; ++n) {
      const std::string voice = (n < 10 ? "V0" : "V") + std::to_string(n);
      w.world.AddMessage(n, static_cast<uint8_t>(n), Voiced(n) ? voice.c_str() : nullptr);
      if (Voiced(n)) w.world.sound_files[testing::WindowWorld::Key(SoundArchive::kVoice, voice)] = 1;
    }
    // The next message has begun: the twelve before it are the pages.
    w.world.log.BeginMessage();
    w.world.sound_files[testing::WindowWorld::Key(SoundArchive::kEffect, "TITLE02.WAV")] = 1;
  }
  B& Screen() { return *static_cast<B*>(w.manager.Screen(CScreenManager::kBacklog)); }
  void Open() {
    ASSERT_TRUE(w.manager.OpenBacklog());
    w.Step();
    ASSERT_EQ(Screen().m_state, CPanel::kActive);
    w.world.TakeSound();
    w.world.drawn_pages.clear();
  }
  void Wheel(int32_t delta) {
    const plat::Point p{600, 470};
    w.manager.OnMouseWheel(0, delta, &p);
  }
  plat::Point Row(int32_t i) { return {300, 60 + 84 * i}; }

  testing::SystemScreens w;
};

TEST_F(BacklogScreenTest, OpensOnTheNewestAloneAndTheWheelGoesBackOnePageAStep) {
  ASSERT_TRUE(w.manager.OpenBacklog());
  w.Step();
  EXPECT_EQ(Screen().m_pageCount, kMessages);
  EXPECT_EQ(Screen().m_firstPage, kMessages - 1);
  EXPECT_EQ(w.world.drawn_pages, (std::vector<int32_t>{11}));
  // Message 11 is not voiced: its icon cell shows the frame.
  EXPECT_TRUE(testing::NearColour(w.world.Frame(100, 70), fixtures::BacklogArtLayout::kFrame));
  // The thumb at the bottom of the track.
  EXPECT_TRUE(testing::NearColour(w.world.Frame(560, 26 + 336 + 2), SystemScreenPartColour(1)));
  w.world.drawn_pages.clear();
  for (int i = 0; i < 3; ++i) Wheel(120);
  EXPECT_EQ(Screen().m_firstPage, 8);
  EXPECT_EQ(std::vector<int32_t>(w.world.drawn_pages.end() - 4, w.world.drawn_pages.end()),
            (std::vector<int32_t>{8, 9, 10, 11}));
  // Page 8 (speaker 8, style 2) and page 10 (style 4) show their icons.
  EXPECT_TRUE(testing::NearColour(w.world.Frame(100, 70), SystemScreenPartColour(10 + 3 * 2)));
  EXPECT_TRUE(testing::NearColour(w.world.Frame(100, 70 + 2 * 84), SystemScreenPartColour(10 + 3 * 4)));
  EXPECT_TRUE(testing::NearColour(w.world.Frame(100, 70 + 84), fixtures::BacklogArtLayout::kFrame));
  EXPECT_TRUE(testing::NearColour(w.world.Frame(560, 26 + 336 * 8 / 11 + 2), SystemScreenPartColour(1)));
}

TEST_F(BacklogScreenTest, AClickOnAVoicedRowPlaysItsVoiceOnChannel40) {
  Open();
  for (int i = 0; i < 3; ++i) Wheel(120);  // pages 8..11
  w.world.TakeSound();
  EXPECT_EQ(Screen().FilterItem(0), 0);
  EXPECT_EQ(Screen().FilterItem(1), kNoItem) << "page 9 has no voice";
  EXPECT_EQ(Screen().FilterItem(4), kNoItem) << "no page in the last row";
  const plat::Point unvoiced = Row(1);
  EXPECT_EQ(Screen().HitTest(&unvoiced), kNoItem);
  w.Click(Row(1).x, Row(1).y);
  EXPECT_TRUE(w.world.TakeSound().empty());
  w.Click(Row(2).x, Row(2).y);
  const std::vector<SoundEvent> events = w.world.TakeSound();
  const std::vector<SoundEvent> want{{"load", 40, "V10", 0}, {"volume", 40, "", 150}, {"play", 40, "", 0}};
  EXPECT_EQ(events, want);
  // The pressed icon of the row.
  EXPECT_TRUE(testing::NearColour(w.world.Frame(100, 70 + 2 * 84), SystemScreenPartColour(12 + 3 * 4)));
}

TEST_F(BacklogScreenTest, KeysMoveThroughThePagesAndDownAtTheNewestCloses) {
  Open();
  struct Step {
    uint32_t key;
    int32_t first;
  };
  const Step steps[] = {
      {plat::kVkUp, 10},   {plat::kVkPrior, 5}, {plat::kVkPrior, 0}, {plat::kVkUp, 0},  {plat::kVkDown, 1},
      {plat::kVkNext, 6},  {plat::kVkNext, 11}, {plat::kVkHome, 0},  {plat::kVkEnd, 11},
  };
  for (const Step& s : steps) {
    w.Key(s.key);
    EXPECT_EQ(Screen().m_firstPage, s.first) << s.key;
    EXPECT_EQ(Screen().m_state, CPanel::kActive);
  }
  w.world.TakeSound();
  w.Key(plat::kVkDown);
  EXPECT_EQ(Screen().m_state, CPanel::kClosing);
  const std::vector<SoundEvent> closing = w.world.TakeSound();
  ASSERT_FALSE(closing.empty());
  EXPECT_EQ(closing.front(), (SoundEvent{"load", 35, "TITLE02.WAV", 0}));
  w.StepUntilClosed();
  EXPECT_FALSE(w.manager.IsAnyOpen());
  EXPECT_EQ(testing::Only(w.world.TakeSound(), {"stop"}), (std::vector<SoundEvent>{{"stop", 40, "", 0}}));
}

TEST_F(BacklogScreenTest, TheWheelDownAtTheNewestClosesAndLoopsPlayOnAfterwards) {
  w.world.looping = {3, 7};
  w.world.playing = {3};
  ASSERT_TRUE(w.manager.OpenBacklog());
  EXPECT_EQ(testing::Only(w.world.TakeSound(), {"pause", "resume"}), (std::vector<SoundEvent>{{"pause", 3, "", 0}}));
  w.Step();
  Wheel(-120);
  EXPECT_EQ(Screen().m_state, CPanel::kClosing);
  w.world.TakeSound();
  w.StepUntilClosed();
  EXPECT_EQ(testing::Only(w.world.TakeSound(), {"stop", "pause", "resume"}),
            (std::vector<SoundEvent>{{"stop", 40, "", 0}, {"resume", 3, "", 0}}));
}

TEST_F(BacklogScreenTest, TheTrackGivesPagesFromItsTopAndNeverPastTheLast) {
  struct Row {
    int32_t pages;
    int32_t y;
    int32_t first;
  };
  const Row rows[] = {
      {12, 30, 0},    {12, 50, 0},     {12, 218, 5},   {12, 470, 11},
      {200, 50, 0},   {200, 218, 99},  {200, 388, 199}, {200, 470, 199},
  };
  for (const Row& r : rows) {
    w.world.page_count = r.pages;
    Open();
    const plat::Point press{565, 100};
    w.world.buttons[0] = true;
    w.manager.OnLButtonDown(1, &press);
    EXPECT_EQ(Screen().m_thumbDrag, 1);
    const plat::Point drag{565, r.y};
    w.manager.OnMouseMove(1, &drag);
    EXPECT_EQ(Screen().m_firstPage, r.first) << r.pages << " pages, y " << r.y;
    w.world.buttons[0] = false;
    w.manager.OnLButtonUp(0, &drag);
    w.Key(plat::kVkEscape);
    w.StepUntilClosed();
    ASSERT_FALSE(w.manager.IsAnyOpen()) << r.pages << " pages, y " << r.y;
  }
  // A click at the track's top shows page 0.
  w.world.page_count = 200;
  Open();
  w.Click(565, 40);
  EXPECT_EQ(Screen().m_firstPage, 0);
}

TEST_F(BacklogScreenTest, WithOnePageTheButtonsDoNothing) {
  w.world.page_count = 1;
  Open();
  EXPECT_EQ(Screen().m_firstPage, 0);
  w.Click(565, 10);
  w.Click(565, 405);
  EXPECT_EQ(Screen().m_firstPage, 0);
  EXPECT_EQ(Screen().m_state, CPanel::kActive);
  EXPECT_TRUE(testing::NearColour(w.world.Frame(560, 30), fixtures::BacklogArtLayout::kFrame)) << "no scroll bar";
}

TEST_F(BacklogScreenTest, AMissingPictureLeavesTheScreenClosed) {
  testing::SystemScreens bare({});
  EXPECT_FALSE(bare.manager.OpenBacklog());
  EXPECT_FALSE(bare.manager.IsAnyOpen());
}

}  // namespace
}  // namespace engine
