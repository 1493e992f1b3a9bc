// The click areas' input as a test sets it: the pointer, the system
// screens, the joystick, the live right button, the cancel key, and the
// clip and cursor moves recorded.
#pragma once
#include <optional>

#include "app/click_areas.h"

namespace engine::testing {

class FakeAreaInput final : public IClickAreaInput {
 public:
  plat::Point PointerClient() override { return pointer; }
  bool IsSystemScreenOpen() override { return screen_open; }
  uint32_t JoystickButtons() override { return joystick; }
  bool LiveRightButton() override { return live_right; }
  bool CancelKey() override { return cancel; }
  void ClearCancelKey() override { cancel = false; }
  void ClipCursor(const std::optional<plat::Rect>& c) override { clip = c; }
  void MoveCursor(int32_t x, int32_t y) override { pointer = {x, y}; }

  plat::Point pointer{10, 10};
  bool screen_open = false;
  uint32_t joystick = 0;
  bool live_right = false;
  bool cancel = false;
  std::optional<plat::Rect> clip;
};

}  // namespace engine::testing
