// What the script asks of the program's main window: the input bytes the
// click waits poll, the enables its commands switch, the system screens and
// the MIDI fade that hold the script back, companion programs and the
// desktop's opener, the archive sets the window owns and the screen-image
// requests it carries out. Tests give the script a recording stand-in.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app_state.h"
#include "engine/data_sets.h"

namespace engine {

// A screen-image request of the script (the screenshot export carries it
// out). The main window keeps a copy of each, so two requests made before
// the first is handled stay two.
struct ScreenImageRequest {
  uint32_t value = 0;
  char name[260] = {};     // file-name prefix
  uint32_t digits = 0;     // digits of the number
  uint8_t hex = 0;         // 1: the number is hexadecimal
  char overlay[260] = {};  // second name
  char mask[260] = {};     // third name
};

// The popup menu's enable bytes the script switches.
enum MenuEnable : int32_t {
  kMenuEnableLoad = 4,
  kMenuEnableSave = 5,
};

class IScriptHost {
 public:
  virtual ~IScriptHost() = default;

  // --- Input as the main window saw it ------------------------------------
  // Its button-down byte (the left button).
  virtual bool IsButtonDown() const = 0;
  // Its key-down byte (Enter).
  virtual bool IsKeyDown() const = 0;
  // Held joystick buttons 0..7 as bits 4..11.
  virtual uint32_t JoystickButtons() = 0;
  // Clears the button-down and key-down bytes.
  virtual void ClearInputBytes() = 0;
  // A left click or an Enter press that went down and up again since the
  // bytes were last cleared (so quick that a poll may never have seen the
  // byte set); taking it clears it.
  virtual bool TakeQuickPress() { return false; }

  // --- What holds the script back ------------------------------------------
  // 0 no message window open, 1 one open and shown, 2 open but hidden.
  virtual int32_t GetMessageWindowsState() = 0;
  virtual bool IsSystemScreenOpen() = 0;
  // Every screen commits its settings into the script.
  virtual void CommitScreens() = 0;
  virtual bool IsMidiFading() = 0;
  // The player's log window is open (a program whose script waits while it is).
  virtual bool IsLogWindowOpen() { return false; }
  // The window's script-blocking byte is set (a program whose step holds on it).
  virtual bool IsScriptBlocked() { return false; }
  // A MIDI output is open.
  virtual bool IsMidiDeviceOpen() = 0;
  // Some text window skips (its skip byte set, or the skip key held down):
  // what VANTIS's wait for the voice asks.
  virtual bool IsAnyTextWindowSkipping() { return false; }

  // --- Switches ----------------------------------------------------------------
  virtual void SetRightButtonActive(bool on) = 0;
  virtual bool IsRightButtonActive() const = 0;
  // The script's second right-click switch: the backlog may be opened by the
  // wheel, Page Up, Home and the menu.
  virtual void SetBacklogAllowed(bool on) = 0;
  virtual bool IsBacklogAllowed() const = 0;
  virtual void SetMenuEnable(MenuEnable item, bool on) = 0;

  // Brings the window forward and hides (mode 2) or shows the message windows.
  virtual void Reactivate(int32_t mode) = 0;
  // The value byte of every text popup.
  virtual void SetTextPopupValue(uint8_t value) = 0;
  // The system screens: screen n's variant value, string slot i of screen n.
  virtual void SetScreenVariant(int32_t n, int32_t value) = 0;
  virtual void SetScreenString(int32_t n, int32_t i, const std::string& text) = 0;

  // --- Other programs ---------------------------------------------------------
  // Runs the companion program `program` (a file of the game folder) with
  // `args` and waits for it while the window keeps answering; the window
  // steps aside meanwhile and comes back afterwards. Its exit code, or -1
  // when it could not be started.
  virtual int32_t RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
  // Hands an address or a file path (UTF-8) to the desktop's opener, then
  // makes the main window the active window again.
  virtual void OpenWithDesktop(const std::string& target) = 0;
  // The number the desktop knows the window by (0 when none).
  virtual uint32_t NativeWindowId() = 0;
  // Opens the program's own options sheet (modal); false when the program
  // has none and the options screen opens instead.
  virtual bool OpenOptionsSheet() { return false; }

  // The program's save/load sheet in `mode` (its pages by the mode); the
  // sheet's result, -1 when the program has none.
  virtual int32_t ShowSaveLoadSheet(int32_t mode) { return -1; }

  // --- Objects of the main window --------------------------------------------
  // Opens the archive set of `kind` (not the scenarios) anew over the base
  // name `base` in that kind's data folder; false when it then holds no
  // archive (the window keeps the empty set).
  virtual bool ReopenArchiveSet(ArchiveKind kind, std::string_view base) = 0;
  // Puts the window at the top of the window order without moving, sizing
  // or activating it.
  virtual void BringToTop() = 0;
  // Shuts the sound manager down and drops it for a movie, and makes sure
  // nothing keeps its address (a program whose movie takes the sound
  // device; nothing by default).
  virtual void DropSoundManager() {}
  // Queues a copy of the request for the screenshot export.
  virtual void RequestScreenImage(const ScreenImageRequest& request) = 0;

  // --- The transitions that change the music at the same time -------------
  // One pass of the window's slow tick (sound fades, channel ends, message
  // windows), run between the steps of such a transition so the music's
  // fade goes on while the picture changes.
  virtual void RunSlowTick(uint32_t now) {}
  // The quit has been confirmed.
  virtual bool IsQuitting() { return false; }
  // The colour fade with music: the right button is kept aside and off
  // while it runs; the fade's running byte; and, once the fade is done, the
  // window's slow tick stops the music and then ends the command's wait and
  // gives the right button back.
  virtual void HoldRightButton() {}
  virtual void SetColorFadeRunning(bool running) {}
  virtual void SetMusicStopPending() {}
  // --- Sound files ---------------------------------------------------------------
  // The effect, voice and music sets with the entry `name` open (a ".WAV"
  // name is looked up as ".OGG"), or null; without `quiet` a missing entry
  // is reported by the set. The caller closes the entry (CloseFile).
  virtual IDataSet* FindSeFile(std::string_view name, bool quiet) { return nullptr; }
  virtual IDataSet* FindVoiceFile(std::string_view name, bool quiet) { return nullptr; }
  virtual IDataSet* FindBgmFile(std::string_view name, bool quiet) { return nullptr; }
  // The archive set of `kind` (null when there is none).
  virtual IDataSet* ArchiveSetOf(ArchiveKind kind) { return nullptr; }
};

}  // namespace engine
