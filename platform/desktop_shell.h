// The desktop around the game's window: its display mode, the task bar, the
// shell's tool bars, the work area and the other programs' windows. The
// engine never changes any of them (a crash would leave the player's desktop
// changed): full screen is the desktop's own mode with the picture scaled.
// Each call is a no-op that keeps its place in the engine's order and, with
// tracing on (the headless backend), is written to `trace`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/types.h"

namespace plat {

class DesktopShell {
 public:
  // The display-change result: 0 when the switch succeeded.
  int32_t SwitchToMode(const DisplayMode& mode);
  int32_t SwitchToRegistryMode();
  // The other programs' visible top-level windows and their placements (at most 512).
  void RememberOtherWindows();
  void RestoreOtherWindows();
  // The task bar: found or not; placed at the top or the bottom of the window
  // order; shown or hidden; the shell told that its position changed.
  bool FindTaskbar();
  void PlaceTaskbar(bool topmost);
  void ShowTaskbarWindow(bool show);
  void NotifyTaskbarMoved();
  // The shell's tool bars, one handle each.
  std::vector<uint32_t> FindShellBars();
  void PlaceShellBar(uint32_t handle, bool topmost);
  // The desktop's work area.
  void SetWorkArea(const Rect& area);
  void RestoreWorkArea();

  // Records one line (when tracing); the window of the headless backend adds
  // its placements here too, so one trace holds the whole order.
  void Note(const std::string& line);

  bool tracing = false;
  std::vector<std::string> trace;
  // What the desktop answers (tests set these).
  int32_t display_change_result = 0;
  bool taskbar_present = true;
  uint32_t shell_bar_count = 2;
};

}  // namespace plat
