// MASTOV's script context on a headless engine with MASTOV's profile, over a
// game folder whose "ISF" folder holds the scenarios, linked to the script
// stand-ins; the idle calls take the frame timer's time, as the idle step
// gives it.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "branch2/script/frame_timer.h"
#include "branch2/script/mastov_cipher.h"
#include "branch2/script/script_context.h"
#include "engine/text_helpers.h"
#include "fixtures/headless_engine.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/temp_folder.h"
#include "script/script_stand_ins.h"

namespace branch2::testing {

using engine::testing::StandIns;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

class MastovScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AppState& a = ctx_->app;
    a.m_programFolder = folder_.path();
    for (std::string& f : a.m_dataFolders) f = ".\\";
    timer_.Start();
  }

  // The scenario file of `w` (plain, or enciphered with MASTOV's tables).
  static Bytes Code(const ScenarioWriter& w, bool encipher = false) {
    fixtures::ScenarioOptions o;
    o.encipher = encipher;
    o.cipher = &MastovCipher();
    return w.Build(o);
  }
  void WriteScenarios(const std::map<std::string, Bytes>& scenarios) {
    ASSERT_TRUE(fixtures::WriteScenarioFolder(folder_.path(), scenarios));
  }
  // A context over the folder's scenarios whose START is `start`, linked to
  // the stand-ins.
  std::unique_ptr<CScriptContext> Start(const Bytes& start, std::map<std::string, Bytes> others = {}) {
    others["START"] = start;
    WriteScenarios(others);
    auto s = std::make_unique<CScriptContext>();
    s->Connect(stand_ins_.Links());
    return s;
  }
  std::unique_ptr<CScriptContext> Start(const ScenarioWriter& start, std::map<std::string, Bytes> others = {}) {
    return Start(Code(start), std::move(others));
  }

  // One idle call: the frame timer updated, the resumption with its time
  // and, when that lets the script go on, one step. The step's result (1
  // when none ran).
  uint32_t IdleCall(CScriptContext& s) {
    timer_.Update();
    if (!s.ResumeWait(timer_.Now())) return 1;
    return s.Step();
  }
  // The close requests op 0 posted since the last look.
  int TakeCloseRequests() {
    int n = 0;
    plat::Message m;
    while (platform_->queue().Take(m)) n += m.kind == plat::MsgKind::kClose ? 1 : 0;
    return n;
  }
  // Idle calls, `ms_per_call` apart, until the script reaches op 0 (its
  // close request) or stops: how many it took, -1 when neither came within
  // `limit`.
  int RunToEnd(CScriptContext& s, int limit = 1000, uint32_t ms_per_call = 1) {
    for (int i = 1; i <= limit; ++i) {
      const uint32_t r = IdleCall(s);
      if (r == 0 || TakeCloseRequests() > 0) return i;
      platform_->vclock().Advance(ms_per_call);
    }
    return -1;
  }

  std::vector<std::string> Boxes() const { return engine_.Boxes(); }

  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  plat::HeadlessPlatform* platform_ = engine_.platform();
  engine::EngineContext* ctx_ = engine_.context();
  fixtures::TempFolder folder_{"vn_mastov_script"};
  StandIns stand_ins_{engine::SaveLayout::Of(engine::ProgramProfile::Mastov())};
  CFrameTimer timer_{platform_->clock()};
};

}  // namespace branch2::testing
