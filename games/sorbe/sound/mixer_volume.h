// SORBE's mixer lines: KOLVEN's records and constructor, with a setter that
// scales the synthesizer and CD lines by the music percentage, remembers
// nothing and knows no mute.
#pragma once
#include <cstdint>

#include "sound/mixer_volume.h"

namespace sorbe {

class CMixerVolume : public engine::CMixerVolume {
 public:
  explicit CMixerVolume(plat::SoftMixer& mixer, engine::EngineContext* ctx = nullptr);

  // Lines 1 and 2 at the music percentage of `level`, line 0 as given; line
  // 2 sets each of the CD, auxiliary and digital lines that has a control.
  // True when a line was set; the controls settle 20 ms before it returns,
  // whatever the answer.
  bool SetVolume(int32_t line, uint8_t level) override;
};

}  // namespace sorbe
