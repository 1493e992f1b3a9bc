// The message-window set of SORBE's layer manager: SORBE's text lives in
// its child windows, so the set draws nothing over the picture (no paint,
// capture or transition composes anything) and answers the layer manager's
// forwarded window operations with "nothing there".
#pragma once
#include <cstdint>

#include "engine/idle_services.h"
#include "engine/message_window_set.h"

namespace sorbe {

class CChildWindowSet : public engine::IMessageWindowSet {
 public:
  bool CreateWindows() override { return true; }
  void DrawAll(engine::CSurface&, plat::Point, const plat::Rect&) override {}
  void HideAll(bool) override {}
  int32_t WindowsState() override { return 0; }
  void UpdateAll() override {}
  // UpdateAll has nothing to do: the child windows step on the frame ticks.
  uint32_t IdleDue(uint32_t) override { return engine::kIdleNothingDue; }
  bool IsAnyInClickWait() override { return false; }
};

}  // namespace sorbe
