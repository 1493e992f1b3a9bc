// TRENK2's program: its profile from the program file's name, its setup
// file as a table, the creation in its order and refused at each fatal step
// with a clean teardown, the sound questions, the idle loop on the virtual
// clock, the activation with its keys and mixer lines, the folder archives
// of its data sets, a second start with the same title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/bytes.h"
#include "fixtures/sound_files.h"
#include "platform/keys.h"
#include "sound/cd_audio_player.h"
#include "trenk2_app_fixture.h"

namespace trenk2::testing {
namespace {

using engine::Sjis;

// ---------------------------------------------------------------------------
// The profile.

struct ProfileCase {
  const char* argv0;
  // The base name keeps the case of the program file; the three file names made from it are in
  // capitals.
  const char* base;
  const char* setup;
  const char* save;
  const char* registry;
};

TEST(Trenk2ProfileTest, TheFilesAreNamedAfterTheProgramFile) {
  // The folders and a ".exe" ending are dropped, so "/x/y/Trenk2.exe" gives the base "Trenk2" and
  // the setup file "TRENK2.SUF". An empty path falls back to "TRENK2", as does the null pointer
  // checked after the loop.
  const std::vector<ProfileCase> cases = {
      {"/opt/game/trenk2", "trenk2", "TRENK2.SUF", "TRENK2.SAV", "TRENK2.REG"},
      {"./trenk", "trenk", "TRENK.SUF", "TRENK.SAV", "TRENK.REG"},
      {"Sidegame", "Sidegame", "SIDEGAME.SUF", "SIDEGAME.SAV", "SIDEGAME.REG"},
      {"/x/y/Trenk2.exe", "Trenk2", "TRENK2.SUF", "TRENK2.SAV", "TRENK2.REG"},
      {"", "TRENK2", "TRENK2.SUF", "TRENK2.SAV", "TRENK2.REG"},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.argv0);
    EXPECT_EQ(ProgramBaseName(c.argv0), c.base);
    const engine::ProgramProfile p = MakeProfile(ProgramBaseName(c.argv0));
    EXPECT_EQ(p.setup_file, c.setup);
    EXPECT_EQ(p.save_file, c.save);
    EXPECT_EQ(p.registry_file, c.registry);
  }
  EXPECT_EQ(ProgramBaseName(nullptr), "TRENK2");
}

TEST(Trenk2ProfileTest, TheSaveFileStoresAndDataNames) {
  const engine::ProgramProfile p = MakeProfile("trenk2");
  const engine::ProgramProfile k = engine::ProgramProfile::Kolven();
  EXPECT_EQ(p.slot_count, 30u);
  // Three more entries than there are slots, so the two counts can't stand in for each other.
  EXPECT_EQ(p.directory_entries, 33u);
  EXPECT_EQ(p.thumb_width, 240);
  EXPECT_EQ(p.thumb_height, 180);
  EXPECT_EQ(p.flag_count, 2048);
  EXPECT_EQ(p.variable_count, 2048);
  EXPECT_FALSE(p.wav_names_as_ogg) << "\".WAV\" then \".OGG\"";
  // One extension for each archive set, by position. "GGD" is the one that
  // TheGraphicsSetAddsItsExtension sees added to a bare name.
  EXPECT_EQ(p.archive_extensions, (std::array<std::string, 7>{"", "GGD", "MID", "WAV", "WAV", "WAV", ""}));
  // KOLVEN's for the rest.
  EXPECT_EQ(p.archive_names, k.archive_names);
  EXPECT_EQ(p.bgm_mixer_line, 1);
  EXPECT_EQ(p.scenario_name_length, 9u);
  EXPECT_EQ(p.cd_track_folder, k.cd_track_folder);
  EXPECT_EQ(p.cd_track_stem, k.cd_track_stem);
  EXPECT_EQ(p.start_scenario, "START");
}

// ---------------------------------------------------------------------------
// The setup file.

class Trenk2ConfigTest : public Trenk2AppFixture {};

struct SetupCase {
  const char* what;
  std::string text;  // the setup file ("" none)
  // The order is shared with `got` in the test below and with the nine values of a UserSetup line;
  // moving one entry means moving it in all three.
  std::array<int32_t, 9> want;  // full screen, voice, effects, music, three volumes, speed, ninth
  uint8_t bgm_type;
};

TEST_F(Trenk2ConfigTest, TheSetupFileGivesTheSettings) {
  // The first two rows expect the same values, so a setup file without UserSetup and no setup file
  // at all lead to the same defaults. The full row differs from the defaults in every value but
  // voice-to-effects switches that happen to agree, and the BGMTYPE rows show 6 stored as 2, 4
  // stored as 4 and a missing entry as 1.
  const std::vector<SetupCase> cases = {
      {"no UserSetup", "[StartUpInfo]\r\nTITLE=t\r\n", {0, 1, 1, 1, 128, 128, 128, 3, 1}, 1},
      {"no setup file", "", {0, 1, 1, 1, 128, 128, 128, 3, 1}, 1},
      {"a full UserSetup", "[GameInfo]\r\nUserSetup=1,0,1,0,10,20,30,5,0\r\n", {1, 0, 1, 0, 10, 20, 30, 5, 0}, 1},
      {"BGMTYPE 6", "[StartUpInfo]\r\nBGMTYPE=6\r\n", {0, 1, 1, 1, 128, 128, 128, 3, 1}, 2},
      {"BGMTYPE 4", "[StartUpInfo]\r\nBGMTYPE=4\r\n", {0, 1, 1, 1, 128, 128, 128, 3, 1}, 4},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The file of the previous case is still in the folder, so a case without one has to remove
    // it.
    if (c.text.empty()) fs::remove(folder_ / "TRENK2.SUF");
    else WriteSetup(c.text);
    TestTrenk2App& app = MakeApp();
    // A missing file is no failure: reading still reports 1 and leaves the defaults.
    ASSERT_EQ(app.ReadConfig(), 1);
    const engine::EngineSettings& s = app.settings();
    // The settings differ in type, so each is widened to int32_t before the comparison.
    auto n = [](auto v) { return static_cast<int32_t>(v); };
    const std::array<int32_t, 9> got = {n(s.m_fullScreen),  n(s.m_voiceOn),      n(s.m_effectsOn),
                                        n(s.m_musicOn),     n(s.m_voiceVolume),  n(s.m_effectVolume),
                                        n(s.m_musicVolume), n(s.m_messageSpeed), n(s.m_textShown)};
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(s.m_bgmType, c.bgm_type);
    // KOLVEN's data names in the current folder.
    EXPECT_EQ(app.state().m_archiveNames, engine::ProgramProfile::Kolven().archive_names);
    for (const std::string& f : app.state().m_dataFolders) EXPECT_EQ(f, ".\\");
  }
}

TEST_F(Trenk2ConfigTest, ASecondStartWithTheSameTitleRaisesTheFirstAndMakesNoWindow) {
  TestTrenk2App& first = MakeApp();
  ASSERT_EQ(first.InitInstance(), 1);
  // The fixture's members are moved out to keep the first copy alive while MakeApp() fills them
  // again for the second.
  auto first_platform = std::move(platform_);
  auto first_ctx = std::move(ctx_);
  auto first_app = std::move(app_);

  TestTrenk2App& second = MakeApp();
  // The second start ends inside Run(), which returns 0 with its own start result and before a
  // window exists.
  EXPECT_EQ(second.Run(), 0);
  EXPECT_EQ(second.start_result(), engine::StartResult::kOtherInstance);
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_EQ(second.window, nullptr);

  auto* fp = first_platform.get();
  // The request to come forward needs real time to arrive, so this waits with usleep and not on
  // the virtual clock. It gives up after 400 rounds of at least 1 ms each, about 0.4 s or more,
  // and the first copy has to run its loop in each round to notice the request.
  for (int i = 0; i < 400 && fp->hwindow().raise_count_ == 0; ++i) {
    first_app->RunOnce();
    usleep(1000);
  }
  EXPECT_EQ(fp->hwindow().raise_count_, 1) << "the first copy is asked to come to the front";
  // For each copy the app goes first, then its context and its platform, so nothing outlives what
  // it was built on.
  app_.reset();
  ctx_.reset();
  platform_.reset();
  first_app->ExitInstance();
  first_app.reset();
  first_ctx.reset();
  first_platform.reset();
}

struct DisplayCase {
  const char* what;
  plat::DisplayMode desktop;
  // When false, the mode isn't looked at and `refresh` has no meaning.
  bool found;
  int32_t refresh;
};

TEST_F(Trenk2ConfigTest, FullScreenKeepsTheRefreshRateOfADesktopOfAtLeast640x480) {
  // A desktop of 640 x 480 or more binds the search to its own rate, so 70 Hz finds nothing among
  // 75, 60 and 75. The 600 x 400 desktop sets no rate, and the first 32-bit mode in the list, at
  // 60 Hz, is taken.
  const std::vector<DisplayCase> cases = {
      {"desktop at 75 Hz: the 75 Hz mode", {1280, 1024, 32, 75}, true, 75},
      {"desktop at 70 Hz: none at that rate", {1280, 1024, 32, 70}, false, 0},
      {"a desktop below 640 x 480: any rate", {600, 400, 32, 70}, true, 60},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    plat::DisplayInfo d;
    d.desktop = c.desktop;
    // The 16-bit mode at 75 Hz comes first so that a search that overlooked the depth would stop
    // at it.
    d.modes = {plat::DisplayMode{640, 480, 16, 75}, plat::DisplayMode{640, 480, 32, 60},
               plat::DisplayMode{640, 480, 32, 75}};
    options_.display = d;
    TestTrenk2App& app = MakeApp();
    EXPECT_EQ(app.FindDisplayMode(32), c.found);
    if (c.found) {
      EXPECT_EQ(app.m_fullScreenMode.depth, 32);
      EXPECT_EQ(app.m_fullScreenMode.refresh, c.refresh);
    }
  }
}

// ---------------------------------------------------------------------------
// The creation.

class Trenk2WindowTest : public Trenk2AppFixture {};

TEST_F(Trenk2WindowTest, TheCreationRunsItsStepsInOrder) {
  RecordingWindow& w = Start();
  // The whole log is compared, so a step that is added, dropped or moved has to be changed here
  // too.
  EXPECT_EQ(w.m_createLog, (std::vector<std::string>{"window", "objects", "sound system", "mixer", "layer manager",
                                                     "image set", "data sets", "shown", "save file",
                                                     "script context", "cursor set", "popup menu", "created"}));
  // The objects in the order the steps make them.
  std::vector<std::string> made;
  // Keeps the log lines that begin with "make " and cuts those five characters off.
  for (const std::string& l : log_.lines)
    if (l.rfind("make ", 0) == 0) made.push_back(l.substr(5));
  // In the CD entry, 2 and 17 are the first and last track that
  // ACdTrackPausesWithTheFocusAndResumes reads back from the player.
  const std::vector<std::string> order = {"movie",  "midi",         "cd -1 2 17",   "mixer",        "sound",
                                          "layers", "archives GGD", "archives MIDI", "archives WMSC", "archives SE",
                                          "archives VOICE", "archives DATA", "save file", "script", "cursors",
                                          "popup menu"};
  // Looks for `order` as a subsequence: other objects may be made in between, but `at` moves on
  // only when the next expected name turns up. If "mixer" were made just once and before "midi",
  // it would be passed over and `at` would stop at 3 of 16.
  size_t at = 0;
  for (const std::string& m : made)
    if (at < order.size() && m == order[at]) ++at;
  EXPECT_EQ(at, order.size()) << "made: " << ::testing::PrintToString(made);
  EXPECT_TRUE(log_.Has("mixer set 0 255"));
  EXPECT_TRUE(log_.Has("script connect"));
  // The CD player is made at the start but must not play until something asks for it.
  ASSERT_NE(w.cdAudio(), nullptr);
  EXPECT_FALSE(w.cdAudio()->IsPlaying());
  // No engine-drawn screens and no panel sound.
  EXPECT_EQ(w.screens(), nullptr);
  EXPECT_FALSE(w.IsSystemScreenOpen());
  EXPECT_FALSE(log_.Has("make screens"));
  EXPECT_NE(w.screenImageExport(), nullptr) << "the screen image export stays";
  // The construction's records and switches: the 64 click areas and their
  // 64 arrow-key link records (op 136) all empty.
  engine::CClickAreas* areas = w.clickAreas();
  ASSERT_NE(areas, nullptr);
  EXPECT_EQ(areas->m_clickAreas.size(), 64u);
  EXPECT_EQ(areas->m_areaLinks.size(), 64u);
  EXPECT_EQ(areas->m_areaCount, 0);
  auto empty_area = [](const engine::ClickArea& a) {
    return a.rect.left == 0 && a.rect.top == 0 && a.rect.right == 0 && a.rect.bottom == 0 && a.kind == 0 && a.number == 0 && a.red == 0 && a.green == 0 && a.blue == 0 &&
           a.highlighted == 0;
  };
  auto empty_links = [](const std::array<int8_t, 9>& l) {
    return std::all_of(l.begin(), l.end(), [](int8_t n) { return n == 0; });
  };
  EXPECT_TRUE(std::all_of(areas->m_clickAreas.begin(), areas->m_clickAreas.end(), empty_area));
  EXPECT_TRUE(std::all_of(areas->m_areaLinks.begin(), areas->m_areaLinks.end(), empty_links));
  // The array begins at item 6, so item 11 is entry 5 and item 18 is entry 12. These two start
  // disabled and the other eleven enabled.
  for (int32_t item = 6; item <= 18; ++item)
    EXPECT_EQ(w.m_menuEnables[static_cast<size_t>(item - 6)], item == 11 || item == 18 ? 0 : 1) << item;
  app_->ExitInstance();
}

struct CreateCase {
  const char* what;
  // The name of the object whose making is refused, as it appears in the creation log; empty when
  // the case fails in another way.
  std::string refuse;
  // This and the following defaults describe a start that succeeds, so each row changes only the
  // one thing that has to fail.
  uint8_t sound_status = 0;
  bool layers_init = true;
  int32_t image_archives = 1;
  bool code_block = true;
};

TEST_F(Trenk2WindowTest, AFailureAtEachFatalStepRefusesTheWindowAndTearsDown) {
  // The rows are filled by position, so a late field needs the ones before it written out: {"", 0,
  // true, 0} leaves sound and layers good and takes away the graphics archive.
  const std::vector<CreateCase> cases = {
      {"step 2: movie player", "movie"},
      {"step 2: MIDI player", "midi"},
      {"step 2: CD-audio player", "cd"},
      {"step 2: mixer", "mixer"},
      {"step 2: sound system", "sound"},
      {"step 3: no sound device, answered No", "", 0x22},
      {"step 3: no ADPCM, answered No", "", 0x11},
      {"step 5: layer manager made", "layers"},
      {"step 5: layer manager initialised", "", 0, false},
      {"step 6: no graphics archive", "", 0, true, 0},
      {"step 6: graphics set not made", "archives GGD"},
      {"step 8: save file not made", "save file"},
      {"step 9: script context made", "script"},
      {"step 9: no scenario block", "", 0, true, 1, false},
      {"step 9: cursor set", "cursors"},
      {"step 9: popup menu", "popup menu"},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to the good defaults first, or the failure of the previous row would still be set.
    cfg_ = FakeConfig{};
    cfg_.refuse = c.refuse;
    cfg_.sound_status = c.sound_status;
    cfg_.layers_init = c.layers_init;
    cfg_.image_archives = c.image_archives;
    cfg_.script_code_block = c.code_block;
    // Matters to the two rows that get a sound question; there the No is what refuses the window.
    options_.answers = {plat::kAnswerNo};
    TestTrenk2App& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_FALSE(platform_->window().Exists());
    EXPECT_EQ(app.mainWindowBase(), nullptr);
    EXPECT_EQ(platform_->hwindow().present_count_, 0) << "no frame before the refusal";
    // Checked before ExitInstance(), so the refused start itself must have deleted all it had made
    // up to that step.
    ExpectAllDeleted();
    // Called after a failed start as well, so it has to cope with a main window that is already
    // gone.
    app.ExitInstance();
  }
}

TEST_F(Trenk2WindowTest, TheOptionalSetsMayAllFailToOpen) {
  // Here the archive sets are made but fail to open, which the start accepts; the graphics archive
  // counted by image_archives is the one it can't do without.
  cfg_.archives_open = false;
  Start();
  EXPECT_TRUE(platform_->window().Exists());
  app_->ExitInstance();
}

TEST_F(Trenk2WindowTest, WithoutTheGraphicsArchiveTheStartEndsWithItsMessage) {
  cfg_.image_archives = 0;
  TestTrenk2App& app = MakeApp();
  EXPECT_EQ(app.InitInstance(), 0);
  // Exactly one box: the start stops at the missing archive and asks nothing more.
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Sjis("連結ファイル GGD が使用できません。"));
}

struct QuestionCase {
  const char* what;
  // The upper four bits are the first number of the code line, so 0x32 is shown as 3.
  uint8_t status;
  // The code line shows only the low 16 bits, in hexadecimal.
  uint32_t result;
  bool midi;
  int32_t answer;
  const char* text;
  bool runs;
  std::array<uint8_t, 3> switches;  // voice, effects, music afterwards
};

TEST_F(Trenk2WindowTest, TheSoundQuestionsWithTheirCodeLine) {
  const char* kNoDevice = "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？";
  const char* kNoAdpcm =
      "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？";
  // In the first row 0x12345 is wider than 16 bits on purpose of the check: it must appear as
  // 2345. With no device, voice and effects go off for No and Yes alike, and music goes off only
  // where MIDI is missing too. Missing ADPCM leaves all three on.
  const std::vector<QuestionCase> cases = {
      {"no device, No", 0x22, 0x12345, true, plat::kAnswerNo, kNoDevice, false, {0, 0, 1}},
      {"no device, Yes", 0x22, 0x12345, true, plat::kAnswerYes, kNoDevice, true, {0, 0, 1}},
      {"no device and no MIDI, Yes", 0x32, 0xBEEF, false, plat::kAnswerYes, kNoDevice, true, {0, 0, 0}},
      {"no ADPCM, Yes: nothing off", 0x11, 0x7, true, plat::kAnswerYes, kNoAdpcm, true, {1, 1, 1}},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.what);
    cfg_ = FakeConfig{};
    cfg_.sound_status = c.status;
    cfg_.sound_result = c.result;
    cfg_.midi_device = c.midi;
    // Without MIDI the start asks KOLVEN's MIDI question first (answered Yes).
    WriteSetup("[StartUpInfo]\r\nTITLE=questions\r\n");
    // Answers are used in the order of the questions, so without MIDI a Yes has to come before the
    // case's own answer.
    options_.answers = c.midi ? std::vector<int32_t>{c.answer} : std::vector<int32_t>{plat::kAnswerYes, c.answer};
    TestTrenk2App& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), c.runs ? 1 : 0);
    char code[48];
    // Builds the expected ending from the case: status 0x32 with result 0xBEEF gives " ( CODE =
    // 3:beef )", and 0x22 with 0x12345 gives " ( CODE = 2:2345 )".
    std::snprintf(code, sizeof code, " ( CODE = %d:%x )", c.status >> 4, c.result & 0xFFFFu);
    ASSERT_EQ(BoxTexts().size(), c.midi ? 1u : 2u);
    if (!c.midi) EXPECT_EQ(BoxTexts()[0], Sjis("この環境ではＭＩＤＩの再生が出来ません。続行しますか？"));
    // The sound question is the last box whether or not the MIDI question came before it.
    EXPECT_EQ(BoxTexts().back(), Sjis(c.text) + code);
    EXPECT_EQ(platform_->boxes().back().caption_cp932, Sjis("警告"));
    const engine::EngineSettings& s = app.settings();
    EXPECT_EQ((std::array<uint8_t, 3>{static_cast<uint8_t>(s.m_voiceOn), static_cast<uint8_t>(s.m_effectsOn),
                                      static_cast<uint8_t>(s.m_musicOn)}),
              c.switches);
    if (!c.runs) EXPECT_EQ(platform_->hwindow().present_count_, 0) << "no frame presented";
    app.ExitInstance();
  }
}

TEST_F(Trenk2WindowTest, DestructionStopsTheMediaAndGivesTheLinesBack) {
  Start();
  app_->ExitInstance();
  EXPECT_TRUE(log_.Has("script persist"));
  EXPECT_TRUE(log_.Has("midi stop"));
  // Channel 33 lies outside the effect channels 0-31 that the return to the title stops, so it
  // needs a stop of its own here.
  EXPECT_TRUE(log_.Has("sound stop 33"));
  // All three mixer lines have to be restored, since the running game sets its own levels on them.
  EXPECT_TRUE(log_.Has("mixer restore 0"));
  EXPECT_TRUE(log_.Has("mixer restore 1"));
  EXPECT_TRUE(log_.Has("mixer restore 2"));
  ExpectAllDeleted();
}

// ---------------------------------------------------------------------------
// The idle loop on the virtual clock.

struct CadenceCase {
  uint32_t after_ms;
  bool frame;
  // A whole multiple of 17, never the full elapsed time.
  uint32_t base_moved;
};

TEST_F(Trenk2WindowTest, TheIdleLoopKeepsTheFrameCadence) {
  RecordingWindow& w = Start();
  plat::Clock& clock = platform_->clock();
  // A frame needs more than 17 ms: 16 and 17 give none. After 18 ms the base moves by 17 and the 1
  // ms left over counts towards the next frame. After 35 ms the base moves by 34, yet only one
  // frame is made, so late frames are dropped and not caught up.
  const std::vector<CadenceCase> cases = {{16, false, 0}, {17, false, 0}, {18, true, 17}, {35, true, 34}};
  for (const CadenceCase& c : cases) {
    SCOPED_TRACE(c.after_ms);
    // Setting the base to the current time makes after_ms the exact distance the idle pass sees.
    app_->m_frameBase = clock.Now();
    const uint32_t base = app_->m_frameBase;
    const int steps = app_->fakes->script->steps;
    w.events.clear();
    clock.Sleep(c.after_ms);
    const uint32_t now = clock.Now();
    EXPECT_EQ(app_->OnIdle(0), 1);
    std::vector<std::string> want;
    // When a frame is due it comes before the "L" event, which appears on every pass with or
    // without a frame.
    if (c.frame) want.push_back("F@" + std::to_string(now));
    want.push_back("L@" + std::to_string(now));
    EXPECT_EQ(w.events, want);
    EXPECT_EQ(app_->m_frameBase, base + c.base_moved);
    // The script advances once per pass and doesn't depend on the frame cadence.
    EXPECT_EQ(app_->fakes->script->steps, steps + 1) << "one instruction";
  }
  app_->ExitInstance();
}

TEST_F(Trenk2WindowTest, LostFocusRealignsTheBasesAndCountsNoPausedTime) {
  RecordingWindow& w = Start();
  plat::Clock& clock = platform_->clock();
  app_->OnIdle(0);
  // Both bases start at the same moment, so the two expected moves below can be worked out from
  // the single sleep of 120 ms.
  app_->m_frameBase = clock.Now();
  app_->m_slowBase = clock.Now();
  const uint32_t base = app_->m_frameBase;
  const uint32_t paused = app_->state().m_pausedTime;
  // The focus is lost through the queue, as the platform reports it, and takes effect when Pump()
  // handles the message.
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppDeactivate});
  Pump();
  ASSERT_FALSE(w.IsActive());
  w.events.clear();
  const int steps = app_->fakes->script->steps;
  clock.Sleep(120);
  EXPECT_EQ(app_->OnIdle(0), 1);
  EXPECT_TRUE(w.events.empty()) << "no catch-up frames";
  EXPECT_EQ(app_->fakes->script->steps, steps);
  // 120 is 7 x 17 + 1 and 2 x 50 + 20, so the bases move by 119 and 100. Keeping the remainders
  // leaves both cadences on their old grid, and the pass after the focus returns finds no pile of
  // overdue steps.
  EXPECT_EQ(app_->m_frameBase, base + 119) << "120 - 120 mod 17";
  EXPECT_EQ(app_->m_slowBase, base + 100) << "120 - 120 mod 50";
  EXPECT_EQ(app_->state().m_pausedTime, paused) << "no inactive time counted";
  app_->ExitInstance();
}

TEST_F(Trenk2WindowTest, WhileTheScrollViewRunsTheFrameAndScrollStepsAlternate) {
  RecordingWindow& w = Start();
  plat::Clock& clock = platform_->clock();
  app_->fakes->script->ready = 0;
  app_->fakes->layers->scrolling = true;
  EXPECT_TRUE(w.IsScrollViewRunning());
  w.events.clear();
  // Forty passes of 3 ms cover 120 ms, fine enough to show the gap between two steps.
  for (int i = 0; i < 40; ++i) {
    clock.Sleep(3);
    app_->OnIdle(0);
  }
  // Never a frame step and a scroll step within 10 ms of each other.
  std::vector<std::pair<char, uint32_t>> steps;
  // Keeps the frame ("F") and scroll ("A") steps with their times; substr(2) skips the letter and
  // the "@". The "L" events come on every pass and would hide the alternation.
  for (const std::string& e : w.events)
    if (e[0] == 'F' || e[0] == 'A') steps.emplace_back(e[0], static_cast<uint32_t>(std::stoul(e.substr(2))));
  // With too few steps the loop below would pass without having compared anything; the two counts
  // after it make sure that both kinds occurred.
  ASSERT_GE(steps.size(), 4u);
  int frames = 0, scrolls = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    (steps[i].first == 'F' ? frames : scrolls)++;
    // Only neighbours of different kinds are held to the 10 ms; two steps of the same kind in a
    // row aren't compared here.
    if (i > 0 && steps[i].first != steps[i - 1].first)
      EXPECT_GE(steps[i].second - steps[i - 1].second, 10u) << i;
  }
  EXPECT_GT(frames, 0);
  EXPECT_GT(scrolls, 0);
  // Without the scroll view the frame steps come every 17 ms again.
  app_->fakes->layers->scrolling = false;
  EXPECT_FALSE(app_->AlternatesIdleSteps(w));
  app_->ExitInstance();
}

TEST_F(Trenk2WindowTest, MinimisedTheScriptTakesNoStep) {
  Start();
  platform_->window().Minimize();
  const int steps = app_->fakes->script->steps;
  // Long enough for a frame to be due, so the missing script step comes from the minimised window
  // and not from too short a wait.
  platform_->clock().Sleep(40);
  // Still 1: the idle loop goes on while minimised, only the script stands still.
  EXPECT_EQ(app_->OnIdle(0), 1);
  EXPECT_EQ(app_->fakes->script->steps, steps);
  app_->ExitInstance();
}

TEST_F(Trenk2WindowTest, TheClocksWrapChangesNothing) {
  RecordingWindow& w = Start();
  plat::Clock& clock = platform_->clock();
  // Brings the clock to 0xFFFFFFF6, ten steps before it wraps to 0. The 35 ms slept next then end
  // at 25.
  clock.Sleep(0xFFFFFFFFu - clock.Now() - 9);
  app_->m_frameBase = clock.Now();
  const uint32_t base = app_->m_frameBase;
  clock.Sleep(35);
  // Makes sure the clock really wrapped; otherwise the test would repeat the ordinary cadence.
  ASSERT_LT(clock.Now(), base);
  w.events.clear();
  app_->OnIdle(0);
  ASSERT_FALSE(w.events.empty());
  EXPECT_EQ(w.events[0], "F@" + std::to_string(clock.Now()));
  // The sum wraps as well, to 24. This holds only while elapsed time is taken as an unsigned
  // 32-bit difference; comparing the two times directly would see the clock far behind the base.
  EXPECT_EQ(app_->m_frameBase, base + 34);
  app_->ExitInstance();
}

TEST_F(Trenk2WindowTest, TheScriptsEndDestroysTheWindow) {
  TestTrenk2App& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  // The script ends with its first instruction, so the first idle pass already meets the end.
  app.fakes->script->ends_after = 1;
  // The pass that destroys the window still returns 1, and only the next one, with no window left,
  // returns 0.
  EXPECT_EQ(app.OnIdle(0), 1);
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_EQ(app.OnIdle(0), 0);
  app.ExitInstance();
}

// ---------------------------------------------------------------------------
// Activation.

struct ActivationCase {
  const char* what;
  bool ctrl;
  bool shift;
  // The values expected after the resume, when both modes were on during the pause.
  uint8_t skip_after;
  uint8_t auto_after;
};

TEST_F(Trenk2WindowTest, ActivationKeepsSkipWithCtrlAndAutoModeWithShift) {
  const std::vector<ActivationCase> cases = {
      {"no key", false, false, 0, 0},
      {"Ctrl", true, false, 1, 0},
      {"Shift", false, true, 0, 1},
      {"both", true, true, 1, 1},
  };
  for (const ActivationCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingWindow& w = Start();
    // Handles what the start left in the queue, so that no late activation disturbs the flags set
    // below.
    Pump();
    SkipScript& script = *app_->fakes->script;
    w.PauseOrResume(false);
    // All three are switched on during the pause, so a mode that is 0 afterwards was cleared by
    // the resume, and one that is 1 was kept because its key was held.
    script.ctrl_skip = 1;
    script.auto_mode = 1;
    script.shift_skip = 1;
    // The keys must be down before the resume, which is when they are looked at.
    if (c.ctrl) Hold(plat::kVkControl, true);
    if (c.shift) Hold(plat::kVkShift, true);
    w.PauseOrResume(true);
    EXPECT_EQ(script.ctrl_skip, c.skip_after);
    EXPECT_EQ(script.auto_mode, c.auto_after);
    EXPECT_EQ(script.shift_skip, 1) << "the Shift-held skip is not auto mode";
    if (c.ctrl) Hold(plat::kVkControl, false);
    if (c.shift) Hold(plat::kVkShift, false);
    app_->ExitInstance();
  }
}

TEST_F(Trenk2WindowTest, ActivationMovesTheLinesThePlayersAndTheCursor) {
  RecordingWindow& w = Start();
  LevelMixer& mixer = *app_->fakes->mixer;
  app_->settings().m_musicVolume = 77;
  log_.lines.clear();
  w.PauseOrResume(false);
  // Pausing hands the lines back to the levels held before the game set them, so other programs
  // aren't left with the game's volumes.
  EXPECT_EQ(mixer.levels, mixer.saved) << "lines 0-2 at their saved levels";
  EXPECT_TRUE(log_.Has("midi pause"));
  EXPECT_TRUE(log_.Has("movie pause"));
  EXPECT_TRUE(log_.Has("script timer pause"));
  log_.lines.clear();
  w.PauseOrResume(true);
  EXPECT_EQ(mixer.levels, (std::array<int32_t, 3>{255, 77, 77})) << "line 0 full, lines 1 and 2 at the music volume";
  EXPECT_TRUE(log_.Has("midi resume"));
  EXPECT_TRUE(log_.Has("script timer resume"));
  // Once: a second activation without a pause sets nothing again.
  log_.lines.clear();
  w.PauseOrResume(true);
  // The line levels are set only on a change from paused to active; a repeated activation must
  // leave them alone.
  EXPECT_FALSE(log_.Has("mixer set 0 255"));
  app_->ExitInstance();
}

TEST_F(Trenk2WindowTest, ACdTrackPausesWithTheFocusAndResumes) {
  fs::create_directories(folder_ / "CDDA");
  // The file for track 2 has to be there before the window and its CD player are made.
  ASSERT_TRUE(fixtures::MakeToneOgg(folder_ / "CDDA" / "TRACK02.OGG", 22050, 2, 5.0));
  RecordingWindow& w = Start();
  Pump();
  plat::Clock& clock = platform_->clock();
  engine::CCdAudioPlayer& cd = *w.cdAudio();
  // The same 2 and 17 that the creation log shows for the CD player.
  EXPECT_EQ(cd.firstTrack(), 2);
  EXPECT_EQ(cd.lastTrack(), 17);
  cd.SetTrack(2, false);
  cd.Play();
  ASSERT_TRUE(cd.IsPlaying());
  // The place on the track (minutes, seconds, frames of 1/75 s), in ms.
  auto position = [&cd] {
    uint32_t t = 0, m = 0, sec = 0, f = 0;
    if (!cd.GetPosition(2, &t, &m, &sec, &f)) return -1;
    // One frame is 1000 / 75, about 13.3 ms, so the result is a little coarse: 22 frames give 293
    // ms. That is why the test asks for at least 250 after sleeping 300. A failed query gives -1,
    // which fails the checks.
    return static_cast<int32_t>((m * 60 + sec) * 1000 + f * 1000 / 75);
  };
  clock.Sleep(300);
  const int32_t before = position();
  EXPECT_GE(before, 250);
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppDeactivate});
  Pump();
  ASSERT_FALSE(w.IsActive());
  EXPECT_FALSE(cd.IsPlaying()) << "paused while inactive";
  // If the track ran on while inactive, it would come back about 1000 ms further, well past the 50
  // ms allowed below.
  clock.Sleep(1000);
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppActivate});
  // The return takes two messages, the application's activation and the window's with param 1.
  plat::Message window_active{plat::MsgKind::kWindowActivate};
  window_active.param = 1;
  platform_->queue().Post(window_active);
  Pump();
  ASSERT_TRUE(w.IsActive());
  ASSERT_TRUE(cd.IsPlaying()) << "playing again";
  const int32_t resumed = position();
  EXPECT_GE(resumed, before);
  EXPECT_LE(resumed, before + 50) << "from where it stood";
  // Sleeps again to show that the place really moves on, as IsPlaying() alone wouldn't prove it.
  clock.Sleep(300);
  EXPECT_GE(position() - resumed, 250);
  app_->ExitInstance();
}

// ---------------------------------------------------------------------------
// The folder archives of the real sets.

struct FolderCase {
  const char* what;
  std::vector<std::string> files;    // in DATA (a trailing '/' makes a folder)
  const char* name;                  // asked of the data set
  // An empty string means that the name must not open.
  const char* found;                 // the file whose bytes come back ("" none)
};

TEST_F(Trenk2WindowTest, TheDataSetsFindNamesInTheirFolders) {
  // When only the stem is asked for, files match without regard to case and the first in
  // case-folded order wins: "WAIT.A" comes before "wait.b" though it was written second. A given
  // extension narrows this, so "WAIT.B" opens "wait.b". Folders don't count, and a name with a
  // path in it finds nothing even if the file exists.
  const std::vector<FolderCase> cases = {
      {"a folder of the name is skipped", {"WAIT.0/", "wait.ani"}, "WAIT", "wait.ani"},
      {"case-folded order", {"wait.b", "WAIT.A"}, "WAIT", "WAIT.A"},
      {"the name as it stands", {"WAIT"}, "wait", "WAIT"},
      {"an extension given", {"WAIT.A", "wait.b"}, "WAIT.B", "wait.b"},
      {"nothing of the name", {"OTHER.A"}, "WAIT", ""},
      {"only a folder", {"WAIT.0/"}, "WAIT", ""},
      {"out of the folder", {"X"}, "..\\X", ""},
      {"a folder part", {"A/B"}, "A/B", ""},
  };
  // Uses the real archive sets on the test folder in place of the fakes.
  real_archives_ = true;
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, since a file left from the row before could answer for the name.
    fs::remove_all(folder_ / "DATA");
    fs::create_directories(folder_ / "DATA");
    for (const std::string& f : c.files) {
      if (f.back() == '/') {
        fs::create_directories(folder_ / "DATA" / f.substr(0, f.size() - 1));
      } else {
        // The name may itself hold a folder, as "A/B" does, so its parent is made first.
        fs::create_directories((folder_ / "DATA" / f).parent_path());
        // Each file holds its own name, so the bytes read back tell which one was opened.
        ASSERT_TRUE(fixtures::WriteBytes(folder_ / "DATA" / f, fixtures::BytesOf(f)));
      }
    }
    // The file really exists beside DATA, so "..\X" finds nothing because of its path and not for
    // want of a file.
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "X", fixtures::BytesOf("X")));
    RecordingWindow& w = Start();
    engine::IArchiveSet* data = w.archives(engine::kArchiveData);
    ASSERT_NE(data, nullptr);
    const bool opened = data->OpenFile(c.name, true);
    // The name opens exactly when the case names a file; the test reads the first character of
    // `found`, which is 0 for an empty string.
    EXPECT_EQ(opened, *c.found != 0);
    if (opened) {
      std::string bytes(static_cast<size_t>(data->GetFileSize()), '\0');
      // The buffer has the reported size, and a full read must return that same count.
      EXPECT_EQ(data->Read(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
      EXPECT_EQ(bytes, c.found);
      data->CloseFile();
    }
    app_->ExitInstance();
  }
}

TEST_F(Trenk2WindowTest, TheGraphicsSetAddsItsExtension) {
  real_archives_ = true;
  // Two files share the stem "BG" but differ in length, "picture" with 7 bytes and "text" with 4,
  // so the size of 7 shows that the GGD file was chosen.
  ASSERT_TRUE(fixtures::WriteBytes(folder_ / "GGD" / "BG.GGD", fixtures::BytesOf("picture")));
  ASSERT_TRUE(fixtures::WriteBytes(folder_ / "GGD" / "BG.TXT", fixtures::BytesOf("text")));
  RecordingWindow& w = Start();
  engine::IArchiveSet* images = w.archives(engine::kArchiveImage);
  ASSERT_NE(images, nullptr);
  ASSERT_TRUE(images->OpenFile("BG", true));
  EXPECT_EQ(images->GetFileSize(), 7);
  images->CloseFile();
  app_->ExitInstance();
}

}  // namespace
}  // namespace trenk2::testing
