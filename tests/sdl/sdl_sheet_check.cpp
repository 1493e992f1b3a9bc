// Runs KOLVEN's main window on the SDL backend and opens its two property
// sheets over the game, so that xvfb_sheet_test.sh can use them with the
// real mouse and keyboard.
//   sdl_sheet_check GAMEFOLDER WORK
// Stage 0 is the settings sheet, stage 1 the save sheet over three saved
// slots. Once a sheet is up, WORK/ready_i holds the window's id, the
// picture's origin on the screen and its scale (in 1/100), then one line per
// control "ID X Y" (its middle, picture pixels). When the sheet has ended
// WORK/result_i holds its result and what it changed.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "tests/sdl/sdl_check.h"
#include "app/engine_factory.h"
#include "app/main_window.h"
#include "engine/engine_context.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"
#include "screens/save_load_sheet.h"
#include "screens/system_property_sheet.h"
#include "script/script_core.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

using sdl_check::PictureOnScreen;
using sdl_check::Spin;
using sdl_check::WindowXid;

// Writes the ready file of stage `i` with the places of `ids` in `d`.
void Ready(const fs::path& work, int i, ui::Dialog& d, const std::vector<int32_t>& ids) {
  int x = 0, y = 0, s = 100;
  PictureOnScreen(x, y, s);
  std::ofstream ready(work / ("ready_" + std::to_string(i)));
  ready << WindowXid() << " " << x << " " << y << " " << s << "\n";
  for (int32_t id : ids) {
    ui::Control* c = d.GetControl(id);
    if (!c) continue;
    plat::Rect r = c->ScreenRect();
    ready << id << " " << r.left + r.Width() / 2 << " " << r.top + r.Height() / 2 << "\n";
  }
  plat::Rect f = d.frame_rect();
  ready << "caption " << f.left + 40 << " " << f.top + 10 << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string error;
  auto platform = plat::CreateSdlPlatform(&error);
  if (!platform) {
    std::fprintf(stderr, "no display: %s\n", error.c_str());
    return 1;
  }
  fs::path work = argv[2];
  int status = 1;
  {
    engine::EngineContext ctx(platform.get(), engine::ProgramProfile::Kolven());
    engine::CEngineApp app(ctx, argv[1]);
    if (app.InitInstance() != 1) return 1;
    engine::CMainWnd& w = *app.mainWindow();
    Spin(app, 300);
    engine::KolvenFactory factory(ctx);
    std::unique_ptr<engine::ISystemSheets> sheets = factory.CreateSystemSheets(w);
    auto* script = dynamic_cast<engine::ScriptCore*>(w.script());
    if (!sheets || !script) return 1;

    // Stage 0: the settings sheet.
    ctx.settings.m_musicOn = ctx.settings.m_effectsOn = 1;
    ctx.settings.m_musicControlsEnabled = ctx.settings.m_effectControlsEnabled = 1;
    ctx.settings.m_speedAdjustable = ctx.settings.m_textModeAllowed = 1;
    ctx.settings.m_messageSpeed = 2;
    using P = engine::CSystemSettingsPage;
    w.uiHost()->automation().On(ui::Modal::Kind::kSheet, engine::CVNQPropertySheetSystem::kSheetId,
                                [&](ui::Driver& drv) {
                                  Ready(work, 0, *drv.dialog(),
                                        {P::kIdMusic, P::kIdEffects, P::kIdSpeed, P::kIdMusicVolume, ui::kIdOk,
                                         ui::kIdCancel});
                                });
    int32_t result = sheets->RunSettingsSheet(0);
    {
      std::ofstream out(work / "result_0");
      out << "result " << result << "\nmusic " << ctx.settings.m_musicOn << "\neffects " << ctx.settings.m_effectsOn
          << "\nspeed " << int(ctx.settings.m_messageSpeed) << "\nmusic_volume " << int(ctx.settings.m_musicVolume)
          << "\n";
    }

    // Stage 1: the save sheet over slots 0 to 2.
    for (int32_t slot = 0; slot < 3; ++slot) script->SaveToSlot(slot, -1);
    using Page = engine::CPPSaveLoadImg;
    w.uiHost()->automation().On(ui::Modal::Kind::kSheet, engine::CVNQPSData::kSheetId, [&](ui::Driver& drv) {
      Ready(work, 1, *drv.dialog(),
            {Page::kIdFirstSlot + 1, Page::kIdFirstSlot + 7, Page::kIdThumbnail, ui::kIdOk, ui::kIdCancel,
             ui::kIdApply});
    });
    result = sheets->RunLoadSaveSheet(true, false, 0);
    {
      std::ofstream out(work / "result_1");
      out << "result " << result << "\nslot7 " << script->IsSaveSlotUsed(7) << "\nslot3 "
          << script->IsSaveSlotUsed(3) << "\n";
    }
    app.ExitInstance();
    status = 0;
  }
  return status;
}
