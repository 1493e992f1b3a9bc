// DORVA's message windows on a test host: the headless platform, TRENK2's
// layer manager made with DORVA's window-set maker, a host that repaints the
// composed screen into the headless window, and the recording script and
// main-window stand-ins. Window 0 is 600 x 140 at (0, 340), open, typing at
// once. The windows' text is drawn with the pinned font, layer text with
// the tests' box font.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "games/dorva/windows/message_window.h"
#include "games/trenk2/graphics/layer_manager.h"
#include "graphics/layer_fixture.h"
#include "windows/message_fakes.h"
#include "windows/message_frame_layer.h"

namespace dorva::testing {

using Bytes = std::vector<uint8_t>;

template <class Set, class Window>
class WindowHost : public engine::testing::LayerFixture {
 protected:
  static constexpr uint32_t kFrameColour = 0x204060;
  static constexpr plat::Point kAt{0, 340};

  void SetUp() override {
    LayerFixture::SetUp();
    ctx()->windows.script = &script;
    ctx()->windows.message_host = &host;
    auto t = std::make_unique<trenk2::CLayerManager>(*ctx(), MakerUnderTest());
    // Layer text (op 91) in the tests' box font.
    t->SetFontMaker([](const plat::FontRequest& r) { return std::make_unique<engine::testing::BoxFont>(r.height, r.charset); });
    ASSERT_TRUE(t->Init());
    t->Connect(engine::LayerLinks{&archive_});
    layers_ = std::move(t);
    layers_->ShowLayer(0, 0, 0);
    set = dynamic_cast<Set*>(layers_->message_windows());
    ASSERT_NE(set, nullptr);
    for (int32_t i = 0; i < trenk2::CMessageWindowSet::kWindows; ++i)
      ASSERT_NE(dynamic_cast<Window*>(set->GetWindow(i)), nullptr) << i;
    win = dynamic_cast<Window*>(set->GetWindow(0));
    auto frame = engine::testing::MakeSurface(600, 140);
    frame->Fill(0x20, 0x40, 0x60);
    ASSERT_TRUE(win->SetFrame(std::move(frame)));
    win->MoveTo(kAt.x, kAt.y);
    win->SetTextSpeed(0);
    win->Open();
    ASSERT_EQ(win->WindowState(), 1);
  }
  void TearDown() override {
    ctx()->windows.script = nullptr;
    ctx()->windows.message_host = nullptr;
    LayerFixture::TearDown();
  }
  virtual engine::CLayerManager::WindowSetMaker MakerUnderTest() = 0;

  void Show(const Bytes& stream) {
    set->ShowMessageText(0, stream.data(), static_cast<int32_t>(stream.size()));
  }
  // Updates while the window types (at most `limit`).
  void Type(int limit = 100) {
    for (int i = 0; i < limit && win->m_mode == trenk2::CMessageWindow::kTyping; ++i) win->Update();
  }
  // A press and a release at the window's point (x, y).
  void Click(int32_t x = 40, int32_t y = 40) {
    set->MessageWindowsLButtonDown(1, kAt.x + x, kAt.y + y);
    set->MessageWindowsLButtonUp(0, kAt.x + x, kAt.y + y);
  }
  // The whole screen as the player sees it now.
  std::vector<uint32_t> Screen() {
    EXPECT_TRUE(layers_->IsScreenVisible());
    const plat::Rect all{0, 0, 640, 480};
    layers_->Paint(engine_.platform()->window(), &all);
    std::vector<uint32_t> f = Frame();
    for (uint32_t& p : f) p &= 0xFFFFFF;
    return f;
  }
  // A text surface of the window's size with `draw` done on it.
  template <class Draw>
  std::unique_ptr<engine::CSurface> Expected(Draw draw) {
    auto s = engine::MakeTextSurface(win->m_width, win->m_height);
    s->Fill(0, 0, 0);
    if (s->m_alphaPlane)
      std::memset(s->m_alphaPlane, 0, static_cast<size_t>(s->m_alphaWidth) * static_cast<size_t>(s->m_alphaHeight));
    draw(*s);
    return s;
  }
  void DrawText(engine::CSurface& s, int32_t x, int32_t y, const std::string& text, uint32_t colour, uint32_t shadow,
                bool shadowed = false) {
    s.DrawStringAlpha(x, y, colour, shadow, win->m_font.get(), win->m_font->Request().height, text.c_str(), shadowed);
  }
  // The pixels (colour and alpha) of the window's text surface that differ
  // from `want`.
  int32_t Differences(const engine::CSurface& want) {
    const engine::CSurface& got = *win->m_textSurface;
    int32_t n = 0;
    for (int32_t y = 0; y < got.m_height; ++y)
      for (int32_t x = 0; x < got.m_width; ++x) {
        const bool lit_got = got.m_alphaPlane && got.m_alphaPlane[y * got.m_alphaWidth + x] != 0;
        const bool lit_want = want.m_alphaPlane && want.m_alphaPlane[y * want.m_alphaWidth + x] != 0;
        if (lit_got != lit_want || (lit_got && (engine::testing::PixelAt(got, x, y) & 0xFFFFFF) != (engine::testing::PixelAt(want, x, y) & 0xFFFFFF)))
          ++n;
      }
    return n;
  }
  int32_t LitPixels(const engine::CSurface& s) {
    int32_t n = 0;
    for (int32_t k = 0; s.m_alphaPlane && k < s.m_alphaWidth * s.m_alphaHeight; ++k) n += s.m_alphaPlane[k] != 0;
    return n;
  }

  engine::testing::FakeScript script;
  engine::testing::FakeMessageHost host;
  Set* set = nullptr;
  Window* win = nullptr;
};

// ASCII as a plain run shows it: through the one-byte table.
inline std::string Full(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += engine::FirstBranchOneByteTable().Char(static_cast<uint8_t>(c));
  return out;
}

}  // namespace dorva::testing
