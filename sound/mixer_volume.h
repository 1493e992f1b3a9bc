// The mixer's volume controls of a few source lines: 0 wave output,
// 1 synthesizer, 2 compact disc (with 3 auxiliary and 4 digital). The values
// read at construction are put back when it closes.
#pragma once
#include <array>
#include <cstdint>

#include "platform/audio_devices.h"

namespace engine {

class CMixerVolume {
 public:
  explicit CMixerVolume(plat::SoftMixer& mixer);
  virtual ~CMixerVolume();

  bool HasLine(int32_t line) const;
  // Saved value scaled to 0..255; 0 for a line without a usable control.
  uint8_t GetSavedVolume(int32_t line) const;
  void Close();

 private:
  struct LineRecord {
    int32_t control = -1;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    int64_t saved = -1;
  };
  bool Usable(int32_t line) const;

  plat::SoftMixer* mixer_;
  std::array<LineRecord, plat::SoftMixer::kLines> lines_{};
};

}  // namespace engine
