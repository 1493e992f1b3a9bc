// MASTOV's main window: the creation in its steps, the destruction in its
// order, a failure at each step that can fail ending the start with a clean
// teardown, the sound system's questions, the close request, the save-file
// path and slot size, and the message box bytes.
#include <type_traits>

#include "app/main_window.h"
#include "mastov_app_fixture.h"

namespace branch2::testing {
namespace {

using engine::Sjis;

// Each test puts its conditions in place first (setup file, game folder, `cfg_`, `options_`,
// `fake_script_`), then calls MakeApp, starts the program with InitInstance or Run, and compares
// what the window, the fakes' log and the headless platform recorded. That order matters: MakeApp
// builds the platform and application from the options set so far. It also drops the previous
// application and empties `log_`, so a loop can start the program again and see only the new run's
// entries.
class MastovWindowTest : public MastovAppFixture {};

// The life log expected of a complete start in a window, compared whole, so a missing, extra or
// swapped step fails the test.
const std::vector<std::string> kWindowSteps = {
    "movie player", "CD-audio player", "mixer",          "sound system", "layer manager",
    "image set",    "data sets",       "save file",      "script context", "cursor set",
    "screen manager", "frame timer",   "channel volumes", "button window"};

TEST_F(MastovWindowTest, CreationFollowsItsStepsAndDestructionItsOrder) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full screen" : "window");
    WriteSetup(full ? "[GameInfo]\r\nUserSetup=1\r\n" : "[GameInfo]\r\nUserSetup=0\r\n");
    TestMastovApp& app = MakeApp();
    ASSERT_EQ(app.InitInstance(), 1);
    std::vector<std::string> want = kWindowSteps;
    // Index 7 is "save file", so in full screen the extra entry lands between "data sets" and
    // "save file".
    if (full) want.insert(want.begin() + 7, "shown again");
    EXPECT_EQ(app.window->m_lifeLog, want);
    EXPECT_TRUE(log_.Has("make cd -1 2 17")) << "CD drive -1, then 2 and 17";
    EXPECT_TRUE(log_.Has("sound mute effects 0"));
    EXPECT_TRUE(platform_->window().Exists());
    EXPECT_TRUE(app.frameTimer().ResolutionRequested()) << "the frame timer started";
    app.ExitInstance();
    EXPECT_FALSE(platform_->window().Exists());
    EXPECT_FALSE(app.frameTimer().ResolutionRequested()) << "the frame timer stopped";
    // The order is not the reverse of creation: the movie player is made first but goes fourth.
    // The CD player is absent because LoggingCdAudio logs nothing when destroyed.
    std::vector<std::string> deleted = log_.With("delete ");
    EXPECT_EQ(deleted, (std::vector<std::string>{"delete script", "delete layers", "delete sound", "delete movie",
                                                 "delete cursors", "delete mixer", "delete save file"}));
    EXPECT_TRUE(log_.Has("script persist")) << "the system record is written at WM_DESTROY";
  }
}

TEST_F(MastovWindowTest, AFailureAtAStepEndsTheStartWithItsMessageAndATeardown) {
  // Each row makes one step fail and leaves the other settings good. The two sound rows fail by
  // the answer No to a question, the others by the object itself.
  struct Case {
    const char* what;
    uint8_t sound_status;
    std::vector<int32_t> answers;
    bool layers_init;
    bool images;  // the game folder has "GGD"
    bool code_block;
    const char* last_step;
    const char* box;  // UTF-8 start of the one box, "" none
  } cases[] = {
      {"4: no sound device, No", 2, {plat::kAnswerNo}, true, true, true, "sound system",
       "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = 0:1234 )"},
      {"4: no ADPCM, No", 0x31, {plat::kAnswerNo}, true, true, true, "sound system",
       "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？ ( CODE = 3:1234 )"},
      {"5: the layer manager", 0, {}, false, true, true, "layer manager", ""},
      {"6: no image set", 0, {}, true, false, true, "image set", "連結ファイル GGD が使用できません。"},
      {"10: no scenario block", 0, {}, true, true, false, "script context", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cfg_.sound_status = c.sound_status;
    // The boxes show this result's low 16 bits in hex after the high four bits of the status: 0x31
    // with 0x51234 reads 3:1234, and status 2 reads 0:1234.
    cfg_.sound_result = 0x51234;
    // Every setting is written again for each row, since `cfg_` and the game folder outlive the
    // application. The scenario row, for one, needs the GGD folder back after the row before it
    // removed it.
    cfg_.layers_init = c.layers_init;
    // The window's own image set, in the game folder or not.
    if (c.images)
      fs::create_directories(folder_ / "GGD");
    else
      fs::remove_all(folder_ / "GGD");
    cfg_.script_code_block = c.code_block;
    options_.answers = c.answers;
    TestMastovApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(app.mainWindow(), nullptr) << "the window is deleted";
    EXPECT_FALSE(platform_->window().Exists());
    EXPECT_EQ(app.start_result(), engine::StartResult::kStopped);
    // Comparing the two lookups covers every row: an object that was made must be deleted, and one
    // the start never reached must show neither entry.
    EXPECT_EQ(log_.Has("make movie"), log_.Has("delete movie"));
    EXPECT_EQ(log_.Has("make sound"), log_.Has("delete sound"));
    EXPECT_EQ(log_.Has("make layers"), log_.Has("delete layers"));
    EXPECT_EQ(log_.Has("make script"), log_.Has("delete script"));
    // The cursor set follows the script context, the latest step that fails here, so no row may
    // reach it.
    EXPECT_FALSE(log_.Has("make cursors")) << "nothing after the failing step";
    if (*c.box) {
      ASSERT_EQ(platform_->boxes().size(), 1u);
      // The table is UTF-8 and the platform records code page 932, so the text is converted, then
      // compared in full.
      EXPECT_EQ(platform_->boxes()[0].text_cp932, Sjis(c.box));
      EXPECT_EQ(platform_->boxes()[0].caption_cp932, app.state().m_titleText) << "the title as caption";
    } else {
      EXPECT_TRUE(platform_->boxes().empty());
    }
    EXPECT_EQ(app.ExitInstance(), 0);
  }
}

// The three flags after the full-screen one go from 1,1,0 to 0,0,1: voice and effects are turned
// off, while music comes on although it was stored off. The setup file read after the exit holds
// the new flags, with the volumes and last two values unchanged.
TEST_F(MastovWindowTest, TheSoundDeviceQuestionAnsweredYesRunsWithVoiceAndEffectsOff) {
  cfg_.sound_status = 2;
  options_.answers = {plat::kAnswerYes};
  WriteSetup("[GameInfo]\r\nUserSetup=0,1,1,0,128,128,128,3,1\r\n");
  TestMastovApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  EXPECT_EQ(app.settings().m_voiceOn, 0u);
  EXPECT_EQ(app.settings().m_effectsOn, 0u);
  EXPECT_EQ(app.settings().m_musicOn, 1u);
  EXPECT_EQ(app.window->m_lifeLog, kWindowSteps);
  app.ExitInstance();
  EXPECT_NE(ReadSetup().find("UserSetup=0,0,0,1,128,128,128,3,1\r\n"), std::string::npos) << ReadSetup();
}

TEST_F(MastovWindowTest, WithoutScenariosTheRealContextStopsTheStart) {
  // Must come before MakeApp, which hands the flag to the application by value.
  fake_script_ = false;
  fs::remove_all(folder_ / "ISF");
  TestMastovApp& app = MakeApp();
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Sjis("連結ファイル ISF が使用できません。")});
}

TEST_F(MastovWindowTest, TheScenarioRunsToOpZeroWhoseCloseRequestEndsTheProgram) {
  fake_script_ = false;
  TestMastovApp& app = MakeApp();
  EXPECT_EQ(app.Run(), 0) << "the scenario reaches op 0";
  // START's two companion programs are not there: each start says so, in order.
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("STEP1 " + Sjis("を実行することができませんでした。")), std::string::npos);
  EXPECT_NE(boxes[1].find("STEP2 " + Sjis("を実行することができませんでした。")), std::string::npos);
  EXPECT_FALSE(platform_->window().Exists());
}

TEST_F(MastovWindowTest, SaveFilePathSlotSizeAndTheMessageBoxBytes) {
  CMainWnd* window = nullptr;
  std::vector<int> during;  // the in-message-box and game-input bytes while the box is up
  // The callback reads `window` while the box is up, and the pointer is null until the start has
  // finished, so the start itself must show no box.
  options_.on_box = [&](const plat::BoxRecord&) {
    during = {window->m_inMessageBox, window->m_gameInputActive};
  };
  TestMastovApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  CMainWnd& w = *app.window;
  window = &w;
  EXPECT_EQ(w.GetSaveFilePath(260), ".\\MASTOV.SAV");
  EXPECT_EQ(w.GetSaveFilePath(5), ".\\MA") << "at most n - 1 characters";
  app.fakes->fakes_.script->flags = 2048;
  app.fakes->fakes_.script->variables = 1000;
  // 2048 flags take 256 bytes at one bit each and 1000 variables take 4000 at four bytes each;
  // with the fixed 21000 a slot is 25256 bytes. Passing true gives the size of 60 slots, 1515360.
  EXPECT_EQ(w.GetSlotSize(false), 21000u + 256u + 4000u);
  EXPECT_EQ(w.GetSlotSize(true), 60u * (21000u + 256u + 4000u));

  // Game input is turned on first so that the 0 seen during the box and the 1 after it show a real
  // change and a real restore.
  w.SetGameInputActive(true);
  w.ShowMessage("x", plat::kBoxOk);
  EXPECT_EQ(during, (std::vector<int>{1, 0}));
  EXPECT_EQ(w.m_inMessageBox, 0) << "restored";
  EXPECT_EQ(w.m_gameInputActive, 1) << "restored";
  EXPECT_FALSE(w.SetThreadPriority(5)) << "levels 0 to 4 only";
  app.ExitInstance();
}

// Around an external program in full screen the saved levels of lines 0-2
// are kept and made the saved levels again, then the wave line is set to
// 255; in a window the mixer is left alone.
TEST_F(MastovWindowTest, AnExternalProgramGetsTheMixerStepOfFullScreen) {
  const fs::path program = folder_ / "Prog";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before it is run. Its exit code 3 is what RunProgram must return.
  std::ofstream(program) << "#!/bin/sh\nexit 3\n";
  fs::permissions(program, fs::perms::owner_all);
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full screen" : "window");
    WriteSetup(full ? "[GameInfo]\r\nUserSetup=1\r\n" : "[GameInfo]\r\nUserSetup=0\r\n");
    TestMastovApp& app = MakeApp();
    ASSERT_EQ(app.InitInstance(), 1);
    // Clears the same log object the fakes write to, so mixer calls made during the start are not
    // counted.
    log_ = EngineLog{};
    EXPECT_EQ(app.window->RunProgram(program, {}), 3);
    // The scenario's own start can set lines while the program runs (its
    // timer fires inside the wait), so only the saved-level step and the
    // wave line right after it are compared.
    const std::vector<std::string> mixer = log_.With("mixer ");
    std::vector<std::string> step;
    for (size_t i = 0; i < mixer.size(); ++i) {
      if (mixer[i].rfind("mixer saved ", 0) != 0) continue;
      step.push_back(mixer[i]);
      if (i + 1 < mixer.size() && mixer[i + 1].rfind("mixer saved ", 0) != 0) step.push_back(mixer[i + 1]);
    }
    const std::vector<std::string> want =
        full ? std::vector<std::string>{"mixer saved 0 10", "mixer saved 1 11", "mixer saved 2 12", "mixer set 0 255"}
             : std::vector<std::string>{};
    EXPECT_EQ(step, want);
    app.ExitInstance();
  }
}

TEST_F(MastovWindowTest, TheWindowModeSwitchTurnsAndIsIgnoredOnceQuitting) {
  TestMastovApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  CMainWnd& w = *app.window;
  ASSERT_EQ(app.settings().m_fullScreen, 0);
  w.SendCommand(CMainWnd::kCmdWindowMode);
  EXPECT_EQ(app.settings().m_fullScreen, 1);
  EXPECT_TRUE(platform_->window().IsFullScreen());
  w.SendCommand(CMainWnd::kCmdWindowMode);
  EXPECT_EQ(app.settings().m_fullScreen, 0);
  EXPECT_FALSE(platform_->window().IsFullScreen());
  // Set directly in place of going through the quit confirmation. The mode is 0 here, so a switch
  // that still worked would show as 1.
  w.m_quitting = 1;
  w.SendCommand(CMainWnd::kCmdWindowMode);
  EXPECT_EQ(app.settings().m_fullScreen, 0) << "ignored after the quit confirmation";
  app.ExitInstance();
}

TEST_F(MastovWindowTest, ActivationPausesAndResumesTheMediaAndTheFrameTimer) {
  // The seventh value, 77, is the music volume. It differs from the 128s beside it, so the level
  // set on the CD line can have come only from there.
  WriteSetup("[GameInfo]\r\nUserSetup=0,1,1,1,128,128,77,3,1\r\n");
  TestMastovApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  Pump();
  CMainWnd& w = *app.window;
  log_ = EngineLog{};
  w.HandleMessage(plat::Message{plat::MsgKind::kAppDeactivate});
  EXPECT_FALSE(w.IsActive());
  EXPECT_TRUE(app.frameTimer().IsPaused());
  EXPECT_TRUE(log_.Has("cd pause"));
  EXPECT_TRUE(log_.Has("movie pause"));
  EXPECT_TRUE(log_.Has("mixer restore 2")) << "the CD line gets its saved level back";
  log_ = EngineLog{};
  // The return is made of two messages, the application's activation and then the window's with
  // param 1; the checks follow both.
  w.HandleMessage(plat::Message{plat::MsgKind::kAppActivate});
  plat::Message activate{plat::MsgKind::kWindowActivate};
  activate.param = 1;
  w.HandleMessage(activate);
  EXPECT_TRUE(w.IsActive());
  EXPECT_FALSE(app.frameTimer().IsPaused());
  EXPECT_TRUE(log_.Has("cd resume"));
  EXPECT_TRUE(log_.Has("mixer set 2 77")) << "the CD line follows the music volume";
  app.ExitInstance();
  // The log was cleared after the deactivation, so its "mixer restore 2" cannot satisfy these
  // checks; the three restores belong to what came later.
  EXPECT_TRUE(log_.Has("mixer restore 0"));
  EXPECT_TRUE(log_.Has("mixer restore 1"));
  EXPECT_TRUE(log_.Has("mixer restore 2"));
}

// MASTOV's window is built on the shared main-window base, not on KOLVEN's window.
static_assert(std::is_base_of_v<engine::CMainWndBase, CMainWnd>);
// Two classes share the name CMainWnd: unqualified it is branch2's here, with `engine::` the other
// one. A wrong base stops the build.
static_assert(!std::is_base_of_v<engine::CMainWnd, CMainWnd>);

}  // namespace
}  // namespace branch2::testing
