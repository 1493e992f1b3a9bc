// TRENK2's settings sheet on the headless runner, over the real window,
// script, sound system, MIDI and CD players and mixer, driven by control id:
// the music switched off and on again by its kind (CD, stream, MIDI), the
// music slider on lines 1 and 2 and channel 33, Cancel putting the volumes
// back, and the text speed from its slider.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/sound_files.h"
#include "fixtures/trenk2_game_writer.h"
#include "fixtures/wave_writer.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/app/settings_page.h"
#include "games/trenk2/script/script_context.h"
#include "platform/headless/headless_platform.h"
#include "platform/ui/automation.h"
#include "platform/ui/ui_host.h"
#include "screens/system_property_sheet.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"

namespace trenk2::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = CSystemSettingsPage;
using Sheet = engine::CVNQPropertySheetSystem;

constexpr uint32_t kRate = 22050;
constexpr uint8_t kOpLoadMusic = 112, kOpPlayCd = 145, kOpStartTimer = 241, kOpWaitTimer = 242;
constexpr int32_t kLongWait = 1000000;

fixtures::Bytes Tone(uint32_t ms, int16_t level = 6000) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

class Trenk2SettingsSheetTest : public ::testing::Test {
 public:
  void SetUp() override {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / ("vn_trenk2_settings_" + std::to_string(::getpid()) + "_" + t->name());
    fs::remove_all(folder_);
    ASSERT_TRUE(fixtures::WriteTrenk2Game("timer", folder_));
    fs::create_directories(folder_ / "instances");
    ::setenv("VN_INSTANCE_DIR", (folder_ / "instances").c_str(), 1);
    std::ifstream in(folder_ / "TRENK2.SUF", std::ios::binary);
    setup_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    options_.log_boxes = false;
    options_.audio_capture = true;
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.WAV", Tone(5000)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "MIDI", {{"SONG05.MID", fixtures::SongWithoutTempo(60).Bytes()}}));
    fs::create_directories(folder_ / "CDDA");
    ASSERT_TRUE(fixtures::MakeToneOgg(folder_ / "CDDA" / "TRACK03.OGG", kRate, 2, 5.0));
  }
  void TearDown() override {
    app_.reset();
    ctx_.reset();
    platform_.reset();
    fs::remove_all(folder_);
  }

  // START: `w`, then a long timer wait; run until that wait.
  bool RunScenario(ScenarioWriter w) {
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}) ||
        !fixtures::WriteBytes(folder_ / "TRENK2.SUF", fixtures::Bytes(setup_.begin(), setup_.end())))
      return false;
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<engine::EngineContext>(platform_.get(), MakeProfile("TRENK2"));
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    if (app_->InitInstance() != 1 || !Script()) return false;
    ctx_->settings.m_musicOn = ctx_->settings.m_musicControlsEnabled = 1;
    ctx_->settings.m_speedAdjustable = 1;
    ctx_->settings.m_musicVolume = 100;
    for (int i = 0; i < 200000; ++i) {
      if (Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2) return true;
      if (!app_->RunOnce()) return false;
    }
    return false;
  }
  CMainWnd& Window() { return *app_->trenk2Window(); }
  CScriptContext* Script() {
    CMainWnd* w = app_ ? app_->trenk2Window() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  engine::CSoundManager& Manager() { return *dynamic_cast<engine::CSoundManager*>(Window().sound()); }
  // The settings sheet opened by command 32775 (or op 230's host call),
  // `drive` acting on its first page, then OK (or Cancel).
  int32_t RunSheet(const std::function<void(Driver&)>& drive, bool ok = true, bool by_op = false) {
    Window().uiHost()->automation().On(Modal::Kind::kSheet, Sheet::kSheetId, [&](Driver& d) {
      page_ = dynamic_cast<Page*>(static_cast<Sheet&>(*d.dialog()).systemPage());
      drive(d);
      d.Click(ok ? plat::ui::kIdOk : plat::ui::kIdCancel);
    });
    if (by_op) return Window().OpenOptionsSheet() ? 1 : 0;
    Window().OnCommand(32775);
    return 1;
  }

  fs::path folder_;
  std::string setup_;
  plat::HeadlessOptions options_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::unique_ptr<engine::EngineContext> ctx_;
  std::unique_ptr<CEngineApp> app_;
  Page* page_ = nullptr;
};

TEST_F(Trenk2SettingsSheetTest, MusicOffStopsItsPlayerAndOnAgainPlaysItByItsKind) {
  struct Case {
    const char* what;
    std::function<void(ScenarioWriter&)> music;
    std::function<bool(Trenk2SettingsSheetTest&)> playing;
  } cases[] = {
      {"CD track 3", [](ScenarioWriter& w) { w.Op(kOpPlayCd, Operands().Val(3).U8(1).Val(0)); },
       [](Trenk2SettingsSheetTest& t) { return t.Script()->cdAudio()->IsPlaying(); }},
      {"the streamed BGM01", [](ScenarioWriter& w) { w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0)); },
       [](Trenk2SettingsSheetTest& t) { return t.Manager().IsChannelPlaying(engine::kMusicChannel); }},
      {"the MIDI song SONG05", [](ScenarioWriter& w) { w.Op(kOpLoadMusic, Operands().Name("SONG05").U8(0)); },
       [](Trenk2SettingsSheetTest& t) { return t.Window().midi()->IsPlaying(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenarioWriter w;
    c.music(w);
    ASSERT_TRUE(RunScenario(w));
    ASSERT_TRUE(c.playing(*this));
    RunSheet([](Driver& d) { ASSERT_TRUE(d.Click(Page::kIdMusic)); });
    ASSERT_NE(page_, nullptr) << "TRENK2's page first";
    EXPECT_EQ(ctx_->settings.m_musicOn, 0);
    EXPECT_FALSE(c.playing(*this)) << "off";
    RunSheet([](Driver& d) { ASSERT_TRUE(d.Click(Page::kIdMusic)); }, true, true);
    EXPECT_EQ(ctx_->settings.m_musicOn, 1);
    EXPECT_TRUE(c.playing(*this)) << "on again";
    app_.reset();
  }
}

TEST_F(Trenk2SettingsSheetTest, TheMusicSliderMovesBothLinesAndChannel33AndCancelPutsThemBack) {
  ScenarioWriter w;
  w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0));
  ASSERT_TRUE(RunScenario(w));
  engine::IMixerVolume& mixer = *Window().mixer();
  uint8_t line1 = 0, line2 = 0, channel = 0;
  RunSheet(
      [&](Driver& d) {
        ASSERT_TRUE(d.SetPos(Page::kIdMusicVolume, 256));
        line1 = mixer.PeekVolume(1);
        line2 = mixer.PeekVolume(2);
        channel = Manager().ChannelVolume(engine::kMusicChannel);
      },
      false);
  EXPECT_EQ(line1, 255) << "256 clamped to a byte";
  EXPECT_EQ(line2, 255);
  EXPECT_EQ(channel, 255);
  EXPECT_EQ(ctx_->settings.m_musicVolume, 100);
  EXPECT_EQ(mixer.PeekVolume(1), 100) << "Cancel";
  EXPECT_EQ(mixer.PeekVolume(2), 100);
  EXPECT_EQ(Manager().ChannelVolume(engine::kMusicChannel), 100);
}

TEST_F(Trenk2SettingsSheetTest, TheSpeedSliderAtThreeGivesTextSpeedZero) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  ctx_->settings.m_messageSpeed = 3;
  RunSheet([](Driver& d) { ASSERT_TRUE(d.SetPos(Page::kIdSpeed, 3)); });
  EXPECT_EQ(ctx_->settings.m_messageSpeed, 0);
}

}  // namespace
}  // namespace trenk2::testing
