// KOLVEN's stream player, the streamed music behind sound channel 33: the
// shared stream core (two track slots, intro and loop parts, the readers and
// the fade curve) driven by three threads of its own: a feeder that refills
// a slot's quarter two quarters ahead of the play cursor when the buffer
// signals it, a fade thread that steps the volumes every 40 ms, and a
// position thread that follows the play cursor every 50 ms.
//
// Every public operation runs on the main thread. Everything the threads
// share with it is the core's, under the core's lock; the stop flag is
// atomic. The volumes, the mute and what tests look at are CStreamDriver's.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/worker_thread.h"
#include "sound/stream_driver.h"

namespace plat {
class AudioDevice;
}

namespace engine {

class CStreamPlayer : public CStreamDriver {
 public:
  explicit CStreamPlayer(plat::Clock& clock);
  ~CStreamPlayer() override;

  bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits, IStreamFileOpener* opener,
             uint8_t sticky_focus, uint32_t buffer_seconds = 8) override;
  void Close() override;
  // Opens a track into the slot that is not current and makes it current;
  // the intro name may be null or empty. False leaves the current track alone.
  bool OpenTrack(const char* intro_name, const char* loop_name) override;
  // Starts the current track from its beginning (opened again when a stop
  // or a release cut it since, or no open came since the last play); with
  // `fade_ms` it fades in and the other slot, when it plays, fades out over
  // the same time; without it the other slot is cut.
  void Play(uint32_t fade_ms, uint8_t loop) override;
  // Fades out what plays over `fade_ms`, or cuts both slots with 0.
  void Stop(uint32_t fade_ms);
  void FadeOut(uint32_t fade_ms) override { Stop(fade_ms); }
  // The current track's play position in ms (1 right after it started).
  uint32_t GetPositionMs() override;

  bool started() const { return started_; }

 private:
  void FeederThread();
  void FadeThread();
  void PositionThread();

  plat::ClockEvent fade_event_;
  plat::ClockEvent position_event_;
  plat::WorkerThread feeder_;
  plat::WorkerThread fader_;
  plat::WorkerThread positioner_;
  std::atomic<bool> stopping_{false};
  bool started_ = false;  // main thread only
};

}  // namespace engine
