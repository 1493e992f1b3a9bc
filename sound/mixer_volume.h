// The mixer's volume controls of a few source lines: 0 wave output,
// 1 synthesizer, 2 compact disc (line number 2 stands for 2, 3 auxiliary and
// 4 digital together). The value each control had when it was read is kept
// and put back while the program is inactive and when it closes. The lines
// are our platform's software gains: the system's volume is never touched.
// A later program's mixer derives, with the line records at hand.
#pragma once
#include <array>
#include <cstdint>

#include "engine/engine_objects.h"
#include "platform/audio_devices.h"

namespace engine {

class EngineContext;

class CMixerVolume : public IMixerVolume {
 public:
  // `ctx` gives the music master percentage and the clock (the current
  // context when null).
  explicit CMixerVolume(plat::SoftMixer& mixer, EngineContext* ctx = nullptr);
  ~CMixerVolume() override;

  bool HasLine(int32_t line) const override;
  // Saved value scaled to 0..255; 0 for a line without a usable control.
  uint8_t GetSavedVolume(int32_t line) const override;
  // Reads the control now, keeps it as the saved value and returns it scaled.
  uint8_t ReadVolume(int32_t line) override;
  bool SetVolume(int32_t line, uint8_t volume) override;
  bool RestoreLine(int32_t line, uint8_t all) override;
  bool SetSavedVolume(int32_t line, uint8_t volume) override;
  void SetMidiMute(uint8_t mute) override;
  // The line's value now, 0..255, the saved value left alone; line 2 asks
  // 2, 3 and 4 in turn and the first that answers counts. 0 when nothing
  // answers.
  uint8_t PeekVolume(int32_t line) override;
  void Close() override;

 protected:
  struct LineRecord {
    int32_t control = -1;
    uint32_t items = 1;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    int64_t saved = -1;
  };
  bool Usable(int32_t line) const;
  // Calls `f` for each usable line that `line` stands for, until it returns false.
  template <typename F>
  void ForEachLine(int32_t line, F f) const {
    if (line == 2) {
      for (int32_t l : {2, 3, 4})
        if (Usable(l) && !f(l)) return;
    } else if (Usable(line)) {
      f(line);
    }
  }
  uint8_t Scaled(int32_t line) const;
  // `value` of the line's control scaled to 0..255 (value x 255 / range; 0
  // for an empty range).
  uint8_t ScaleValue(int32_t line, uint64_t value) const;
  bool SetOne(int32_t line, uint32_t value);
  // Reads the first line `line` stands for that answers; -1 when none does.
  // With `keep`, the value read becomes that line's saved value.
  int32_t ReadFirst(int32_t line, bool keep, uint32_t* value);
  // The control settles before the caller goes on.
  void Settle();

  plat::SoftMixer* mixer_;
  EngineContext* ctx_;
  std::array<LineRecord, plat::SoftMixer::kLines> lines_{};
  uint8_t cd_mute_ = 0;
  uint8_t synth_mute_ = 0;
  uint8_t last_cd_ = 0;
  uint8_t last_synth_ = 0;
};

}  // namespace engine
