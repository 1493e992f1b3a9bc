// KOLVEN's stream player, the streamed music behind sound channel 33: the
// shared stream core (two track slots, intro and loop parts, the readers and
// the fade curve) driven by three threads of its own: a feeder that refills
// a slot's quarter two quarters ahead of the play cursor when the buffer
// signals it, a fade thread that steps the volumes every 40 ms, and a
// position thread that follows the play cursor every 50 ms.
//
// Every public operation runs on the main thread. Everything the threads
// share with it is the core's, under the core's lock; the stop flag is
// atomic.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/worker_thread.h"
#include "sound/stream_core.h"

namespace plat {
class AudioDevice;
}

namespace engine {

class CStreamPlayer {
 public:
  explicit CStreamPlayer(plat::Clock& clock);
  virtual ~CStreamPlayer();
  CStreamPlayer(const CStreamPlayer&) = delete;
  CStreamPlayer& operator=(const CStreamPlayer&) = delete;

  // Makes both slots' buffers (`buffer_seconds` each, at the given format)
  // and starts the threads. False (and the player stays idle) without a
  // device or when any of it fails.
  bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits, IStreamFileOpener* opener,
             uint8_t sticky_focus, uint32_t buffer_seconds = 8);
  // Cuts the music, ends the threads and releases the buffers.
  void Close();
  // Opens a track into the slot that is not current and makes it current;
  // the intro name may be null or empty. False leaves the current track alone.
  bool OpenTrack(const char* intro_name, const char* loop_name);
  // Starts the current track from its beginning; with `fade_ms` it fades in
  // and the other slot, when it plays, fades out over the same time; without
  // it the other slot is cut.
  void Play(uint32_t fade_ms, uint8_t loop);
  // Fades out what plays over `fade_ms`, or cuts both slots with 0.
  void Stop(uint32_t fade_ms);
  void SetMute(uint8_t mute);
  void SetSlotVolume(uint8_t slot, int32_t attenuation);
  // The music volume of channel 33; applied to the current track unless a fade runs.
  void SetMasterAttenuation(int32_t attenuation);
  bool IsPlaying();
  // The music will stop without being told (its track ends, or it fades).
  bool MayStopByItself();
  // The current track's play position in ms (1 right after it started).
  uint32_t GetPositionMs();

  // What tests look at (under the lock).
  uint8_t CurrentSlot();
  int32_t SlotVolume(int slot);
  int32_t FadeState();
  bool IsSlotPlaying(int slot);
  bool started() const { return started_; }

 private:
  // Runs `f` under the lock once the clock's workers have settled.
  template <class F>
  auto Locked(F f) {
    clock_.Settle();
    std::lock_guard<std::mutex> l(core_.mutex());
    return f();
  }
  void FeederThread();
  void FadeThread();
  void PositionThread();

  plat::Clock& clock_;
  CStreamCore core_;
  plat::ClockEvent fade_event_;
  plat::ClockEvent position_event_;
  plat::WorkerThread feeder_;
  plat::WorkerThread fader_;
  plat::WorkerThread positioner_;
  std::atomic<bool> stopping_{false};
  bool started_ = false;  // main thread only
};

}  // namespace engine
