// A game folder of its own, a headless platform and an application object
// for each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/engine_app.h"
#include "app/main_window.h"
#include "engine/engine_context.h"
#include "headless_app_fixture.h"
#include "platform/headless/headless_platform.h"

namespace engine::testing {

namespace fs = std::filesystem;

class AppFixture : public HeadlessAppFixture<CEngineApp> {
 protected:
  AppFixture() : HeadlessAppFixture("vn_app_", "KOLVEN.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    // The image archive the main window cannot start without (as a plain folder).
    fs::create_directories(folder_ / "GGD");
  }
  // Builds platform, context and application with the options set so far.
  CEngineApp& MakeApp(StartOptions start = {}) {
    NewPlatform(ProgramProfile::Kolven());
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_, start);
    return *app_;
  }
};

}  // namespace engine::testing
