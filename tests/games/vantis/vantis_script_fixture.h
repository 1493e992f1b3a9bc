// VANTIS's script context on SORBE's frame (the frame VANTIS's own builds
// on), with VANTIS's profile over a fixture game folder: the scenarios in
// "ISF", the setup file "VANTIS.SUF", the save file "VANTIS.SAV". The
// window anchors are made over the frame's six child windows.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../sorbe/sorbe_app_fixture.h"
#include "fixtures/scenario_writer.h"
#include "games/vantis/script/script_context.h"
#include "games/vantis/script/window_anchors.h"

namespace vantis::testing {

namespace fs = std::filesystem;
using fixtures::Operands;
using fixtures::ScenarioWriter;
using sorbe::testing::CChildWindowStandIn;

// A sequencer whose fade the test switches.
class CFadingSequencer final : public engine::IMidiPlayer {
 public:
  bool IsPlaying() override { return false; }
  void Stop() override {}
  bool IsDeviceAvailable() const override { return true; }
  void ClearCurrentSong() override {}
  void SetPaused(uint8_t) override {}
  bool IsFading() override { return fading; }
  bool fading = false;
};

class VantisFactory : public sorbe::testing::FakeSorbeFactory {
 public:
  VantisFactory(engine::EngineContext& ctx, engine::testing::EngineLog& log, const engine::testing::FakeConfig& cfg,
                bool fading_sequencer, bool real_layers)
      : FakeSorbeFactory(ctx, log, cfg, true), fading_sequencer_(fading_sequencer), real_layers_(real_layers) {}
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override { return std::make_unique<CScriptContext>(); }
  // The real archive sets over the game folder's data folders.
  std::unique_ptr<engine::IArchiveSet> CreateArchiveSet(engine::ArchiveKind kind) override {
    return SorbeFactory::CreateArchiveSet(kind);
  }
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override {
    return real_layers_ ? SorbeFactory::CreateLayerManager() : FakeSorbeFactory::CreateLayerManager();
  }
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override {
    if (!fading_sequencer_) return FakeSorbeFactory::CreateMidiPlayer();
    auto s = std::make_unique<CFadingSequencer>();
    fading = s.get();
    return s;
  }
  CFadingSequencer* fading = nullptr;

 private:
  bool fading_sequencer_;
  bool real_layers_;
};

// SORBE's test application with VANTIS's factory.
class TestVantisApp : public sorbe::testing::TestSorbeApp {
 public:
  TestVantisApp(engine::EngineContext& ctx, fs::path folder, engine::testing::EngineLog& log,
                const engine::testing::FakeConfig& cfg, bool fading, bool real_layers)
      : TestSorbeApp(ctx, std::move(folder), log, cfg, true, engine::StartOptions{}) {
    make_factory_ = [&log, &cfg, fading, real_layers](engine::EngineContext& c) {
      return std::make_unique<VantisFactory>(c, log, cfg, fading, real_layers);
    };
  }
};

class VantisScriptTest : public sorbe::testing::SorbeAppFixture {
 protected:
  static constexpr uint8_t kOpSetVariable = 65, kOpStartTimer = 241, kOpWaitTimer = 242;
  // The variable the scenarios set once they are done (VANTIS has 256).
  static constexpr uint16_t kDoneVariable = 255;

  void SetUp() override {
    SorbeAppFixture::SetUp();
    for (const char* f : {"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "DATA"}) fs::create_directories(folder_ / f);
  }
  void TearDown() override {
    anchors_.reset();
    SorbeAppFixture::TearDown();
  }
  static ScenarioWriter& Finish(ScenarioWriter& w) {
    w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
    return w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
  }
  void WriteScenario(const std::string& name, const ScenarioWriter& w, const fixtures::ScenarioOptions& o = {}) {
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "ISF" / (name + ".ISF"), w.Build(o)));
  }
  // A new application with VANTIS's profile and context, started.
  CScriptContext& Start() {
    if (app_) app_->ExitInstance();
    anchors_.reset();
    DropApp();
    log_ = engine::testing::EngineLog{};
    // Each run starts from the fixture's own setup file, not the one the
    // run before wrote back.
    std::ofstream(folder_ / "VANTIS.SUF", std::ios::binary) << fixtures::SorbeSetupText("vantis");
    NewPlatform(engine::ProgramProfile::Vantis());
    app_ = NewVantisApp();
    EXPECT_EQ(app_->InitInstance(), 1);
    CScriptContext& s = Script();
    anchors_ = std::make_unique<CWindowAnchors>([this](int32_t i) { return app_->window->child(i); });
    s.m_anchors = anchors_.get();
    return s;
  }
  // The application Start makes (a test may give one of its own).
  virtual std::unique_ptr<sorbe::testing::TestSorbeApp> NewVantisApp() {
    return std::make_unique<TestVantisApp>(*ctx_, folder_, log_, cfg_, fading_sequencer_, real_layers_);
  }
  // START run up to its last wait; `before` runs once the frame is made.
  CScriptContext& Run(const ScenarioWriter& start, const std::function<void(CScriptContext&)>& before = {},
                      int calls = 400) {
    WriteScenario("START", start);
    CScriptContext& s = Start();
    if (before) before(s);
    IdleUntil([&s] { return s.m_variables->Get(kDoneVariable) == 1; }, calls);
    return s;
  }
  CScriptContext& Script() {
    auto* s = dynamic_cast<CScriptContext*>(app_->window->script());
    EXPECT_NE(s, nullptr);
    return *s;
  }
  bool IdleUntil(const std::function<bool()>& done, int calls = 400, uint32_t ms = 17) {
    for (int i = 0; i < calls; ++i) {
      if (done()) return true;
      app_->OnIdle(0);
      platform_->clock().Sleep(ms);
    }
    return done();
  }
  CChildWindowStandIn& Child(int32_t i) { return *static_cast<CChildWindowStandIn*>(app_->window->child(i)); }
  VantisFactory& Factory() { return *static_cast<VantisFactory*>(app_->fakes); }

  bool fading_sequencer_ = false;
  bool real_layers_ = false;
  std::unique_ptr<CWindowAnchors> anchors_;
};

}  // namespace vantis::testing
