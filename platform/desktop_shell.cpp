/*
 * Answers requests about the desktop from the object's own fields and writes them down as short
 * text lines, without calling a window system. Every method reports through Note, so the order of
 * the lines is the order of the calls. Results come from display_change_result, taskbar_present
 * and shell_bar_count, read at the moment of the call.
 */
#include "platform/desktop_shell.h"

namespace plat {

void DesktopShell::Note(const std::string& line) {
  if (tracing) trace.push_back(line);
}

int32_t DesktopShell::SwitchToMode(const DisplayMode& mode) {
  Note("display " + std::to_string(mode.width) + "x" + std::to_string(mode.height) + " -> " +
       std::to_string(display_change_result));
  return display_change_result;
}

int32_t DesktopShell::SwitchToRegistryMode() {
  Note("display desktop -> " + std::to_string(display_change_result));
  return display_change_result;
}

void DesktopShell::RememberOtherWindows() { Note("remember windows"); }
void DesktopShell::RestoreOtherWindows() { Note("restore windows"); }

bool DesktopShell::FindTaskbar() {
  Note(taskbar_present ? "find taskbar" : "find taskbar: none");
  return taskbar_present;
}

void DesktopShell::PlaceTaskbar(bool topmost) { Note(topmost ? "taskbar top" : "taskbar bottom"); }
void DesktopShell::ShowTaskbarWindow(bool show) { Note(show ? "taskbar show" : "taskbar hide"); }
void DesktopShell::NotifyTaskbarMoved() { Note("taskbar moved"); }

std::vector<uint32_t> DesktopShell::FindShellBars() {
  std::vector<uint32_t> bars;
  // Handles count up from 0x100, and PlaceShellBar subtracts the same base: with two bars the
  // second handle is 0x101 and is traced as bar 1.
  for (uint32_t i = 0; i < shell_bar_count; ++i) bars.push_back(0x100 + i);
  Note("find bars " + std::to_string(bars.size()));
  return bars;
}

void DesktopShell::PlaceShellBar(uint32_t handle, bool topmost) {
  Note("bar " + std::to_string(handle - 0x100) + (topmost ? " top" : " bottom"));
}

void DesktopShell::SetWorkArea(const Rect& a) {
  Note("work area " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()));
}

void DesktopShell::RestoreWorkArea() { Note("work area default"); }

}  // namespace plat
