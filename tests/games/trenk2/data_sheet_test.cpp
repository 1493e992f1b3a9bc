// TRENK2's save/load sheet on the real main window with the real script and
// system save file, driven by control id: the pages and the shown page of
// the menus' runner and of op 229 as a table of flags, mode, page, file and
// saving; no script step while a sheet is open; a save through page 2 slot
// 4 into file slot 24 and its load ending with 10 and "LOAD".
#include <gtest/gtest.h>

#include <functional>

#include "engine/text_helpers.h"
#include "fixtures/scenario_writer.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/trenk2/script/script_context.h"
#include "platform/byte_order.h"
#include "platform/ui/automation.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"
#include "screens/save_load_sheet.h"
#include "script/variable_set.h"
#include "trenk2_app_fixture.h"

namespace trenk2::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = engine::CPPSaveLoadImg;

// StartGame writes its scenarios with these: 65 takes a 16-bit variable number and a value, and
// 241 followed by 242 starts a timer and waits on it, which parks the script at a known place.
constexpr uint8_t kOpSetVariable = 65, kOpStartTimer = 241, kOpWaitTimer = 242;
// Completion signals polled by Idle: 255 is written by START and 9 by "LOAD", so each shows which
// scenario has run.
constexpr uint16_t kDoneVariable = 255, kLoadVariable = 9;

// The fake layers with the message windows' reset recorded.
class ResetLayers final : public ScrollLayers {
 public:
  using ScrollLayers::ScrollLayers;
  // The three overrides only record their names, in call order, so the load test can compare the
  // order of the reset as well as its presence.
  void CancelAllMessageWindowWaits() override { calls.push_back("cancel waits"); }
  void EndAllChoices() override { calls.push_back("end choices"); }
  void CloseAllMessageWindows() override { calls.push_back("close windows"); }
  std::vector<std::string> calls;
};

// The fakes' window with TRENK2's real script and system save file.
class RealScriptFactory final : public FakeTrenk2Factory {
 public:
  RealScriptFactory(engine::EngineContext& ctx, EngineLog& log, const FakeConfig& cfg)
      : FakeTrenk2Factory(ctx, log, cfg, false), log_(log) {}
  // The raw pointers are taken before the return hands ownership to the caller, so they stay valid
  // only while that owner keeps the layers. The inherited pointer and the typed one name the same
  // object.
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override {
    auto l = std::make_unique<ResetLayers>(log_, true);
    layers = reset_layers = l.get();
    return l;
  }
  ResetLayers* reset_layers = nullptr;
  EngineLog& log_;
  // The qualified call is not virtual: it runs Trenk2Factory's own version directly and so passes
  // over the fake factory between the two classes. CreateScriptContext does the same.
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override { return Trenk2Factory::CreateSaveFile(); }
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override {
    return Trenk2Factory::CreateScriptContext();
  }
};

class SheetApp final : public CEngineApp {
 public:
  // The lambda keeps references to the log and the config, and it runs only when MakeMainWindow
  // calls it, so both must outlive the app.
  SheetApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg)
      : CEngineApp(ctx, std::move(folder), {}, [&log, &cfg](engine::EngineContext& c) {
          return std::make_unique<RealScriptFactory>(c, log, cfg);
        }) {}
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override {
    std::unique_ptr<Trenk2Factory> f = make_factory_(ctx_);
    // The cast holds because the maker given in the constructor builds nothing but a
    // RealScriptFactory. The pointer must be taken here, before the move below empties f.
    factory = static_cast<RealScriptFactory*>(f.get());
    auto w = std::make_unique<CMainWnd>(*this, std::move(f));
    window = w.get();
    return w;
  }
  CMainWnd* window = nullptr;
  RealScriptFactory* factory = nullptr;
};

class Trenk2DataSheetTest : public Trenk2AppFixture {
 protected:
  // START sets the done variable and waits long; "LOAD" sets variable 9 to 77.
  CMainWnd& StartGame() {
    ScenarioWriter start;
    start.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
    start.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
    ScenarioWriter load;
    load.Op(kOpSetVariable, Operands().U16(kLoadVariable).Val(77));
    load.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
    EXPECT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", start.Build()}, {"LOAD", load.Build()}}));
    // Torn down from user to used: the context was given the platform's pointer and the app the
    // context's reference. The replacements are then built in the opposite order, after the
    // scenario files are on disk.
    app_.reset();
    ctx_.reset();
    platform_.reset();
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<engine::EngineContext>(platform_.get(), MakeProfile("trenk2"));
    sheet_app_ = std::make_unique<SheetApp>(*ctx_, folder_, log_, cfg_);
    EXPECT_EQ(sheet_app_->InitInstance(), 1);
    script_ = dynamic_cast<CScriptContext*>(W().script());
    EXPECT_NE(script_, nullptr);
    // The check above does not stop the function when the cast gives null, so the condition tests
    // script_ before using it.
    Idle([this] { return script_ && script_->m_variables->Get(kDoneVariable) == 1; });
    return W();
  }
  void TearDown() override {
    // The sheet app refers to the context, log and config of the base fixture, so it must go
    // before the base tears down.
    sheet_app_.reset();
    Trenk2AppFixture::TearDown();
  }
  // The condition is tested before each round, so one that already holds costs no step. After 400
  // rounds the last check fails the test instead of looping for ever.
  void Idle(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      sheet_app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
    EXPECT_TRUE(done());
  }
  CMainWnd& W() { return *sheet_app_->window; }
  // Queues a handler for the next sheet. It has to be queued before the call that opens the sheet,
  // and it must end the sheet itself, by Cancel or by a load that succeeds.
  void When(std::function<void(Driver&)> h) {
    W().uiHost()->automation().On(Modal::Kind::kSheet, sorbe::CVNQPSData::kSheetId, std::move(h));
  }
  size_t Pending() { return W().uiHost()->automation().pending(); }
  fs::path SavePath() const { return folder_ / "TRENK2.SAV"; }

  std::unique_ptr<SheetApp> sheet_app_;
  CScriptContext* script_ = nullptr;
};

// What a sheet showed: its tabs (L or S each) and the shown page's index.
struct Opened {
  std::string tabs;
  int32_t shown = -1;
  bool blocked = false;
  // Starts at a value other than the expected 1, so a Step that was never called cannot pass.
  uint32_t step = 9;
};

struct RunnerCase {
  const char* what;
  bool op229;
  int32_t flags_or_mode;  // the menus' flags, or op 229's mode
  int32_t which;          // the menus' mode
  bool file;
  bool saving;
  const char* tabs;  // "" no sheet
  int32_t shown;
};

TEST_F(Trenk2DataSheetTest, TheRunnersPagesAsATable) {
  // With flags 3 the load pages take indexes 0 to 2 and the save pages 3 to 5, so mode 2 starts at
  // 3. Without a file the load pages drop out and the same request starts at 0. The saving switch
  // holds back the menus but not op 229, as its mode 0 row shows.
  const std::vector<RunnerCase> cases = {
      {"load menu without a file: no sheet", false, 1, 1, false, true, "", -1},
      {"load menu", false, 1, 1, true, true, "LLL", 0},
      {"save menu", false, 2, 1, true, true, "SSS", 0},
      {"save menu while saving is off: no sheet", false, 2, 1, true, false, "", -1},
      {"both, mode 2: the save group's first page", false, 3, 2, true, true, "LLLSSS", 3},
      {"both, mode 1", false, 3, 1, true, true, "LLLSSS", 0},
      {"both without a file, mode 2", false, 3, 2, false, true, "SSS", 0},
      {"op 229 mode 0: the save pages", true, 0, 0, true, false, "SSS", 0},
      {"op 229 mode 1: the load pages", true, 1, 0, true, true, "LLL", 0},
      {"op 229 mode 2", true, 2, 0, true, true, "LLLSSS", 0},
      {"op 229 mode 3: both from page 1", true, 3, 0, true, true, "LLLSSS", 1},
      {"op 229 mode 1 makes a missing file", true, 1, 0, false, true, "LLL", 0},
  };
  CMainWnd& w = StartGame();
  for (const RunnerCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    if (!c.file) fs::remove(SavePath(), ec);
    if (c.file && !fs::exists(SavePath())) ASSERT_TRUE(w.saveFile()->Open(SavePath()));
    w.m_menuEnables[engine::kMenuEnableSave] = c.saving ? 1 : 0;
    // A row without a sheet leaves its handler queued, holding references to locals of a finished
    // pass. Without this the next sheet would meet that stale handler.
    W().uiHost()->automation().Clear();
    Opened o;
    bool opened = false;
    When([&](Driver& drv) {
      opened = true;
      auto& sheet = static_cast<sorbe::CVNQPSData&>(*drv.dialog());
      for (int32_t i = 0; i < sheet.GetPageCount(); ++i)
        o.tabs += sheet.GetTabControl()->TabText(i) == "   Save   " ? "S" : "L";
      o.shown = sheet.GetActiveIndex();
      o.blocked = w.IsScriptBlocked();
      // Steps the script by hand while the sheet is open; the unchanged m_pc checked below proves
      // that the step ran nothing.
      o.step = script_->Step();
      drv.Click(plat::ui::kIdCancel);
    });
    const uint32_t pc = script_->m_pc;
    if (c.op229)
      w.ShowSaveLoadSheet(c.flags_or_mode);
    else
      w.OpenLoadSaveSheet(c.flags_or_mode, c.which, 0);
    EXPECT_EQ(opened, *c.tabs != 0);
    EXPECT_EQ(o.tabs, c.tabs);
    if (opened) {
      EXPECT_EQ(o.shown, c.shown);
      EXPECT_TRUE(o.blocked) << "the script is held";
      EXPECT_EQ(o.step, 1u);
      EXPECT_EQ(script_->m_pc, pc) << "no instruction ran";
    }
    EXPECT_FALSE(w.IsScriptBlocked());
    if (c.op229 && c.flags_or_mode != 0) EXPECT_TRUE(fs::is_regular_file(SavePath()));
  }
}

TEST_F(Trenk2DataSheetTest, SaveOnPageTwoSlotFourThenLoadItEndsWithTenAndRunsLoad) {
  CMainWnd& w = StartGame();
  // One slot with the context's 2048 flags and 2048 variables, and all 30.
  EXPECT_EQ(w.SaveSlotSize(false), 138312u);
  EXPECT_EQ(w.SaveSlotSize(true), 30u * 138312u);
  w.m_menuEnables[engine::kMenuEnableSave] = 1;
  script_->SetVariable(5, 1234);
  script_->SetSaveTitle("CHAPTER");
  bool saved_open = false;
  When([&](Driver& drv) {
    ASSERT_TRUE(drv.SelectTab(2));
    // Ten slots a page: page index 2 and slot 4 give 2 x 10 + 4 = 24, and the caption counts from
    // one, hence 25.
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 4));
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    saved_open = !drv.Ended();
    drv.Click(plat::ui::kIdCancel);
  });
  w.OpenLoadSaveSheet(2, 1, 0);
  // Zero shows that the handler was used; otherwise the checks inside it might never have run.
  EXPECT_EQ(Pending(), 0u);
  EXPECT_TRUE(saved_open) << "a save keeps the sheet open";
  const uint32_t at = w.saveFile()->EntryOffset(24);
  ASSERT_NE(at, 0u);
  // An offset of 0 marks a slot without a record, so this shows that the save touched no other
  // slot.
  for (uint32_t slot = 0; slot < 30; ++slot)
    if (slot != 24) EXPECT_EQ(w.saveFile()->EntryOffset(slot), 0u) << slot;
  // Differs from the saved 1234, so only a real load can bring that value back.
  script_->SetVariable(5, 3);
  std::string info, caption;
  int32_t result = 0;
  When([&](Driver& drv) {
    ASSERT_TRUE(drv.SelectTab(2));
    auto& sheet = static_cast<sorbe::CVNQPSData&>(*drv.dialog());
    caption = sheet.GetItemText(Page::kIdFirstSlot + 4);
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 4));
    info = sheet.GetItemText(Page::kIdInfoLine);
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    result = drv.Ended() ? 10 : 0;
  });
  ResetLayers& layers = *sheet_app_->factory->reset_layers;
  layers.calls.clear();
  log_.lines.clear();
  w.OpenLoadSaveSheet(1, 1, 0);
  EXPECT_EQ(Pending(), 0u);
  // (The new scenario cancels the windows' waits once more.)
  ASSERT_GE(layers.calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(layers.calls.begin(), layers.calls.begin() + 3),
            (std::vector<std::string>{"cancel waits", "end choices", "close windows"}))
      << "the message windows reset after the load";
  for (int32_t c = 0; c <= 32; ++c) EXPECT_TRUE(log_.Has("sound stop " + std::to_string(c))) << c;
  EXPECT_FALSE(log_.Has("sound stop 33")) << "the music channel plays on";
  EXPECT_EQ(caption, engine::Sjis("データ25"));
  EXPECT_EQ(info, " CHAPTER ");
  EXPECT_EQ(result, 10);
  EXPECT_EQ(script_->m_variables->Get(5), 1234);
  Idle([this] { return script_->m_variables->Get(kLoadVariable) == 77; });

  // The record cut inside its variables: the load shows its message and
  // applies nothing; the sheet stays open until cancelled.
  const uint64_t length = w.saveFile()->Length();
  ASSERT_GT(length, at + 138312u - 1);
  // Leaves 130000 of the record's 138312 bytes. Its beginning survives, so the slot can still be
  // chosen and the failure comes while the record is read.
  fs::resize_file(SavePath(), at + 130000);
  script_->SetVariable(5, 3);
  layers.calls.clear();
  bool open_after = false;
  When([&](Driver& drv) {
    ASSERT_TRUE(drv.SelectTab(2));
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 4));
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    open_after = !drv.Ended();
    drv.Click(plat::ui::kIdCancel);
  });
  w.OpenLoadSaveSheet(1, 1, 0);
  EXPECT_TRUE(open_after) << "a failed load keeps the sheet open";
  EXPECT_EQ(BoxTexts().back(), engine::Sjis("セーブデータの読み込みに失敗しました。"));
  EXPECT_EQ(script_->m_variables->Get(5), 3);
  EXPECT_TRUE(layers.calls.empty());
}

TEST_F(Trenk2DataSheetTest, OpTwoTwentyNineWithoutAFileThatCannotBeMadeShowsItsMessage) {
  CMainWnd& w = StartGame();
  fs::remove(SavePath());
  // A folder in the file's place: no file can be made there.
  fs::create_directories(SavePath());
  W().uiHost()->automation().Clear();
  bool opened = false;
  When([&](Driver& drv) {
    opened = true;
    // Should a sheet open after all, cancelling lets the call return and the check on opened
    // report it.
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(w.ShowSaveLoadSheet(1), -1);
  EXPECT_FALSE(opened);
  EXPECT_EQ(BoxTexts().back(), engine::Sjis("セーブデータの作成に失敗しました。"));
  fs::remove(SavePath());
}

}  // namespace
}  // namespace trenk2::testing
