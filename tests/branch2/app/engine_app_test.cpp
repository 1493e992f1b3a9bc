// MASTOV's start-up: the setup file "MASTOV.SUF" read and written back, the
// voice-data check, the display check without a device question, the
// single instance and the fixed names.
#include "mastov_app_fixture.h"
#include "platform/keys.h"

namespace branch2::testing {
namespace {

using engine::Sjis;

// Adds nothing to the fixture. The tests call ReadConfig or CheckDisplay alone where one step is
// enough, and InitInstance or Run where the whole start-up matters.
class MastovStartTest : public MastovAppFixture {};

// The nine numbers of a UserSetup line in the order they stand there. Read and the tables fill it
// by position, so a moved field would silently shift every expectation.
struct Settings {
  int full, a, b, c, voice, effect, music, speed, d;
};

// Has to follow the field order of Settings. The casts are written out because a brace list
// refuses an implicit narrowing to int.
Settings Read(const engine::EngineSettings& s) {
  return {s.m_fullScreen, static_cast<int>(s.m_voiceOn), static_cast<int>(s.m_effectsOn),
          static_cast<int>(s.m_musicOn), s.m_voiceVolume, s.m_effectVolume, s.m_musicVolume, s.m_messageSpeed,
          static_cast<int>(s.m_textShown)};
}

// Uses EXPECT for each field, so one wrong row reports all its differing fields and the table
// still runs to its end.
void ExpectSettings(const Settings& got, const Settings& want) {
  EXPECT_EQ(got.full, want.full);
  EXPECT_EQ(got.a, want.a);
  EXPECT_EQ(got.b, want.b);
  EXPECT_EQ(got.c, want.c);
  EXPECT_EQ(got.voice, want.voice);
  EXPECT_EQ(got.effect, want.effect);
  EXPECT_EQ(got.music, want.music);
  EXPECT_EQ(got.speed, want.speed);
  EXPECT_EQ(got.d, want.d);
}

TEST_F(MastovStartTest, UserSetupAndBgmTypeGiveTheSettingsAndTheMusicKind) {
  const Settings defaults{0, 1, 1, 1, 128, 128, 128, 3, 1};
  struct Case {
    const char* what;
    const char* user_setup;  // null: no key
    const char* bgm_type;    // null: no key
    Settings want;
    // The numbers are taken from the left until one can't be read, and the rest keep their
    // defaults: "0,1,x,0,0" gives 0 and 1, and the zeros after the x are not used. A switch is
    // stored as 0 or 1, so "7,2" becomes 1, 1, while volumes are kept as written. The music kind
    // is 4 when BGMTYPE has the bit of value 4 (4, 6 = 4+2, 13 = 8+4+1) and otherwise 2.
    uint8_t want_kind;
  } cases[] = {
      {"no setup values", nullptr, nullptr, defaults, 2},
      {"empty value keeps the defaults", "", "4", defaults, 4},
      {"short: the numbers read", "1,0,0", "0", {1, 0, 0, 1, 128, 128, 128, 3, 1}, 2},
      {"full", "7,2,0,0,10,20,30,5,0", "6", {1, 1, 0, 0, 10, 20, 30, 5, 0}, 4},
      {"garbage after the second", "0,1,x,0,0", "1", {0, 1, 1, 1, 128, 128, 128, 3, 1}, 2},
      {"garbage only", "abc", "abc", defaults, 2},
      {"bit 2 among others", nullptr, "13", defaults, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string setup = "[StartUpInfo]\r\n";
    if (c.bgm_type) setup += std::string("BGMTYPE=") + c.bgm_type + "\r\n";
    setup += "[GameInfo]\r\n";
    // A null leaves the whole line out, while "" still writes "UserSetup=" with nothing after it;
    // both have to end in the defaults.
    if (c.user_setup) setup += std::string("UserSetup=") + c.user_setup + "\r\n";
    WriteSetup(setup);
    TestMastovApp& app = MakeApp();
    // The result is 1 for the garbage rows too: an unreadable value does not stop the start-up.
    EXPECT_EQ(app.ReadConfig(), 1);
    ExpectSettings(Read(app.settings()), c.want);
    EXPECT_EQ(app.settings().m_bgmType, c.want_kind);
  }
}

TEST_F(MastovStartTest, TheFixedNamesAndTheStartupInfo) {
  // KEY and DATA1 are given on purpose: the expectations below hold only if both are ignored,
  // while TITLE and HELP are taken over.
  WriteSetup("[StartUpInfo]\r\nKEY=Maker\\Game\r\nHELP=GAME.HLP\r\nTITLE=" + Sjis("題名") +
             "\r\nDATA1=elsewhere\\\r\n");
  TestMastovApp& app = MakeApp();
  app.ReadConfig();
  const engine::AppState& a = app.state();
  EXPECT_EQ(a.m_titleText, Sjis("題名"));
  EXPECT_EQ(a.m_helpFileName, "GAME.HLP");
  EXPECT_TRUE(a.m_registryKeyPath.empty()) << "no KEY in MASTOV";
  for (const std::string& f : a.m_dataFolders) EXPECT_EQ(f, ".\\") << "no folder names";
  EXPECT_EQ(a.m_archiveNames[engine::kArchiveScenario], "ISF");
  EXPECT_EQ(a.m_archiveNames[engine::kArchiveImage], "GGD");
  EXPECT_EQ(a.m_archiveNames[engine::kArchiveMidi], "") << "no MIDI";
  EXPECT_EQ(a.m_archiveNames[engine::kArchiveMusic], "WMSC");
  EXPECT_EQ(a.m_archiveNames[engine::kArchiveEffect], "SE");
  EXPECT_EQ(a.m_archiveNames[engine::kArchiveVoice], "VOICE");
  EXPECT_EQ(a.m_archiveNames[engine::kArchiveData], "DATA");
  EXPECT_EQ(a.m_startScenarioName, "START");
  // Holds only while the game folder has its VOICE entry; the next test removes it and gets 0.
  EXPECT_EQ(a.m_voiceAvailable, 1);
  EXPECT_STREQ(a.m_fontRecords[0].face, Sjis("ＭＳ ゴシック").c_str());
  EXPECT_EQ(a.m_fontRecords[0].charset, 128u);
  EXPECT_STREQ(a.m_fontRecords[1].face, "Times New Roman");
  EXPECT_STREQ(a.m_fontRecords[2].face, "GulimChe");
  EXPECT_EQ(a.m_fontRecords[2].charset, 129u);
  EXPECT_STREQ(a.m_fontRecords[3].face, "MingLiU");
  EXPECT_EQ(a.m_fontRecords[3].charset, 136u);

  WriteSetup("[GameInfo]\r\n");
  // The reference a above belongs to the application before this one, so the new state is read
  // through untitled.
  TestMastovApp& untitled = MakeApp();
  untitled.ReadConfig();
  EXPECT_EQ(untitled.state().m_titleText, "NoTitle");
}

TEST_F(MastovStartTest, WithoutVoiceDataTheVoiceSwitchIsOffAndWrittenBackOff) {
  for (bool as_file : {false, true}) {
    SCOPED_TRACE(as_file ? "VOICE as a file" : "VOICE missing");
    // On the second pass there is nothing left to remove, which remove_all accepts without an
    // error.
    fs::remove_all(folder_ / "VOICE");
    // The name is in lower case, so on a case-sensitive file system this row also needs the check
    // to ignore case. The temporary stream closes at the end of the statement, before ReadConfig
    // looks.
    if (as_file) std::ofstream(folder_ / "voice") << "x";
    // The second number asks for the voice, so a 0 read afterwards can come only from the missing
    // data.
    WriteSetup("[GameInfo]\r\nUserSetup=0,1,1,1,128,128,128,3,1\r\n");
    TestMastovApp& app = MakeApp();
    app.ReadConfig();
    if (as_file) {
      EXPECT_EQ(app.settings().m_voiceOn, 1u) << "a file VOICE is voice data";
      EXPECT_EQ(app.state().m_voiceAvailable, 1);
      continue;
    }
    EXPECT_EQ(app.settings().m_voiceOn, 0u);
    EXPECT_EQ(app.state().m_voiceAvailable, 0);
    // Without voice data entry 3 falls back to the folder of entry 0.
    EXPECT_EQ(app.state().m_dataFolders[3], app.state().m_dataFolders[0]);
    app.WriteConfig();
    // Only the second number differs from the line written above: the switch forced off replaces
    // the stored 1.
    EXPECT_NE(ReadSetup().find("UserSetup=0,0,1,1,128,128,128,3,1\r\n"), std::string::npos) << ReadSetup();
  }
}

TEST_F(MastovStartTest, TheSetupIsWrittenBackInItsOrderAndTheRestKept) {
  const std::string before = fixtures::MastovSetupText("timer");
  TestMastovApp& app = MakeApp();
  app.ReadConfig();
  // The values differ from one another, so two fields written in swapped places would show; the
  // negative window position checks that the sign is written.
  app.settings().m_voiceVolume = 11;
  app.settings().m_effectVolume = 22;
  app.settings().m_musicVolume = 33;
  app.settings().m_messageSpeed = 4;
  app.settings().m_fullScreen = 1;
  app.state().m_windowX = -7;
  app.state().m_windowY = 12;
  app.WriteConfig();
  std::string want = before;
  // 12 is the length of the replaced line: ten characters of "UserSetup=" and the two of its line
  // end. If the fixture's text lost that line, find would give npos and replace would throw.
  want.replace(want.find("UserSetup=\r\n"), 12, "UserSetup=1,1,1,1,11,22,33,4,1\r\nWndPos=-7,12\r\n");
  EXPECT_EQ(ReadSetup(), want) << "WndPos is added to its section; everything else is kept byte for byte";
}

// The desktop's own mode closes the list in each case; the optional 640x480 mode comes before it
// with the same depth.
plat::DisplayInfo Desktop(int w, int h, int depth, bool with_640) {
  plat::DisplayInfo d;
  d.desktop = plat::DisplayMode{w, h, depth, 60};
  if (with_640) d.modes.push_back(plat::DisplayMode{640, 480, depth, 60});
  d.modes.push_back(plat::DisplayMode{w, h, depth, 60});
  return d;
}

TEST_F(MastovStartTest, DisplayCheckWithItsStartOverrideAndNoMidiQuestion) {
  struct Case {
    const char* what;
    plat::DisplayInfo display;
    uint32_t held;  // a key held at start, 0 none
    bool window_switch;
    int32_t want_result;
    uint8_t want_full;
    bool want_box;
  } cases[] = {
      {"full screen kept", Desktop(1024, 768, 32, true), 0, false, 1, 1, false},
      {"F8 held: window", Desktop(1024, 768, 32, true), plat::kVkF8, false, 1, 0, false},
      {"W held: window", Desktop(1024, 768, 32, true), plat::kVkW, false, 1, 0, false},
      {"--window: window", Desktop(1024, 768, 32, true), 0, true, 1, 0, false},
      {"desktop of 640x480: full screen in spite of F8", Desktop(640, 480, 32, true), plat::kVkF8, false, 1, 1,
       false},
      {"depth 8: the colour message and the end", Desktop(1024, 768, 8, true), 0, false, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Full screen is asked for in each row, so a 0 in want_full shows that a held key or the
    // switch overrode the setup file.
    WriteSetup("[GameInfo]\r\nUserSetup=1\r\n");
    options_.display = c.display;
    options_.midi_available = false;  // asked nothing about in MASTOV
    engine::StartOptions o;
    o.force_window = c.window_switch;
    TestMastovApp& app = MakeApp(o);
    // Comes after MakeApp, which makes the platform, and before CheckDisplay, which has to find
    // the key down.
    if (c.held) platform_->input().SetLive(c.held, true);
    app.ReadConfig();
    EXPECT_EQ(app.CheckDisplay(), c.want_result);
    EXPECT_EQ(app.settings().m_fullScreen, c.want_full);
    if (c.want_box) {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{Sjis(
                                "現在の環境では色数が少ないため、アプリケーションを実行できません。\n"
                                "ハイカラー以上のモードで実行して下さい。")});
    } else {
      EXPECT_TRUE(BoxTexts().empty()) << "no MIDI question";
    }
  }
}

TEST_F(MastovStartTest, StartUpMakesTheGameFolderCurrentAndFormsTheMagic) {
  // Starts from another folder, so that the change made by InitInstance can be seen.
  fs::current_path(fs::temp_directory_path());
  TestMastovApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  // Both sides are made canonical because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(folder_));
  EXPECT_EQ(app.state().m_rorodoZadaz, "RorodoZadaz:" + Sjis("テスト") + "-timer");
  EXPECT_EQ(app.start_result(), engine::StartResult::kRunning);
  app.ExitInstance();
}

TEST_F(MastovStartTest, ASecondCopyWithTheSameTitleEndsWithoutAWindow) {
  TestMastovApp& first = MakeApp();
  ASSERT_EQ(first.InitInstance(), 1);
  // The fixture holds one application at a time. Moving the first one's three owners out keeps it
  // alive when the next MakeApp fills these members again.
  auto first_platform = std::move(platform_);
  auto first_ctx = std::move(ctx_);
  auto first_app = std::move(app_);

  TestMastovApp& second = MakeApp();
  EXPECT_EQ(second.Run(), 0);
  EXPECT_EQ(second.start_result(), engine::StartResult::kOtherInstance);
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_EQ(second.window, nullptr);

  auto* fp = first_platform.get();
  // The request reaches the first copy in real time, so its loop is run up to 400 times with a 1
  // ms sleep, ending at the first raise. If none comes, the count stays 0 and the expectation
  // below fails.
  for (int i = 0; i < 400 && fp->hwindow().raise_count_ == 0; ++i) {
    first_app->RunOnce();
    usleep(1000);
  }
  EXPECT_EQ(fp->hwindow().raise_count_, 1) << "the first copy is asked to come to the front";
  // The second application goes while its context and platform still stand; the first is then
  // taken down in the same order, application, context, platform.
  app_.reset();
  first_app->ExitInstance();
  first_app.reset();
  first_ctx.reset();
  first_platform.reset();
}

}  // namespace
}  // namespace branch2::testing
