// What the screen manager asks of the main window besides the engine
// context's services: the click that ends a media wait, the script's input
// state and stack overflow, the message windows' pointer, the sound channels
// and the save-slot thumbnails.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace engine {

class CSurface;
class ISoundManager;

class IScreenManagerHost {
 public:
  virtual ~IScreenManagerHost() = default;
  // Ends a sound or movie wait as a click does.
  virtual void CancelMediaWait() = 0;
  // Drains the script's pending button and Enter state.
  virtual void ClearScriptInputState() = 0;
  // A screen was asked to open over a full stack: the script stops with its
  // stack-overflow message.
  virtual void ScreenStackOverflow() = 0;
  // Gives the message windows the pointer (null: none).
  virtual void SetMessageWindowsPointer(const plat::Point* point) = 0;
  // Null without a sound manager.
  virtual ISoundManager* SoundChannels() = 0;
  // Reads the 50 save-slot thumbnails into the strip (slot n at y = 72 n).
  virtual void ReadSlotThumbnails(CSurface& strip) = 0;
};

}  // namespace engine
