// The set of eight message windows as the layer manager holds it. The layer
// manager makes the set when it is initialised (through the maker the
// program gives it), draws the windows over every composed screen, in its
// transitions and in its screen captures, and forwards the main window's and
// the script's window operations to it. The windows themselves are drawn by
// windows/; this is the slice the compositor and the idle loop need.
#pragma once
#include <cstdint>

#include "engine/idle_services.h"
#include "engine/message_window_service.h"
#include "platform/types.h"

namespace engine {

class CSurface;

// The set also takes the forwarded window operations (the layer manager
// passes each one on while it has a set).
class IMessageWindowSet : public IMessageWindowService {
 public:

  // Makes the eight windows; false at the first that cannot be made (the
  // layer manager then drops the set and goes on without one).
  virtual bool CreateWindows() = 0;

  // Every window that exists draws itself onto `target`, in window order 0
  // to 7 (7 on top). `src` is the rectangle of the screen being composed,
  // `dest` where its top left lies in `target` (a window at screen position
  // (x, y) lands at dest + (x, y) - src.topleft).
  virtual void DrawAll(CSurface& target, plat::Point dest, const plat::Rect& src) = 0;

  // The idle loop's and the main window's operations on all eight windows.
  virtual void HideAll(bool hide) = 0;
  // 1 when some window is open and shown, else 2 when some window is open
  // (hidden), else 0.
  virtual int32_t WindowsState() = 0;
  virtual void UpdateAll() = 0;
  // When UpdateAll next has something to do with no input meanwhile (the
  // game clock now; see kIdleEveryCall).
  virtual uint32_t IdleDue(uint32_t game_clock) { return kIdleEveryCall; }
  // Some window waits for a click.
  virtual bool IsAnyInClickWait() = 0;

  // What the panels reach through the layer manager: window i's frame image
  // (null when it has none), and page n of window 0's text log drawn into
  // `target` with `bounds` set to the area drawn (false without such a page).
  virtual CSurface* GetFrameImage(int32_t i) { return nullptr; }
  virtual bool DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                              uint32_t color, uint32_t shadow_color, int32_t bold, int32_t spacing) {
    return false;
  }

  // The forwarded operations the slice above already answers.
  void HideAllMessageWindows(bool hide) override { HideAll(hide); }
  int32_t GetMessageWindowsState() override { return WindowsState(); }
  uint32_t GetMessageWindowStatus() override { return 0; }
  void SetMessageWindowStatus(uint32_t) override {}
  void SetMessageWindowStyleFlag(int32_t, int32_t, bool, bool) override {}
  void SetMessageWindowTextColor(int32_t, int32_t, uint32_t) override {}
};

}  // namespace engine
