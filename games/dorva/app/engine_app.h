// DORVA's application object: TRENK2's (KOLVEN's start-up and setup file
// with the profile's fixed data names, its idle step) with DORVA's main
// window and objects.
#pragma once
#include <filesystem>
#include <memory>

#include "games/dorva/app/dorva_factory.h"
#include "games/trenk2/app/engine_app.h"

namespace dorva {

class CMainWnd;

class CEngineApp : public trenk2::CEngineApp {
 public:
  // DorvaFactory unless a test gives another maker.
  CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder, engine::StartOptions options = {},
             FactoryMaker make_factory = nullptr);

  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override;
  // DORVA's main window (null while there is none).
  CMainWnd* dorvaWindow();
};

}  // namespace dorva
