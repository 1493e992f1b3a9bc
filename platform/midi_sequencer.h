// The MIDI sequencer device of our platform: one Standard MIDI File held in
// memory at a time, read as the standard reads it (120 beats a minute before
// its first tempo event, SMPTE divisions as ticks a second) and played on a
// periodic timer of the platform's clock (the virtual clock fires it in
// headless runs) through the platform's MIDI output. Typed operations as the compact-disc drive has: open (with a device
// id), the time format (milliseconds, or minutes-seconds-frames at the
// drive's 75 frames a second, packed m | s << 8 | f << 16), the song's length
// from its tempo map, seek to the start, play with a notice posted to the
// main window, stop, pause, the position. The notice carries the play's code
// in wparam (kCdNotifySuccessful only when the end was reached; a play that a
// stop, a pause or another play cut off gets another code) and the device id
// in lparam.
//
// The timer's ticks and the main thread's operations share the song under
// one lock; stopping waits for a tick that runs, so nothing is sent after a
// stop returns. The timer lets the periods between the song's events pass
// (Clock::StartSkippingTimer) and the song's clock counts them all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/cd_audio.h"
#include "platform/smf_song.h"

namespace plat {

class MidiOut;
class PeriodicTimer;
class Platform;

// The sequencer's timer period.
constexpr uint32_t kSequencerTickMs = 2;

class MidiSequencerDevice {
 public:
  // `notify_code` is the private message a play's notice is posted as.
  MidiSequencerDevice(Platform& platform, uint32_t notify_code);
  ~MidiSequencerDevice();
  MidiSequencerDevice(const MidiSequencerDevice&) = delete;
  MidiSequencerDevice& operator=(const MidiSequencerDevice&) = delete;

  // Whether the platform gives a MIDI output to play on.
  bool CanPlay() const;
  // Opens the song `data` (`size` bytes, copied): a new device id (one no
  // other device holds, NewMciDeviceId), or 0 when there is no MIDI output or the bytes are no song that
  // can be timed. A song already open is closed first.
  uint32_t Open(const uint8_t* data, size_t size);
  // Stops a play and forgets the song.
  bool Close(uint32_t id);
  // kMilliseconds or kMsf; false for another format.
  bool SetTimeFormat(uint32_t id, CdTimeFormat format);
  bool Length(uint32_t id, uint32_t* value) const;
  bool SeekToStart(uint32_t id);
  // Plays from the position (a play in progress is replaced); with
  // `notify` the play's end or interruption is posted.
  bool Play(uint32_t id, bool notify);
  // Both keep the position.
  bool Stop(uint32_t id);
  bool Pause(uint32_t id);
  bool Position(uint32_t id, uint32_t* value) const;
  bool IsPlaying() const;

 private:
  class Sink;
  bool IsOpenLocked(uint32_t id) const { return id != 0 && id == id_; }
  uint32_t InFormatLocked(uint64_t ms) const;
  // Ends the play: the timer handed back to be killed outside the lock, the
  // notice to post (0 none) in `code`.
  std::unique_ptr<PeriodicTimer> EndPlayLocked(uint32_t notice, uint32_t* code);
  void SilenceLocked();
  // Ends a play of the open song `id`, posting `notice` when it asked for
  // one; false when `id` is not open.
  bool Interrupt(uint32_t id, uint32_t notice);
  // The timer's period `period`; the period of the next work.
  uint64_t OnPeriod(uint64_t period);
  // The periods the timer let pass up to now (the song's clock has not
  // moved through them yet).
  uint64_t IdlePeriodsLocked() const;

  Platform& platform_;
  uint32_t notify_code_;
  mutable std::mutex mu_;
  uint32_t id_ = 0;
  SmfSong song_{kSmfStandardTempo};
  uint64_t length_ms_ = 0;
  CdTimeFormat format_ = CdTimeFormat::kMilliseconds;
  std::unique_ptr<MidiOut> out_;
  std::unique_ptr<PeriodicTimer> timer_;
  bool playing_ = false;
  bool notify_ = false;
  bool at_end_ = false;
  // The timer's periods done (worked or passed) and the next with work.
  uint64_t periods_done_ = 0;
  uint64_t next_work_ = 1;
};

}  // namespace plat
