/*
 * Checks how the setup file turns into settings and start-up strings, and how the settings go back
 * into it. A test writes the file, builds an application with MakeApp and calls ReadConfig, then
 * looks at settings() for the user's choices and at state() for names and the window position.
 * WriteConfig is tried against a file with foreign content, and Run against one that is not text.
 * The file is the link between two applications in one test, since MakeApp replaces the old one.
 */
#include "app_fixture.h"
#include "engine/text_helpers.h"

namespace engine::testing {
namespace {

class ConfigTest : public AppFixture {};

// The nine numbers of UserSetup fill the columns from `full` to `text` in order. The BGMTYPE rows
// agree with taking the lowest of the bits 1, 2 and 4: 6 gives 2, 4 stays 4, and 0 and 8, which
// have none of them, give 1. A volume of 300 becomes 300 - 256 = 44. In the row with x the last 0
// is never reached, so effects stay on.
TEST_F(ConfigTest, SetupValuesGiveTheirSettings) {
  struct Case {
    const char* file;
    uint8_t bgm;
    uint8_t full, voice_on, effects_on, music_on, voice_vol, effect_vol, music_vol, speed, text;
  } cases[] = {
      // No file: the start values.
      {"", 1, 0, 1, 1, 1, 128, 128, 128, 3, 1},
      {"[StartUpInfo]\r\nBGMTYPE=6\r\n", 2, 0, 1, 1, 1, 128, 128, 128, 3, 1},
      {"[StartUpInfo]\r\nBGMTYPE=0\r\n", 1, 0, 1, 1, 1, 128, 128, 128, 3, 1},
      {"[StartUpInfo]\r\nBGMTYPE=8\r\n", 1, 0, 1, 1, 1, 128, 128, 128, 3, 1},
      {"[StartUpInfo]\r\nBGMTYPE=4\r\n", 4, 0, 1, 1, 1, 128, 128, 128, 3, 1},
      {"[GameInfo]\r\nUserSetup=1,0,1,1,255,0,128,0,1\r\n", 1, 1, 0, 1, 1, 255, 0, 128, 0, 1},
      // A volume keeps its low byte; flags become 1 for any nonzero number.
      {"[GameInfo]\r\nUserSetup=5,1,1,1,300,1,1,1,7\r\n", 1, 1, 1, 1, 1, 44, 1, 1, 1, 1},
      // Fewer numbers: the rest keep their start values; a gap stops the parse.
      {"[GameInfo]\r\nUserSetup=1,0\r\n", 1, 1, 0, 1, 1, 128, 128, 128, 3, 1},
      {"[GameInfo]\r\nUserSetup= 1, 0,x,0\r\n", 1, 1, 0, 1, 1, 128, 128, 128, 3, 1},
      // Garbled text gives the defaults.
      {"garbage line\r\n[GameInfo\r\nUserSetup=1\r\n", 1, 0, 1, 1, 1, 128, 128, 128, 3, 1},
  };
  for (const Case& c : cases) {
    WriteSetup(c.file);
    CEngineApp& app = MakeApp();
    ASSERT_EQ(app.ReadConfig(), 1);
    const EngineSettings& s = app.settings();
    SCOPED_TRACE(c.file);
    EXPECT_EQ(s.m_bgmType, c.bgm);
    EXPECT_EQ(s.m_fullScreen, c.full);
    EXPECT_EQ(s.m_voiceOn, c.voice_on);
    EXPECT_EQ(s.m_effectsOn, c.effects_on);
    EXPECT_EQ(s.m_musicOn, c.music_on);
    EXPECT_EQ(s.m_voiceVolume, c.voice_vol);
    EXPECT_EQ(s.m_effectVolume, c.effect_vol);
    EXPECT_EQ(s.m_musicVolume, c.music_vol);
    EXPECT_EQ(s.m_messageSpeed, c.speed);
    EXPECT_EQ(s.m_textShown, c.text);
    // These two do not come from the columns above; they hold 1 whatever the file says.
    EXPECT_EQ(s.m_clickCancelsSkip, 1u);
    EXPECT_EQ(s.m_rightClickEnabled, 1);
  }
}

TEST_F(ConfigTest, StartupStrings) {
  WriteSetup("[StartUpInfo]\r\nKEY=Maker\\Game\r\nTITLE=" + Sjis("体験版") + "\r\nHELP=help.hlp\r\n");
  CEngineApp& app = MakeApp();
  app.ReadConfig();
  // The prefix is put in front of KEY; without a KEY the path stays empty, as the second half
  // shows, rather than holding the bare prefix.
  EXPECT_EQ(app.state().m_registryKeyPath.view(), "SOFTWARE\\Maker\\Game");
  EXPECT_EQ(app.state().m_titleText, Sjis("体験版"));
  EXPECT_EQ(app.state().m_helpFileName, "help.hlp");
  EXPECT_EQ(app.state().m_startScenarioName, "START");
  EXPECT_EQ(app.state().m_archiveNames[kArchiveImage], "GGD");
  // Centred on the 1024x768 desktop.
  EXPECT_EQ(app.state().m_windowX, 190);
  // The numbers are those of a window of 644x500: (1024 - 644) / 2 = 190 and (768 - 500) / 2 =
  // 134.
  EXPECT_EQ(app.state().m_windowY, 134);

  WriteSetup("");
  CEngineApp& app2 = MakeApp();
  app2.ReadConfig();
  EXPECT_EQ(app2.state().m_titleText, "NoTitle");
  EXPECT_TRUE(app2.state().m_registryKeyPath.empty());
}

TEST_F(ConfigTest, WithoutMidiOutputTheMusicVolumeIsTheWaveLinesSavedVolume) {
  options_.midi_available = false;
  CEngineApp& app = MakeApp();
  // The line belongs to the platform that MakeApp has just built, and must be set before
  // ReadConfig reads it. 32767 / 256 gives 127, the scale of the other volumes.
  platform_->mixer().lines[0].value = 32767;
  app.ReadConfig();
  EXPECT_EQ(app.settings().m_musicVolume, 127);
}

TEST_F(ConfigTest, WriteConfigLeavesTheRestOfTheFileAlone) {
  // In Shift-JIS the second byte of 表 is 5C, a backslash, so the title also shows that such bytes
  // come through a rewrite unchanged.
  const std::string title = Sjis("タイトル表示");
  const std::string before = "[StartUpInfo]\r\nTITLE=" + title + "\r\nKEY=k\r\n\r\n[Extra]\r\nfoo = bar\r\n";
  WriteSetup(before);
  CEngineApp& app = MakeApp();
  app.ReadConfig();
  app.settings().m_fullScreen = 1;
  app.settings().m_musicVolume = 200;
  app.WriteConfig();
  // The file had no [GameInfo], so the section is added at the end, after the untouched text. The
  // position is the centred one from the start.
  EXPECT_EQ(ReadSetup(), before + "[GameInfo]\r\nWndPos=190,134\r\nUserSetup=1,1,1,1,128,128,200,3,1\r\n");
  // Read back, the values come again.
  CEngineApp& again = MakeApp();
  again.ReadConfig();
  EXPECT_EQ(again.settings().m_fullScreen, 1);
  EXPECT_EQ(again.settings().m_musicVolume, 200);
}

TEST_F(ConfigTest, IconComesFromTheGameFolderOnly) {
  // Named files outside the game folder are not read; the program's own icon stands in.
  WriteSetup("[StartUpInfo]\r\nICON=..\\elsewhere.ico\r\n");
  CEngineApp& app = MakeApp();
  app.ReadConfig();
  EXPECT_EQ(app.AppIcon().argb, plat::DefaultIcon().argb);
  WriteSetup("[StartUpInfo]\r\nICON=missing.ico\r\n");
  CEngineApp& app2 = MakeApp();
  app2.ReadConfig();
  EXPECT_EQ(app2.AppIcon().width, 32);
}

TEST_F(ConfigTest, SetupFileThatIsNotTextIsRefusedAndLeftAlone) {
  // The length is given because the text holds zero bytes that would end it early: 8 header bytes,
  // 7 letters and the closing zero make 16. The literal is split after 7F because the E would
  // otherwise be read as another hex digit.
  const std::string binary("\x7F" "ELF\x02\x01\x00\x00garbage", 16);
  WriteSetup(binary);
  CEngineApp& app = MakeApp();
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(app.start_result(), StartResult::kSetupUnusable);
  ASSERT_EQ(platform_->boxes().size(), 1u);
  EXPECT_NE(platform_->boxes()[0].text_cp932.find("KOLVEN.SUF"), std::string::npos);
  // Unlike a start stopped by the display check, this one must not write the settings back, or the
  // foreign file would be destroyed.
  EXPECT_EQ(ReadSetup(), binary);
}

}  // namespace
}  // namespace engine::testing
