// VANTIS's streamed music on channel 33: one looping buffer (the ring) of
// the music file's own format, refilled every 500 ms from the file by a
// periodic timer, with no thread of its own. The ring holds nSamplesPerSec x
// 40 bytes (10 s of 16-bit stereo) or the whole data when it is shorter; each
// tick writes what the play cursor has freed since the last one. Music that
// does not loop ends in silence: the ring drains the music still ahead of
// the cursor, then the main window is told with the end notice (private
// message 0x441), which stops the channel on the main thread.
//
// The manager reaches it through engine::IStreamPlayer: OpenTrack is the
// load of channel 33, FadeOut the stop (at once: the ring has no fade; the
// channel fades as a channel), Release the drop of the stream. Every public
// operation but OnRefillTimer runs on the main thread.
//
// The busy word is the only lock between the two: a tick takes it and skips
// when it is taken; a stop kills the timer (which waits for a tick that
// runs), then takes the word in 100 ms steps and keeps it until the next
// Play. The positions the main thread reads are atomic. The tick reads the
// player's own entry stream at its own position, never the script's.
//
// Parser, load, play, refill and stop are virtual: later programs stream
// their music with variants of this player.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/data_sets.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "sound/midi_player.h"
#include "sound/stream_driver.h"

namespace vantis {

// What ParseStreamHeader found: the format record (28 bytes, zeroed first,
// the "fmt " chunk's first bytes at its start) and the data chunk.
struct StreamHeader {
  std::array<uint8_t, 28> format_record{};
  plat::WaveFormat format;
  uint64_t data_start = 0;   // entry offset of the first sample byte
  uint64_t data_length = 0;  // whole blocks, within the entry
};

class CTimerStreamPlayer : public engine::IStreamPlayer {
 public:
  static constexpr uint32_t kRefillPeriodMs = 500;
  // Stopping waits for a running refill in steps of this.
  static constexpr uint32_t kStopStepMs = 100;
  // The ring's bytes per sample per second.
  static constexpr uint64_t kRingBytesPerRate = 40;
  // A clip shorter than this gets a ring of this length.
  static constexpr uint32_t kMinimumRingSeconds = 2;

  // `queue` receives the end notice.
  CTimerStreamPlayer(plat::Clock& clock, plat::MessageQueue& queue);
  ~CTimerStreamPlayer() override;
  CTimerStreamPlayer(const CTimerStreamPlayer&) = delete;
  CTimerStreamPlayer& operator=(const CTimerStreamPlayer&) = delete;

  // Keeps the device and the file opener; the ring takes each file's own
  // format, so the rate and the rest are not used. False without a device.
  bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
             engine::IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) override;
  // Releases the stream.
  void Close() override;
  // The load of channel 33: the stream released first, the file `loop_name`
  // opened through the opener (no intro) and given to LoadStream.
  bool OpenTrack(const char* intro_name, const char* loop_name) override;
  // Starts the loaded music from its data start (nothing while it plays or
  // without a ring); `loop` decides what the end of the data does.
  void Play(uint32_t fade_ms, uint8_t loop) override;
  // Stops at once whatever `fade_ms` says.
  void FadeOut(uint32_t fade_ms) override { Stop(); }
  void SetMute(uint8_t mute) override {}
  // The volume of the ring and its duplicates.
  void SetMasterAttenuation(int32_t attenuation) override;
  // The last volume given, again.
  void ReapplyVolume() override;
  // The ring reports playing.
  bool IsPlaying() override;
  // The end comes as the posted end notice, which wakes the main loop.
  bool MayStopByItself() override { return false; }
  // The played bytes (across passes of the ring and loops of the music) in
  // ms at the ring's bytes per second; 0 without a ring.
  uint32_t GetPositionMs() override;

  uint8_t CurrentSlot() override { return 0; }
  int32_t SlotVolume(int slot) override;
  int32_t FadeState() override { return engine::CStreamCore::kFadeNone; }
  bool IsSlotPlaying(int slot) override { return slot == 0 && IsPlaying(); }

  // Reads the RIFF WAVE header of `file`. Every size is checked against the
  // entry: a "fmt " chunk (14 bytes at least) keeps its first 28 bytes and
  // is skipped by its size; "data" before "fmt " fails; the data length is
  // cut to what the entry holds and to whole blocks, and must hold one
  // block; only 8- and 16-bit samples are taken.
  virtual bool ParseStreamHeader(const engine::IEntryStream& file, StreamHeader& out);
  // Whether the data chunk's format is streamed: 8- or 16-bit samples in
  // blocks of some size.
  virtual bool FormatAccepted(const plat::WaveFormat& format) const;
  // The ring's size for a header: the data, at most nSamplesPerSec x 40
  // bytes, at least two seconds, in whole blocks.
  virtual uint32_t RingSize(const StreamHeader& header) const;
  // Makes the ring and its three duplicates for `file` and the zeroed
  // staging block of the first fill; no playback. A failure leaves no ring
  // (without memory for the staging block the player is told so).
  virtual bool LoadStream(std::unique_ptr<engine::IEntryStream> file);
  // Stops the ring; with a stream, the timer is stopped and the stream kept
  // for the next Play.
  virtual void Stop();
  // Drops the stream and the ring (the staging block stays).
  virtual void Release();
  // One tick of the timer: what the play cursor has freed is written with
  // the next music, or silence once it ended.
  virtual void OnRefillTimer();

  // Test hooks for the platform's timer service: the timer resolution
  // refused, no timer made, no memory for the staging block, the period.
  struct Hooks {
    bool refuse_period = false;
    bool refuse_timer = false;
    bool no_staging = false;
    uint32_t period_ms = kRefillPeriodMs;
  };
  Hooks hooks;

  // What tests look at.
  plat::SoundBuffer* ring() const { return buffers_[0].get(); }
  int BufferCount() const;
  uint32_t ring_size() const { return ring_size_; }
  bool timer_active() const { return timer_active_; }
  uint32_t timers_started() const { return timers_started_; }
  uint64_t played_bytes() const { return played_.load(std::memory_order_acquire); }
  bool has_stream() const { return file_ != nullptr; }

 protected:
  static void RefillTick(void* self);
  // LoadStream's allocation: the ring of `ring` bytes in `format` and its
  // three duplicates, then the zeroed staging block (and what `reserve_more`
  // asks for besides). A failure leaves no ring; without memory the player
  // is told so.
  bool MakeRingAndStaging(uint32_t ring, const plat::WaveFormat& format,
                          const std::function<void()>& reserve_more = {});
  // Stops the refill timer (shared by the stop, the release and the close).
  void StopRefillTimer();
  // Up to `n` bytes of the data from the read position into `dest`; bytes
  // left go down by what was read. Returns the count read.
  uint32_t ReadStreamData(uint8_t* dest, uint32_t n);
  // Fills `n` bytes with the data from the read position; at the end of the
  // data a looping stream reads on from data start, else the rest is
  // silence. Returns false when the data ran out without looping.
  bool FillFromData(uint8_t* dest, uint32_t n, bool looping);
  void FillSilence(uint8_t* dest, uint32_t n) const;
  uint8_t SilenceByte() const { return bits_ == 8 ? 0x80 : 0x00; }
  // Whether a tick writes music into `free_span` freed bytes (every tick
  // here; a restart of a lost ring always writes).
  virtual bool RefillDue(uint32_t free_span) const { return true; }
  // The music ahead of play cursor `play` when a refill met the end of the
  // data (the write offset not yet moved).
  virtual uint32_t DrainCount(uint32_t play) const;

  plat::Clock& clock_;
  plat::MessageQueue& queue_;
  plat::AudioDevice* device_ = nullptr;
  engine::IStreamFileOpener* opener_ = nullptr;
  engine::CMmTimer timer_;

  // Main thread; the tick reads them while the timer runs.
  std::array<std::shared_ptr<plat::SoundBuffer>, 4> buffers_;
  std::unique_ptr<engine::IEntryStream> file_;
  StreamHeader header_;
  uint32_t ring_size_ = 0;
  uint16_t bits_ = 0;
  uint8_t loop_ = 0;
  bool short_clip_ = false;  // the data is shorter than the ring
  std::vector<uint8_t> staging_;
  int32_t attenuation_ = 0;
  bool attenuation_set_ = false;
  bool timer_active_ = false;
  uint32_t timers_started_ = 0;

  // The tick's while the timer runs; the main thread's once it is stopped.
  uint64_t read_pos_ = 0;
  uint64_t bytes_left_ = 0;
  uint32_t write_offset_ = 0;
  uint8_t end_reached_ = 0;
  uint32_t drain_count_ = 0;

  // Shared with the main thread.
  std::atomic<uint64_t> wrap_base_{0};
  std::atomic<uint64_t> played_{0};
  std::atomic<uint32_t> second_half_{0};
  std::atomic<uint32_t> stop_request_{0};
  std::atomic<uint32_t> busy_{0};
};

}  // namespace vantis
