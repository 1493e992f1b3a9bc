/*
 * Checks what a panel can reach of the layer manager's surfaces, then runs a panel's fade through
 * that manager on a headless platform. For the fade, an old picture in layer 0 is both the shown
 * layer and the panel's target, and a new picture in layer 2 is the source. FadeBlit returns when
 * the fade is over; meanwhile an observer compares each presented frame with values the test works
 * out for itself. Times come from the platform's virtual clock. The engine's context holds plain
 * pointers to the test's keyboard and host, which have to be taken back before those objects go.
 */
#include "branch2/windows/layer_panel_surfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "branch2/media/image_archive.h"
#include "branch2/media/layer_manager.h"
#include "branch2/windows/panel.h"
#include "engine/host_window.h"
#include "engine/keyboard_state.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/image_container_writer.h"
#include "fixtures/png_writer.h"
#include "fixtures/speed_save_file.h"
#include "fixtures/temp_folder.h"
#include "platform/keys.h"

namespace branch2 {
namespace {

// The window over the picture is shown as the test says.
class StateHolder : public IMessageWindowHolder {
 public:
  void DrawOnto(CAlphaSurface&, plat::Point, const plat::Rect&) override {}
  // The state is read on every call, so a test can change it after the holder has been connected.
  int32_t GetMessageWindowState() override { return state; }
  int32_t state = 0;
};

TEST(LayerPanelSurfacesTest, PanelsSeeTheLayerManagersSurfacesAndLoadQuietly) {
  fixtures::HeadlessEngine engine{engine::ProgramProfile::Mastov()};
  ASSERT_TRUE(engine.platform()->window().Create("test", false, plat::Point{0, 0}));
  fixtures::TempFolder temp{"vn_b2_panel_surfaces"};
  fixtures::PngOptions o;
  o.kind = fixtures::PngKind::kRgba;
  const fixtures::Bytes png =
      fixtures::ScrambledContainer(fixtures::EncodePng(fixtures::FlatPicture(32, 16, 0xFF102030u), o));
  ASSERT_TRUE(fixtures::WriteFolder(temp / "GGD", {{"PIC", png}}));
  CImageArchive images;
  ASSERT_TRUE(images.Build(temp.path(), "GGD", 10, false));
  CLayerManager layers{*engine.context()};
  ASSERT_TRUE(layers.Init());
  layers.SetImages(&images);
  StateHolder holder;
  layers.SetMessageWindows(&holder);
  ASSERT_TRUE(layers.CreateLayer(7, 20, 10));
  // Layer 8 is created as well, so the null for it below comes from the limit on panels and not
  // from a layer that does not exist.
  ASSERT_TRUE(layers.CreateLayer(8, 20, 10));

  CLayerPanelSurfaces s(layers, &images);
  // Layers 0-7 are the layer manager's own; a panel never reaches past them.
  EXPECT_EQ(s.LayerSurface(0), layers.Layer(0));
  EXPECT_EQ(s.LayerSurface(7), layers.Layer(7));
  EXPECT_EQ(s.LayerSurface(8), nullptr);
  EXPECT_EQ(s.LayerSurface(-1), nullptr);
  EXPECT_EQ(s.LayerSurface(128), nullptr);

  std::unique_ptr<CAlphaSurface> shot = s.CaptureScreen();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetSize().x, 640);
  EXPECT_EQ(shot->GetSize().y, 480);

  std::unique_ptr<CAlphaSurface> pic = s.LoadImage("PIC");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->GetSize().x, 32);
  EXPECT_EQ(s.LoadImage("NONE"), nullptr);
  EXPECT_EQ(s.LoadPalette("PIC"), nullptr);  // not an 8-bit picture
  // Both the missing picture and the one without a palette failed with null alone; neither put up
  // a message box.
  EXPECT_TRUE(engine.Boxes().empty());

  EXPECT_EQ(s.MessageWindowState(), 0);
  holder.state = 2;
  EXPECT_EQ(s.MessageWindowState(), 2);

  // Surfaces owned elsewhere are not these.
  EXPECT_EQ(s.MessageWindowSurface(), nullptr);
  EXPECT_EQ(s.CapturedScreen(), nullptr);
  EXPECT_EQ(s.ThumbnailStrip(), nullptr);
}

// ---------------------------------------------------------------------------
// The panel's fade through the layer manager's part fade.

// The layer manager's surfaces with a layer standing in for the screen
// manager's captured screen.
class CanvasSurfaces final : public CLayerPanelSurfaces {
 public:
  // The canvas is only borrowed and must outlive this object. No image archive is given, as the
  // fade loads nothing by name.
  CanvasSurfaces(CLayerManager& layers, CAlphaSurface* canvas) : CLayerPanelSurfaces(layers, nullptr), canvas_(canvas) {}
  CAlphaSurface* CapturedScreen() override { return canvas_; }

 private:
  CAlphaSurface* canvas_;
};

// Colours change with x and y, so a copy from a wrong offset gives wrong values. At (100, 200)
// blue is 900 & 0xFF = 0x84, green 600 & 0xFF = 0x58 and red 0x40, which makes 0x405884.
uint32_t OldPixel(int32_t x, int32_t y) {
  return static_cast<uint32_t>(((x * 7 + y) & 0xFF) | (((y * 3) & 0xFF) << 8) | (0x40 << 16));
}
// Blue is fixed here, where the old picture fixes red. At (10, 20), the corner the fade reads
// from, green and red are both 110, which makes 0x6E6E90.
uint32_t NewPixel(int32_t x, int32_t y) {
  return static_cast<uint32_t>(0x90 | (((x * 11) & 0xFF) << 8) | (((x + y * 5) & 0xFF) << 16));
}

std::unique_ptr<CAlphaSurface> Picture(uint32_t (*pixel)(int32_t, int32_t)) {
  auto s = std::make_unique<CAlphaSurface>();
  if (!s->Create(640, 480, 0)) return nullptr;
  const engine::PixelPlane p = s->ColorPlane();
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const uint32_t v = pixel(x, y);
      std::memcpy(p.At32(x, y), &v, 4);
    }
  return s;
}

// The top byte is masked off, so comparisons are of the three colours only.
uint32_t PixelAt(const CAlphaSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v & 0xFFFFFF;
}

// o - o a / 255 + f a / 255 in each colour.
uint32_t Mix(uint32_t o, uint32_t f, uint32_t a) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t ob = (o >> (8 * c)) & 0xFF, fb = (f >> (8 * c)) & 0xFF;
    // The two products are divided separately, each rounding down, and must not be merged. For o =
    // 64, f = 110, a = 127 this gives 64 - 31 + 54 = 87, while 64 + 46 * 127 / 255 would give 86.
    // At a = 255 the result is exactly f.
    out |= (ob - ob * a / 255 + fb * a / 255) << (8 * c);
  }
  return out;
}

// Passes repaint requests to a function the test sets, and counts them. Message calls return 1 at
// once, so nothing waits for an answer.
class PaintingHost final : public engine::IHostWindow {
 public:
  int32_t ShowMessage(std::string_view, uint32_t) override { return 1; }
  int32_t ShowMessageWithCaption(std::string_view, std::string_view, uint32_t) override { return 1; }
  void RepaintRect(const plat::Rect& area) override {
    ++repaints;
    if (paint) paint(area);
  }
  bool IsModal() const override { return false; }
  std::function<void(const plat::Rect&)> paint;
  int repaints = 0;
};

class PlainPanel final : public CPanel {
 public:
  using CPanel::CPanel;
};

TEST(LayerPanelSurfacesTest, APanelsFadeRunsThePartFadeAtTheHeadersSpeedAndItsPictureStays) {
  struct Case {
    const char* what;
    bool click;
    int32_t no_skip;
    bool whole_time;
  } cases[] = {
      {"the whole scaled time", false, 0, true},
      {"a click ends it", true, 0, false},
      {"a click with the no-skip flag does not", true, 1, true},
  };
  // 64 x 32 from (10, 20) of layer 2 fade in at (100, 200) over 800 ms at
  // effect speed 50: 400 ms.
  constexpr int32_t kX = 10, kY = 20, kW = 64, kH = 32, kDx = 100, kDy = 200;
  constexpr uint32_t kMs = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets an engine of its own, so a mouse button held in one case is not still down
    // in the next.
    fixtures::HeadlessEngine engine{engine::ProgramProfile::Mastov()};
    plat::HeadlessPlatform& platform = *engine.platform();
    ASSERT_TRUE(platform.window().Create("test", false, plat::Point{0, 0}));
    engine::CKeyboardState keyboard{&platform};
    engine.context()->keyboard = &keyboard;
    fixtures::SpeedSaveFile save;
    save.speed = 50;
    CLayerManager layers{*engine.context()};
    ASSERT_TRUE(layers.Init());
    layers.Connect(engine::LayerLinks{nullptr, nullptr, &save, nullptr});
    PaintingHost host;
    // Without this, a repaint request would only be counted and the window would keep its old
    // pixels.
    host.paint = [&](const plat::Rect& r) { layers.Paint(platform.window(), &r); };
    engine.context()->host = &host;
    layers.SetLayer(0, Picture(OldPixel));
    layers.SetLayer(2, Picture(NewPixel));
    layers.ShowLayer(0, 0, 0);
    // The shown layer stands in for the screen manager's canvas, so a
    // repaint of the layer manager shows what the fade left in slot 0.
    CanvasSurfaces surfaces(layers, layers.Layer(0));
    PlainPanel panel(&surfaces);
    ASSERT_TRUE(panel.BindSurface(0, kSlotCanvas));
    ASSERT_TRUE(panel.BindSurface(1, kSlotLayer0 + 2));

    // Sample points inside the rectangle, both halves of the checkerboard.
    const std::vector<plat::Point> at{{0, 0}, {1, 0}, {0, 1}, {7, 3}, {8, 3}, {63, 31}, {62, 31}, {33, 16}};
    std::vector<uint32_t> expected(at.size());
    // Before the first frame each sample shows the old picture. From then on the values carry over
    // from frame to frame, because a frame renews only half of the points.
    for (size_t i = 0; i < at.size(); ++i) expected[i] = OldPixel(kDx + at[i].x, kDy + at[i].y);
    const uint32_t start = platform.vclock().Now() + 1;  // the fade's first poll
    size_t frames = 0;
    uint32_t last_level = 0;
    layers.SetPresentObserver([&](uint32_t now, const plat::Rect& r) {
      EXPECT_EQ(r.left, kDx);
      EXPECT_EQ(r.top, kDy);
      EXPECT_EQ(r.right, kDx + kW);
      EXPECT_EQ(r.bottom, kDy + kH);
      // The level rises from 0 to 255 over 400 ms: 100 ms in it is 100 * 255 / 400 = 63. One
      // millisecond in it is still 0, so the first frame can come at 2 ms, with level 1.
      const uint32_t level = std::min<uint32_t>((now - start) * 255 / kMs, 255);
      EXPECT_GT(level, last_level) << "a frame only for a new level";
      last_level = level;
      // Frame n mixes the old and new pictures by its level on one half,
      // the other half keeping the previous frame's.
      const std::vector<uint32_t>& shown = platform.window().Frame();
      for (size_t i = 0; i < at.size(); ++i) {
        const int32_t lx = at[i].x, ly = at[i].y;
        // Frame 0 renews the points whose x + y is odd, such as (1, 0), and frame 1 the even ones,
        // such as (0, 0). The count goes up only after the checks, so it is the number of the
        // current frame here.
        if ((lx + ly + static_cast<int32_t>(frames)) % 2 == 1)
          expected[i] = Mix(OldPixel(kDx + lx, kDy + ly), NewPixel(kX + lx, kY + ly), level);
        EXPECT_EQ(shown[size_t(kDy + ly) * 640 + size_t(kDx + lx)] & 0xFFFFFF, expected[i])
            << "frame " << frames << " at " << lx << "," << ly;
      }
      ++frames;
    });
    // The button is already down when the fade begins, so the fade meets it at its start and ends
    // after one frame unless the no-skip flag is set.
    if (c.click) {
      plat::ScriptedEvent e;
      e.type = plat::ScriptedEvent::Type::kHold;
      e.vk = plat::kVkLButton;
      platform.Apply(e);
    }
    const uint32_t before = platform.vclock().Now();
    // Source slot 1 is layer 2, and the result goes to the canvas in slot 0.
    ASSERT_TRUE(panel.FadeBlit(1, kX, kY, kW, kH, kDx, kDy, 800, c.no_skip));
    const uint32_t took = platform.vclock().Now() - before;
    if (c.whole_time) {
      EXPECT_GE(took, kMs);
      EXPECT_LT(took, 800u) << "the duration is scaled by the effect speed";
      EXPECT_GE(frames, 100u);
      EXPECT_EQ(last_level, 255u);
    } else {
      EXPECT_EQ(frames, 1u);
      EXPECT_LT(took, kMs);
    }
    // The observer expects the fade's rectangle, which the full-screen repaint below does not
    // have.
    layers.SetPresentObserver({});
    // The picture itself in slot 0 and on the window, then after a repaint.
    EXPECT_GE(host.repaints, 1);
    // The first pass looks at what the fade left on the window. The second repaints from the
    // layers, so it would bring back old pixels if the fade had drawn to the window without
    // storing the picture in slot 0.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) host.RepaintRect(plat::kScreenRect);
      const std::vector<uint32_t>& shown = platform.window().Frame();
      for (int32_t y : {0, 1, kH - 1})
        for (int32_t x : {0, 1, kW / 2, kW - 1}) {
          EXPECT_EQ(PixelAt(*layers.Layer(0), kDx + x, kDy + y), NewPixel(kX + x, kY + y)) << pass;
          EXPECT_EQ(shown[size_t(kDy + y) * 640 + size_t(kDx + x)] & 0xFFFFFF, NewPixel(kX + x, kY + y)) << pass;
        }
      // The pixels just left of the rectangle and just below it must still be old: the fade's
      // right and bottom edges are exclusive.
      EXPECT_EQ(shown[size_t(kDy) * 640 + size_t(kDx - 1)] & 0xFFFFFF, OldPixel(kDx - 1, kDy)) << pass;
      EXPECT_EQ(shown[size_t(kDy + kH) * 640 + size_t(kDx)] & 0xFFFFFF, OldPixel(kDx, kDy + kH)) << pass;
    }
    // The host and keyboard are declared after the engine and so are destroyed before it; clearing
    // the pointers keeps the context from referring to dead objects.
    engine.context()->host = nullptr;
    engine.context()->keyboard = nullptr;
  }
}

}  // namespace
}  // namespace branch2
