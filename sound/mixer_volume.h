// The mixer's volume controls of a few source lines: 0 wave output,
// 1 synthesizer, 2 compact disc (with 3 auxiliary and 4 digital). The values
// read at construction are put back when it closes. The lines are software
// gains inside the program; the system's own volume is never touched.
#pragma once
#include <array>
#include <cstdint>

#include "engine/engine_objects.h"
#include "platform/audio_devices.h"

namespace engine {

class CMixerVolume : public IMixerVolume {
 public:
  explicit CMixerVolume(plat::SoftMixer& mixer);
  ~CMixerVolume() override;

  bool HasLine(int32_t line) const override;
  // Saved value scaled to 0..255; 0 for a line without a usable control.
  uint8_t GetSavedVolume(int32_t line) const;
  uint8_t ReadVolume(int32_t line) override;
  // Line 0 is left as it is (true); the others get volume x music master % / 100.
  bool SetVolume(int32_t line, uint8_t volume) override;
  bool RestoreLine(int32_t line, uint8_t all) override;
  void Close() override;

 private:
  struct LineRecord {
    int32_t control = -1;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    int64_t saved = -1;
  };
  bool Usable(int32_t line) const;
  // The usable lines a request names (2 stands for 2, 3 and 4).
  template <typename F>
  bool ForLines(int32_t line, F f);

  plat::SoftMixer* mixer_;
  std::array<LineRecord, plat::SoftMixer::kLines> lines_{};
};

}  // namespace engine
