/*
 * Tests the layer table through a headless engine: pixels, alpha bytes and the window's frame are
 * read back after each operation. The fixture makes the window and initialises the layers; a test
 * then fills layers or loads pictures from an archive written to a temporary folder, picks the
 * layer to show, and paints, captures or makes a thumbnail. Shake, scroll view, message window and
 * frame player change what that picture holds, so the tests compare the stored layer with what
 * comes out. Colours read as 0xRRGGBB.
 */
#include "branch2/media/layer_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "branch2/media/image_archive.h"
#include "fixtures/archive_writer.h"
#include "fixtures/gsf_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/image_container_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/png_writer.h"
#include "fixtures/save_writer.h"
#include "fixtures/temp_folder.h"
#include "graphics/gsf_player.h"
#include "platform/headless/headless_platform.h"
#include "storage/save_file.h"

namespace branch2 {
namespace {

// Copies the four bytes out, so no alignment of the row is assumed. The fourth byte comes along
// too, which is why callers that care only for colour mask with 0xFFFFFF.
uint32_t PixelAt(const CAlphaSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v;
}

// Needs a surface that has an alpha plane; the plane holds one byte per pixel, apart from the
// colour.
uint8_t AlphaAt(const CAlphaSurface& s, int32_t x, int32_t y) { return s.AlphaPlane().Row(y)[x]; }

// A window over the picture while it is shown: a white band across rows
// 400..479, drawn only while `shown`.
class BandWindow : public IMessageWindowHolder {
 public:
  void DrawOnto(CAlphaSurface& target, plat::Point dest, const plat::Rect& src) override {
    if (!shown) return;
    // `src` is in picture coordinates and its corner lands on `dest`, so the clipped band is
    // shifted by dest - src. With src {100, 420, 200, 460} and dest {0, 0} the fill covers {0, 0,
    // 100, 40}.
    const plat::Rect band = plat::Rect{0, 400, 640, 480}.Intersect(src);
    target.FillRectRgb(plat::Rect{band.left - src.left + dest.x, band.top - src.top + dest.y,
                                  band.right - src.left + dest.x, band.bottom - src.top + dest.y},
                       255, 255, 255);
  }
  int32_t GetMessageWindowState() override { return shown ? 1 : 0; }
  bool shown = true;
};

class LayerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.platform()->window().Create("test", false, plat::Point{0, 0}));
    ASSERT_TRUE(layers_.Init());
  }

  // The pictures as the image set "GGD" of the test's folder.
  void Images(const std::vector<fixtures::ArchiveItem>& items) {
    // The folder has to be written before the archive is built from it, and the archive built
    // before the layers get its address. An ASSERT that fails here leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(fixtures::WriteFolder(temp_ / "GGD", items));
    ASSERT_TRUE(images_.Build(temp_.path(), "GGD", 10, false));
    layers_.SetImages(&images_);
  }
  // `pixel` is 0xAARRGGBB: 0xFF204060 is read back from a layer as colour 0x204060.
  static fixtures::Bytes Png(int32_t w, int32_t h, uint32_t pixel) {
    fixtures::PngOptions o;
    o.kind = fixtures::PngKind::kRgba;
    return fixtures::ScrambledContainer(fixtures::EncodePng(fixtures::FlatPicture(w, h, pixel), o));
  }
  // A layer of w x h filled with an opaque colour.
  void Solid(int32_t n, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    // A new layer is transparent; it is the fill that makes it opaque. Black is the exception:
    // Solid with 0, 0, 0 leaves the alpha at 0.
    ASSERT_TRUE(layers_.CreateLayer(n, w, h));
    layers_.FillLayer(n, r, g, b);
  }
  const std::vector<uint32_t>& Frame() { return engine_.platform()->window().Frame(); }
  // The index takes the window to be 640 pixels wide, as the shown layers here are. The fourth
  // byte is masked off, so frame pixels compare with plain 0xRRGGBB values.
  uint32_t FrameAt(int32_t x, int32_t y) { return Frame()[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu; }

  // The order of these members matters: `layers_` is built from the engine's context and keeps
  // using `images_`, so it comes last and is destroyed first.
  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  fixtures::TempFolder temp_{"vn_b2_layers"};
  CImageArchive images_;
  CLayerManager layers_{*engine_.context()};
};

TEST_F(LayerManagerTest, NewLayersAreBlackAndTransparentAndNumbersWrapButNegativesNameNone) {
  ASSERT_TRUE(layers_.CreateLayer(5, 20, 10));
  const CAlphaSurface* s = layers_.Layer(5);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->HasAlphaPlane());
  EXPECT_EQ(PixelAt(*s, 19, 9), 0u);
  EXPECT_EQ(AlphaAt(*s, 19, 9), 0);
  // Lookup wraps modulo 128, so 133 finds layer 5. -123 is also 5 modulo 128 but must give null,
  // and creation does not wrap at all: 128 and -1 are refused.
  EXPECT_EQ(layers_.Layer(133), s);
  EXPECT_EQ(layers_.Layer(-123), nullptr);
  EXPECT_FALSE(layers_.CreateLayer(128, 4, 4));
  EXPECT_FALSE(layers_.CreateLayer(-1, 4, 4));
  // 2^20 x 2^20 is 2^40 pixels; the refusal must leave the number without a layer.
  EXPECT_FALSE(layers_.CreateLayer(6, 1 << 20, 1 << 20));
  EXPECT_EQ(layers_.Layer(6), nullptr);
  // A negative number reaches no layer (it would index below the table).
  layers_.FillLayer(-123, 9, 9, 9);
  layers_.CopyLayerRect(-123, 0, 0, 4, 4, 5, 0, 0);
  // Had -123 wrapped to 5, the fill above would have left 9, 9, 9 here.
  EXPECT_EQ(PixelAt(*s, 0, 0), 0u);
}

TEST_F(LayerManagerTest, BlackFillMakesALayerTransparentAnyColourOpaque) {
  // One step of red is the colour nearest to black, so this shows that only exact black counts as
  // transparent.
  Solid(3, 8, 8, 1, 0, 0);
  EXPECT_EQ(AlphaAt(*layers_.Layer(3), 7, 7), 255);
  EXPECT_EQ(PixelAt(*layers_.Layer(3), 7, 7) & 0xFFFFFFu, 0x010000u);
  layers_.FillLayer(3, 0, 0, 0);
  EXPECT_EQ(AlphaAt(*layers_.Layer(3), 7, 7), 0);
  // A rectangle fill paints the colour and leaves the plane.
  layers_.FillLayerRect(3, 0, 0, 255, 2, 2, 2, 2, true);
  // The rectangle starts at (2, 2) and is 2 x 2, so (3, 3) is its last pixel.
  EXPECT_EQ(PixelAt(*layers_.Layer(3), 3, 3) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(AlphaAt(*layers_.Layer(3), 3, 3), 0);
}

TEST_F(LayerManagerTest, ALayerTakesALargerPictureAndNeverShrinks) {
  Images({{"BIG", Png(640, 480, 0xFF204060)}, {"SMALL", Png(320, 240, 0xFF102030)}});
  ASSERT_TRUE(layers_.CreateLayer(2, 320, 240));
  ASSERT_TRUE(layers_.LoadLayerImage(2, "BIG"));
  EXPECT_EQ(layers_.Layer(2)->GetSize().x, 640);
  EXPECT_EQ(layers_.Layer(2)->GetSize().y, 480);
  EXPECT_EQ(PixelAt(*layers_.Layer(2), 639, 479) & 0xFFFFFFu, 0x204060u);

  ASSERT_TRUE(layers_.CreateLayer(3, 640, 480));
  ASSERT_TRUE(layers_.LoadLayerImage(3, "SMALL"));
  const CAlphaSurface* s = layers_.Layer(3);
  ASSERT_EQ(s->GetSize().x, 640);
  ASSERT_EQ(s->GetSize().y, 480);
  EXPECT_EQ(PixelAt(*s, 319, 239) & 0xFFFFFFu, 0x102030u);
  EXPECT_EQ(AlphaAt(*s, 319, 239), 255);
  // Column 320 is the first one outside the small picture. What the picture does not cover must be
  // transparent.
  EXPECT_EQ(AlphaAt(*s, 320, 0), 0);
  EXPECT_EQ(AlphaAt(*s, 639, 479), 0);
  // An empty layer takes the picture; a missing one leaves the layer.
  ASSERT_TRUE(layers_.LoadLayerImage(9, "SMALL"));
  EXPECT_EQ(layers_.Layer(9)->GetSize().x, 320);
  EXPECT_FALSE(layers_.LoadLayerImage(9, "NONE"));
  EXPECT_NE(layers_.Layer(9), nullptr);
}

TEST_F(LayerManagerTest, ConstantBlendFloorsEachProduct) {
  Solid(2, 4, 4, 255, 255, 255);
  Solid(3, 4, 4, 0, 0, 0);
  layers_.FillLayer(3, 0, 0, 0);
  // 255 * 128 / 256 = 127 (0x7F) from the white source, and the black target adds nothing.
  layers_.BlendLayerRect(2, 0, 0, 4, 4, 3, 0, 0, 128);
  EXPECT_EQ(PixelAt(*layers_.Layer(3), 1, 1) & 0xFFFFFFu, 0x7F7F7Fu);
  // The alpha planes and the fourth byte are kept.
  EXPECT_EQ(AlphaAt(*layers_.Layer(3), 1, 1), 0);
  // Onto itself: read from a copy.
  Solid(4, 4, 1, 200, 100, 0);
  // Source columns 0..2 go to columns 1..3 of the same row. Read from the copy, red at column 3 is
  // 78 + 121 = 199; blending in place from the left would feed 199, then 198, into the next pixel
  // and end at 198.
  layers_.BlendLayerRect(4, 0, 0, 3, 1, 4, 1, 0, 100);
  const uint8_t v = static_cast<uint8_t>(200 * 100 / 256 + 200 * 155 / 256);
  EXPECT_EQ((PixelAt(*layers_.Layer(4), 3, 0) >> 16) & 0xFF, v);
}

TEST_F(LayerManagerTest, AlphaBlendScalesThePlaneAndLeavesPixelsOfWeightZero) {
  ASSERT_TRUE(layers_.CreateLayer(2, 3, 1));
  layers_.FillLayer(2, 255, 255, 255);
  CAlphaSurface* s = layers_.Layer(2);
  s->m_alphaPlane[0] = 0;
  s->m_alphaPlane[1] = 1;  // T[1] = 1 * 128 / 255 = 0: left as it is
  s->m_alphaPlane[2] = 255;
  Solid(3, 3, 1, 10, 10, 10);
  layers_.BlendLayerRectAlpha(2, 0, 0, 3, 1, 3, 0, 0, 128);
  const CAlphaSurface& d = *layers_.Layer(3);
  // The whole pixel is compared, fourth byte included, to show that it was skipped. Blending it
  // with weight 0 would have darkened 10 to 10 * 255 / 256 = 9.
  EXPECT_EQ(PixelAt(d, 0, 0), PixelAt(d, 1, 0));
  EXPECT_EQ(PixelAt(d, 0, 0) & 0xFFFFFFu, 0x0A0A0Au);
  // a = 128: (255 * 128 + 10 * 127) / 256 = 132, the fourth byte 0.
  EXPECT_EQ(PixelAt(d, 2, 0), 0x848484u);
  EXPECT_EQ(AlphaAt(d, 2, 0), 255);
}

TEST_F(LayerManagerTest, StretchModesAndTheTemporaryLimit) {
  Solid(2, 4, 4, 0, 200, 0);
  // The layer is source and target at once and holds a single colour, so any correct stretch
  // leaves 200 (0xC8) green. Modes 0 and 1 are accepted; 2 is refused, as is a 20000 x 20000
  // rectangle.
  EXPECT_TRUE(layers_.StretchLayerRect(1, 2, plat::Rect{0, 0, 2, 2}, 2, plat::Rect{0, 0, 4, 4}));
  EXPECT_EQ(PixelAt(*layers_.Layer(2), 3, 3) & 0xFFFFFFu, 0x00C800u);
  EXPECT_TRUE(layers_.StretchLayerRect(0, 2, plat::Rect{0, 0, 4, 4}, 2, plat::Rect{0, 0, 1, 1}));
  EXPECT_FALSE(layers_.StretchLayerRect(2, 2, plat::Rect{0, 0, 4, 4}, 2, plat::Rect{0, 0, 1, 1}));
  EXPECT_FALSE(layers_.StretchLayerRect(1, 2, plat::Rect{0, 0, 4, 4}, 2, plat::Rect{0, 0, 20000, 20000}));
}

TEST_F(LayerManagerTest, ThumbnailOfAnAbsentLayerIsAllZero) {
  Solid(0, 640, 480, 255, 255, 255);
  layers_.ShowLayer(0, 0, 0);
  // Filled with 0xAA first, so that zeros prove the bytes were written. The size is 96 x 72 pixels
  // of 3 bytes.
  std::vector<uint8_t> t(CLayerManager::kThumbBytes, 0xAA);
  ASSERT_EQ(t.size(), 20736u);
  layers_.MakeThumbnail(t.data(), 77);
  EXPECT_EQ(std::count(t.begin(), t.end(), 0), 20736);
  // -1 stands for the picture on the screen instead of a layer number; here that is the white
  // layer 0.
  layers_.MakeThumbnail(t.data(), -1);
  EXPECT_EQ(std::count(t.begin(), t.end(), 255), 20736);
}

// The shake's phases: mode 2 (after a move left and up) shows the picture
// moved by minus the amplitudes with the strips at the right and bottom;
// modes 0 and 1 at plus the amplitudes with the strips at the left and top.
TEST_F(LayerManagerTest, ShakePaintsThePictureMovedAndTwoBlackStrips) {
  Solid(0, 640, 480, 0, 0, 255);
  // One red pixel at the layer's corner shows where the picture has moved to.
  layers_.FillLayerRect(0, 255, 0, 0, 0, 0, 1, 1, false);
  layers_.ShowLayer(0, 0, 0);
  struct Case {
    uint16_t phase;
    int32_t border_x, border_y;
    plat::Point red_at;  // where the layer's (0, 0) lands
    plat::Point black;   // a point of each strip
    plat::Point black2;
  };
  // The points hug the strips' edges: with amplitudes 10 and 6, column 9 and row 5 are the last
  // black ones. In phase 2 the strips start at 640 - 10 = 630 and 480 - 6 = 474, and the red pixel
  // falls off the frame, which {-1, -1} marks.
  for (const Case& c : {Case{0, 0, 0, {10, 6}, {9, 100}, {100, 5}}, Case{1, 0, 0, {10, 6}, {0, 479}, {639, 0}},
                        Case{2, 630, 474, {-1, -1}, {630, 0}, {0, 474}}}) {
    SCOPED_TRACE(c.phase);
    engine::ShakeState& k = layers_.motion().shake;
    // The state is set by hand instead of through BeginShake, so each phase is painted alone
    // without any timing.
    k.on = 1;
    k.ax = 10;
    k.ay = 6;
    k.phase = c.phase;
    k.border_x = c.border_x;
    k.border_y = c.border_y;
    layers_.Paint(engine_.platform()->window(), nullptr);
    if (c.red_at.x >= 0) EXPECT_EQ(FrameAt(c.red_at.x, c.red_at.y), 0xFF0000u);
    EXPECT_EQ(FrameAt(c.black.x, c.black.y), 0u);
    EXPECT_EQ(FrameAt(c.black2.x, c.black2.y), 0u);
    EXPECT_EQ(FrameAt(320, 240), 0x0000FFu);
  }
}

TEST_F(LayerManagerTest, ShakeAmplitudesOutsideTheScreenStayInTheFrame) {
  Solid(0, 640, 480, 0, 0, 255);
  layers_.ShowLayer(0, 0, 0);
  // The amplitudes are clamped to the screen: -5 becomes 0 and 100000 becomes the height, 480.
  ASSERT_TRUE(layers_.BeginShake(2, -5, 100000, 40));
  EXPECT_EQ(layers_.motion().shake.ax, 0);
  EXPECT_EQ(layers_.motion().shake.ay, 480);
  for (uint32_t t = 1; t < 200 && layers_.motion().shake.on; t += 10) {
    layers_.UpdateScrollAndShake(engine_.platform()->clock().Now() + t);
    layers_.Paint(engine_.platform()->window(), nullptr);
  }
  engine::DrawContext dc;
  std::vector<uint32_t> out(640 * 480);
  dc.plane = engine::PixelPlane{reinterpret_cast<uint8_t*>(out.data()), 640, 480, 640 * 4};
  // The loop may have ended the shake, so it is switched on again. The buffer is exactly one frame
  // large, so drawing past the frame would leave it.
  layers_.motion().shake.on = 1;
  layers_.DrawScreenRect(dc, plat::Rect{0, 0, 640, 480}, plat::Point{0, 0});
}

TEST_F(LayerManagerTest, CaptureHoldsTheScrollViewAndTheWindowOnlyWhileShown) {
  BandWindow window;
  layers_.SetMessageWindows(&window);
  Solid(0, 640, 480, 0, 0, 50);
  layers_.ShowLayer(0, 0, 0);
  // A wide layer whose column x has blue x / 4.
  ASSERT_TRUE(layers_.CreateLayer(7, 1000, 480));
  // The largest value is 999 / 4 = 249, so the column's number fits the blue byte.
  for (int32_t x = 0; x < 1000; ++x) layers_.FillLayerRect(7, 0, 0, static_cast<uint8_t>(x / 4), x, 0, 1, 480, false);
  std::unique_ptr<CAlphaSurface> c = layers_.CaptureScreen();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PixelAt(*c, 5, 5) & 0xFFFFFFu, 50u);
  EXPECT_EQ(PixelAt(*c, 5, 450) & 0xFFFFFFu, 0xFFFFFFu);
  window.shown = false;
  c = layers_.CaptureScreen();
  EXPECT_EQ(PixelAt(*c, 5, 450) & 0xFFFFFFu, 50u);

  ASSERT_TRUE(layers_.BeginScrollView(5, 7, plat::Rect{0, 0, 1000, 480}, plat::Rect{0, 0, 640, 480},
                                      plat::Point{200, 0}, plat::Point{300, 0}, 1000));
  c = layers_.CaptureScreen();
  ASSERT_NE(c, nullptr);
  // No time has passed, so the view is still at its start, x = 200. Column 0 gives 50, which is
  // layer 0's blue as well; column 400, with 600 / 4 = 150, is what tells the two apart.
  EXPECT_EQ(PixelAt(*c, 0, 10) & 0xFFu, 200u / 4);
  EXPECT_EQ(PixelAt(*c, 400, 10) & 0xFFu, 600u / 4);
}

// The shared frame player in the second branch's layers: its frame is the
// picture while it plays, and its end copies the frame onto the shown layer.
TEST_F(LayerManagerTest, AFrameAnimationPlaysOverTheLayersAndEndsOnTheShownOne) {
  Solid(0, 640, 480, 0, 0, 255);
  layers_.ShowLayer(0, 0, 0);
  auto player = std::make_unique<engine::CGsfPlayer>(*engine_.context(), layers_);
  // Ownership moves to the layers below, so a plain pointer is kept to open and start the player.
  engine::CGsfPlayer* p = player.get();
  layers_.SetFramePlayer(std::move(player));
  ASSERT_TRUE(p->OpenBytes(fixtures::SampleGsf()));
  p->Play(0);
  ASSERT_TRUE(layers_.IsGsfPlaying());
  layers_.Paint(engine_.platform()->window(), nullptr);
  const uint32_t frame_pixel = FrameAt(10, 10);
  EXPECT_NE(frame_pixel, 0x0000FFu) << "the frame, not the layer";
  EXPECT_EQ(PixelAt(*layers_.Layer(0), 10, 10) & 0xFFFFFFu, 0x0000FFu);
  std::vector<uint8_t> t(CLayerManager::kThumbBytes);
  layers_.MakeThumbnail(t.data(), -1);
  // Thumbnail bytes run blue, green, red. Comparing its first pixel with the frame's (10, 10)
  // relies on the sample frame having the same colour at both places.
  EXPECT_EQ(t[0] | t[1] << 8 | t[2] << 16, static_cast<int>(frame_pixel)) << "the thumbnail of the frame";
  layers_.FinishAnimation();
  EXPECT_FALSE(layers_.IsGsfPlaying());
  EXPECT_EQ(PixelAt(*layers_.Layer(0), 10, 10) & 0xFFFFFFu, frame_pixel);
  EXPECT_EQ(PixelAt(*layers_.Layer(0), 639, 479) & 0xFFFFFFu, frame_pixel);
}

// The frame animation's file comes from the image set the pictures come from.
TEST_F(LayerManagerTest, AFrameAnimationLoadsFromTheImageSet) {
  layers_.SetFramePlayer(std::make_unique<engine::CGsfPlayer>(*engine_.context(), layers_));
  EXPECT_FALSE(layers_.LoadAnimation("OP.GAN")) << "no image set yet";
  Images({{"OP.GAN", fixtures::SampleGsf()}});
  EXPECT_EQ(layers_.FrameImages(), &images_);
  EXPECT_TRUE(layers_.LoadAnimation("OP.GAN"));
  EXPECT_FALSE(layers_.LoadAnimation("NONE.GAN"));
}

// Op 111's drawing: the slot's pixels over a cleared 96 x 72 picture onto
// the layer; a record the file cuts short is black where nothing was read.
TEST_F(LayerManagerTest, SaveThumbnailsAreTheSlotsPixelsAndBlackWhereTheFileEnds) {
  fixtures::Bytes file = fixtures::NewSaveFile(63, 1);
  fixtures::SlotFields f;
  f.thumb_byte = 0x40;
  f.tail = fixtures::MastovTail();
  const fixtures::Bytes slot = fixtures::SlotRecord(f);
  // The entry takes the file's present size as the record's offset, so it has to be set before the
  // record is appended.
  fixtures::SetSaveEntry(file, 5, static_cast<uint32_t>(file.size()), static_cast<uint32_t>(slot.size()), 8);
  file.insert(file.end(), slot.begin(), slot.end());
  // Slot 6: its record ends after 10 rows of the picture.
  fixtures::SetSaveEntry(file, 6, static_cast<uint32_t>(file.size()), static_cast<uint32_t>(slot.size()), 9);
  // 56 bytes come before the pixels, then 10 rows of 96 x 3 bytes. The entry still gives the full
  // record size, so the read runs into the end of the file.
  file.insert(file.end(), slot.begin(), slot.begin() + 56 + 96 * 3 * 10);
  engine::CSaveFile save(engine::SaveLayout::Of(engine::ProgramProfile::Mastov()));
  ASSERT_TRUE(save.OpenOn(std::make_unique<engine::MemorySaveBackend>(file)));
  layers_.Connect(engine::LayerLinks{nullptr, nullptr, &save, nullptr});
  // White differs from both the grey 0x404040 and the black, so drawn and untouched pixels can be
  // told apart.
  Solid(1, 300, 100, 255, 255, 255);
  ASSERT_TRUE(layers_.DrawSaveThumbnail(5, 1, 10, 10));
  ASSERT_TRUE(layers_.DrawSaveThumbnail(6, 1, 150, 10));
  const CAlphaSurface& l = *layers_.Layer(1);
  EXPECT_EQ(PixelAt(l, 10, 10) & 0xFFFFFFu, 0x404040u);
  // The picture at (10, 10) covers columns 10..105 and rows 10..81; this is its last pixel.
  EXPECT_EQ(PixelAt(l, 105, 81) & 0xFFFFFFu, 0x404040u);
  EXPECT_EQ(PixelAt(l, 106, 81) & 0xFFFFFFu, 0xFFFFFFu) << "nothing drawn beside it";
  EXPECT_EQ(PixelAt(l, 9, 9) & 0xFFFFFFu, 0xFFFFFFu);
  // Row 19 is the tenth and last stored row of the picture drawn at y = 10; row 20 is the first
  // without data.
  EXPECT_EQ(PixelAt(l, 150, 19) & 0xFFFFFFu, 0x404040u) << "the rows the file holds";
  EXPECT_EQ(PixelAt(l, 150, 20) & 0xFFFFFFu, 0u) << "black where nothing was read";
  EXPECT_EQ(PixelAt(l, 245, 81) & 0xFFFFFFu, 0u);
}

}  // namespace
}  // namespace branch2
