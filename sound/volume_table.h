// Volumes 0..255 as attenuations in hundredths of a decibel: 0 is silence
// (-10000), 255 full (0), each octave of the volume 10 dB, linear within.
#pragma once
#include <array>
#include <cstdint>

namespace engine {

// The 256 attenuations the sound manager and the movie player use.
const std::array<int32_t, 256>& VolumeAttenuations();

class CVolumeTable {
 public:
  CVolumeTable();
  int32_t Lookup(uint32_t v) const { return table_[v & 255]; }

 private:
  std::array<int32_t, 256> table_;
};

}  // namespace engine
