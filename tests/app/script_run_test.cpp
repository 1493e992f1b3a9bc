// The real script context in the real main window: the idle loop runs one
// instruction per idle call and ends the program with the script; what the
// script asks of the window (input bytes, companion programs, enables,
// screen-image requests) reaches the window's objects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "engine/private_messages.h"
#include "platform/keys.h"
#include "fake_engine.h"
#include "fixtures/game_writer.h"
#include "fixtures/scenario_writer.h"
#include "script/script_context.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// The fakes of the main window's tests, with KOLVEN's real script context.
class RealScriptFactory : public FakeFactory {
 public:
  using FakeFactory::FakeFactory;
  // Replaces one product of the fake factory; the window's other parts stay fakes that write to
  // the log.
  std::unique_ptr<IScriptContext> CreateScriptContext() override { return std::make_unique<CScriptContext>(); }
};

class RealScriptApp : public FakeEngineApp {
 public:
  using FakeEngineApp::FakeEngineApp;
  // Hands the fixture's own log and configuration to the factory, so the tests can read what the
  // fakes recorded.
  std::unique_ptr<FakeFactory> MakeFactory() override { return std::make_unique<RealScriptFactory>(log_, cfg_); }
};

// Offers two ways to start: StartKolven for the whole program and StartWithFakes for checking what
// the script asked of its surroundings. Both read options_ when they build the platform, so
// scripted events must be set before either call.
class ScriptRunTest : public AppFixture {
 protected:
  void WriteStart(const fixtures::Bytes& start) {
    ASSERT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", start}}));
  }
  // The application over KOLVEN's real factory.
  CEngineApp& StartKolven() {
    CEngineApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    return app;
  }
  // The application over the fakes with the real script.
  RealScriptApp& StartWithFakes() {
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    // The context keeps a pointer to the platform, so the platform is built first.
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<RealScriptApp>(*ctx_, folder_, log_, cfg_);
    // The typed pointer is taken before ownership moves to app_, which knows the application only
    // by its base type.
    RealScriptApp* a = app.get();
    app_ = std::move(app);
    EXPECT_EQ(app_->InitInstance(), 1);
    return *a;
  }
  // Null when there is no main window or its script is not the real context, so loops can call it
  // at any stage of the run.
  CScriptContext* Script() {
    CMainWnd* w = app_->mainWindow();
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  // Turns of the loop until it ends (at most `limit`); false when it did not.
  bool RunToEnd(int limit = 100000) {
    // RunOnce returns false when the loop is over. The limit turns a script that never ends into a
    // failed expectation instead of a hang.
    for (int i = 0; i < limit; ++i)
      if (!app_->RunOnce()) return true;
    return false;
  }
  void WriteProgram(const std::string& name, const std::string& body) {
    fs::path p = folder_ / name;
    // The temporary stream closes at the end of the statement, so the whole script is on disk
    // before it is made executable.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
  }

  EngineLog log_;
  FakeConfig cfg_;
};

TEST_F(ScriptRunTest, KolvenRunsTheTimerGameAndEndsWithTheScript) {
  ASSERT_TRUE(fixtures::WriteGame("timer", folder_));
  StartKolven();
  CScriptContext* s = Script();
  ASSERT_NE(s, nullptr) << "KOLVEN's factory makes the real script context";
  // Each turn of the loop is one idle call at the clock's time (a waiting
  // script lets the clock move 1 ms a turn); the timer wait ends in the first
  // one at or after its end, not before.
  uint32_t until = 0, ended_at = 0;
  int waits = 0;
  for (int i = 0; i < 10000; ++i) {
    // Read before the turn, because a waiting script lets the clock move during it; this is the
    // time the idle call worked with.
    const uint32_t now = platform_->clock().Now();
    if (!app_->RunOnce()) break;
    // The window goes away with the script while RunOnce may still return true, so this turn, and
    // not the loop's end, marks when the script finished.
    if (!app_->mainWindow()->HasWindow()) {
      ended_at = now;
      break;
    }
    if (s->GetWaitState() == 242) {
      // The end time is taken once, at the first sight of the wait, and each later turn is
      // measured against that value.
      if (waits++ == 0) until = s->m_waitUntil;
      EXPECT_LT(plat::TimeDiff(now, until), 0) << "still waiting at " << now;
    }
  }
  // At one millisecond a turn the wait must have been seen in nearly a hundred turns; a wait that
  // was skipped or cut short would still pass the check inside the loop.
  EXPECT_GE(waits, 99);
  EXPECT_EQ(ended_at, until) << "the wait ended in the first idle call at its end, and the script with it";
  EXPECT_EQ(app_->g_scriptEnded, 1u);
  // The loop above stops as soon as the window is gone, so the remaining turns are run here to see
  // the program end.
  EXPECT_TRUE(RunToEnd());
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(ScriptRunTest, KolvenWithoutScenariosStopsAtOnceWithTheMessage) {
  StartKolven();
  // A small limit, because the program has to give up at once and not sit in a wait.
  EXPECT_TRUE(RunToEnd(100));
  ASSERT_EQ(platform_->boxes().size(), 1u) << "one message, START is not looked for";
  EXPECT_EQ(platform_->boxes()[0].text_cp932, Sjis("連結ファイル ISF が使用できません。"));
}

TEST_F(ScriptRunTest, AClickEndsTheClickWaitThroughTheWindowsButtonByte) {
  ASSERT_TRUE(fixtures::WriteGame("wait", folder_));
  options_.events = {{500, plat::ScriptedEvent::Type::kButtonDown, plat::kVkLButton, 100, 100},
                     {501, plat::ScriptedEvent::Type::kButtonUp, plat::kVkLButton, 100, 100}};
  StartKolven();
  // The idle call that sees the release ends the wait and the script.
  uint32_t end = 0;
  for (;;) {
    const uint32_t now = platform_->clock().Now();
    if (!app_->RunOnce()) break;
    // Testing end for zero keeps the first turn without a window; later turns would overwrite it
    // with later times.
    if (!app_->mainWindow()->HasWindow() && !end) end = now;
  }
  // The press is at 500 and the release at 501, so this value shows that the release ends the wait
  // and that no further turn is needed.
  EXPECT_EQ(end, 501u);
}

TEST_F(ScriptRunTest, EnterEndsTheClickWaitToo) {
  ASSERT_TRUE(fixtures::WriteGame("wait", folder_));
  options_.events = {{300, plat::ScriptedEvent::Type::kKeyDown, plat::kVkReturn},
                     {320, plat::ScriptedEvent::Type::kKeyUp, plat::kVkReturn}};
  StartKolven();
  EXPECT_TRUE(RunToEnd());
  // The key goes down at 300 and up at 320; ending earlier would mean that the press alone was
  // enough.
  EXPECT_GE(platform_->clock().Now(), 320u);
}

// Pressed and let go at the same moment: no poll of the wait sees the
// button held, and the click still counts.
TEST_F(ScriptRunTest, AClickBetweenTwoPollsEndsTheClickWait) {
  ASSERT_TRUE(fixtures::WriteGame("wait", folder_));
  options_.events = {{300, plat::ScriptedEvent::Type::kButtonDown, plat::kVkLButton, 100, 100},
                     {300, plat::ScriptedEvent::Type::kButtonUp, plat::kVkLButton, 100, 100}};
  StartKolven();
  // This is the check that matters: a lost click would leave the script waiting until the turn
  // limit, and RunToEnd would return false.
  EXPECT_TRUE(RunToEnd());
  EXPECT_GE(platform_->clock().Now(), 300u);
}

TEST_F(ScriptRunTest, CompanionProgramRunsWhileTheWindowKeepsAnswering) {
  // The program writes its arguments and lingers; a window move arrives in
  // the meantime and is handled.
  WriteProgram("slow", "echo \"$@\" >args.txt\nsleep 0.6");
  ScenarioWriter w;
  // The name is in capitals while the file on disk is "slow", so the lookup has to ignore case.
  w.Op(9, Operands().Name("SLOW")).Op(0);
  WriteStart(w.Build());
  options_.events = {{150, plat::ScriptedEvent::Type::kWindowMoved, 0, 40, 50}};
  RealScriptApp& app = StartWithFakes();
  // Set after InitInstance but before the first turn, so op 9 already finds window mode when it
  // runs.
  app.ctx().settings.m_fullScreen = 0;
  EXPECT_TRUE(RunToEnd());
  std::string args;
  ASSERT_TRUE(plat::ReadWholeFile(folder_ / "args.txt", args));
  EXPECT_EQ(args, "/PARA 190 134 0 1 128 1 128 0x00000000\n");
  EXPECT_EQ(app.state().m_windowX, 40) << "the move was handled during the wait";
  EXPECT_EQ(app.state().m_windowY, 50);
  // Gives a line's position in the log, or the log's size when it is absent. A missing "paused"
  // therefore fails the first comparison below, and a missing "on" fails the second.
  auto at = [&](const std::string& s) { return std::find(log_.lines.begin(), log_.lines.end(), s) - log_.lines.begin(); };
  EXPECT_LT(at("sound output paused"), at("sound output on"));
  EXPECT_LT(at("sound output on"), static_cast<long>(log_.lines.size()));
  const std::vector<std::string>& trace = platform_->desktop().trace;
  auto hide = std::find(trace.begin(), trace.end(), "window hide");
  ASSERT_NE(hide, trace.end()) << "the window steps aside in window mode";
  // The search starts at the hide, so an earlier show from the start of the program does not
  // count.
  EXPECT_NE(std::find(hide, trace.end(), "window show"), trace.end()) << "and comes back";
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(ScriptRunTest, CompanionProgramInFullScreenKeepsTheWindowAndItsMixerVolumes) {
  WriteProgram("quick", "exit 3");
  ScenarioWriter w;
  // The timer wait ahead of op 9 gives the test a point where start-up is over and the companion
  // has not begun. Op 255 then holds the script so that its state can be read.
  w.Op(241, Operands().Val(20)).Op(242).Op(9, Operands().Name("QUICK")).Op(255);
  WriteStart(w.Build());
  RealScriptApp& app = StartWithFakes();
  app.ctx().settings.m_fullScreen = 1;
  // Past the start (activation and its mixer calls), into the timer wait.
  while (!Script() || Script()->GetWaitState() != 242) ASSERT_TRUE(app_->RunOnce());
  // Log lines before this point belong to start-up, which makes mixer calls of its own.
  const size_t mark = log_.lines.size();
  for (int i = 0; i < 200; ++i) app_->RunOnce();
  std::vector<std::string> mixer;
  for (size_t i = mark; i < log_.lines.size(); ++i)
    if (log_.lines[i].rfind("mixer", 0) == 0 || log_.lines[i].rfind("sound output", 0) == 0) mixer.push_back(log_.lines[i]);
  // The order is the point: both volumes are read before the sound is paused and set again after
  // it is back on.
  const std::vector<std::string> want = {"mixer read 0", "mixer read 1", "sound output paused", "sound output on",
                                         "mixer set 0 0", "mixer set 1 0"};
  EXPECT_EQ(mixer, want);
  EXPECT_EQ(app.mainWindow()->m_modal, 0);
  const std::vector<std::string>& trace = platform_->desktop().trace;
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "window hide"), trace.end()) << "full screen: not hidden";
  // The script went on to its next instruction although the companion ended with status 3.
  EXPECT_EQ(Script()->GetWaitState(), 255);
}

TEST_F(ScriptRunTest, EnablesReachTheWindow) {
  ScenarioWriter w;
  w.Op(244, Operands().U8(1)).Op(245, Operands().U8(1)).Op(255);
  WriteStart(w.Build());
  RealScriptApp& app = StartWithFakes();
  CMainWnd& wnd = *app.mainWindow();
  // Cleared by hand, so the 1 found at the end must come from the script's run.
  wnd.m_menuEnables[4] = 0;
  for (int i = 0; i < 50; ++i) app_->RunOnce();
  EXPECT_EQ(wnd.m_rightButtonActive, 1);
  EXPECT_EQ(wnd.m_menuEnables[5], 1);
  EXPECT_EQ(wnd.m_menuEnables[4], 1);
}

TEST_F(ScriptRunTest, ScreenImageRequestsQueuedBeforeTheirMessageStayTwo) {
  ScenarioWriter w;
  w.Op(255);
  WriteStart(w.Build());
  RealScriptApp& app = StartWithFakes();
  CMainWnd& wnd = *app.mainWindow();
  ScreenImageRequest a, b;
  a.value = 1;
  std::strcpy(a.name, "FIRST");
  b.value = 2;
  std::strcpy(b.name, "SECOND");
  // Both requests are made before the loop has delivered a message, so the second must not replace
  // the first while that one is still pending.
  wnd.RequestScreenImage(a);
  wnd.RequestScreenImage(b);
  for (int i = 0; i < 5; ++i) app_->RunOnce();
  // A reference to the fake's own list, so the last check also sees what the stray message would
  // have added.
  const std::vector<ScreenImageRequest>& got = app.fakes->screen_export->requests;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_STREQ(got[0].name, "FIRST");
  EXPECT_STREQ(got[1].name, "SECOND");
  // A stray message without a request does nothing.
  wnd.OnPrivateMessage(kMsgScreenImage, 0, 0);
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(ScriptRunTest, ArchiveSetsAreReopenedInPlace) {
  ScenarioWriter w;
  w.Op(240, Operands().U8(6).Name("DATA2")).Op(255);
  WriteStart(w.Build());
  RealScriptApp& app = StartWithFakes();
  // Taken before the script has run. Comparing addresses later shows that the set was opened again
  // in the same object; holders of the old pointer would be left with a dead one if it were
  // replaced.
  IArchiveSet* before = app.mainWindow()->archives(kArchiveData);
  for (int i = 0; i < 20; ++i) app_->RunOnce();
  EXPECT_EQ(app.mainWindow()->archives(kArchiveData), before) << "the cursor set keeps reading from it";
  EXPECT_TRUE(log_.Has("archives DATA open .\\ DATA2 "));
}

TEST_F(ScriptRunTest, OfTheSystemSettingsOnlyTheNineUserSetupNumbersReachTheSetupFile) {
  ASSERT_TRUE(fixtures::WriteGame("wait", folder_));
  ScenarioWriter w;
  // Voice only (two of the nine numbers), and switches kept nowhere.
  w.Op(55, Operands().U8(0).U8(1))
      .Op(55, Operands().U8(2).U8(1))
      .Op(55, Operands().U8(10).U8(0))
      .Op(55, Operands().U8(18).U8(1))
      .Op(55, Operands().U8(21).U8(0))
      .Op(55, Operands().U8(23).U8(3))
      .Op(0);
  WriteStart(w.Build());
  CEngineApp& app = MakeApp();
  EXPECT_EQ(app.Run(), 0);
  // Setting 23 is the last one before the script ends, so its value shows that the earlier ones
  // were carried out too.
  EXPECT_EQ(ctx_->settings.m_frameImageVariant, 3) << "the script ran";
  const std::string setup = ReadSetup();
  std::vector<std::string> keys;
  // Collects the key of each line in file order, passing over section headings and blank lines. A
  // last line without a line break is taken to the end of the text, which also ends the loop.
  for (size_t at = 0; at < setup.size();) {
    size_t eol = setup.find("\r\n", at);
    std::string line = setup.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    at = eol == std::string::npos ? setup.size() : eol + 2;
    if (!line.empty() && line[0] != '[') keys.push_back(line.substr(0, line.find('=')));
  }
  // The whole list is compared, so one extra key written for a switch would fail.
  EXPECT_EQ(keys, (std::vector<std::string>{"TITLE", "WndPos", "UserSetup"}));
  // The line break is part of the text looked for, so a tenth number would not match.
  EXPECT_NE(setup.find("UserSetup=0,1,1,1,128,128,128,3,0\r\n"), std::string::npos) << setup;
}

TEST_F(ScriptRunTest, PersistentRecordsOutliveTheProgram) {
  ASSERT_TRUE(fixtures::WriteGame("wait", folder_));
  ScenarioWriter first;
  // Makes room for 16 flags and 4 variables, then stores variable 1, holding 1234, in persistent
  // variable 2, and flags 0 to 15 with flag 3 set.
  first.Op(72, Operands().U16(16).U16(4))
      .Op(65, Operands().U16(1).Val(1234))
      .Op(73, Operands().Val(2).Val(1).Val(1).U8(1))
      .Op(49, Operands().U16(3).U8(1))
      .Op(56, Operands().U16(0).U16(15))
      .Op(0);
  WriteStart(first.Build());
  // The first program runs to its end, so what the second one finds can come only from the file.
  EXPECT_EQ(MakeApp().Run(), 0);
  const fs::path sav = folder_ / "KOLVEN.SAV";
  ASSERT_TRUE(fs::exists(sav));

  ScenarioWriter second;
  // Op 72 is left out on purpose: the counts checked below must come from the file. Persistent
  // variable 2 is fetched into variable 7, which nothing else here sets, so 1234 there has made
  // the whole trip.
  second.Op(74, Operands().Val(2).Val(7).Val(1).U8(1)).Op(57, Operands().U16(0).U16(15)).Op(255);
  WriteStart(second.Build());
  StartKolven();
  for (int i = 0; i < 20; ++i) app_->RunOnce();
  CScriptContext* s = Script();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_persistentFlagCount, 16u) << "read from the file at start";
  EXPECT_EQ(s->m_persistentVariableCount, 4u);
  EXPECT_EQ(s->m_variables->Get(7), 1234);
  EXPECT_TRUE(s->m_flags->TestBit(3));
  // The neighbour of flag 3 stays clear, so the bits came back in their own places and were not
  // simply all set.
  EXPECT_FALSE(s->m_flags->TestBit(4));
  EXPECT_TRUE(platform_->boxes().empty());
}

// Op 111 draws a used slot's thumbnail onto the layer; an unused slot, or
// one outside 0..49, draws nothing.
TEST_F(ScriptRunTest, TheSaveThumbnailOfAUsedSlotIsDrawn) {
  ScenarioWriter w;
  // One used slot, one unused, and the two numbers just outside the range on either side.
  for (int32_t slot : {3, 4, -1, 50}) w.Op(111, Operands().Val(slot).Val(6).Val(20).Val(30));
  // A long timer wait keeps the script from running past its last instruction during the turns
  // below.
  w.Op(241, Operands().Val(100000)).Op(242);
  WriteStart(w.Build());
  StartWithFakes();
  for (int i = 0; i < 50; ++i) app_->RunOnce();
  // The count shows that three of the four requests drew nothing; the search after it shows that
  // the one drawn was slot 3 with its operands in order.
  EXPECT_EQ(std::count_if(log_.lines.begin(), log_.lines.end(),
                          [](const std::string& l) { return l.rfind("layers thumbnail", 0) == 0; }),
            1);
  EXPECT_NE(std::find(log_.lines.begin(), log_.lines.end(), "layers thumbnail 3 6 20 30"), log_.lines.end());
}

}  // namespace
}  // namespace engine::testing
