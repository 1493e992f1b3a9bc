// What MASTOV's load and save screens ask of the game: the slots' use, times
// and information blocks, the newest manual save, the load and the save of
// a slot and the strip's row read again after a save. The main window gives
// it over its script context and save file; tests give a fake.
#pragma once
#include <cstdint>

#include "engine/window_services.h"
#include "platform/local_time.h"

namespace branch2 {

class IScreensGame {
 public:
  virtual ~IScreensGame() = default;
  virtual bool IsSlotUsed(int32_t slot) = 0;
  // The manual slot (0-49) saved last, -1 when none.
  virtual int32_t FindNewestSlot() = 0;
  // The slot's save time; false without a record.
  virtual bool ReadSlotTime(int32_t slot, plat::SystemTime& out) = 0;
  // The slot's information block (slot -1: the current game's); false
  // without a record.
  virtual bool ReadSlotInfo(int32_t slot, uint8_t (&out)[engine::kSaveInfoBytes]) = 0;
  // The slot loaded and the script going on from "LOAD"; false (after the
  // save file's message, nothing applied) when it could not be.
  virtual bool LoadSlot(int32_t slot) = 0;
  // The current game saved into the slot with the shown screen as its
  // thumbnail; false after "セーブに失敗しました。" when it could not be written.
  virtual bool SaveSlot(int32_t slot) = 0;
  // The slot's thumbnail read again into its row of the strip.
  virtual void ReloadThumbnail(int32_t slot) = 0;
};

}  // namespace branch2
