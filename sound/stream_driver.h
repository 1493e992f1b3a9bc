// The streamed music of sound channel 33 as the sound manager drives it,
// whichever thread model plays it: IStreamPlayer is what the manager calls,
// CStreamDriver the part every driver over the shared stream core has in
// common (the core and its lock, the clock, the volumes and the mute).
//
// Each program's sound manager makes its own driver (KOLVEN's
// engine::CStreamPlayer with three threads; the second branch's
// branch2::CStreamPlayer with two). Every public operation runs on the main
// thread; what the driver's threads share with it is the core's, under the
// core's lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "sound/stream_core.h"

namespace plat {
class AudioDevice;
}

namespace engine {

class IStreamPlayer {
 public:
  virtual ~IStreamPlayer() = default;

  // Makes both slots' buffers (`buffer_seconds` each, at the given format)
  // and starts the driver's threads. False (and the player stays idle)
  // without a device or when any of it fails.
  virtual bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
                     IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) = 0;
  // Cuts the music, ends the threads and releases the buffers.
  virtual void Close() = 0;
  // Opens a track so that the next Play starts it; the intro name may be
  // null or empty. False leaves what plays alone.
  virtual bool OpenTrack(const char* intro_name, const char* loop_name) = 0;
  // Starts the track opened last from its beginning; with `fade_ms` it fades
  // in and the track playing before fades out over the same time; without
  // it the track before is cut. The track is opened again when the music
  // was cut since (or when no open came since the last play), so a play
  // after a stop, or a music started anew, is heard.
  virtual void Play(uint32_t fade_ms, uint8_t loop) = 0;
  // Fades out what plays over `fade_ms`, or cuts it with 0.
  virtual void FadeOut(uint32_t fade_ms) = 0;
  virtual void SetMute(uint8_t mute) = 0;
  // The music volume of channel 33; applied to the current track unless a fade runs.
  virtual void SetMasterAttenuation(int32_t attenuation) = 0;
  // The music volume given to the current track again (silence while
  // muted), unless a fade runs.
  virtual void ReapplyVolume() = 0;
  virtual bool IsPlaying() = 0;
  // The music may stop without being told (its track ends, or it fades).
  virtual bool MayStopByItself() = 0;
  // The current track's play position in ms (0 for a driver that does not follow it).
  virtual uint32_t GetPositionMs() = 0;

  // What tests look at.
  virtual uint8_t CurrentSlot() = 0;
  // The attenuation the slot's buffer plays at now.
  virtual int32_t SlotVolume(int slot) = 0;
  virtual int32_t FadeState() = 0;
  virtual bool IsSlotPlaying(int slot) = 0;
};

class CStreamDriver : public IStreamPlayer {
 public:
  explicit CStreamDriver(plat::Clock& clock) : clock_(clock) {}
  CStreamDriver(const CStreamDriver&) = delete;
  CStreamDriver& operator=(const CStreamDriver&) = delete;

  void SetMute(uint8_t mute) override;
  void SetSlotVolume(uint8_t slot, int32_t attenuation);
  void SetMasterAttenuation(int32_t attenuation) override;
  void ReapplyVolume() override;
  // Either slot plays.
  bool IsPlaying() override;
  bool MayStopByItself() override;

  uint8_t CurrentSlot() override;
  int32_t SlotVolume(int slot) override;
  int32_t FadeState() override;
  bool IsSlotPlaying(int slot) override;
  // WAVE parts read with a short "fmt " chunk's missing bytes cleared.
  void SetClearsShortFormat(bool on) {
    std::lock_guard<std::mutex> l(core_.mutex());
    core_.clear_short_format = on;
  }

 protected:
  // Runs `f` under the lock once the clock's workers have settled.
  template <class F>
  auto Locked(F f) {
    clock_.Settle();
    std::lock_guard<std::mutex> l(core_.mutex());
    return f();
  }

  // The rule every driver's play follows for the track it starts, with the
  // core's lock held. An open keeps the names of the track it opened (none
  // after a failed open: a later play stays silent).
  void KeepOpenedTrack(bool ok, const char* intro_name, const char* loop_name);
  // Before a play starts slot `s`: when no track was opened since the last
  // play, or the slot lost the one opened (the music was cut or released in
  // between), the last opened track is opened into it again. Otherwise a
  // music stopped and started again, as a transition that starts the music
  // with a fade-in does, would play an empty slot.
  void TakeTrackForPlay(int s);
  // The player closes: no track is kept.
  void ForgetTrack();

  plat::Clock& clock_;
  CStreamCore core_;

 private:
  // The last track opened, and whether a play has taken it yet (main thread only).
  std::string last_intro_;
  std::string last_loop_;
  bool opened_ = false;
};

}  // namespace engine
