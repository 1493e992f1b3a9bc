// What the script and the text popups ask of the ".GAD" sprite animations
// (SORBE's layer manager answers): the typing's three text codes (play,
// stop without keep, resume) and the script's commands. Slot and definition
// numbers are 0 to 15; any other number makes the operation do nothing.
#pragma once
#include <cstdint>
#include <string_view>

namespace sorbe {

class ISpriteAnimations {
 public:
  virtual ~ISpriteAnimations() = default;

  // Slots first..last: from their start frame (Play), from where they stand
  // (Resume; a slot on its last frame starts at 0), stopped on the start
  // frame (keep 0) or where they stand (keep 1). Nothing while definitions
  // are open or when first > last.
  virtual void Play(int32_t first, int32_t last) = 0;
  virtual void Resume(int32_t first, int32_t last) = 0;
  virtual void Stop(int32_t keep, int32_t first, int32_t last) = 0;

  // The script's commands.
  // The ".GAD" file `name` (any extension replaced) into layer AND 127,
  // its definitions open; true when the layer got its sheet.
  virtual bool LoadAnimationLayer(int32_t layer, std::string_view name) = 0;
  // Definition `definition` into running slot `slot` while definitions are open.
  virtual bool Assign(int32_t slot, int32_t definition, int32_t start_frame, int32_t variable) = 0;
  virtual void CloseDefinitions() = 0;
  // Flag 0 or 1 (others do nothing).
  virtual void SetLoop(int32_t slot, int32_t flag) = 0;
  // A new destination; nothing is redrawn.
  virtual void Move(int32_t slot, int32_t x, int32_t y) = 0;
  // The slots on layer AND 127 reset, then its sheet deleted.
  virtual void FreeAnimationLayer(int32_t layer) = 0;
};

}  // namespace sorbe
