// The game window's picture while the start-up's first message box is up,
// on a headless platform with no sound output whose system boxes cannot be
// shown (so the engine draws the box in the window), the box answered Yes:
//   startup_box_check GAMEFOLDER OUT.bmp
// Writes the picture as a 24-bit BMP and the box's text (UTF-8) on standard
// output; status 1 when no box came or it was not drawn in a shown window.
// The setup file in GAMEFOLDER is written back, as at every end.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "engine/engine_context.h"
#include "platform/bmp.h"
#include "platform/headless/headless_platform.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s GAMEFOLDER OUT.bmp\n", argv[0]);
    return 2;
  }
  plat::HeadlessOptions o;
  o.audio_available = false;
  o.system_boxes = false;
  o.log_boxes = false;
  o.answers = {plat::kAnswerYes};
  plat::HeadlessPlatform* platform = nullptr;
  std::vector<uint32_t> picture;
  std::string text;
  o.on_box = [&](const plat::BoxRecord& box) {
    if (!text.empty()) return;
    text = plat::Cp932ToUtf8(box.text_cp932);
    const plat::Window& w = platform->window();
    if (w.Exists() && w.IsVisible()) picture = w.Frame();
  };
  plat::HeadlessPlatform p(o);
  platform = &p;
  engine::EngineContext ctx(&p, engine::ProgramProfile::Kolven());
  engine::StartOptions start;
  start.force_window = true;
  {
    engine::CEngineApp app(ctx, std::filesystem::absolute(argv[1]), start);
    app.InitInstance();
    app.ExitInstance();
  }
  if (text.empty() || picture.empty()) {
    std::fprintf(stderr, "no box was drawn in the window\n");
    return 1;
  }
  if (!plat::WriteBmp24(argv[2], picture.data(), plat::kScreenWidth, plat::kScreenHeight, plat::kScreenWidth)) {
    std::fprintf(stderr, "could not write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s\n", text.c_str());
  return 0;
}
