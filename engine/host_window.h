// What the shared engine code asks of the program's main window.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace plat::ui {
class Dialog;
class Menu;
}  // namespace plat::ui

namespace engine {

class IHostWindow {
 public:
  virtual ~IHostWindow() = default;
  // A modal message box with the program's title as caption (texts CP932).
  virtual int32_t ShowMessage(std::string_view text, uint32_t flags) = 0;
  virtual int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) = 0;
  // Repaints `area` of the screen at once (nothing for an empty rectangle).
  virtual void RepaintRect(const plat::Rect& area) = 0;
  // A message box or modal dialog of the engine is up.
  virtual bool IsModal() const = 0;
  // Runs an engine dialog or property sheet modally over the game picture
  // (the window counts as modal meanwhile; the script does not advance).
  // Its result; -1 when there is no window or the program is told to quit
  // (and where a host has no overlay).
  virtual int32_t RunModalDialog(plat::ui::Dialog&) { return -1; }
  // Shows a popup menu with its top left at `at` (client pixels); the
  // command taken (0: none), which also arrives as a menu command of the
  // main window when `post_command` is set.
  virtual int32_t TrackPopupMenu(plat::ui::Menu&, plat::Point, bool) { return 0; }
  // The window's closing byte is set: it is on its way out, and what would
  // only repaint it can be left undone.
  virtual bool IsClosing() const { return false; }
  // A transition's frame for `area` of the window, put straight onto it
  // past the repaint (0x00RRGGBB pixels of a 640-wide picture, `pitch` in
  // pixels). True when the window showed it itself, with what it keeps
  // above the game picture over it, in one present; false (the default):
  // the caller presents it.
  virtual bool PresentFrame(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) { return false; }
};

}  // namespace engine
