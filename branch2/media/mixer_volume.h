// MASTOV's mixer lines: KOLVEN's with the second branch's forms of the
// operations that differ. The wave line (0) is the program's own to set and
// is never put back; the line that matters is the CD line (2 with its
// companions 3 and 4), which the CD player fades and the window sets to the
// music volume when it becomes active again.
#pragma once
#include <cstdint>

#include "sound/mixer_volume.h"

namespace branch2 {

class CMixerVolume : public engine::CMixerVolume {
 public:
  explicit CMixerVolume(plat::SoftMixer& mixer, engine::EngineContext* ctx = nullptr);
  ~CMixerVolume() override;

  // Lines 1 to 4 get their saved values back; line 0 stays as it is.
  void Close() override;
  // Line 0: 1 at once. Otherwise as PeekVolume, and the value read becomes
  // the saved one (a read that fails leaves none).
  uint8_t ReadVolume(int32_t line) override;
  // Line 0: true at once; the others as KOLVEN's.
  bool RestoreLine(int32_t line, uint8_t all) override;
  bool SetSavedVolume(int32_t line, uint8_t volume) override;
  // A change of the mute sets the CD line again to its last volume (0 while muted).
  void SetCdMute(uint8_t mute) override;
};

}  // namespace branch2
