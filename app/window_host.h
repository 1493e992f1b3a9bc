// The main window's side of the windows it holds: what the panels and the
// message windows ask of it (its buttons and enables, its cursor set, image
// archive and mixer; its system screens, mouse capture and the click that
// cuts a media wait short). The main window puts it into the engine context
// while it exists.
#pragma once
#include <cstdint>

#include "engine/message_window_host.h"
#include "engine/window_services.h"

namespace engine {

class CMainWndBase;

class MainWindowHost final : public IPanelHost, public IMessageWindowHost {
 public:
  explicit MainWindowHost(CMainWndBase& window) : w_(window) {}

  // IPanelHost.
  bool IsButtonHeld(int32_t button) override;
  bool GetInputActive() override;
  void SetInputActive(bool active) override;
  bool IsSaveEnabled() override;
  bool IsLoadEnabled() override;
  void SendCommand(uint32_t command) override;
  CCursorSet* Cursors() override;
  IImageArchive* Images() override;
  IMixerVolume* Mixer() override;

  // IMessageWindowHost.
  bool IsSystemScreenOpen() override;
  void CancelMediaWait() override;
  void SetPopupMenuOpen(bool open) override;
  void SetMouseCapture(bool capture) override { captured_ = capture; }
  bool IsKeyClick() override;
  int32_t GetMessageWindowsState() override;
  bool IsVoicePlaying() override;
  bool IsWaitSoundPlaying() override;
  bool HasSoundManager() override;
  bool HoldsFullScreenCapture() override;

  bool captured() const { return captured_; }

 private:
  CMainWndBase& w_;
  bool captured_ = false;
};

}  // namespace engine
