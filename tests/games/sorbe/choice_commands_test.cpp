// SORBE's choice commands (ops 19, 21-24) on its frame with the real script,
// the real item popup and the "popup" game's pictures: the waits, the picks
// and cancels through the frame's input, the count and item limits, the
// colours, the text windows' side (recorded by stand-ins), and a pick in a
// real text window's selection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "fixtures/scenario_writer.h"
#include "fixtures/sorbe_popup_game.h"
#include "games/sorbe/popups/item_popup_wnd.h"
#include "games/sorbe/script/script_context.h"
#include "platform/keys.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpChoiceColours = 19, kOpTextItem = 21, kOpBeginSelection = 22, kOpEndSelection = 23,
                  kOpSelectMode = 24, kOpCloseTextWindow = 42, kOpHideTextWindow = 45, kOpSetVariable = 65,
                  kOpStartTimer = 241, kOpWaitTimer = 242;
constexpr uint8_t kItemWindow = 5;
constexpr uint16_t kVariable = fixtures::kSorbePopupVariable;
constexpr uint16_t kDoneVariable = 255;

// The real item popup and image archive under the frame's other fakes, and
// the real text windows when asked for.
class ChoiceFactory final : public FakeSorbeFactory {
 public:
  ChoiceFactory(engine::EngineContext& ctx, EngineLog& log, const FakeConfig& cfg, bool real_text)
      : FakeSorbeFactory(ctx, log, cfg, true), real_text_(real_text) {}
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override { return SorbeFactory::CreateItemPopup(); }
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t i) override {
    return real_text_ ? SorbeFactory::CreateTextPopup(i) : FakeSorbeFactory::CreateTextPopup(i);
  }
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override { return SorbeFactory::CreateImageArchive(); }

 private:
  bool real_text_;
};

class ChoiceApp final : public TestSorbeApp {
 public:
  ChoiceApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg, bool real_text)
      : TestSorbeApp(ctx, std::move(folder), log, cfg, true, {}) {
    make_factory_ = [&log, &cfg, real_text](engine::EngineContext& c) {
      return std::make_unique<ChoiceFactory>(c, log, cfg, real_text);
    };
  }
};

ScenarioWriter& SetUpPopup(ScenarioWriter& w) { return fixtures::SetUpSorbePopup(w); }

ScenarioWriter& Finish(ScenarioWriter& w) {
  w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
  return w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
}

uint32_t Pixel(const engine::CSurface& s, int32_t x, int32_t y) {
  uint32_t v = 0;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v & 0xFFFFFF;
}

plat::Point ItemCentre(int32_t i) { return fixtures::SorbePopupItemCentre(i); }

class SorbeChoiceTest : public SorbeAppFixture {
 protected:
  SorbeChoiceTest() {
    real_script_ = true;
    game_kind_ = "popup";
  }
  // Starts the frame over START and idles until the scenario is done or
  // `calls` idle calls have passed.
  CScriptContext& Run(const ScenarioWriter& start, int calls = 200) {
    EXPECT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", start.Build()));
    EXPECT_EQ(MakeApp().InitInstance(), 1);
    Idle(calls);
    return Script();
  }
  CScriptContext& Script() { return *dynamic_cast<CScriptContext*>(app_->window->script()); }
  std::unique_ptr<TestSorbeApp> NewApp(engine::StartOptions) override {
    return std::make_unique<ChoiceApp>(*ctx_, folder_, log_, cfg_, real_text_windows_);
  }
  bool real_text_windows_ = false;
  bool Done() { return Script().m_variables->Get(kDoneVariable) == 1; }
  void Idle(int calls) {
    for (int i = 0; i < calls && !Done(); ++i) {
      app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
  }
  CItemPopupWnd& Popup() { return *dynamic_cast<CItemPopupWnd*>(app_->window->child(kItemWindow)); }
  CChildWindowStandIn& Text(int32_t i) { return *static_cast<CChildWindowStandIn*>(app_->window->child(i)); }
  // A press and a release of `button` at `p` as the frame gets them.
  void Click(plat::Point p, uint32_t button) {
    platform_->input().pointer = p;
    platform_->input().pointer_in_window = true;
    for (plat::MsgKind kind : {plat::MsgKind::kButtonDown, plat::MsgKind::kButtonUp}) {
      platform_->input().SetSync(static_cast<uint8_t>(button), kind == plat::MsgKind::kButtonDown);
      plat::Message m{kind};
      m.code = button;
      m.x = p.x;
      m.y = p.y;
      app_->window->HandleMessage(m);
    }
  }
};

TEST_F(SorbeChoiceTest, AnAwaitedSelectionHoldsTheScriptUntilAPickOrARightClick) {
  struct Case {
    const char* name;
    uint32_t button;
    int32_t item;
    int32_t want;
  } cases[] = {{"a pick of item 2", plat::kVkLButton, 2, 2},
               {"a pick of item 0", plat::kVkLButton, 0, 0},
               {"a right click", plat::kVkRButton, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    SetUpPopup(w);
    w.Op(kOpSetVariable, Operands().U16(kVariable).Val(77));
    w.Op(kOpBeginSelection, Operands().U8(kItemWindow).Val(4).U8(0));
    w.Op(kOpSelectMode, Operands().U8(kItemWindow).U16(kVariable).U8(0));
    Finish(w);
    CScriptContext& s = Run(w, 60);
    EXPECT_FALSE(Done());
    EXPECT_EQ(s.m_choiceWindow, -1);
    EXPECT_TRUE(Popup().IsShown());
    EXPECT_EQ(Popup().m_iconGrid, 1);  // flag byte 0 counts as bit 0
    Click(ItemCentre(c.item), c.button);
    Idle(60);
    EXPECT_TRUE(Done());
    EXPECT_EQ(s.m_variables->Get(kVariable), c.want);
  }
}

TEST_F(SorbeChoiceTest, TheModesWithoutAWaitGoOnAtOnceAndTheQueryAnswers) {
  ScenarioWriter w;
  SetUpPopup(w);
  w.Op(kOpBeginSelection, Operands().U8(kItemWindow).Val(40).U8(1));
  w.Op(kOpSelectMode, Operands().U8(kItemWindow).U16(kVariable).U8(1));
  w.Op(kOpSelectMode, Operands().U8(kItemWindow).U16(kVariable + 1).U8(3));
  Finish(w);
  CScriptContext& s = Run(w);
  ASSERT_TRUE(Done());
  EXPECT_EQ(Popup().m_itemCount, 32);  // the count stays within the records
  EXPECT_EQ(Popup().m_choiceWait, 2);
  EXPECT_EQ(s.m_variables->Get(kVariable + 1), -2);  // nothing pressed, the pointer away
}

TEST_F(SorbeChoiceTest, LeavingTheChoiceHidesThePopupAndClearsTheChoiceWindow) {
  ScenarioWriter w;
  SetUpPopup(w);
  w.Op(kOpBeginSelection, Operands().U8(2).Val(3).U8(2));
  w.Op(kOpBeginSelection, Operands().U8(kItemWindow).Val(4).U8(1));
  w.Op(kOpEndSelection, Operands().U8(kItemWindow));
  Finish(w);
  CScriptContext& s = Run(w);
  ASSERT_TRUE(Done());
  EXPECT_EQ(s.m_choiceWindow, -1);
  EXPECT_FALSE(Popup().IsShown());
  EXPECT_EQ(Popup().m_itemCount, 0);
  EXPECT_EQ(Text(2).choice_calls, (std::vector<std::string>{"enter 3 2"}));
}

// Closing and hiding name text windows only: ops 42 and 45 for window 5
// leave the item popup on the screen; ending its choice (op 23) hides it.
TEST_F(SorbeChoiceTest, OnlyTheChoicesEndTakesTheItemPopupAway) {
  struct Case {
    const char* name;
    uint8_t op;
    bool value_operand;
    bool shown_after;
  } cases[] = {{"42 closes text windows only", kOpCloseTextWindow, false, true},
               {"45 hides text windows only", kOpHideTextWindow, true, true},
               {"23 ends the choice", kOpEndSelection, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    SetUpPopup(w);
    w.Op(kOpBeginSelection, Operands().U8(kItemWindow).Val(4).U8(1));
    w.Op(c.op, c.value_operand ? Operands().Val(kItemWindow) : Operands().U8(kItemWindow));
    Finish(w);
    CScriptContext& s = Run(w);
    ASSERT_TRUE(Done());
    EXPECT_EQ(Popup().IsShown(), c.shown_after);
    EXPECT_EQ(Popup().IsVisible(), c.shown_after);
    EXPECT_EQ(s.m_choiceWindow, -1);
  }
}

// The middle button hides and shows the child windows, the item popup
// awaiting its pick too, and the pick still waits; a middle click over the
// popup is the popup's, which does nothing with it.
TEST_F(SorbeChoiceTest, TheMiddleButtonHidesAndShowsAnAwaitedItemPopup) {
  ScenarioWriter w;
  SetUpPopup(w);
  w.Op(kOpBeginSelection, Operands().U8(kItemWindow).Val(4).U8(0));
  w.Op(kOpSelectMode, Operands().U8(kItemWindow).U16(kVariable).U8(0));
  Finish(w);
  CScriptContext& s = Run(w, 60);
  ASSERT_FALSE(Done());
  ASSERT_TRUE(Popup().IsVisible());
  const plat::Point away{600, 400};
  auto middle = [&](plat::Point at) {
    Click(at, plat::kVkMButton);
    Pump();
    Idle(5);
  };
  middle(ItemCentre(1));
  EXPECT_TRUE(Popup().IsVisible()) << "over the popup";
  middle(away);
  EXPECT_TRUE(Popup().IsShown());
  EXPECT_FALSE(Popup().IsVisible()) << "hidden by the middle button";
  EXPECT_FALSE(Done());
  middle(away);
  EXPECT_TRUE(Popup().IsVisible()) << "shown again";
  Click(ItemCentre(2), plat::kVkLButton);
  Idle(60);
  EXPECT_TRUE(Done());
  EXPECT_EQ(s.m_variables->Get(kVariable), 2);
}

TEST_F(SorbeChoiceTest, TheTextWindowsGetTheCommandsAndTheirChoiceWindowNumber) {
  ScenarioWriter w;
  w.Op(kOpChoiceColours, Operands().U8(1).U8(255).U8(0).U8(0).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8)
                             .U8(9).U8(10).U8(11).U8(12).U8(13).U8(14).U8(15));
  w.Op(kOpTextItem, Operands().U8(1).U8(3).Val(10).Val(20).Val(30).Val(40).Text("AB"));
  w.Op(kOpBeginSelection, Operands().U8(1).Val(2).U8(6));
  w.Op(kOpSelectMode, Operands().U8(1).U16(kVariable).U8(0));  // the stand-in ends no wait: no hold
  Finish(w);
  CScriptContext& s = Run(w);
  ASSERT_TRUE(Done());
  EXPECT_EQ(s.m_choiceWindow, 1);
  EXPECT_EQ(Text(1).choice_calls,
            (std::vector<std::string>{"colours FF0000 010203 040506 070809 0A0B0C 0D0E0F", "item 3 10,20,30,40 AB",
                                      "enter 2 6", "select 10 0"}));
}

TEST_F(SorbeChoiceTest, TextItemsTakeTheColoursAndTheirLimits) {
  ScenarioWriter w;
  SetUpPopup(w);
  // Text red, background the key colour (black), shadow green.
  w.Op(kOpChoiceColours, Operands().U8(kItemWindow).U8(255).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(255).U8(0)
                             .U8(255).U8(255).U8(255).U8(0).U8(0).U8(160).U8(0).U8(0).U8(0));
  w.Op(kOpTextItem, Operands().U8(kItemWindow).U8(0).Val(10).Val(6).Val(100).Val(20).Text("AB"));
  w.Op(kOpTextItem, Operands().U8(kItemWindow).U8(32).Val(1).Val(2).Val(3).Val(4).Text("CD"));
  // Shorter than the operands it names: the values run into the next
  // instruction and the text is empty.
  w.OpWithLength(kOpTextItem, Operands().U8(kItemWindow).U8(1).Val(5).Val(6), 12, fixtures::LengthForm::kShort);
  w.Op(kOpBeginSelection, Operands().U8(kItemWindow).Val(1).U8(2));
  Finish(w);
  Run(w);
  ASSERT_TRUE(Done());
  CItemPopupWnd& p = Popup();
  EXPECT_EQ(p.m_colours[CItemPopupWnd::kText][0], 255);
  EXPECT_EQ(p.m_colours[CItemPopupWnd::kText][1], 0);
  EXPECT_EQ(p.m_colours[CItemPopupWnd::kText][2], 0);
  EXPECT_EQ(p.m_items[0].text, "AB");
  EXPECT_EQ(p.m_items[1].used, 1);
  EXPECT_EQ(p.m_items[1].text, "");
  for (size_t i = 4; i < p.m_items.size(); ++i) EXPECT_EQ(p.m_items[i].used, 0) << i;
  // The text drawn red over the skin (the key colour shows it), nothing red
  // above the item.
  bool red = false;
  for (int32_t y = 6; y < 26; ++y)
    for (int32_t x = 10; x < 110; ++x)
      red = red || (Pixel(*p.m_backBuffer, x, y) == 0xFF0000);
  EXPECT_TRUE(red);
  EXPECT_EQ(Pixel(*p.m_backBuffer, 10, 6), fixtures::SorbePopupSkin().At(10, 6) & 0xFFFFFF);
}

TEST_F(SorbeChoiceTest, APickInATextWindowsSelectionReachesTheScriptAndEndsItsWait) {
  real_text_windows_ = true;
  constexpr uint8_t kOpPlace = 32, kOpSkin = 33;
  constexpr int32_t kWindow = 1;
  ScenarioWriter w;
  w.Op(kOpSkin, Operands().U8(kWindow).U8(0).Name("SKIN"));
  w.Op(kOpPlace, Operands()
                     .U8(kWindow)
                     .Val(fixtures::kSorbePopupX)
                     .Val(fixtures::kSorbePopupY)
                     .Val(0)
                     .Val(0)
                     .U8(2));
  for (int32_t i = 0; i < 2; ++i)
    w.Op(kOpTextItem, Operands().U8(kWindow).U8(static_cast<uint32_t>(i)).Val(10).Val(6 + 24 * i).Val(100).Val(20)
                          .Text("AB"));
  w.Op(kOpSetVariable, Operands().U16(kVariable).Val(77));
  w.Op(kOpBeginSelection, Operands().U8(kWindow).Val(2).U8(2));
  w.Op(kOpSelectMode, Operands().U8(kWindow).U16(kVariable).U8(0));
  Finish(w);
  CScriptContext& s = Run(w, 60);
  EXPECT_FALSE(Done());
  EXPECT_EQ(s.m_choiceWindow, kWindow);
  Click(plat::Point{fixtures::kSorbePopupX + 50, fixtures::kSorbePopupY + 6 + 24 + 10}, plat::kVkLButton);
  Idle(60);
  EXPECT_TRUE(Done());
  EXPECT_EQ(s.m_variables->Get(kVariable), 1);
}

}  // namespace
}  // namespace sorbe::testing
