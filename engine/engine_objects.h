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
#include "engine/store_file.h"
#include "platform/types.h"

namespace plat {
class Window;
}

namespace engine {

class IImageArchive;
class OptionPageSet;
class IScriptGraphics;
class IScriptIdle;
class ISaveFile;
class IScreenManagerHost;

// What the layer manager reads from and tells (any may be null).
struct LayerLinks {
  IImageArchive* images = nullptr;  // the pictures of the layers
  IDataSet* data = nullptr;         // the "DATA" set: rule images
  ISaveFile* save = nullptr;        // the stored save thumbnails
  IScriptIdle* script = nullptr;    // ends the script's wait when lasting work is done
};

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

  // What the music commands ask of it (nothing happens by default).
  // Loads the song `name` from the entry `set` has open (`size` bytes).
  virtual bool LoadSongFrom(IDataSet& set, uint32_t size, const char* name) { return false; }
  virtual bool Play(void* window, uint8_t loop, uint8_t restart) { return false; }
  // Plays with every channel's volume at 0 (a fade-in follows).
  virtual bool PlayFromSilence(void* window, uint8_t loop, uint8_t restart) { return false; }
  // Fades over `length` 2 ms ticks.
  virtual void FadeOut(int32_t length) {}
  virtual void FadeIn(int32_t length) {}
  // The playing song's position in ms; false when none plays.
  virtual bool GetPlayPosition(uint32_t reserved, uint32_t* ms, uint32_t* sixtieths, uint32_t* ms2) { return false; }
  virtual bool IsFadeInPending() const { return false; }
  virtual bool IsFadeOutPending() const { return false; }
  // What the main window asks of a player that fades and loops from the
  // window's side (nothing by default): one fade step from the slow update
  // (1 when no fade ran), and the sequencer's notice of a successful end.
  virtual uint32_t FadeStep(uint32_t now) { return 1; }
  virtual void OnPlayEnd() {}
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
  // Mutes the synthesizer line (its volume is kept for unmuting).
  virtual void SetMidiMute(uint8_t mute) {}
  // Mutes the compact-disc line likewise (nothing by default).
  virtual void SetCdMute(uint8_t mute) {}
  // The line's current value (0..255) without keeping it; 0 by default.
  virtual uint8_t PeekVolume(int32_t line) { return 0; }
  // The line's saved value (0..255); 0 by default.
  virtual uint8_t GetSavedVolume(int32_t line) const { return 0; }
  // The saved value becomes `volume` (0..255) and is applied; false by default.
  virtual bool SetSavedVolume(int32_t line, uint8_t volume) { return false; }
};

// The channel manager of the sound system (41 channels).
class ISoundManager : public ISoundIdle {
 public:
  virtual void SetEffectMute(bool mute) = 0;
  // Every channel silent while paused, the loaded sounds kept (a companion
  // program runs meanwhile); resuming plays on where they were.
  virtual void SetOutputPaused(bool paused) = 0;

  // What the sound commands ask of it (nothing happens by default). Channels
  // 0..31 effects, 32 the voice, 33 the streamed music.
  // Opens the music track `name` on channel 33 (through the main window's
  // music lookup).
  virtual bool LoadStreamTrack(const char* name) { return false; }
  virtual void Play(int32_t ch, uint8_t loop, uint8_t wait) {}
  virtual void ReleaseChannel(int32_t ch) {}
  virtual void SetChannelLooping(int32_t ch, uint8_t loop) {}
  // 1 when the channel loops.
  virtual uint8_t IsChannelLooping(int32_t ch) const { return 0; }
  // Volume 0..255.
  virtual void SetChannelVolume(int32_t ch, uint8_t volume) {}
  virtual bool FadeOutChannel(int32_t ch, uint32_t ms) { return false; }
  virtual void FadeInChannel(int32_t ch, uint8_t target, uint32_t ms) {}
  // The next Play of the channel fades in over `ms`.
  virtual bool PrepareFadeIn(int32_t ch, uint32_t ms) { return false; }
  virtual void SetBgmMute(uint8_t mute) {}
  // The streamed music's volume set again (the program became active again).
  virtual void ReapplyStreamVolume() {}
  virtual uint32_t GetChannelPositionMs(int32_t ch) { return 0; }
  // 0 22050 Hz, 1 44100 Hz.
  virtual uint8_t RateKind() const { return 0; }
  // Restarts the device at another rate kind; 0 ready.
  virtual uint8_t Init(int32_t* result, uint8_t rate_kind) { return 1; }
  virtual void Shutdown() {}
  virtual bool IsFadingIn(int32_t ch) const { return false; }
  virtual bool IsFadingOut(int32_t ch) const { return false; }
  virtual bool IsAnyChannelPlaying() { return false; }
  // The voice or an effect the script waits for plays.
  virtual bool IsWaitSoundPlaying() { return false; }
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
  // 2 without a running manager, else 0 with the codec and 1 without.
  virtual uint8_t GetStatus() const { return 2; }
  // Loads the entry `set` has open (`size` bytes) into channel `ch`.
  virtual bool LoadSoundFrom(IDataSet& set, uint32_t size, int32_t ch) { return false; }
};

class CSurface;

// What the script asks of the compositor beyond the idle loop's slice.
class ILayerService : public ILayerIdle {
 public:
  // A scroll view is set up.
  virtual bool IsScrollViewSetUp() = 0;
  // The right button has been used on the current scroll view.
  virtual bool ScrollViewRightButtonUsed() = 0;
  // The save thumbnail: `width` x `height` pixels, 3 bytes each (blue, green,
  // red), top row first, of layer `layer` (-1 the visible layer, or the
  // frame animation while one plays). False when none can be made.
  virtual bool MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) = 0;
  // The image drawn as every save thumbnail while it is set (empty: none).
  virtual void SetThumbnailImageName(std::string_view name) {}
  // Wrapped text (CP932) drawn on layer `layer` at (x, y).
  virtual void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) = 0;
  // The layout of that text: wrap width, first indented line, indent width,
  // maximum length, antialiased.
  virtual void SetTextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length,
                             bool antialiased) = 0;
};

// The screen compositor, with the forwarders to the message windows.
class ILayerManager : public ILayerService, public IMessageWindowService {
 public:
  // The surface of layer n (modulo 128), null when absent or n < 0.
  virtual CSurface* LayerSurface(int32_t n) const { return nullptr; }
  // Makes the layers and the work surface; false when one cannot be made.
  virtual bool Init() = 0;
  // Shows `area` of the composed screen in `window`; null: no update rectangle.
  virtual void Paint(plat::Window& window, const plat::Rect* area) = 0;
  // The objects the layer manager reads from and tells, once the main window
  // has made them.
  virtual void Connect(const LayerLinks& links) {}
  // The screen as the script's graphics commands reach it (none: they do nothing).
  virtual IScriptGraphics* graphics() { return nullptr; }
  // Draws save slot `slot`'s thumbnail onto layer `layer` at (x, y).
  virtual bool DrawSaveThumbnail(int32_t slot, int32_t layer, int32_t x, int32_t y) { return false; }
  // What the main window's mouse handlers tell the scroll view (client
  // points; `flags` bit 0 the left button held), its mode reset (255 all)
  // and the end of a playing frame animation.
  virtual void OnScrollClick() {}
  virtual void HitScrollView(plat::Point point) {}
  virtual void OnScrollDrag(uint32_t flags, plat::Point point) {}
  virtual void ResetMode(uint8_t what) {}
  // Whether the running mode (0 none, 1 scroll or selection, 2 timed
  // scroll, 3 shake) is `mode`; and the running mode put aside while a menu
  // is open (`suspend` true) and taken up again after it (false).
  virtual bool IsMode(uint8_t mode) { return false; }
  virtual void SuspendMode(uint8_t mode, bool suspend) {}
  virtual void StopAnimation() {}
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

// The image archive set "GGD" with its image decoder (graphics/image_archive.h):
// the one way pictures are read.
class IImageArchive : public IArchiveSet {
 public:
  // A new 32-bit surface, or null; a missing entry is reported unless `quiet`.
  virtual std::unique_ptr<CSurface> LoadImage(std::string_view name, bool quiet) = 0;
  // The 8-bit surface of a "256G" entry (its indices are data), or null.
  virtual std::unique_ptr<CSurface> LoadIndexedImage(std::string_view name) = 0;
};

// The open save file: a header block and a directory of record offsets at
// its start, the records wherever the directory points. As a store file it
// reads and writes at a position, so the flag and variable stores write
// their records into it directly.
class ISaveFile : public IStoreFile {
 public:
  // Opens or creates the file; false when it cannot be opened.
  virtual bool Open(const std::filesystem::path& path) = 0;
  // The first 32-bit field of the header block.
  virtual uint32_t HeaderFirstField() const = 0;
  // Reads up to `n` bytes at `offset` within the record of save slot `slot`:
  // the count read, 0 when the slot has no record.
  virtual size_t ReadSlotRecord(int32_t slot, uint32_t offset, void* out, size_t n) { return 0; }
  // Slot `slot` holds a saved game (until the save file's own directory
  // answers it: the slot has a record).
  virtual bool IsSaveSlotUsed(int32_t slot) {
    uint8_t b = 0;
    return ReadSlotRecord(slot, 0, &b, 1) == 1;
  }
  // The header's automatic-reading wait factor (0: no wait).
  virtual uint8_t AutoModeWait() const = 0;
  // The header's effect-speed percentage (0..100) and the scenario's switch.
  virtual uint8_t EffectSpeed() const = 0;
  virtual uint8_t ScenarioSwitch() const = 0;
  // The second branch's header bytes: its second scenario switch, and quick
  // save and quick load without a confirmation (non-zero). 0 where a save
  // file does not keep them.
  virtual uint8_t ScenarioSwitchB() const { return 0; }
  virtual uint8_t QuickWithoutConfirm() const { return 0; }
  // The header's skip kind (0 every message, 1 read messages only).
  virtual uint8_t SkipMode() const { return 0; }
  // The second branch's voice-option byte of speaker list i (0..254; bit 1:
  // the speaker's voice is played); 0 where a save file does not keep them.
  virtual uint8_t VoiceSwitch(uint32_t i) const { return 0; }
  // The header's option-item value `index` (0..719); -1 when not set.
  virtual int32_t OptionValue(int32_t index) const = 0;
  virtual void SetOptionValue(int32_t index, int32_t v) {}

  // The record offset of directory entry `entry`; 0 for none (also for an
  // entry outside the directory).
  virtual uint32_t EntryOffset(uint32_t entry) const = 0;
  // The file's length in bytes (0 when it is not open).
  virtual uint64_t Length() = 0;
  // Where a record of `size` bytes for `entry` is to be written: its own
  // place when the record fits there without reaching the next record,
  // else the file's end (also for an entry without a record).
  virtual uint64_t PlaceRecord(uint32_t entry, uint64_t size) = 0;
  // After the record of `size` bytes was written at `offset`: the file is
  // flushed, then the directory entry points there (both header blocks
  // written when it changed). False on any write error.
  virtual bool CommitRecord(uint32_t entry, uint64_t offset, uint64_t size) = 0;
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
  // The script has come to its end.
  virtual bool HasEnded() const { return false; }
  // Drains the pending button and Enter state.
  virtual void ClearInputState() {}
  // The next click wait first waits until all input is released.
  virtual void ArmWaitInput() {}
  // Stops the script with its stack-overflow message.
  virtual void StopOnStackOverflow() {}
  // The scenario has described option page n (0..4) of the settings sheet.
  virtual bool HasOptionPage(int32_t n) const { return false; }
  // The scenario's option pages with the variables and header values behind
  // them (null when the context has none).
  virtual OptionPageSet* OptionPages() { return nullptr; }
  // The popup menu's return point, remembered when the menu opens: the
  // current scenario and the pc, or the start of the instruction that is
  // still pending with the pc inside it.
  virtual void RememberPopupReturn() {}
  // The script's side of the popup menu's scenario items 0 and 1 (commands
  // 2005 and 2006): the remembered return point goes on the sub-scenario
  // stack and "PPMENU1" or "PPMENU2" runs.
  virtual void RunPopupEntry(int32_t item) {}

  // What the main window's keys and menu commands ask of the script (nothing
  // happens by default). The skip modes: the strict skip (the menu's message
  // skip), the skip while Ctrl is held, read-text skip (bit 1 of the flags).
  virtual bool IsSkipping(bool strict) const { return false; }
  virtual void SetSkipping(uint8_t on) {}
  virtual bool IsCtrlHeldSkip() const { return false; }
  virtual void SetCtrlHeldSkip(uint8_t on) {}
  virtual bool CanSkipMessage(bool strict) const { return false; }
  // Ends a running skip when a click cancels skips (the settings say so).
  virtual void CancelSkip() {}
  virtual uint8_t GetReadSkipFlags() const { return 0; }
  virtual void SetReadSkipFlags(uint8_t bits) {}
  virtual bool IsAutoMode() const { return false; }
  virtual void SetAutoMode(uint8_t on) {}
  // Ends a click wait, or makes the next one end at once.
  virtual void CancelWait() {}
  // The next resumption calls the scenario `name` (the script's own load and
  // save menus).
  virtual void SetPendingJump(std::string_view name) {}
  // Forgets a cancel request made by CancelWait.
  virtual void ClearCancelRequest() {}
  virtual void ResetStacks() {}
  // A scenario menu entry: the return point remembered when the popup menu
  // opened goes on the sub-scenario stack and the scenario `name` is loaded.
  // False, with nothing changed, when the scenario set has no such entry.
  virtual bool CallMenuScenario(std::string_view name) { return false; }
  // Loads `name` in place of the current scenario; false (the script
  // stopped, with the message the failure calls for) when it cannot be.
  virtual bool LoadScenario(std::string_view name) { return false; }
  // Empties the stacks, ends the sound waits and starts `name` afresh.
  virtual bool StartScenario(std::string_view name) { return false; }
  // The idle loop gives way once before the next instruction.
  virtual void SetYield(bool on) {}
};

class IPopupMenu {
 public:
  virtual ~IPopupMenu() = default;
  // Destroys the loaded menu (before the object goes).
  virtual void Destroy() = 0;
  // The scenario's two items (i 0 and 1, commands 2005 and 2006): the text
  // (CP932, at most 31 bytes kept), enabled (v 1) or greyed (v 0), and
  // where they are placed (mode 0..5). False for an item or v other than 0, 1.
  virtual bool SetItemText(int32_t i, std::string_view text) { return false; }
  virtual bool SetItemEnabled(int32_t i, int32_t v) { return false; }
  virtual void SetPlacement(uint8_t mode) {}
  // Shows the menu over the game with the engine's state at this moment;
  // the command taken arrives as a menu command of the main window.
  virtual void Show() {}
  // The skip items while the menu is shown: the message-skip item's text
  // by `skipping`, the read-text skip item's check mark by `read_skip`.
  virtual void UpdateSkipItems(bool skipping, bool read_skip) {}
};

// Called once when a confirmation screen has closed: the answer (1 yes,
// 0 no) and the opener's argument.
using ConfirmCallback = uint32_t (*)(int32_t answer, uintptr_t argument);

class IScreenManager : public IScreenIdle {
 public:
  // The main window's side, given before Init.
  virtual void ConnectHost(IScreenManagerHost* host) {}
  // Creates the screens; false when one cannot be made.
  virtual bool Init() = 0;
  // Screen 3 asks `text` (CP932, may be null) and hands the answer to `callback`.
  virtual bool OpenConfirm(const char* text, ConfirmCallback callback, uintptr_t argument) { return false; }
  // The options (0), save (1), load (2) and backlog (5) screens; false when
  // the screen cannot be opened.
  virtual bool OpenOptions() { return false; }
  virtual bool OpenSave() { return false; }
  virtual bool OpenLoad() { return false; }
  virtual bool OpenBacklog() { return false; }
  // The system menu of a program that has one (MASTOV's screen 4).
  virtual bool OpenSystemMenu() { return false; }
  virtual bool IsOpen(int32_t n) { return false; }
  // The input of the main window while a screen is open, for the top screen.
  virtual void OnLButtonDown(uint32_t flags, const plat::Point* point) {}
  virtual void OnLButtonUp(uint32_t flags, const plat::Point* point) {}
  virtual void OnRButtonDown(uint32_t flags, const plat::Point* point) {}
  virtual void OnRButtonUp(uint32_t flags, const plat::Point* point) {}
  virtual void OnMButtonDown(uint32_t flags, const plat::Point* point) {}
  virtual void OnMButtonUp(uint32_t flags, const plat::Point* point) {}
  virtual void OnMouseMove(uint32_t flags, const plat::Point* point) {}
  virtual void OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) {}
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  // Shows `area` of the grabbed screen copy in `window`; null: no update rectangle.
  virtual void PaintBackBuffer(plat::Window& window, const plat::Rect* area) = 0;
  // Every screen commits its settings into the script.
  virtual void CommitAll() = 0;
  // Held joystick buttons 0..7 as bits 4..11.
  virtual uint32_t JoystickButtons() = 0;
  // Screen n's variant value; string slot i of screen n.
  virtual void SetScreenVariant(int32_t n, int32_t value) = 0;
  virtual void SetScreenString(int32_t n, int32_t i, const std::string& text) = 0;
};

// Carries out the script's screen-image requests (the screenshot export).
class IScreenImageExport {
 public:
  virtual ~IScreenImageExport() = default;
  virtual void HandleRequest(const ScreenImageRequest& request) = 0;
  // Where the pictures come from, once the main window has made them.
  virtual void ConnectData(ILayerManager* layers, IImageArchive* images) {}
};

// The skinned popups (the text popups and the log window). In KOLVEN they are
// made without a window of their own.
class IPopupWindow {
 public:
  virtual ~IPopupWindow() = default;
  virtual bool HasWindow() const = 0;
  virtual plat::Rect ScreenRect() const = 0;
  virtual bool IsVisible() const = 0;
  // The value byte the script's system setting gives every text popup.
  virtual void SetValueByte(uint8_t value) = 0;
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

// The two property sheets of the menu commands, each run modally over the
// frozen game picture. The main window keeps the modal state around the run
// (right button, modal flag, Ctrl and Shift held) and acts on the result.
class ISystemSheets {
 public:
  virtual ~ISystemSheets() = default;
  // The settings sheet "プロパティ": the option pages whose model the script
  // lacks are removed, `page` is shown first. Answers the sheet's result.
  virtual int32_t RunSettingsSheet(int32_t page) = 0;
  // The save/load sheet "データ" with its save pages when `save` and its load
  // pages when `load`; `first` is the index of the first page shown among the
  // pages kept. Answers the sheet's result: 10 when a slot was loaded.
  virtual int32_t RunLoadSaveSheet(bool save, bool load, int32_t first) = 0;
  // The settings sheet while it runs (null otherwise).
  virtual ISettingsSheet* OpenSettingsSheet() { return nullptr; }
};

}  // namespace engine
