// The real program on the text fixture game: at the click wait the screen
// shows the text in IPAGothic where the window's layout puts it. The test
// draws the same strings itself, through the message windows' font path, at
// the layout's places over the window's frame, and compares the pixels.
// And a game whose text closes its own window: the close command after it
// still holds the script for the slide's time.
#include <gtest/gtest.h>

#include <cstring>

#include "app_fixture.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/game_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/save_writer.h"
#include "fixtures/scenario_writer.h"
#include "graphics/layer_manager.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "windows/message_frame_layer.h"
#include "windows/message_window_set.h"
#include "windows/panel_text.h"

namespace engine::testing {
namespace {

constexpr int32_t kWindowY = 340;  // the game moves window 0 there
constexpr uint32_t kFrameRgb = 0x203040;

class MessageScreenTest : public AppFixture {
 protected:
  CMessageWindow* Window0() {
    CMainWnd* w = app_->mainWindow();
    auto* layers = w ? dynamic_cast<CLayerManager*>(w->layers()) : nullptr;
    auto* set = layers ? dynamic_cast<CMessageWindowSet*>(layers->message_windows()) : nullptr;
    return set ? set->GetWindow0() : nullptr;
  }
  uint32_t Screen(int32_t x, int32_t y) const {
    return platform_->window().Frame()[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu;
  }
};

// The window's text as the test draws it: the speaker's slot text on the
// first line, the run on the second, one character at a time as it is typed.
std::unique_ptr<CSurface> ExpectedWindow(plat::Font* font) {
  auto picture = std::make_unique<CSurface>();
  EXPECT_TRUE(picture->Create(640, 140, 0));
  picture->Fill(0x20, 0x30, 0x40);
  std::unique_ptr<CSurface> text = MakeTextSurface(640, 140);
  EXPECT_TRUE(text);
  const uint32_t red = 255 | 64 << 8 | 64 << 16;  // the stream's colour code
  // Text area (16, 16); lines 16 + 4 pixels apart, text 2 below the pen.
  text->DrawStringAlpha(16, 18, red, 0, font, 16, Sjis("【話者】").c_str(), true);
  const std::string run = Sjis("こんにちは");
  for (size_t i = 0; i < run.size(); i += 2) {
    text->DrawStringAlpha(16 + 8 * static_cast<int32_t>(i), 38, red, 0, font, 16, run.substr(i, 2).c_str(), true);
  }
  picture->DrawTransparent(plat::Point{0, 0}, *text, plat::Rect{0, 0, 640, 140});
  return picture;
}

TEST_F(MessageScreenTest, AtTheClickWaitTheTextIsDrawnInIPAGothicWhereTheLayoutPutsIt) {
  ASSERT_TRUE(fixtures::WriteGame("text", folder_));
  CEngineApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  CMessageWindow* win = nullptr;
  for (int i = 0; i < 200000 && !(win && win->IsInClickWait()); ++i) {
    ASSERT_TRUE(app.RunOnce());
    win = Window0();
  }
  ASSERT_TRUE(win && win->IsInClickWait());

  // The window's font is the language's record, which fontconfig gives as IPAGothic.
  std::unique_ptr<plat::Font> font = CreatePanelFont(16, true, false);
  ASSERT_TRUE(font);
  plat::FaceMatch face;
  ASSERT_TRUE(plat::Fonts().Resolve(font->Request(), face));
  EXPECT_EQ(face.family, "IPAGothic");

  const std::unique_ptr<CSurface> expected = ExpectedWindow(font.get());
  int32_t differing = 0, inked = 0;
  for (int32_t y = 0; y < 140; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint32_t want;
      std::memcpy(&want, expected->ColorPlane().At32(x, y), 4);
      want &= 0xFFFFFFu;
      const uint32_t got = Screen(x, kWindowY + y);
      if (got != want && ++differing <= 5) ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << got
                                                         << " wanted " << want;
      if (got != kFrameRgb) ++inked;
    }
  EXPECT_EQ(differing, 0);
  // Probes: ink on both lines, none below them or right of the run.
  EXPECT_GT(inked, 500);
  auto ink_in = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) n += Screen(x, kWindowY + y) != kFrameRgb;
    return n;
  };
  EXPECT_GT(ink_in(16, 18, 16 + 4 * 16, 18 + 18), 50) << "the speaker's line";
  EXPECT_GT(ink_in(16, 38, 16 + 5 * 16, 38 + 18), 50) << "the typed run";
  EXPECT_EQ(ink_in(0, 0, 640, 16), 0) << "above the text area";
  EXPECT_EQ(ink_in(0, 60, 640, 140), 0) << "below the two lines";
  EXPECT_EQ(ink_in(16 + 5 * 16 + 3, 36, 640, 60), 0) << "right of the run";
  EXPECT_EQ(ink_in(0, 0, 15, 140), 0) << "left of the text area";
}

// Window 0 opens (sliding), shows a text that ends with code 0x05, which
// closes the window; the screen turns red; op 42 closes the window with a
// slide; the screen turns green. At effect speed 50 a slide takes
// (100 - 50) x 2 = 100 ms, and the window being closed already does not
// shorten it: green comes 100 ms after red on the virtual clock.
TEST_F(MessageScreenTest, CloseAfterATextClosedItsWindowWaitsForTheSlide) {
  using fixtures::Operands;
  constexpr uint8_t kOpMoveWindow = 32, kOpLoadWindow = 33, kOpOpenWindow = 41, kOpCloseWindow = 42,
                    kOpShowText = 43, kOpShowLayer = 81, kOpFillLayer = 83, kOpWaitClick = 141;
  fixtures::ScenarioWriter start;
  start.Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0))
      .Op(kOpLoadWindow, Operands().U8(0).U8(0).Name("FRAME"))
      .Op(kOpMoveWindow, Operands().U8(0).Val(0).Val(kWindowY).Val(0).Val(0).U8(0))
      .Op(kOpOpenWindow, Operands().U8(0));
  const std::string text = Sjis("あ");
  std::vector<uint8_t> stream{0xFF};
  stream.insert(stream.end(), text.begin(), text.end());
  stream.insert(stream.end(), {0, 0x05, 0});  // the run's end, the close, the instruction's last byte
  start.Op(kOpShowText, Operands().U8(0).Raw(stream))
      .Op(kOpFillLayer, Operands().Val(0).U8(255).U8(0).U8(0))
      .Op(kOpCloseWindow, Operands().U8(0))
      .Op(kOpFillLayer, Operands().Val(0).U8(0).U8(255).U8(0))
      .Op(kOpWaitClick, Operands().U8(0).Val(0))
      .Op(0);
  ASSERT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", start.Build()}}));
  ASSERT_TRUE(fixtures::WriteFolder(folder_ / "GGD", {{"FRAME.GGD", fixtures::EncodeFull(
                                                                       fixtures::FlatPicture(640, 140, 0xFF203040))}}));
  fixtures::Bytes save = fixtures::NewSaveFile();
  save[2889] = 50;  // the effect speed
  ASSERT_TRUE(plat::WriteWholeFile(folder_ / "KOLVEN.SAV", save.data(), save.size()));

  CEngineApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  int64_t red_at = -1, green_at = -1;
  for (int i = 0; i < 200000 && green_at < 0; ++i) {
    ASSERT_TRUE(app.RunOnce());
    const uint32_t now = platform_->clock().Now();
    if (red_at < 0 && Screen(10, 10) == 0xFF0000u) red_at = now;
    if (green_at < 0 && Screen(10, 10) == 0x00FF00u) green_at = now;
  }
  ASSERT_GE(red_at, 0) << "the text ended";
  ASSERT_GE(green_at, 0) << "the close ended";
  EXPECT_GE(green_at - red_at, 100);
  EXPECT_LE(green_at - red_at, 103);
  CMessageWindow* win = Window0();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->WindowState(), 0);
  EXPECT_EQ(win->m_textMode, CMessageWindow::kTextNone);
}

}  // namespace
}  // namespace engine::testing
