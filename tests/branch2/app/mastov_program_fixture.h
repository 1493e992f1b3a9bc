// MASTOV itself on the headless platform: its application, main window,
// script, layers, screens and sound system over a fixture game folder
// (fixtures/mastov_game_writer.h) with scenarios of the test's own,
// enciphered as MASTOV reads them. The test drives the loop one idle call at
// a time.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "branch2/app/engine_app.h"
#include "branch2/app/main_window.h"
#include "branch2/script/mastov_cipher.h"
#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "fixtures/mastov_game_writer.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/tools.h"
#include "platform/headless/headless_platform.h"

namespace branch2::testing {

// `ms` of a triangle at 22050 Hz, stereo, as Ogg Vorbis.
inline fixtures::Bytes Tone(uint32_t ms) {
  return fixtures::EncodeOgg(fixtures::TriangleSamples(22050 * ms / 1000, 2, 100, 8000), 2, 22050);
}

class MastovProgramFixture : public ::testing::Test {
 protected:
  using AppMaker = std::function<std::unique_ptr<CEngineApp>(engine::EngineContext&, const std::filesystem::path&)>;

  void TearDown() override {
    app_.reset();
    ctx_.reset();
    platform_.reset();
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder_);
  }

  // The fixture game `kind` in a folder of its own, and the folder its
  // instance lock goes in.
  bool WriteGame(const std::string& kind) {
    folder_ = fixtures::TestFolder();
    if (!fixtures::WriteMastovGame(kind, folder_)) return false;
    std::filesystem::create_directories(folder_ / "instances");
    ::setenv("VN_INSTANCE_DIR", (folder_ / "instances").c_str(), 1);
    options_.log_boxes = false;
    return true;
  }
  // The scenarios (by name) written enciphered over the game's, then the
  // program started on them with an application of `make` (MASTOV's own by
  // default). False when a step fails.
  bool StartProgram(const std::map<std::string, const fixtures::ScenarioWriter*>& scenarios,
                    const AppMaker& make = {}) {
    app_.reset();
    ctx_.reset();
    platform_.reset();
    fixtures::ScenarioOptions o;
    o.encipher = true;
    o.cipher = &MastovCipher();
    std::map<std::string, fixtures::Bytes> files;
    for (const auto& [name, w] : scenarios) files[name] = w->Build(o);
    if (!fixtures::WriteScenarioFolder(folder_, files)) return false;
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<engine::EngineContext>(platform_.get(), engine::ProgramProfile::Mastov());
    app_ = make ? make(*ctx_, folder_) : std::make_unique<CEngineApp>(*ctx_, folder_);
    return app_->InitInstance() == 1;
  }
  // Idle calls until `done` holds (false when the program ends or `turns` pass first).
  bool RunUntil(const std::function<bool()>& done, int turns = 400000) {
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      if (!app_->RunOnce()) return false;
    }
    return done();
  }
  CMainWnd* Window() { return app_ ? dynamic_cast<CMainWnd*>(app_->mainWindow()) : nullptr; }
  CScriptContext* Script() { return Window() ? dynamic_cast<CScriptContext*>(Window()->script()) : nullptr; }

  std::filesystem::path folder_;
  plat::HeadlessOptions options_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::unique_ptr<engine::EngineContext> ctx_;
  std::unique_ptr<CEngineApp> app_;
};

}  // namespace branch2::testing
