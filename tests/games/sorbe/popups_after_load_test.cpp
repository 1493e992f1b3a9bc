// SORBE's popups after a load from the data sheet and after the way back to
// the title, on its frame with the real script, the real item and text
// popups and the "popup" game's pictures: the item popup is closed with its
// selection, so the next scenario's selection shows a window of its own and
// its pick ends that scenario's wait; a text popup the player hid with the
// middle button loses its wait and its mode, so the next scenario's text
// window opens shown.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures/scenario_writer.h"
#include "fixtures/sorbe_popup_game.h"
#include "games/sorbe/popups/item_popup_wnd.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/sorbe/script/script_context.h"
#include "platform/keys.h"
#include "platform/ui/automation.h"
#include "platform/ui/ui_host.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpPlace = 32, kOpSkin = 33, kOpOpen = 41, kOpText = 43, kOpSetVariable = 65,
                  kOpStartTimer = 241, kOpWaitTimer = 242;
constexpr uint8_t kItemWindow = 5;
constexpr uint16_t kOldPick = 10, kNewPick = 11, kNextRuns = 12, kDoneVariable = 255;
constexpr uint32_t kCmdLoad = 32773, kCmdTitle = 32800;

class PopupsFactory final : public FakeSorbeFactory {
 public:
  using FakeSorbeFactory::FakeSorbeFactory;
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override { return SorbeFactory::CreateItemPopup(); }
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override {
    return SorbeFactory::CreateTextPopup(n);
  }
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override { return SorbeFactory::CreateImageArchive(); }
};

class PopupsApp final : public TestSorbeApp {
 public:
  PopupsApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg)
      : TestSorbeApp(ctx, std::move(folder), log, cfg, true, {}) {
    make_factory_ = [&log, &cfg](engine::EngineContext& c) {
      return std::make_unique<PopupsFactory>(c, log, cfg, true);
    };
  }
};

ScenarioWriter& Wait(ScenarioWriter& w) { return w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer); }

// Text window 0 skinned, placed and opened.
ScenarioWriter& OpenText(ScenarioWriter& w) {
  w.Op(kOpSkin, Operands().U8(0).U8(0).Name("SKIN"));
  w.Op(kOpPlace, Operands().U8(0).Val(40).Val(300).Val(0).Val(0).U8(2));
  return w.Op(kOpOpen, Operands().U8(0));
}

// The two ways out of a running scenario: a load from the sheet (the next
// scenario "LOAD") and the menu's way back to the title ("TITLE").
struct Way {
  const char* name;
  const char* next;
};
constexpr Way kWays[] = {{"a load from the sheet", "LOAD"}, {"back to the title", "TITLE"}};

class SorbePopupsAfterLoadTest : public SorbeAppFixture {
 protected:
  SorbePopupsAfterLoadTest() {
    real_script_ = true;
    game_kind_ = "popup";
  }
  std::unique_ptr<TestSorbeApp> NewApp(engine::StartOptions) override {
    return std::make_unique<PopupsApp>(*ctx_, folder_, log_, cfg_);
  }
  // START, and `then` as the scenario `next`, which sets the done variable
  // at its end and waits; the question of the way back is answered yes.
  void Start(const ScenarioWriter& start, const char* next, ScenarioWriter then) {
    then.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
    Wait(then);
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", start.Build()));
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / (std::string(next) + ".ISF"), then.Build()));
    options_.answers = {plat::kAnswerYes};
    ASSERT_EQ(MakeApp().InitInstance(), 1);
  }
  CScriptContext& Script() { return *dynamic_cast<CScriptContext*>(app_->window->script()); }
  CMainWnd& W() { return *app_->window; }
  CItemPopupWnd& Item() { return *dynamic_cast<CItemPopupWnd*>(W().child(kItemWindow)); }
  CTextPopupWnd& Text() { return *dynamic_cast<CTextPopupWnd*>(W().child(0)); }
  bool Idle(const std::function<bool()>& until, int calls = 200) {
    for (int i = 0; i < calls && !until(); ++i) {
      app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
    return until();
  }
  // Leaves the running scenario by `way`: slot 0 loaded through the menu's
  // LOAD sheet, or the menu's way back to the title answered yes.
  void Leave(const Way& way) {
    if (std::string(way.next) == "TITLE") {
      W().SendCommand(kCmdTitle);
      return;
    }
    ASSERT_TRUE(Script().WriteSlotRecord(0, {}));
    bool ended = false;
    W().uiHost()->automation().On(plat::ui::Modal::Kind::kSheet, CVNQPSData::kSheetId, [&](plat::ui::Driver& d) {
      ASSERT_TRUE(d.Click(plat::ui::kIdOk));
      ended = d.Ended();
    });
    W().OnCommand(kCmdLoad);
    EXPECT_TRUE(ended) << "slot 0 loaded";
  }
  // A press and a release of `button` at `p` as the frame gets them.
  void Click(plat::Point p, uint32_t button) {
    platform_->input().pointer = p;
    platform_->input().pointer_in_window = true;
    for (plat::MsgKind kind : {plat::MsgKind::kButtonDown, plat::MsgKind::kButtonUp}) {
      platform_->input().SetSync(static_cast<uint8_t>(button), kind == plat::MsgKind::kButtonDown);
      platform_->input().SetLive(static_cast<uint8_t>(button), kind == plat::MsgKind::kButtonDown);
      plat::Message m{kind, button, p.x, p.y};
      W().HandleMessage(m);
    }
  }
};

TEST_F(SorbePopupsAfterLoadTest, TheNextScenariosSelectionShowsItsOwnPopupAndItsPickEndsItsWait) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    ScenarioWriter start;
    fixtures::SetUpSorbePopup(start);
    fixtures::AwaitSorbePopupPick(start, kOldPick);
    Wait(start);
    ScenarioWriter next;
    next.Op(kOpSetVariable, Operands().U16(kNextRuns).Val(1));
    fixtures::AwaitSorbePopupPick(next, kNewPick);
    Start(start, way.next, next);
    ASSERT_TRUE(Idle([this] { return Item().IsVisible() && Item().m_choiceWait == 1; })) << "START awaits its pick";
    Leave(way);
    EXPECT_FALSE(Item().HasWindow()) << "the item popup closed";
    ASSERT_TRUE(Idle([this] { return Script().m_variables->Get(kNextRuns) == 1 && Item().m_choiceWait == 1; }))
        << "the next scenario awaits its pick";
    EXPECT_TRUE(Item().IsVisible()) << "its selection is shown";
    Click(fixtures::SorbePopupItemCentre(2), plat::kVkLButton);
    ASSERT_TRUE(Idle([this] { return Script().m_variables->Get(kDoneVariable) == 1; })) << "the pick ended the wait";
    EXPECT_EQ(Script().m_variables->Get(kNewPick), 2);
    EXPECT_EQ(Script().m_variables->Get(kOldPick), 0) << "START's variable untouched";
    app_->ExitInstance();
  }
}

TEST_F(SorbePopupsAfterLoadTest, ATextPopupHiddenByTheMiddleButtonLosesItsWaitAndModeAndOpensShownAgain) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    ScenarioWriter start;
    OpenText(start);
    start.Op(kOpText, Operands().U8(0).Raw({0xFF, 0x82, 0x60, 0, 0x02, 0xFF, 0x82, 0x61, 0}).U8(0));
    Wait(start);
    ScenarioWriter next;
    next.Op(kOpSetVariable, Operands().U16(kNextRuns).Val(1));
    OpenText(next);
    Start(start, way.next, next);
    ASSERT_TRUE(Idle([this] { return Text().m_state == CTextPopupWnd::kClickWait; })) << "START waits for a click";
    Click({600, 20}, plat::kVkMButton);
    Pump();
    ASSERT_FALSE(Text().IsVisible()) << "hidden by the middle button";
    ASSERT_TRUE(Text().HasWindow());
    Leave(way);
    EXPECT_EQ(Text().m_state, CTextPopupWnd::kIdle) << "its wait cancelled";
    EXPECT_EQ(Text().m_mode, 0) << "its mode left";
    EXPECT_FALSE(Text().HasWindow());
    ASSERT_TRUE(Idle([this] { return Script().m_variables->Get(kDoneVariable) == 1; }));
    EXPECT_TRUE(Text().IsVisible()) << "the next scenario's op 41 shows it";
    EXPECT_EQ(Text().m_mode, 1);
    app_->ExitInstance();
  }
}

}  // namespace
}  // namespace sorbe::testing
