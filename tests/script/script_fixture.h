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
#include "script_stand_ins.h"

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

  // A context over the folder's scenarios whose START is `start`, with the
  // stand-ins linked.
  std::unique_ptr<CScriptContext> Start(const fixtures::Bytes& start,
                                        std::map<std::string, fixtures::Bytes> others = {}) {
    others["START"] = start;
    WriteScenarios(others);
    auto s = MakeContext();
    s->Connect(stand_ins_.Links());
    return s;
  }
  // One idle call at the clock's time: the resumption and, when it lets the
  // script go on, one step. The step's result (1 when none ran).
  uint32_t IdleCall(IScriptIdle& s) {
    if (!s.ResumeWait(platform_->clock().Now())) return 1;
    return s.Step();
  }
  // Idle calls until the script ends (at most `limit`): how many it took, or
  // -1 when it did not end.
  int RunToEnd(IScriptIdle& s, int limit = 1000, uint32_t ms_per_call = 1) {
    for (int i = 1; i <= limit; ++i) {
      if (IdleCall(s) == 0) return i;
      platform_->vclock().Advance(ms_per_call);
    }
    return -1;
  }

  // The texts (CP932) of the message boxes shown so far.
  std::vector<std::string> Boxes() const { return engine_.Boxes(); }

  fixtures::HeadlessEngine engine_;
  plat::HeadlessPlatform* platform_ = engine_.platform();
  EngineContext* ctx_ = engine_.context();
  fixtures::TempFolder folder_{"vn_script"};
  StandIns stand_ins_;
};

}  // namespace engine::testing
