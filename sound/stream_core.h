// The part of the streamed music that every program's stream player shares:
// two track slots, each with a streaming buffer cut into four quarters that
// signal an event as the play cursor leaves them; a track's intro part
// (played once) and loop part (repeated while the track loops), read from
// the music files while they play; the libvorbisfile callbacks over a part;
// the WAVE and Ogg Vorbis readers that fill the buffer; the 500-step fade
// curve and the fade steps; each slot's play position.
//
// A driver decides when to fill, fade and follow the position (KOLVEN's
// CStreamPlayer with its feeder, fade and position threads; the later
// programs with fewer threads or a timer). The core holds no thread of its
// own. Everything in it is shared between the driver's threads: every
// member function is called with mutex() held.
#pragma once
#include <vorbis/vorbisfile.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/data_sets.h"
#include "platform/audio_device.h"
#include "platform/sync.h"

namespace engine {

// Fade curve: 500 attenuations in hundredths of a decibel indexed by the
// fraction of a fade (0 silence .. 499 full). Larger indices give 0.
int32_t StreamFadeCurve(uint32_t index);
// The volume of a fade-in `elapsed` ms into `length` ms towards `master`.
int32_t StreamFadeInVolume(uint32_t elapsed, uint32_t length, int32_t master);
// The volume of a fade-out `elapsed` ms into `length` ms from the reference
// (the slot's volume + 10000 when the fade began).
int32_t StreamFadeOutVolume(uint32_t elapsed, uint32_t length, int32_t reference);

// One part of a track as the file opener gives it: the entry and the range
// [start, end) of it that holds the part.
struct StreamPartFile {
  std::string name;  // CP932; empty: the part is not asked for
  std::unique_ptr<IEntryStream> file;
  int64_t start = 0;
  int64_t end = 0;
};

// Opens a track's music files (the sound manager's OpenStreamFiles over the
// main window's music lookup). The files close when the core drops them.
class IStreamFileOpener {
 public:
  virtual ~IStreamFileOpener() = default;
  // Opens each part whose name is not empty. False when the loop part's name
  // is empty or a named file is missing.
  virtual bool OpenStreamFiles(StreamPartFile& intro, StreamPartFile& loop) = 0;
};

// A part of a track in a slot.
struct StreamPart {
  std::unique_ptr<IEntryStream> file;  // null: no such part
  int64_t start = 0;                   // the part's data lies in [start, end)
  int64_t end = 0;
  int64_t pos = 0;                     // read position
  OggVorbis_File ogg{};
  bool ogg_open = false;
  uint16_t ogg_channels = 0;
};

// Bytes given to a buffer before its data ended: none yet.
constexpr uint64_t kNoStreamEnd = ~0ull;

struct StreamSlot {
  std::shared_ptr<plat::SoundBuffer> buffer;
  plat::WaveFormat format;  // the buffer's
  std::array<StreamPart, 2> parts;  // 0 intro, 1 loop
  uint32_t buffer_size = 0;
  uint32_t quarter_size = 0;
  int current_part = 1;
  uint8_t kind = 0;  // 1 Ogg Vorbis, 0 WAVE
  int32_t fade_reference = 0;
  // The attenuation last given to the slot, kept while muted (the buffer
  // plays at silence meanwhile).
  int32_t volume = plat::kVolumeMin;
  uint8_t loop = 0;
  uint8_t ended = 0;  // all data has been written
  // Since the slot last started: bytes given to the buffer, and where the
  // data ended among them (kNoStreamEnd while it goes on). The buffer is
  // stopped once its play cursor has passed that point.
  uint64_t written = 0;
  uint64_t data_end = kNoStreamEnd;
  // The play position since the slot last started: last play cursor and
  // the number of times the cursor wrapped.
  uint32_t play_offset = 0;
  uint64_t wraps = 0;
  // Decoding errors in a row without data in between.
  uint32_t restarts = 0;
};

class CStreamCore {
 public:
  static constexpr int kSlots = 2;
  static constexpr int kQuarters = 4;
  // Fade states.
  static constexpr int32_t kFadeNone = 0;
  static constexpr int32_t kFadeIn = 1;
  static constexpr int32_t kFadeOut = 2;
  // Steps of the fade and of the position, in ms.
  static constexpr uint32_t kFadeStepMs = 40;
  static constexpr uint32_t kPositionStepMs = 50;
  // Decoding errors in a row after which a slot counts as ended.
  static constexpr uint32_t kMaxRestarts = 4;

  struct Config {
    uint32_t buffer_seconds = 8;
    uint8_t sticky_focus = 1;
  };

  CStreamCore();
  ~CStreamCore();
  CStreamCore(const CStreamCore&) = delete;
  CStreamCore& operator=(const CStreamCore&) = delete;

  std::mutex& mutex() { return mu_; }

  // Keeps the device, the output format and the opener and makes both
  // slots' buffers. False (and nothing kept) without a device or a buffer.
  bool Attach(plat::AudioDevice* device, const plat::WaveFormat& format, IStreamFileOpener* opener,
              const Config& config);
  // Closes both slots and releases their buffers.
  void Detach();
  bool attached() const { return device_ != nullptr; }

  // The event that slot `s` signals as its play cursor leaves quarter `q`.
  plat::ClockEvent& QuarterEvent(int s, int q) { return events_[static_cast<size_t>(kQuarters * s + q)]; }
  plat::ClockEvent& QuarterEvent(int index) { return events_[static_cast<size_t>(index)]; }
  static constexpr int kEvents = kSlots * kQuarters;
  // Every quarter event, for a feeder thread's wait on all of them.
  void QuarterEventPointers(plat::ClockEvent* (&out)[kEvents]) {
    for (int e = 0; e < kEvents; ++e) out[e] = &events_[static_cast<size_t>(e)];
  }
  // Wakes a feeder thread waiting on the quarters (before joining it).
  void SetAllQuarterEvents() {
    for (auto& e : events_) e.Set();
  }
  // Clears what the wake-up left, so the next start waits again.
  void ResetAllQuarterEvents() {
    for (auto& e : events_) e.Reset();
  }

  // Makes the slot's buffer for `format` (`Config::buffer_seconds` long, in
  // four quarters that each signal their event one frame before their end,
  // at the music volume); a buffer already made for the same rate, bits and
  // channels is kept. False leaves the slot without a buffer.
  bool CreateSlotBuffer(int s, const plat::WaveFormat& format);

  // Opens a track into slot `s` (closed first): the opener gives the files,
  // the intro is probed as Ogg Vorbis, else as WAVE; the loop part must be
  // one of them, and the slot's buffer is made for its format. False leaves
  // the slot closed.
  bool OpenSlot(int s, const char* intro_name, const char* loop_name);
  // Stops the slot's buffer and drops its parts (the buffer stays for reuse).
  void CloseSlot(int s);
  bool HasTrack(int s) const { return slot(s).parts[1].file != nullptr; }
  // The slot's buffer reports playing (looping or not).
  bool IsSlotPlaying(int s) const;

  // Makes the slot ready to start from its first part: buffer stopped and
  // at 0, read positions at the starts, the decoder rewound, the loop flag,
  // its quarter events reset (a refill asked for before cannot reach the new
  // play), its position and end mark cleared.
  void RewindSlot(int s, uint8_t loop);
  // Fills `count` quarters from quarter `first` (modulo 4) with the track's
  // next data; false when the data ended in them (the rest is silence).
  bool FillQuarters(int s, uint32_t first, uint32_t count);
  // Starts the buffer looping.
  void StartSlot(int s);

  // The slot's buffer volume: `attenuation`, or silence while muted.
  void SetSlotVolume(int s, int32_t attenuation);
  int32_t SlotVolume(int s) const;
  // Fade reference = the buffer's volume + 10000.
  void TakeFadeReference(int s);
  // Fade reference = the slot's kept volume + 10000 (muted or not).
  void TakeStoredFadeReference(int s);
  void SetMute(uint8_t mute);

  // Starts a fade of `ms` in `state` (kFadeIn or kFadeOut) at `now`.
  void BeginFade(int32_t state, uint32_t now, uint32_t ms);
  // One fade step at `now`; returns the next wait (kFadeStepMs, or
  // plat::kWaitForever when no fade runs any more).
  uint32_t StepFade(uint32_t now);
  // One fade-out step of slot `s`; closes it when the fade is over.
  uint32_t StepFadeOut(int s);

  // Follows the play cursor of each playing slot, stops a slot whose data has
  // ended once the cursor has passed its last byte; returns the next wait
  // (kPositionStepMs while a slot plays, else plat::kWaitForever).
  uint32_t StepPosition();
  // A slot plays that will stop without being told: a fade runs, or a
  // playing track does not loop or its data has ended.
  bool MayStopByItself() const;
  // The playing slot (the current one, else the other), or -1.
  int PlayingSlot() const;
  // The play position of the playing slot in ms; a play just started gives 1.
  uint32_t PositionMs() const;

  const StreamSlot& slot(int s) const { return slots_[static_cast<size_t>(s)]; }
  StreamSlot& slot(int s) { return slots_[static_cast<size_t>(s)]; }

  // Slot indices: OpenSlot fills `other`, the driver swaps them.
  uint8_t current = 0;
  uint8_t other = 1;
  int32_t master_attenuation = 0;
  uint8_t mute = 0;
  // Fade: time of the last step, length, time elapsed, state, and whether
  // the other slot fades out with it.
  uint32_t fade_clock = 0;
  uint32_t fade_length = 0;
  uint32_t fade_elapsed = 0;
  int32_t fade_state = kFadeNone;
  uint8_t cross_fade = 0;
  // A WAVE part's "fmt " chunk shorter than the 18-byte record gives 0 for
  // the bytes it lacks, not the next header's (PELIM's reader).
  bool clear_short_format = false;

 private:
  bool OpenOggPart(StreamPart& part);
  void ClosePart(StreamPart& part);
  // Fills `n` bytes; false when the slot has ended (the rest is silence).
  bool FillBytes(StreamSlot& slot, uint8_t* dest, uint32_t n);
  bool ReadWaveData(StreamSlot& slot, uint8_t* dest, uint32_t n);
  bool ReadOggData(StreamSlot& slot, uint8_t* dest, uint32_t n);
  void EndData(StreamSlot& slot, uint8_t* dest, uint32_t done, uint32_t n);

  std::mutex mu_;
  plat::AudioDevice* device_ = nullptr;
  IStreamFileOpener* opener_ = nullptr;
  Config config_;
  std::array<StreamSlot, kSlots> slots_;
  std::array<plat::ClockEvent, kSlots * kQuarters> events_;
};

}  // namespace engine
