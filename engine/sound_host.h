// What the sound manager asks of the program's main window and script: the
// script's record of a channel, the re-activation flag the window sets
// when the program becomes the active one again, and the music files the
// stream player reads.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/data_sets.h"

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
  // The music entry `name` (CP932) for streaming, looked up by the
  // program's rule; null when it is missing or there is no music set.
  virtual std::unique_ptr<IEntryStream> OpenBgmStreamFile(std::string_view name) = 0;
};

}  // namespace engine
