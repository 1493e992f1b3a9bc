// The second branch's panel: its surface slots over a fake of the layer
// manager's surfaces, the hit plane and hit test, button composition, the
// sprites on the virtual clock, the state machine and keys, the fade's
// stand-in, the screens' sounds and the save-slot readers, around a panel
// that records what it is asked to draw.
#include "branch2/windows/panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "branch2/alpha_pictures.h"
#include "engine/keyboard_state.h"
#include "graphics/box_font.h"
#include "engine/text_helpers.h"
#include "platform/keys.h"
#include "windows/window_world.h"

namespace branch2 {
namespace {

using engine::testing::SoundEvent;
using Events = std::vector<SoundEvent>;

using testing::Flat;
using testing::Near;
using testing::Rgb;

// An 8-bit image of `w` x `h` whose every byte is `value`.
std::unique_ptr<CAlphaSurface> Indexed(int32_t w, int32_t h, uint8_t value) {
  // Room for 256 palette entries of four bytes. The colours do not matter, as the hit plane is
  // made from the index bytes.
  std::array<uint8_t, 1024> palette{};
  auto s = std::make_unique<CAlphaSurface>();
  if (!s->Create8(w, h, palette.data())) return nullptr;
  const engine::PixelPlane plane = s->ColorPlane();
  // The start of each row is asked for separately, so the fill stays right if a row takes more
  // bytes than the image is wide.
  for (int32_t y = 0; y < h; ++y) std::fill_n(plane.Row(y), w, value);
  return s;
}

// Plays the layer manager for the panel: it owns the shared surfaces, which the panel looks up at
// each use, and makes new ones for loads and captures, which it hands over.
class FakeSurfaces : public IPanelSurfaces {
 public:
  FakeSurfaces() {
    canvas = Flat(640, 480, 0x000040, true);
    thumbnails = Flat(96, 3600, 0x202020);
    message = Flat(640, 480, 0x505050, true);
    // Each layer gets its own grey, so a pixel tells which layer it came from: layer 2 is 0x303030
    // and layer 3 is 0x404040.
    for (int i = 0; i < 8; ++i) layers[static_cast<size_t>(i)] = Flat(640, 480, 0x101010u * (i + 1));
  }
  // Null for a number outside 0 to 7, and also for a layer that a test has reset.
  CAlphaSurface* LayerSurface(int32_t n) override { return n >= 0 && n < 8 ? layers[static_cast<size_t>(n)].get() : nullptr; }
  CAlphaSurface* MessageWindowSurface() override { return message.get(); }
  CAlphaSurface* CapturedScreen() override { return canvas.get(); }
  CAlphaSurface* ThumbnailStrip() override { return thumbnails.get(); }
  // A new surface for each call, unlike the canvas and the layers: the panel becomes its owner.
  std::unique_ptr<CAlphaSurface> CaptureScreen() override { return Flat(640, 480, 0x303030); }
  // An unknown name gives null, which stands for an image that cannot be loaded.
  std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) override {
    auto it = images.find(std::string(name));
    return it == images.end() ? nullptr : it->second();
  }
  std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view name) override {
    auto it = palettes.find(std::string(name));
    return it == palettes.end() ? nullptr : it->second();
  }
  int32_t MessageWindowState() override { return 2; }
  // Each request is noted before the font is returned, so a test can check height and weight.
  // Until a test sets `font` the answer is null.
  plat::Font* TextFont(int32_t height, bool bold) override {
    fonts_asked.push_back({height, bold});
    return font;
  }

  std::unique_ptr<CAlphaSurface> canvas, thumbnails, message;
  std::array<std::unique_ptr<CAlphaSurface>, 8> layers;
  // The maps hold functions and not surfaces, because a load gives its surface away and the same
  // name may be asked for again.
  std::map<std::string, std::function<std::unique_ptr<CAlphaSurface>()>> images, palettes;
  plat::Font* font = nullptr;
  std::vector<std::pair<int32_t, bool>> fonts_asked;
};

class RecordingMixer : public engine::IMixerVolume {
 public:
  bool HasLine(int32_t) const override { return true; }
  uint8_t ReadVolume(int32_t) override { return 0; }
  bool SetVolume(int32_t, uint8_t) override { return true; }
  bool RestoreLine(int32_t, uint8_t) override { return true; }
  void Close() override {}
  void SetCdMute(uint8_t mute) override { cd_mutes.push_back(mute); }
  std::vector<uint8_t> cd_mutes;
};

// The recording world with channels that can be busy and switches that
// are recorded.
class World : public engine::testing::WindowWorld {
 public:
  // Decides whether a system sound is left alone; tests fill `busy` with channel numbers.
  bool IsChannelPlaying(int32_t channel) override { return busy.count(channel) != 0; }
  // The bool is written as a number, so the entries read "effects 1" or "effects 0".
  void SetEffectMute(bool m) override { mutes.push_back("effects " + std::to_string(m)); }
  void SetBgmMute(bool m) override { mutes.push_back("music " + std::to_string(m)); }
  void SetVoiceMute(bool m) override { mutes.push_back("voices " + std::to_string(m)); }
  engine::IMixerVolume* Mixer() override { return &mixer; }
  std::set<int32_t> busy;
  std::vector<std::string> mutes;
  RecordingMixer mixer;
};

// Records the panel's calls as a letter and an item: N for normal, H for highlighted, P for
// pressed and C for click. One string then checks which calls came and in what order.
class TestPanel : public CPanel {
 public:
  explicit TestPanel(IPanelSurfaces* s) : CPanel(s) {}
  // An item in `refused` becomes kNoItem, as if nothing lay under the point.
  int32_t FilterItem(int32_t item) override { return refused.count(item) ? kNoItem : item; }
  void DrawNormal(int32_t i, int32_t) override { Note("N" + std::to_string(i)); }
  void DrawHighlighted(int32_t i, int32_t) override { Note("H" + std::to_string(i)); }
  void DrawPressed(int32_t i, int32_t) override { Note("P" + std::to_string(i)); }
  void OnClick(int32_t i) override { Note("C" + std::to_string(i)); }
  bool OnOpening() override {
    Note("opening");
    // The base class runs first and the state is set after it, so the next frame calls OnRunning
    // whatever state the base leaves.
    CPanel::OnOpening();
    m_state = kRunning;
    return true;
  }
  void OnRunning() override { Note("running"); }
  void OnAnimating() override { Note("animating"); }
  void OnFinish() override {
    Note("finish");
    CPanel::OnFinish();
  }
  void OnTabKeyDown(uint32_t, uint32_t, uint32_t) override { Note("tab"); }
  void OnTabKeyUp(uint32_t, uint32_t, uint32_t) override { Note("tab-up"); }
  void OnF4KeyUp(uint32_t, uint32_t, uint32_t) override { Note("f4-up"); }
  // Returns the calls since the last Take, without the final space, and empties the record. Each
  // expectation therefore sees only its own step, and an unwanted call left untaken shows up in
  // the next one.
  std::string Take() {
    std::string s = calls.str();
    calls.str("");
    if (!s.empty()) s.pop_back();
    return s;
  }
  std::set<int32_t> refused;

 private:
  void Note(const std::string& s) { calls << s << ' '; }
  std::ostringstream calls;
};

class Branch2PanelTest : public ::testing::Test {
 protected:
  // The world is declared before the keyboard and so outlives it. TearDown takes the pointer back
  // before the keyboard is destroyed.
  void SetUp() override { w.ctx().keyboard = &keyboard; }
  void TearDown() override { w.ctx().keyboard = nullptr; }
  // Opened, the opening frame run: the panel runs (state 3).
  void Run() {
    // A failed ASSERT here leaves only this helper, and the test that called it goes on.
    ASSERT_TRUE(p.Open());
    ASSERT_TRUE(p.Frame(0, nullptr));
    p.Take();
    ASSERT_EQ(p.m_state, CPanel::kRunning);
  }
  World w;
  engine::CKeyboardState keyboard{nullptr};
  FakeSurfaces surfaces;
  // Declared last and so destroyed first, while the surfaces and the world it uses still exist.
  TestPanel p{&surfaces};
};

TEST_F(Branch2PanelTest, SlotsBindByKindAndAreLookedUpAtEachUse) {
  CAlphaSurface outside;
  ASSERT_TRUE(outside.Create(4, 4, 0));
  // One row for each kind of binding, then the refusals: kinds 12 and -1 name no surface, the
  // external kind brings no pointer with it, and slots 32 and -1 lie outside the table.
  struct {
    int32_t slot, kind;
    bool bound;
    CAlphaSurface* expected;  // null: check only `bound`
  } cases[] = {
      {0, kSlotCanvas, true, surfaces.canvas.get()},
      {1, kSlotThumbnails, true, surfaces.thumbnails.get()},
      {2, kSlotCapture, true, nullptr},
      {3, kSlotMessageWindow, true, surfaces.message.get()},
      {4, kSlotLayer0, true, surfaces.layers[0].get()},
      {5, kSlotLayer0 + 7, true, surfaces.layers[7].get()},
      {6, 12, false, nullptr},
      {7, kSlotExternal, false, nullptr},
      {8, -1, false, nullptr},
      {32, kSlotCanvas, false, nullptr},
      {-1, kSlotCanvas, false, nullptr},
  };
  for (auto c : cases) {
    // The return value and the slot's content are checked together, so a refused bind must also
    // leave the slot empty.
    EXPECT_EQ(p.BindSurface(c.slot, c.kind), c.bound) << c.slot;
    EXPECT_EQ(p.SlotSurface(c.slot) != nullptr, c.bound) << c.slot;
    if (c.expected) EXPECT_EQ(p.SlotSurface(c.slot), c.expected) << c.slot;
  }
  EXPECT_EQ(Rgb(*p.SlotSurface(2), 0, 0), 0x303030u);  // a capture of its own
  // A surface from outside comes through its own call, which carries the pointer that BindSurface
  // has no room for.
  EXPECT_TRUE(p.BindExternalSurface(7, &outside));
  EXPECT_EQ(p.SlotSurface(7), &outside);
  EXPECT_EQ(p.SlotKind(7), kSlotExternal);
  // A layer that goes away is not shown any more.
  surfaces.layers[0].reset();
  // The slot was bound to layer 0 and gives null once that layer is gone. A pointer kept from the
  // time of binding would now point at freed memory.
  EXPECT_EQ(p.SlotSurface(4), nullptr);
  // An unbound slot refuses every copy.
  EXPECT_FALSE(p.CopySurfaceRect(0, 9, 0, 0, 4, 4, 0, 0, 0));
  EXPECT_FALSE(p.CopySurfaceRect(2, 1, 0, 0, 4, 4, 0, 0, 0));  // no such mode
  EXPECT_TRUE(p.CopySurfaceRect(0, 1, 0, 0, 0, 4, 0, 0, 0));   // nothing to copy is no failure

  ASSERT_TRUE(p.CreateSurface(10, 8, 6));
  const CAlphaSurface* made = p.SlotSurface(10);
  ASSERT_TRUE(made && made->HasAlphaPlane());
  // The pixel at (7, 5) is the last one of the 8 by 6 surface: a new surface starts black and
  // fully transparent up to its end.
  EXPECT_EQ(Rgb(*made, 7, 5), 0u);
  EXPECT_EQ(made->AlphaPlane().Row(5)[7], 0);
  // A width of zero and slot 32, one past the table, are both refused.
  EXPECT_FALSE(p.CreateSurface(11, 0, 6));
  EXPECT_FALSE(p.CreateSurface(32, 8, 6));

  p.ReleaseSurfaces();
  for (int32_t i = 0; i < engine::kPanelSlots; ++i) EXPECT_EQ(p.SlotSurface(i), nullptr) << i;
}

TEST_F(Branch2PanelTest, AnImageThatCannotBeLoadedIsReportedByName) {
  surfaces.images["TITLE"] = [] { return Flat(16, 16, 0xFF0000); };
  EXPECT_TRUE(p.LoadSurfaceImage(1, "TITLE"));
  EXPECT_EQ(Rgb(*p.SlotSurface(1), 15, 15), 0xFF0000u);
  EXPECT_TRUE(w.Boxes().empty());
  EXPECT_FALSE(p.LoadSurfaceImage(1, "MISSING"));
  // The failed load also empties the slot. The image loaded before does not stay behind under the
  // new name.
  EXPECT_EQ(p.SlotSurface(1), nullptr);
  ASSERT_EQ(w.Boxes().size(), 1u);
  EXPECT_EQ(w.Boxes()[0], engine::Sjis("MISSING の読み込みに失敗しました。"));
}

TEST_F(Branch2PanelTest, CopiesToTheScreenMarkTheRepaintAndBlendThroughAlpha) {
  ASSERT_TRUE(p.BindSurface(0, kSlotCanvas));
  ASSERT_TRUE(p.BindSurface(3, kSlotMessageWindow));
  ASSERT_TRUE(p.BindSurface(4, kSlotLayer0));
  ASSERT_TRUE(p.CreateSurface(5, 10, 10));
  // Half of slot 5 opaque white, half transparent.
  CAlphaSurface* five = p.SlotSurface(5);
  five->FillRectRgb(plat::Rect{0, 0, 10, 10}, 255, 255, 255);
  // The surface was created with alpha 0, and only the left five columns are raised to 255. The
  // right half is white but transparent, so the two copy modes give different results there.
  for (int32_t y = 0; y < 10; ++y) std::fill_n(five->AlphaPlane().Row(y), 5, uint8_t{255});

  // Mode 1 blends through the source's alpha: the opaque half lands at x = 100 to 104, and from
  // 105 on the canvas colour stays.
  ASSERT_TRUE(p.CopySurfaceRect(1, 5, 0, 0, 10, 10, 0, 100, 100));
  EXPECT_PRED2(Near, Rgb(*surfaces.canvas, 100, 100), 0xFFFFFFu);
  EXPECT_EQ(Rgb(*surfaces.canvas, 105, 100), 0x000040u);  // transparent there
  ASSERT_TRUE(p.CopySurfaceRect(0, 5, 0, 0, 10, 10, 3, 0, 0));
  EXPECT_EQ(Rgb(*surfaces.message, 9, 9), 0xFFFFFFu);          // mode 0 copies every pixel
  EXPECT_EQ(surfaces.message->AlphaPlane().Row(9)[9], 0);        // and the alpha with it
  ASSERT_TRUE(p.CopySurfaceRect(0, 5, 0, 0, 10, 10, 4, 0, 0));  // a layer: nothing to repaint
  EXPECT_TRUE(p.Invalidate());
  ASSERT_EQ(w.repaints.size(), 1u);
  const plat::Rect r = w.repaints[0];
  // The copies to the canvas and to the message window are joined: (100, 100) to (110, 110) and
  // (0, 0) to (10, 10) give (0, 0) to (110, 110). The copy to the layer adds nothing.
  EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{0, 0, 110, 110}));
  // The first call used up the mark, so a second one without a new copy has nothing to repaint.
  EXPECT_FALSE(p.Invalidate());
}

TEST_F(Branch2PanelTest, HitPlaneAndHitTest) {
  // A 320x200 plane image of item 7: the rest of the plane is item 0.
  surfaces.palettes["HIT"] = [] { return Indexed(320, 200, 7); };
  ASSERT_TRUE(p.LoadHitMask("HIT"));
  // This rectangle holds the point (20, 320), yet the plane answers 0 there. While a plane is
  // loaded, a value other than 255 decides before the rectangles.
  ASSERT_TRUE(p.SetHitRect(3, plat::Rect{10, 300, 50, 340}));
  struct {
    int32_t x, y, item;
  } plane_cases[] = {{0, 0, 7}, {319, 199, 7}, {320, 199, 0}, {319, 200, 0}, {639, 479, 0}, {20, 320, 0}};
  for (auto c : plane_cases) {
    const plat::Point pt{c.x, c.y};
    EXPECT_EQ(p.HitTest(&pt), c.item) << c.x << "," << c.y;
  }
  EXPECT_FALSE(p.LoadHitMask("MISSING"));  // and no plane afterwards: the rectangles answer
  plat::Point inside{20, 320};
  EXPECT_EQ(p.HitTest(&inside), 3);

  // Cleared: 255 everywhere, so the rectangles decide.
  ASSERT_TRUE(p.ClearHitMask());
  // Checked byte by byte, because a byte other than 255 would answer in place of the rectangles at
  // its point.
  for (int32_t y = 0; y < engine::kHitMaskHeight; ++y)
    for (int32_t x = 0; x < engine::kHitMaskWidth; ++x)
      ASSERT_EQ(p.m_hitMask[static_cast<size_t>(y) * engine::kHitMaskWidth + x], 255);
  // Overlaps item 3 in x from 30 to 50 and y from 310 to 340. The point (40, 320) lies in both and
  // gives 5.
  ASSERT_TRUE(p.SetHitRect(5, plat::Rect{30, 310, 70, 350}));
  struct {
    int32_t x, y;
    std::set<int32_t> refused;
    int32_t item;
  } rect_cases[] = {
      {20, 320, {}, 3},   {40, 320, {}, 5},   // the last enabled rectangle holding the point
      {10, 320, {}, 255}, {50, 300, {}, 255},  // on an edge: a miss
      {69, 349, {}, 5},   {70, 349, {}, 255}, {40, 320, {5}, 255},  // the result goes through the filter
      {-5, 320, {}, 255}, {700, 320, {}, 255},
  };
  for (auto& c : rect_cases) {
    // With 5 refused, the point (40, 320) gives 255 and not 3. The filter works on the final
    // result, and the search does not go back to the rectangle below.
    p.refused = c.refused;
    const plat::Point pt{c.x, c.y};
    EXPECT_EQ(p.HitTest(&pt), c.item) << c.x << "," << c.y;
  }
}

// The image of button states: four parts side by side in slot 2 (each 10
// wide, colours by part), with its part table.
std::unique_ptr<CAlphaSurface> ButtonImage() {
  auto s = Flat(60, 20, 0x000000, true);
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  // Part n starts at x = n * 10 and is 10 + n high, so the heights run from 10 to 13. The
  // different heights show how a composed row finds its height.
  for (int32_t n = 0; n < 4; ++n) {
    const uint32_t c = colours[n];
    s->FillRectRgb(plat::Rect{n * 10, 0, n * 10 + 10, 20}, c >> 16, (c >> 8) & 0xFF, c & 0xFF);
    s->m_records[static_cast<size_t>(n)] =
        engine::ImagePart{200, 100, static_cast<int16_t>(n * 10), 0, 10, static_cast<int16_t>(10 + n)};
  }
  // Part 0's right half is transparent: the backdrop shows through there.
  for (int32_t y = 0; y < 20; ++y) std::fill_n(s->AlphaPlane().Row(y) + 5, 5, uint8_t{0});
  // Part 4 points far outside the image and any canvas.
  s->m_records[4] = engine::ImagePart{630, 470, 50, 15, 500, 500};
  // Five records are in use: the four coloured parts and the outlying one.
  s->m_recordCount = 5;
  return s;
}

TEST_F(Branch2PanelTest, ButtonStatesAreComposedOnceAndDrawnWithOneCopy) {
  surfaces.images["BUTTON"] = ButtonImage;
  ASSERT_TRUE(p.BindSurface(0, kSlotCanvas));
  ASSERT_TRUE(p.LoadSurfaceImage(1, "BUTTON"));
  ASSERT_TRUE(p.BindSurface(4, kSlotLayer0 + 2));  // the backdrop: 0x303030
  ASSERT_TRUE(p.CreateSurface(5, 100, 60));
  // Both buttons are composed into slot 5, one after the other. The second has to find its place
  // from what the first one left behind.
  CPanelButtonRecord a, b;
  // Slot 4 is the backdrop and slot 1 the image; then comes a part for each of the four states.
  // State 2 gets -1, which means no part.
  engine::SetButtonStateParts(&a, 4, 1, 0, 1, -1, 3);
  // Three numbers for each state: backdrop slot, image slot, part. States 1 and 3 have no
  // backdrop, and state 2 has no part.
  SetButtonStateParts4(&b, {4, 1, 2, -1, 1, 1, 4, 1, -1, -1, 1, 3});
  ASSERT_TRUE(p.ComposeButton(5, &a));
  ASSERT_TRUE(p.ComposeButton(5, &b));

  // The valid states stand side by side, 10 wide, and a missing state takes no room: state 3
  // follows state 1 at x = 20. The first button's tallest state is 13 high, so the second button
  // starts at y = 13.
  struct {
    const CPanelPart& part;
    int32_t src_x, src_y, width, height;
  } cases[] = {
      {a.parts[0], 0, 0, 10, 10},  {a.parts[1], 10, 0, 10, 11}, {a.parts[3], 20, 0, 10, 13},
      {b.parts[0], 0, 13, 10, 12}, {b.parts[1], 10, 13, 10, 11},  // the second row below the first's tallest
      {b.parts[3], 20, 13, 10, 13},
  };
  for (auto& c : cases) {
    // A composed part is a plain copy from the work surface, mode 0 and slot 5, but it keeps the
    // place on the screen that its image part had.
    EXPECT_EQ((std::array{c.part.mode, c.part.src_slot, c.part.src_x, c.part.src_y, c.part.width, c.part.height,
                          c.part.dest_x, c.part.dest_y}),
              (std::array{0, 5, c.src_x, c.src_y, c.width, c.height, 200, 100}));
  }
  EXPECT_EQ(a.states[2].valid, 0);  // part -1: stays invalid
  EXPECT_EQ(b.states[2].valid, 0);
  EXPECT_EQ(p.m_composeX, 30);
  // Two rows of 13 pixels are taken, so the next button would go in at y = 26.
  EXPECT_EQ(p.m_composeY, 26);
  const CAlphaSurface& work = *p.SlotSurface(5);
  EXPECT_PRED2(Near, Rgb(work, 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(work, 5, 0), 0x303030u);  // the backdrop under the transparent half
  EXPECT_PRED2(Near, Rgb(work, 10, 0), 0x00FF00u);
  // Row 12 is the last one of part 3, which is 13 high; the part has arrived at its full height.
  EXPECT_PRED2(Near, Rgb(work, 20, 12), 0xFFFF00u);
  EXPECT_PRED2(Near, Rgb(work, 0, 13), 0x0000FFu);

  // Drawing a state later is one plain copy onto the canvas.
  ASSERT_TRUE(p.DrawPart(0, &a.parts[1]));
  EXPECT_EQ(Rgb(*surfaces.canvas, 200, 100), Rgb(work, 10, 0));
  // The state is 10 wide and 11 high, so (209, 110) is its last pixel. The next column, 210, still
  // has the canvas colour.
  EXPECT_EQ(Rgb(*surfaces.canvas, 209, 110), Rgb(work, 19, 10));
  EXPECT_EQ(Rgb(*surfaces.canvas, 210, 100), 0x000040u);

  // A part that lies mostly outside the image and the canvas: only what
  // lies inside both is drawn (nothing read or written elsewhere).
  CPanelButtonRecord far;
  engine::SetButtonStateParts(&far, 4, 1, 4, -1, -1, -1);
  ASSERT_TRUE(p.ComposeButton(5, &far));
  ASSERT_TRUE(p.DrawImagePart(0, 1, 1, 4));
  ASSERT_TRUE(p.DrawPart(0, &far.parts[0]));
  // The part's place is (630, 470), so the canvas corner (639, 479) is its pixel (9, 9). It was
  // composed at (0, 26), which makes it (9, 35) on the work surface.
  EXPECT_EQ(Rgb(*surfaces.canvas, 639, 479), Rgb(work, 9, 35));
  // Part numbers outside the table and slot 0 are refused.
  CPanelPart part;
  EXPECT_FALSE(p.GetImagePart(&part, 1, 512));
  EXPECT_FALSE(p.GetImagePart(&part, 1, -1));
  EXPECT_FALSE(p.GetImagePart(&part, 0, 0));
  // The table's size of 512 is the limit, not the count of records in use: 511 is accepted
  // although the image has five.
  EXPECT_TRUE(p.GetImagePart(&part, 1, 511));
}

TEST_F(Branch2PanelTest, SpritesMoveOnTheFrameClockAndLeaveNoTrail) {
  Run();
  ASSERT_TRUE(p.BindSurface(0, kSlotCanvas));
  auto red = Flat(40, 20, 0xFF0000);  // no alpha plane: drawn opaque
  ASSERT_TRUE(p.BindExternalSurface(1, red.get()));
  surfaces.canvas->FillRectRgb(plat::Rect{560, 100, 580, 120}, 0, 80, 0);  // a patch on the path
  // What the canvas shows at a column when no sprite is there: the green patch from 560 to 579,
  // the canvas colour elsewhere.
  auto behind = [](int32_t x) { return x >= 560 && x < 580 ? 0x005000u : 0x000040u; };
  // Sets the panel's clock to 1000 before the sprite is started. Its delay of 66 ms and run of 150
  // ms then last from 1066 to 1216.
  ASSERT_TRUE(p.Frame(1000, nullptr));
  ASSERT_TRUE(p.StartSpriteMove(1, 0, 0, 40, 20, 640, 100, 500, 100, 150, 66));
  p.Take();
  // Half the run has passed at 1141, so the sprite is halfway along its 140 pixels: 640 - 70 =
  // 570. At 1200 it is 134 of 150 ms, about 125 pixels, which gives 515.
  struct {
    uint32_t time;
    int32_t at;  // where the sprite's left edge is, 640 for off the canvas
  } frames[] = {{1030, 640}, {1066, 640}, {1141, 570}, {1200, 515}, {1216, 500}};
  for (auto f : frames) {
    ASSERT_TRUE(p.Frame(f.time, nullptr));
    EXPECT_EQ(p.Take(), "") << f.time;  // the state's operation waits while sprites move
    // The whole path is compared at each frame, so columns the sprite has left must show their old
    // colours again, patch included.
    for (int32_t x = 495; x < 640; ++x) {
      const uint32_t expected = x >= f.at && x < f.at + 40 ? 0xFF0000u : behind(x);
      ASSERT_EQ(Rgb(*surfaces.canvas, x, 100), expected) << f.time << " x=" << x;
      // Rows 100 and 119 are the first and last of the sprite's 20 rows; 99 and 120 lie just
      // outside and must stay untouched.
      ASSERT_EQ(Rgb(*surfaces.canvas, x, 119), expected) << f.time << " x=" << x;
      ASSERT_EQ(Rgb(*surfaces.canvas, x, 120), 0x000040u) << f.time;
      ASSERT_EQ(Rgb(*surfaces.canvas, x, 99), 0x000040u) << f.time;
    }
  }
  EXPECT_EQ(p.m_spritesMoving, 0);  // the frame that drew it at its end freed it
  EXPECT_EQ(p.m_sprites[0].active, 0);
  // With no sprite moving, the next frame runs the state's operation again.
  ASSERT_TRUE(p.Frame(1400, nullptr));
  EXPECT_EQ(p.Take(), "running");
  EXPECT_EQ(Rgb(*surfaces.canvas, 500, 100), 0xFF0000u);  // the sprite stays where it ended
  EXPECT_EQ(Rgb(*surfaces.canvas, 570, 100), 0x005000u);
}

TEST_F(Branch2PanelTest, ThirtyTwoSpritesAtMostAndFinishingPutsEachAtItsEnd) {
  ASSERT_TRUE(p.BindSurface(0, kSlotCanvas));
  auto white = Flat(4, 4, 0xFFFFFF);
  ASSERT_TRUE(p.BindExternalSurface(1, white.get()));
  for (int32_t i = 0; i < kPanelSprites; ++i)
    ASSERT_TRUE(p.StartSpriteMove(1, 0, 0, 4, 4, i * 10, 0, i * 10, 400, 1000, 0)) << i;
  // All 32 places are taken, so one more start is refused and leaves the others as they are.
  EXPECT_FALSE(p.StartSpriteMove(1, 0, 0, 4, 4, 0, 200, 600, 200, 1000, 0));
  p.UpdateSprites();
  EXPECT_EQ(Rgb(*surfaces.canvas, 300, 200), 0x000040u);  // the refused one does not move
  // Sprite 31, the last one accepted, starts at x = 310 and is drawn.
  EXPECT_EQ(Rgb(*surfaces.canvas, 310, 0), 0xFFFFFFu);
  // Moves that would take 1000 ms are ended at once. Each sprite is drawn at its end, its start
  // shows the canvas again, and its place becomes free.
  p.FinishSprites();
  for (int32_t i = 0; i < kPanelSprites; ++i) {
    EXPECT_EQ(Rgb(*surfaces.canvas, i * 10, 400), 0xFFFFFFu) << i;
    EXPECT_EQ(Rgb(*surfaces.canvas, i * 10, 0), 0x000040u) << i;
    EXPECT_EQ(p.m_sprites[static_cast<size_t>(i)].active, 0) << i;
  }
  EXPECT_EQ(p.m_spritesMoving, 0);
  // Without a canvas nothing starts.
  p.ReleaseSurfaces();
  ASSERT_TRUE(p.BindExternalSurface(1, white.get()));
  // The source slot is bound, but slot 0 is empty after the release, and sprites are drawn onto
  // the canvas there.
  EXPECT_FALSE(p.StartSpriteMove(1, 0, 0, 4, 4, 0, 0, 10, 0, 100, 0));
}

TEST_F(Branch2PanelTest, TheStatesRunTheirOperationsAndTheLastFramePopsThePanel) {
  // Pressed before the panel opens, so that the finish has a key to clear at the end.
  keyboard.KeyDown(plat::kVkReturn);
  EXPECT_FALSE(p.Frame(0, nullptr));  // closed
  // Set before Open, which keeps the value in m_savedInputActive.
  w.input_active = true;
  ASSERT_TRUE(p.Open());
  EXPECT_EQ(p.m_state, CPanel::kOpening);
  EXPECT_EQ(p.m_savedInputActive, 1);
  EXPECT_EQ(p.m_messageWindowState, 2);
  EXPECT_EQ(p.m_mode, 0);
  EXPECT_TRUE(p.Frame(10, nullptr));
  EXPECT_EQ(p.Take(), "opening");
  EXPECT_TRUE(p.Frame(20, nullptr));
  EXPECT_EQ(p.Take(), "running");
  // The test sets the state itself to reach the animating and finishing operations, since this
  // panel does not leave the running state on its own.
  p.m_state = CPanel::kAnimating;
  EXPECT_TRUE(p.Frame(30, nullptr));
  EXPECT_EQ(p.Take(), "animating");
  p.m_state = CPanel::kFinishing;
  EXPECT_TRUE(p.Frame(40, nullptr));
  EXPECT_EQ(p.Take(), "finish");
  EXPECT_FALSE(keyboard.IsDown(plat::kVkReturn));  // the key bitmaps are cleared
  // The finishing frame still returns true and closes the panel; the frame after it returns false.
  EXPECT_EQ(p.m_open, 0);
  EXPECT_FALSE(p.Frame(50, nullptr));
}

TEST_F(Branch2PanelTest, KeysReachThePanelOnlyWhileItTakesInputAndNoButtonIsHeld) {
  ASSERT_TRUE(p.Open());
  p.OnKeyDown(plat::kVkTab, 1, 0);
  EXPECT_EQ(p.Take(), "");  // opening: no input
  ASSERT_TRUE(p.Frame(0, nullptr));
  p.Take();
  p.OnKeyDown(plat::kVkTab, 1, 0);
  p.OnKeyUp(plat::kVkTab, 1, 0);
  // Three above F1 is F4, which has its own handler.
  p.OnKeyUp(plat::kVkF1 + 3, 1, 0);
  EXPECT_EQ(p.Take(), "tab tab-up f4-up");
  // Animating takes keys as running does. Opening and finishing do not.
  p.m_state = CPanel::kAnimating;
  p.OnKeyDown(plat::kVkTab, 1, 0);
  EXPECT_EQ(p.Take(), "tab");
  p.OnKeyUp(plat::kVkTab, 1, 0);
  p.Take();
  p.m_state = CPanel::kRunning;
  // The held buttons come from the keyboard state at each frame.
  keyboard.KeyDown(1);
  // A press on the keyboard object is not seen at once: the frame reads the buttons, so it has to
  // run before the key arrives.
  ASSERT_TRUE(p.Frame(10, nullptr));
  p.Take();
  EXPECT_TRUE(p.IsHeld(CPanel::kHeldLeft));
  p.OnKeyDown(plat::kVkTab, 1, 0);
  EXPECT_EQ(p.Take(), "");
  keyboard.KeyUp(1);
  keyboard.KeyDown(2);
  ASSERT_TRUE(p.Frame(20, nullptr));
  p.OnKeyDown(plat::kVkTab, 1, 0);
  // Only the frame's own call is recorded. The Tab key is dropped while the right button is held,
  // as it was for the left one.
  EXPECT_EQ(p.Take(), "running");
  keyboard.KeyUp(2);
  ASSERT_TRUE(p.Frame(30, nullptr));
  p.Take();
  p.m_state = CPanel::kFinishing;
  p.OnKeyDown(plat::kVkTab, 1, 0);
  EXPECT_EQ(p.Take(), "");
}

TEST_F(Branch2PanelTest, ALeftPressMakesTheItemTheKeyItemAndClicksIt) {
  Run();
  ASSERT_TRUE(p.SetHitRect(4, plat::Rect{100, 100, 200, 150}));
  const plat::Point on{150, 120};
  ASSERT_TRUE(p.Frame(10, &on));
  // The frame handles the pointer before the state's operation, so the highlight comes before the
  // running call.
  EXPECT_EQ(p.Take(), "H4 running");
  EXPECT_EQ(p.m_hoverItem, 4);
  p.OnLButtonDown(1, &on);
  // The press first takes the highlight away, then draws the item pressed and clicks it. The click
  // comes with the button going down, not with its release.
  EXPECT_EQ(p.Take(), "N4 P4 C4");
  EXPECT_EQ(p.m_keyItem, 4);
  EXPECT_EQ(p.m_lastClicked, 4);
  // The item has moved from hover and focus to the key item, so it is not highlighted while it is
  // pressed.
  EXPECT_EQ(p.m_hoverItem, kNoItem);
  EXPECT_EQ(p.m_focusItem, kNoItem);
  // While the key item is pressed the arrow keys do nothing.
  p.OnKeyDown(plat::kVkDown, 1, 0);
  p.OnKeyUp(plat::kVkDown, 1, 0);
  EXPECT_EQ(p.Take(), "");
  // Escape clicks the key item; with none it clicks item 255.
  p.OnKeyDown(plat::kVkEscape, 1, 0);
  EXPECT_EQ(p.Take(), "P4 C4");
  p.OnKeyUp(plat::kVkEscape, 1, 0);
  // Releasing Escape drops the key item. That is why the second Escape finds none and clicks 255.
  EXPECT_EQ(p.m_keyItem, kNoItem);
  p.OnKeyDown(plat::kVkEscape, 1, 0);
  EXPECT_EQ(p.Take(), "P255 C255");
  EXPECT_EQ(p.m_lastClicked, kNoItem);
  p.OnKeyUp(plat::kVkEscape, 1, 0);
  // Enter presses the hover item through the filter.
  const plat::Point off{10, 10};
  p.OnMouseMove(0, &on);
  // Puts the last pointer somewhere else, so the second move to the same point counts as a move
  // and highlights the item.
  p.m_lastPointer = off;
  p.OnMouseMove(0, &on);
  p.Take();
  p.OnKeyDown(plat::kVkReturn, 1, 0);
  EXPECT_EQ(p.Take(), "P4 C4");
  p.OnKeyUp(plat::kVkReturn, 1, 0);
  // Releasing Enter highlights the item again and makes it the focus item, so the arrow keys would
  // have a place to start from.
  EXPECT_EQ(p.Take(), "H4");
  EXPECT_EQ(p.m_focusItem, 4);
  // A right click drops the highlights.
  p.OnRButtonDown(2, &on);
  EXPECT_EQ(p.Take(), "N4 N4");  // the hover item, then the focus item
  // The cursor point forgotten: the next move highlights again.
  p.SetCursorPoint(&on);
  EXPECT_EQ(p.Take(), "H4");
}

TEST_F(Branch2PanelTest, FadeBlitAtFullEffectSpeedCopiesAtOnceAndRepaints) {
  ASSERT_TRUE(p.BindSurface(0, kSlotCanvas));
  ASSERT_TRUE(p.BindSurface(1, kSlotLayer0 + 3));  // 0x404040
  for (int32_t speed : {100, 150, 50}) {
    // The canvas gets its first colour back, so a copy left from the speed before cannot pass for
    // the new one.
    surfaces.canvas->Fill(0, 0, 0x40, 255);
    w.repaints.clear();
    w.effect_speed = speed;
    ASSERT_TRUE(p.FadeBlit(1, 0, 0, 10, 10, 30, 40, 500, 0)) << speed;
    EXPECT_EQ(Rgb(*surfaces.canvas, 30, 40), 0x404040u) << speed;
    // Column 40 lies just right of the ten copied ones, 30 to 39, and keeps its colour.
    EXPECT_EQ(Rgb(*surfaces.canvas, 40, 40), 0x000040u) << speed;
    ASSERT_EQ(w.repaints.size(), 1u) << speed;
    // One repaint, exactly as large as the copied area, has been sent by the time the call
    // returns, without a separate Invalidate.
    EXPECT_EQ((std::array{w.repaints[0].left, w.repaints[0].top, w.repaints[0].right, w.repaints[0].bottom}),
              (std::array{30, 40, 40, 50}));
  }
  EXPECT_FALSE(p.FadeBlit(9, 0, 0, 10, 10, 30, 40, 500, 0));
}

TEST_F(Branch2PanelTest, StretchWritesOnlyInsideItsDestination) {
  ASSERT_TRUE(p.BindSurface(0, kSlotCanvas));
  ASSERT_TRUE(p.CreateSurface(1, 20, 20));
  p.SlotSurface(1)->Fill(200, 200, 200, 255);
  // Stretched to 40 by 40 at (630, 470), only the first 10 by 10 pixels fall on the canvas; the
  // rest is cut off.
  ASSERT_TRUE(p.StretchRect(1, 0, 0, 20, 20, 0, 630, 470, 40, 40));
  ASSERT_TRUE(p.StretchRect(1, 0, 0, 20, 20, 0, 100, 100, 10, 5));
  EXPECT_EQ(Rgb(*surfaces.canvas, 100, 100), 0xC8C8C8u);
  // Shrunk to 10 by 5, the last pixel written is (109, 104); its neighbours to the right and below
  // keep the canvas colour.
  EXPECT_EQ(Rgb(*surfaces.canvas, 109, 104), 0xC8C8C8u);
  EXPECT_EQ(Rgb(*surfaces.canvas, 110, 104), 0x000040u);
  EXPECT_EQ(Rgb(*surfaces.canvas, 109, 105), 0x000040u);
  EXPECT_EQ(Rgb(*surfaces.canvas, 639, 479), 0xC8C8C8u);
  // An empty source is refused here, while CopySurfaceRect takes an empty width as success.
  EXPECT_FALSE(p.StretchRect(1, 0, 0, 0, 20, 0, 0, 0, 10, 10));
}

TEST_F(Branch2PanelTest, TextWidensTheRepaintWithoutMarkingIt) {
  ASSERT_TRUE(p.BindSurface(0, kSlotCanvas));
  EXPECT_FALSE(p.DrawTextInSlot(0, 10, 20, "AB", 0, 8, 0xFFFFFF, 0));  // no font
  engine::testing::BoxFont font(8);
  surfaces.font = &font;
  ASSERT_TRUE(p.DrawTextInSlot(0, 10, 20, "AB", 0, 8, 0x0000FF, 1));  // red as a colour reference
  // The last argument, 1, asks the surfaces for the bold font.
  EXPECT_EQ(surfaces.fonts_asked.back(), (std::pair<int32_t, bool>{8, true}));
  bool inked = false;
  // Looks for one red pixel in the first character's 8 by 8 cell, so the test does not depend on
  // the shape of the glyph.
  for (int32_t y = 20; y < 28; ++y)
    for (int32_t x = 10; x < 18; ++x) inked |= Rgb(*surfaces.canvas, x, y) == 0xFF0000u;
  EXPECT_TRUE(inked);
  EXPECT_EQ(p.m_dirty.left, 10);
  EXPECT_EQ(p.m_dirty.top, 20);
  EXPECT_EQ(p.m_dirty.bottom, 28);
  // The right edge is only checked to lie beyond the start, so the font's exact character widths
  // do not matter here.
  EXPECT_GT(p.m_dirty.right, 10);
  EXPECT_FALSE(p.Invalidate());  // widened, not marked
  EXPECT_FALSE(p.DrawTextInSlot(9, 10, 20, "AB", 0, 8, 0, 0));  // an unbound slot
}

class Branch2PanelSoundTest : public Branch2PanelTest {
 protected:
  void SetUp() override {
    Branch2PanelTest::SetUp();
    // 1 is a file that loads and 0 a file that exists but fails to load. A name not listed is not
    // found, so no load is tried for it.
    w.sound_files = {{"se:SE001", 1}, {"se:BAD", 0}, {"se:TEST", 1}, {"voice:V01", 1}};
  }
};

TEST_F(Branch2PanelSoundTest, AScreenSoundIsLoadedOnceForTheSameName) {
  // The return value says whether the sound was loaded: true for the first play, false for the
  // repeat, which plays as well.
  EXPECT_TRUE(p.PlayScreenSound(2, "SE001", false, -1));
  EXPECT_FALSE(p.PlayScreenSound(2, "SE001", false, 90));  // played again, not loaded again
  // Screen channel 2 is mixer channel 37, as the screen channels start at 35. A volume of -1 takes
  // the setting, 200 here, and 90 is used as given.
  EXPECT_EQ(w.TakeSound(), (Events{{"load", 37, "SE001"},
                                   {"volume", 37, "", 200},
                                   {"play", 37},
                                   {"volume", 37, "", 90},
                                   {"play", 37}}));
  // Screen channel 6 is one too many, as 0 to 5 map to 35 to 40. It is refused without a box: the
  // single box below belongs to "BAD".
  EXPECT_FALSE(p.PlayScreenSound(6, "SE001", false, -1));
  EXPECT_FALSE(p.PlayScreenSound(2, "BAD", false, -1));
  EXPECT_EQ(w.Boxes(), std::vector<std::string>{engine::Sjis("効果音ファイルの読み込みに失敗しました。")});
  // The failed name made the channel's name unknown: the good one loads again.
  w.TakeSound();
  EXPECT_TRUE(p.PlayScreenSound(2, "SE001", false, -1));
  EXPECT_EQ(w.TakeSound().front(), (SoundEvent{"load", 37, "SE001"}));
  // Releasing the panel forgets the names and frees the test channels.
  p.ReleaseSurfaces();
  // The two test channels, 39 for effects and 40 for voices, are freed. Channel 37 is not, but its
  // name is forgotten, so the next play loads it again.
  EXPECT_EQ(w.TakeSound(), (Events{{"release", 40}, {"release", 39}}));
  EXPECT_TRUE(p.PlayScreenSound(2, "SE001", false, -1));
  EXPECT_EQ(w.TakeSound().front(), (SoundEvent{"load", 37, "SE001"}));
}

TEST_F(Branch2PanelSoundTest, SystemSoundsAndTests) {
  using Play = bool (*)(std::string_view, bool, int32_t);
  const std::string effect_box = engine::Sjis("効果音ファイルの読み込みに失敗しました。");
  const std::string test_box = engine::Sjis("効果音テスト用ファイルの読み込みに失敗しました。");
  struct {
    Play play;
    const char* name;
    // `skip` asks to leave a playing sound alone and `busy` says that channel 35 is playing. It
    // takes both to keep the load away; with `skip` off a busy channel is loaded again.
    bool skip, busy;
    bool result;
    // A file that is not found leaves no event, while a file that fails in loading leaves its load
    // event. The box is the same for both.
    Events events;
    const std::string* box;
  } cases[] = {
      {PlaySystemSound, "SE001", false, false, true, {{"load", 35, "SE001"}, {"volume", 35, "", 200}, {"play", 35}}, nullptr},
      {PlaySystemSound, "SE001", true, true, true, {}, nullptr},  // still playing: left alone
      {PlaySystemSound, "SE001", false, true, true, {{"load", 35, "SE001"}, {"volume", 35, "", 200}, {"play", 35}}, nullptr},
      {PlaySystemSound, "NONE", false, false, false, {}, &effect_box},
      {PlaySystemSound, "BAD", false, false, false, {{"load", 35, "BAD"}}, &effect_box},
      {PlayEffectTest, "TEST", false, false, true, {{"load", 39, "TEST"}, {"volume", 39, "", 200}, {"play", 39}}, nullptr},
      {PlayEffectTest, "NONE", false, false, false, {}, &test_box},
      {PlayVoiceTest, "V01", false, false, true, {{"load", 40, "V01"}, {"volume", 40, "", 150}, {"play", 40}}, nullptr},
      {PlayVoiceTest, "NONE", false, false, false, {}, &test_box},
  };
  size_t boxes = 0;
  // The world's boxes pile up over the cases, so `boxes` counts along. A case that should be
  // silent fails if it adds one.
  for (auto& c : cases) {
    w.busy.clear();
    if (c.busy) w.busy = {35};
    EXPECT_EQ(c.play(c.name, c.skip, -1), c.result) << c.name;
    EXPECT_EQ(w.TakeSound(), c.events) << c.name;
    if (c.box) {
      ASSERT_EQ(w.Boxes().size(), ++boxes) << c.name;
      EXPECT_EQ(w.Boxes().back(), *c.box);
    }
    EXPECT_EQ(w.Boxes().size(), boxes) << c.name;
  }
  // Without a sound manager the call gives false before it touches a channel.
  w.sound_manager = false;
  EXPECT_FALSE(PlaySystemSound("SE001", false, -1));
  EXPECT_TRUE(w.TakeSound().empty());
}

TEST_F(Branch2PanelSoundTest, TheRandomVoiceTestPicksTheNumberTheClockGives) {
  w.ctx().app.m_voiceTestCount = 7;
  // At time 1000: r = 1001 mod 7 + 1 = 1, so the names tried are 2, 3, ... 7, 1.
  w.platform()->vclock().Set(1000);
  struct {
    // The files that exist for the case. With 5 and 1 both there, 5 is played, because the search
    // goes up from 2 to 7 and then comes round to 1.
    std::vector<const char*> files;
    bool result;
    const char* played;  // null: nothing
  } cases[] = {
      {{"VTEST2", "VTEST5"}, true, "VTEST2"},
      {{"VTEST5", "VTEST1"}, true, "VTEST5"},
      {{"VTEST1"}, true, "VTEST1"},
      {{"VTEST"}, true, "VTEST"},  // no numbered file: the base name
      {{}, false, nullptr},        // neither: false, and no message
  };
  for (auto& c : cases) {
    w.sound_files.clear();
    // Only voice files are listed, as the voice test looks for its names among the voices.
    for (const char* f : c.files) w.sound_files[std::string("voice:") + f] = 1;
    EXPECT_EQ(PlayRandomVoiceTest("VTEST", false, -1), c.result);
    const Events events = w.TakeSound();
    if (c.played) {
      EXPECT_EQ(events, (Events{{"load", 40, c.played}, {"volume", 40, "", 150}, {"play", 40}}));
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
  EXPECT_TRUE(w.Boxes().empty());
  // At time 1005: r = 1006 mod 7 + 1 = 6, the first name tried is 7.
  w.platform()->vclock().Set(1005);
  w.sound_files = {{"voice:VTEST7", 1}, {"voice:VTEST1", 1}};
  EXPECT_TRUE(PlayRandomVoiceTest("VTEST", false, 80));
  // Starting at 7 finds that file first; a search that began at 1 each time would have loaded the
  // other one.
  EXPECT_EQ(w.TakeSound().front(), (SoundEvent{"load", 40, "VTEST7"}));
}

TEST_F(Branch2PanelSoundTest, MutesGoToTheSoundManagerAndMusicAlsoToTheCdLine) {
  MuteEffects(true);
  MuteMusic(true);
  MuteMusic(false);
  MuteVoices(true);
  EXPECT_EQ(w.mutes, (std::vector<std::string>{"effects 1", "music 1", "music 0", "voices 1"}));
  // Only the two music calls reach the CD line; muting effects or voices leaves it alone.
  EXPECT_EQ(w.mixer.cd_mutes, (std::vector<uint8_t>{1, 0}));
  StopScreenChannel(3);
  // Screen channel 3 is mixer channel 35 + 3 = 38, and stopping it releases the channel.
  EXPECT_EQ(w.TakeSound(), (Events{{"release", 38}}));
}

TEST_F(Branch2PanelTest, SaveSlotReaders) {
  std::array<uint8_t, engine::kSaveInfoBytes> info{};
  std::copy_n("TITLE", 5, info.begin());
  // The title takes the first 80 bytes of the record and the text begins right behind it.
  std::copy_n("TEXT", 4, info.begin() + 80);
  // Slot -1 is readable like the numbered ones.
  w.slot_info[-1] = info;
  w.slot_info[12] = info;
  // With all 80 bytes filled there is no NUL to stop at. The reader has to stop at the field's
  // end, or the title would run on into "TEXT".
  std::fill(info.begin(), info.begin() + 80, 'A');  // no terminator: the field ends with it
  w.slot_info[3] = info;
  struct {
    int32_t slot;
    bool used;
    std::string title, text;
  } cases[] = {
      {-1, true, "TITLE", "TEXT"},
      {12, true, "TITLE", "TEXT"},
      {3, true, std::string(80, 'A'), "TEXT"},
      {5, false, "", ""},
  };
  for (auto& c : cases) {
    engine::SystemTime t;
    std::string title, text;
    EXPECT_EQ(ReadSaveSlotTime(c.slot, t), c.used) << c.slot;
    EXPECT_EQ(ReadSaveSlotTitle(c.slot, title), c.used) << c.slot;
    EXPECT_EQ(ReadSaveSlotText(c.slot, text), c.used) << c.slot;
    // An unused slot makes the readers return false, and both strings stay empty.
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(text, c.text);
    if (c.used) EXPECT_EQ(t.year, 2024);
  }
}

}  // namespace
}  // namespace branch2
