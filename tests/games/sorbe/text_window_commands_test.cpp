// SORBE's text-window commands (ops 32, 33, 38-46, 215, 248, 249 and the
// popup commands 34-36) on its frame with the real script, the real text
// popups and the "popup" game's pictures, as a table of scenarios.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/engine_context.h"
#include "fixtures/rule_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/sorbe_popup_game.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "games/sorbe/script/script_context.h"
#include "graphics/pixel_kernels.h"
#include "graphics/surface.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// Each number is the instruction byte that ScenarioWriter::Op writes in front of the operands. The
// two item popup commands, 16 and 17, are declared inside the one test that uses them.
constexpr uint8_t kOpBeginSelection = 22, kOpEndSelection = 23, kOpPlace = 32, kOpSkin = 33, kOpIconSheet = 34,
                  kOpIconPlace = 35, kOpItemWidth = 36, kOpItemText = 37, kOpSpeed = 38, kOpFontSize = 39,
                  kOpStyle = 40, kOpOpen = 41, kOpClose = 42, kOpText = 43, kOpHide = 45, kOpShow = 46,
                  kOpSetVariable = 65, kOpNames = 215, kOpStyleFlag = 248, kOpColour = 249;
// Finish sets this variable to 1 as the scenario's last instruction and Done reads it. A case that
// wrote 1 to it earlier would end the idle loop before its own commands had run.
constexpr uint16_t kDoneVariable = 255;

// SORBE's own layer manager in place of the fake (the picture tests).
bool g_real_layers = false;

// The real layers (and the game's data folder) for one test.
struct RealLayers {
  // The factory reads the flag when it is asked for a layer manager or an archive set, so the
  // object has to exist before Run builds the app.
  RealLayers() { g_real_layers = true; }
  // Resetting in the destructor also covers a test that a failed ASSERT leaves early; otherwise
  // the next test would get the real layers too.
  ~RealLayers() { g_real_layers = false; }
};

// Popups and the image archive come from the real SorbeFactory, while layers and the data archive
// depend on g_real_layers. What is not overridden here stays as FakeSorbeFactory has it.
class TextFactory final : public FakeSorbeFactory {
 public:
  using FakeSorbeFactory::FakeSorbeFactory;
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override {
    return g_real_layers ? SorbeFactory::CreateLayerManager() : FakeSorbeFactory::CreateLayerManager();
  }
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override { return SorbeFactory::CreateItemPopup(); }
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override {
    return SorbeFactory::CreateTextPopup(n);
  }
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override { return SorbeFactory::CreateImageArchive(); }
  // With the real layers, the game's data folder too (the rule images).
  std::unique_ptr<engine::IArchiveSet> CreateArchiveSet(engine::ArchiveKind kind) override {
    // Both conditions are needed: other archive kinds stay with the fake even when the real layers
    // are on.
    if (g_real_layers && kind == engine::kArchiveData) return SorbeFactory::CreateArchiveSet(kind);
    return FakeSorbeFactory::CreateArchiveSet(kind);
  }
};

class TextApp final : public TestSorbeApp {
 public:
  TextApp(engine::EngineContext& ctx, fs::path folder, EngineLog& log, const FakeConfig& cfg)
      : TestSorbeApp(ctx, std::move(folder), log, cfg, true, {}) {
    // The lambda keeps references to log and cfg, so both must outlive each use of it; NewApp
    // passes the fixture's own members.
    make_factory_ = [&log, &cfg](engine::EngineContext& c) { return std::make_unique<TextFactory>(c, log, cfg, true); };
  }
};

// Text window n with the skin and text mode.
ScenarioWriter& Open(ScenarioWriter& w, uint32_t n = 0) {
  // Skin kind 0 with a place size of 0 by 0 leaves the size to the skin. The corner at 40, 300 is
  // what the tests count from: a point written as 40 + 30, 300 + 20 lies inside this window.
  w.Op(kOpSkin, Operands().U8(n).U8(0).Name("SKIN"));
  w.Op(kOpPlace, Operands().U8(n).Val(40).Val(300).Val(0).Val(0).U8(2));
  return w.Op(kOpOpen, Operands().U8(n));
}

// Has to be the last instruction added. Text commands hold the script while they type or wait, so
// a 1 here shows that the script got past all of them.
ScenarioWriter& Finish(ScenarioWriter& w) { return w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1)); }

class SorbeTextWindowTest : public SorbeAppFixture {
 protected:
  // Both choices are made here because the app is built only later, in Run.
  SorbeTextWindowTest() {
    real_script_ = true;
    game_kind_ = "popup";
  }
  // Writes the scenario as START.ISF, starts a new app on it and idles until the script is done or
  // the calls are used up. The file must be written before InitInstance. The returned script
  // belongs to this app, so after another Run use the new reference.
  CScriptContext& Run(const ScenarioWriter& start, int calls = 60) {
    EXPECT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", start.Build()));
    EXPECT_EQ(MakeApp().InitInstance(), 1);
    // The user's message speed, which op 38 takes.
    if (engine::EngineContext* ctx = engine::EngineContext::Current()) ctx->settings.m_messageSpeed = 7;
    Idle(calls);
    return Script();
  }
  CScriptContext& Script() { return *dynamic_cast<CScriptContext*>(app_->window->script()); }
  std::unique_ptr<TestSorbeApp> NewApp(engine::StartOptions) override {
    return std::make_unique<TextApp>(*ctx_, folder_, log_, cfg_);
  }
  bool Done() { return Script().m_variables->Get(kDoneVariable) == 1; }
  // The number of calls is an upper limit: the loop ends once Done is true, and after that a
  // further Idle does nothing at all. A test that needs frames after the script's end has to call
  // OnIdle itself. Each call moves the platform's clock by 17, so 60 calls cover 1020.
  void Idle(int calls) {
    for (int i = 0; i < calls && !Done(); ++i) {
      app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
  }

 public:
  // Works only for children that are text popups. The item popup is a child of the same window but
  // of another class, and is reached through child(kItemWindow).
  CTextPopupWnd& Text(int32_t i) { return *dynamic_cast<CTextPopupWnd*>(app_->window->child(i)); }
  // The frame is one array, row after row: in a frame 640 wide the point 600, 20 is entry 20 * 640
  // + 600 = 13400. The mask drops the top byte, so results compare directly with 0xRRGGBB values.
  uint32_t FramePixel(plat::Point p) const {
    return platform_->window().Frame()[static_cast<size_t>(p.y) * plat::kScreenWidth + p.x] & 0xFFFFFF;
  }
  // Layer n (of the real layers) full screen in one colour, shown and repainted.
  CLayerManager* ShowColourLayer(int32_t n, uint8_t r, uint8_t g, uint8_t b) {
    // Gives null when there is no SORBE layer manager or the layer can't be made, which callers
    // assert on. The repaint comes last, since it is what brings the filled colour to the frame.
    CLayerManager* layers = app_->window->sorbeLayers();
    if (!layers || !layers->CreateLayer(n, plat::kScreenWidth, plat::kScreenHeight)) return nullptr;
    layers->ShowLayer(n, 0, 0);
    layers->FillLayer(n, r, g, b);
    layers->Repaint(plat::kScreenRect);
    return layers;
  }
};

// Each row builds its own scenario and gets a new app through Run, so rows don't depend on each
// other's order. The done column is false only for the row whose script must stop with an error.
TEST_F(SorbeTextWindowTest, TheWindowCommandsAsATable) {
  struct Case {
    const char* name;
    std::function<void(ScenarioWriter&)> script;
    bool done;  // the script reached its end
    std::function<void(SorbeTextWindowTest&, CScriptContext&)> check;
  } cases[] = {
      {"32 places and moves", [](ScenarioWriter& w) { Open(w); }, true,
       [](SorbeTextWindowTest& t, CScriptContext&) {
         EXPECT_TRUE(t.Text(0).IsShown());
         EXPECT_EQ(t.Text(0).ScreenRect().left, 40);
         EXPECT_EQ(t.Text(0).ScreenRect().top, 300);
         EXPECT_TRUE(t.Text(0).IsHideable());
       }},
      {"32 bit 3 places without moving, bit 2 resizes, bit 4 unmarks",
       [](ScenarioWriter& w) {
         // A frame skin (kind 1) takes a size; its text area is 16/10.
         w.Op(kOpSkin, Operands().U8(0).U8(1).Name("SKIN"));
         w.Op(kOpPlace, Operands().U8(0).Val(40).Val(300).Val(200).Val(90).U8(2 | 4));
         w.Op(kOpOpen, Operands().U8(0));
         // The flags are 2 + 8 + 16 = 26. Bit 3 stores the 100 in m_requestedX while the window
         // stays at 40, and bit 4 makes it no longer hideable. Bit 2 is absent, so the zero size
         // is ignored and 200 by 90 remains.
         w.Op(kOpPlace, Operands().U8(0).Val(100).Val(50).Val(0).Val(0).U8(2 | 8 | 16));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext&) {
         EXPECT_EQ(t.Text(0).ScreenRect().left, 40);
         EXPECT_EQ(t.Text(0).m_requestedX, 100);
         // The real size may differ from the requested one by up to 16, so the text bottom below
         // is worked out from the actual height: 90 would give 80.
         EXPECT_NEAR(t.Text(0).m_width, 200, 16);
         EXPECT_NEAR(t.Text(0).m_height, 90, 16);
         EXPECT_EQ(t.Text(0).m_textTop, 10);
         EXPECT_EQ(t.Text(0).m_textBottom, t.Text(0).m_height - 10);
         EXPECT_FALSE(t.Text(0).IsHideable());
       }},
      {"33 with a single name", [](ScenarioWriter& w) { w.Op(kOpSkin, Operands().U8(1).U8(0).Name("SKIN")); }, true,
       [](SorbeTextWindowTest& t, CScriptContext& s) {
         // No op 32 runs in this case, so the width of 120 comes from loading the skin alone.
         EXPECT_EQ(t.Text(1).m_width, 120);
         EXPECT_FALSE(s.m_stopped);
       }},
      {"33 with a name that runs to the instruction's end",
       [](ScenarioWriter& w) {
         w.Op(kOpSkin, Operands().U8(1).U8(0).Raw(fixtures::BytesOf("SKIN")));
         // The name before this has no terminator. If reading it ran past its instruction, the
         // bytes of this one would be swallowed and variable 70 would not become 5.
         w.Op(kOpSetVariable, Operands().U16(70).Val(5));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext& s) {
         EXPECT_EQ(t.Text(1).m_width, 120);
         EXPECT_EQ(s.m_variables->Get(70), 5) << "the next instruction ran";
         EXPECT_FALSE(s.m_stopped);
       }},
      {"33 with a missing skin stops", [](ScenarioWriter& w) { w.Op(kOpSkin, Operands().U8(1).U8(0).Name("NONE")); },
       false, [](SorbeTextWindowTest&, CScriptContext& s) { EXPECT_TRUE(s.m_stopped); }},
      {"38 on and off",
       [](ScenarioWriter& w) {
         w.Op(kOpSpeed, Operands().U8(2).Val(1));
         w.Op(kOpSpeed, Operands().U8(3).Val(0));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext& s) {
         EXPECT_EQ(t.Text(2).TypingDelay(), 7);  // the user's speed, not doubled
         EXPECT_TRUE(s.UsesUserTextSpeed(2));
         // The second operand is a switch and not a delay: 1 takes the user's speed, 0 means no
         // delay and the window no longer follows the user's setting.
         EXPECT_EQ(t.Text(3).TypingDelay(), 0);
         EXPECT_FALSE(s.UsesUserTextSpeed(3));
       }},
      {"39 with 0 keeps the font, 39 and 40 change it",
       [](ScenarioWriter& w) {
         w.Op(kOpFontSize, Operands().U8(0).Val(0));
         w.Op(kOpFontSize, Operands().U8(1).Val(24));
         // The one operand carries several styles: 3 turns on bold and italic together. Op 248
         // below is separate, and its 4 shows up as a spacing of 1.
         w.Op(kOpStyle, Operands().U8(1).U8(3));
         w.Op(kOpStyleFlag, Operands().U8(2).U8(4));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext&) {
         EXPECT_EQ(t.Text(0).m_fontHeight, 16);
         EXPECT_EQ(t.Text(1).m_fontHeight, 24);
         EXPECT_EQ(t.Text(1).m_bold, 1);
         EXPECT_EQ(t.Text(1).m_italic, 1);
         EXPECT_EQ(t.Text(2).m_spacing, 1);
       }},
      {"45 and 46 hide and show a text window, not window 5",
       [](ScenarioWriter& w) {
         Open(w);
         w.Op(kOpHide, Operands().Val(5));
         w.Op(kOpShow, Operands().Val(5));
         w.Op(kOpHide, Operands().Val(0));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext&) {
         // The two states are distinct: a window hidden by op 45 still counts as shown, it is just
         // not visible.
         EXPECT_TRUE(t.Text(0).IsShown());
         EXPECT_FALSE(t.Text(0).IsVisible());
       }},
      {"215 with a count of 3",
       [](ScenarioWriter& w) {
         // The names follow their count. If fewer than three were read, the rest would be taken
         // for instructions and the script would not reach its end cleanly.
         w.Op(kOpNames, Operands().Val(0).U16(3).Name("ONE").Name("TWO").Name("THREE"));
       },
       true, [](SorbeTextWindowTest&, CScriptContext& s) { EXPECT_FALSE(s.m_stopped); }},
      {"249 given 255, 0, 0 draws red",
       [](ScenarioWriter& w) {
         Open(w);
         w.Op(kOpColour, Operands().U8(0).U8(0).U8(255).U8(0).U8(0));
         // The second operand selects which colour is set. Selector 7 must leave the text colour
         // alone, or the check would find 1, 2, 3 in place of the red set by selector 0.
         w.Op(kOpColour, Operands().U8(0).U8(7).U8(1).U8(2).U8(3));
         w.Op(kOpText, Operands().U8(0).Raw({0xFF, 0x81, 0xA1, 0}).U8(0));  // a filled square
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext&) {
         CTextPopupWnd& p = t.Text(0);
         EXPECT_EQ(p.m_textColour[0], 255);
         EXPECT_EQ(p.m_textColour[1], 0);
         const engine::PixelPlane plane = p.m_backBuffer->ColorPlane();
         int32_t red = 0;
         // Looks at 16 by 16 = 256 pixels, the size of one character at the default font height of
         // 16. Pixels are stored blue, green, red, hence px[2] for red. Only more than 20 pure red
         // ones are asked for, so the exact glyph shape doesn't matter.
         for (int32_t y = 18; y < 34; ++y)
           for (int32_t x = 16; x < 32; ++x) {
             const uint8_t* px = plane.At32(x, y);
             if (px[2] == 255 && px[1] == 0 && px[0] == 0) ++red;
           }
         EXPECT_GT(red, 20);
       }},
      {"43 to window 6 goes on at once", [](ScenarioWriter& w) { w.Op(kOpText, Operands().U8(6).Raw({0xFF, 'A', 0}).U8(0)); },
       true, [](SorbeTextWindowTest&, CScriptContext&) {}},
      {"22 on window 2 selects and 23 goes back",
       [](ScenarioWriter& w) {
         Open(w, 2);
         w.Op(kOpBeginSelection, Operands().U8(2).Val(0).U8(1));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext& s) {
         // Mode 2 is selecting and mode 1 is plain text, which op 23 restores in the next case.
         // IsSelecting gives a number and not just true, so the exact 3 is compared.
         // m_choiceWindow holds the selecting window's number, or -1 when there is none.
         EXPECT_EQ(t.Text(2).m_mode, 2);
         EXPECT_EQ(t.Text(2).IsSelecting(), 3);
         EXPECT_EQ(s.m_choiceWindow, 2);
       }},
      {"23 back to text, 42 closes",
       [](ScenarioWriter& w) {
         Open(w, 2);
         w.Op(kOpBeginSelection, Operands().U8(2).Val(0).U8(1));
         w.Op(kOpEndSelection, Operands().U8(2));
         // A second window is opened and closed so that the check can tell that op 42 affects only
         // the window it names: 3 goes, 2 stays shown.
         Open(w, 3);
         w.Op(kOpClose, Operands().U8(3));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext& s) {
         EXPECT_EQ(t.Text(2).m_mode, 1);
         EXPECT_TRUE(t.Text(2).IsShown());
         EXPECT_FALSE(t.Text(3).IsShown());
         EXPECT_EQ(s.m_choiceWindow, -1);
       }},
      {"34-37: the wait icon, its place and the item table",
       [](ScenarioWriter& w) {
         w.Op(kOpIconSheet, Operands().U8(0).Name("ICONS"));
         w.Op(kOpIconPlace, Operands().U8(0).Val(3).Val(4).U8(5));
         w.Op(kOpItemWidth, Operands().U8(0).U8(4));
         w.Op(kOpItemText, Operands().U8(0).U8(9).Text("NAME"));
         // Window 1 gets the same sheet as window 0, whose frame count shows that it loads. The
         // zero place and delay that follow then release the icon, leaving 0 frames.
         w.Op(kOpIconSheet, Operands().U8(1).Name("ICONS"));
         w.Op(kOpIconPlace, Operands().U8(1).Val(0).Val(0).U8(0));
       },
       true,
       [](SorbeTextWindowTest& t, CScriptContext&) {
         EXPECT_GT(t.Text(0).m_iconFrames, 0);
         EXPECT_EQ(t.Text(0).m_iconDelay, 5);
         // The stored width is twice the operand: 4 becomes 8.
         EXPECT_EQ(t.Text(0).m_itemWidth, 8);
         char line[16];
         t.Text(0).GetItemText(9, line, sizeof line);
         EXPECT_STREQ(line, "NAME");
         // The byte count leaves out the terminator: NAME is 4.
         EXPECT_EQ(t.Text(0).m_itemBytes[9], 4);
         EXPECT_EQ(t.Text(1).m_iconFrames, 0);  // released
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    c.script(w);
    Finish(w);
    CScriptContext& s = Run(w);
    EXPECT_EQ(Done(), c.done);
    c.check(*this, s);
  }
}

// A press and a release of the left button at `at`, as the platform sends them.
void ClickAt(TestSorbeApp& app, plat::HeadlessPlatform& platform, plat::Point at) {
  // Pointer and key states are set before each message, so that a handler finds the same state
  // whether it reads the message or asks the input. The messages go straight to the window, so the
  // click has been handled on return, without an idle call.
  platform.input().pointer = at;
  platform.input().pointer_in_window = true;
  for (plat::MsgKind kind : {plat::MsgKind::kButtonDown, plat::MsgKind::kButtonUp}) {
    platform.input().SetSync(plat::kVkLButton, kind == plat::MsgKind::kButtonDown);
    platform.input().SetLive(plat::kVkLButton, kind == plat::MsgKind::kButtonDown);
    plat::Message m{kind};
    m.code = plat::kVkLButton;
    m.x = at.x;
    m.y = at.y;
    app.window->HandleMessage(m);
  }
}

TEST_F(SorbeTextWindowTest, ATextTypesOnTheFrameWaitsForAClickAndTheScriptGoesOn) {
  ScenarioWriter w;
  Open(w);
  // Two runs of characters, each from 0xFF to 0, with 0x02 between them, where the popup stops at
  // the click wait.
  w.Op(kOpText, Operands().U8(0).Raw({0xFF, 0x82, 0x60, 0, 0x02, 0xFF, 0x82, 0x61, 0}).U8(0));
  Finish(w);
  Run(w, 30);
  // The script is held inside op 43 while the popup waits, so the final instruction hasn't run
  // yet.
  EXPECT_FALSE(Done());
  ASSERT_EQ(Text(0).m_state, CTextPopupWnd::kClickWait);
  EXPECT_EQ(app_->window->child(0)->Mode(), 2);
  ClickAt(*app_, *platform_, {40 + 30, 300 + 20});
  Idle(30);
  EXPECT_TRUE(Done());
  EXPECT_EQ(Text(0).m_state, CTextPopupWnd::kIdle);
}

// On the window the popup takes the click itself, elsewhere the frame hands
// it on: either way a click while typing completes the page and the next
// one at the click wait goes on.
TEST_F(SorbeTextWindowTest, AClickWhileTypingCompletesThePageAndTheNextGoesOnOnTheWindowOrAwayFromIt) {
  // The first point is inside the window, the second lies above its top edge at 300. Each pass
  // starts a new app, so both begin with an untouched page.
  for (const plat::Point at : {plat::Point{40 + 30, 300 + 20}, plat::Point{600, 20}}) {
    SCOPED_TRACE(at.x);
    ScenarioWriter w;
    Open(w);
    w.Op(kOpSpeed, Operands().U8(0).Val(1));
    w.Op(kOpText, Operands().U8(0).Raw({0xFF, 0x82, 0x60, 0x82, 0x61, 0x82, 0x62, 0x82, 0x63, 0, 0x02, 0xFF, 0x82,
                                        0x64, 0})
                      .U8(0));
    Finish(w);
    // By the count below, a character takes 8 steps and a step 2 idle calls, so 12 calls are at
    // most 6 steps, far from the end of four characters.
    Run(w, 12);
    ASSERT_EQ(Text(0).TypingDelay(), 7);
    ASSERT_EQ(Text(0).m_state, CTextPopupWnd::kTyping) << "four characters at a delay of 7 are still typing";
    ClickAt(*app_, *platform_, at);
    // The click only switches off the pacing; the remaining characters are drawn in a later idle
    // call, not during the click.
    EXPECT_EQ(Text(0).m_paced, 0u);
    // The step's countdown runs out, then the rest comes in one step (paced,
    // the three left would take 24 more steps, 48 idle calls).
    for (int i = 0; i < 20 && Text(0).m_state == CTextPopupWnd::kTyping; ++i) Idle(1);
    // The loop allows 20 calls, fewer than the 48 that paced typing would need, so reaching the
    // wait here proves that the click sped it up.
    ASSERT_EQ(Text(0).m_state, CTextPopupWnd::kClickWait) << "the page completed at once";
    EXPECT_FALSE(Done());
    ClickAt(*app_, *platform_, at);
    EXPECT_EQ(Text(0).m_pressed, 0);
    Idle(60);
    EXPECT_TRUE(Done());
    EXPECT_EQ(Text(0).m_state, CTextPopupWnd::kIdle);
  }
}

// Skip switched on from the menu goes on past the click wait and keeps the
// window; a press at the wait right after a menu chosen while skipping
// keeps the skip, a later one ends it and the automatic mode.
TEST_F(SorbeTextWindowTest, SkipOnPassesTheClickWaitAndAPressThereEndsSkipAndAutoUnlessKeptThroughTheMenu) {
  ScenarioWriter w;
  Open(w);
  // The text ends with a second 0x02, so there is another click wait to stop at once skipping has
  // been turned off again.
  w.Op(kOpText, Operands().U8(0).Raw({0xFF, 0x82, 0x60, 0, 0x02, 0xFF, 0x82, 0x61, 0, 0x02, 0}).U8(0));
  Finish(w);
  CScriptContext& s = Run(w, 30);
  ASSERT_EQ(Text(0).m_state, CTextPopupWnd::kClickWait);
  // No idle call follows before the check: switching skip on has to leave the wait by itself.
  app_->window->ToggleSkip(0);
  EXPECT_NE(Text(0).m_state, CTextPopupWnd::kClickWait);
  EXPECT_TRUE(Text(0).IsShown()) << "the wait is left, not the window";
  // Skip is turned off before idling, otherwise the popup would run past the second wait as well.
  s.SetSkipping(0);
  Idle(30);
  ASSERT_EQ(Text(0).m_state, CTextPopupWnd::kClickWait);

  // A press ends skipping here with this setting on, so the press that must keep the skip is
  // tested under the same condition as the one that must end it.
  engine::EngineContext::Current()->settings.m_clickCancelsSkip = 1;
  s.SetSkipping(1);
  s.SetAutoMode(1);
  app_->window->SetKeepSkip(true);
  // The handler is called directly to get a press without a release. It returns 0 both times, so
  // only the skip and automatic modes tell the two presses apart.
  EXPECT_EQ(Text(0).OnItemButtonDown(0, 5, 5), 0);
  EXPECT_TRUE(s.IsSkipping(false)) << "kept through the menu";
  EXPECT_TRUE(s.IsAutoMode());
  app_->window->SetKeepSkip(false);
  EXPECT_EQ(Text(0).OnItemButtonDown(0, 5, 5), 0);
  EXPECT_FALSE(s.IsSkipping(false));
  EXPECT_FALSE(s.IsAutoMode());
}

// A sprite's frame reaches the screen as a repaint of the visible layer's
// rectangle: a text window lying over it stays on top.
TEST_F(SorbeTextWindowTest, ATextWindowStaysOverTheGamePictureRepaintedUnderIt) {
  RealLayers real_layers;
  ScenarioWriter w;
  Open(w);
  Finish(w);
  Run(w, 30);
  ASSERT_TRUE(Text(0).IsVisible());
  const plat::Point inside{40 + 30, 300 + 20}, outside{600, 20};
  // Taken before the red layer is shown, as the reference for the window's look without it.
  const uint32_t window_pixel = FramePixel(inside);
  ASSERT_NE(ShowColourLayer(1, 255, 0, 0), nullptr);
  // OnIdle is called directly because the script is done by now and Idle would return at once.
  for (int i = 0; i < 3; ++i) app_->OnIdle(0);
  // The point outside proves that the red picture reached the frame. Without it the check inside
  // the window could pass simply because nothing was repainted.
  ASSERT_EQ(FramePixel(outside), 0xFF0000u) << "the picture changed";
  EXPECT_NE(window_pixel, 0xFF0000u);
  EXPECT_EQ(FramePixel(inside), window_pixel);
}

// The popups are windows above the main window: a transition's frames,
// put straight onto it, leave a text popup and the item popup on top in
// every frame (a rule transition, the cross-fade and a wipe), each frame
// presented once with them.
TEST_F(SorbeTextWindowTest, ThePopupsStayShownOverEveryFrameOfATransition) {
  RealLayers real_layers;
  constexpr uint8_t kOpPlaceItemPopup = 16, kOpItemPopupSkin = 17;
  // A diagonal ramp over the full byte range: the top left corner gives 0, the bottom right (63 +
  // 47) * 255 / 110 = 255, and a point with x + y = 55 gives 127.
  ASSERT_TRUE(fixtures::WriteBytes(folder_ / "DATA" / "GRAD.BMP",
                                   fixtures::RuleImage(64, 48, [](int32_t x, int32_t y) {
                                     return static_cast<uint8_t>((x + y) * 255 / 110);
                                   })));
  ScenarioWriter w;
  Open(w);
  w.Op(kOpItemPopupSkin, Operands().U8(5).U8(0).Name("SKIN"));
  w.Op(kOpPlaceItemPopup, Operands().U8(5).Val(400).Val(50).Val(0).Val(0).U8(2));
  // No op 41 is used for window 5: beginning a selection on it is what brings the item popup up.
  w.Op(kOpBeginSelection, Operands().U8(5).Val(0).U8(1));
  Finish(w);
  Run(w, 30);
  ASSERT_TRUE(Text(0).IsVisible());
  ASSERT_TRUE(app_->window->child(CMainWnd::kItemWindow)->IsVisible());
  auto pixel = [this](plat::Point p) { return FramePixel(p); };
  CLayerManager* layers = ShowColourLayer(0, 0, 0, 255);
  ASSERT_NE(layers, nullptr);
  const plat::Point text{40 + 30, 300 + 20}, item{400 + 10, 50 + 5}, outside{600, 400};
  // Both reference pixels are read with the old blue picture already under the popups, so any
  // later change comes from the transition.
  const uint32_t text_pixel = pixel(text), item_pixel = pixel(item);
  ASSERT_EQ(pixel(outside), 0x0000FFu);
  struct Case {
    const char* name;
    // Differs in each case, so the colour checked at the end can't be left over from the case
    // before.
    uint8_t red;  // the new picture's red
    std::function<void(CLayerManager&)> run;
  } cases[] = {
      {"a rule transition", 255, [](CLayerManager& l) { l.RuleTransition(0, 1, 300, 0, 0, "GRAD.BMP"); }},
      {"the cross-fade", 128,
       [](CLayerManager& l) { l.RunTransition(1, 0, 0, 640, 480, 0, 0, 300, 0, 0, 0, 0, 17); }},
      {"a wipe", 64, [](CLayerManager& l) { l.RunTransition(1, 0, 0, 640, 480, 0, 0, 300, 0, 0, 0, 0, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(layers->CreateLayer(1, plat::kScreenWidth, plat::kScreenHeight));
    layers->FillLayer(1, c.red, 0, 0);
    int frames = 0;
    // The starting point for the observer, which compares the growth since the last frame with the
    // number of rectangles. From 10, a frame of two rectangles must lead to exactly 12.
    int presents = platform_->hwindow().present_count_;
    layers->SetStepObserver([&](uint32_t, const std::vector<plat::Rect>& rects) {
      ++frames;
      EXPECT_EQ(pixel(text), text_pixel) << "frame " << frames;
      EXPECT_EQ(pixel(item), item_pixel) << "frame " << frames;
      // One present for each rectangle: the popups come with the frame,
      // never a frame without them first.
      EXPECT_EQ(platform_->hwindow().present_count_ - presents, static_cast<int>(rects.size())) << "frame " << frames;
      // Moves the starting point on, so that each frame is counted separately.
      presents = platform_->hwindow().present_count_;
    });
    c.run(*layers);
    // The observer refers to frames and presents, which end with this pass of the loop, so it must
    // be removed before then.
    layers->SetStepObserver(nullptr);
    // With no frames the checks in the observer would never have run, and a single one would mean
    // that the picture changed at once.
    EXPECT_GT(frames, 1);
    // The red value moves into the 0xRRGGBB position: 128 becomes 0x800000.
    EXPECT_EQ(pixel(outside), uint32_t{c.red} << 16) << "the new picture at the end";
    EXPECT_EQ(pixel(text), text_pixel);
    EXPECT_EQ(pixel(item), item_pixel);
  }
}

TEST_F(SorbeTextWindowTest, BackToTheTitleDropsTheTextOfTheOldScenario) {
  ScenarioWriter title;
  Finish(title);
  ASSERT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "TITLE.ISF", title.Build()));
  ScenarioWriter w;
  // This scenario gets no Finish, so the done variable can become 1 only through the title's
  // script.
  Open(w);
  w.Op(kOpText, Operands().U8(0).Raw({0xFF, 0x82, 0x60, 0, 0x02, 0xFF, 0x82, 0x61, 0}).U8(0));
  Run(w, 30);
  ASSERT_EQ(Text(0).m_state, CTextPopupWnd::kClickWait);
  app_->window->ReturnToTitle();
  // Checked before any idle call: the return itself must drop the waiting text and close the
  // window.
  EXPECT_EQ(Text(0).m_state, CTextPopupWnd::kIdle);
  EXPECT_FALSE(Text(0).IsShown());
  Idle(30);
  EXPECT_TRUE(Done());
}

}  // namespace
}  // namespace sorbe::testing
