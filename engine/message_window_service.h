// The message windows as the script and the main window reach them: through
// the layer manager's forwarders to the set of eight windows.
#pragma once
#include <cstdint>

namespace engine {

class IMessageWindowService {
 public:
  virtual ~IMessageWindowService() = default;
  virtual void HideAllMessageWindows(bool hide) = 0;
  // 0 no message window open, 1 one open and shown, 2 open but hidden.
  virtual int32_t GetMessageWindowsState() = 0;
  // Window 0's visible-character count (its status word).
  virtual uint32_t GetMessageWindowStatus() = 0;
  virtual void SetMessageWindowStatus(uint32_t value) = 0;
  // Frame-layer style switch `which` (0 bold, 1 italic, 2 shadow) of window
  // `window`; `recreate` makes the window's font anew when the value changed.
  virtual void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) = 0;
  // Frame-layer colour slot (0 text, 1 shadow, 2 third) of window `window`;
  // `colour` is 0x00BBGGRR.
  virtual void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) = 0;
};

}  // namespace engine
