// SORBE's ops 240 and 229 on the real script: each kind's set opened anew
// in its own folder with its extension, a name that is not one plain file
// name refused with the kind's message and the script stopped, and the
// host's save/load sheet with the pages of each mode.
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/scenario_writer.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/sorbe/script/script_context.h"
#include "platform/ui/automation.h"
#include "platform/ui/ui_host.h"
#include "script/variable_set.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Modal;

constexpr uint8_t kOpSetVariable = 65, kOpShowSheet = 229, kOpReopen = 240, kOpStartTimer = 241, kOpWaitTimer = 242;
constexpr uint16_t kDoneVariable = 255;

class SorbeProgramCommandTest : public SorbeAppFixture {
 protected:
  SorbeProgramCommandTest() { real_script_ = true; }
  // Starts the frame over START (`w`, then the done mark and a long wait);
  // `before` runs once the frame is made, before the script's first step.
  CScriptContext& Run(ScenarioWriter w, const std::function<void()>& before = {}) {
    w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
    w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
    EXPECT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", w.Build()));
    EXPECT_EQ(MakeApp().InitInstance(), 1);
    if (before) before();
    auto* s = dynamic_cast<CScriptContext*>(app_->window->script());
    for (int i = 0; i < 200 && !s->m_stopped && s->m_variables->Get(kDoneVariable) != 1; ++i) {
      app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
    return *s;
  }
};

TEST_F(SorbeProgramCommandTest, EachKindOpensItsSetAnewInItsFolder) {
  ScenarioWriter w;
  const struct {
    uint8_t kind;
    const char* name;
    const char* line;
  } cases[] = {{4, "VX", "archives VOICE open VOICES\\ VX ogg"}, {1, "GX", "archives GGD open .\\ GX GGD"},
               {2, "SX", "archives SE open .\\ SX ogg"},        {3, "MX", "archives MIDI open .\\ MX MID"},
               {5, "BX", "archives WMSC open .\\ BX ogg"},      {6, "DX", "archives DATA open .\\ DX "},
               {7, "DY", "archives DATA open .\\ DY "}};
  for (const auto& c : cases) w.Op(kOpReopen, Operands().U8(c.kind).Name(c.name));
  CScriptContext& s = Run(w, [this] { ctx_->app.m_dataFolders[2] = "VOICES\\"; });
  EXPECT_FALSE(s.m_stopped);
  EXPECT_EQ(s.m_variables->Get(kDoneVariable), 1);
  for (const auto& c : cases) EXPECT_TRUE(log_.Has(c.line)) << c.line;
  app_->ExitInstance();
}

TEST_F(SorbeProgramCommandTest, ANameOutsideItsFolderIsRefusedAndStopsTheScript) {
  ScenarioWriter w;
  w.Op(kOpReopen, Operands().U8(2).Name("..\\QVSE"));
  CScriptContext& s = Run(w);
  EXPECT_TRUE(s.m_stopped);
  EXPECT_NE(s.m_variables->Get(kDoneVariable), 1);
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), engine::Sjis("効果音ファイル ..\\QVSE が使用できません。"));
  for (const std::string& l : log_.lines) EXPECT_EQ(l.find("QVSE open"), std::string::npos) << l;
  app_->ExitInstance();
}

TEST_F(SorbeProgramCommandTest, TheSheetCommandOpensThePagesOfItsMode) {
  const struct {
    uint8_t mode;
    int32_t pages;
  } cases[] = {{0, 3}, {1, 3}, {2, 6}, {3, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ScenarioWriter w;
    w.Op(kOpShowSheet, Operands().U8(c.mode));
    int32_t pages = -1;
    CScriptContext& s = Run(w, [&] {
      app_->window->uiHost()->automation().On(Modal::Kind::kSheet, CVNQPSData::kSheetId, [&](plat::ui::Driver& d) {
        pages = static_cast<CVNQPSData&>(*d.dialog()).GetPageCount();
        d.Click(plat::ui::kIdCancel);
      });
    });
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(s.m_variables->Get(kDoneVariable), 1) << "the script goes on after the sheet";
    app_->ExitInstance();
  }
}

// Around a companion program in full screen the saved levels (the mute
// states) of lines 0-2 are kept and given back and the wave line goes to
// full level; the program's exit code is the run's answer.
TEST_F(SorbeProgramCommandTest, AProgramInFullScreenKeepsTheLinesSavedLevels) {
  cfg_.real_mixer = true;
  const fs::path program = folder_ / "Prog";
  std::ofstream(program) << "#!/bin/sh\nexit 3\n";
  fs::permissions(program, fs::perms::owner_all);
  Run(ScenarioWriter{});
  CMainWnd& w = *app_->window;
  engine::IMixerVolume& m = *w.mixerVolume();
  w.SetDisplayMode(1, 0);
  for (int32_t line = 0; line < 3; ++line)
    if (m.HasLine(line)) m.SetSavedVolume(line, static_cast<uint8_t>(10 + line));
  m.SetVolume(0, 40);
  EXPECT_EQ(w.RunProgram(program, {}), 3);
  for (int32_t line = 0; line < 3; ++line)
    if (m.HasLine(line)) EXPECT_EQ(m.GetSavedVolume(line), 10 + line) << line;
  EXPECT_EQ(m.ReadVolume(0), 255);
  app_->ExitInstance();
}

}  // namespace
}  // namespace sorbe::testing
