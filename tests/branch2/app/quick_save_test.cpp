// MASTOV's quick save and quick load on the headless platform with the real
// application, script, save file and sound system: the quick slots filled
// in turn and the oldest replaced, the newest loaded, the conditions, the
// confirmation's answers and the thumbnail strip the screens show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/fake_engine.h"
#include "branch2/app/engine_app.h"
#include "branch2/app/main_window.h"
#include "branch2/script/mastov_cipher.h"
#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "engine/script_host.h"
#include "fixtures/mastov_game_writer.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/system_screen_art.h"
#include "fixtures/tools.h"
#include "platform/headless/headless_platform.h"
#include "storage/save_file.h"
#include "mastov_program_fixture.h"

namespace branch2::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpTimedWait = 241;
constexpr int32_t kEndWait = 1000000;
constexpr uint32_t kVkF3 = 0x72, kVkF4 = 0x73;

// The screens' sound side as the system sounds reach it (MASTOV's window
// gives it with its screens): the names played.
class RecordingPanelSound : public engine::IPanelSound {
 public:
  bool IsEffectMuted() override { return false; }
  bool SoundFileExists(engine::SoundArchive, std::string_view) override { return true; }
  int32_t LoadSoundFile(engine::SoundArchive, std::string_view name, int32_t channel) override {
    played.push_back(std::string(name) + "@" + std::to_string(channel));
    return 1;
  }
  void SetChannelVolume(int32_t, uint8_t) override {}
  void PlayChannel(int32_t) override {}
  void ReleaseChannel(int32_t) override {}
  std::vector<std::string> played;
};

// MASTOV's window whose movie player a test may replace.
class MovieWindow : public CMainWnd {
 public:
  using CMainWnd::CMainWnd;
  std::unique_ptr<engine::IMoviePlayer> SwapMovie(std::unique_ptr<engine::IMoviePlayer> m) {
    std::swap(m, m_movie);
    return m;
  }
  // Screens of the test's own in place of MASTOV's manager, which goes with
  // its strip.
  template <class T>
  T* SetScreens(std::unique_ptr<T> screens) {
    T* raw = screens.get();
    m_screenManager = dynamic_cast<CScreenManager*>(raw);
    m_screens = std::move(screens);
    return raw;
  }
  CScreenManager* Manager() const { return m_screenManager; }
};

class MovieApp : public CEngineApp {
 public:
  using CEngineApp::CEngineApp;
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override { return std::make_unique<MovieWindow>(*this); }
};

class MastovQuickSave : public MastovProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteGame("timer"));
    const fixtures::Bytes tone = fixtures::EncodeOgg(fixtures::TriangleSamples(22050 * 5, 2, 100, 8000), 2, 22050);
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"SE001.OGG", tone}}));
  }
  void TearDown() override {
    if (ctx_) ctx_->windows.sound = nullptr;
    MastovProgramFixture::TearDown();
  }
  // START runs `first`, sets variable 5 to 1 and waits long; LOAD copies
  // variable 5 into 6 and waits long.
  bool Start(ScenarioWriter start = {}) {
    ScenarioWriter load;
    start.Op(65, Operands().U16(5).Val(1)).Op(kOpTimedWait, Operands().Val(kEndWait)).Op(0);
    load.Op(65, Operands().U16(6).Var(5)).Op(kOpTimedWait, Operands().Val(kEndWait)).Op(0);
    const AppMaker movie_app = [](engine::EngineContext& ctx, const fs::path& folder) {
      return std::make_unique<MovieApp>(ctx, folder);
    };
    if (!StartProgram({{"START", &start}, {"LOAD", &load}}, movie_app)) return false;
    ctx_->windows.sound = &sound_;
    return RunUntil([&] { return Script() && Script()->m_state == kStateTimed; }, 100000);
  }
  engine::CSaveFile& Save() { return *dynamic_cast<engine::CSaveFile*>(Window()->saveFile()); }
  void AllowQuick() {
    Window()->SetMenuEnable(engine::kMenuEnableSave, true);
    Window()->SetMenuEnable(engine::kMenuEnableLoad, true);
  }
  bool SystemSoundLoaded() { return !sound_.played.empty() && sound_.played.back() == "SE001@35"; }
  RecordingPanelSound sound_;
  engine::testing::EngineLog log_;
};

TEST_F(MastovQuickSave, TheEleventhQuickSaveReplacesTheOldestAndQuickLoadTakesTheNewest) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Window()->FindQuickSlot(false), -1);
  EXPECT_FALSE(Window()->QuickLoad()) << "no quick slot used";
  EXPECT_FALSE(SystemSoundLoaded()) << "and no sound either";
  EXPECT_EQ(Window()->FindQuickSlot(true), 50);
  std::vector<uint32_t> offsets;
  for (int i = 0; i < 10; ++i) {
    AllowQuick();
    Window()->OnKeyUp(kVkF3, 0, 0);
    ASSERT_EQ(Window()->m_quickSaves, static_cast<uint32_t>(i + 1));
    offsets.push_back(Save().EntryOffset(static_cast<uint32_t>(50 + i)));
    EXPECT_NE(offsets.back(), 0u) << 50 + i;
  }
  EXPECT_EQ(sound_.played.size(), 10u);
  EXPECT_TRUE(SystemSoundLoaded()) << "SE001 played";
  EXPECT_EQ(Script()->FindNewestSlot(), -1) << "never a quick slot";
  EXPECT_EQ(Window()->FindQuickSlot(false), 59);
  EXPECT_EQ(Window()->FindQuickSlot(true), 50) << "the oldest";
  Script()->m_variables->Set(5, 2);
  AllowQuick();
  ASSERT_TRUE(Window()->QuickSave());
  EXPECT_EQ(Save().EntryOffset(50), offsets[0]) << "slot 50 written again in its room";
  EXPECT_EQ(Window()->FindQuickSlot(false), 50) << "now the newest";
  EXPECT_EQ(Window()->FindQuickSlot(true), 51);

  Script()->m_variables->Set(5, 9);
  AllowQuick();
  Window()->OnKeyUp(kVkF4, 0, 0);
  ASSERT_EQ(Window()->m_quickLoads, 1u);
  EXPECT_EQ(std::string(Script()->m_scenarioName), "LOAD");
  EXPECT_EQ(Script()->m_variables->Get(5), 2);
  EXPECT_FALSE(Window()->m_menuEnables[engine::kMenuEnableSave]) << "quick save and load disallowed";
  EXPECT_FALSE(Window()->m_menuEnables[engine::kMenuEnableLoad]);
  // This game has no confirmation pictures: each question that cannot be
  // shown is reported by its picture's name, and the action goes on at once.
  for (const plat::BoxRecord& box : platform_->boxes())
    EXPECT_NE(box.text_cp932.find(engine::Sjis("の読み込みに失敗しました。")), std::string::npos);
}

// Straight after the start the backlog keys and both quick permissions are
// on: op 58 query 15 with value 1 jumps, F3's quick save and F4's quick
// load run.
TEST_F(MastovQuickSave, TheBacklogKeysAndTheQuickPermissionsAreOnFromTheStart) {
  constexpr uint16_t kWay = 7;
  ScenarioWriter start;
  const int jumped = start.NewLabel(), on = start.NewLabel();
  start.Op(58, Operands().U8(15).U8(1).Label(jumped));
  start.Op(65, Operands().U16(kWay).Val(1)).Op(4, Operands().Label(on));
  start.Bind(jumped).Op(65, Operands().U16(kWay).Val(2));
  start.Bind(on);
  ASSERT_TRUE(Start(start));
  EXPECT_EQ(Script()->m_variables->Get(kWay), 2) << "query 15 with value 1 jumps";
  EXPECT_EQ(Window()->m_backlogAllowed, 1);
  EXPECT_EQ(Window()->m_menuEnables[engine::kMenuEnableSave], 1);
  EXPECT_EQ(Window()->m_menuEnables[engine::kMenuEnableLoad], 1);
  const uint32_t saves = Window()->m_quickSaves;
  Window()->OnKeyUp(kVkF3, 0, 0);
  EXPECT_EQ(Window()->m_quickSaves, saves + 1) << "F3 saved";
}

TEST_F(MastovQuickSave, TheConditions) {
  ASSERT_TRUE(Start());
  Window()->SetMenuEnable(engine::kMenuEnableSave, false);
  EXPECT_FALSE(Window()->QuickSave()) << "quick save not allowed (a message wait ended)";
  AllowQuick();
  ASSERT_TRUE(Window()->QuickSave());
  Window()->SetMenuEnable(engine::kMenuEnableLoad, false);
  EXPECT_FALSE(Window()->QuickLoad()) << "quick load not allowed";
  AllowQuick();
  Script()->m_quickLoadEnabled = 0;
  EXPECT_FALSE(Window()->QuickLoad()) << "the script's switch is off";
  Script()->m_quickLoadEnabled = 1;
  EXPECT_TRUE(Window()->QuickLoad());

  // While a movie plays F3 and F4 do nothing, no sound either.
  engine::testing::EngineLog log;
  auto playing = std::make_unique<engine::testing::FakeMovie>(log);
  playing->state = 1;
  auto* window = dynamic_cast<MovieWindow*>(Window());
  ASSERT_NE(window, nullptr);
  std::unique_ptr<engine::IMoviePlayer> real = window->SwapMovie(std::move(playing));
  AllowQuick();
  const size_t sounds = sound_.played.size();
  const uint32_t saves = Window()->m_quickSaves, loads = Window()->m_quickLoads;
  Window()->OnKeyUp(kVkF3, 0, 0);
  Window()->OnKeyUp(kVkF4, 0, 0);
  EXPECT_EQ(Window()->m_quickSaves, saves);
  EXPECT_EQ(Window()->m_quickLoads, loads);
  EXPECT_EQ(sound_.played.size(), sounds);
  window->SwapMovie(std::move(real));
}

TEST_F(MastovQuickSave, TheSystemMenuKeepsTheSoundStateForTheSave) {
  ASSERT_TRUE(Start());
  std::strcpy(Script()->m_channelFile[33], "BGM01");
  Script()->m_savedChannelNames.fill(0);
  Window()->SetGameInputActive(true);
  Window()->OnRButtonDown(0, plat::Point{700, 500});  // outside the picture: the system menu
  // This game has no menu pictures: the menu's opening reports the first.
  ASSERT_FALSE(platform_->boxes().empty()) << "the system menu was not asked to open";
  EXPECT_EQ(platform_->boxes().back().text_cp932, engine::Sjis("MENU.ggp の読み込みに失敗しました。"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Script()->m_savedChannelNames.data()) + 33 * 13, 5), "BGM01");
}

TEST_F(MastovQuickSave, TheStripHoldsEverySlotsThumbnail) {
  ASSERT_TRUE(Start());
  // Made with the screen manager; until the screens are built, here.
  Window()->LoadThumbnailSheet();
  CAlphaSurface* strip = Window()->thumbnailStrip();
  ASSERT_NE(strip, nullptr);
  Window()->layerManager()->FillLayer(0, 0x33, 0x66, 0x99);
  AllowQuick();
  ASSERT_TRUE(Window()->QuickSave());
  EXPECT_EQ(strip->m_width, 96);
  EXPECT_EQ(strip->m_height, 4320);
  // Slot 50's rows come from its record, pixel by pixel, the fourth byte 0.
  std::vector<uint8_t> bgr(20736);
  ASSERT_EQ(Save().ReadSlotRecord(50, 56, bgr.data(), bgr.size()), bgr.size());
  const engine::PixelPlane p = strip->ColorPlane();
  for (int32_t i : {0, 95, 96 * 71 + 95}) {
    const uint8_t* px = p.At32(i % 96, 72 * 50 + i / 96);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2], 0}));
  }
}

// With a confirmation screen to ask (header byte 2893 is 0 in a new file),
// F3 and F4 ask first in their modes and act only on a yes; a refused quick
// load arms the script's input instead.
TEST_F(MastovQuickSave, TheConfirmationAsksFirstAndARefusedLoadArmsTheInput) {
  ASSERT_TRUE(Start());
  auto* window = dynamic_cast<MovieWindow*>(Window());
  ASSERT_NE(window, nullptr);
  auto* screens = window->SetScreens(std::make_unique<engine::testing::FakeScreens>(log_, true));
  // The screen's answer: it closes, then its callback runs.
  auto answer = [&](int32_t yes) {
    ASSERT_TRUE(screens->confirm_open);
    screens->open = screens->confirm_open = false;
    ASSERT_NE(screens->callback, nullptr);
    screens->callback(yes, screens->argument);
  };
  struct Key {
    uint32_t vk;
    const char* variant;
    const char* text;
  } const save{kVkF3, "screens variant 3 3", "セーブを行いました。"},
      load{kVkF4, "screens variant 3 4", "ロードしますか？"};
  auto ask = [&](const Key& k) {
    AllowQuick();
    log_.lines.clear();
    sound_.played.clear();
    Window()->OnKeyUp(k.vk, 0, 0);
    EXPECT_TRUE(SystemSoundLoaded());
    EXPECT_EQ(log_.With("screens"), (std::vector<std::string>{k.variant, "screens open confirm"}));
    EXPECT_EQ(screens->confirm_text, engine::Sjis(k.text));
  };

  ask(save);
  EXPECT_EQ(Window()->m_quickSaves, 0u) << "nothing before the answer";
  Window()->OnKeyUp(kVkF3, 0, 0);
  EXPECT_EQ(log_.With("screens open"), std::vector<std::string>{"screens open confirm"}) << "asked once";
  answer(0);
  EXPECT_EQ(Window()->m_quickSaves, 0u);
  EXPECT_EQ(Window()->FindQuickSlot(false), -1) << "a refused save writes nothing";
  ask(save);
  answer(1);
  EXPECT_EQ(Window()->m_quickSaves, 1u);
  EXPECT_EQ(Window()->FindQuickSlot(false), 50);

  Script()->m_variables->Set(5, 9);
  Script()->m_waitInputArmed = 0;
  ask(load);
  answer(0);
  EXPECT_EQ(Script()->m_waitInputArmed, 1) << "the refusal arms the script's input";
  EXPECT_EQ(Window()->m_quickLoads, 0u);
  EXPECT_EQ(std::string(Script()->m_scenarioName), "START");
  EXPECT_EQ(Script()->m_variables->Get(5), 9) << "nothing loaded";
  EXPECT_TRUE(Window()->m_menuEnables[engine::kMenuEnableSave]) << "quick save and load stay allowed";
  EXPECT_TRUE(Window()->m_menuEnables[engine::kMenuEnableLoad]);
  ask(load);
  answer(1);
  EXPECT_EQ(Window()->m_quickLoads, 1u);
  EXPECT_EQ(std::string(Script()->m_scenarioName), "LOAD");
  EXPECT_EQ(Script()->m_variables->Get(5), 1);
  EXPECT_TRUE(platform_->boxes().empty());
}

// No input reaches a ninth screen with the screens there are (the script
// does not run while one is open, and none opens one already open), so the
// window's own manager is pushed directly: the ninth push is refused and
// the real script stops with the overflow message.
TEST_F(MastovQuickSave, ANinthScreenOnTheStackStopsTheScriptWithTheOverflowMessage) {
  // The backlog's pictures, so that each push opens the real screen.
  ASSERT_TRUE(fixtures::WriteFolder(folder_ / "GGD", fixtures::MastovScreenArt()));
  ASSERT_TRUE(Start());
  CScreenManager* screens = static_cast<MovieWindow*>(Window())->Manager();
  ASSERT_NE(screens, nullptr);
  for (int i = 0; i < CScreenManager::kScreens; ++i) ASSERT_TRUE(screens->OpenBacklog()) << i;
  EXPECT_FALSE(Script()->m_stopped);
  EXPECT_FALSE(screens->OpenBacklog());
  EXPECT_EQ(screens->m_top, CScreenManager::kScreens - 1) << "nothing written past the stack";
  EXPECT_TRUE(Script()->m_stopped);
  ASSERT_FALSE(platform_->boxes().empty());
  EXPECT_EQ(platform_->boxes().back().text_cp932, engine::Sjis("スタックオーバーフロー"));
}

TEST_F(MastovQuickSave, TheSlotScreensGameSavesAsTheScriptAndLoadsWithLoad) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Window()->screenManager()->Game(), nullptr);
  IScreensGame& game = *Window()->screenManager()->Game();
  EXPECT_FALSE(game.IsSlotUsed(7));
  EXPECT_EQ(game.FindNewestSlot(), -1);
  Script()->m_variables->Set(5, 4);
  ASSERT_TRUE(game.SaveSlot(7));
  Script()->PrepareSaveState();
  ASSERT_TRUE(Script()->SaveSlot(8, -1));
  EXPECT_TRUE(game.IsSlotUsed(7));
  // The two records are the same bytes: the same state at the same time.
  const uint32_t size = Save().EntrySize(7);
  ASSERT_EQ(size, Save().EntrySize(8));
  std::vector<char> a(size), b(size);
  const fs::path file = folder_ / ctx_->profile.save_file;
  FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, static_cast<long>(Save().EntryOffset(7)), SEEK_SET), 0);
  ASSERT_EQ(std::fread(a.data(), 1, size, f), size);
  ASSERT_EQ(std::fseek(f, static_cast<long>(Save().EntryOffset(8)), SEEK_SET), 0);
  ASSERT_EQ(std::fread(b.data(), 1, size, f), size);
  std::fclose(f);
  EXPECT_EQ(a, b);
  plat::SystemTime t;
  EXPECT_TRUE(game.ReadSlotTime(7, t));
  uint8_t info[engine::kSaveInfoBytes];
  EXPECT_TRUE(game.ReadSlotInfo(7, info));
  EXPECT_FALSE(game.ReadSlotInfo(9, info));
  Script()->m_variables->Set(5, 9);
  ASSERT_TRUE(game.LoadSlot(7));
  EXPECT_EQ(std::string(Script()->m_scenarioName), "LOAD");
  EXPECT_EQ(Script()->m_variables->Get(5), 4);
  EXPECT_FALSE(game.LoadSlot(9)) << "an empty slot";
}

// The window's close asks first; no arms the script's input, so the button
// that answered does not end the next click wait, and the program goes on.
TEST_F(MastovQuickSave, TheCloseQuestionsNoArmsTheInputAndTheProgramGoesOn) {
  ASSERT_TRUE(Start());
  auto* window = dynamic_cast<MovieWindow*>(Window());
  ASSERT_NE(window, nullptr);
  auto* screens = window->SetScreens(std::make_unique<engine::testing::FakeScreens>(log_, true));
  Script()->m_waitInputArmed = 0;
  Window()->OnClose();
  ASSERT_TRUE(screens->confirm_open);
  EXPECT_EQ(screens->confirm_text, engine::Sjis("ゲームを終了しますか？"));
  screens->open = screens->confirm_open = false;
  ASSERT_NE(screens->callback, nullptr);
  screens->callback(0, screens->argument);
  EXPECT_EQ(Script()->m_waitInputArmed, 1);
  EXPECT_FALSE(Window()->IsQuitting());
}

}  // namespace
}  // namespace branch2::testing
