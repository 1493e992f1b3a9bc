// PELIM's main window: DORVA's (TRENK2's with DORVA's changes) made in
// the shared creation steps with PELIM's objects (KOLVEN's MIDI sequencer, the CD-audio
// player, PELIM's sound system, layer manager and interpreter), so that the
// CD handling of TRENK2's window runs again; the history view is the log
// window SORBE's step waits on; its own right press and left release keep
// a skip running through the popup menu (the keep-skip byte).
#pragma once
#include <cstdint>
#include <memory>

#include "games/dorva/app/main_window.h"
#include "platform/types.h"

namespace pelim {

class CEngineApp;
class CScriptContext;

class CMainWnd : public dorva::CMainWnd {
 public:
  CMainWnd(CEngineApp& app, std::unique_ptr<trenk2::Trenk2Factory> factory);
  ~CMainWnd() override;

  // SORBE's step waits while the history view is open.
  bool IsLogWindowOpen() override { return m_historyOpen != 0; }

  // Unless the history view takes it: with the window not held by a sheet,
  // the popups' drags end and menu 131 is shown at the point (the shake
  // standing still and the keep-skip byte set when a skip is in force, the
  // right-click-enabled byte cleared while it is up); then the scroll view
  // is told and the right button counts as held.
  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  // Unless the history view takes it: the message windows get the release,
  // the keep-skip and menu-open bytes are cleared; with a click area
  // selected, the key's stand-in release or the point in the 640 x 480
  // client area, a click-area wait ends with button 1, else the waiting
  // instruction goes on (not op 24's choice). Without a wait the click area
  // under the point becomes the selection. The left button counts as up.
  void OnLButtonUp(uint32_t flags, plat::Point point) override;

  // The keep-skip byte: set by a right press while a skip is in force, it
  // keeps the key routine's skip ending off until the next left release.
  uint8_t GetKeepSkipFlag() const { return m_keepSkip; }
  bool KeepsSkipRunning() const override { return m_keepSkip != 0; }
  // The full-screen capture byte: the key's stand-in release holds it, so
  // the message windows take that release wherever the point lies.
  bool HoldsFullScreenCapture() const override { return m_keyClick != 0; }

  // Around a companion program: TRENK2's three mixer lines (the CD's is
  // PELIM's again).
  void KeepMixerLevels(ProgramMixerLevels& levels) override { KeepSavedLevels(levels); }

  CScriptContext* pelimScript();
  engine::IItemPopup* itemPopup() { return m_itemPopup.get(); }

  uint8_t m_keepSkip = 0;

 protected:
  // DORVA's creation (TRENK2's steps with the name entry and the click
  // areas) with the CD player of the default device, tracks 2 to 17, and
  // the streamed music's archive file looked for once.
  bool MakeCdAudio() override { return MakeDefaultCdAudio(); }
  bool TestsMusicArchiveFile() const override { return true; }

 private:
  // The menu of the right press, the shake held and the bytes around it.
  void ShowKeepSkipMenu(plat::Point point);
  // Ends a frame drag of the item popup or a text popup.
  void EndPopupDrags();
};

}  // namespace pelim
