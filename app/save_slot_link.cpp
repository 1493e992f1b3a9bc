/*
 * Answers slot, skip and wait questions by looking up the main window, then its script or save
 * file, and passing the question on. No lookup is kept between calls, so an object replaced in the
 * meantime is picked up by the next call. When an object on the way is missing, the queries fall
 * back to false or 0, or to -1 for the newest slot. Loading a slot does more than forward, as it
 * also clears the screen state that belonged to the moment before the load.
 */
#include "app/save_slot_link.h"

#include "app/main_window.h"
#include "engine/engine_context.h"
#include "graphics/frame_player.h"
#include "graphics/layer_manager.h"
#include "screens/slot_thumbnails.h"
#include "script/script_context.h"
#include "storage/save_file.h"

namespace engine {

MainWindowSaveSlots::MainWindowSaveSlots(EngineContext& ctx) : ctx_(ctx) {
  // The first instance keeps the place; a later one leaves the pointer alone.
  if (!ctx_.windows.game) ctx_.windows.game = this;
}

MainWindowSaveSlots::~MainWindowSaveSlots() {
  // Gives up only its own registration, so an instance that found the place taken does not unhook
  // the other.
  if (ctx_.windows.game == this) ctx_.windows.game = nullptr;
}

// The cast yields null both for an absent host and for a host of another class, so callers need a
// single check.
CMainWnd* MainWindowSaveSlots::Window() const { return dynamic_cast<CMainWnd*>(ctx_.host); }

ScriptCore* MainWindowSaveSlots::Script() const {
  CMainWnd* w = Window();
  return w ? dynamic_cast<ScriptCore*>(w->script()) : nullptr;
}

int32_t MainWindowSaveSlots::FindNewestSlot() {
  ScriptCore* s = Script();
  return s ? s->FindNewestSlot() : -1;
}

bool MainWindowSaveSlots::IsSaveSlotUsed(int32_t slot) {
  ScriptCore* s = Script();
  return s && s->IsSaveSlotUsed(slot);
}

bool MainWindowSaveSlots::SaveToSlot(int32_t slot) {
  ScriptCore* s = Script();
  return s && s->SaveToSlot(slot, -1);
}

bool MainWindowSaveSlots::LoadSlotAndResume(int32_t slot) {
  ScriptCore* s = Script();
  // A failed load returns before the message windows, choices and click wait below are touched.
  if (!s || !s->LoadFromSlot(slot)) return false;
  // Layers are optional here: without them the click wait is still finished and the load still
  // counts as done.
  if (CMainWnd* w = Window(); w && w->layers()) {
    w->layers()->CloseAllMessageWindows();
    w->layers()->EndAllChoices();
  }
  s->FinishClickWait();
  return true;
}

bool MainWindowSaveSlots::ReadSlotThumbnail(int32_t slot, CSurface& strip) {
  CMainWnd* w = Window();
  // The script's read runs before the row is taken from the save file. Without a script the row is
  // still asked for.
  if (ScriptCore* s = Script()) s->ReadSlotThumbnail(slot);
  return ReadThumbnailRow(w ? w->saveFile() : nullptr, SaveLayout::Of(ctx_.profile), slot, strip);
}

void MainWindowSaveSlots::CommitScreens() {
  if (CMainWnd* w = Window()) w->CommitScreens();
}

void MainWindowSaveSlots::CloseFramePlayer() {
  CMainWnd* w = Window();
  auto* layers = w ? dynamic_cast<CLayerManager*>(w->layers()) : nullptr;
  if (IFramePlayer* player = layers ? layers->frame_player() : nullptr) player->Close();
}

uint8_t MainWindowSaveSlots::SkipMode() {
  CMainWnd* w = Window();
  // Needs the concrete save file class, whereas EffectSpeed below manages with the interface; a
  // save file of another class therefore gives 0 here.
  auto* save = w ? dynamic_cast<CSaveFile*>(w->saveFile()) : nullptr;
  return save ? save->SkipMode() : 0;
}

int32_t MainWindowSaveSlots::EffectSpeed() {
  CMainWnd* w = Window();
  ISaveFile* save = w ? w->saveFile() : nullptr;
  return save ? save->EffectSpeed() : 0;
}

bool MainWindowSaveSlots::IsSkipping(bool strict) {
  ScriptCore* s = Script();
  return s && s->IsSkipping(strict);
}

uint8_t MainWindowSaveSlots::GetReadSkipFlags() {
  ScriptCore* s = Script();
  return s ? s->GetReadSkipFlags() : 0;
}

bool MainWindowSaveSlots::IsCtrlHeldSkip() {
  ScriptCore* s = Script();
  return s && s->m_ctrlHeldSkip;
}

bool MainWindowSaveSlots::IsShiftHeldSkip() {
  ScriptCore* s = Script();
  return s && s->m_shiftHeldSkip;
}

bool MainWindowSaveSlots::IsAutoMode() {
  ScriptCore* s = Script();
  return s && s->IsAutoMode();
}

int32_t MainWindowSaveSlots::GetWaitState() {
  ScriptCore* s = Script();
  return s ? s->GetWaitState() : 0;
}

bool MainWindowSaveSlots::ReadSlotTime(int32_t slot, SystemTime& out) {
  ScriptCore* s = Script();
  plat::SystemTime t;
  // On failure the caller's `out` keeps its old contents.
  if (!s || !s->ReadSlotTime(slot, t)) return false;
  // Filled by position, with the day of the week before the day, so this order must match the
  // fields of SystemTime.
  out = SystemTime{t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
  return true;
}

bool MainWindowSaveSlots::ReadSlotInfo(int32_t slot, uint8_t (&out)[kSaveInfoBytes]) {
  ScriptCore* s = Script();
  return s && s->ReadSlotInfo(slot, out);
}

}  // namespace engine
