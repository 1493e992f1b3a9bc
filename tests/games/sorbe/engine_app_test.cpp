// SORBE's application object: its setup file read as a table of cases, the
// fixed data names, a binary setup file refused, a second start with the
// same title, the write-back at exit.
#include "games/sorbe/app/engine_app.h"

#include <gtest/gtest.h>

#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using engine::Sjis;

class SorbeConfigTest : public SorbeAppFixture {};

// The nine numbers of `want` are compared as one array. In the case UserSetup=7,0,-1,2 the four
// given switches become 1,0,1,1, and the five values not given keep their defaults
// 128,128,128,3,1.
struct SetupCase {
  const char* what;
  std::string text;        // the setup file
  bool midi_usable;        // the sequencer the reading makes can play
  std::array<int32_t, 9> want;  // full screen, voice, effects, music, three volumes, speed, ninth
  uint8_t bgm_type;         // without "BGMTYPE" the type stays 1
};

TEST_F(SorbeConfigTest, TheSetupFileGivesTheSettings) {
  const std::vector<SetupCase> cases = {
      {"no UserSetup", "[StartUpInfo]\r\nTITLE=t\r\n", true, {0, 1, 1, 1, 128, 128, 128, 3, 1}, 1},
      {"a short UserSetup", "[GameInfo]\r\nUserSetup=1,0\r\n", true, {1, 0, 1, 1, 128, 128, 128, 3, 1}, 1},
      {"a full UserSetup", "[GameInfo]\r\nUserSetup=0,1,0,1,10,20,30,5,0\r\n", true, {0, 1, 0, 1, 10, 20, 30, 5, 0}, 1},
      {"switches as non-zero tests", "[GameInfo]\r\nUserSetup=7,0,-1,2\r\n", true, {1, 0, 1, 1, 128, 128, 128, 3, 1}, 1},
      {"BGMTYPE 6", "[StartUpInfo]\r\nBGMTYPE=6\r\n", true, {0, 1, 1, 1, 128, 128, 128, 3, 1}, 2},
      {"BGMTYPE 4", "[StartUpInfo]\r\nBGMTYPE=4\r\n", true, {0, 1, 1, 1, 128, 128, 128, 3, 1}, 4},
      // Type 1 with a sequencer that cannot play: the wave line's saved level (32767 -> 127).
      {"type 1, no sequencer", "[StartUpInfo]\r\nBGMTYPE=1\r\n", false, {0, 1, 1, 1, 128, 128, 127, 3, 1}, 1},
      {"type 1, a sequencer", "[StartUpInfo]\r\nBGMTYPE=1\r\n", true, {0, 1, 1, 1, 128, 128, 128, 3, 1}, 1},
      {"type 1, no sequencer, saved volume", "[StartUpInfo]\r\nBGMTYPE=1\r\n[GameInfo]\r\nUserSetup=0,1,1,1,1,2,3\r\n",
       false, {0, 1, 1, 1, 1, 2, 3, 3, 1}, 1},
      {"no setup file", "", true, {0, 1, 1, 1, 128, 128, 128, 3, 1}, 1},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty text stands for no file at all, not for an empty file. The settings must then be
    // the defaults.
    if (c.text.empty()) fs::remove(folder_ / "SORBE.SUF");
    else WriteSetup(c.text);
    // This is set before MakeApp, which builds the platform the application reads through. The
    // mixer line is set after it for the same reason, since the mixer belongs to the new platform.
    cfg_.midi_device = c.midi_usable;
    TestSorbeApp& app = MakeApp();
    platform_->mixer().lines[0].value = 32767;
    ASSERT_EQ(app.ReadConfig(), 1);
    const engine::EngineSettings& s = app.settings();
    // Several settings are byte-sized. Widening them to 32 bits lets one array hold all nine and
    // prints them as numbers when a comparison fails.
    auto n = [](auto v) { return static_cast<int32_t>(v); };
    const std::array<int32_t, 9> got = {n(s.m_fullScreen),  n(s.m_voiceOn),      n(s.m_effectsOn),
                                        n(s.m_musicOn),     n(s.m_voiceVolume),  n(s.m_effectVolume),
                                        n(s.m_musicVolume), n(s.m_messageSpeed), n(s.m_textShown)};
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(s.m_bgmType, c.bgm_type);
  }
}

TEST_F(SorbeConfigTest, TheDataNamesAreSorbesOwnAndKeyGivesTheRegistryPath) {
  WriteSetup("[StartUpInfo]\r\nKEY=Maker\\Sorbe\r\nTITLE=t\r\n");
  TestSorbeApp& app = MakeApp();
  app.ReadConfig();
  const std::array<std::string, 7> want = {"QVSNR", "QVGRP", "QVMIDI", "QVMSC", "QVSE", "VOICE", "DATA"};
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(app.state().m_archiveNames[k], want[k]) << k;
  // The setup text names neither archives nor folders, so both lists come from the application
  // itself. KEY is the one entry passed through: it is put behind "SOFTWARE\\" to give the path
  // checked below.
  for (const std::string& f : app.state().m_dataFolders) EXPECT_EQ(f, ".\\");
  EXPECT_EQ(app.state().m_startScenarioName, "START");
  EXPECT_EQ(app.state().m_registryKeyPath.view(), "SOFTWARE\\Maker\\Sorbe");
}

TEST_F(SorbeConfigTest, ABinarySetupFileIsRefusedAndLeftUntouched) {
  // The length is given because the text has a zero byte inside. Without it the string would end
  // after "BIN", and the file would hold 3 bytes instead of 7.
  const std::string binary("BIN\0\1\2\xff", 7);
  WriteSetup(binary);
  TestSorbeApp& app = MakeApp();
  // Run reports the failure as 1, and start_result tells which failure it was. The file has to
  // come through unchanged, so the write-back at exit must not take place after a refused start.
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(app.start_result(), engine::StartResult::kSetupUnusable);
  EXPECT_EQ(ReadSetup(), binary);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Sjis("データファイル SORBE.SUF が使用できません。"));
  EXPECT_FALSE(platform_->window().Exists());
}

TEST_F(SorbeConfigTest, TheSetupIsWrittenBackWithTheOtherBytesKept) {
  const std::string before = fixtures::SorbeSetupText("timer");
  TestSorbeApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  app.settings().m_musicVolume = 200;
  app.state().m_windowX = 12;
  app.state().m_windowY = 34;
  app.ExitInstance();
  // Two lines may differ from the text before. WndPos takes the position 12,34, and the seventh
  // number of UserSetup, the music volume, becomes 200. The Note line and the Extra section are
  // unknown to the settings and have to stay where they were.
  const std::string after = ReadSetup();
  EXPECT_EQ(after, "[StartUpInfo]\r\nTITLE=fixture-sorbe-timer\r\n[GameInfo]\r\nNote=kept\r\nWndPos=12,34\r\n"
                   "UserSetup=0,1,1,1,128,128,200,3,1\r\n[Extra]\r\nKept=1\r\n")
      << before;
}

TEST_F(SorbeConfigTest, ASecondStartWithTheSameTitleRaisesTheFirstAndMakesNoWindow) {
  TestSorbeApp& first = MakeApp();
  ASSERT_EQ(first.InitInstance(), 1);
  // The fixture has room for one application. Moving the first one's three objects into locals
  // keeps it alive, while MakeApp fills the members again for the second.
  auto first_platform = std::move(platform_);
  auto first_ctx = std::move(ctx_);
  auto first_app = std::move(app_);

  TestSorbeApp& second = MakeApp();
  EXPECT_EQ(second.Run(), 0);
  EXPECT_EQ(second.start_result(), engine::StartResult::kOtherInstance);
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_EQ(second.window, nullptr);

  auto* fp = first_platform.get();
  // The request to come to the front reaches the first copy through its own message loop, so that
  // loop has to be run here. The sleep is in real time, one millisecond a turn, and the loop ends
  // as soon as the window has been raised.
  for (int i = 0; i < 400 && fp->hwindow().raise_count_ == 0; ++i) {
    first_app->RunOnce();
    usleep(1000);
  }
  EXPECT_EQ(fp->hwindow().raise_count_, 1) << "the first copy is asked to come to the front";
  // The second copy is taken down first, then the first. In both, the application goes before its
  // context and the context before the platform, because the application still uses the other two
  // while it ends.
  app_.reset();
  ctx_.reset();
  platform_.reset();
  first_app->ExitInstance();
  first_app.reset();
  first_ctx.reset();
  first_platform.reset();
}

TEST_F(SorbeConfigTest, TheDisplayModeIsFoundWhateverItsRefreshRate) {
  // The desktop at 75 Hz, the only 640 x 480 mode of 32 bits at 60 Hz:
  // KOLVEN's finder refuses it, SORBE's takes it.
  plat::DisplayInfo d;
  d.desktop = plat::DisplayMode{1280, 1024, 32, 75};
  d.modes = {plat::DisplayMode{640, 480, 16, 75}, plat::DisplayMode{640, 480, 32, 60},
             plat::DisplayMode{1280, 1024, 32, 75}};
  // The display is described before MakeApp for the platform to be built with it. Of the two modes
  // of 640 x 480, one has the desktop's 75 Hz but 16 bits and the other has 32 bits but 60 Hz, so
  // no mode matches in both.
  options_.display = d;
  TestSorbeApp& app = MakeApp();
  EXPECT_FALSE(app.FindFullScreenMode(32));
  EXPECT_TRUE(app.FindDisplayMode(32));
  EXPECT_EQ(app.m_fullScreenMode.depth, 32);
  EXPECT_EQ(app.m_fullScreenMode.refresh, 60);
  // A wrong refresh rate is accepted but a wrong depth is not. No mode in the list has 8 bits.
  EXPECT_FALSE(app.FindDisplayMode(8));
}

}  // namespace
}  // namespace sorbe::testing
