// Checks a shot of SORBE's "backlog" game with the backlog open against the
// screen worked out here: the game picture, text window 0's skin at (X, Y)
// with backlog page PAGE drawn over it as the test draws it itself with the
// engine's string drawing: the message's lines at 16 from the left, the
// first 16 from the top and each next one the line's size + 4 lower, in the
// text colours op 161 gave, and the page label of op 162 ("current over
// total", full-width digits, counted from the newest page). With DX DY the
// outline of a frame drag stands over it, moved by (DX, DY) from the
// window: three pixels thick, every other pixel inverted.
//   sorbe_backlog_check SHOT.BMP PAGE X Y [DX DY]
// Exit status 0 when the shot is that screen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "demo_shot.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/headless_engine.h"
#include "fixtures/sorbe_backlog_game.h"
#include "fixtures/sorbe_popup_game.h"
#include "fixtures/sorbe_text_game.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "windows/panel_text.h"

namespace {

using namespace fixtures;

constexpr int32_t kPages = 3;  // messages 0 to 2; message 3 is the one on the screen
constexpr int32_t kLineSize = 16;  // text window 0's font

uint32_t Ref(uint32_t rgb) { return engine::MakeColorRef(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

std::vector<uint32_t> Screen(int32_t page, plat::Point at, const plat::Point* drag) {
  const std::unique_ptr<plat::Font> text_font = engine::CreatePanelFont(kLineSize, true, false);
  const std::unique_ptr<plat::Font> label_font = engine::CreatePanelFont(kSorbeBacklogLabelSize, true, false);
  engine::CSurface sheet;
  sheet.Create(kSorbeWindowWidth, kSorbeWindowHeight, 0);
  sheet.Fill(0, 0, 0);
  const std::vector<std::string> lines = SorbeBacklogMessage(page);
  for (size_t l = 0; l < lines.size(); ++l)
    sheet.DrawString(16, 16 + static_cast<int32_t>(l) * (kLineSize + 4), Ref(kSorbeBacklogText),
                     Ref(kSorbeBacklogShadow), text_font.get(), kLineSize, lines[l].c_str(), true);
  const char* const labels[kPages] = {"　３／　３", "　２／　３", "　１／　３"};
  sheet.DrawString(kSorbeBacklogLabelX, kSorbeBacklogLabelY, Ref(kSorbeBacklogLabel), Ref(kSorbeBacklogLabelShadow),
                   label_font.get(), kSorbeBacklogLabelSize, engine::Sjis(labels[page]).c_str(), true);
  // The page's black lets the window's skin show.
  std::vector<uint32_t> out = SorbeScreenWithPopup(sheet, at, kSorbeWindowSkinColour);
  if (drag) {
    const int32_t left = at.x + drag->x, top = at.y + drag->y;
    const int32_t right = left + kSorbeWindowWidth, bottom = top + kSorbeWindowHeight;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, 480); ++y)
      for (int32_t x = std::max(left, 0); x < std::min(right, 640); ++x) {
        const bool edge = y < top + 3 || y >= bottom - 3 || x < left + 3 || x >= right - 3;
        if (edge && !((x + y) & 1)) out[static_cast<size_t>(y) * 640 + x] ^= 0xFFFFFF;
      }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) {
    std::fprintf(stderr, "usage: %s SHOT.BMP PAGE X Y [DX DY]\n", argv[0]);
    return 2;
  }
  HeadlessEngine engine(engine::ProgramProfile::Sorbe());
  if (!demo_shot::Load(argv[1])) return 1;
  const int32_t page = std::atoi(argv[2]);
  const plat::Point at{std::atoi(argv[3]), std::atoi(argv[4])};
  if (page < 0 || page >= kPages || at.x < 0 || at.y < 0 || at.x + kSorbeWindowWidth > 640 ||
      at.y + kSorbeWindowHeight > 480) {
    std::printf("no page %s at %s,%s\n", argv[2], argv[3], argv[4]);
    return 2;
  }
  plat::Point drag;
  if (argc == 7) drag = plat::Point{std::atoi(argv[5]), std::atoi(argv[6])};
  const std::vector<uint32_t> want = Screen(page, at, argc == 7 ? &drag : nullptr);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (const uint32_t got = demo_shot::At(x, y), px = want[static_cast<size_t>(y) * 640 + x]; got != px) {
        std::printf("pixel %d,%d is %06x, not %06x\n", x, y, got, px);
        return 1;
      }
  return 0;
}
