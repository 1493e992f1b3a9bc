// TRENK2's application object: KOLVEN's start-up, setup file (the fixed
// data names of the profile, "UserSetup", "BGMTYPE"), single instance,
// display check with its MIDI question and exit, with TRENK2's main window
// and its own idle step.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/engine_app.h"
#include "games/trenk2/app/trenk2_factory.h"

namespace trenk2 {

class CMainWnd;

class CEngineApp : public engine::CEngineApp {
 public:
  // Makes the program's objects (Trenk2Factory unless a test gives another).
  using FactoryMaker = std::function<std::unique_ptr<Trenk2Factory>(engine::EngineContext&)>;

  CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder, engine::StartOptions options = {},
             FactoryMaker make_factory = nullptr);
  // The maker a test gives, else one of the program's own factory `F` (the
  // later programs' application objects over this one start so).
  template <class F>
  static FactoryMaker MakerOr(FactoryMaker given) {
    if (given) return given;
    return [](engine::EngineContext& ctx) -> std::unique_ptr<Trenk2Factory> { return std::make_unique<F>(ctx); };
  }

  // 0 once the script has ended. While the program is inactive only the
  // tick bases keep their phase (no time counts as paused); otherwise the
  // shared cadences (17 ms frames, 50 ms slow steps) and, while the window
  // is shown and not minimised, one resumption and one instruction. 1.
  int32_t OnIdle(int32_t count) override;
  // The frame step and the window's step take turns 10 ms apart while a
  // frame animation plays and also while the scroll view runs.
  bool AlternatesIdleSteps(engine::CMainWndBase& w) override;
  std::unique_ptr<engine::EngineFactory> MakeProgramFactory() override;
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override;
  // TRENK2's main window (null while there is none).
  CMainWnd* trenk2Window();

 protected:
  // The tick bases keep their phase; no time counts as paused.
  void FollowInactiveTime(uint32_t now) override;
  std::unique_ptr<Trenk2Factory> NewFactory();
  FactoryMaker make_factory_;
};

}  // namespace trenk2
