// What the sound manager asks of the program's main window and script: the
// script's record of a channel, and the re-activation flag the window sets
// when the program becomes the active one again.
#pragma once
#include <cstdint>

namespace engine {

class ISoundHost {
 public:
  virtual ~ISoundHost() = default;
  virtual void SetChannelState(int32_t channel, uint8_t state) = 0;
  // The program has just become active again (cleared by ClearReactivated).
  virtual bool IsReactivated() = 0;
  virtual void ClearReactivated() = 0;
  // The system settings sheet is open.
  virtual bool IsSettingsSheetOpen() = 0;
};

}  // namespace engine
