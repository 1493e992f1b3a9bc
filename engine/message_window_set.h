// The set of eight message windows as the layer manager holds it. The layer
// manager makes the set when it is initialised (through the maker the
// program gives it), draws the windows over every composed screen, in its
// transitions and in its screen captures, and forwards the main window's and
// the script's window operations to it. The windows themselves are drawn by
// windows/; this is the slice the compositor and the idle loop need.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace engine {

class CSurface;

class IMessageWindowSet {
 public:
  virtual ~IMessageWindowSet() = default;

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
  // Some window waits for a click.
  virtual bool IsAnyInClickWait() = 0;
  // Window 0's visible-character count.
  virtual uint32_t Status() = 0;
  virtual void SetStatus(uint32_t value) = 0;
  // Frame-layer switch `which` (0 bold, 1 italic, 2 shadow) and colour slot
  // (0 text, 1 shadow, 2 third, 0x00BBGGRR) of window `window` (0..7; other
  // numbers name no window).
  virtual void SetStyleFlag(int32_t window, int32_t which, bool value, bool recreate) = 0;
  virtual void SetTextColor(int32_t window, int32_t slot, uint32_t colour) = 0;
};

}  // namespace engine
