// The mixer step around op 9's program in DORVA's form, on DORVA's real
// window: only lines 0 and 1 are kept and given back.
#include <gtest/gtest.h>

#include "fixtures/headless_engine.h"
#include "fixtures/temp_folder.h"
#include "fixtures/dorva_game_writer.h"
#include "games/dorva/app/engine_app.h"
#include "games/dorva/app/main_window.h"

namespace dorva::testing {
namespace {

TEST(DorvaProgramLevels, LinesZeroAndOneAreKeptAndLineTwoKeepsItsNewValue) {
  fixtures::HeadlessEngine engine(engine::ProgramProfile::Dorva());
  fixtures::TempFolder folder("vn_dorva_levels");
  ASSERT_TRUE(fixtures::WriteDorvaGame("timer", folder.path()));
  CEngineApp app(*engine.context(), folder.path());
  ASSERT_EQ(app.InitInstance(), 1);
  CMainWnd* window = app.dorvaWindow();
  ASSERT_NE(window, nullptr);
  engine::IMixerVolume& m = *window->mixer();
  for (int32_t line = 0; line < 3; ++line) ASSERT_TRUE(m.HasLine(line)) << line;
  for (int32_t line = 0; line < 3; ++line) m.SetSavedVolume(line, static_cast<uint8_t>(10 + line));
  engine::CMainWndBase::ProgramMixerLevels levels;
  window->KeepMixerLevels(levels);
  EXPECT_FALSE(levels.kept[2]);
  // What the program (or the player) set while it ran.
  for (int32_t line = 0; line < 3; ++line) m.SetSavedVolume(line, 90);
  window->RestoreMixerLevels(levels);
  EXPECT_EQ(m.GetSavedVolume(0), 10);
  EXPECT_EQ(m.GetSavedVolume(1), 11);
  EXPECT_EQ(m.GetSavedVolume(2), 90) << "line 2 is not DORVA's to give back";
  app.ExitInstance();
}

}  // namespace
}  // namespace dorva::testing
