// Shared by the message-window fuzz targets: one headless platform with a
// window for the whole run (the windows read the pointer and the keys).
#pragma once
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

}  // namespace fuzzing
