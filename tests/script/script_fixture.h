// A game folder, a headless platform and an engine context for script tests;
// scenarios are written with the scenario writer into the folder's "ISF".
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "fixtures/headless_engine.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/temp_folder.h"
#include "script/script_context.h"

namespace engine::testing {

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AppState& a = ctx_->app;
    a.m_programFolder = folder_.path();
    for (std::string& f : a.m_dataFolders) f = ".\\";
    a.m_archiveNames = {"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "DATA"};
    a.m_startScenarioName = "START";
  }

  void WriteScenarios(const std::map<std::string, fixtures::Bytes>& scenarios) {
    ASSERT_TRUE(fixtures::WriteScenarioFolder(folder_.path(), scenarios));
  }
  // A context over the folder's scenarios.
  std::unique_ptr<CScriptContext> MakeContext() { return std::make_unique<CScriptContext>(); }

  // The texts (CP932) of the message boxes shown so far.
  std::vector<std::string> Boxes() const { return engine_.Boxes(); }

  fixtures::HeadlessEngine engine_;
  plat::HeadlessPlatform* platform_ = engine_.platform();
  EngineContext* ctx_ = engine_.context();
  fixtures::TempFolder folder_{"vn_script"};
};

}  // namespace engine::testing
