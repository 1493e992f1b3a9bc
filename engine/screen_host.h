// What the screen manager asks of the main window besides the engine
// context's services: the click that ends a media wait, the script's input
// state and stack overflow, the message windows' pointer, the sound channels
// and the save-slot thumbnails.
#pragma once
#include <array>
#include <cstdint>

#include "platform/types.h"

namespace engine {

class CSurface;
class ISoundManager;

// The settings the save file's header keeps for the options screen (they go
// to the file with the header's next write).
struct HeaderSettings {
  uint8_t autoModeWait = 0;    // automatic-reading wait factor, 0 no wait
  uint8_t effectSpeed = 0;     // 0..100, how much fades are shortened
  uint8_t scenarioSwitch = 0;  // the scenario's own on/off setting
  uint8_t skipMode = 0;        // 0 skip all messages, 1 read ones only
  // The second branch's: a second scenario switch and quick save and load
  // without a question (KOLVEN writes back what it read).
  uint8_t scenarioSwitchB = 0;
  uint8_t quickWithoutConfirm = 0;
  std::array<uint8_t, 255> voiceSwitches{};  // bit 1 of the first six: the voice switches
};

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

  // What the options screen asks of the main window, the script and the
  // save file (nothing by default).
  // Back to the title, as the menu's command does it.
  virtual void GoToTitle() {}
  // Window (0) or full screen (1).
  virtual void SwitchDisplayMode(int32_t full) {}
  // False without a save file.
  virtual bool ReadHeaderSettings(HeaderSettings& out) { return false; }
  virtual void WriteHeaderSettings(const HeaderSettings& in) {}
  virtual void SetScriptVariable(int32_t index, int32_t value) {}
  // The script lets the player's text speed set window 0's typing.
  virtual bool UsesUserTextSpeed() { return false; }
  virtual void SetMessageWindowTextSpeed(int32_t window, int32_t delay) {}
  // A message skip runs (strict: not only while Ctrl is held); the script's
  // read-skip bits (bit 1: read-text skip on).
  virtual bool IsSkipping(bool strict) { return false; }
  virtual uint8_t GetReadSkipFlags() { return 0; }
  // Ends a running message skip (a program whose skip command only starts
  // one cannot end it by that command).
  virtual void EndMessageSkip() {}
};

}  // namespace engine
