/*
 * Passes each question from the panels and message windows straight to the main window, so the
 * answer reflects its state at that moment. The window's flags are compared with 0 on the way out
 * and stored as 1 or 0 on the way in. A missing sound manager is allowed and counts as nothing
 * playing.
 */
#include "app/window_host.h"

#include "app/main_window_base.h"
#include "windows/cursor_set.h"

namespace engine {

bool MainWindowHost::IsButtonHeld(int32_t button) { return w_.IsButtonHeld(button); }

void MainWindowHost::SendCommand(uint32_t command) { w_.SendCommand(command); }

// Input activity is kept in the window's right-button field, the same one SetInputActive writes.
bool MainWindowHost::GetInputActive() { return w_.m_rightButtonActive != 0; }

void MainWindowHost::SetInputActive(bool active) { w_.m_rightButtonActive = active ? 1 : 0; }

bool MainWindowHost::IsSaveEnabled() { return w_.m_menuEnables[kMenuEnableSave] != 0; }

bool MainWindowHost::IsLoadEnabled() { return w_.m_menuEnables[kMenuEnableLoad] != 0; }

CCursorSet* MainWindowHost::Cursors() { return w_.cursors(); }

IImageArchive* MainWindowHost::Images() { return w_.imageArchive(); }

IMixerVolume* MainWindowHost::Mixer() { return w_.mixer(); }


bool MainWindowHost::IsSystemScreenOpen() { return w_.IsSystemScreenOpen(); }

void MainWindowHost::CancelMediaWait() { w_.CancelMediaWait(); }

void MainWindowHost::SetPopupMenuOpen(bool open) { w_.m_popupMenuOpen = open ? 1 : 0; }

bool MainWindowHost::IsKeyClick() { return w_.m_keyClick != 0; }

int32_t MainWindowHost::GetMessageWindowsState() { return w_.GetMessageWindowsState(); }

bool MainWindowHost::IsVoicePlaying() {
  ISoundManager* sm = w_.sound();
  // Only channel 32 counts as voice; sound on another channel does not make this true.
  return sm && sm->IsChannelPlaying(32);
}

bool MainWindowHost::IsWaitSoundPlaying() {
  ISoundManager* sm = w_.sound();
  return sm && sm->IsWaitSoundPlaying();
}

// Lets a caller tell silence from a missing sound manager, since the two queries above return
// false for both.
bool MainWindowHost::HasSoundManager() { return w_.sound() != nullptr; }

bool MainWindowHost::HoldsFullScreenCapture() { return w_.HoldsFullScreenCapture(); }

}  // namespace engine
