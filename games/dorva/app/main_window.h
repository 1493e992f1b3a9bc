// DORVA's main window: TRENK2's without the CD-audio player and without a
// system save file (the save container is opened by each of its readers
// and writers), with its own right button (the popup menu, never the
// windows' hiding), the keyboard's menu at (320, 200), the auto-mode
// command's cursor and check, the load and save commands on the
// container's pages, and the close box that asks nothing.
#pragma once
#include <cstdint>
#include <memory>

#include "games/trenk2/app/main_window.h"
#include "platform/types.h"

namespace engine {
class CPopupMenu;
}
namespace sorbe {
class CVNQPSData;
}

namespace dorva {

class CEngineApp;
class CNameEntryRunner;
class CScriptContext;

class CMainWnd : public trenk2::CMainWnd {
 public:
  // Where the popup menu opened from the keyboard is tracked.
  static constexpr plat::Point kKeyboardMenuAt{320, 200};
  // The wait cursor's shapes with auto mode on and off.
  static constexpr int32_t kAutoCursor = 4, kPlainCursor = 3;

  CMainWnd(CEngineApp& app, std::unique_ptr<trenk2::Trenk2Factory> factory);
  ~CMainWnd() override;

  // The close box: the window goes at once, nothing asked.
  void OnClose() override;

  // Unless the history view takes it: with right-click menus allowed and
  // no menu open, the popup menu at the point (display group 3 hidden
  // around it). A message window under the point changes nothing.
  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  // Menu 131 prepared (its auto-mode check by the mode) and tracked at
  // `point` with display group 3 hidden around it.
  void ShowMenuAt(plat::Point point);
  // Where the menu was last tracked (tests).
  plat::Point m_lastMenuAt{-1, -1};
  // Tab opens the popup menu at (320, 200); the other keys are TRENK2's.
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  // The auto-mode command (cursor and check), the load and save commands
  // (a queued "LOADSYS" or "SAVESYS" leaves the script's wait as it is),
  // then TRENK2's.
  void OnCommand(uint32_t command) override;

  // Around a companion program (op 9): DORVA's mixer lines 0 and 1 kept
  // and given back (the line of TRENK2's CD is not DORVA's).
  static constexpr int32_t kProgramMixerLines = 2;
  void KeepMixerLevels(ProgramMixerLevels& levels) override { KeepSavedLevels(levels, kProgramMixerLines); }

  // TRENK2's sheet with three load and three save pages of ten slots over
  // the save container, its six pages as they stand; null without a
  // context over a container. Op 229's sheet needs no file made first:
  // DORVA keeps no system save file.
  std::unique_ptr<sorbe::CVNQPSData> MakeSaveLoadSheet() override;

  CScriptContext* dorvaScript();

 protected:
  // A left release over the screen at a click-area wait ends it with
  // button 1 (TRENK2's reports 2); the keys are TRENK2's.
  InputForm KeyRouting() const override {
    InputForm form = trenk2::CMainWnd::KeyRouting();
    form.area_release_button = 1;
    return form;
  }
  // TRENK2's creation in its order, with its warnings and fatal steps,
  // without the CD player and the system save file; after TRENK2's popups,
  // the name entry and the click areas made before the script is connected.
  bool MakeCdAudio() override;
  bool OpenSaveFile() override;
  void MakeProgramObjects() override;
  // DORVA's click areas over the platform's input (linked by ConnectScript).
  void MakeClickAreas();
  // Menu 131 loaded and prepared as it is to be tracked (its items' states,
  // the auto-mode check by the mode, the script's return remembered); null
  // when it cannot be shown.
  engine::CPopupMenu* PrepareMenu();
 private:
  // The runner of op 176's dialog, which the script context holds.
  std::unique_ptr<CNameEntryRunner> m_nameEntry;
};

}  // namespace dorva
