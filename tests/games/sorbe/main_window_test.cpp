// SORBE's main frame: its creation refused at each step with a clean
// teardown, the sound system's questions in SORBE's wording, the child
// windows kept across display changes and a restore from minimised, the
// idle loop on the virtual clock, the click-area poll beside and over a
// child window, back to the title, the close without a question.
#include "games/sorbe/app/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "games/sorbe/graphics/layer_manager.h"
#include "platform/keys.h"
#include "sorbe_app_fixture.h"
#include "sound/cd_audio_player.h"
#include "windows/cursor_set.h"

namespace sorbe::testing {
namespace {

std::array<int32_t, 4> Corners(const plat::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

using engine::Sjis;

// Holds the steps the cases share. The app, the platform, the log and the fakes' settings come
// from SorbeAppFixture, so a change to cfg_ or options_ has to come before Start.
class SorbeWindowTest : public SorbeAppFixture {
 protected:
  CMainWnd& Start() {
    TestSorbeApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    return *app.window;
  }
  // The window shown with no script step ready, the clock 5 ms after the
  // frame base it gives; answers the base.
  uint32_t StartFiveAfterTheFrameBase() {
    Start();
    app_->fakes->script->ready = 0;
    // This first call settles m_frameBase, which OnIdle moves, so the base is read after it and
    // not before.
    app_->OnIdle(0);
    const uint32_t base = app_->m_frameBase;
    // Sleeps only the part still missing: with the clock 2 ms past the base it sleeps 3. The clock
    // must not be past base + 5 yet, as the unsigned difference would wrap to a very long sleep.
    platform_->clock().Sleep(base + 5 - platform_->clock().Now());
    return base;
  }
  CChildWindowStandIn& Child(int32_t i) { return *static_cast<CChildWindowStandIn*>(app_->window->child(i)); }
  // Every object the fakes made has gone again.
  void ExpectAllDeleted() {
    // A balance for each name: a "make" line adds one and a "delete" line takes one away. A leak
    // leaves 1 and a double delete leaves -1, so both fail the check for 0.
    std::map<std::string, int> alive;
    for (const std::string& l : log_.lines) {
      // The CD player is left out of the balance because its line carries arguments, as in "make
      // cd -1 2 17", and not a bare name.
      if (l.rfind("make ", 0) == 0 && l.rfind("make cd", 0) != 0) alive[l.substr(5)]++;
      if (l.rfind("delete ", 0) == 0) alive[l.substr(7)]--;
    }
    for (const auto& [name, n] : alive) EXPECT_EQ(n, 0) << name;
  }
};

// One refused start. The defaults describe a start that succeeds, so a row spells out only what
// goes wrong; as the rows are filled by position, a row that sets a late field must repeat the
// defaults before it.
struct CreateCase {
  const char* what;
  std::string refuse;
  uint8_t sound_status = 0;
  bool layers_init = true;
  int32_t image_archives = 1;
  bool code_block = true;
};

TEST_F(SorbeWindowTest, AFailureAtEachStepRefusesTheWindowAndTearsDown) {
  const std::vector<CreateCase> cases = {
      {"step 1: movie player", "movie"},
      {"step 1: sequencer", "midi"},
      {"step 1: CD-audio player", "cd"},
      {"step 1: mixer", "mixer"},
      {"step 1: sound system", "sound"},
      {"step 2: no sound device, answered No", "", 0x22},
      {"step 2: no ADPCM, answered No", "", 0x11},
      {"step 4: layer manager made", "layers"},
      {"step 4: layer manager initialised", "", 0, false},
      {"step 5: no graphics archive", "", 0, true, 0},
      {"step 5: graphics set not made", "archives GGD"},
      {"step 8: script context made", "script"},
      {"step 8: no scenario block", "", 0, true, 1, false},
      {"step 9: cursor set", "cursors"},
      {"step 9: popup menu", "popup menu"},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the defaults again, so that the refusal of the row before cannot be what stops
    // this one.
    cfg_ = FakeConfig{};
    cfg_.refuse = c.refuse;
    cfg_.sound_status = c.sound_status;
    cfg_.layers_init = c.layers_init;
    cfg_.image_archives = c.image_archives;
    cfg_.script_code_block = c.code_block;
    // The answer No is what turns the two sound questions of step 2 into refusals; with Yes the
    // start would go on, as the question cases further down show.
    options_.answers = {plat::kAnswerNo};
    TestSorbeApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_FALSE(platform_->window().Exists());
    EXPECT_EQ(app.mainWindowBase(), nullptr);
    EXPECT_EQ(platform_->hwindow().present_count_, 0) << "no frame before the refusal";
    // Checked before ExitInstance, which shows that the refused start itself deleted what it had
    // made.
    ExpectAllDeleted();
    app.ExitInstance();
  }
}

TEST_F(SorbeWindowTest, WithoutTheGraphicsArchiveTheStartEndsWithItsMessage) {
  cfg_.image_archives = 0;
  TestSorbeApp& app = MakeApp();
  EXPECT_EQ(app.InitInstance(), 0);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Sjis("連結ファイル QVGRP が使用できません。"));
}

TEST_F(SorbeWindowTest, TheOptionalSetsMayAllFailToOpen) {
  // Unlike image_archives = 0, which ends the start, this makes the archives fail to open while
  // the graphics archive still counts as present.
  cfg_.archives_open = false;
  CMainWnd& w = Start();
  EXPECT_TRUE(platform_->window().Exists());
  // The whole list is compared, so a step that is missing, added or moved fails here, even when
  // the window still comes up.
  EXPECT_EQ(w.m_createLog, (std::vector<std::string>{"window", "objects", "sound system", "mixer", "layer manager",
                                                     "image set", "data sets", "music file", "script context",
                                                     "cursor set", "popup menu", "created"}));
  EXPECT_TRUE(log_.Has("make cd -1 2 17")) << "the default device, tracks 2-17";
  ASSERT_NE(w.cdAudio(), nullptr);
  EXPECT_FALSE(w.cdAudio()->IsPlaying()) << "never started";
  EXPECT_TRUE(log_.Has("mixer set 0 255"));
  for (const std::string& l : log_.lines) EXPECT_EQ(l.find("save file"), std::string::npos) << l;
  app_->ExitInstance();
}

// One sound question with its answer, and what the start does after it. In the rows a status
// ending in 2 leads to the question about the missing device and one ending in 1 to the ADPCM
// question.
struct QuestionCase {
  const char* what;
  uint8_t status;
  // Only the low 16 bits reach the message: 0x12345 is shown as 2345.
  uint32_t result;
  bool sequencer;
  int32_t answer;
  const char* text;
  bool runs;
  // A missing device turns voice and effects off whichever answer is given, and a missing
  // sequencer turns music off too. Missing ADPCM leaves all three on.
  std::array<uint8_t, 3> switches;  // voice, effects, music afterwards
};

TEST_F(SorbeWindowTest, TheSoundQuestionsAreSorbesWithTheirCodeLine) {
  const char* kNoDevice = "この環境ではDirectSoundの使用ができないため、効果音が再生できません。続行しますか？";
  const char* kNoAdpcm = "この環境ではADPCM形式のファイルが使用できないため、効果音が再生できない場合があります。続行しますか？";
  const std::vector<QuestionCase> cases = {
      {"no device, No", 0x22, 0x12345, true, plat::kAnswerNo, kNoDevice, false, {0, 0, 1}},
      {"no device, Yes", 0x22, 0x12345, true, plat::kAnswerYes, kNoDevice, true, {0, 0, 1}},
      {"no device, Yes, no sequencer", 0x32, 0xBEEF, false, plat::kAnswerYes, kNoDevice, true, {0, 0, 0}},
      {"no ADPCM, Yes", 0x11, 0x7, true, plat::kAnswerYes, kNoAdpcm, true, {1, 1, 1}},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.what);
    cfg_ = FakeConfig{};
    cfg_.sound_status = c.status;
    cfg_.sound_result = c.result;
    cfg_.midi_device = c.sequencer;
    // ExitInstance writes to the setup file, so each row puts the same text back and does not
    // start from what the row before left there.
    WriteSetup(fixtures::SorbeSetupText("timer"));
    // A sequencer that cannot play is asked about before the window (answered Yes).
    options_.answers = c.sequencer ? std::vector<int32_t>{c.answer} : std::vector<int32_t>{plat::kAnswerYes, c.answer};
    TestSorbeApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), c.runs ? 1 : 0);
    char code[48];
    // The upper four bits of the status come first, then the result in hex. Status 0x22 with
    // result 0x12345 gives " ( CODE = 2:2345 )".
    std::snprintf(code, sizeof code, " ( CODE = %d:%x )", c.status >> 4, c.result & 0xFFFFu);
    ASSERT_EQ(BoxTexts().size(), c.sequencer ? 1u : 2u);
    if (!c.sequencer) EXPECT_EQ(BoxTexts()[0], Sjis("この環境ではＭＩＤＩの再生が出来ません。続行しますか？"));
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

TEST_F(SorbeWindowTest, CloseDeletesThePopupMenuAndAsksNothing) {
  CMainWnd& w = Start();
  // Post only queues the message; the close happens inside Pump. The frame object can still be
  // asked for its state afterwards, although its platform window is gone.
  platform_->queue().Post(plat::Message{plat::MsgKind::kClose});
  Pump();
  EXPECT_TRUE(log_.Has("popup menu destroy"));
  EXPECT_TRUE(log_.Has("delete popup menu"));
  EXPECT_EQ(w.popupMenu(), nullptr);
  EXPECT_TRUE(w.IsQuitting());
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_TRUE(BoxTexts().empty());
  // Destroyed: lines 0-2 given back, the music channel stopped, no file written.
  EXPECT_TRUE(log_.Has("mixer restore 0"));
  EXPECT_TRUE(log_.Has("mixer restore 1"));
  EXPECT_TRUE(log_.Has("sound stop 33"));
  EXPECT_FALSE(log_.Has("script persist"));
  app_->ExitInstance();
}

// Six child windows at places of their own, some shown.
void PlaceChildren(CMainWnd& w, std::array<plat::Rect, 6>& rects, std::array<bool, 6>& shown) {
  for (int32_t i = 0; i < 6; ++i) {
    auto* c = static_cast<CChildWindowStandIn*>(w.child(i));
    // Each window gets a rectangle of its own, so places swapped between two windows would show.
    // Window 2, for example, gets 20, 302, 220, 402.
    rects[static_cast<size_t>(i)] = plat::Rect{10 * i, 300 + i, 10 * i + 200, 400 + i};
    shown[static_cast<size_t>(i)] = i % 2 == 0;
    c->rect = rects[static_cast<size_t>(i)];
    c->visible = shown[static_cast<size_t>(i)];
    // Any value but 0 would do: the display change has to set the mode back to 0, which could not
    // be seen if it were 0 already.
    c->paint_mode = 3;
  }
}

TEST_F(SorbeWindowTest, FullScreenAndBackKeepTheChildWindows) {
  CMainWnd& w = Start();
  std::array<plat::Rect, 6> rects;
  std::array<bool, 6> shown;
  PlaceChildren(w, rects, shown);
  // Full screen first, then the window again. The places are set once before the loop, so they
  // have to survive both changes in a row.
  for (int32_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    w.SetDisplayMode(mode, 0);
    EXPECT_EQ(platform_->window().IsFullScreen(), mode == 1);
    for (int32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(Corners(Child(i).rect), Corners(rects[static_cast<size_t>(i)])) << i;
      EXPECT_EQ(Child(i).visible, shown[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(Child(i).paint_mode, 0) << i;
    }
    // The change must not leave updates switched off.
    EXPECT_EQ(w.m_updatesEnabled, 1);
  }
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, ASecondChangeToFullScreenDoesNothingUnlessForced) {
  CMainWnd& w = Start();
  std::vector<std::string>& trace = platform_->desktop().trace;
  w.ChangeDisplayMode(1, 0);
  trace.clear();
  // The mode is already set, so the call answers 0 and the desktop trace stays empty. The second
  // argument of 1 below forces the change through all the same.
  EXPECT_EQ(w.ChangeDisplayMode(1, 0), 0);
  EXPECT_TRUE(trace.empty());
  w.ChangeDisplayMode(1, 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "display 640x480 -> 0"), 1);
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, ARestoreFromMinimisedPutsTheChildWindowsBack) {
  WriteSetup("[StartUpInfo]\r\nTITLE=fixture-sorbe-min\r\n[GameInfo]\r\nUserSetup=1\r\n");
  CMainWnd& w = Start();
  // Full screen is needed here, because the deactivation below relies on it to minimise the window
  // and keep the places.
  w.SetDisplayMode(1, 0);
  std::array<plat::Rect, 6> rects;
  std::array<bool, 6> shown;
  PlaceChildren(w, rects, shown);
  // Deactivated in full screen: the places are kept, the window minimised.
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppDeactivate});
  Pump();
  EXPECT_FALSE(w.IsAppActive());
  for (int32_t i = 0; i < 6; ++i) {
    // Spoils the places and hides the windows, so the checks at the end can pass only if the kept
    // values are really put back.
    Child(i).rect = plat::Rect{0, 0, 1, 1};
    Child(i).visible = false;
  }
  platform_->window().Restore();
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppActivate});
  // Both activations are queued before the one Pump, so the window handles them in this order: the
  // application first, then the window.
  platform_->queue().Post(plat::Message{plat::MsgKind::kWindowActivate, 0, 1});
  Pump();
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Corners(Child(i).rect), Corners(rects[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(Child(i).visible, shown[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(Child(CMainWnd::kItemWindow).highlights_cleared, 1u) << "the pause clears the item window's highlights";
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, SuspendAndResumeMoveTheLinesTheSequencerAndTheCd) {
  CMainWnd& w = Start();
  // The start has already logged "mixer set 0 255"; left in the log, that line would satisfy the
  // check after the resume.
  log_.lines.clear();
  // The argument says whether the application is active: 0 suspends, 1 resumes.
  w.SuspendOnDeactivate(0);
  EXPECT_EQ(app_->fakes->sequencer->paused(), 1);
  EXPECT_TRUE(log_.Has("mixer restore 0"));
  EXPECT_TRUE(log_.Has("mixer restore 1"));
  EXPECT_TRUE(log_.Has("script timer pause"));
  // The field follows the argument: it reads 0 after the suspend and 1 after the resume, so 1
  // stands for sound that runs.
  EXPECT_EQ(w.m_soundSuspended, 0);
  log_.lines.clear();
  w.SuspendOnDeactivate(1);
  EXPECT_EQ(app_->fakes->sequencer->paused(), 0);
  EXPECT_TRUE(log_.Has("mixer set 0 255"));
  EXPECT_TRUE(log_.Has("mixer set 1 128")) << "the music volume";
  EXPECT_TRUE(log_.Has("script timer resume"));
  EXPECT_EQ(w.m_soundSuspended, 1);
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, ThePositionWrittenAtExitIsTheLastOneInAWindow) {
  CMainWnd& w = Start();
  w.SetDisplayMode(0, 0);
  platform_->window().Move(plat::Point{50, 60});
  Pump();
  w.OnMove(50, 60);
  w.SetDisplayMode(1, 0);
  // A move reported in full screen must not replace the 50, 60 noted in the window; otherwise the
  // setup would end up with WndPos=0,0.
  w.OnMove(0, 0);
  // The setup is written here, so the file is read only after this call.
  app_->ExitInstance();
  EXPECT_NE(ReadSetup().find("WndPos=50,60\r\n"), std::string::npos) << ReadSetup();
  EXPECT_NE(ReadSetup().find("UserSetup=1,"), std::string::npos) << ReadSetup();
}

TEST_F(SorbeWindowTest, TheChildWindowServices) {
  CMainWnd& w = Start();
  EXPECT_EQ(w.GetChildWindowsState(), 0) << "none in use";
  // Wanted by the script but not visible gives state 2; once the window is visible as well, the
  // state is 1. With neither it is 0.
  Child(2).script_shown = true;
  EXPECT_EQ(w.GetChildWindowsState(), 2);
  Child(2).visible = true;
  EXPECT_EQ(w.GetChildWindowsState(), 1);
  // The argument 2 hides all six windows and 0 shows them all.
  w.SetChildWindowsShown(2);
  for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(Child(i).visible) << i;
  EXPECT_EQ(w.GetChildWindowsState(), 2);
  w.SetChildWindowsShown(0);
  for (int32_t i = 0; i < 6; ++i) EXPECT_TRUE(Child(i).visible) << i;
  w.EnableChildWindows(false);
  for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(Child(i).enabled) << i;
  w.SetChildPaintMode(4);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Child(i).paint_mode, 4) << i;
  EXPECT_TRUE(w.IsOwnWindow(&w));
  EXPECT_TRUE(w.IsOwnWindow(w.child(3)));
  // The address of an object that is no window, to show that a foreign pointer is refused.
  EXPECT_FALSE(w.IsOwnWindow(&log_));
  EXPECT_FALSE(w.IsChildWindowBusy());
  // The last child window is the one made busy, so the query has to look through all six to find
  // it.
  Child(5).busy = true;
  EXPECT_TRUE(w.IsChildWindowBusy());
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, TheVoiceEndsWithItsStateClearedAndItsSoundReleased) {
  CMainWnd& w = Start();
  TitleScript& s = *app_->fakes->script;
  s.voice = 2;
  // Entry 32 belongs to the voice and matches sound channel 32. The end of the voice has to clear
  // the entry and release that channel together.
  s.state[32] = 1;
  EXPECT_TRUE(w.CheckVoiceEnd());
  EXPECT_EQ(s.state[32], 0);
  EXPECT_EQ(s.voice, 0);
  EXPECT_EQ(s.end_waits, 1) << "the voice wait ends";
  EXPECT_TRUE(log_.Has("sound stop 32 release"));
  app_->ExitInstance();
}

// The idle loop on the virtual clock, each case from a fresh frame base.
struct IdleCase {
  uint32_t after_ms;
  uint32_t frames;  // 0: no frame step
  // The base moves by whole frames of 17 ms and not up to the present time, so the remainder
  // counts towards the next frame.
  uint32_t base_moved;
};

TEST_F(SorbeWindowTest, TheIdleLoopCountsFramesOnTheVirtualClock) {
  Start();
  RecordingWindow& w = *app_->window;
  plat::Clock& clock = platform_->clock();
  // A frame is due only once more than 17 ms have passed: 17 gives none and 18 gives one. After 35
  // ms there are two frames and the base moves 34, which leaves 1 ms over.
  const std::vector<IdleCase> cases = {{16, 0, 0}, {17, 0, 0}, {18, 1, 17}, {35, 2, 34}, {52, 3, 51}};
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.after_ms);
    // Setting the base by hand frees each row from the remainder that the row before left.
    app_->m_frameBase = clock.Now();
    const uint32_t base = app_->m_frameBase;
    const int steps = app_->fakes->script->steps;
    w.events.clear();
    clock.Sleep(c.after_ms);
    const uint32_t now = clock.Now();
    EXPECT_EQ(app_->OnIdle(0), 1);
    std::vector<std::string> want;
    // The frames that are due arrive as one event with their count, such as "F3@" and the time,
    // ahead of the slow step's "L@".
    if (c.frames) want.push_back("F" + std::to_string(c.frames) + "@" + std::to_string(now));
    want.push_back("L@" + std::to_string(now));
    EXPECT_EQ(w.events, want) << "the slow step once per call";
    EXPECT_EQ(app_->m_frameBase, base + c.base_moved);
    // The script advances by one instruction in each call, whether no frame or three were due.
    EXPECT_EQ(app_->fakes->script->steps, steps + 1) << "one instruction";
  }
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, ABusyChildWindowStopsTheIdleLoop) {
  Start();
  RecordingWindow& w = *app_->window;
  Child(1).busy = true;
  const int steps = app_->fakes->script->steps;
  w.events.clear();
  // Long enough for several frames, so only the busy window can be the reason that nothing runs.
  platform_->clock().Sleep(100);
  EXPECT_EQ(app_->OnIdle(0), 1);
  EXPECT_TRUE(w.events.empty());
  EXPECT_EQ(app_->fakes->script->steps, steps);
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, LostFocusRealignsTheBasesAndRunsNothing) {
  Start();
  RecordingWindow& w = *app_->window;
  plat::Clock& clock = platform_->clock();
  app_->m_frameBase = clock.Now();
  app_->m_slowBase = clock.Now();
  const uint32_t base = app_->m_frameBase;
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppDeactivate});
  Pump();
  ASSERT_FALSE(w.IsAppActive());
  w.events.clear();
  const int steps = app_->fakes->script->steps;
  // 120 ms hold seven whole frames (119 ms) and two slow periods (100 ms). The bases move on by
  // these although no step runs, so the time spent without focus does not come back later as a
  // burst of frames.
  clock.Sleep(120);
  EXPECT_EQ(app_->OnIdle(0), 1);
  EXPECT_TRUE(w.events.empty());
  EXPECT_EQ(app_->fakes->script->steps, steps);
  EXPECT_EQ(app_->m_frameBase, base + 119) << "120 - 120 mod 17";
  EXPECT_EQ(app_->m_slowBase, base + 100) << "120 - 120 mod 50";
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, MinimisedTheScriptTakesNoStep) {
  Start();
  RecordingWindow& w = *app_->window;
  platform_->window().Minimize();
  const int steps = app_->fakes->script->steps;
  w.events.clear();
  // Time enough for two frames, so the missing script step is due to the minimised window and not
  // to the clock.
  platform_->clock().Sleep(40);
  EXPECT_EQ(app_->OnIdle(0), 1);
  EXPECT_EQ(app_->fakes->script->steps, steps);
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, TheClocksWrapChangesNothing) {
  Start();
  RecordingWindow& w = *app_->window;
  plat::Clock& clock = platform_->clock();
  // The base 10 ms before the wrap, the clock 25 ms after it: 35 ms passed.
  clock.Sleep(0xFFFFFFFFu - clock.Now() - 9);
  app_->m_frameBase = clock.Now();
  const uint32_t base = app_->m_frameBase;
  clock.Sleep(35);
  // Proves that the wrap took place: the clock now reads 25, below the base. Only an unsigned
  // difference still gives the 35 ms that have passed.
  ASSERT_LT(clock.Now(), base);
  w.events.clear();
  app_->OnIdle(0);
  ASSERT_FALSE(w.events.empty());
  EXPECT_EQ(w.events[0], "F2@" + std::to_string(clock.Now()));
  // This sum wraps as well, to 24, one millisecond behind the clock.
  EXPECT_EQ(app_->m_frameBase, base + 34);
  app_->ExitInstance();
}

TEST_F(SorbeWindowTest, TheScriptsEndDestroysTheWindow) {
  cfg_ = FakeConfig{};
  TestSorbeApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  // The script ends at its first step. The call that runs it still answers 1 while the window
  // goes; the next call finds no window and answers 0, which ends the loop.
  app.fakes->script->ends_after = 1;
  EXPECT_EQ(app.OnIdle(0), 1);
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_EQ(app.OnIdle(0), 0);
  app.ExitInstance();
}

TEST_F(SorbeWindowTest, BackToTitleThroughTheMenuCommand) {
  // The return to the title asks first, and Yes lets it go on.
  options_.answers = {plat::kAnswerYes};
  CMainWnd& w = Start();
  // From here to the movie's state the test sets up things that a running game may leave behind,
  // so that the return has something to clear.
  Child(0).mode = 2;
  Child(CMainWnd::kItemWindow).visible = true;
  w.cursors()->SetOverrideCursor(0);
  app_->fakes->fakes.movie->state = 1;
  log_.lines.clear();
  // The command is handled inside this call, so no Pump is needed before the checks.
  w.SendCommand(32800);
  ASSERT_EQ(BoxTexts().size(), 1u);
  // Channels 0 to 31 must each be stopped. The voice on 32 and the music on 33 are not part of
  // this check.
  for (int32_t c = 0; c < 32; ++c) EXPECT_TRUE(log_.Has("sound stop " + std::to_string(c))) << c;
  EXPECT_TRUE(log_.Has("movie stop"));
  EXPECT_EQ(Child(0).mode, 0);
  EXPECT_FALSE(Child(CMainWnd::kItemWindow).visible);
  EXPECT_EQ(app_->fakes->script->started, (std::vector<std::string>{"TITLE"}));
  app_->ExitInstance();
}

// The factory gives the layer manager SORBE's forms of the cross-fade and
// the rule loop; the window tells it when it is closing.
TEST_F(SorbeWindowTest, TheLayerManagerRunsSorbesTransitionForms) {
  CMainWnd& w = Start();
  // Kept because a second layer manager is made below. The pointer is put back once that one is
  // gone, so that the window closes with the layers it started with.
  engine::IPanelLayers* window_layers = ctx_->windows.layers;
  SorbeFactory factory(*ctx_);
  std::unique_ptr<engine::ILayerManager> made = factory.CreateLayerManager();
  auto* layers = dynamic_cast<CLayerManager*>(made.get());
  ASSERT_NE(layers, nullptr);
  EXPECT_TRUE(layers->transition_forms() == engine::TransitionForms::Sorbe());
  made.reset();
  ctx_->windows.layers = window_layers;
  EXPECT_FALSE(w.IsClosing());
  // Called directly and not through the queue, so the closing state can be read straight after it.
  w.OnClose();
  EXPECT_TRUE(w.IsClosing());
  app_->ExitInstance();
}

// The popups and the sprite animations step on the frame ticks alone: with
// nothing else due, the shown window's loop sleeps until the next tick (18 ms
// after the frame base, as the tick is taken) instead of waking on every
// call, and SORBE's own layer manager, with no animation, scroll or shake,
// asks for no call of its own.
TEST_F(SorbeWindowTest, TheLoopSleepsUntilTheNextFrameTick) {
  StartFiveAfterTheFrameBase();
  // The next frame is taken 18 ms after the base and 5 have passed, which leaves 13.
  EXPECT_EQ(app_->IdleWaitMs(), 13u);
  app_->fakes->script->due = 4;
  EXPECT_EQ(app_->IdleWaitMs(), 4u) << "a sooner part still counts";
  app_->fakes->script->due = engine::kIdleNothingDue;
  platform_->window().Minimize();
  // Without a tick to wait for, the loop falls back on its longest sleep of 1000 ms.
  EXPECT_EQ(app_->IdleWaitMs(), 1000u) << "a minimised window has no tick";
  platform_->window().Restore();

  engine::IPanelLayers* window_layers = ctx_->windows.layers;
  SorbeFactory factory(*ctx_);
  std::unique_ptr<engine::ILayerManager> made = factory.CreateLayerManager();
  auto* layers = dynamic_cast<CLayerManager*>(made.get());
  ASSERT_NE(layers, nullptr);
  ASSERT_TRUE(layers->Init());
  EXPECT_EQ(layers->IdleDue(platform_->clock().Now()), engine::kIdleNothingDue);
  made.reset();
  ctx_->windows.layers = window_layers;
  app_->ExitInstance();
}

// Where every window's coming ticks only count down, the loop sleeps to the
// first tick with work, and that tick hands the windows the ticks slept.
TEST_F(SorbeWindowTest, TheLoopSleepsThroughTicksThatOnlyCountDown) {
  const uint32_t base = StartFiveAfterTheFrameBase();
  for (int32_t i = 0; i < 5; ++i) Child(i).idle_frames = IChildWindow::kNoFrameWork;
  // Ticks come 13 ms from now and then every 17 ms. 13 + 58 * 17 = 999 is the last that fits into
  // 1000 ms, as the next would come at 1016.
  EXPECT_EQ(app_->IdleWaitMs(), 999u) << "no window has a tick's work: the last tick within the longest sleep";
  Child(0).idle_frames = 4;
  Child(2).idle_frames = 7;
  // Window 0 can pass over 4 ticks and window 2 over 7, so the smaller number decides: 13 + 68 =
  // 81 ms.
  EXPECT_EQ(app_->IdleWaitMs(), 13u + 4 * 17) << "the soonest window's";
  app_->fakes->script->due = 20;
  EXPECT_EQ(app_->IdleWaitMs(), 20u) << "a sooner part still counts";
  app_->fakes->script->due = engine::kIdleNothingDue;

  const uint32_t frames0 = Child(0).frames;
  Child(0).skipped.clear();
  // Wakes exactly at the fifth tick, 86 ms after the base. Five frames are due: four are handed
  // over as skipped and the fifth is run as a step.
  platform_->clock().Sleep(base + 18 + 4 * 17 - platform_->clock().Now());
  app_->OnIdle(1);
  EXPECT_EQ(Child(0).skipped, std::vector<uint32_t>{4});
  EXPECT_EQ(Child(0).frames, frames0 + 1) << "one step after the ticks slept";
  // A tick in time skips none.
  Child(0).skipped.clear();
  // The base has moved by five frames, to 85 ms after the old one, so this sleeps 17 ms and just
  // one frame is due.
  platform_->clock().Sleep(app_->m_frameBase + 18 - platform_->clock().Now());
  app_->OnIdle(2);
  EXPECT_TRUE(Child(0).skipped.empty());
  EXPECT_EQ(Child(0).frames, frames0 + 2);
  app_->ExitInstance();
}

}  // namespace
}  // namespace sorbe::testing
