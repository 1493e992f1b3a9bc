// A fixture game on the real script in the main window: the confirmation
// prompt's answer lands in its variable, the save, load and options screens
// open through the screen manager, and the scenario's menu item reaches the
// window's popup menu.
#include <gtest/gtest.h>

#include "app/kolven_popup_menu.h"
#include "app_fixture.h"
#include "fake_engine.h"
#include "fixtures/scenario_writer.h"
#include "script/script_context.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// The comma operator lets each override log its line and still return true, so the caller takes
// the screen as opened.
class OpeningScreens final : public FakeScreens {
 public:
  using FakeScreens::FakeScreens;
  bool OpenSave() override { return Note("open save"), true; }
  bool OpenLoad() override { return Note("open load"), true; }
  bool OpenOptions() override { return Note("open options"), true; }
};

// Mixes the real script context and popup menu with fakes for the rest. Both raw pointers are
// taken before the unique_ptr is handed over, so they own nothing and hold only while the new
// owner keeps the object.
class MenuGameFactory final : public FakeFactory {
 public:
  MenuGameFactory(EngineLog& log, const FakeConfig& cfg) : FakeFactory(log, cfg), log_(log) {}
  std::unique_ptr<IScriptContext> CreateScriptContext() override { return std::make_unique<CScriptContext>(); }
  std::unique_ptr<IScreenManager> CreateScreenManager() override {
    auto p = std::make_unique<OpeningScreens>(log_, true);
    screens = p.get();
    return p;
  }
  std::unique_ptr<IPopupMenu> CreatePopupMenu() override {
    auto p = std::make_unique<KolvenPopupMenu>(Ctx());
    menu = p.get();
    return p;
  }
  KolvenPopupMenu* menu = nullptr;

 private:
  EngineLog& log_;
};

class MenuGameApp final : public FakeEngineApp {
 public:
  using FakeEngineApp::FakeEngineApp;
  std::unique_ptr<FakeFactory> MakeFactory() override { return std::make_unique<MenuGameFactory>(log_, cfg_); }
};

class MenuScriptRunTest : public AppFixture {
 protected:
  // Platform, context and app are built in this order because each is passed to the next. The
  // returned reference is taken before the app moves into app_, which owns it from then on.
  MenuGameApp& Start() {
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<MenuGameApp>(*ctx_, folder_, log_, cfg_);
    MenuGameApp* a = app.get();
    app_ = std::move(app);
    EXPECT_EQ(app_->InitInstance(), 1);
    return *a;
  }
  // Compares whole lines, so a search needs the full text: what is noted as "open save" is found
  // as "screens open save".
  bool Has(const std::string& line) const {
    return std::find(log_.lines.begin(), log_.lines.end(), line) != log_.lines.end();
  }
  EngineLog log_;
  FakeConfig cfg_;
};

TEST_F(MenuScriptRunTest, ThePromptsAnswerLandsAndTheScreensOpen) {
  ScenarioWriter w;
  w.Op(208, Operands().U8(0).Text("Phone")).Op(210, Operands().U8(2));
  // The first operand, 30, is the variable that receives the answer, the one read back after the
  // callback.
  w.Op(179, Operands().Val(30).Text("ask").U8(2));
  w.Op(229, Operands().U8(2)).Op(229, Operands().U8(3)).Op(229, Operands().U8(4)).Op(230).Op(0);
  ASSERT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}));
  MenuGameApp& app = Start();
  auto& f = static_cast<MenuGameFactory&>(*app.fakes);
  // Ends as soon as the prompt has left its callback, or after 200 passes so that a script that
  // never asks fails instead of hanging.
  for (int i = 0; i < 200 && !f.screens->callback; ++i) app_->RunOnce();
  ASSERT_NE(f.screens->callback, nullptr) << "the prompt opened the confirmation screen";
  EXPECT_TRUE(Has("screens variant 3 2"));
  EXPECT_FALSE(Has("screens open save")) << "the script waits for the answer";
  // The test plays the player here: it marks the screens closed, then answers 1 with the argument
  // stored beside the callback.
  f.screens->open = f.screens->confirm_open = false;
  f.screens->callback(1, f.screens->argument);
  auto* s = dynamic_cast<CScriptContext*>(app_->mainWindow()->script());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_variables->Get(30), 1);
  // Runs the three 229 ops, 230 and the final op 0, until RunOnce reports the end or the bound is
  // reached.
  for (int i = 0; i < 100000 && app_->RunOnce(); ++i) {
  }
  EXPECT_TRUE(Has("screens open save"));
  EXPECT_TRUE(Has("screens open load"));
  EXPECT_TRUE(Has("screens open options"));
  // The scenario's item is in the window's menu the next time it is made.
  ASSERT_NE(f.menu, nullptr);
  plat::ui::Menu* m = f.menu->Load(CPopupMenu::kMenuId);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Text(kCmdScenarioItem1), "Phone");
}

}  // namespace
}  // namespace engine::testing
