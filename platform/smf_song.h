// A Standard MIDI File (format 0 and 1) read into memory and played on a
// millisecond clock: the reader holds every length to the bytes there are,
// and the event player sends each event whose tick has come to a sink. The
// engine's sequencer and the platform's sequencer device both play through
// it, each with its own tempo before a song's first tempo event. A division
// with bit 15 set is SMPTE time: its high byte the negative frames a second
// (-29 the 29.97 of drop-frame), its low byte the ticks a frame; such a song
// runs at that many ticks a second and its tempo events change nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

// Where a song's messages go.
class SmfSink {
 public:
  virtual ~SmfSink() = default;
  // A short message packed as status | data1 << 8 | data2 << 16.
  virtual void Short(uint32_t message) = 0;
  // A system-exclusive message, 0xF0 first.
  virtual void Long(const uint8_t* data, size_t size) = 0;
};

struct SmfTrack {
  bool active = false;
  int64_t next_tick = 0;
  uint8_t running = 0;
  std::vector<uint8_t> data;
  size_t pos = 0;
};

// The tempo before a song's first tempo event, in microseconds a quarter:
// the standard's 120 beats a minute (a sequencer device plays files as the
// standard reads them), and the engine's own sequencer's 60, which the
// games' songs were made against.
inline constexpr int32_t kSmfStandardTempo = 500000;
inline constexpr int32_t kEngineSequencerTempo = 1000000;

class SmfSong {
 public:
  explicit SmfSong(int32_t default_tempo) : default_tempo_(default_tempo), tempo_(default_tempo) {}

  // Reads up to `wanted` bytes into `out` and returns how many it gave.
  using Reader = std::function<uint32_t(uint8_t* out, uint32_t wanted)>;
  // Reads a file of `size` bytes: the header chunk, then as many tracks as
  // it names and the bytes hold (a track cut short keeps what is there).
  // False when the header is short or lies, or no track is there.
  bool Read(const Reader& read, uint32_t size);
  bool ReadMemory(const uint8_t* data, size_t size);

  // Back to the start, at the default tempo.
  void Rewind();
  // Sends every event that is due at the song's time; false once no track
  // has events left.
  bool PlayDue(SmfSink& sink);
  // How many steps of `step_ms` until PlayDue next has something to do,
  // counting the call at the song's time now as step 1 (an event due, or no
  // track left: the end): k when it comes after k - 1 steps, `most` when it
  // does not come before.
  uint64_t StepsUntilDue(uint32_t step_ms, uint64_t most) const;
  // The song's time moves on by `ms`.
  void Advance(uint32_t ms) { elapsed_ms_ += ms; time_ms_ += ms; }
  // Milliseconds since the start of play.
  uint64_t TimeMs() const { return time_ms_; }
  // The length up to the last track's end, from the tempo map (tempos of
  // zero are passed over, as in play).
  uint64_t LengthMs() const;

  int32_t format() const { return format_; }
  // The header's division as it stands (bit 15 set: SMPTE time).
  int32_t division() const { return division_; }
  bool smpte() const { return (division_ & 0x8000) != 0; }
  // The song's clock can move: ticks a quarter, or frames and ticks a
  // frame, other than 0.
  bool CanBeTimed() const;
  size_t track_count() const { return tracks_.size(); }
  bool empty() const { return tracks_.empty(); }

 private:
  static bool ReadVarLen(SmfTrack& t, uint32_t& value);
  // The ticks `ms` milliseconds hold at `tempo` (SMPTE time: at the
  // division's rate, whatever the tempo).
  uint64_t TicksIn(uint64_t ms, int32_t tempo) const;
  int64_t NowTick() const;
  // One event of `t` (to `sink`, or nowhere when null); the tempo it sets
  // (0 for none), which the caller applies.
  int32_t ProcessEvent(SmfTrack& t, SmfSink* sink);

  int32_t default_tempo_;
  int32_t format_ = 0;
  int32_t division_ = 0;
  int32_t tempo_;
  uint64_t elapsed_ms_ = 0;  // since the last tempo change
  uint64_t tick_base_ = 0;   // ticks up to the last tempo change
  uint64_t time_ms_ = 0;
  std::vector<SmfTrack> tracks_;
};

}  // namespace plat
