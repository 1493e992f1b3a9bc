// A game folder of its own, a headless platform and an application object
// for each test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/engine_app.h"
#include "app/main_window.h"
#include "engine/engine_context.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"

namespace engine::testing {

namespace fs = std::filesystem;

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("vn_app_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Each test has its own single-instance namespace, so tests running side
    // by side with the same title do not see each other.
    fs::create_directories(folder_ / "instances");
    // The image archive the main window cannot start without (as a plain folder).
    fs::create_directories(folder_ / "GGD");
    ::setenv("VN_INSTANCE_DIR", (folder_ / "instances").c_str(), 1);
    options_.log_boxes = false;
  }
  void TearDown() override {
    app_.reset();
    ctx_.reset();
    platform_.reset();
    fs::remove_all(folder_);
  }

  void WriteSetup(const std::string& bytes) {
    std::ofstream(folder_ / "KOLVEN.SUF", std::ios::binary) << bytes;
  }
  std::string ReadSetup() {
    std::string s;
    plat::ReadWholeFile(folder_ / "KOLVEN.SUF", s);
    return s;
  }
  // Builds platform, context and application with the options set so far.
  CEngineApp& MakeApp(StartOptions start = {}) {
    app_.reset();
    ctx_.reset();
    platform_.reset();
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_, start);
    return *app_;
  }

  fs::path folder_;
  plat::HeadlessOptions options_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::unique_ptr<EngineContext> ctx_;
  std::unique_ptr<CEngineApp> app_;
};

}  // namespace engine::testing
