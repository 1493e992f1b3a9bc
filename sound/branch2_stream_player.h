// The second branch's stream player (MASTOV's, and PELIM's unchanged): the
// shared stream core driven by two threads. Each slot's buffer (12 seconds
// in MASTOV) is cut into four quarters whose events fire one frame before
// each quarter's end; the decoder thread then refills the quarter played
// before the one just finished, so two quarters of decoded sound stay ahead
// of the play cursor. The notify thread steps the fades every 40 ms on the
// 500-step curve. There is no position thread: a track that does not loop
// plays to its last sample and then its slot writes silence and plays on.
//
// A track is opened into the slot that is not current; Play swaps the slots
// and starts it, so one open and one play give the new track. A play with
// no open since the last one, or after the opened track was cut, opens the
// last opened track again first: the music starts anew (faded in when
// asked) rather than an empty slot.
//
// Every public operation runs on the main thread. What the threads share
// with it (the parts, the positions, the decoder states and the fade
// fields) is the core's, under the core's lock; the quit flag is atomic.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/sync.h"
#include "platform/worker_thread.h"
#include "sound/stream_driver.h"

namespace branch2 {

class CStreamPlayer : public engine::CStreamDriver {
 public:
  explicit CStreamPlayer(plat::Clock& clock);
  ~CStreamPlayer() override;

  // Both slots' buffers at (rate, channels, bits), then the decoder thread,
  // the notify event and the notify thread. False without a device, and
  // after any failure (everything made is released again).
  bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
             engine::IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) override;
  // Cuts both slots, ends and joins both threads, releases the buffers.
  void Stop();
  void Close() override { Stop(); }
  // Opens the track into the slot that is not current (its buffer made for
  // the track's format); the current track plays on.
  bool OpenTrack(const char* intro_name, const char* loop_name) override;
  // A running fade-out is finished first (its slot closed); without an open
  // since the last play, or with the opened track cut, the last opened
  // track is opened again; the slots are swapped and the new current one
  // starts from its first part with three quarters filled. With `fade_ms`
  // it rises from silence while the slot played before, when it plays,
  // fades out; without, that slot is cut.
  void Play(uint32_t fade_ms, uint8_t loop) override;
  // Fades the current slot out (and the other with it when it plays), or
  // with 0 closes both at once.
  void FadeOut(uint32_t fade_ms) override;
  // Muting silences both slots; their kept volumes come back on unmuting.
  void SetMute(uint8_t mute) override;
  // Only a fade ends by itself: a track that does not loop plays silence on.
  bool MayStopByItself() override;
  // No position is followed.
  uint32_t GetPositionMs() override { return 0; }

  // The slot's buffer for `format` (kept when it has the format already).
  bool PrepareBuffers(const plat::WaveFormat& format, int slot);
  // Stops the slot and drops its track.
  void CloseSlot(int slot);

  // What tests look at.
  bool started() const { return started_; }
  // The slot's kept volume (what it plays at when not muted).
  int32_t StoredVolume(int slot);
  uint32_t SlotBufferFlags(int slot);
  uint32_t SlotBufferBytes(int slot);

 private:
  void DecoderThread();
  void NotifyThread();

  plat::ClockEvent notify_event_;
  plat::WorkerThread decoder_;
  plat::WorkerThread notifier_;
  std::atomic<bool> quit_{false};
  bool started_ = false;  // main thread only
};

}  // namespace branch2
