// MASTOV's application on a headless platform with MASTOV's profile, over a
// fixture game folder of its own ("timer" of fixtures/mastov_game_writer.h),
// its main window built from a factory of fakes (tests/app/fake_engine.h)
// unless a test asks for MASTOV's own objects.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../app/fake_engine.h"
#include "../../app/headless_app_fixture.h"
#include "branch2/app/engine_app.h"
#include "branch2/app/main_window.h"
#include "branch2/app/mastov_factory.h"
#include "branch2/script/script_context.h"
#include "engine/text_helpers.h"
#include "fixtures/mastov_game_writer.h"
#include "platform/headless/headless_platform.h"

namespace branch2::testing {

namespace fs = std::filesystem;
using engine::testing::EngineLog;
using engine::testing::FakeConfig;

// The mixer with MASTOV's CD line 2 besides lines 0 and 1.
class FakeMastovMixer : public engine::testing::FakeMixer {
 public:
  explicit FakeMastovMixer(EngineLog& log) : FakeMixer(log, true) {}
  bool HasLine(int32_t line) const override { return line >= 0 && line <= 2; }
  // Line n's saved level is 10 + n until it is set.
  uint8_t GetSavedVolume(int32_t line) const override { return static_cast<uint8_t>(10 + line); }
  bool SetSavedVolume(int32_t line, uint8_t v) override {
    Note("saved " + std::to_string(line) + " " + std::to_string(v));
    return true;
  }
};

// A CD-audio player that logs what the window asks of it.
class LoggingCdAudio final : public ICdAudioService {
 public:
  explicit LoggingCdAudio(EngineLog& log) : log_(log) {}
  void FadeStep(uint32_t) override { ++fade_steps; }
  void Pause() override { log_.Add("cd pause"); }
  void Resume() override { log_.Add("cd resume"); }
  bool IsDeviceOpen() const override { return false; }
  void CloseDevice() override { log_.Add("cd close"); }
  int fade_steps = 0;

 private:
  EngineLog& log_;
};

// The fakes where they stand for objects of later items; the real script
// context over the game folder unless `fake_script`.
class FakeMastovFactory : public MastovFactory {
 public:
  FakeMastovFactory(engine::EngineContext& ctx, EngineLog& log, const FakeConfig& cfg, bool fake_script)
      : MastovFactory(ctx), fakes_(log, cfg), log_(log), fake_script_(fake_script) {}
  std::unique_ptr<engine::IMoviePlayer> CreateMoviePlayer(plat::Window& w) override {
    return fakes_.CreateMoviePlayer(w);
  }
  std::unique_ptr<engine::IMixerVolume> CreateMixer() override { return std::make_unique<FakeMastovMixer>(log_); }
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override {
    return fakes_.CreateSoundSystem(host);
  }
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override { return fakes_.CreateLayerManager(); }
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override { return fakes_.CreateSaveFile(); }
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override {
    if (fake_script_) return fakes_.CreateScriptContext();
    auto s = std::make_unique<CScriptContext>();
    real_script = s.get();
    return s;
  }
  std::unique_ptr<engine::CCursorSet> CreateCursorSet(plat::Window& w, engine::IDataSet* data) override {
    return fakes_.CreateCursorSet(w, data);
  }
  std::unique_ptr<ICdAudioService> CreateCdAudioPlayer(int32_t drive, int32_t a, int32_t b) override {
    log_.Add("make cd " + std::to_string(drive) + " " + std::to_string(a) + " " + std::to_string(b));
    auto cd = std::make_unique<LoggingCdAudio>(log_);
    this->cd = cd.get();
    return cd;
  }

  engine::testing::FakeFactory fakes_;
  CScriptContext* real_script = nullptr;
  LoggingCdAudio* cd = nullptr;

 private:
  EngineLog& log_;
  bool fake_script_;
};

// A screen manager that opens nothing and counts what the window asks it
// to open.
class CountingScreens final : public engine::IScreenManager {
 public:
  bool Init() override { return true; }
  bool OpenBacklog() override {
    ++backlogs;
    return false;
  }
  bool OpenSystemMenu() override {
    ++menus;
    return false;
  }
  void PaintBackBuffer(plat::Window&, const plat::Rect*) override {}
  void CommitAll() override {}
  uint32_t JoystickButtons() override { return 0; }
  void SetScreenVariant(int32_t, int32_t) override {}
  void SetScreenString(int32_t, int32_t, const std::string&) override {}
  bool IsAnyScreenOpen() override { return false; }
  void RestoreTopScreenCursor() override {}
  void Step(uint32_t) override {}
  uint32_t backlogs = 0;
  uint32_t menus = 0;
};

// The idle calls' work, as the window is asked for it: "F@t" (frame
// update, its period count in frame_counts), "S@t" (layer step), "L@t"
// (slow update), with the frame timer's time t.
class RecordingWindow : public CMainWnd {
 public:
  using CMainWnd::CMainWnd;
  void FrameUpdate(uint32_t frames, uint32_t now) override {
    events.push_back("F@" + std::to_string(now));
    frame_counts.push_back(frames);
    CMainWnd::FrameUpdate(frames, now);
  }
  bool StepAnimation(uint32_t now) override {
    const bool stepped = CMainWnd::StepAnimation(now);
    if (stepped) events.push_back("S@" + std::to_string(now));
    return stepped;
  }
  void SlowTick(uint32_t now) override {
    events.push_back("L@" + std::to_string(now));
    CMainWnd::SlowTick(now);
  }
  // The window's screens become a CountingScreens (MASTOV's manager is
  // kept aside until the window goes, so nothing that was given it dangles).
  CountingScreens& CountScreens() {
    auto counting = std::make_unique<CountingScreens>();
    CountingScreens& c = *counting;
    kept_screens_.push_back(std::move(m_screens));
    m_screens = std::move(counting);
    m_screenManager = nullptr;
    return c;
  }
  std::vector<std::string> events;
  std::vector<uint32_t> frame_counts;

 private:
  std::vector<std::unique_ptr<engine::IScreenManager>> kept_screens_;
};

class TestMastovApp : public CEngineApp {
 public:
  TestMastovApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg, bool fake_script,
                engine::StartOptions start)
      : CEngineApp(ctx, std::move(folder), start), log_(log), cfg_(cfg), fake_script_(fake_script) {}
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override {
    auto f = std::make_unique<FakeMastovFactory>(ctx_, log_, cfg_, fake_script_);
    fakes = f.get();
    auto w = std::make_unique<RecordingWindow>(*this, std::move(f));
    window = w.get();
    return w;
  }
  FakeMastovFactory* fakes = nullptr;
  RecordingWindow* window = nullptr;

 private:
  EngineLog& log_;
  const FakeConfig& cfg_;
  bool fake_script_;
};

class MastovAppFixture : public engine::testing::HeadlessAppFixture<TestMastovApp> {
 protected:
  MastovAppFixture() : HeadlessAppFixture("vn_mastov_app_", "MASTOV.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteMastovGame("timer", folder_));
  }
  // Platform, context and application with the options set so far.
  TestMastovApp& MakeApp(engine::StartOptions start = {}) {
    DropApp();
    log_ = EngineLog{};
    NewPlatform(engine::ProgramProfile::Mastov());
    app_ = std::make_unique<TestMastovApp>(*ctx_, folder_, log_, cfg_, fake_script_, start);
    return *app_;
  }

  FakeConfig cfg_;
  bool fake_script_ = true;
  EngineLog log_;
};

}  // namespace branch2::testing
