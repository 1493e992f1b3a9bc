// What the engine may know of the display: the desktop and the modes it offers.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;    // bits per pixel
  int32_t refresh = 0;  // Hz, 0 when unknown
};

struct DisplayInfo {
  DisplayMode desktop;              // the current mode of the desktop
  std::vector<DisplayMode> modes;   // modes the display offers, in enumeration order
};

}  // namespace plat
