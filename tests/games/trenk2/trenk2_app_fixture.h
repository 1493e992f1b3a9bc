// TRENK2's application on a headless platform with TRENK2's profile, over a
// fixture game folder of its own (fixtures/trenk2_game_writer.h), its main
// window built from a factory of fakes (tests/app/fake_engine.h) except for
// the CD player and, when a test asks, the real archive sets.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../app/fake_engine.h"
#include "../../app/headless_app_fixture.h"
#include "fixtures/trenk2_game_writer.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/app/trenk2_factory.h"
#include "platform/headless/headless_platform.h"

namespace trenk2::testing {

namespace fs = std::filesystem;
using engine::testing::EngineLog;
using engine::testing::FakeConfig;

// The fake script with the skips and auto mode it is told of.
class SkipScript : public engine::testing::FakeScript {
 public:
  using FakeScript::FakeScript;
  // The flag is stored in the fake's ctrl_skip, which IsSkipping reads back whatever its argument,
  // so a test can also set the field directly.
  void SetCtrlHeldSkip(uint8_t on) override { ctrl_skip = on; }
  bool IsSkipping(bool) const override { return ctrl_skip != 0; }
  void SetAutoMode(uint8_t on) override { auto_mode = on; }
  bool IsAutoMode() const override { return auto_mode != 0; }
  // Names are only collected, in call order; nothing jumps, and a repeated name is kept twice.
  void SetPendingJump(std::string_view name) override { jumps.emplace_back(name); }
  void CancelWait() override { ++cancels; }
  // Success is reported for any name, so the caller goes on as if the scenario had been found.
  bool StartScenario(std::string_view name) override {
    started.emplace_back(name);
    return true;
  }
  uint8_t auto_mode = 0;
  int32_t cancels = 0;
  std::vector<std::string> jumps, started;
};

// Fake layers whose scroll view may run; its steps are recorded.
class ScrollLayers : public engine::testing::FakeLayers {
 public:
  using FakeLayers::FakeLayers;
  // One flag drives the whole fake view: while scrolling is false the view is not set up, no mode
  // is active and no step is recorded.
  bool IsScrollViewSetUp() override { return scrolling; }
  // Mode 1 is the one mode reported, and just while scrolling is set; IsMode(0) is false even when
  // nothing scrolls.
  bool IsMode(uint8_t mode) override { return scrolling && mode == 1; }
  void UpdateScrollAndShake(uint32_t now) override {
    if (scrolling) scroll_steps.push_back(now);
  }
  // The releases and keys the message windows were given.
  void MessageWindowsLButtonUp(uint32_t, int32_t x, int32_t y) override { releases.push_back(plat::Point{x, y}); }
  void MessageWindowsKeyDown(uint32_t vk) override { keys.push_back(vk); }
  void OnScrollClick() override { ++scroll_clicks; }
  void CloseAllMessageWindows() override { ++windows_closed; }
  void EndAllChoices() override { ++choices_ended; }
  int scroll_clicks = 0;
  int windows_closed = 0, choices_ended = 0;
  bool scrolling = false;
  std::vector<uint32_t> scroll_steps;
  std::vector<plat::Point> releases;
  std::vector<uint32_t> keys;
};

// A mixer with lines 0, 1 and 2 and their levels.
class LevelMixer : public engine::testing::FakeMixer {
 public:
  using FakeMixer::FakeMixer;
  bool HasLine(int32_t line) const override { return line >= 0 && line <= 2; }
  // The line number is used as the array index, so it must be one HasLine accepts, 0 to 2. The
  // level is noted before the base fake gets the call.
  bool SetVolume(int32_t line, uint8_t v) override {
    levels[static_cast<size_t>(line)] = v;
    return FakeMixer::SetVolume(line, v);
  }
  bool RestoreLine(int32_t line, uint8_t v) override {
    levels[static_cast<size_t>(line)] = saved[static_cast<size_t>(line)];
    return FakeMixer::RestoreLine(line, v);
  }
  // A level passed in is 0 to 255, so -1 marks a line that was never set or restored.
  std::array<int32_t, 3> levels{-1, -1, -1};
  std::array<int32_t, 3> saved{11, 22, 33};
};

// TRENK2's own sound system in place of the fake one, its music files
// from `music` (null: the window's).
struct RealSound {
  bool on = false;
  // Not owned; a host given here must live as long as the sound system that is built on it.
  engine::ISoundHost* music = nullptr;
};

class FakeTrenk2Factory : public Trenk2Factory {
 public:
  // The log and the config are kept by reference, so they must outlive the factory, and a refusal
  // set in the config after construction still counts. real_archives and real_sound are copies and
  // stay as they were.
  FakeTrenk2Factory(engine::EngineContext& ctx, EngineLog& log, const FakeConfig& cfg, bool real_archives,
                    RealSound real_sound = {})
      : Trenk2Factory(ctx), fakes(log, cfg), log_(log), cfg_(cfg), real_archives_(real_archives),
        real_sound_(real_sound) {}
  std::unique_ptr<engine::IMoviePlayer> CreateMoviePlayer(plat::Window& w) override {
    return fakes.CreateMoviePlayer(w);
  }
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override { return fakes.CreateMidiPlayer(); }
  // The player is TRENK2's own, so the factory writes the "make cd" line itself. A refusal returns
  // null and logs "refuse cd" instead.
  std::unique_ptr<engine::CCdAudioPlayer> MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) override {
    if (cfg_.refuse == "cd") {
      log_.Add("refuse cd");
      return nullptr;
    }
    log_.Add("make cd " + std::to_string(drive) + " " + std::to_string(first) + " " + std::to_string(last));
    return Trenk2Factory::MakeCdAudioPlayer(drive, first, last);
  }
  // The window gets the ownership and mixer is a borrowed pointer, valid only while that mixer
  // lives. On a refusal it keeps its earlier value, null at first.
  std::unique_ptr<engine::IMixerVolume> CreateMixer() override {
    if (cfg_.refuse == "mixer") return nullptr;
    auto m = std::make_unique<LevelMixer>(log_, true);
    mixer = m.get();
    return m;
  }
  // A host given by the test takes the place of the window's for TRENK2's own system; the fake
  // system is always given the window's host.
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override {
    if (real_sound_.on) return Trenk2Factory::CreateSoundSystem(real_sound_.music ? real_sound_.music : host);
    return fakes.CreateSoundSystem(host);
  }
  // TRENK2's own layer manager and message windows in place of the fakes.
  static inline bool real_layers = false;
  // real_layers is tested first, so refusing "layers" works only with the fakes, and with the real
  // manager the layers pointer is not set. The switch is static: it holds for later factories too
  // until a test sets it back.
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override {
    if (real_layers) return Trenk2Factory::CreateLayerManager();
    if (cfg_.refuse == "layers") return nullptr;
    auto l = std::make_unique<ScrollLayers>(log_, cfg_.layers_init);
    layers = l.get();
    return l;
  }
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override {
    return real_archives_ ? Trenk2Factory::CreateImageArchive() : fakes.CreateImageArchive();
  }
  std::unique_ptr<engine::IArchiveSet> CreateArchiveSet(engine::ArchiveKind kind) override {
    return real_archives_ ? Trenk2Factory::CreateArchiveSet(kind) : fakes.CreateArchiveSet(kind);
  }
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override { return fakes.CreateSaveFile(); }
  // The fake is built over the code block from the config, and script is borrowed from the object
  // handed out, as with the mixer.
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override {
    if (cfg_.refuse == "script") return nullptr;
    auto s = std::make_unique<SkipScript>(log_, cfg_.script_code_block);
    script = s.get();
    return s;
  }
  std::unique_ptr<engine::CCursorSet> CreateCursorSet(plat::Window& w, engine::IDataSet* data) override {
    return fakes.CreateCursorSet(w, data);
  }
  std::unique_ptr<engine::IPopupMenu> CreatePopupMenu() override { return fakes.CreatePopupMenu(); }
  std::unique_ptr<engine::IScreenImageExport> CreateScreenImageExport() override {
    return fakes.CreateScreenImageExport();
  }
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override { return fakes.CreateItemPopup(); }
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override { return fakes.CreateTextPopup(n); }
  std::unique_ptr<engine::IPopupWindow> CreateLogWindow() override { return fakes.CreateLogWindow(); }

  // This member is declared before log_ and cfg_ and so is built before them; the constructor
  // therefore passes it its own parameters and not those members.
  engine::testing::FakeFactory fakes;
  LevelMixer* mixer = nullptr;
  ScrollLayers* layers = nullptr;
  SkipScript* script = nullptr;

 private:
  EngineLog& log_;
  const FakeConfig& cfg_;
  bool real_archives_;
  RealSound real_sound_;
};

// The idle calls' work as the window is asked for it: "F@t" (frame step),
// "L@t" (slow step) and "A@t" (the window's alternating step).
class RecordingWindow : public CMainWnd {
 public:
  using CMainWnd::CMainWnd;
  // The event is noted before the base call, so anything recorded during the step comes after its
  // "F@" entry. A step at time 120 gives "F@120".
  void FrameTick(uint32_t now) override {
    events.push_back("F@" + std::to_string(now));
    CMainWnd::FrameTick(now);
  }
  void SlowTick(uint32_t now) override {
    events.push_back("L@" + std::to_string(now));
    CMainWnd::SlowTick(now);
  }
  // The base is called first, because only a step that really happened is recorded; a call that
  // returns false leaves no event.
  bool StepAnimation(uint32_t now) override {
    const bool stepped = CMainWnd::StepAnimation(now);
    if (stepped) events.push_back("A@" + std::to_string(now));
    return stepped;
  }
  using CMainWnd::archives;
  std::vector<std::string> events;
};

class TestTrenk2App : public CEngineApp {
 public:
  // The closure holds log and cfg by reference and the two real_ settings by value, so later
  // changes to the fixture's config reach the factory while changes to real_sound_ do not.
  TestTrenk2App(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg,
                bool real_archives, engine::StartOptions start, RealSound real_sound = {})
      : CEngineApp(ctx, std::move(folder), start, [&log, &cfg, real_archives, real_sound](engine::EngineContext& c) {
          return std::make_unique<FakeTrenk2Factory>(c, log, cfg, real_archives, real_sound);
        }) {}
  // The cast down is valid because the closure given to the constructor makes a FakeTrenk2Factory.
  // Both raw pointers are taken before ownership moves on: fakes before the factory goes to the
  // window, window before the window goes to the caller. Until this has run they are null.
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override {
    auto f = std::unique_ptr<FakeTrenk2Factory>(static_cast<FakeTrenk2Factory*>(make_factory_(ctx_).release()));
    fakes = f.get();
    auto w = std::make_unique<RecordingWindow>(*this, std::move(f));
    window = w.get();
    return w;
  }
  FakeTrenk2Factory* fakes = nullptr;
  RecordingWindow* window = nullptr;
};

class Trenk2AppFixture : public engine::testing::HeadlessAppFixture<TestTrenk2App> {
 protected:
  Trenk2AppFixture() : HeadlessAppFixture("vn_trenk2_app_", "TRENK2.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteTrenk2Game("timer", folder_));
  }
  // The old app is dropped first, while the log, platform and context it refers to are still
  // there. Then the log is emptied, so lines from the old app's end are not counted with the new
  // one's. Settings such as cfg_ and real_sound_ are read here and must be set before the call.
  TestTrenk2App& MakeApp(engine::StartOptions start = {}) {
    DropApp();
    log_ = EngineLog{};
    NewPlatform(MakeProfile("trenk2"));
    app_ = std::make_unique<TestTrenk2App>(*ctx_, folder_, log_, cfg_, real_archives_, start, real_sound_);
    return *app_;
  }
  // EXPECT is used because gtest's ASSERT macros need a function that returns void. Tests that
  // look at a failed or questioned start call MakeApp and InitInstance themselves.
  RecordingWindow& Start() {
    TestTrenk2App& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    return *app.window;
  }
  // The key held (or let go) as of the last message taken; the window is
  // not told.
  void Hold(uint8_t vk, bool on) {
    platform_->queue().Post(plat::Message{on ? plat::MsgKind::kKeyDown : plat::MsgKind::kKeyUp, vk});
    Posted();
  }
  // Every object the fakes made has gone again.
  void ExpectAllDeleted() {
    // Each "make X" adds one for X and each "delete X" takes one away, so a leak leaves a positive
    // count and a double delete a negative one. "make cd" lines are left out, since the factory
    // writes them for the real player and not for a fake.
    std::map<std::string, int> alive;
    for (const std::string& l : log_.lines) {
      if (l.rfind("make ", 0) == 0 && l.rfind("make cd", 0) != 0) alive[l.substr(5)]++;
      if (l.rfind("delete ", 0) == 0) alive[l.substr(7)]--;
    }
    for (const auto& [name, n] : alive) EXPECT_EQ(n, 0) << name;
  }

  FakeConfig cfg_;
  bool real_archives_ = false;
  RealSound real_sound_;
  EngineLog log_;
};

}  // namespace trenk2::testing
