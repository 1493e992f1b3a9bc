// MASTOV's own text-speed (38) and frame-colour (249) commands over a
// message-window service that records what it is told; the title (233) and
// the shared confirmation (179) over screens that record what they open.
#include <gtest/gtest.h>

#include "branch2/script/screen_requests.h"
#include "engine/engine_objects.h"
#include "mastov_script_fixture.h"

namespace branch2::testing {
namespace {

// Keeps the arguments of the two calls these tests look at, in call order. The other methods do
// nothing or answer 0, so a script that asked for window state would be told that nothing is set.
class RecordingWindows : public engine::IMessageWindowService {
 public:
  void HideAllMessageWindows(bool) override {}
  int32_t GetMessageWindowsState() override { return 0; }
  uint32_t GetMessageWindowStatus() override { return 0; }
  void SetMessageWindowStatus(uint32_t) override {}
  void SetMessageWindowStyleFlag(int32_t, int32_t, bool, bool) override {}
  void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) override {
    colours.push_back({window, slot, colour});
  }
  void SetMessageWindowTextSpeed(int32_t window, int32_t delay) override { speeds.push_back({window, delay}); }
  struct Colour {
    int32_t window, slot;
    uint32_t colour;
  };
  std::vector<Colour> colours;
  std::vector<std::pair<int32_t, int32_t>> speeds;
};

// The screens as the script sees them: the title opened is recorded.
class RecordingScreens : public engine::IScreenManager, public IScriptScreens {
 public:
  bool Init() override { return true; }
  bool OpenTitle(int32_t variable) override {
    titles.push_back(variable);
    return true;
  }
  bool OpenConfirm(const char*, engine::ConfirmCallback c, uintptr_t a) override {
    // The mode tested here is the one SetScreenVariant(3, n) stored last, so it has to be set
    // before the open. Outside 0 to 4 the open fails and the earlier callback and argument stay as
    // they were.
    if (mode < 0 || mode > 4) return false;
    callback = c;
    argument = a;
    open = true;
    return true;
  }
  bool IsOpen(int32_t n) override { return n == 3 && open; }
  void PaintBackBuffer(plat::Window&, const plat::Rect*) override {}
  void CommitAll() override {}
  uint32_t JoystickButtons() override { return 0; }
  void SetScreenVariant(int32_t n, int32_t value) override {
    if (n == 3) mode = value;
  }
  void SetScreenString(int32_t, int32_t, const std::string&) override {}
  bool IsAnyScreenOpen() override { return false; }
  void RestoreTopScreenCursor() override {}
  void Step(uint32_t) override {}
  // The screen's answer, as it finishes.
  void Answer(int32_t yes) {
    // Closed before the callback runs, so code called from it finds IsOpen(3) false, and a
    // confirmation it opens in turn is not marked closed afterwards. An OpenConfirm must have
    // succeeded first, since the callback starts as null.
    open = false;
    callback(yes, argument);
  }
  std::vector<int32_t> titles;
  engine::ConfirmCallback callback = nullptr;
  uintptr_t argument = 0;
  int32_t mode = 0;
  bool open = false;
};

class WindowCommandsTest : public MastovScriptFixture {
 protected:
  std::unique_ptr<CScriptContext> StartWith(const ScenarioWriter& w) {
    auto s = Start(w);
    engine::ScriptLinks links = stand_ins_.Links();
    links.messages = &windows;
    links.screens = &screens;
    s->Connect(links);
    return s;
  }
  RecordingWindows windows;
  RecordingScreens screens;
};

TEST_F(WindowCommandsTest, Op233OpensTheTitleWithItsVariable) {
  ScenarioWriter w;
  // Op 65 puts 12 in variable 4, so the first 233 gets its number through the variable and the
  // second as a plain value.
  w.Op(65, Operands().U16(4).Val(12)).Op(233, Operands().Var(4)).Op(233, Operands().Val(30)).Op(0);
  auto s = StartWith(w);
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(screens.titles, (std::vector<int32_t>{12, 30}));
  EXPECT_EQ(s->m_stopped, 0u);
}


TEST_F(WindowCommandsTest, TextSpeedIsHalfTheSettingWhenOnElseNone) {
  // The delay is the setting halved with the remainder dropped: 7 gives 3 and 255 gives 127. A
  // setting of 1 gives delay 0 but still counts as in use, so the flag follows the operand and not
  // the delay. An operand of 5 turns it on just as 1 does.
  struct {
    uint8_t setting;
    int32_t on;
    int32_t delay;
    uint8_t in_use;
  } cases[] = {{7, 1, 3, 1}, {8, 5, 4, 1}, {255, 1, 127, 1}, {9, 0, 0, 0}, {1, 1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    ctx_->settings.m_messageSpeed = c.setting;
    windows.speeds.clear();
    ScenarioWriter w;
    w.Op(38, Operands().U8(3).Val(c.on)).Op(0);
    auto s = StartWith(w);
    s->m_useTextSpeed = c.in_use ? 0 : 1;  // the command sets it either way
    ASSERT_GT(RunToEnd(*s), 0);
    ASSERT_EQ(windows.speeds.size(), 1u);
    EXPECT_EQ(windows.speeds[0].first, 3);
    EXPECT_EQ(windows.speeds[0].second, c.delay);
    EXPECT_EQ(s->m_useTextSpeed, c.in_use);
  }
}

TEST_F(WindowCommandsTest, FrameColourTakesTheLowByteOfEachValue) {
  ScenarioWriter w;
  // Red is the lowest byte of the colour. In the second command blue comes from variable 4, whose
  // 0x7654321 is cut to 0x21 after it is read, so 0x12, 0x34 and 0x21 make 0x213412.
  w.Op(65, Operands().U16(4).Val(0x7654321))
      .Op(249, Operands().U8(9).U8(1).Val(0x1FF).Val(0x100).Val(0x2AB))
      .Op(249, Operands().U8(0).U8(2).Val(0x12).Val(0x34).Var(4))
      .Op(0);
  auto s = StartWith(w);
  ASSERT_GT(RunToEnd(*s), 0);
  ASSERT_EQ(windows.colours.size(), 2u);
  EXPECT_EQ(windows.colours[0].window, 9);
  EXPECT_EQ(windows.colours[0].slot, 1);
  EXPECT_EQ(windows.colours[0].colour, 0xAB00FFu);  // red 0xFF, green 0, blue 0xAB
  EXPECT_EQ(windows.colours[1].window, 0);
  EXPECT_EQ(windows.colours[1].slot, 2);
  EXPECT_EQ(windows.colours[1].colour, 0x213412u);
}

}  // namespace
}  // namespace branch2::testing
