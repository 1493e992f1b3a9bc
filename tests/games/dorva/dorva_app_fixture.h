// DORVA's real application and main window on a headless platform with
// DORVA's profile, over a fixture game folder of its own (fixtures/
// dorva_game_writer.h); or, for the start-up's questions and steps, the
// window over TRENK2's fakes (tests/games/trenk2/trenk2_app_fixture.h).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "../trenk2/trenk2_app_fixture.h"
#include "engine/engine_context.h"
#include "fixtures/dorva_game_writer.h"
#include "games/dorva/app/engine_app.h"
#include "games/dorva/app/main_window.h"
#include "games/dorva/script/script_context.h"
#include "platform/headless/headless_platform.h"
#include "platform/ui/automation.h"
#include "platform/ui/ui_host.h"

namespace dorva::testing {

namespace fs = std::filesystem;
using engine::testing::EngineLog;
using engine::testing::FakeConfig;

// DORVA's window over TRENK2's fakes.
class FakeDorvaApp final : public CEngineApp {
 public:
  FakeDorvaApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg)
      : CEngineApp(ctx, std::move(folder), {}, [&log, &cfg](engine::EngineContext& c) {
          return std::make_unique<trenk2::testing::FakeTrenk2Factory>(c, log, cfg, false);
        }) {}
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override {
    std::unique_ptr<trenk2::Trenk2Factory> f = make_factory_(ctx_);
    fakes = static_cast<trenk2::testing::FakeTrenk2Factory*>(f.get());
    auto w = std::make_unique<CMainWnd>(*this, std::move(f));
    window = w.get();
    return w;
  }
  trenk2::testing::FakeTrenk2Factory* fakes = nullptr;
  CMainWnd* window = nullptr;
};

class DorvaAppFixture : public engine::testing::HeadlessAppFixture<CEngineApp> {
 protected:
  DorvaAppFixture() : HeadlessAppFixture("vn_dorva_app_", "DORVA.SUF") {}
  void ResetApp() override {
    app_.reset();
    fake_app_.reset();
  }
  void NewPlatform() { HeadlessAppFixture::NewPlatform(engine::ProgramProfile::Dorva()); }
  // The real program on the fixture game `kind`, started and run until
  // `ready` holds (or about 20 s of its time).
  CMainWnd& StartReal(const std::string& kind, const std::function<bool()>& ready = nullptr) {
    return StartReal(kind, true, ready);
  }
  // `write` false: the folder holds the game already.
  CMainWnd& StartReal(const std::string& kind, bool write, const std::function<bool()>& ready) {
    if (write) EXPECT_TRUE(fixtures::WriteDorvaGame(kind, folder_));
    NewPlatform();
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    EXPECT_EQ(app_->InitInstance(), 1);
    if (ready) RunUntil(ready);
    return W();
  }
  // The window over the fakes on the "timer" game; false when the start refused it.
  bool StartFake() {
    EXPECT_TRUE(fixtures::WriteDorvaGame("timer", folder_));
    NewPlatform();
    log_ = EngineLog{};
    fake_app_ = std::make_unique<FakeDorvaApp>(*ctx_, folder_, log_, cfg_);
    return fake_app_->InitInstance() == 1;
  }
  CMainWnd& W() { return fake_app_ ? *fake_app_->window : *app_->dorvaWindow(); }
  CScriptContext* Script() {
    CMainWnd* w = app_ ? app_->dorvaWindow() : nullptr;
    return w ? w->dorvaScript() : nullptr;
  }
  plat::ui::Automation& Automation() { return W().uiHost()->automation(); }
  engine::CMainWndBase* MessageTarget() override { return W().HasWindow() ? &W() : nullptr; }
  void Click(uint32_t button, plat::Point p) { ClickOn(W(), button, p); }

  FakeConfig cfg_;
  EngineLog log_;
  std::unique_ptr<FakeDorvaApp> fake_app_;
};

}  // namespace dorva::testing
