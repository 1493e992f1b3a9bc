// Sound devices the engine opens through the platform: MIDI output and the
// mixer's line controls (software gains inside the program; the system's own
// volume is never touched).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // A short message packed as status | data1 << 8 | data2 << 16.
  virtual void ShortMessage(uint32_t message) = 0;
  virtual void Reset() = 0;
};

// A MIDI output that only records what it is sent (headless runs and tests).
class RecordingMidiOut final : public MidiOut {
 public:
  void ShortMessage(uint32_t message) override {
    std::lock_guard<std::mutex> lock(mu);
    messages.push_back(message);
  }
  void Reset() override {
    std::lock_guard<std::mutex> lock(mu);
    ++resets;
  }
  std::mutex mu;
  std::vector<uint32_t> messages;
  int resets = 0;
};

// The mixer's source lines with a volume control each: wave output,
// synthesizer, compact disc, auxiliary, digital.
class SoftMixer {
 public:
  struct Line {
    bool has_control = true;
    uint32_t minimum = 0;
    uint32_t maximum = 65535;
    uint32_t value = 65535;
  };
  static constexpr int kLines = 5;

  bool available = true;
  std::array<Line, kLines> lines{};

  // Gain 0..1 the program applies to a line's output.
  float Gain(int line) const {
    const Line& l = lines[static_cast<size_t>(line)];
    if (!available || !l.has_control || l.maximum <= l.minimum) return 1.0f;
    return static_cast<float>(l.value - l.minimum) / static_cast<float>(l.maximum - l.minimum);
  }
};

}  // namespace plat
