// The load and save screens' game side over the main window's script
// context and save file, looked up at each call (either may be missing).
#pragma once
#include "branch2/screens/screens_game.h"

namespace branch2 {

class CMainWnd;
class CScriptContext;

class CMainWndScreensGame final : public IScreensGame {
 public:
  explicit CMainWndScreensGame(CMainWnd& window) : window_(window) {}
  bool IsSlotUsed(int32_t slot) override;
  int32_t FindNewestSlot() override;
  bool ReadSlotTime(int32_t slot, plat::SystemTime& out) override;
  bool ReadSlotInfo(int32_t slot, uint8_t (&out)[engine::kSaveInfoBytes]) override;
  // The script's load with the message window closed and the click wait ended.
  bool LoadSlot(int32_t slot) override;
  // The sound state prepared, then the slot written as the quick save does.
  bool SaveSlot(int32_t slot) override;
  void ReloadThumbnail(int32_t slot) override;

 private:
  CScriptContext* Script() const;
  CMainWnd& window_;
};

}  // namespace branch2
