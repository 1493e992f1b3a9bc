// What every program's application tests stand on: a game folder of the
// test's own, the headless platform and engine context the application
// `App` runs on, and the steps the tests drive it with.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window_base.h"
#include "engine/engine_context.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"

namespace engine::testing {

template <class App>
class HeadlessAppFixture : public ::testing::Test {
 protected:
  // The folder's name starts with `prefix`; `setup_file` is the name of the
  // program's setup file in it.
  HeadlessAppFixture(std::string prefix, std::string setup_file)
      : prefix_(std::move(prefix)), setup_file_(std::move(setup_file)) {}

  // An empty folder named after the process and the test, and in it the
  // folder of the single-instance lock: each test has a namespace of its
  // own, so tests running side by side with the same title do not see
  // each other.
  void SetUp() override {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix_ + std::to_string(::getpid()) + "_" + t->test_suite_name() + "_" + t->name();
    for (char& c : name)
      if (c == '/') c = '_';
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "instances");
    ::setenv("VN_INSTANCE_DIR", (folder_ / "instances").c_str(), 1);
    options_.log_boxes = false;
  }
  void TearDown() override {
    DropApp();
    // The program may have made the game folder the current one.
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder_);
  }

  // The application goes (and any other the fixture holds: ResetApp), then
  // the context and the platform it ran on.
  virtual void ResetApp() { app_.reset(); }
  void DropApp() {
    ResetApp();
    ctx_.reset();
    platform_.reset();
  }
  // What went before gone, a new platform with the options set so far
  // (`prepare` may change it) and a context with `profile`.
  void NewPlatform(ProgramProfile profile, const std::function<void(plat::HeadlessPlatform&)>& prepare = nullptr) {
    DropApp();
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    if (prepare) prepare(*platform_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), std::move(profile));
  }

  // The window the waiting messages are handed to (none: they are dropped).
  virtual CMainWndBase* MessageTarget() { return app_ ? app_->mainWindowBase() : nullptr; }
  // Hands the waiting messages, but the quit, to the main window.
  void Pump() {
    plat::Message m;
    while (platform_->TakeMessage(m)) {
      CMainWndBase* w = MessageTarget();
      if (w && m.kind != plat::MsgKind::kQuit) w->HandleMessage(m);
    }
  }
  // Takes the waiting messages without handing them on.
  std::vector<plat::Message> Posted() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (platform_->TakeMessage(m)) out.push_back(m);
    return out;
  }
  // Idle calls until `done` holds, `turns` at the most or until the program
  // ends; whether it holds (a failure when not).
  bool RunUntil(const std::function<bool()>& done, int32_t turns = 4000) {
    for (int32_t i = 0; i < turns && !done(); ++i)
      if (!app_->RunOnce()) break;
    EXPECT_TRUE(done());
    return done();
  }
  // Idle calls until `done` holds: false when the program ends or `turns`
  // calls pass first.
  bool LoopUntil(const std::function<bool()>& done, int32_t turns = 200000) {
    for (int32_t i = 0; i < turns; ++i) {
      if (done()) return true;
      if (!app_->RunOnce()) return false;
    }
    return done();
  }
  // `n` idle calls, fewer when the program ends.
  void Turns(int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (!app_->RunOnce()) break;
  }
  // The texts of the message boxes shown so far.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const plat::BoxRecord& b : platform_->boxes()) out.push_back(b.text_cp932);
    return out;
  }
  // A press and release of `button` at `p` as window `w` gets them (a menu
  // the press opens runs inside).
  void ClickOn(CMainWndBase& w, uint32_t button, plat::Point p) {
    for (bool down : {true, false}) {
      platform_->input().SetSync(static_cast<uint8_t>(button), down);
      platform_->input().SetLive(static_cast<uint8_t>(button), down);
      plat::Message m{down ? plat::MsgKind::kButtonDown : plat::MsgKind::kButtonUp, button};
      m.x = p.x;
      m.y = p.y;
      w.HandleMessage(m);
    }
  }
  // The bytes of file `p` (none when it cannot be read).
  std::vector<uint8_t> File(const std::filesystem::path& p) const {
    std::vector<uint8_t> b;
    plat::ReadWholeFile(p, b);
    return b;
  }
  void WriteSetup(const std::string& bytes) { std::ofstream(folder_ / setup_file_, std::ios::binary) << bytes; }
  std::string ReadSetup() {
    std::string s;
    plat::ReadWholeFile(folder_ / setup_file_, s);
    return s;
  }

  std::filesystem::path folder_;
  plat::HeadlessOptions options_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::unique_ptr<EngineContext> ctx_;
  std::unique_ptr<App> app_;

 private:
  std::string prefix_, setup_file_;
};

}  // namespace engine::testing
