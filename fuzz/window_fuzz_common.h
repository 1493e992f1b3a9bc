// Shared by the message-window fuzz targets: one headless platform with a
// window for the whole run (the windows read the pointer and the keys).
#pragma once
#include "engine/engine_context.h"
#include "platform/headless/headless_platform.h"

namespace fuzzing {

inline plat::HeadlessPlatform* WindowPlatform() {
  static plat::HeadlessPlatform* platform = [] {
    plat::HeadlessOptions o;
    o.log_boxes = false;
    auto* p = new plat::HeadlessPlatform(o);
    p->window().Create("fuzz", false, plat::Point{});
    return p;
  }();
  return platform;
}

// Updates 16 ms of the idle clock apart while `typing()` holds, at most
// `updates`, with a click at every click wait of `win`.
template <typename Window, typename Typing>
void TypeWithClicks(engine::EngineContext& ctx, Window& win, int updates, Typing typing) {
  for (int i = 0; i < updates && typing(); ++i) {
    ctx.app.m_idleClock += 16;
    win.Update();
    if (win.IsInClickWait()) {
      win.OnLButtonDown(0, 10, 400);
      win.OnLButtonUp(0, 10, 400);
    }
  }
}

}  // namespace fuzzing
