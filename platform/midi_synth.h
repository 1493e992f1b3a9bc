// The MIDI synthesizer: FluidSynth with the General MIDI soundfont of the
// timgm6mb-soundfont package, loaded once per process and rendered as a
// source of our own mixer (so the mixer's synthesizer line and the headless
// capture apply to it).
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "platform/audio_devices.h"

namespace plat {

class MidiSynth final : public AudioSource {
 public:
  // The synthesizer of the process, made on the first call; null when the
  // soundfont is not there. FluidSynth and the soundfont load on a thread
  // of their own when Preload is called or the first message comes (which
  // then waits for them).
  static MidiSynth* Get();
  // Starts loading, once.
  void Preload();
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
  // The output's last block found it at rest: silent a second with no
  // voice, not rendered until the next message (tests).
  bool IsResting() const { return resting_.load(std::memory_order_acquire); }
  void Detached(AudioDevice* device) override;

 private:
  MidiSynth() = default;
  bool Load(const std::string& font);
  // Waits for the soundfont; false when it could not be loaded.
  bool Ready();

  struct Fluid;
  std::unique_ptr<Fluid> fluid_;
  std::thread loader_;
  std::mutex load_mu_;
  std::condition_variable load_cv_;
  std::string font_;
  bool started_ = false;     // the loader was started
  bool loaded_ = false;      // the loader has finished
  std::atomic<bool> ok_{false};
  std::atomic<float> line_gain_{1.0f};
  std::mutex mu_;  // the attached device
  AudioDevice* device_ = nullptr;
  float rate_ = 0;
  std::vector<float> left_, right_;
  // Messages given so far; the output's thread keeps the count it last saw
  // and how many frames since then were silent with no voice sounding.
  std::atomic<uint32_t> messages_{0};
  uint32_t messages_seen_ = 0;
  uint32_t silent_frames_ = 0;
  std::atomic<bool> resting_{false};
  std::atomic<bool> may_rest_{false};  // the attached output plays in real time
};

}  // namespace plat
