// What TRENK2's window set has beyond the shared window service: the
// backlog switch (op 55 kind 19) and the look of the history view (its
// text colours, the page number, the line gap). The script and the main
// window reach it through the layer manager's set
// (CLayerManager::message_windows()).
// Header only: the script's library takes it without the windows' one.
#pragma once
#include <cstdint>

namespace trenk2 {

class IMessageWindowExtras {
 public:
  virtual ~IMessageWindowExtras() = default;
  // All eight windows append what they draw to their backlog while on.
  virtual void SetBacklogSwitch(bool on) = 0;
  // The history look of all eight windows.
  virtual void SetHistoryColors(uint32_t text, uint32_t shadow) = 0;
  virtual void SetPageNumber(uint32_t colour, uint32_t shadow, int32_t x, int32_t y, int32_t size, bool shown) = 0;
  virtual void SetLineGap(int32_t value, int32_t gap) = 0;
};

}  // namespace trenk2
