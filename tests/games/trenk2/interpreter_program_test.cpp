// Op 9 on TRENK2's real program in full screen: around the companion
// program the saved levels of mixer lines 0-2 are kept and given back.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/engine_objects.h"
#include "fixtures/headless_engine.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/temp_folder.h"
#include "fixtures/trenk2_game_writer.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/script/script_context.h"
#include "platform/headless/headless_platform.h"

namespace trenk2::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// Each constant is the code byte that ScenarioWriter puts in front of an instruction's operands.
constexpr uint8_t kOpRunProgram = 9, kOpSetVariable = 65, kOpStartTimer = 241, kOpWaitTimer = 242;
constexpr uint16_t kDone = 200;

// The scenario stops at a timer wait, the test changes the mixer levels there, and op 9 then runs
// the program. Setting the levels before that wait would leave open whether the start of the game
// had changed them.
TEST(Trenk2ProgramTest, Op9InFullScreenGivesTheMusicLinesTheirSavedLevelsBack) {
  fixtures::HeadlessEngine engine(MakeProfile("TRENK2"));
  fixtures::TempFolder folder("vn_trenk2_program");
  ASSERT_TRUE(fixtures::WriteTrenk2Game("timer", folder.path()));
  ScenarioWriter w;
  w.Op(kOpStartTimer, Operands().Val(50)).Op(kOpWaitTimer).Op(kOpRunProgram, Operands().Name("PROG"));
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1));
  // The long second timer keeps the script waiting after the done variable is set, so nothing
  // later in the scenario can touch the levels while they are checked.
  w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
  ASSERT_TRUE(fixtures::WriteScenarioFolder(folder.path(), {{"START", w.Build()}}));
  const std::filesystem::path program = folder.path() / "Prog";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before it is made executable and run. Its exit status of 3 must not lead to a message box.
  std::ofstream(program) << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  CEngineApp app(*engine.context(), folder.path());
  ASSERT_EQ(app.InitInstance(), 1);
  CMainWnd* window = app.trenk2Window();
  ASSERT_NE(window, nullptr);
  auto* script = dynamic_cast<CScriptContext*>(window->script());
  ASSERT_NE(script, nullptr) << "the window runs TRENK2's interpreter";
  EXPECT_EQ(script->cdAudio(), window->cdAudio()) << "the CD player is the window's";
  window->SetDisplayMode(1, 0);
  // The condition is tested before each idle call, so the loop stops at the first state that meets
  // it. A script that never gets there fails after 400 rounds of 17, 6800 in all, instead of
  // hanging.
  auto idle_until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      app.OnIdle(0);
      engine.platform()->clock().Sleep(17);
    }
    return done();
  };
  // The wait state carries the number of the waiting instruction, here op 242, so op 9 has not run
  // yet.
  ASSERT_TRUE(idle_until([&] { return script->GetWaitState() == 242; }));
  // Lines 1 and 2 saved at 11 and 12 but playing at 100: the program's run
  // gives them their saved levels back, not the ones they played at.
  engine::IMixerVolume& m = *window->mixer();
  for (int32_t line = 1; line < 3; ++line) {
    if (!m.HasLine(line)) continue;
    m.SetSavedVolume(line, static_cast<uint8_t>(10 + line));
    m.SetVolume(line, 100);
  }
  // The instruction that sets this variable follows op 9, so a value of 1 means op 9 has finished.
  ASSERT_TRUE(idle_until([&] { return script->m_variables->Get(kDone) == 1; }));
  EXPECT_TRUE(engine.Boxes().empty()) << "the program was started";
  // Lines the mixer lacks are skipped, so the count keeps the test from passing with nothing
  // compared.
  int lines = 0;
  for (int32_t line = 1; line < 3; ++line) {
    if (!m.HasLine(line)) continue;
    ++lines;
    EXPECT_EQ(m.GetSavedVolume(line), 10 + line) << line;
    EXPECT_EQ(m.PeekVolume(line), 10 + line) << line;
  }
  EXPECT_GT(lines, 0) << "the mixer has a music line";
  app.ExitInstance();
}

}  // namespace
}  // namespace trenk2::testing
