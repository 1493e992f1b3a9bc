// The headless sound output: mixes into memory as the virtual clock moves,
// frames(t) = t * rate / 1000 with no drift, so the same run gives the same
// samples. What it mixed can be kept (tests read it, --audio-out writes it).
#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"
#include "platform/clock.h"

namespace plat {

class HeadlessAudio final : public AudioDevice {
 public:
  explicit HeadlessAudio(VirtualClock& clock);
  ~HeadlessAudio() override;

  // Keeps what is mixed from now on (off by default: mixed and dropped).
  void SetCapture(bool on);
  // The samples kept so far (interleaved, CaptureChannels() per frame).
  std::vector<int16_t> Capture();
  uint32_t CaptureRate() const { return OutputRate(); }
  uint16_t CaptureChannels() const { return OutputChannels(); }
  // Frames mixed since the output format was last set.
  uint64_t FramesMixed();
  // Writes the capture as a 16-bit PCM WAV file at the output format. When
  // the format changed during the run, what came before was converted.
  bool WriteWav(const std::filesystem::path& path);

  // Mixes up to the time `now` (the clock calls this).
  void CatchUp(uint32_t now);
  void CatchUpLocked(uint32_t now, std::unique_lock<std::mutex>& l);
  // Mixes `frames` more frames at once, whatever the clock says.
  void MixFrames(size_t frames);
  bool PlaysInRealTime() const override { return false; }

 protected:
  void OnOutputFormat(uint32_t rate, uint16_t channels) override;

 private:
  void MixLocked(uint64_t frames, std::unique_lock<std::mutex>& lock);

  VirtualClock& clock_;
  uint64_t observer_ = 0;
  std::mutex mu_;
  bool capture_on_ = false;
  std::vector<int16_t> capture_;
  uint32_t capture_rate_;
  uint16_t capture_channels_;
  uint32_t last_now_;
  uint64_t elapsed_ms_ = 0;  // since the output format was set
  uint64_t frames_ = 0;      // mixed since then
  std::vector<int16_t> scratch_;
};

// Writes interleaved 16-bit samples as a PCM WAV file.
bool WriteWav16(const std::filesystem::path& path, const std::vector<int16_t>& samples, uint32_t rate,
                uint16_t channels);

}  // namespace plat
