// What the panels (the system screens and the message windows) ask of the
// objects around them. Each object implements its slice: the main window, the
// layer manager, the screen manager, the sound objects with the main window's
// sound-file lookups, and the script context with the save file. The owner
// puts them into the engine context as they come alive and takes them out
// before they go; a missing service means that object does not exist, and the
// panel does what the engine does without it.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/types.h"

namespace engine {

class CSurface;
class CCursorSet;
class IImageArchive;
class IMixerVolume;
class IMessageScript;
class IMessageWindowHost;

// The main window's side: its button and input flags, its commands and the
// objects it owns that panels draw or point with.
class IPanelHost {
 public:
  virtual ~IPanelHost() = default;
  // The main window's button-held flags: 0 left, 1 right, 2 middle.
  virtual bool IsButtonHeld(int32_t button) = 0;
  // The input-active flag that the script's right-button switch and the
  // system screens set.
  virtual bool GetInputActive() = 0;
  virtual void SetInputActive(bool active) = 0;
  // Saving and loading as the menu and the script allow them now.
  virtual bool IsSaveEnabled() = 0;
  virtual bool IsLoadEnabled() = 0;
  // Runs a menu command at once, as sending it to the window does.
  virtual void SendCommand(uint32_t command) = 0;
  virtual CCursorSet* Cursors() = 0;
  virtual IImageArchive* Images() = 0;
  virtual IMixerVolume* Mixer() = 0;
  // Back to the title (the options screen's question answered yes): the
  // waits, sounds, movie and message windows end and "TITLE" starts.
  virtual void GoToTitle() {}
};

// The main window's menu commands that the panels send.
constexpr uint32_t kCommandMessageSkip = 32802;
constexpr uint32_t kCommandAutoRead = 32803;
constexpr uint32_t kCommandReadSkip = 32811;

// The layer manager's side: the surfaces panels bind, the panel strings in
// its text settings, the text log of message window 0 and the timed fade.
class IPanelLayers {
 public:
  virtual ~IPanelLayers() = default;
  // Layer n (0..127), null when absent.
  virtual CSurface* Layer(int32_t n) const = 0;
  // The frame image of message window i, null when it has none.
  virtual CSurface* GetMessageWindowFrameImage(int32_t i) = 0;
  // A new copy of the screen with the message windows drawn over it, or null.
  virtual std::unique_ptr<CSurface> CaptureScreen() = 0;
  virtual void SetTextStyle(int32_t bold, int32_t italic) = 0;
  // Strings in a font of `height` of the current language; `out` receives
  // (x, y, x + bytes x height, y + height). DrawPanelText draws in the text
  // colour, bold and italic settings; DrawPanelTextColored in `rgb` (red in
  // bits 16..23) and `bold`, italic as set. False for a missing pointer.
  virtual bool DrawPanelText(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                             plat::Rect* out, int32_t height) = 0;
  virtual bool DrawPanelTextColored(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                    plat::Rect* out, int32_t height, uint32_t rgb, int32_t bold) = 0;
  virtual int32_t MeasurePanelText(CSurface* surface, const char* text, int32_t height, int32_t spacing,
                                   int32_t bold) = 0;
  // Draws page n of message window 0's text log into `target`; `bounds`
  // receives the area drawn. False without window 0 or such a page.
  virtual bool DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                              uint32_t color, uint32_t shadow_color, int32_t bold, int32_t spacing) = 0;
  // Cross-fades `area` of `source` onto the screen manager's copy of the
  // screen at `dest` over `ms` milliseconds (the player may cut it short
  // unless `no_skip`); at the end the area is copied there and repainted.
  virtual void CrossFadeToBackBuffer(const CSurface& source, const plat::Rect& area, plat::Point dest, uint32_t ms,
                                     int32_t no_skip) = 0;
};

// The screen manager's side.
class IPanelScreens {
 public:
  virtual ~IPanelScreens() = default;
  // The copy of the screen taken when the first screen opened, or null.
  virtual CSurface* BackBuffer() = 0;
  // The 96x3600 strip of the 50 save-slot thumbnails, or null.
  virtual CSurface* ThumbnailStrip() = 0;
  virtual void OpenSave() = 0;
  virtual void OpenLoad() = 0;
  virtual void OpenOptions() = 0;
  virtual void OpenBacklog() = 0;
};

// The sound side: the sound manager's channels and the main window's lookup
// of sound files in their archives.
enum class SoundArchive : uint8_t { kEffect, kVoice };

class IPanelSound {
 public:
  virtual ~IPanelSound() = default;
  virtual bool IsEffectMuted() = 0;
  // The file `name` exists in the archive (a ".WAV" name is looked up as the
  // program's lookup rule says).
  virtual bool SoundFileExists(SoundArchive archive, std::string_view name) = 0;
  // Looks `name` up and reads the whole entry into `channel`, closing the
  // entry afterwards: -1 not found, 0 found but not loaded, 1 loaded.
  virtual int32_t LoadSoundFile(SoundArchive archive, std::string_view name, int32_t channel) = 0;
  virtual void SetChannelVolume(int32_t channel, uint8_t volume) = 0;
  // Starts the loaded sound from its beginning, once.
  virtual void PlayChannel(int32_t channel) = 0;
  virtual void ReleaseChannel(int32_t channel) = 0;
};

// A point of time as the save file and the clock give it (the field order of
// the save records).
struct SystemTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day_of_week = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

constexpr int32_t kSaveInfoBytes = 160;

// The script context and the save file's header, as the panels read them.
class IPanelGame {
 public:
  virtual ~IPanelGame() = default;
  // The save file header's skip kind (0 message skip, 1 read-text skip).
  virtual uint8_t SkipMode() = 0;
  // The save file header's effect speed percentage.
  virtual int32_t EffectSpeed() = 0;
  virtual bool IsSkipping(bool strict) = 0;
  virtual uint8_t GetReadSkipFlags() = 0;
  virtual bool IsCtrlHeldSkip() = 0;
  virtual bool IsShiftHeldSkip() = 0;
  virtual bool IsAutoMode() = 0;
  virtual int32_t GetWaitState() = 0;
  // Slot 0..49 of the save file (false when unused); -1: now, and the
  // script's current save information.
  virtual bool ReadSlotTime(int32_t slot, SystemTime& out) = 0;
  virtual bool ReadSlotInfo(int32_t slot, uint8_t (&out)[kSaveInfoBytes]) = 0;
};

struct WindowServices {
  IPanelHost* host = nullptr;
  IPanelLayers* layers = nullptr;
  IPanelScreens* screens = nullptr;
  IPanelSound* sound = nullptr;
  IPanelGame* game = nullptr;
  // The message windows' sides of the script and the main window.
  IMessageScript* script = nullptr;
  IMessageWindowHost* message_host = nullptr;
};

}  // namespace engine
