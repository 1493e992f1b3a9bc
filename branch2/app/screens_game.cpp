/*
 * Passes the load and save screens' requests to the main window's script context, fetched anew on
 * each call. A missing context, or one of another class, gives false or slot -1, so the screens
 * need no check of their own.
 */
#include "branch2/app/screens_game.h"

#include "branch2/app/main_window.h"
#include "branch2/script/script_context.h"

namespace branch2 {

CScriptContext* CMainWndScreensGame::Script() const { return dynamic_cast<CScriptContext*>(window_.script()); }

bool CMainWndScreensGame::IsSlotUsed(int32_t slot) {
  CScriptContext* s = Script();
  return s && s->IsSaveSlotUsed(slot);
}

int32_t CMainWndScreensGame::FindNewestSlot() {
  CScriptContext* s = Script();
  return s ? s->FindNewestSlot() : -1;
}

bool CMainWndScreensGame::ReadSlotTime(int32_t slot, plat::SystemTime& out) {
  CScriptContext* s = Script();
  return s && s->ReadSlotTime(slot, out);
}

bool CMainWndScreensGame::ReadSlotInfo(int32_t slot, uint8_t (&out)[engine::kSaveInfoBytes]) {
  CScriptContext* s = Script();
  return s && s->ReadSlotInfo(slot, out);
}

bool CMainWndScreensGame::LoadSlot(int32_t slot) {
  CScriptContext* s = Script();
  return s && s->LoadSlot(slot);
}

bool CMainWndScreensGame::SaveSlot(int32_t slot) {
  CScriptContext* s = Script();
  if (!s) return false;
  // Must precede SaveSlot, as in QuickSaveNow, so that the slot gets the current state.
  s->PrepareSaveState();
  return s->SaveSlot(slot, -1);
}

void CMainWndScreensGame::ReloadThumbnail(int32_t slot) { window_.ReloadThumbnail(slot); }

}  // namespace branch2
