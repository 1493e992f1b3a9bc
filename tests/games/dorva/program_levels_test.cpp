// The mixer step around op 9's program in DORVA's form: only lines 0 and 1
// are kept and given back. DORVA's own
// window comes later; TRENK2's real window (whose program runner DORVA
// shares) hosts the step until then.
#include <gtest/gtest.h>

#include "fixtures/headless_engine.h"
#include "fixtures/temp_folder.h"
#include "fixtures/trenk2_game_writer.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/app/profile.h"

namespace dorva::testing {
namespace {

constexpr int32_t kDorvaLines = 2;

TEST(DorvaProgramLevels, LinesZeroAndOneAreKeptAndLineTwoKeepsItsNewValue) {
  fixtures::HeadlessEngine engine(trenk2::MakeProfile("TRENK2"));
  fixtures::TempFolder folder("vn_dorva_levels");
  ASSERT_TRUE(fixtures::WriteTrenk2Game("timer", folder.path()));
  trenk2::CEngineApp app(*engine.context(), folder.path());
  ASSERT_EQ(app.InitInstance(), 1);
  trenk2::CMainWnd* window = app.trenk2Window();
  ASSERT_NE(window, nullptr);
  engine::IMixerVolume& m = *window->mixer();
  for (int32_t line = 0; line < 3; ++line) ASSERT_TRUE(m.HasLine(line)) << line;
  for (int32_t line = 0; line < 3; ++line) m.SetSavedVolume(line, static_cast<uint8_t>(10 + line));
  engine::CMainWndBase::ProgramMixerLevels levels;
  window->KeepSavedLevels(levels, kDorvaLines);
  EXPECT_FALSE(levels.kept[2]);
  // What the program (or the player) set while it ran.
  for (int32_t line = 0; line < 3; ++line) m.SetSavedVolume(line, 90);
  window->RestoreSavedLevels(levels);
  EXPECT_EQ(m.GetSavedVolume(0), 10);
  EXPECT_EQ(m.GetSavedVolume(1), 11);
  EXPECT_EQ(m.GetSavedVolume(2), 90) << "line 2 is not DORVA's to give back";
  app.ExitInstance();
}

}  // namespace
}  // namespace dorva::testing
