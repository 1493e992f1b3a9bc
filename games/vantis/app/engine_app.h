// VANTIS's application object: SORBE's (the shared start-up, setup file
// "VANTIS.SUF", single instance and exit, SORBE's idle step and display-mode
// finder) with VANTIS's profile (its fixed data names), its factory (whose
// KOLVEN sequencer is the start-up's MIDI probe) and its main frame.
#pragma once
#include <filesystem>
#include <memory>

#include "games/sorbe/app/engine_app.h"
#include "games/vantis/app/vantis_factory.h"

namespace vantis {

class CMainWnd;

class CEngineApp : public sorbe::CEngineApp {
 public:
  // VantisFactory unless a test gives another maker.
  CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder, engine::StartOptions options = {},
             FactoryMaker make_factory = nullptr);

  std::unique_ptr<engine::EngineFactory> MakeProgramFactory() override;
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override;
  // VANTIS's main frame (null while there is none).
  CMainWnd* vantisWindow();
};

}  // namespace vantis
