// What the load and save screens ask of the game: which slots are used and
// which was saved last, the one slot writer the script's save command uses,
// the load that resumes the game from a slot, the one-row reload of the
// thumbnail strip after a save, the screens' commit and the reset of the
// frame-animation player before a load. A program's main window provides it.
#pragma once
#include <cstdint>

namespace engine {

class CSurface;

class ISaveSlotService {
 public:
  virtual ~ISaveSlotService() = default;
  // The used slot saved last, -1 when none (the lowest slot of equal times).
  virtual int32_t FindNewestSlot() = 0;
  virtual bool IsSaveSlotUsed(int32_t slot) = 0;
  // Writes the slot exactly as the script's save command does (time, the
  // thumbnail of the visible layer, save information, flags, variables).
  // False, after the save file's message, when it could not be written.
  virtual bool SaveToSlot(int32_t slot) = 0;
  // Loads the slot and lets the script go on from "LOAD": the message
  // windows close and the pending click wait is finished. False, after the
  // save file's message, when the slot could not be loaded (nothing of it
  // is applied then).
  virtual bool LoadSlotAndResume(int32_t slot) = 0;
  // Reads the slot's thumbnail from the save file again into its row of
  // the strip (slot n at y = 72 n); black when the slot is unused.
  virtual bool ReadSlotThumbnail(int32_t slot, CSurface& strip) = 0;
  // Every system screen commits its settings into the loaded game.
  virtual void CommitScreens() = 0;
  // The layer manager's frame-animation player stops and is reset.
  virtual void CloseFramePlayer() = 0;
};

}  // namespace engine
