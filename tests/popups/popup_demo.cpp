// A small program of its own (not a game): a game picture on the headless
// window, a framed text popup with a line of text shown as an overlay
// window over it, dragged once by its frame. It checks what the frame
// holds, writes it to the BMP named on the command line (if any) and exits
// with 0 when the popup lies over the game picture as it should.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/engine_context.h"
#include "graphics/surface.h"
#include "platform/bmp.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "popups/popup_set.h"
#include "popups/text_popup_wnd.h"

namespace {

constexpr uint32_t kEdge = 0x2060A0;
constexpr uint32_t kMiddle = 0x102030;

// The frame picture: a light edge around a dark middle.
std::unique_ptr<engine::CSurface> FramePicture() {
  auto s = std::make_unique<engine::CSurface>();
  if (!s->Create(48, 40, 0)) return nullptr;
  s->Fill(0x20, 0x60, 0xA0);
  s->FillRectRgb(plat::Rect{4, 4, 44, 36}, 0x10, 0x20, 0x30);
  return s;
}

uint32_t At(const plat::Window& w, int32_t x, int32_t y) {
  return w.Frame()[static_cast<size_t>(y) * plat::kScreenWidth + x] & 0xFFFFFF;
}

int Check(bool ok, const char* what) {
  std::fprintf(stderr, "%s: %s\n", ok ? "ok" : "FAILED", what);
  return ok ? 0 : 1;
}

plat::Message Mouse(plat::MsgKind kind, int32_t x, int32_t y) {
  plat::Message m;
  m.kind = kind;
  m.code = plat::kVkLButton;
  m.x = x;
  m.y = y;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  plat::HeadlessOptions options;
  options.log_boxes = false;
  plat::HeadlessPlatform platform(options);
  engine::EngineContext ctx(&platform, engine::ProgramProfile::Kolven());
  plat::Window& window = platform.window();
  if (!window.Create("popup demo", false, plat::Point{})) return 1;
  window.Show();
  // The game picture: a gradient.
  std::vector<uint32_t> game(plat::kScreenWidth * plat::kScreenHeight);
  for (int32_t y = 0; y < plat::kScreenHeight; ++y)
    for (int32_t x = 0; x < plat::kScreenWidth; ++x)
      game[static_cast<size_t>(y) * plat::kScreenWidth + x] = static_cast<uint32_t>((x / 3) << 16 | (y / 2) << 8 | 0x40);
  window.Present(game.data(), plat::kScreenWidth, plat::kScreenRect);

  engine::CPopupSet popups(&platform);
  std::unique_ptr<engine::CTextPopupWnd> popup = popups.MakeTextPopup(0);
  popup->Resize(320, 120);
  if (!popup->LoadSkinFrom(1, FramePicture())) return 1;
  popup->MoveTo(160, 300);
  if (!popup->CreatePopupWindow()) return 1;
  popup->ShowText("Hello from a popup window.");

  int failed = 0;
  failed += Check(At(window, 10, 10) == (game[10 * 640 + 10] & 0xFFFFFF), "the game picture around the popup");
  failed += Check(At(window, 160, 300) == kEdge, "the frame's top-left corner at the popup's place");
  failed += Check(At(window, 159 + 320, 300 + 119) == kEdge, "the frame's bottom-right corner");
  int32_t text = 0;
  for (int32_t y = 310; y < 330; ++y)
    for (int32_t x = 176; x < 380; ++x) text += At(window, x, y) != kMiddle && At(window, x, y) != kEdge;
  failed += Check(text > 50, "the text inside the popup");

  // A drag by the frame moves the overlay window; the game picture comes back where it was.
  popups.HandleInput(Mouse(plat::MsgKind::kButtonDown, 162, 302));
  popups.HandleInput(Mouse(plat::MsgKind::kMouseMove, 62, 52));
  popups.HandleInput(Mouse(plat::MsgKind::kButtonUp, 62, 52));
  failed += Check(popup->m_x == 60 && popup->m_y == 50, "the popup dragged to (60, 50)");
  failed += Check(At(window, 60, 50) == kEdge, "the frame at its new place");
  failed += Check(At(window, 160, 410) == (game[410 * 640 + 160] & 0xFFFFFF), "the game picture where it was");

  if (argc > 1)
    plat::WriteBmp24(std::filesystem::path(argv[1]), window.Frame().data(), plat::kScreenWidth, plat::kScreenHeight,
                     plat::kScreenWidth);
  return failed == 0 ? 0 : 1;
}
