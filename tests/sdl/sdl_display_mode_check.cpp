// Runs KOLVEN's (or MASTOV's, or SORBE's) main window on the SDL backend and
// switches it between window mode and full screen the way the window-mode
// command does (MASTOV's through the command itself), pausing at each stage
// so xvfb_display_mode_test.sh can look at the window from outside.
//   sdl_display_mode_check GAMEFOLDER WORK [kolven|mastov|sorbe]
// Stage i: writes WORK/ready_i ("<stage> <xid> <pointer report> <children>")
// and waits for WORK/done_i. SORBE's six child windows are placed before the
// first stage; <children> says whether each stage finds them where they were,
// shown or hidden as before ("children-kept"), else "children-moved"; the
// other programs report "children-none".
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/engine_app.h"
#include "branch2/app/engine_app.h"
#include "branch2/app/main_window.h"
#include "tests/sdl/sdl_check.h"
#include "app/main_window.h"
#include "engine/engine_context.h"
#include "games/sorbe/app/child_window.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "graphics/surface.h"
#include "platform/sdl/sdl_platform.h"

namespace fs = std::filesystem;

namespace {

using sdl_check::Spin;
using sdl_check::WindowXid;

// Whether the pointer in the left bar and in the middle counts as inside.
std::string PointerReport(engine::CEngineApp& app, plat::Platform& p) {
  SDL_Window* win = SDL_GetWindowFromID(1);
  int w = 0, h = 0;
  SDL_GetWindowSize(win, &w, &h);
  SDL_WarpMouseInWindow(win, 5, h / 2);
  Spin(app, 150);
  bool bar = p.PointerInClient();
  SDL_WarpMouseInWindow(win, w / 2, h / 2);
  Spin(app, 150);
  bool centre = p.PointerInClient();
  return std::string(bar ? "bar-inside" : "bar-outside") + " " + (centre ? "centre-inside" : "centre-outside");
}

plat::Rect ChildRect(int32_t i) { return plat::Rect{20 * i, 250 + 10 * i, 20 * i + 300, 330 + 10 * i}; }

// SORBE's child windows at their places of ChildRect, the even ones shown.
void PlaceChildren(sorbe::CMainWnd& w) {
  for (int32_t i = 0; i < sorbe::CMainWnd::kChildWindows; ++i) {
    // A text popup gets its window in text mode, with a skin of the place's size.
    if (auto* text = dynamic_cast<sorbe::CTextPopupWnd*>(w.child(i))) {
      auto skin = std::make_unique<engine::CSurface>();
      skin->Create(300, 80, 0);
      skin->Fill(40, 60, 80);
      text->LoadSkinFrom(0, std::move(skin));
      text->SetDraggable(0);
      text->SetPosition(ChildRect(i).left, ChildRect(i).top);
      text->EnterTextMode();
    }
    w.child(i)->Place(ChildRect(i));
    w.child(i)->SetShown(i % 2 == 0);
  }
}

std::string ChildReport(engine::CEngineApp& app) {
  auto* w = dynamic_cast<sorbe::CMainWnd*>(app.mainWindowBase());
  if (!w) return "children-none";
  for (int32_t i = 0; i < sorbe::CMainWnd::kChildWindows; ++i) {
    const plat::Rect r = w->child(i)->ScreenRect(), want = ChildRect(i);
    // A popup that was never shown keeps its own size where it is placed.
    const bool sized = w->child(i)->HasWindow();
    if (r.left != want.left || r.top != want.top || (sized && (r.right != want.right || r.bottom != want.bottom)) ||
        w->child(i)->IsVisible() != (i % 2 == 0))
      return "children-moved";
  }
  return "children-kept";
}

bool Stage(engine::CEngineApp& app, plat::Platform& p, const fs::path& work, int i, const char* name) {
  Spin(app, 300);
  {
    std::ofstream ready(work / ("ready_" + std::to_string(i)));
    ready << name << " " << WindowXid() << " " << PointerReport(app, p) << " " << ChildReport(app) << "\n";
  }
  for (int t = 0; t < 1000; ++t) {
    if (fs::exists(work / ("done_" + std::to_string(i)))) return true;
    Spin(app, 10);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const bool mastov = argc == 4 && std::string(argv[3]) == "mastov";
  const bool sorbe = argc == 4 && std::string(argv[3]) == "sorbe";
  std::string error;
  auto platform = plat::CreateSdlPlatform(&error);
  if (!platform) {
    std::fprintf(stderr, "no display: %s\n", error.c_str());
    return 1;
  }
  fs::path work = argv[2];
  int status = 0;
  {
    engine::EngineContext ctx(platform.get(),
                              mastov  ? engine::ProgramProfile::Mastov()
                              : sorbe ? engine::ProgramProfile::Sorbe()
                                      : engine::ProgramProfile::Kolven());
    std::unique_ptr<engine::CEngineApp> made;
    if (mastov) made = std::make_unique<branch2::CEngineApp>(ctx, argv[1]);
    else if (sorbe) made = std::make_unique<sorbe::CEngineApp>(ctx, argv[1]);
    else made = std::make_unique<engine::CEngineApp>(ctx, argv[1]);
    engine::CEngineApp& app = *made;
    if (app.InitInstance() != 1) return 1;
    engine::CMainWndBase& w = *app.mainWindowBase();
    if (auto* s = dynamic_cast<sorbe::CMainWnd*>(&w)) PlaceChildren(*s);
    auto to = [&](int32_t full) {
      if (mastov) w.SendCommand(branch2::CMainWnd::kCmdWindowMode);
      else w.SetDisplayMode(full, 0);
    };
    bool ok = Stage(app, *platform, work, 0, "window");
    to(1);
    ok = ok && Stage(app, *platform, work, 1, "full");
    to(0);
    ok = ok && Stage(app, *platform, work, 2, "window");
    to(1);
    ok = ok && Stage(app, *platform, work, 3, "full");
    app.ExitInstance();
    status = ok ? 0 : 1;
  }
  return status;
}
