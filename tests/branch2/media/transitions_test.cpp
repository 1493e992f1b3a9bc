// The second branch's transitions on the virtual clock: the dispatcher's
// table, the band and scroll effects, the colour fade and the cross-fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "branch2/media/effects.h"
#include "branch2/media/layer_manager.h"
#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "fixtures/cross_fade_model.h"
#include "fixtures/headless_engine.h"
#include "fixtures/memory_data_set.h"
#include "fixtures/rule_writer.h"
#include "fixtures/speed_save_file.h"
#include "graphics/frame_log.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"

namespace plat {
// Local to this file: the rectangles and points the tests compare.
[[maybe_unused]] static bool operator==(const Rect& a, const Rect& b) {
  // Fields compare exactly, and right and bottom are exclusive edges elsewhere in these tests, so
  // {0, 0, 640, 60} covers rows 0 to 59. The operator sits in the rectangle's own namespace so
  // that argument-dependent lookup finds it from inside gtest's comparison templates.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
[[maybe_unused]] static bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
}  // namespace plat

namespace branch2 {
namespace {

// The copy through memcpy reads four bytes without asking for alignment or breaking aliasing
// rules. The value has the machine's byte order, so on a little-endian machine blue is the lowest
// byte.
uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// The mask drops the fourth byte of the pixel, so comparisons concern blue, green and red and not
// whatever a blit leaves in the top byte.
uint32_t PixelAt(const CAlphaSurface& s, int32_t x, int32_t y) { return Load(s.ColorPlane().At32(x, y)) & 0xFFFFFF; }

// Each picture's pixel depends on its position, so a copy shifted by a pixel shows up as a
// mismatch. The old picture holds red at 0x40: OldPixel(1, 2) is blue 9, green 6, red 0x40, or
// 0x400609.
uint32_t OldPixel(int32_t x, int32_t y) {
  return static_cast<uint32_t>(((x * 7 + y) & 0xFF) | (((y * 3) & 0xFF) << 8) | (0x40 << 16));
}
// The new picture holds blue at 0x90 and varies green and red: NewPixel(1, 2) is 0x0B0B90. The
// masks keep each term inside its byte, so large coordinates wrap instead of spilling into the
// next colour.
uint32_t NewPixel(int32_t x, int32_t y) {
  return static_cast<uint32_t>(0x90 | (((x * 11) & 0xFF) << 8) | (((x + y * 5) & 0xFF) << 16));
}

// Builds a surface by asking the given function for each pixel. A failed creation gives a null
// pointer, which Scene would pass on as the layer.
std::unique_ptr<CAlphaSurface> Picture(int32_t w, int32_t h, uint32_t (*pixel)(int32_t, int32_t)) {
  auto s = std::make_unique<CAlphaSurface>();
  if (!s->Create(w, h, 0)) return nullptr;
  const engine::PixelPlane p = s->ColorPlane();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The two picture functions leave bits 24 to 31 clear, so the fourth byte of each pixel is
      // written as 0.
      const uint32_t v = pixel(x, y);
      std::memcpy(p.At32(x, y), &v, 4);
    }
  return s;
}

// A host that records what it is asked to do. Its repaint can be wired to the layer manager
// through the paint hook, which lets a requested repaint reach the headless window as it would in
// the running program.
class Host final : public engine::IHostWindow {
 public:
  int32_t ShowMessage(std::string_view text, uint32_t) override {
    messages.emplace_back(text);
    return 1;
  }
  // The caption is dropped and the text goes into the same list, so a test can look for a message
  // without knowing which of the two calls showed it.
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view, uint32_t) override {
    return ShowMessage(text, 0);
  }
  void RepaintRect(const plat::Rect& area) override {
    // The area is recorded before the hook runs, so the list is complete even when no hook is set.
    repaints.push_back(area);
    if (paint) paint(area);
  }
  bool IsModal() const override { return false; }
  std::function<void(const plat::Rect&)> paint;
  std::vector<plat::Rect> repaints;
  std::vector<std::string> messages;
};

using Save = fixtures::SpeedSaveFile;

// A script context of fixed answers. The parts with an effect here are the two skip flags, which
// tests set directly, and the count of ended waits, which tells whether a routine released the
// waiting script.
class Script final : public engine::IScriptContext {
 public:
  void Connect(const engine::ScriptLinks&) override {}
  uint32_t ResumeWait(uint32_t) override { return 1; }
  uint32_t Step() override { return 1; }
  void EndWait() override { ++end_waits; }
  void ClearCtrlHeldSkip() override {}
  void SetShiftHeldSkip(uint8_t) override {}
  int32_t GetWaitedSeChannel() override { return -1; }
  void ClearWaitedSeChannel() override {}
  uint8_t GetMusicKind() override { return 2; }
  uint8_t GetChannelState(int32_t) override { return 0; }
  void SetChannelState(int32_t, uint8_t) override {}
  uint8_t GetVoiceState() override { return 0; }
  void SetVoiceState(uint8_t) override {}
  bool HasCodeBlock() const override { return true; }
  void WritePersistentData() override {}
  void PausePlayTimer(bool) override {}
  uint32_t FlagCount() const override { return 0; }
  uint32_t VariableCount() const override { return 0; }
  int32_t GetWaitState() const override { return 0; }
  // The flag counts just for a strict query. A caller asking with strict false is told there is no
  // skip, whatever the test has set.
  bool IsSkipping(bool strict) const override { return strict && skipping; }
  bool CanSkipMessage(bool strict) const override { return strict && can_skip; }
  bool skipping = false, can_skip = false;
  int end_waits = 0;
};

// The message window as a white band over rows 400..479 of the screen.
class BandWindow final : public IMessageWindowHolder {
 public:
  // The band is first clipped in screen coordinates and then moved into the target. For src rows
  // 420 to 480 and dest (0, 0), the clipped band is 420..480 and lands on target rows 0..60.
  void DrawOnto(CAlphaSurface& target, plat::Point dest, const plat::Rect& src) override {
    const plat::Rect band = plat::Rect{0, 400, 640, 480}.Intersect(src);
    // A source rectangle above row 400 has no part of the window in it, and the target is left as
    // it was.
    if (band.Empty()) return;
    target.FillRectRgb(plat::Rect{band.left - src.left + dest.x, band.top - src.top + dest.y,
                                  band.right - src.left + dest.x, band.bottom - src.top + dest.y},
                       255, 255, 255);
  }
  int32_t GetMessageWindowState() override { return 1; }
};

// One present as the observer saw it: the virtual time in milliseconds and the rectangle brought
// to the window. Several entries can share a time when one step presents several bands.
struct Present {
  uint32_t at;
  plat::Rect rect;
};

// Shared bench for the tests: a headless engine with a virtual clock, the recording host and
// script, and a layer manager whose routines and presents are logged. Tests set the scene, run an
// effect to its end on the calling thread, then read the logs, the window's frame and the screen
// surface. The surface and the frame are separate evidence: the message window is seen in the
// frame but must not enter the surface.
class TransitionTest : public ::testing::Test {
 protected:
  // The context needs its host and keyboard before the layer manager is initialised and used, and
  // the window has to exist before the paint hook can draw into it. The ASSERTs stop the set-up at
  // the first failure.
  void SetUp() override {
    ctx()->host = &host_;
    keyboard_ = std::make_unique<engine::CKeyboardState>(engine_.platform());
    ctx()->keyboard = keyboard_.get();
    ASSERT_TRUE(engine_.platform()->window().Create("test", false, plat::Point{0, 0}));
    ASSERT_TRUE(layers_.Init());
    layers_.Connect(engine::LayerLinks{nullptr, nullptr, &save_, &script_});
    // With this hook a repaint asked of the host ends in a paint of the window, so Frame() then
    // shows the composed screen.
    host_.paint = [this](const plat::Rect& r) { layers_.Paint(engine_.platform()->window(), &r); };
    layers_.SetRoutineObserver([this](const char* r, int32_t d) { routines_.push_back(std::string(r) + " " + std::to_string(d)); });
    // Runs at each present. Copying a frame costs 640 x 480 words, hence the limit on kept frames,
    // while hashing reduces a frame to one number when a test just needs to compare whole runs.
    layers_.SetPresentObserver([this](uint32_t now, const plat::Rect& r) {
      presents_.push_back({now, r});
      if (frames_.size() < keep_frames_) frames_.push_back(Frame());
      if (hash_frames_) {
        uint64_t h = 1469598103934665603ull;
        // Mixing each pixel in before the multiplication makes the result depend on the pixels'
        // order as well as their values. The unsigned product wraps by definition.
        for (uint32_t v : Frame()) h = (h ^ v) * 1099511628211ull;
        hashes_.push_back(h);
      }
    });
  }
  // Members are destroyed in reverse order of declaration, so the keyboard and the host go before
  // the engine. Clearing the two pointers first keeps the context from holding addresses of dead
  // objects.
  void TearDown() override {
    ctx()->host = nullptr;
    ctx()->keyboard = nullptr;
  }
  engine::EngineContext* ctx() { return engine_.context(); }
  uint32_t Now() { return engine_.platform()->vclock().Now(); }
  const std::vector<uint32_t>& Frame() { return engine_.platform()->window().Frame(); }
  // Applies a key press or release to the platform at once. A held key stays down until the
  // matching release, so each caller lets go before its next case; otherwise that case would start
  // out skipping.
  void Hold(uint8_t vk, bool on) {
    plat::ScriptedEvent e;
    e.type = on ? plat::ScriptedEvent::Type::kHold : plat::ScriptedEvent::Type::kRelease;
    e.vk = vk;
    engine_.platform()->Apply(e);
  }
  // Layer 0 (the old picture) shown, layer 2 the new one, both w x h.
  void Scene(int32_t w = 640, int32_t h = 480) {
    // Both pictures are built anew because a finished transition has overwritten the screen
    // surface in layer 0. The closing Clear drops the records of the set-up itself. The script's
    // ended waits, the keep limit and the hashing switch are not reset, so tests that repeat Scene
    // compare wait counts with an earlier value or a running total.
    layers_.SetLayer(0, Picture(w, h, OldPixel));
    layers_.SetLayer(2, Picture(w, h, NewPixel));
    layers_.ShowLayer(0, 0, 0);
    Clear();
  }
  void Clear() {
    presents_.clear();
    frames_.clear();
    hashes_.clear();
    routines_.clear();
    host_.repaints.clear();
    host_.messages.clear();
  }
  // Layer 0 is looked up on each call, so the answer follows a replaced layer. It must exist,
  // since the pointer is dereferenced unchecked.
  CAlphaSurface& Screen() { return *layers_.Layer(0); }
  // The screen surface equals the new picture over `r`, the old elsewhere.
  ::testing::AssertionResult ScreenIs(const plat::Rect& r, plat::Point new_at = {0, 0}) {
    // new_at is the screen position of the new picture's own (0, 0). Copying from source (5, 6) to
    // (40, 30) gives new_at (35, 24), so screen (40, 30) must hold NewPixel(5, 6). An empty
    // rectangle asks for the old picture everywhere. The check stops at the first wrong pixel and
    // names it.
    const CAlphaSurface& s = Screen();
    for (int32_t y = 0; y < s.m_height; ++y)
      for (int32_t x = 0; x < s.m_width; ++x) {
        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const uint32_t want = in ? NewPixel(x - new_at.x, y - new_at.y) : OldPixel(x, y);
        if (PixelAt(s, x, y) != want)
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << PixelAt(s, x, y)
                                               << " not " << want;
      }
    return ::testing::AssertionSuccess();
  }

  // Declared first because the layer manager below is built from this engine's context; it is also
  // destroyed last.
  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  Host host_;
  Save save_;
  Script script_;
  std::unique_ptr<engine::CKeyboardState> keyboard_;
  CLayerManager layers_{*engine_.context()};
  std::vector<std::string> routines_;
  std::vector<Present> presents_;
  // The default of 0 keeps none. Clear empties the kept frames but not this limit, so after each
  // Scene the counting starts again at the first present.
  size_t keep_frames_ = 0;  // frames kept, from the first
  std::vector<std::vector<uint32_t>> frames_;
  bool hash_frames_ = false;
  std::vector<uint64_t> hashes_;
};

// ---------------------------------------------------------------------------
// The dispatcher.

TEST_F(TransitionTest, TheDispatcherScalesTheTimeAndRunsEachCodesRoutine) {
  // The time runs as duration x (100 - speed) / 100: 90 at speed 10 gives 81, and 300 at speed 50
  // gives 150. The routine text is the name and the scaled time as the observer joins them, so one
  // string checks both the choice and the scaling. The cross-fade with no time left reports itself
  // as a copy, while the slides keep their name with a 0.
  struct Case {
    const char* what;
    int32_t code, duration;
    uint8_t speed;
    bool skipping, can_skip;
    const char* routine;  // null: none
  } cases[] = {
      {"cross-fade at full time", 17, 200, 0, false, false, "cross-fade 200"},
      {"speed 50 halves it", 17, 200, 50, false, false, "cross-fade 100"},
      {"speed 100: no time, a plain copy", 17, 200, 100, false, false, "copy 0"},
      {"a skip: no time, a plain copy", 17, 200, 0, true, false, "copy 0"},
      {"a message skip allowed: no time", 22, 200, 0, false, true, "slide 0"},
      {"a pattern code runs its routine", 5, 300, 0, false, false, "sweep 300"},
      {"the last pattern code", 16, 300, 50, false, false, "bands 150"},
      {"two bands at speed 50", 23, 300, 50, false, false, "slide 150"},
      {"the scroll effect", 26, 90, 0, false, false, "scroll 90"},
      {"the scroll effect, other flag", 27, 90, 10, false, false, "scroll 81"},
      {"a damaged speed above 100 is no time", 24, 300, 200, false, false, "slide 0"},
      {"a negative time is no time", 25, -500, 0, false, false, "slide 0"},
      {"18 draws nothing", 18, 100, 0, false, false, nullptr},
      {"21 draws nothing", 21, 100, 0, false, false, nullptr},
      {"28 draws nothing", 28, 100, 0, false, false, nullptr},
      {"a negative code draws nothing", -1, 100, 0, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene();
    save_.speed = c.speed;
    script_.skipping = c.skipping;
    script_.can_skip = c.can_skip;
    // After the layer come the source corner, the size, the destination corner and the duration.
    // The four values before the code are the blinds' period, the blinds' band or scroll strip,
    // the scroll mode and the scroll stagger, here a strip of 48 and a stagger of 20.
    layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, c.duration, 0, 48, 0, 20, c.code);
    if (c.routine) {
      EXPECT_EQ(routines_, std::vector<std::string>{c.routine});
      // Source and destination both cover the whole screen, so the finished picture is the whole
      // new layer for each routine, including those whose time was reduced to 0.
      EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
    } else {
      EXPECT_TRUE(routines_.empty());
      EXPECT_TRUE(ScreenIs(plat::Rect{}));
      EXPECT_TRUE(presents_.empty());
    }
    // The direct drawing flag must be back at 0 whatever the code was, and the closing repaint of
    // the whole screen is expected even when nothing was drawn.
    EXPECT_EQ(layers_.m_directDraw, 0);
    ASSERT_FALSE(host_.repaints.empty());
    EXPECT_EQ(host_.repaints.back(), plat::kScreenRect);
    EXPECT_EQ(script_.end_waits, 0) << "the dispatcher ends no wait after an effect";
  }
}

// ---------------------------------------------------------------------------
// The pattern routines of codes 0..16.

TEST_F(TransitionTest, EveryPatternCodeEndsWithTheSourceRectangleAndOnlySomeStopOnASkip) {
  // The source corner (5, 6), the size 72 x 50 and the destination (40, 30) all differ, so mixing
  // up any two of them moves the picture and fails the comparison. The same table runs once
  // without a key and once with Shift held.
  struct Case {
    int32_t code;
    bool skip_cuts;  // a held skip ends it well before its time
  } cases[] = {{0, false},  {1, true},   {2, true},   {3, true},   {4, true},   {5, false},
               {6, false},  {7, false},  {8, false},  {9, true},   {10, true},  {11, true},
               {12, true},  {13, false}, {14, false}, {15, false}, {16, false}};
  const plat::Rect at{40, 30, 40 + 72, 30 + 50};
  for (bool skip : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.code) + (skip ? " skipping" : ""));
      Scene();
      if (skip) Hold(plat::kVkShift, true);
      // The duration is taken from the virtual clock, so the limits below are about the routine's
      // own waiting and not about the speed of the machine.
      const uint32_t start = Now();
      layers_.RunTransition(2, 5, 6, 72, 50, at.left, at.top, 2000, 8, 3, 0, 0, c.code);
      const uint32_t took = Now() - start;
      if (skip) Hold(plat::kVkShift, false);
      // A held skip may end the wipes and mosaics before their first step.
      if (!skip || !c.skip_cuts) EXPECT_FALSE(presents_.empty());
      // Codes 10 and 12 end in black instead of the source. The four corners just inside the
      // rectangle are read as 0, and two pixels just outside must still be old; (right, bottom) is
      // outside because both edges are exclusive.
      if (c.code == 10 || c.code == 12) {
        for (int32_t y : {at.top, at.bottom - 1})
          for (int32_t x : {at.left, at.right - 1}) EXPECT_EQ(PixelAt(Screen(), x, y), 0u);
        EXPECT_EQ(PixelAt(Screen(), at.left - 1, at.top), OldPixel(at.left - 1, at.top));
        EXPECT_EQ(PixelAt(Screen(), at.right, at.bottom), OldPixel(at.right, at.bottom));
      } else {
        // The destination minus the source corner gives (35, 24) as the place of the new picture's
        // origin.
        EXPECT_TRUE(ScreenIs(at, plat::Point{at.left - 5, at.top - 6}));
      }
      // The dissolve waits to 63/64; the sweeps' last wait is at
      // (size + 15) / (size + 32) of the time (72 columns, 50 rows).
      const uint32_t full = c.code == 0                 ? 2000 * 63 / 64
                            : c.code == 5 || c.code == 6 ? 2000 * 87 / 104
                            : c.code == 7 || c.code == 8 ? 2000 * 65 / 82
                                                          : 1980;
      // Codes that ignore the skip have to use their full time even with Shift down. The others
      // must be over within 200 ms, a tenth of the time asked for.
      if (!skip || !c.skip_cuts)
        EXPECT_GE(took, full);
      else
        EXPECT_LT(took, 200u);
      EXPECT_EQ(layers_.m_directDraw, 0);
      EXPECT_EQ(host_.repaints.back(), plat::kScreenRect);
    }
}

// The block halves from 1024 to 2 in ten steps, and 1000 ms divided among them puts step i at 100
// x i. The margin of 3 ms leaves room for the clock's own movement while polling.
TEST_F(TransitionTest, TheMosaicOf640TakesTenBlockSizesEachATenthOfTheTime) {
  Scene();
  keep_frames_ = 10;
  const uint32_t start = Now();
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 1000, 0, 0, 0, 0, 9);
  ASSERT_EQ(presents_.size(), 10u);
  for (size_t i = 0; i < presents_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(presents_[i].rect, plat::kScreenRect);
    EXPECT_GE(presents_[i].at - start, 100 * i);
    EXPECT_LE(presents_[i].at - start, 100 * i + 3);
    // At i = 0 the block is 1024, so all three sample points divide to (0, 0) and show one colour.
    // At i = 3 it is 128, and (333, 101) shows the source pixel (2, 0).
    const int32_t block = 1024 >> i;
    // Flag 0: a block shows the source pixel at its column and row numbers.
    for (plat::Point p : {plat::Point{0, 0}, plat::Point{639, 479}, plat::Point{333, 101}})
      EXPECT_EQ(frames_[i][size_t(p.y) * 640 + size_t(p.x)] & 0xFFFFFF, NewPixel(p.x / block, p.y / block))
          << p.x << "," << p.y;
  }
  // The tenth frame still has blocks of 2, so the exact picture is put into the screen surface at
  // the end without an eleventh present.
  EXPECT_TRUE(ScreenIs(plat::kScreenRect));
  // Flag 1 (code 11): the block's corner plus half a block, clamped.
  Scene();
  keep_frames_ = 2;
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 1000, 0, 0, 0, 0, 11);
  ASSERT_GE(frames_.size(), 2u);
  // Block 1024 starts at (0, 0) and half of it is 512. Column 512 exists, but row 512 is past the
  // picture and is held at 479.
  EXPECT_EQ(frames_[0][0] & 0xFFFFFF, NewPixel(512, 479));
  // Block 512 at (512, 0): its corner plus 256, the column clamped.
  EXPECT_EQ(frames_[1][size_t(479) * 640 + 600] & 0xFFFFFF, NewPixel(639, 256));
}

TEST_F(TransitionTest, BlindsRunPeriodOverBandSteps) {
  struct Case {
    // A blind opens in period / band rounds, rounded up: 32 / 4 gives 8, and 30 / 4 gives 8 as
    // well. A band of 40 in a period of 32 is expected to take 32 steps, as many as a band of one
    // row. Code 16 works across the width: 640 / 32 = 20 periods times 4 rounds is 80 steps.
    int32_t code, period, band;
    size_t steps;  // distinct times of the presents
  } cases[] = {
      {13, 32, 4, 8},    {13, 32, 40, 32}, {14, 32, 4, 8}, {13, 30, 4, 8},
      // 480 / 32 = 15 periods, ceil(8 / 2) = 4 rounds: 60 steps.
      {15, 32, 4, 60}, {16, 32, 4, 80},
      // Values below 1: only the final copy.
      {13, -1, 4, 1}, {14, -2, -8, 1}, {15, -1, 4, 1}, {16, -2, -8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.period) + "/" + std::to_string(c.band));
    Scene();
    layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 960, c.period, c.band, 0, 0, c.code);
    // Presents with the same time belong to one step, so runs of equal times are folded into one
    // entry. Comparing with the last entry is enough because the clock does not go back.
    std::vector<uint32_t> times;
    for (const Present& p : presents_)
      if (times.empty() || times.back() != p.at) times.push_back(p.at);
    // The final copy is one more present.
    EXPECT_EQ(times.size(), c.steps + (c.steps > 1 ? 1 : 0));
    EXPECT_TRUE(ScreenIs(plat::kScreenRect));
  }
}

TEST_F(TransitionTest, TheFirstBlindsStepShowsOneBandAPeriod) {
  Scene();
  // 15 periods of 32 rows: the first step presents 15 bands.
  keep_frames_ = 15;
  // Code 13 with a period of 32 and a band of 4 over 480 rows. All 15 bands of a step are
  // presented at one time, which the comparison of presents 0, 14 and 15 confirms.
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 800, 32, 4, 0, 0, 13);
  ASSERT_EQ(frames_.size(), 15u);
  EXPECT_EQ(presents_[14].at, presents_[0].at);
  EXPECT_NE(presents_[15].at, presents_[0].at);
  // Only the fifteenth frame shows the completed first step, because earlier ones lack the later
  // bands. After the erase it is frame 0.
  frames_.erase(frames_.begin(), frames_.begin() + 14);
  // The rows lie on both sides of the band edges: 3 and 35 are the last fresh rows of their
  // periods, and 4 and 36 the first old ones. Row 451 is 3 within its period and fresh, while 479
  // is 31 and old.
  for (int32_t y : {0, 3, 4, 31, 32, 35, 36, 479, 451}) {
    const bool fresh = y % 32 < 4;
    EXPECT_EQ(frames_[0][size_t(y) * 640 + 7] & 0xFFFFFF, fresh ? NewPixel(7, y) : OldPixel(7, y)) << y;
  }
}

TEST_F(TransitionTest, AnEightBitSourceShowsItsPalette) {
  // Four bytes to an entry, in the order blue, green, red and a fourth left at 0. Blue rises and
  // green falls with the index, so a wrong index changes both.
  std::array<uint8_t, 1024> palette{};
  for (int32_t i = 0; i < 256; ++i) {
    palette[size_t(i) * 4] = uint8_t(i);
    palette[size_t(i) * 4 + 1] = uint8_t(255 - i);
    palette[size_t(i) * 4 + 2] = 0x33;
  }
  auto paletted = [&](int32_t x, int32_t y) { return uint8_t((x * 3 + y) & 0xFF); };
  // Rebuilds a palette entry as a 32-bit pixel: index 10 becomes blue 0x0A, green 0xF5, red 0x33,
  // or 0x33F50A. This is what the 32-bit screen must hold once the index has been looked up.
  auto colour = [&](uint8_t index) { return uint32_t(index) | uint32_t(255 - index) << 8 | 0x33u << 16; };
  for (int32_t code : {0, 5, 7, 9, 13}) {
    SCOPED_TRACE(code);
    Scene();
    auto s = std::make_unique<CAlphaSurface>();
    ASSERT_TRUE(s->Create8(64, 40, palette.data()));
    // In an 8-bit surface a row is one byte a pixel, so Row(y)[x] sets an index. The plane is
    // filled before the surface is moved into the layer.
    const engine::PixelPlane p = s->ColorPlane();
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 64; ++x) p.Row(y)[x] = paletted(x, y);
    layers_.SetLayer(3, std::move(s));
    keep_frames_ = 1;
    layers_.RunTransition(3, 0, 0, 64, 40, 100, 100, 300, 8, 2, 0, 0, code);
    for (int32_t y = 0; y < 40; y += 7)
      for (int32_t x = 0; x < 64; x += 9) ASSERT_EQ(PixelAt(Screen(), 100 + x, 100 + y), colour(paletted(x, y)));
  }
}

TEST_F(TransitionTest, LayerNumbersWrapAndAMissingLayerEndsTheWait) {
  Scene();
  // Layer 130 is expected to reach the picture in layer 2, and the time of 0 makes it a plain
  // copy. This call ends no wait, which matters for the total of 3 checked at the end.
  layers_.RunTransition(130, 0, 0, 640, 480, 0, 0, 0, 0, 0, 0, 0, 17);
  EXPECT_EQ(routines_, std::vector<std::string>{"copy 0"});
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
  // Neither number leads to a layer that has been set. The manager must then release the script
  // and ask for one repaint, since no effect will run to do so later.
  for (int32_t layer : {5, -2}) {
    SCOPED_TRACE(layer);
    Scene();
    const int before = script_.end_waits;
    layers_.RunTransition(layer, 0, 0, 640, 480, 0, 0, 100, 0, 0, 0, 0, 22);
    EXPECT_TRUE(routines_.empty());
    EXPECT_EQ(script_.end_waits, before + 1);
    ASSERT_EQ(host_.repaints.size(), 1u);
    EXPECT_TRUE(ScreenIs(plat::Rect{}));
  }
  // No shown screen: the same.
  Scene();
  layers_.HideScreen();
  // Hiding the screen may leave records of its own, so they are dropped before the call under
  // test.
  Clear();
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 100, 0, 0, 0, 0, 17);
  EXPECT_TRUE(routines_.empty());
  // Scene does not reset this count: two missing layers and one hidden screen make 3.
  EXPECT_EQ(script_.end_waits, 3);
}

TEST_F(TransitionTest, AnEmptyRectangleRunsOnlyTheEffectObjects) {
  for (int32_t code : {0, 15, 16, 17}) {
    SCOPED_TRACE(code);
    Scene();
    // The source begins at column 700 of a 640-wide picture, so nothing of it remains after
    // clipping. These codes must stop with one repaint and no message, even with a period and band
    // of 0.
    layers_.RunTransition(2, 700, 0, 100, 100, 0, 0, 300, 0, 0, 0, 0, code);
    EXPECT_TRUE(routines_.empty());
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(host_.repaints.size(), 1u);
    EXPECT_TRUE(ScreenIs(plat::Rect{}));
  }
  Scene();
  // Code 22 draws from the whole layer and does not use the rectangle, so the same empty source
  // still runs for its 30 ms and ends with the full picture.
  layers_.RunTransition(2, 700, 0, 100, 100, 0, 0, 30, 0, 0, 0, 0, 22);
  EXPECT_EQ(routines_, std::vector<std::string>{"slide 30"});
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
}

TEST_F(TransitionTest, TheCrossFadeEndsWithTheRectangleTheEffectObjectsWithTheWholeLayer) {
  struct Case {
    int32_t code, duration;
    plat::Rect want;
    // The new picture's origin on the screen is the destination minus the source corner, here
    // (290, 180), so screen (300, 200) shows NewPixel(10, 20). Codes 22 to 27 are given the same
    // rectangle but must end with the layer unshifted over the whole screen.
    plat::Point from;
  } cases[] = {
      {17, 100, plat::Rect{300, 200, 400, 260}, plat::Point{300 - 10, 200 - 20}},
      {17, 0, plat::Rect{300, 200, 400, 260}, plat::Point{300 - 10, 200 - 20}},
      {22, 40, plat::Rect{0, 0, 640, 480}, {}},
      {23, 40, plat::Rect{0, 0, 640, 480}, {}},
      {24, 40, plat::Rect{0, 0, 640, 480}, {}},
      {25, 40, plat::Rect{0, 0, 640, 480}, {}},
      {26, 40, plat::Rect{0, 0, 640, 480}, {}},
      {27, 40, plat::Rect{0, 0, 640, 480}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Scene();
    layers_.RunTransition(2, 10, 20, 100, 60, 300, 200, c.duration, 0, 48, 0, 10, c.code);
    const CAlphaSurface& s = Screen();
    // Wrong pixels are counted and reported once a case; a failure inside the loop could print
    // 307200 messages.
    int bad = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        const bool in = x >= c.want.left && x < c.want.right && y >= c.want.top && y < c.want.bottom;
        const uint32_t want = in ? NewPixel(x - c.from.x, y - c.from.y) : OldPixel(x, y);
        bad += PixelAt(s, x, y) != want;
      }
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(TransitionTest, EveryPollRunsTheTickAndTheLoopsEndOnTheirTime) {
  Scene();
  std::vector<uint32_t> ticks;
  // The tick writes into a local vector by reference, so it is removed again as soon as the run
  // returns.
  layers_.SetPollTick([&](uint32_t now) { ticks.push_back(now); });
  const uint32_t start = Now();
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 120, 0, 0, 0, 0, 23);
  layers_.SetPollTick({});
  // At least 120 ticks in a run of 120 ms means the loop polls about once a millisecond. The
  // strictly rising times show that each poll moves the clock, without which a waiting loop on
  // virtual time would not end.
  ASSERT_GE(ticks.size(), 120u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i], ticks[i - 1]);
  EXPECT_GE(Now() - start, 120u);
  EXPECT_LE(Now() - start, 125u);
  // The cross-fade's frames, with polls (the music's pass) between them.
  Scene();
  ticks.clear();
  layers_.SetPollTick([&](uint32_t now) { ticks.push_back(now); });
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 200, 0, 0, 0, 0, 17);
  layers_.SetPollTick({});
  ASSERT_GE(presents_.size(), 6u);
  for (size_t i = 1; i < presents_.size(); ++i) {
    // Counts the polls after the previous present up to and including this one. Frames are at
    // least 33 ms apart, and the tick has to be served throughout that wait instead of once a
    // frame.
    const auto between = std::count_if(ticks.begin(), ticks.end(), [&](uint32_t t) {
      return t > presents_[i - 1].at && t <= presents_[i].at;
    });
    EXPECT_GE(between, 33) << "frame " << i;
  }
}

// ---------------------------------------------------------------------------
// The band effects.

TEST_F(TransitionTest, TheBandsAtChosenTimes) {
  struct Case {
    // A band's extent is time x half the screen / 400, rounded down. Direction 0 grows from the
    // centre column: 399 gives 319, so it starts at column 1 and is 638 wide. Direction 2 does the
    // same with rows: 100 x 240 / 400 = 60 gives row 180 and height 120. Directions 1 and 3 come
    // in from two opposite edges, and at the full time they become one band over the whole screen.
    int32_t direction;
    uint32_t t;
    plat::Point band1, band2;
    int32_t width, height;
  } cases[] = {
      {0, 100, {320 - 80, 0}, {-1, 0}, 160, 480},  // d = 100 * 320 / 400
      {0, 399, {320 - 319, 0}, {-1, 0}, 638, 480},
      {1, 100, {0, 0}, {640 - 80, 0}, 80, 480},
      {1, 300, {0, 0}, {640 - 240, 0}, 240, 480},
      {2, 100, {0, 240 - 60}, {-1, 0}, 640, 120},
      {3, 200, {0, 0}, {0, 480 - 120}, 640, 120},
      {3, 400, {0, 0}, {-1, 0}, 640, 480},
  };
  Scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " at " << c.t);
    std::unique_ptr<CEffect> e = MakeSlideEffect(c.direction);
    ASSERT_TRUE(e);
    // The parameters are the manager, the total time, the picture to show and the surface to draw
    // into.
    EffectParams p{&layers_, 400, layers_.Layer(2), &Screen()};
    ASSERT_TRUE(e->Init(p));
    ASSERT_TRUE(e->Advance(c.t));
    // The band fields belong to the slide class, so the effect is cast down. The cast is unchecked
    // and holds because the factory call above makes slides.
    auto& s = static_cast<CSlideEffect&>(*e);
    EXPECT_EQ(s.m_band1, c.band1);
    EXPECT_EQ(s.m_band2.x, c.band2.x);
    // An x of -1 marks the absence of a second band, and its y then carries no meaning, so it is
    // left out of the comparison.
    if (c.band2.x != -1) EXPECT_EQ(s.m_band2, c.band2);
    EXPECT_EQ(s.m_bandWidth, c.width);
    EXPECT_EQ(s.m_bandHeight, c.height);
    EXPECT_EQ(e->m_done, c.t >= 400);
  }
  // Directions run from 0 to 3; the next number gives a null pointer.
  EXPECT_EQ(MakeSlideEffect(4), nullptr);
}

// Half of 641 is 320, and doubling it could reach 640 at most, one column short. The last step
// must therefore set the full width instead of doubling the half.
TEST_F(TransitionTest, AnOddWidthFillsTheCentreBandOnlyAtTheEnd) {
  Scene(641, 480);
  COneBandSlide e(false);
  ASSERT_TRUE(e.Init(EffectParams{&layers_, 400, layers_.Layer(2), &Screen()}));
  ASSERT_TRUE(e.Advance(399));
  EXPECT_EQ(e.m_bandWidth, 638);
  // Advance takes the time since the previous call, so 399 and then 1 add up to the 400 that
  // complete the effect.
  ASSERT_TRUE(e.Advance(1));
  EXPECT_EQ(e.m_bandWidth, 641);
  EXPECT_EQ(e.m_done, 1);
}

TEST_F(TransitionTest, AZeroAdvanceDrawsNothingAndASkipGivesTheWholePicture) {
  Scene();
  CTwoBandSlide e(true);
  // The flag is set beforehand so that the check after Init can tell a cleared flag from one that
  // was 0 all along.
  layers_.m_directDraw = 1;
  ASSERT_TRUE(e.Init(EffectParams{&layers_, 400, layers_.Layer(2), &Screen()}));
  EXPECT_EQ(layers_.m_directDraw, 0) << "presents go through the composition";
  // Without elapsed time Advance answers false, and the Draw that follows must have nothing to
  // present.
  EXPECT_FALSE(e.Advance(0));
  e.Draw(engine_.platform()->window());
  EXPECT_TRUE(presents_.empty());
  // A quarter of 400 ms covers a quarter of the half height: 240 x 100 / 400 = 60 rows from the
  // top and 60 from the bottom, which ends at 480 and starts at 420.
  ASSERT_TRUE(e.Advance(100));
  e.Draw(engine_.platform()->window());
  ASSERT_EQ(presents_.size(), 2u);
  EXPECT_EQ(presents_[0].rect, (plat::Rect{0, 0, 640, 60}));
  EXPECT_EQ(presents_[1].rect, (plat::Rect{0, 420, 640, 480}));
  // The key needs to be down just while Advance looks at it. At a total of 101 of 400 ms the
  // effect counts as done, and the next Draw completes the picture.
  Hold(plat::kVkControl, true);
  ASSERT_TRUE(e.Advance(1));
  Hold(plat::kVkControl, false);
  EXPECT_EQ(e.m_done, 1);
  e.Draw(engine_.platform()->window());
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
}

TEST_F(TransitionTest, BandFramesShowTheMessageWindowOverTheBands) {
  BandWindow window;
  layers_.SetMessageWindows(&window);
  Scene();
  keep_frames_ = 51;
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 100, 0, 0, 0, 0, 22);
  ASSERT_EQ(frames_.size(), 51u);
  // The fifty-first frame is looked at while the effect is running or has just ended. Row 450 lies
  // in the window's rows and must be white although the new picture passes under it; row 100 is
  // above the window and shows the new picture.
  const std::vector<uint32_t>& f = frames_[50];
  EXPECT_EQ(f[450 * 640 + 320] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(f[100 * 640 + 320] & 0xFFFFFF, NewPixel(320, 100));
  // The window is a local object and the layer manager outlives it, so it is detached before the
  // test returns.
  layers_.SetMessageWindows(nullptr);
}

// ---------------------------------------------------------------------------
// The scroll effect.

class ScrollTest : public TransitionTest {
 protected:
  // Fills in what the scroll effect needs beyond the common parameters, so tests can drive the
  // effect object step by step without the dispatcher and its loop.
  EffectParams Params(int32_t duration, int32_t strip, int32_t stagger, int32_t mode) {
    EffectParams p{&layers_, duration, layers_.Layer(2), &Screen()};
    p.strip_size = strip;
    p.stagger = stagger;
    p.mode = mode;
    return p;
  }
  plat::Window& Window() { return engine_.platform()->window(); }
};

TEST_F(ScrollTest, ASkipFinishesItAtTheNextStep) {
  Scene();
  Hold(plat::kVkControl, true);
  const uint32_t start = Now();
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 1000, 0, 48, 0, 100, 26);
  Hold(plat::kVkControl, false);
  // Of the 1000 ms asked for, at most 3 may pass, and a single present carries the finished
  // picture.
  EXPECT_LE(Now() - start, 3u);
  EXPECT_EQ(presents_.size(), 1u);
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
}

TEST_F(ScrollTest, AFrameAdvancesAtMost200MsAndAStallAcrossTheEndStillCompletes) {
  Scene();
  CScrollEffect e;
  ASSERT_TRUE(e.Init(Params(1000, 48, 200, 0)));
  ASSERT_TRUE(e.Advance(100));
  e.Draw(Window());
  // The step asks for 300 ms but the position moves by 200, from 100 to 300. The real total of 400
  // is below the duration of 1000, so the effect is not done.
  ASSERT_TRUE(e.Advance(300));
  e.Draw(Window());
  EXPECT_EQ(e.m_previous, 100);
  EXPECT_EQ(e.m_current, 300);
  EXPECT_EQ(e.m_done, 0);

  Scene();
  CScrollEffect f;
  ASSERT_TRUE(f.Init(Params(400, 48, 200, 0)));
  ASSERT_TRUE(f.Advance(100));
  f.Draw(Window());
  // Here the real total, 100 + 350 = 450, passes the duration of 400 while the limited position
  // stays below it. Completion has to follow the real time, and the final Draw must then give the
  // whole picture instead of the strips at the limited position.
  ASSERT_TRUE(f.Advance(350));
  EXPECT_EQ(f.m_done, 1);
  f.Draw(Window());
  EXPECT_LT(f.m_current, 400);
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
}

TEST_F(ScrollTest, ModeOneUncoversInTheOppositeOrderToModeZero) {
  // 10 strips of 48 rows, 20 ms apart, each over 200 ms: at 100 ms the
  // strip that starts first shows 19 of its lines.
  struct Case {
    // Row 440 is in the last strip, 432..479, so mode 0 starts at the bottom, and row 40 in the
    // first strip, so mode 1 starts at the top. The column modes repeat this with strips of 64:
    // 440 x 640 / 480 is 586, inside the last strip 576..639.
    int32_t mode;
    int32_t shown_row, hidden_row;
    bool columns;
  } cases[] = {{0, 440, 10, false}, {1, 40, 470, false}, {2, 440 * 640 / 480, 10, true}, {3, 40, 630, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Scene();
    CScrollEffect e;
    ASSERT_TRUE(e.Init(Params(400, c.columns ? 64 : 48, 200, c.mode)));
    // Ten drawn steps of 10 ms reach the 100 ms, each far below the limit of 200 a step.
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(e.Advance(10));
      e.Draw(Window());
    }
    // The tested number is a column for modes 2 and 3 and a row otherwise; the other coordinate
    // stays at 5.
    const int32_t sx = c.columns ? c.shown_row : 5, sy = c.columns ? 5 : c.shown_row;
    const int32_t hx = c.columns ? c.hidden_row : 5, hy = c.columns ? 5 : c.hidden_row;
    EXPECT_EQ(PixelAt(Screen(), sx, sy), NewPixel(sx, sy));
    EXPECT_EQ(PixelAt(Screen(), hx, hy), OldPixel(hx, hy));
  }
}

TEST_F(ScrollTest, Codes26And27GiveTheSameFrames) {
  std::vector<uint64_t> runs[2];
  hash_frames_ = true;
  for (int32_t code : {26, 27}) {
    Scene();
    // The two runs also differ in the value before the strip, 4 against 9, which the scroll effect
    // is expected to ignore.
    layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 60, code == 26 ? 4 : 9, 40, 1, 20, code);
    runs[code - 26] = hashes_;
  }
  // Two empty lists would be equal too, so a minimum number of frames is demanded first. The lists
  // are then compared inside EXPECT_TRUE, which keeps a failure from printing them all.
  ASSERT_GT(runs[0].size(), 10u);
  EXPECT_TRUE(runs[0] == runs[1]);
}

TEST_F(ScrollTest, UnusableValuesEndWithTheFinalCopy) {
  struct Case {
    const char* what;
    // A strip must be positive and fit the screen, the mode must be 0 to 3, and the stagger must
    // fit in the duration, which 90 in 50 ms does not. INT32_MIN is the value whose negation
    // overflows. Whatever the value, the picture has to be complete afterwards.
    int32_t strip, stagger, mode, duration;
  } cases[] = {
      {"strip -4", -4, 20, 0, 50},      {"strip 1000", 1000, 20, 0, 50}, {"mode 9", 48, 20, 9, 50},
      {"mode -1", 48, 20, -1, 50},      {"stagger over the time", 48, 90, 2, 50},
      {"stagger INT_MIN", 48, INT32_MIN, 1, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene();
    layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, c.duration, 0, c.strip, c.mode, c.stagger, 26);
    EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
  }
}

TEST_F(ScrollTest, SourcesOfOtherSizesAndDepthsAreReadWithinThemselves) {
  // Wider than the screen surface.
  Scene();
  // The source is twice as wide as the screen, so widths have to come from the overlap of both
  // surfaces and not from the source alone.
  layers_.SetLayer(2, Picture(1280, 480, NewPixel));
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 80, 0, 48, 2, 20, 26);
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
  // Smaller and 8-bit: its colours, the rest of the screen kept.
  Scene();
  std::vector<uint8_t> palette(1024);
  for (int i = 0; i < 256; ++i) {
    palette[i * 4] = static_cast<uint8_t>(i);
    palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);
    palette[i * 4 + 2] = 7;
  }
  auto small = std::make_unique<CAlphaSurface>();
  ASSERT_TRUE(small->Create8(100, 50, palette.data()));
  // The largest index is 99 + 49 = 148, so the sum fits a byte without wrapping.
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 100; ++x) small->ColorPlane().Row(y)[x] = static_cast<uint8_t>(x + y);
  layers_.SetLayer(2, std::move(small));
  // The second pass runs on the screen the first one left, so it mainly shows that the column mode
  // also stays inside 100 x 50.
  for (int32_t mode : {0, 3}) {
    layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 80, 0, 10, mode, 20, 27);
    // The index at (30, 20) is 50, giving blue 0x32, green 0xCD and red 7. Point (300, 200) lies
    // outside the small source and must keep the old picture.
    const uint32_t i = 30 + 20;
    EXPECT_EQ(PixelAt(Screen(), 30, 20), i | ((255 - i) << 8) | (7u << 16));
    EXPECT_EQ(PixelAt(Screen(), 300, 200), OldPixel(300, 200));
  }
}

// ---------------------------------------------------------------------------
// The colour fade.

TEST_F(TransitionTest, AFadeOfNoTimeGivesTheFinalPictureAtOnce) {
  for (int32_t duration : {0, -500}) {
    SCOPED_TRACE(duration);
    Scene();
    // The arguments are the time, the layer to fade to and the colour as red, green, blue. Layer
    // -1 means fading to the colour itself, so 10, 20, 30 leaves 0x0A141E.
    layers_.FadeIn(duration, 2, 10, 20, 30);
    EXPECT_TRUE(presents_.empty());
    EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
    layers_.FadeIn(duration, -1, 10, 20, 30);
    EXPECT_EQ(PixelAt(Screen(), 100, 100), 0x0A141Eu);
    EXPECT_EQ(host_.repaints.back(), plat::kScreenRect);
  }
  // Two durations with two fades each, and each fade ends the script's wait once even when it
  // takes no time.
  EXPECT_EQ(script_.end_waits, 4);
}

TEST_F(TransitionTest, AFadeOutEndsWithTheVisibleScreenInTheColour) {
  layers_.SetLayer(0, Picture(800, 600, OldPixel));
  // Showing the 800 x 600 layer from (100, 50) makes columns 100 to 739 and rows 50 to 529
  // visible. The checks take the two corner pixels inside that area and neighbours one pixel
  // outside it, which must keep the old picture.
  layers_.ShowLayer(0, 100, 50);
  layers_.FadeIn(60, -1, 1, 2, 3);
  EXPECT_FALSE(presents_.empty());
  const CAlphaSurface& s = Screen();
  EXPECT_EQ(PixelAt(s, 100, 50), 0x010203u);
  EXPECT_EQ(PixelAt(s, 739, 529), 0x010203u);
  EXPECT_EQ(PixelAt(s, 99, 50), OldPixel(99, 50));
  EXPECT_EQ(PixelAt(s, 740, 529), OldPixel(740, 529));
  EXPECT_EQ(PixelAt(s, 100, 530), OldPixel(100, 530));
}

TEST_F(TransitionTest, FadeFramesAlternateHalvesAndReachTheLevels) {
  Scene();
  keep_frames_ = 3;
  const uint32_t start = Now();
  // With 255 ms for 255 levels the level equals the elapsed milliseconds, which makes each frame's
  // expected level easy to state.
  layers_.FadeIn(255, 2, 200, 100, 0);
  ASSERT_GE(frames_.size(), 3u);
  EXPECT_EQ(Now() - start, 256u) << "a level a millisecond, the first poll included";
  // Frame k writes the pixels whose x + y + k is odd at level k + 1.
  auto faded = [](uint32_t v, uint32_t c, uint32_t a) { return (c * (255 - a) + v * a) / 255; };
  auto pixel = [&](int32_t x, int32_t y, uint32_t a) {
    const uint32_t n = NewPixel(x, y);
    return faded(n & 0xFF, 0, a) | (faded((n >> 8) & 0xFF, 100, a) << 8) | (faded(n >> 16, 200, a) << 16);
  };
  for (size_t k = 0; k < 3; ++k)
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {5, 7}, {6, 7}}) {
      const uint32_t got = frames_[k][static_cast<size_t>(y) * 640 + x] & 0xFFFFFF;
      uint32_t want;
      // A frame rewrites half of the pixels, in a checkerboard that swaps each time. The other
      // half still shows what the previous frame wrote, at level k, and in the first frame it
      // shows the bare colour 200, 100, 0, which is 0xC86400.
      if (fixtures::CrossFadeWrites(k, x, y))
        want = pixel(x, y, static_cast<uint32_t>(k + 1));
      else if (k == 0)
        want = 0xC86400;  // the colour
      else
        want = pixel(x, y, static_cast<uint32_t>(k));
      EXPECT_EQ(got, want) << "frame " << k << " at " << x << "," << y;
    }
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
}

TEST_F(TransitionTest, ASkipEndsTheFadeWithTheFinalPicture) {
  Scene();
  Hold(plat::kVkShift, true);
  layers_.FadeIn(5000, 2, 9, 9, 9);
  Hold(plat::kVkShift, false);
  EXPECT_EQ(presents_.size(), 1u);
  EXPECT_TRUE(ScreenIs(plat::Rect{0, 0, 640, 480}));
  // The work surface is released on the skip path as well, so a later fade starts without a
  // leftover.
  EXPECT_EQ(layers_.m_fadeSurface, nullptr);
}

TEST_F(TransitionTest, AnAbsentLayerFadesToBlack) {
  Scene();
  // Layer 9 was not set. The end is black and not the given colour 50, 60, 70, which tells this
  // case from a fade to layer -1.
  layers_.FadeIn(30, 9, 50, 60, 70);
  EXPECT_EQ(PixelAt(Screen(), 10, 10), 0u);
  EXPECT_EQ(PixelAt(Screen(), 639, 479), 0u);
}

TEST_F(TransitionTest, AWorkSurfaceThatFailsShowsTheMessageAndDrawsNothing) {
  Scene();
  // The fault answers true to each request, so it also applies to the cross-fade further down,
  // since Clear resets the records and not the fault.
  layers_.SetWorkSurfaceFault([] { return true; });
  layers_.FadeIn(100, 2, 1, 2, 3);
  ASSERT_EQ(host_.messages.size(), 1u);
  // The expected text is converted because the manager's messages are Shift-JIS while the literal
  // here is in the source file's encoding.
  EXPECT_EQ(host_.messages[0], engine::Sjis("ワークの作成に失敗しました。\nメモリ不足の可能性があります。(Code = 12)"));
  EXPECT_TRUE(presents_.empty());
  EXPECT_TRUE(ScreenIs(plat::Rect{}));
  EXPECT_EQ(script_.end_waits, 1) << "the script is not left waiting";
  // The cross-fade: the same text without a code, and no frame.
  Clear();
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 100, 0, 0, 0, 0, 17);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], engine::Sjis("ワークの作成に失敗しました。\nメモリ不足の可能性があります。"));
  EXPECT_TRUE(presents_.empty());
}

// ---------------------------------------------------------------------------
// The cross-fade.

TEST_F(TransitionTest, CrossFadeFramesAre33MsApartWithTheWindowOverBothPictures) {
  BandWindow window;
  layers_.SetMessageWindows(&window);
  Scene();
  keep_frames_ = 100;
  const uint32_t start = Now();
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 200, 0, 0, 0, 0, 17);
  ASSERT_GE(presents_.size(), 6u);
  std::vector<uint32_t> levels;
  uint32_t last = start;
  for (const Present& p : presents_) {
    EXPECT_GE(p.at - last, 33u);
    last = p.at;
    // The fade's own time starts at its first poll, one millisecond after start was read, hence
    // the subtraction of 1.
    levels.push_back(fixtures::CrossFadeLevel(p.at - start - 1, 200));
  }
  // Whatever the rounding between frames, the last one must be at full level, or the picture would
  // jump when the fade ends.
  EXPECT_EQ(levels.back(), 255u);
  for (size_t k = 0; k < frames_.size(); ++k) {
    SCOPED_TRACE(k);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {320, 240}, {321, 240}}) {
      // A frame's pixel may date from the frame before, since each frame writes one half of the
      // checkerboard. The model therefore gets the list of levels and the frame's number, not just
      // the current level.
      const uint32_t want = fixtures::CrossFadeFramePixel(OldPixel(x, y), NewPixel(x, y), levels, k, x, y);
      EXPECT_EQ(frames_[k][static_cast<size_t>(y) * 640 + x] & 0xFFFFFF, want) << x << "," << y;
    }
    // The window is drawn into both pictures before they are mixed, and white mixed with white is
    // white at each level.
    EXPECT_EQ(frames_[k][420 * 640 + 17] & 0xFFFFFF, 0xFFFFFFu);
  }
  layers_.SetMessageWindows(nullptr);
}

// The frame log: a line per transition and fade, with the presents it made.
TEST_F(TransitionTest, TheFrameLogCountsEachTransitionsSteps) {
  // The process number in the name keeps test processes running side by side from writing to the
  // same log. A leftover file is removed first, so the first line read comes from this run.
  const std::string path = ::testing::TempDir() + "b2_transition_frames_" + std::to_string(getpid()) + ".log";
  std::remove(path.c_str());
  std::unique_ptr<engine::FrameLog> log = engine::FrameLog::Open(path);
  ASSERT_TRUE(log);
  layers_.SetFrameLog(std::move(log));
  Scene();
  layers_.RunTransition(2, 0, 0, 640, 480, 0, 0, 40, 0, 0, 0, 0, 22);
  // The number of presents is saved before the next Scene clears the list.
  const size_t slide = presents_.size();
  Scene();
  layers_.FadeIn(20, 2, 0, 0, 0);
  const size_t fade = presents_.size();
  // Taking the log away before the file is opened for reading lets it finish writing.
  layers_.SetFrameLog(nullptr);
  std::ifstream in(path);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // rfind with position 0 tests for a prefix. The space after the count belongs to it, so that 12
  // does not match a logged 120.
  EXPECT_EQ(line.rfind("transition effect 22 steps " + std::to_string(slide) + " ", 0), 0u) << line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line.rfind("transition fade 2 steps " + std::to_string(fade) + " ", 0), 0u) << line;
  in.close();
  std::remove(path.c_str());
}


// ---------------------------------------------------------------------------
// The rule transition.

uint8_t RuleValue(int32_t x, int32_t y) { return static_cast<uint8_t>((x + 3 * y) & 0xFF); }

// The frame's pixel from the formulas: the new and old weights of rule
// value m at elapsed t, each of blue, green, red := (new x wn + old x wo) >> 8.
uint32_t RulePixel(int32_t mode, int32_t param, int64_t l1, int64_t l2, int64_t t, int32_t m, uint32_t o,
                   uint32_t n) {
  // The starting weights keep the old pixel exactly, because (o x 256) >> 8 is o.
  int64_t wn = 0, wo = 256;
  if (mode == 0) {
    // The threshold climbs from -512 to its cap of 255. With l1 = 400 and t = 200 it is 0, so a
    // pixel's new weight equals its rule value. Rule value 0 is held at weight 0 and appears just
    // with the final copy. The weights add up to 255, so even full weight darkens slightly: (255 x
    // 255) >> 8 is 254.
    const int64_t threshold = std::min<int64_t>(t * 1024 / l1 - 512, 255);
    const int64_t a = m == 0 ? 0 : std::clamp<int64_t>((param ? 256 - m : m) + threshold, 0, 255);
    wn = a;
    wo = 255 - a;
  } else if (mode == 1) {
    // Here a pixel switches at once. With t = 100 and l1 = 400 the threshold is 64; under
    // parameter 0 rule value 200 becomes 56 and is already new, while 192 becomes 64 and is still
    // old because the comparison is strict. Value 0 fails the test mm > 0 and stays old.
    const int64_t threshold = std::clamp<int64_t>(t * 256 / l1, 0, 255);
    const int64_t mm = param == 0 && m != 0 ? 256 - m : m;
    if (mm > 0 && mm < threshold) wn = 256, wo = 0;
  } else {
    // The second branch's sense: 256 - r for the parameter 0 and r != 0.
    const int64_t r = param == 0 && m != 0 ? 256 - m : m;
    // Each rule value has its own start at r x l2 and then fades for l1. With l1 = 100 and l2 = 2,
    // r = 127 starts at 254; at t = 300 it is 46 ms in and its weight is 46 x 255 / 100 = 117.
    // Before its start d is negative and the old pixel stays.
    const int64_t d = t - r * l2;
    if (d >= l1) {
      // A finished pixel gets 256 instead of 255, so it equals the new picture exactly.
      wn = 256, wo = 0;
    } else if (d >= 0) {
      const int64_t sw = std::min<int64_t>(255, d * 255 / l1);
      wn = sw;
      wo = 255 - sw;
    }
  }
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int64_t nb = (n >> (8 * c)) & 0xFF, ob = (o >> (8 * c)) & 0xFF;
    out |= static_cast<uint32_t>(((nb * wn + ob * wo) >> 8) & 0xFF) << (8 * c);
  }
  return out;
}

class RuleTest : public TransitionTest {
 protected:
  // The base set-up runs first, and the second Connect repeats its links with the data set added,
  // from which the rule images are opened. A poll step of 10 ms puts the frames at multiples of
  // 10, which the chosen times in the tests rely on.
  void SetUp() override {
    TransitionTest::SetUp();
    layers_.Connect(engine::LayerLinks{nullptr, &files_, &save_, &script_});
    files_.files["RULE.BMP"] = fixtures::RuleImage(640, 480, RuleValue);
    engine_.platform()->vclock().SetPollStep(10);
  }
  // Runs the transition, keeping the frames' sampled pixels by elapsed time
  // (the time since the transition's first poll).
  void Run(int32_t mode, int32_t param, int32_t l1, int32_t l2, const char* name = "RULE.BMP") {
    first_ = 0;
    have_first_ = false;
    sampled_.clear();
    // The first poll defines time 0 for the samples. When the elapsed time equals stall_at_, the
    // clock is pushed on by 300 ms once, which imitates a program held up between two polls.
    layers_.SetPollTick([this](uint32_t now) {
      if (!have_first_) first_ = now, have_first_ = true;
      if (stall_at_ >= 0 && now - first_ == uint32_t(stall_at_)) {
        engine_.platform()->vclock().Advance(300);
        stall_at_ = -1;
      }
    });
    // This observer replaces the one from the base set-up, so during Run frames are recorded in
    // sampled_ by elapsed time. The threshold is read at the same moment as the pixels it belongs
    // to.
    layers_.SetPresentObserver([this](uint32_t now, const plat::Rect&) {
      std::vector<uint32_t> px;
      for (plat::Point p : Samples()) px.push_back(Frame()[size_t(p.y) * 640 + size_t(p.x)] & 0xFFFFFF);
      sampled_[now - first_] = {layers_.m_ruleThreshold, px};
    });
    // The parameter goes between the two lengths in this call, unlike in Run's own list.
    layers_.RuleTransition(mode, 2, l1, param, l2, name);
    layers_.SetPollTick({});
  }
  // Rule values 0, 1, 2, 64, 127, 128, 200, 254, 255 and two further rows.
  static std::vector<plat::Point> Samples() {
    // In row 0 the rule value is the column itself. The two further points have the values (300 +
    // 300) & 255 = 88 and (639 + 1437) & 255 = 28, and the last one also lies in the rows of the
    // message window.
    return {{0, 0}, {1, 0}, {2, 0}, {64, 0}, {127, 0}, {128, 0}, {200, 0}, {254, 0}, {255, 0}, {300, 100}, {639, 479}};
  }
  fixtures::MemoryDataSet files_;
  uint32_t first_ = 0;
  bool have_first_ = false;
  int32_t stall_at_ = -1;
  std::map<uint32_t, std::pair<int32_t, std::vector<uint32_t>>> sampled_;
};

TEST_F(RuleTest, EachModesFramesFollowTheirFormulasAtChosenTimes) {
  struct Case {
    int32_t mode, param, l1, l2;
    std::vector<int64_t> times;
  } cases[] = {
      {0, 0, 400, 0, {10, 100, 200, 250, 300, 390}}, {0, 1, 400, 0, {10, 150, 200, 330}},
      {1, 0, 400, 0, {10, 100, 200, 390}},           {1, 1, 400, 0, {50, 200, 300}},
      {2, 0, 100, 2, {10, 60, 200, 400, 550, 600}},  {2, 1, 100, 2, {10, 100, 300, 590}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " parameter " << c.param);
    Scene();
    Run(c.mode, c.param, c.l1, c.l2);
    for (int64_t t : c.times) {
      SCOPED_TRACE(t);
      ASSERT_TRUE(sampled_.count(uint32_t(t)));
      const auto& [threshold, px] = sampled_[uint32_t(t)];
      // The field means a different thing in each mode: the added offset in mode 0, the switching
      // limit in mode 1 and the elapsed time in mode 2. It is checked before the pixels, so a
      // timing error shows up apart from a mixing error.
      if (c.mode == 0) EXPECT_EQ(threshold, std::min<int64_t>(t * 1024 / c.l1 - 512, 255));
      if (c.mode == 1) EXPECT_EQ(threshold, std::clamp<int64_t>(t * 256 / c.l1, 0, 255));
      if (c.mode == 2) EXPECT_EQ(threshold, t);
      const std::vector<plat::Point> at = Samples();
      for (size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ(px[i], RulePixel(c.mode, c.param, c.l1, c.l2, t, RuleValue(at[i].x, at[i].y),
                                   OldPixel(at[i].x, at[i].y), NewPixel(at[i].x, at[i].y)))
            << at[i].x << "," << at[i].y;
    }
    // The last frame at the total time, then the layer on the screen.
    const int64_t total = c.mode == 2 ? c.l1 + 255 * c.l2 : c.l1;
    EXPECT_EQ(sampled_.rbegin()->first, uint32_t(total));
    EXPECT_TRUE(ScreenIs(plat::kScreenRect));
    EXPECT_EQ(layers_.m_fadeSurface, nullptr);
    EXPECT_EQ(layers_.m_directDraw, 0);
    EXPECT_EQ(host_.repaints.back(), plat::kScreenRect);
    EXPECT_EQ(files_.opened.back(), (std::pair<std::string, bool>{"RULE.BMP", true})) << "opened quietly";
  }
}

TEST_F(RuleTest, AStallAdvancesAtMost200Ms) {
  Scene();
  stall_at_ = 50;
  Run(2, 0, 100, 2);
  // The poll after the stall comes 310 ms later; the transition moves 200.
  ASSERT_TRUE(sampled_.count(360));
  EXPECT_EQ(sampled_[360].first, 250);
  EXPECT_FALSE(sampled_.count(250));
  EXPECT_EQ(sampled_.rbegin()->second.first, 610);
  EXPECT_TRUE(ScreenIs(plat::kScreenRect));
}

TEST_F(RuleTest, ASkipOrNoTimeShowsTheLayerAtOnce) {
  struct Case {
    const char* what;
    int32_t mode, l1, l2;
    bool skip;
  } cases[] = {
      {"a skip", 0, 1000, 0, true},          {"a skip in mode 2", 2, 100, 5, true},
      {"mode 0 without time", 0, 0, 0, false}, {"mode 1 without time", 1, 0, 0, false},
      {"mode 2 without time", 2, 0, 0, false}, {"negative lengths count as 0", 2, -5, -7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene();
    if (c.skip) Hold(plat::kVkShift, true);
    const uint32_t start = Now();
    Run(c.mode, 0, c.l1, c.l2);
    if (c.skip) Hold(plat::kVkShift, false);
    // Polls are 10 ms apart here, so the limit allows a few of them but no part of a real run.
    EXPECT_LT(Now() - start, 50u);
    EXPECT_TRUE(presents_.empty());
    EXPECT_TRUE(ScreenIs(plat::kScreenRect));
    EXPECT_EQ(host_.repaints.back(), plat::kScreenRect);
  }
}

TEST_F(RuleTest, UnreadableRulesLeaveTheScreenSilentlyAndOtherModesDoNothing) {
  fixtures::Bytes lying = fixtures::RuleImage(640, 480, RuleValue);
  // 1078 bytes are the two BMP headers, 14 and 40, and a table of 256 four-byte colours. After
  // them just 100 of the 480 rows remain.
  lying.resize(1078 + 640 * 100);  // far fewer pixels than its header says
  fixtures::Bytes deep = fixtures::RuleImage(64, 48, RuleValue);
  // Byte 28 of a BMP file is the low byte of its bits per pixel, changed here from 8 to 24.
  deep[28] = 24;
  files_.files["LYING.BMP"] = lying;
  files_.files["DEEP.BMP"] = deep;
  // The image is stored under exactly this name, so when the rule is refused the cause is the name
  // and not a missing file.
  files_.files["..\\RULE.BMP"] = fixtures::RuleImage(640, 480, RuleValue);
  for (const char* name : {"LYING.BMP", "DEEP.BMP", "NONE.BMP", "..\\RULE.BMP"}) {
    SCOPED_TRACE(name);
    Scene();
    const int waits = script_.end_waits;
    Run(0, 0, 300, 0, name);
    EXPECT_TRUE(ScreenIs(plat::Rect{}));
    EXPECT_TRUE(presents_.empty());
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(layers_.m_fadeSurface, nullptr);
    // A rule that cannot be read leaves the script's wait as it was, in contrast to the missing
    // layer and the hidden screen below, which end it.
    EXPECT_EQ(script_.end_waits, waits);
  }
  for (int32_t mode : {-1, 3}) {
    Scene();
    Run(mode, 0, 300, 0);
    EXPECT_TRUE(ScreenIs(plat::Rect{}));
  }
  // No layer, or no shown screen: the wait ends.
  Scene();
  const int waits = script_.end_waits;
  // Layer 9 was not set, which ends one wait; the call after HideScreen has a layer but no screen
  // and ends the second.
  layers_.RuleTransition(0, 9, 300, 0, 0, "RULE.BMP");
  layers_.HideScreen();
  layers_.RuleTransition(0, 2, 300, 0, 0, "RULE.BMP");
  EXPECT_EQ(script_.end_waits, waits + 2);
}

TEST_F(RuleTest, TheMessageWindowStaysOverBothPictures) {
  BandWindow band;
  layers_.SetMessageWindows(&band);
  Scene();
  Run(0, 0, 400, 0);
  // White over white: 255 where one picture has all the weight, 254 where
  // the sum is divided by 256.
  for (const auto& [t, frame] : sampled_) EXPECT_GE(frame.second.back(), 0xFEFEFEu) << t;
  EXPECT_TRUE(ScreenIs(plat::kScreenRect)) << "the window is not written into the screen surface";
  layers_.SetMessageWindows(nullptr);
}

// 640-wide rule images from ImageMagick ("BMP3:", 8 bits, a grey table).
TEST_F(RuleTest, ImageMagickRulesRunAsTheirIndicesSay) {
  // The test depends on an outside program, and where it is not installed the test is skipped
  // instead of failing.
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
  const std::string file = ::testing::TempDir() + "mastov_rule_" + std::to_string(::getpid()) + ".bmp";
  // The gradient runs down a 480 x 640 image, and the rotation turns it into a 640 x 480 one that
  // changes along the columns.
  const std::string cmd = "convert -size 480x640 gradient:white-black -rotate 90 -depth 8 -type Grayscale "
                          "-colors 256 -compress none BMP3:" + file + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  fixtures::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(file.c_str());
  ASSERT_GE(bytes.size(), 1078u + 640 * 480);
  ASSERT_EQ(bytes[28], 8);
  files_.files["IM.BMP"] = bytes;
  Scene();
  Run(1, 1, 400, 0, "IM.BMP");
  // BMP rows are stored from the bottom up, so screen row y is file row 479 - y. A width of 640 is
  // a multiple of 4 and needs no padding. The raw index is taken, not the colour it stands for,
  // since the rule is defined by indices.
  auto index = [&](plat::Point p) { return bytes[1078 + size_t(479 - p.y) * 640 + size_t(p.x)]; };
  for (int64_t t : {100, 200, 300}) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(sampled_.count(uint32_t(t)));
    const std::vector<plat::Point> at = Samples();
    for (size_t i = 0; i < at.size(); ++i)
      EXPECT_EQ(sampled_[uint32_t(t)].second[i],
                RulePixel(1, 1, 400, 0, t, index(at[i]), OldPixel(at[i].x, at[i].y), NewPixel(at[i].x, at[i].y)));
  }
  EXPECT_TRUE(ScreenIs(plat::kScreenRect));
}


// ---------------------------------------------------------------------------
// The colour fade beside the music and the part fade.

TEST_F(TransitionTest, TheScreensColourFadeStopsOnAConfirmedQuitUnrepainted) {
  struct Case {
    const char* what;
    // The stop condition looks at the number of polls so far. With 0 it is true before the first
    // one, and with 40 it turns true during the fade.
    int stop_after;  // polls before the stop answers true; -1 never
    bool filled, repainted;
  } cases[] = {
      {"runs to its end", -1, true, true},
      {"a quit before the work", 0, false, false},
      {"a quit mid-way", 40, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene();
    int polls = 0;
    layers_.SetPollTick([&](uint32_t) { ++polls; });
    bool direct = false;
    // The flag is sampled during presents because it must be set while the fade draws and be 0
    // again once it has returned; the later checks cover both.
    layers_.SetPresentObserver([&](uint32_t, const plat::Rect&) { direct = layers_.m_directDraw != 0; });
    const int waits = script_.end_waits;
    layers_.FadeInOnThread(200, 10, 20, 30, [&] { return c.stop_after >= 0 && polls >= c.stop_after; });
    layers_.SetPollTick({});
    // A stopped fade leaves the surface with the old picture: the colour is written at the end of
    // a complete run, not step by step.
    EXPECT_EQ(PixelAt(Screen(), 5, 5), c.filled ? 0x0A141Eu : OldPixel(5, 5));
    EXPECT_EQ(!host_.repaints.empty(), c.repainted);
    EXPECT_EQ(script_.end_waits, waits) << "it ends no wait";
    EXPECT_EQ(layers_.m_fadeSurface, nullptr);
    EXPECT_EQ(layers_.m_directDraw, 0);
    if (c.stop_after != 0) EXPECT_TRUE(direct);
    // One more poll than the limit is accepted, since the condition may be asked just before a
    // poll.
    if (c.stop_after > 0) EXPECT_LE(polls, c.stop_after + 1);
  }
}

TEST_F(TransitionTest, ThePartFadeEndsInTheShownSurfaceAndASkipEndsItUnlessNoSkip) {
  struct Case {
    const char* what;
    bool skip, no_skip;
    size_t min_frames, max_frames;
  } cases[] = {
      {"the whole time", false, false, 200, 255},
      {"a skip ends it", true, false, 1, 1},
      {"no skip: a skip does not", true, true, 200, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene();
    layers_.SetPresentObserver([&](uint32_t now, const plat::Rect& r) { presents_.push_back({now, r}); });
    // The part fade works on a surface handed in by the caller. A copy of the screen is used, so
    // the result is read from shown and layer 0 plays no part in it.
    CAlphaSurface shown;
    ASSERT_TRUE(shown.Create(640, 480, 0));
    shown.Blit(plat::Point{0, 0}, Screen(), plat::kScreenRect);
    if (c.skip) Hold(plat::kVkShift, true);
    const uint32_t start = Now();
    // Source corner (10, 20), size 100 x 50, destination (300, 200) and 500 ms. At most 255
    // presents are expected because that is the number of levels, even though there are more
    // milliseconds than that.
    EXPECT_TRUE(layers_.FadePart(shown, *layers_.Layer(2), 10, 20, 100, 50, 300, 200, 500, c.no_skip));
    if (c.skip) Hold(plat::kVkShift, false);
    EXPECT_GE(presents_.size(), c.min_frames);
    EXPECT_LE(presents_.size(), c.max_frames);
    if (!c.skip || c.no_skip) EXPECT_GE(Now() - start, 500u);
    for (const Present& p : presents_) EXPECT_EQ(p.rect, (plat::Rect{300, 200, 400, 250}));
    // The source rectangle in the shown surface, the rest untouched.
    for (int32_t y : {200, 249})
      for (int32_t x : {300, 399}) EXPECT_EQ(PixelAt(shown, x, y), NewPixel(x - 290, y - 180));
    EXPECT_EQ(PixelAt(shown, 299, 200), OldPixel(299, 200));
    EXPECT_EQ(PixelAt(shown, 400, 250), OldPixel(400, 250));
    ASSERT_FALSE(host_.repaints.empty());
    // The repaint covers just the faded part, unlike the full-screen one after a transition.
    EXPECT_EQ(host_.repaints.back(), (plat::Rect{300, 200, 400, 250}));
    EXPECT_EQ(layers_.m_fadeSurface, nullptr);
  }
}

TEST_F(TransitionTest, ThePartFadesFramesMixByTheLevelOnAlternateHalves) {
  Scene();
  CAlphaSurface shown;
  ASSERT_TRUE(shown.Create(640, 480, 0));
  shown.Blit(plat::Point{0, 0}, Screen(), plat::kScreenRect);
  keep_frames_ = 3;
  std::vector<uint32_t> at;
  const uint32_t start = Now() + 1;  // the fade's first poll
  layers_.SetPresentObserver([&](uint32_t now, const plat::Rect&) {
    at.push_back(now - start);
    if (frames_.size() < keep_frames_) frames_.push_back(Frame());
  });
  ASSERT_TRUE(layers_.FadePart(shown, *layers_.Layer(2), 0, 0, 40, 40, 0, 0, 255, false));
  ASSERT_GE(frames_.size(), 2u);
  // Level 1 at 1 ms: the odd pixels of even rows and the even pixels of odd
  // rows; level 2 the others. o - o a / 255 + f a / 255 per byte.
  auto mix = [](uint32_t o, uint32_t f, uint32_t a) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t ob = (o >> (8 * c)) & 0xFF, fb = (f >> (8 * c)) & 0xFF;
      // The two divisions round separately, and the order matters. For old 100, new 200 and level
      // 2 this gives 100 - 0 + 1 = 101, whereas a single division of the sum would give 100.
      out |= (ob - ob * a / 255 + fb * a / 255) << (8 * c);
    }
    return out;
  };
  for (int32_t y : {0, 1, 7})
    for (int32_t x : {0, 1, 8, 9}) {
      const bool first_half = (x + y) % 2 == 1;
      const uint32_t f0 = frames_[0][size_t(y) * 640 + size_t(x)] & 0xFFFFFF;
      const uint32_t f1 = frames_[1][size_t(y) * 640 + size_t(x)] & 0xFFFFFF;
      // In the first frame the second half of the checkerboard still has the old picture. In the
      // second frame the first half must be unchanged, and the other half goes straight to level 2
      // without having shown level 1.
      EXPECT_EQ(f0, first_half ? mix(OldPixel(x, y), NewPixel(x, y), 1) : OldPixel(x, y)) << x << "," << y;
      EXPECT_EQ(f1, first_half ? f0 : mix(OldPixel(x, y), NewPixel(x, y), 2)) << x << "," << y;
    }
}

}  // namespace
}  // namespace branch2
