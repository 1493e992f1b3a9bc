/*
 * Checks the held bits and latches of the keyboard state, first with key events fed by hand and no
 * platform behind it, then with keys set live on the headless platform and read through the skip
 * question. A press or release leaves a latch that outlasts the event, so what happened between
 * two looks can still be seen. Both tests keep one object from start to end, so the checks rest on
 * the calls before them.
 */
#include "engine/keyboard_state.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/keys.h"

namespace engine {
namespace {

using plat::kVkControl;
using plat::kVkLButton;
using plat::kVkReturn;
using plat::kVkShift;

TEST(KeyboardState, DownAndUpSetTheLatches) {
  CKeyboardState k(nullptr);
  k.KeyDown(13);
  k.KeyUp(13);
  EXPECT_FALSE(k.IsDown(13));
  EXPECT_TRUE(k.IsUp(13));
  EXPECT_TRUE(k.WentDown(13));
  EXPECT_TRUE(k.WentUp(13));
  // Only the low 8 bits of the code count.
  k.KeyDown(0x141);
  EXPECT_TRUE(k.IsDown(0x41));
  // The held bits are packed 32 to a word: 0x41 is 65, which falls in word 2, bit 1.
  EXPECT_EQ(k.m_down[2], 1u << 1);
  // This reset drops the press latch of code 13 but leaves that of 0x41.
  k.ResetClickLatches();
  EXPECT_FALSE(k.WentDown(13));
  EXPECT_TRUE(k.WentDown(0x41));
  k.ClearDownAndUp();
  EXPECT_FALSE(k.IsDown(0x41));
  EXPECT_FALSE(k.IsUp(13));
}

// Each step: what is held live, then the answer of IsSkipRequested.
TEST(KeyboardState, SkipRequestsOncePerPressButAlwaysWithCtrlOrShift) {
  plat::HeadlessPlatform p;
  CKeyboardState k(&p);
  struct Step {
    bool left, enter, ctrl, shift;
    bool want;
    const char* why;
  } steps[] = {
      {false, false, false, false, false, "nothing held"},
      {true, false, false, false, true, "left pressed: skips once"},
      {true, false, false, false, false, "still held: the latch holds"},
      {false, false, false, false, false, "released: the latch clears, no skip"},
      {false, false, false, false, false, "nothing"},
      {false, true, false, false, true, "Enter pressed"},
      {false, true, true, false, false, "Ctrl held but the Enter latch is still set"},
      {false, false, true, false, false, "Enter released: latch clears first"},
      {false, false, true, false, true, "Ctrl alone skips"},
      {false, false, true, false, true, "and again"},
      {false, false, false, true, true, "Shift alone skips"},
      {true, false, true, false, true, "Ctrl with left: Ctrl answers, no latch"},
  };
  // Rows can't be reordered freely: the latch one row leaves decides the answer of the next.
  for (const Step& s : steps) {
    p.input().SetLive(kVkLButton, s.left);
    p.input().SetLive(kVkReturn, s.enter);
    p.input().SetLive(kVkControl, s.ctrl);
    p.input().SetLive(kVkShift, s.shift);
    EXPECT_EQ(k.IsSkipRequested(), s.want) << s.why;
  }
}

}  // namespace
}  // namespace engine
