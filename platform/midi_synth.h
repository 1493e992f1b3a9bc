// The MIDI synthesizer: FluidSynth with the General MIDI soundfont of the
// timgm6mb-soundfont package, loaded once per process and rendered as a
// source of our own mixer (so the mixer's synthesizer line and the headless
// capture apply to it).
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/audio_devices.h"

namespace plat {

class MidiSynth final : public AudioSource {
 public:
  // The synthesizer of the process, made and its soundfont loaded on the
  // first call; null when FluidSynth or the soundfont is not there.
  static MidiSynth* Get();
  // The synthesizer when it has been made, else null (never loads).
  static MidiSynth* Existing();
  // Where the soundfont is, or an empty path.
  static std::string FontPath();
  // How many times a soundfont was loaded in this process.
  static int Loads();

  ~MidiSynth() override;
  // Renders into `device`'s mix from now on (null: nowhere).
  void Attach(AudioDevice* device);
  // The synthesizer line's gain, 0..1.
  void SetLineGain(float gain);
  // An output that plays on this synthesizer.
  std::unique_ptr<MidiOut> Open();

  void ShortMessage(uint32_t message);
  void LongMessage(const uint8_t* data, size_t size);
  void Reset();

  void MixInto(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) override;
  void Detached(AudioDevice* device) override;

 private:
  MidiSynth() = default;
  bool Load(const std::string& font);

  struct Fluid;
  std::unique_ptr<Fluid> fluid_;
  std::mutex mu_;  // the attached device
  AudioDevice* device_ = nullptr;
  float rate_ = 0;
  std::vector<float> left_, right_;
};

}  // namespace plat
