#include "branch2/windows/layer_panel_surfaces.h"

#include <gtest/gtest.h>

#include "branch2/media/image_archive.h"
#include "branch2/media/layer_manager.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/image_container_writer.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_folder.h"

namespace branch2 {
namespace {

// The window over the picture is shown as the test says.
class StateHolder : public IMessageWindowHolder {
 public:
  void DrawOnto(CAlphaSurface&, plat::Point, const plat::Rect&) override {}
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
  EXPECT_TRUE(engine.Boxes().empty());

  EXPECT_EQ(s.MessageWindowState(), 0);
  holder.state = 2;
  EXPECT_EQ(s.MessageWindowState(), 2);

  // Surfaces owned elsewhere are null until given.
  EXPECT_EQ(s.MessageWindowSurface(), nullptr);
  CAlphaSurface strip;
  s.SetThumbnailStrip(&strip);
  EXPECT_EQ(s.ThumbnailStrip(), &strip);
}

}  // namespace
}  // namespace branch2
