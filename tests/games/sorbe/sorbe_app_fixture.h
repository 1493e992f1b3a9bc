// SORBE's application on a headless platform with SORBE's profile, over a
// fixture game folder of its own (fixtures/sorbe_game_writer.h), its main
// frame built from a factory of fakes (tests/app/fake_engine.h) unless a
// test asks for the real script context over the folder.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../app/fake_engine.h"
#include "../../app/headless_app_fixture.h"
#include "child_window_stand_ins.h"
#include "engine/text_helpers.h"
#include "fixtures/sorbe_game_writer.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/app/sorbe_factory.h"
#include "platform/headless/headless_platform.h"
#include "script/script_context.h"
#include "sound/cd_audio_player.h"

namespace sorbe::testing {

namespace fs = std::filesystem;
using engine::testing::EngineLog;
using engine::testing::FakeConfig;

// The fake script with the title scenario's start recorded.
class TitleScript : public engine::testing::FakeScript {
 public:
  using FakeScript::FakeScript;
  bool StartScenario(std::string_view name) override {
    started.emplace_back(name);
    return true;
  }
  std::vector<std::string> started;
};

// A sequencer that says whether it can play and plays nothing.
class CSilentSequencer final : public engine::IMidiPlayer {
 public:
  explicit CSilentSequencer(bool usable = true) : usable_(usable) {}
  bool IsPlaying() override { return false; }
  void Stop() override {}
  bool IsDeviceAvailable() const override { return usable_; }
  void ClearCurrentSong() override {}
  void SetPaused(uint8_t paused) override { paused_ = paused; }
  bool IsFading() override { return false; }
  uint8_t paused() const { return paused_; }

 private:
  bool usable_;
  uint8_t paused_ = 0;
};

// The fakes where they stand for objects of later items; the real script
// context over the game folder with `real_script`. "cd" in cfg.refuse makes
// no CD player.
class FakeSorbeFactory : public SorbeFactory {
 public:
  FakeSorbeFactory(engine::EngineContext& ctx, EngineLog& log, const FakeConfig& cfg, bool real_script)
      : SorbeFactory(ctx), fakes(log, cfg), log_(log), cfg_(cfg), real_script_(real_script) {}
  std::unique_ptr<engine::IMoviePlayer> CreateMoviePlayer(plat::Window& w) override {
    return fakes.CreateMoviePlayer(w);
  }
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override {
    if (cfg_.refuse == "midi") return nullptr;
    if (cfg_.real_midi) return SorbeFactory::CreateMidiPlayer();
    auto s = std::make_unique<CSilentSequencer>(cfg_.midi_device);
    sequencer = s.get();
    return s;
  }
  std::unique_ptr<engine::CCdAudioPlayer> MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) override {
    if (cfg_.refuse == "cd") return nullptr;
    log_.Add("make cd " + std::to_string(drive) + " " + std::to_string(first) + " " + std::to_string(last));
    return SorbeFactory::MakeCdAudioPlayer(drive, first, last);
  }
  std::unique_ptr<engine::IMixerVolume> CreateMixer() override {
    return cfg_.real_mixer ? SorbeFactory::CreateMixer() : fakes.CreateMixer();
  }
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override {
    return fakes.CreateSoundSystem(host);
  }
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override { return fakes.CreateLayerManager(); }
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override { return fakes.CreateImageArchive(); }
  std::unique_ptr<engine::IArchiveSet> CreateArchiveSet(engine::ArchiveKind kind) override {
    return fakes.CreateArchiveSet(kind);
  }
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override {
    if (real_script_) return SorbeFactory::CreateScriptContext();
    if (cfg_.refuse == "script") return nullptr;
    auto s = std::make_unique<TitleScript>(log_, cfg_.script_code_block);
    script = s.get();
    return s;
  }
  std::unique_ptr<engine::CCursorSet> CreateCursorSet(plat::Window& w, engine::IDataSet* data) override {
    return fakes.CreateCursorSet(w, data);
  }
  std::unique_ptr<engine::IPopupMenu> CreatePopupMenu() override {
    return cfg_.real_popup_menu ? SorbeFactory::CreatePopupMenu() : fakes.CreatePopupMenu();
  }
  // The frame's tests look at six stand-ins (the item popup's own tests
  // make the real one).
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override { return std::make_unique<CChildWindowStandIn>(); }
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t) override {
    return std::make_unique<CChildWindowStandIn>();
  }

  engine::testing::FakeFactory fakes;
  CSilentSequencer* sequencer = nullptr;
  TitleScript* script = nullptr;

 private:
  EngineLog& log_;
  const FakeConfig& cfg_;
  bool real_script_;
};

// The idle calls' work as the frame is asked for it: "F<n>@t" (frame step
// of n periods) and "L@t" (slow step).
class RecordingWindow : public CMainWnd {
 public:
  using CMainWnd::CMainWnd;
  void FrameTick(uint32_t frames, uint32_t now) override {
    events.push_back("F" + std::to_string(frames) + "@" + std::to_string(now));
    CMainWnd::FrameTick(frames, now);
  }
  void SlowTick(uint32_t now) override {
    events.push_back("L@" + std::to_string(now));
    CMainWnd::SlowTick(now);
  }
  std::vector<std::string> events;
};

class TestSorbeApp : public CEngineApp {
 public:
  TestSorbeApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg, bool real_script,
               engine::StartOptions start)
      : CEngineApp(ctx, std::move(folder), start,
                   [&log, &cfg, real_script](engine::EngineContext& c) {
                     return std::make_unique<FakeSorbeFactory>(c, log, cfg, real_script);
                   }) {}
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override {
    auto f = std::unique_ptr<FakeSorbeFactory>(static_cast<FakeSorbeFactory*>(make_factory_(ctx_).release()));
    fakes = f.get();
    auto w = std::make_unique<RecordingWindow>(*this, std::move(f));
    window = w.get();
    return w;
  }
  FakeSorbeFactory* fakes = nullptr;
  RecordingWindow* window = nullptr;
};

class SorbeAppFixture : public engine::testing::HeadlessAppFixture<TestSorbeApp> {
 protected:
  SorbeAppFixture() : HeadlessAppFixture("vn_sorbe_app_", "SORBE.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteSorbeGame(game_kind_, folder_));
  }
  TestSorbeApp& MakeApp(engine::StartOptions start = {}) {
    DropApp();
    log_ = EngineLog{};
    NewPlatform(engine::ProgramProfile::Sorbe());
    app_ = NewApp(start);
    return *app_;
  }
  // The application MakeApp starts (a test may give one of its own).
  virtual std::unique_ptr<TestSorbeApp> NewApp(engine::StartOptions start) {
    return std::make_unique<TestSorbeApp>(*ctx_, folder_, log_, cfg_, real_script_, start);
  }

  std::string game_kind_ = "timer";
  FakeConfig cfg_;
  bool real_script_ = false;
  EngineLog log_;
};

}  // namespace sorbe::testing
