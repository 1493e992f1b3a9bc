// Sound devices the engine opens through the platform: MIDI output and the
// mixer's line controls (software gains inside the program; the system's own
// volume is never touched).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

class Clock;

class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // A short message packed as status | data1 << 8 | data2 << 16.
  virtual void ShortMessage(uint32_t message) = 0;
  // A system-exclusive message, 0xF0 first.
  virtual void LongMessage(const uint8_t* data, size_t size) = 0;
  // All notes off and controllers back at rest.
  virtual void Reset() = 0;
};

// Every message a MIDI output was sent, with the clock's time: what the
// headless runs record and --midi-out writes.
struct MidiEvent {
  uint32_t at = 0;
  std::vector<uint8_t> bytes;  // status first; a reset is recorded as no bytes
};

class MidiLog {
 public:
  void Add(uint32_t at, std::vector<uint8_t> bytes);
  std::vector<MidiEvent> Events() const;
  void Clear();
  // A format-0 Standard MIDI File of the events: 1000 ticks per quarter at
  // 1,000,000 us per quarter, so a tick is a millisecond, counted from the
  // first event. Messages that a file cannot hold as they are (resets,
  // single status bytes) are written as escaped bytes (0xF7).
  std::vector<uint8_t> ToSmf() const;
  bool WriteSmf(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mu_;
  std::vector<MidiEvent> events_;
};

// A MIDI output that records what it is sent into a log, and may pass it on
// to another output (the synthesizer) as well.
class RecordingMidiOut final : public MidiOut {
 public:
  RecordingMidiOut(Clock& clock, std::shared_ptr<MidiLog> log, std::unique_ptr<MidiOut> next = nullptr);
  void ShortMessage(uint32_t message) override;
  void LongMessage(const uint8_t* data, size_t size) override;
  void Reset() override;

 private:
  Clock& clock_;
  std::shared_ptr<MidiLog> log_;
  std::unique_ptr<MidiOut> next_;
};

// The number of data bytes after a status byte of a short message.
int MidiDataBytes(uint8_t status);
// A variable-length quantity as a Standard MIDI File stores it.
void PutMidiVarLen(std::vector<uint8_t>& out, uint32_t value);

// The mixer's source lines with a volume control each: wave output,
// synthesizer, compact disc, auxiliary, digital. Values live on the main
// thread; a change is handed to whatever applies the line (the mixer for the
// wave line, the synthesizer for its line) through on_change.
class SoftMixer {
 public:
  struct Line {
    bool has_control = true;
    uint32_t minimum = 0;
    uint32_t maximum = 65535;
    uint32_t value = 65535;
  };
  static constexpr int kLines = 5;
  static constexpr int kWaveLine = 0;
  static constexpr int kSynthLine = 1;
  static constexpr int kCdLine = 2;

  bool available = true;
  // Test switches: the control refuses to be read or set.
  bool refuse_reads = false;
  bool refuse_writes = false;
  std::array<Line, kLines> lines{};
  std::function<void(int line)> on_change;

  bool Read(int line, uint32_t& value) const;
  bool Set(int line, uint32_t value);
  // Gain 0..1 the program applies to a line's output.
  float Gain(int line) const {
    const Line& l = lines[static_cast<size_t>(line)];
    if (!available || !l.has_control || l.maximum <= l.minimum) return 1.0f;
    return static_cast<float>(l.value - l.minimum) / static_cast<float>(l.maximum - l.minimum);
  }
};

}  // namespace plat
