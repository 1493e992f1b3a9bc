// What a game controller reports, in the shape the engine's joystick polling
// reads it: up to eight buttons and one stick with its range. The desktop
// backend reads the first controller; the headless one an injected state.
#pragma once
#include <cstdint>

namespace plat {

struct JoystickReading {
  bool buttons_ok = false;  // the buttons could be read
  uint8_t buttons = 0;      // bit i: button i held (i = 0..7)
  bool position_ok = false; // the stick position and range could be read
  int32_t x = 0;
  int32_t y = 0;
  int32_t x_min = 0;
  int32_t x_max = 0;
  int32_t y_min = 0;
  int32_t y_max = 0;
};

// The stick's range every backend reports; a direction counts only at the
// very end of it.
constexpr int32_t kJoystickMin = 0;
constexpr int32_t kJoystickMax = 65535;
constexpr int32_t kJoystickCentre = 32767;

}  // namespace plat
