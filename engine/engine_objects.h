// The engine objects the main window owns, as the main window and the idle
// loop see them. Each program's factory makes the concrete objects (see
// app/engine_factory.h); tests make fakes. The interfaces hold only what the
// main window itself calls; the objects' own users reach their full classes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_sets.h"
#include "engine/idle_services.h"
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "engine/script_links.h"
#include "platform/types.h"

namespace plat {
class Window;
}

namespace engine {

class IImageArchive;
class ISaveFile;

// The movie player. States: 255 made, 0 opened, 1 playing, 2 paused.
class IMoviePlayer {
 public:
  virtual ~IMoviePlayer() = default;
  virtual int32_t State() const = 0;
  // The rectangle of the game screen the movie is shown in.
  virtual void SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Opens the movie file (releasing one opened before); false when it cannot
  // be played.
  virtual bool Open(const std::filesystem::path& path) = 0;
  // Volume 0..255 of the next Play.
  virtual void SetVolume(uint8_t volume) = 0;
  // Plays the opened movie, or a paused one again, into the main window.
  virtual bool Play() = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual bool Stop() = 0;
  // Drains the movie's pending events: 0 nothing of note, 1 its clock
  // changed, 2 it has completed.
  virtual int32_t HandleEvents() = 0;
};

class IMidiPlayer : public IMidiIdle {
 public:
  // A MIDI output is open.
  virtual bool IsDeviceAvailable() const = 0;
  virtual void ClearCurrentSong() = 0;
  virtual void SetPaused(uint8_t paused) = 0;
  // A fade-in or fade-out of the song is under way (the script waits meanwhile).
  virtual bool IsFading() = 0;
};

// The mixer's volume lines: 0 wave output, 1 synthesizer (the MIDI line),
// 2 compact disc with its companions. Software gains inside the program.
class IMixerVolume {
 public:
  virtual ~IMixerVolume() = default;
  virtual bool HasLine(int32_t line) const = 0;
  // Reads the line's current value, keeps it as the saved one and returns it (0..255).
  virtual uint8_t ReadVolume(int32_t line) = 0;
  virtual bool SetVolume(int32_t line, uint8_t volume) = 0;
  // Sets the line back to its saved value.
  virtual bool RestoreLine(int32_t line, uint8_t all) = 0;
  // Every line back to its saved value; the object does nothing afterwards.
  virtual void Close() = 0;
};

// The channel manager of the sound system (41 channels).
class ISoundManager : public ISoundIdle {
 public:
  virtual void SetEffectMute(bool mute) = 0;
  // Every channel silent while paused, the loaded sounds kept (a companion
  // program runs meanwhile); resuming plays on where they were.
  virtual void SetOutputPaused(bool paused) = 0;
  // The channel's volume 0..255 and its start (what the frame animations'
  // sound cues ask for); nothing without a real manager.
  virtual void SetChannelVolume(int32_t channel, uint8_t volume) {}
  virtual void Play(int32_t channel, uint8_t loop, uint8_t wait) {}
};

class ISoundSystem {
 public:
  virtual ~ISoundSystem() = default;
  // Starts the channel manager. Returns (manager status x 16) + own status:
  // own status 0 ready, 1 the ADPCM codec is missing, 2 no sound device.
  // `result` receives the device's last result code.
  virtual uint8_t Init(uint32_t* result) = 0;
  // Null when the manager could not start.
  virtual ISoundManager* manager() = 0;
};

// The screen compositor, with the forwarders to the message windows.
class ILayerManager : public ILayerIdle, public IMessageWindowService {
 public:
  // Makes the layers and the work surface; false when one cannot be made.
  virtual bool Init() = 0;
  // Shows `area` of the composed screen in `window`; null: no update rectangle.
  virtual void Paint(plat::Window& window, const plat::Rect* area) = 0;
  // The image archive and the save file, once the main window has made them
  // (either may be null).
  virtual void ConnectData(IImageArchive* images, ISaveFile* save) {}
};

// The archives of one data kind ("DATA", "SE", "VOICE", ...) as the main
// window makes them: a data set it opens itself.
class IArchiveSet : public IDataSet {
 public:
  // Finds the kind's archives `base`, `base`1, ... in `folder` (a data folder
  // of the game, CP932, relative to the game folder); `ext` is the default
  // extension of names given without one. An unknown folder leaves the set empty.
  virtual bool Open(const std::string& folder, const std::string& base, const std::string& ext) = 0;
};

class CSurface;

// The image archive set "GGD" with its image decoder (graphics/image_archive.h):
// the one way pictures are read.
class IImageArchive : public IArchiveSet {
 public:
  // A new 32-bit surface, or null; a missing entry is reported unless `quiet`.
  virtual std::unique_ptr<CSurface> LoadImage(std::string_view name, bool quiet) = 0;
  // The 8-bit surface of a "256G" entry (its indices are data), or null.
  virtual std::unique_ptr<CSurface> LoadIndexedImage(std::string_view name) = 0;
};

// The open save file.
class ISaveFile {
 public:
  virtual ~ISaveFile() = default;
  // Opens or creates the file; false when it cannot be opened.
  virtual bool Open(const std::filesystem::path& path) = 0;
  // The first 32-bit field of the header block.
  virtual uint32_t HeaderFirstField() const = 0;
  // Reads up to `n` bytes at `offset` within the record of save slot `slot`:
  // the count read, 0 when the slot has no record.
  virtual size_t ReadSlotRecord(int32_t slot, uint32_t offset, void* out, size_t n) { return 0; }
  // The header's automatic-reading wait factor (0: no wait).
  virtual uint8_t AutoModeWait() const = 0;
};

// The scenario interpreter.
class IScriptContext : public IScriptIdle {
 public:
  // The objects around the script, given once the main window has made them
  // (any may be null).
  virtual void Connect(const ScriptLinks& links) = 0;
  // False when the scenario buffer could not be allocated at construction.
  virtual bool HasCodeBlock() const = 0;
  // The flags and variables that outlive a run, written to the save file.
  virtual void WritePersistentData() = 0;
  virtual void PausePlayTimer(bool pause) = 0;
  virtual uint32_t FlagCount() const = 0;
  virtual uint32_t VariableCount() const = 0;
  // The opcode of the instruction the script waits for.
  virtual int32_t GetWaitState() const = 0;
};

class IPopupMenu {
 public:
  virtual ~IPopupMenu() = default;
  // Destroys the loaded menu (before the object goes).
  virtual void Destroy() = 0;
};

class IScreenManager : public IScreenIdle {
 public:
  // Creates the screens; false when one cannot be made.
  virtual bool Init() = 0;
  // Shows `area` of the grabbed screen copy in `window`; null: no update rectangle.
  virtual void PaintBackBuffer(plat::Window& window, const plat::Rect* area) = 0;
  // Every screen commits its settings into the script.
  virtual void CommitAll() = 0;
  // Held joystick buttons 0..7 as bits 4..11.
  virtual uint32_t JoystickButtons() = 0;
};

// Carries out the script's screen-image requests (the screenshot export).
class IScreenImageExport {
 public:
  virtual ~IScreenImageExport() = default;
  virtual void HandleRequest(const ScreenImageRequest& request) = 0;
};

// The skinned popups (the text popups and the log window). In KOLVEN they are
// made without a window of their own.
class IPopupWindow {
 public:
  virtual ~IPopupWindow() = default;
  virtual bool HasWindow() const = 0;
  virtual plat::Rect ScreenRect() const = 0;
  virtual bool IsVisible() const = 0;
};

class IItemPopup : public IPopupWindow {
 public:
  virtual void ClearHighlights() = 0;
};

// The settings property sheet while it is open.
class ISettingsSheet {
 public:
  virtual ~ISettingsSheet() = default;
  // Topmost without moving, sizing, redrawing or activating.
  virtual void KeepOnTop() = 0;
};

}  // namespace engine
