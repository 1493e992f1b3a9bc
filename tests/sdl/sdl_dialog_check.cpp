// Runs KOLVEN's main window on the SDL backend and opens an engine dialog
// over it, first in window mode, then in full screen, so that
// xvfb_dialog_test.sh can use it with the real mouse and keyboard.
//   sdl_dialog_check GAMEFOLDER WORK
// Stage i: once the dialog is up, WORK/ready_i holds the window's id, the
// picture's origin on the screen and its scale (in 1/100), then one line per
// control "ID X Y" (the control's middle, picture pixels). When the dialog
// has ended WORK/result_i holds its result and what the controls hold.
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "tests/sdl/sdl_check.h"
#include "app/main_window.h"
#include "engine/engine_context.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

using sdl_check::PictureOnScreen;
using sdl_check::Spin;
using sdl_check::WindowXid;

enum : int32_t { kVoice = 201, kText = 202, kEffects = 210, kSpeed = 220, kName = 230 };

ui::DialogTemplate CheckTemplate() {
  ui::DialogTemplate t;
  t.id = 901;
  t.caption = plat::Utf8ToCp932("設定");
  t.font_face = plat::Utf8ToCp932("ＭＳ ゴシック");
  t.font_points = 8;
  t.cx = 200;
  t.cy = 110;
  t.controls = {
      ui::GroupBox(ui::kIdStatic, "Mode", 7, 4, 186, 26),
      ui::AutoRadioButton(kVoice, plat::Utf8ToCp932("音声"), 16, 15, 60, 10, ui::kGroup),
      ui::AutoRadioButton(kText, plat::Utf8ToCp932("テキスト"), 100, 15, 70, 10),
      ui::AutoCheckBox(kEffects, plat::Utf8ToCp932("効果音"), 16, 38, 60, 10, ui::kGroup),
      ui::TrackBar(kSpeed, 80, 35, 110, 19, ui::kAutoTicks),
      ui::LText(ui::kIdStatic, plat::Utf8ToCp932("名前"), 16, 64, 30, 8),
      ui::EditText(kName, 50, 62, 140, 12),
      ui::DefPushButton(ui::kIdOk, "OK", 86, 88, 50, 14),
      ui::PushButton(ui::kIdCancel, plat::Utf8ToCp932("キャンセル"), 142, 88, 50, 14),
  };
  return t;
}

class CheckDialog final : public ui::Dialog {
 public:
  CheckDialog() : Dialog(CheckTemplate()) {}
  bool OnInitDialog() override {
    CheckRadioButton(kVoice, kText, kVoice);
    TrackBar(kSpeed)->SetRange(0, 10);
    TrackBar(kSpeed)->SetPageSize(2);
    return true;
  }
  void OnHScroll(int32_t id, int32_t code, int32_t pos) override {
    scrolls += std::to_string(code) + ",";
  }
  std::string scrolls;
};

std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out.empty() ? "-" : out;
}

bool Stage(engine::CEngineApp& app, const fs::path& work, int i) {
  engine::CMainWnd& w = *app.mainWindow();
  Spin(app, 300);
  CheckDialog d;
  w.uiHost()->automation().On(ui::Modal::Kind::kDialog, 901, [&](ui::Driver&) {
    int x = 0, y = 0, s = 100;
    PictureOnScreen(x, y, s);
    std::ofstream ready(work / ("ready_" + std::to_string(i)));
    ready << WindowXid() << " " << x << " " << y << " " << s << "\n";
    for (int32_t id : std::vector<int32_t>{kVoice, kText, kEffects, kSpeed, kName, ui::kIdOk, ui::kIdCancel}) {
      plat::Rect r = d.GetControl(id)->ScreenRect();
      ready << id << " " << r.left + r.Width() / 2 << " " << r.top + r.Height() / 2 << "\n";
    }
    plat::Rect f = d.frame_rect();
    ready << "caption " << f.left + 40 << " " << f.top + 10 << "\n";
  });
  int32_t result = w.RunModalDialog(d);
  std::ofstream out(work / ("result_" + std::to_string(i)));
  out << "result " << result << "\n"
      << "text " << d.IsButtonChecked(kText) << "\n"
      << "effects " << d.IsButtonChecked(kEffects) << "\n"
      << "speed " << d.TrackBar(kSpeed)->pos() << "\n"
      << "name " << Hex(d.Edit(kName)->text()) << "\n"
      << "scrolls " << d.scrolls << "\n";
  return result != -1;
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
    bool ok = Stage(app, work, 0);
    app.mainWindow()->SetDisplayMode(1, 0);
    ok = ok && Stage(app, work, 1);
    app.ExitInstance();
    status = ok ? 0 : 1;
  }
  return status;
}
