// KOLVEN's factory gives the main window the real image archive.
#include <gtest/gtest.h>

#include "app/engine_factory.h"
#include "engine/engine_context.h"
#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/temp_folder.h"
#include "graphics/surface.h"
#include "platform/headless/headless_platform.h"

namespace engine {
namespace {

// Writes one plain and one 256-colour archive into a temporary folder, then lets the factory's own
// archive object open and decode them, so the path from file to surface runs without a fake
// archive.
TEST(KolvenFactory, ImageArchiveLoadsPicturesFromTheGraphicsData) {
  fixtures::TempFolder game("vn_factory");
  ASSERT_TRUE(fixtures::WriteFolder(game.path() / "GGD",
                                    {{"BG.GGD", fixtures::EncodeFormat2(fixtures::FlatPicture(4, 3, 0x00112233), false)},
                                     {"MAP.GGD", fixtures::Encode256(fixtures::QuantizedPicture(fixtures::GradientPicture(4, 4)))}}));
  plat::HeadlessOptions o;
  o.log_boxes = false;
  plat::HeadlessPlatform platform(o);
  EngineContext ctx(&platform, ProgramProfile::Kolven());
  // The archives are opened with the relative folder ".\\", so the program folder has to name the
  // temporary folder before Open.
  ctx.app.m_programFolder = game.path();
  KolvenFactory factory(ctx);
  std::unique_ptr<IImageArchive> images = factory.CreateImageArchive();
  ASSERT_TRUE(images);
  ASSERT_TRUE(images->Open(".\\", "GGD", "GGD"));
  ASSERT_FALSE(images->IsEmpty());
  std::unique_ptr<CSurface> bg = images->LoadImage("BG", false);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->GetSize().y, 3);
  std::unique_ptr<CSurface> map = images->LoadIndexedImage("MAP");
  ASSERT_TRUE(map);
  // The indexed load must keep one byte per pixel instead of expanding the palette.
  EXPECT_EQ(map->m_bitsPerPixel, 8);
  // A name in neither archive gives null, and the check below shows that it raises no message box
  // either.
  EXPECT_FALSE(images->LoadImage("NONE", true));
  EXPECT_TRUE(platform.boxes().empty());
}

}  // namespace
}  // namespace engine
