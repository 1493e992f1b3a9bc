// The main window's side of the load and save screens and of the panels'
// save-slot reads: the script context and its save file as the screens ask
// for them, looked up on the main window at each call (any object may be
// missing).
#pragma once
#include <cstdint>

#include "engine/save_slot_service.h"
#include "engine/window_services.h"

namespace engine {

class CMainWnd;
class EngineContext;
class ScriptCore;

class MainWindowSaveSlots final : public ISaveSlotService, public IPanelGame {
 public:
  // Puts itself into the engine context as the panels' game side while
  // none is there.
  explicit MainWindowSaveSlots(EngineContext& ctx);
  ~MainWindowSaveSlots() override;
  MainWindowSaveSlots(const MainWindowSaveSlots&) = delete;
  MainWindowSaveSlots& operator=(const MainWindowSaveSlots&) = delete;

  // ISaveSlotService
  int32_t FindNewestSlot() override;
  bool IsSaveSlotUsed(int32_t slot) override;
  bool SaveToSlot(int32_t slot) override;
  bool LoadSlotAndResume(int32_t slot) override;
  bool ReadSlotThumbnail(int32_t slot, CSurface& strip) override;
  void CommitScreens() override;
  void CloseFramePlayer() override;

  // IPanelGame
  uint8_t SkipMode() override;
  int32_t EffectSpeed() override;
  bool IsSkipping(bool strict) override;
  uint8_t GetReadSkipFlags() override;
  bool IsCtrlHeldSkip() override;
  bool IsShiftHeldSkip() override;
  bool IsAutoMode() override;
  int32_t GetWaitState() override;
  bool ReadSlotTime(int32_t slot, SystemTime& out) override;
  bool ReadSlotInfo(int32_t slot, uint8_t (&out)[kSaveInfoBytes]) override;

 private:
  CMainWnd* Window() const;
  ScriptCore* Script() const;

  EngineContext& ctx_;
};

}  // namespace engine
