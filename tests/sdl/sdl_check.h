// What the Xvfb check programs share: turning the application's loop for a
// while, the X window's id, and where the 640x480 picture is on the screen.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>

#include "app/engine_app.h"

namespace sdl_check {

// Runs the application's loop for `ms` of real time.
inline void Spin(engine::CEngineApp& app, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) app.RunOnce();
}

inline unsigned long WindowXid() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* win = SDL_GetWindowFromID(1);
  if (win && SDL_GetWindowWMInfo(win, &info)) return info.info.x11.window;
  return 0;
}

// Where the 640x480 picture is on the screen and how much it is scaled (1/100).
inline void PictureOnScreen(int& x, int& y, int& scale100) {
  SDL_Window* win = SDL_GetWindowFromID(1);
  int wx = 0, wy = 0, ww = 640, wh = 480;
  SDL_GetWindowPosition(win, &wx, &wy);
  SDL_GetWindowSize(win, &ww, &wh);
  double s = std::min(ww / 640.0, wh / 480.0);
  scale100 = static_cast<int>(s * 100 + 0.5);
  x = wx + static_cast<int>((ww - 640 * s) / 2);
  y = wy + static_cast<int>((wh - 480 * s) / 2);
}

}  // namespace sdl_check
