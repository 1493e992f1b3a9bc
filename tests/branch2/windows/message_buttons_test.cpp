// The second branch's system buttons: the skip button following the skip
// state within one frame, the click-wait indicator's steps on a virtual
// clock (every 200 ms, every 100 ms while skipping), the commands of the
// skip and automatic-reading buttons and the system menu's request, and
// the sounds of a click and a hover. Pixels are probed in the frame the
// buttons are drawn into.
#include "branch2/windows/message_buttons_layer.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "branch2/script/mastov_script_fixture.h"
#include "branch2/windows/message_window_set.h"
#include "fixtures/headless_engine.h"
#include "image_only_surfaces.h"

namespace branch2::testing {
namespace {

constexpr int32_t kOriginX = 300, kOriginY = 400;
// Where each button's pictures go in the frame, and the indicator's.
constexpr plat::Point kButtonAt[3] = {{10, 10}, {40, 10}, {70, 10}};
constexpr plat::Point kIndicatorAt{120, 10};

// The red level of state s of button b (4-6), of indicator part n.
uint8_t ButtonRed(int32_t b, int32_t s) { return static_cast<uint8_t>(40 * (b - 3) + 10 * s); }
uint8_t IndicatorRed(int32_t n) { return static_cast<uint8_t>(200 + 5 * n); }

// A picture of 16 x 16 cells, cell k of red level red(k), with records
// 1..count taking cell k - 1 to `at`.
template <typename Red>
std::unique_ptr<CAlphaSurface> Cells(int32_t count, plat::Point at, Red red) {
  auto s = std::make_unique<CAlphaSurface>();
  if (!s->Create(16 * count, 16, 0)) return nullptr;
  const engine::PixelPlane p = s->ColorPlane();
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16 * count; ++x) p.At32(x, y)[2] = red(x / 16 + 1);
  s->m_recordCount = count + 1;
  for (int32_t k = 1; k <= count; ++k) {
    engine::ImagePart& r = s->m_records[static_cast<size_t>(k)];
    r.dest_x = static_cast<int16_t>(at.x);
    r.dest_y = static_cast<int16_t>(at.y);
    r.src_x = static_cast<int16_t>(16 * (k - 1));
    r.width = r.height = 16;
  }
  return s;
}

class ButtonImages final : public ImageOnlySurfaces {
 public:
  std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) override {
    if (name == "FRAME") {
      auto f = std::make_unique<CAlphaSurface>();
      return f->Create(200, 40, 0) ? std::move(f) : nullptr;
    }
    if (name == "SECOND") return Cells(4, kButtonAt[0], [](int32_t k) { return ButtonRed(4, k - 1); });
    if (name == "THIRD") return Cells(7, kIndicatorAt, IndicatorRed);
    const int32_t b = name == "SKIPBTN" ? 5 : name == "AUTOBTN" ? 6 : 0;
    if (!b) return nullptr;
    return Cells(4, kButtonAt[b - 4], [b](int32_t k) { return ButtonRed(b, k - 1); });
  }
};

class FakeLinks final : public IMessageButtonsLinks {
 public:
  bool HeldSkip() override { return held; }
  bool Skipping() override { return skipping; }
  uint8_t ReadSkipFlags() override { return read_skip; }
  bool AutoMode() override { return automatic; }
  int32_t WaitState() override { return wait; }
  uint32_t ReadSkipModeSetting() override { return setting; }
  void OpenSystemMenu() override { ++menus; }
  void SendCommand(uint32_t command) override { commands.push_back(command); }
  void PlaySystemSound(std::string_view name) override { sounds.emplace_back(name); }

  bool held = false, skipping = false, automatic = false;
  uint8_t read_skip = 0;
  int32_t wait = 0;
  uint32_t setting = 0;
  int menus = 0;
  std::vector<uint32_t> commands;
  std::vector<std::string> sounds;
};

// The layer over a frame of its own with the frame's second and third images.
class TestButtons final : public CMessageButtonsLayer {
 public:
  explicit TestButtons(IPanelSurfaces* s) : CMessageButtonsLayer(s) {
    frame.Create(200, 40, 0);
    second = Cells(4, kButtonAt[0], [](int32_t k) { return ButtonRed(4, k - 1); });
    third = Cells(7, kIndicatorAt, IndicatorRed);
  }
  CAlphaSurface* ButtonTarget() override { return &frame; }
  CAlphaSurface* ButtonSecondImage() override { return second.get(); }
  CAlphaSurface* ButtonThirdImage() override { return third.get(); }

  CAlphaSurface frame;
  std::unique_ptr<CAlphaSurface> second, third;
};

class MessageButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buttons.SetButtonsLinks(&links);
    buttons.SetButtonImageNames("SKIPBTN", "AUTOBTN");
    buttons.SetWindowOrigin(kOriginX, kOriginY);
  }
  void Prepare() {
    buttons.PrepareButtons();
    ASSERT_EQ(buttons.m_state, CPanel::kRunning);
  }
  // The red level in the frame at a button's or the indicator's place.
  int ButtonShown(int32_t b) const {
    return buttons.frame.ColorPlane().At32(kButtonAt[b - 4].x + 8, kButtonAt[b - 4].y + 8)[2];
  }
  int IndicatorShown() const { return buttons.frame.ColorPlane().At32(kIndicatorAt.x + 8, kIndicatorAt.y + 8)[2]; }
  // A frame at `ms` with the pointer at a screen point.
  void FrameAt(uint32_t ms, plat::Point pointer = {0, 0}) { buttons.Frame(ms, &pointer); }
  static plat::Point OnButton(int32_t b) {
    return plat::Point{kOriginX + kButtonAt[b - 4].x + 8, kOriginY + kButtonAt[b - 4].y + 8};
  }

  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  ButtonImages images;
  FakeLinks links;
  TestButtons buttons{&images};
};

TEST_F(MessageButtonsTest, TheSkipButtonFollowsTheSkipStateWithinOneFrame) {
  Prepare();
  EXPECT_EQ(ButtonShown(4), ButtonRed(4, 0));
  EXPECT_EQ(ButtonShown(5), ButtonRed(5, 0));
  EXPECT_EQ(ButtonShown(6), ButtonRed(6, 0));
  // The menu's skip command turned skipping on: the next frame shows it pressed.
  links.skipping = true;
  FrameAt(17);
  EXPECT_TRUE(buttons.SkipShown());
  EXPECT_EQ(ButtonShown(5), ButtonRed(5, 2));
  // Off again with the pointer on it: highlighted; away: normal.
  links.skipping = false;
  FrameAt(34, OnButton(5));
  EXPECT_EQ(ButtonShown(5), ButtonRed(5, 1));
  links.held = true;  // a held Ctrl skips too
  FrameAt(51, OnButton(5));
  EXPECT_EQ(ButtonShown(5), ButtonRed(5, 2));
  links.held = false;
  FrameAt(68, plat::Point{0, 0});
  EXPECT_EQ(ButtonShown(5), ButtonRed(5, 0));
  // Automatic reading likewise, on button 6.
  links.automatic = true;
  FrameAt(85);
  EXPECT_EQ(ButtonShown(6), ButtonRed(6, 2));
  // With read-text skipping as the setting, bit 1 of the read-skip flags is the skip.
  links.automatic = false;
  links.setting = 1;
  links.read_skip = 2;
  buttons.PrepareButtons();
  EXPECT_EQ(ButtonShown(5), ButtonRed(5, 2));
}

TEST_F(MessageButtonsTest, TheIndicatorStepsEvery200MsAndEvery100WhileSkipping) {
  Prepare();
  FrameAt(1000);
  EXPECT_EQ(IndicatorShown(), IndicatorRed(1));  // no wait: the idle picture
  struct Step {
    uint32_t ms;
    int32_t part;
  };
  auto run = [&](const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      FrameAt(s.ms);
      EXPECT_EQ(IndicatorShown(), IndicatorRed(s.part)) << s.ms;
    }
  };
  links.wait = CMessageButtonsLayer::kClickWaitState;
  run({{1017, 2}, {1117, 2}, {1216, 2}, {1217, 3}, {1317, 3}, {1417, 4}, {1617, 5}, {1817, 6}, {2017, 7},
       {2217, 2}});  // after part 7 the first again
  // Skipping: twice as fast.
  links.wait = 0;
  links.skipping = true;
  run({{2417, 3}, {2500, 3}, {2517, 4}, {2617, 5}, {2717, 6}});
  links.skipping = false;
  FrameAt(2800);
  EXPECT_EQ(IndicatorShown(), IndicatorRed(1));
}

TEST_F(MessageButtonsTest, ClicksSendTheirCommandsAndAskForTheMenu) {
  struct {
    int32_t button;
    uint32_t setting;
    std::vector<uint32_t> commands;
    int menus;
  } cases[] = {{5, 0, {engine::kCommandMessageSkip}, 0},
               {5, 1, {engine::kCommandReadSkip}, 0},
               {6, 0, {engine::kCommandAutoRead}, 0},
               {4, 0, {}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    links.commands.clear();
    links.sounds.clear();
    links.menus = 0;
    links.setting = c.setting;
    Prepare();
    const plat::Point p = OnButton(c.button);
    buttons.OnLButtonDown(0, &p);
    buttons.OnLButtonUp(0, &p);
    EXPECT_EQ(links.commands, c.commands);
    EXPECT_EQ(links.menus, c.menus);
    ASSERT_FALSE(links.sounds.empty());
    EXPECT_EQ(links.sounds.front(), CMessageButtonsLayer::kClickSound);
  }
  // Nothing outside the buttons.
  links.commands.clear();
  const plat::Point away{kOriginX + 150, kOriginY + 30};
  buttons.OnLButtonDown(0, &away);
  EXPECT_TRUE(links.commands.empty());
  // A hover highlights with its sound.
  links.sounds.clear();
  Prepare();
  FrameAt(10, OnButton(6));
  EXPECT_EQ(ButtonShown(6), ButtonRed(6, 1));
  EXPECT_EQ(links.sounds, (std::vector<std::string>{CMessageButtonsLayer::kHoverSound}));
}

// The whole window over the script: skipping switched on (as the menu's
// command does) shows the skip button pressed at the window's next update.
class WindowButtonsTest : public MastovScriptFixture {
 protected:
  ButtonImages images;
  CMessageWindowSet set{&images};
};

TEST_F(WindowButtonsTest, SkippingTurnsTheShownWindowsSkipButtonPressedAtTheNextUpdate) {
  ScenarioWriter w;
  w.Op(0);
  auto script = Start(w);
  set.SetScript(script.get());
  ASSERT_TRUE(set.Create());
  const char* const names[6] = {"FRAME", "SECOND", "THIRD", "SKIPBTN", "AUTOBTN", ""};
  ASSERT_TRUE(set.LoadMessageWindowImageSet(0, names));
  set.MoveMessageWindow(0, kOriginX, kOriginY);
  set.OpenMessageWindow(0);
  ASSERT_EQ(set.GetState(), 1);
  const CAlphaSurface* frame = set.window()->FrameSurface();
  ASSERT_NE(frame, nullptr);
  auto shown = [&](int32_t b) { return frame->ColorPlane().At32(kButtonAt[b - 4].x + 8, kButtonAt[b - 4].y + 8)[2]; };
  EXPECT_EQ(shown(5), ButtonRed(5, 0));
  EXPECT_EQ(shown(4), ButtonRed(4, 0));
  script->SetSkipping(1);
  set.Update();
  EXPECT_EQ(shown(5), ButtonRed(5, 2));
  script->SetSkipping(0);
  set.Update();
  EXPECT_EQ(shown(5), ButtonRed(5, 0));
}

}  // namespace
}  // namespace branch2::testing
