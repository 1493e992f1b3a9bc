// What SORBE's own text-window commands ask of the five text windows
// (numbers 0-4; any other number names none and the call does nothing).
#pragma once
#include <cstdint>

namespace sorbe {

class ITextWindows {
 public:
  virtual ~ITextWindows() = default;
  // The requested place; `move` also moves the window there now.
  virtual void PlaceTextWindow(int32_t n, int32_t x, int32_t y, bool move) = 0;
  virtual void ResizeTextWindow(int32_t n, int32_t width, int32_t height) = 0;
  // Shown and hidden with the other windows by the main window.
  virtual void SetTextWindowHideable(int32_t n, bool hideable) = 0;
  // The skin of `kind` from the first name; false when it cannot be loaded.
  virtual bool LoadTextWindowSkin(int32_t n, uint8_t kind, const char* const (&names)[6]) = 0;
  // The per-character delay in frame steps.
  virtual void SetTextWindowDelay(int32_t n, int32_t delay) = 0;
  virtual void OpenTextWindow(int32_t n) = 0;
  virtual void CloseTextWindow(int32_t n) = 0;
};

}  // namespace sorbe
