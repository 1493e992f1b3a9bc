// SORBE's application object: the shared start-up, setup file, single
// instance and exit with SORBE's profile (its fixed data names), its
// factory's sequencer as the MIDI probe, its display-mode finder and its own
// idle step.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/engine_app.h"
#include "games/sorbe/app/sorbe_factory.h"

namespace sorbe {

class CMainWnd;

class CEngineApp : public engine::CEngineApp {
 public:
  // Makes the program's objects (SorbeFactory unless a test gives another).
  using FactoryMaker = std::function<std::unique_ptr<SorbeFactory>(engine::EngineContext&)>;

  CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder, engine::StartOptions options = {},
             FactoryMaker make_factory = nullptr);

  // 0 once the script has ended. While the program is inactive the tick
  // bases keep their phase; while a child window is busy nothing runs;
  // otherwise the frame step for each whole 17 ms since the frame base, the
  // slow step on every call, and while the window is shown and not
  // minimised one resumption and one instruction. 1.
  int32_t OnIdle(int32_t count) override;
  // The 640 x 480 mode of the depth, whatever its refresh rate.
  bool FindDisplayMode(int32_t depth) override { return FindFullScreenMode(depth, false); }
  std::unique_ptr<engine::EngineFactory> MakeProgramFactory() override;
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override;
  // SORBE's main window (null while there is none).
  CMainWnd* mainWindow();

 protected:
  FactoryMaker make_factory_;
};

}  // namespace sorbe
