// The second branch's message-window layers below the window: the frame
// layer's move, activation, string slots, flags, colours and showing over a
// recording main window, the buttons layer's repaint through the window's
// origin, and the log layer's record of what it is handed.
#include "branch2/windows/message_log_layer.h"

#include <gtest/gtest.h>

#include "windows/window_world.h"

namespace branch2 {
namespace {

class TestWindow : public CMessageLogLayer {
 public:
  // A frame of `w` x `h` as the frame images would leave it, at (0, 0).
  void Load(int32_t w, int32_t h) {
    auto frame = std::make_unique<CAlphaSurface>();
    ASSERT_TRUE(frame->Create(w, h, 0));
    ComposeFrame("FRAME", std::move(frame), w, h, nullptr, "", nullptr);
    m_textSurface = std::make_unique<CAlphaSurface>();
    ASSERT_TRUE(m_textSurface->Create(w, h, 0));
    ASSERT_TRUE(m_textSurface->AllocAlphaPlane(w, h, true));
    m_frameLoaded = 1;
  }
  void MarkDirty(const plat::Rect& r) { AddDirtyRect(r.left, r.top, r.right, r.bottom); }
};

class Branch2FrameLayerTest : public ::testing::Test {
 protected:
  std::vector<plat::Rect> TakeRepaints() { return std::exchange(world.repaints, {}); }
  engine::testing::WindowWorld world;
  TestWindow win;
};

bool SameRect(const plat::Rect& a, const plat::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Branch2FrameLayerTest, MoveRepaintsTheUnionOfOldAndNewClippedToTheScreen) {
  win.MoveWindow(10, 10);
  EXPECT_TRUE(TakeRepaints().empty());  // no frame: nothing moves
  EXPECT_EQ(win.Position().x, 0);
  win.Load(400, 100);
  struct {
    int32_t x, y;
    plat::Rect repaint;
  } cases[] = {
      {0, 300, {0, 0, 400, 400}},      // from (0, 0): one box over both
      {300, 420, {0, 300, 640, 480}},  // past the right and bottom edges
      {-50, -20, {-50, -20, 700, 520}},
      {100, 380, {-50, -20, 500, 480}},
  };
  plat::Point before{0, 0};
  for (const auto& c : cases) {
    win.MoveWindow(c.x, c.y);
    const std::vector<plat::Rect> r = TakeRepaints();
    ASSERT_EQ(r.size(), 1u) << c.x;
    const plat::Rect old{before.x, before.y, before.x + 400, before.y + 100};
    const plat::Rect now{c.x, c.y, c.x + 400, c.y + 100};
    EXPECT_TRUE(SameRect(r[0], old.Union(now).Intersect(plat::kScreenRect))) << c.x;
    EXPECT_EQ(win.Position().x, c.x);
    EXPECT_EQ(win.Position().y, c.y);
    EXPECT_EQ(win.HomePosition().x, c.x);
    EXPECT_EQ(win.HomePosition().y, c.y);
    EXPECT_EQ(win.WindowOrigin().x, c.x);
    EXPECT_EQ(win.WindowOrigin().y, c.y);
    before = plat::Point{c.x, c.y};
  }
}

TEST_F(Branch2FrameLayerTest, ShowThenSetActiveChangesOnlyOnASwitch) {
  win.Show();
  EXPECT_FALSE(win.IsShown());  // no frame
  win.Load(200, 80);
  EXPECT_EQ(win.SetActive(1, 1), 0);  // hidden
  win.MoveWindow(20, 300);
  TakeRepaints();
  win.Show();
  EXPECT_TRUE(win.IsShown());
  EXPECT_TRUE(win.IsActiveFlag());
  EXPECT_EQ(win.m_open, 1);  // the buttons prepared
  std::vector<plat::Rect> r = TakeRepaints();
  ASSERT_FALSE(r.empty());
  EXPECT_TRUE(SameRect(r.back(), plat::Rect{20, 300, 220, 380}));
  win.Show();  // shown already
  EXPECT_TRUE(TakeRepaints().empty());

  struct {
    int32_t active, invalidate, changed;
    bool repainted, now_active;
  } steps[] = {
      {1, 1, 0, false, true},  // already active
      {0, 1, 1, true, false},
      {0, 1, 0, false, false},
      {1, 0, 1, false, true},  // changed, not invalidated
      {5, 1, 0, false, true},  // any non-zero is on
  };
  for (const auto& s : steps) {
    EXPECT_EQ(win.SetActive(s.active, s.invalidate), s.changed) << s.active;
    EXPECT_EQ(win.IsActiveFlag(), s.now_active);
    r = TakeRepaints();
    EXPECT_EQ(!r.empty(), s.repainted);
    if (!r.empty()) EXPECT_TRUE(SameRect(r[0], plat::Rect{20, 300, 220, 380}));
  }
}

TEST_F(Branch2FrameLayerTest, StringSlotsAreCopiesAndTheSameTextIsIgnored) {
  win.SetStringSlot(3, "before");
  EXPECT_EQ(win.WindowString(3), nullptr);  // no frame
  win.Load(100, 50);
  win.SetStringSlot(3, "name");
  const char* first = win.WindowString(3);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "name");
  std::string again = "name";
  win.SetStringSlot(3, again.c_str());
  EXPECT_EQ(win.WindowString(3), first);  // kept, not replaced
  win.SetStringSlot(3, "other");
  EXPECT_STREQ(win.WindowString(3), "other");
  win.SetStringSlot(255, "last");
  EXPECT_STREQ(win.WindowString(255), "last");
  win.SetStringSlot(256, "x");
  win.SetStringSlot(-1, "x");
  win.SetStringSlot(4, nullptr);
  EXPECT_EQ(win.WindowString(256), nullptr);
  EXPECT_EQ(win.WindowString(-1), nullptr);
  EXPECT_EQ(win.WindowString(4), nullptr);
}

TEST_F(Branch2FrameLayerTest, FrameFlagsSetTheBitsAndMakeTheFontAnew) {
  const bool bold0 = win.Bold();
  win.SetFrameFlags(2);
  EXPECT_EQ(win.Bold(), bold0);  // no frame
  win.Load(100, 50);
  struct {
    uint32_t value;
    bool bold, italic, drawing;
  } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false},
               {4, false, false, true},  {7, true, true, true},   {0xF9, true, false, false}};
  for (const auto& c : cases) {
    win.SetFrameFlags(c.value);
    EXPECT_EQ(win.Bold(), c.bold) << c.value;
    EXPECT_EQ(win.Italic(), c.italic) << c.value;
    EXPECT_EQ(win.TextDrawingFlag(), c.drawing) << c.value;
    ASSERT_NE(win.TextFont(), nullptr);
    EXPECT_EQ(win.TextFont()->Request().weight, c.bold ? 900 : 400);
    EXPECT_EQ(win.TextFont()->Request().italic, c.italic);
    EXPECT_EQ(win.TextFont()->Request().height, win.FontHeight());
  }
  // One flag at a time: the font anew only when asked and changed (the
  // last case left bold on, italic off).
  win.SetFrameFlag(1, 1, false);
  EXPECT_TRUE(win.Italic());
  EXPECT_FALSE(win.TextFont()->Request().italic);
  win.SetFrameFlag(2, 1, true);
  EXPECT_TRUE(win.TextDrawingFlag());
  EXPECT_TRUE(win.TextFont()->Request().italic);
  win.SetFrameFlag(0, 0, true);
  EXPECT_EQ(win.TextFont()->Request().weight, 400);
  win.SetFrameFlag(3, 1, true);  // no such flag
}

TEST_F(Branch2FrameLayerTest, ColourSlotsZeroToTwo) {
  win.SetFrameColor(0, 0x112233);
  win.SetFrameColor(1, 0x445566);
  win.SetFrameColor(2, 0x778899);
  win.SetFrameColor(3, 0xABCDEF);
  win.SetFrameColor(-1, 0xABCDEF);
  EXPECT_EQ(win.FrameColor(0), 0x112233u);
  EXPECT_EQ(win.FrameColor(1), 0x445566u);
  EXPECT_EQ(win.FrameColor(2), 0x778899u);
  EXPECT_EQ(win.FrameColor(3), 0u);
}

TEST_F(Branch2FrameLayerTest, TextIsDrawnIntoColourAndAlpha) {
  EXPECT_EQ(win.DrawText(0, 0, "A"), 0);  // no text surface
  win.Load(200, 40);
  win.SetFrameColor(0, 0x0000FF);  // red
  const int32_t advance = win.DrawText(2, 2, "\x82\xa0");
  EXPECT_GT(advance, 0);
  const CAlphaSurface& s = *win.TextSurface();
  int32_t inked = 0;
  for (int32_t y = 0; y < s.m_height; ++y)
    for (int32_t x = 0; x < s.m_width; ++x) inked += s.m_alphaPlane[y * s.m_alphaWidth + x] != 0;
  EXPECT_GT(inked, 0);
}

TEST_F(Branch2FrameLayerTest, InvalidationGoesThroughTheWindowPosition) {
  win.Load(200, 80);
  win.MoveWindow(100, 200);
  TakeRepaints();
  win.InvalidateArea(5, 6, 10, 20);
  win.InvalidateRect(5, 6, 15, 26);
  win.InvalidateWindow();
  engine::Region empty;
  win.InvalidateRegion(empty);
  engine::Region region;
  region.Add(plat::Rect{10, 10, 20, 20});
  region.Add(plat::Rect{50, 5, 60, 15});
  win.InvalidateRegion(region);
  win.MarkDirty(plat::Rect{1, 2, 3, 4});
  win.Invalidate();  // the buttons' dirty rectangle, moved by the origin
  const std::vector<plat::Rect> r = TakeRepaints();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_TRUE(SameRect(r[0], plat::Rect{105, 206, 115, 226}));
  EXPECT_TRUE(SameRect(r[1], plat::Rect{105, 206, 115, 226}));
  EXPECT_TRUE(SameRect(r[2], plat::Rect{100, 200, 300, 280}));
  EXPECT_TRUE(SameRect(r[3], plat::Rect{110, 205, 160, 220}));
  EXPECT_TRUE(SameRect(r[4], plat::Rect{101, 202, 103, 204}));
}

TEST_F(Branch2FrameLayerTest, TheLogLayerRecordsWhatItIsHanded) {
  win.Append("\x82\xa0\x82\xa2", 24, 1, 3, 7, "VOICE_NAME_LONGER_THAN_13");
  win.Append(CMessageLogLayer::kLineBreak, 24, 1, 3, 7, nullptr);
  win.EndMessage();
  // The ring: the piece on the first line, tagged with its height and
  // italic flag, what it was shown in, the voice kept to 13 characters; the
  // break began the second line, which the message's end marks.
  const engine::CTextLogRing& ring = win.Ring();
  ASSERT_EQ(ring.m_writeIndex, 1);
  const engine::CTextLogLine& line = ring.m_lines[0];
  const std::vector<engine::LogRun> runs = engine::SplitLogRuns(line.text, line.size);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "\x82\xa0\x82\xa2");
  EXPECT_EQ(runs[0].size, 24);
  EXPECT_TRUE(runs[0].styled);
  EXPECT_EQ(line.face, 3);
  EXPECT_EQ(line.speaker, 7);
  EXPECT_STREQ(line.voice, "VOICE_NAME_LO");
  EXPECT_TRUE(line.IsMessageStart());
  EXPECT_TRUE(ring.m_lines[1].text.empty());
  EXPECT_EQ(ring.m_lines[1].message_start, 1);
  EXPECT_FALSE(win.HasLogHistory());
  win.SetDefaultLogArea(plat::Rect{1, 2, 3, 4});
  EXPECT_EQ(win.LogArea().right, 3);
  win.SetLogArea(plat::Rect{10, 20, 30, 40}, 1);
  win.SetDefaultLogArea(plat::Rect{1, 2, 3, 4});  // set by the script: kept
  EXPECT_EQ(win.LogArea().right, 30);
  win.SetLogSpacing(5, 6);
  EXPECT_EQ(win.LogSpacingA(), 5);
  EXPECT_EQ(win.LogSpacingB(), 6);
  win.ClearLog();
  EXPECT_EQ(win.Ring().m_writeIndex, 0);
  EXPECT_TRUE(win.Ring().m_lines[0].text.empty());
}

}  // namespace
}  // namespace branch2
