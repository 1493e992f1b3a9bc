// PELIM's application object: DORVA's (the shared start-up and setup file
// with KOLVEN's data names, TRENK2's idle step) with SORBE's display-mode
// finder and PELIM's main window and objects.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "games/dorva/app/engine_app.h"
#include "games/pelim/app/pelim_factory.h"

namespace pelim {

class CMainWnd;

class CEngineApp : public dorva::CEngineApp {
 public:
  // PelimFactory unless a test gives another maker.
  CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder, engine::StartOptions options = {},
             FactoryMaker make_factory = nullptr);

  // The 640 x 480 mode of the depth, whatever its refresh rate (SORBE's).
  bool FindDisplayMode(int32_t depth) override { return FindFullScreenMode(depth, false); }
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override;
  // PELIM's main window (null while there is none).
  CMainWnd* pelimWindow();
};

}  // namespace pelim
