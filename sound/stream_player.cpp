/*
 * Plays streamed tracks with three threads that sleep on events: one refills buffer quarters, one
 * steps fades, one follows the play position. OpenTrack loads the idle slot and swaps it in; Play
 * fills half its buffer, starts it and wakes the other threads. The threads wait without the
 * core's lock and take it for each step, so main-thread calls and steps never interleave.
 */
#include "sound/stream_player.h"

namespace engine {

CStreamPlayer::CStreamPlayer(plat::Clock& clock) : CStreamDriver(clock) {}

CStreamPlayer::~CStreamPlayer() { Close(); }

bool CStreamPlayer::Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
                          IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) {
  Close();
  if (!device) return false;
  stopping_ = false;
  {
    std::lock_guard<std::mutex> l(core_.mutex());
    CStreamCore::Config config;
    config.buffer_seconds = buffer_seconds ? buffer_seconds : 1;
    config.sticky_focus = sticky_focus;
    if (!core_.Attach(device, plat::WaveFormat::Pcm(channels, rate, bits), opener, config)) return false;
  }
  // Set before the threads start, since Close returns at once without it and could not undo a
  // partial start.
  started_ = true;
  if (!feeder_.Start(clock_, [this] { FeederThread(); }) || !fader_.Start(clock_, [this] { FadeThread(); }) ||
      !positioner_.Start(clock_, [this] { PositionThread(); })) {
    Close();
    return false;
  }
  return true;
}

void CStreamPlayer::Close() {
  if (!started_) return;
  Stop(0);
  // Set before the events below, so that a thread they wake sees it and returns.
  stopping_ = true;
  position_event_.Set();
  positioner_.Join();
  fade_event_.Set();
  fader_.Join();
  core_.SetAllQuarterEvents();
  feeder_.Join();
  // Taken only after the joins: a thread still in a step needs this lock to finish.
  std::lock_guard<std::mutex> l(core_.mutex());
  core_.ResetAllQuarterEvents();
  fade_event_.Reset();
  position_event_.Reset();
  core_.Detach();
  started_ = false;
  ForgetTrack();
}

bool CStreamPlayer::OpenTrack(const char* intro_name, const char* loop_name) {
  clock_.Settle();
  std::lock_guard<std::mutex> l(core_.mutex());
  if (!core_.attached()) return false;
  // The track goes into the slot that is not current, and the swap waits for success, so a failed
  // open leaves the current slot as it was.
  const bool ok = core_.OpenSlot(core_.other, intro_name, loop_name);
  KeepOpenedTrack(ok, intro_name, loop_name);
  if (!ok) return false;
  std::swap(core_.current, core_.other);
  return true;
}

void CStreamPlayer::Play(uint32_t fade_ms, uint8_t loop) {
  clock_.Settle();
  std::lock_guard<std::mutex> l(core_.mutex());
  const int s = core_.current;
  const int o = core_.other;
  // A stop, a release or a finished fade-out closes the slots: the music
  // started again after one of them opens its track again.
  TakeTrackForPlay(s);
  if (!core_.HasTrack(s)) {
    if (core_.slot(s).buffer) core_.slot(s).buffer->Stop();
    return;
  }
  core_.RewindSlot(s, loop);
  // Quarters 0 and 1 are ready before the start; leaving quarter 0 then fills 2 and leaving 1
  // fills 3, so the feeder stays a quarter ahead of the cursor.
  core_.FillQuarters(s, 0, 2);
  bool other_playing = core_.IsSlotPlaying(o);
  if (fade_ms > 0) {
    core_.BeginFade(CStreamCore::kFadeIn, clock_.Now(), fade_ms);
    core_.SetSlotVolume(s, plat::kVolumeMin);
    core_.cross_fade = other_playing ? 1 : 0;
    if (other_playing) core_.TakeFadeReference(o);
  } else {
    core_.fade_state = CStreamCore::kFadeNone;
    core_.SetSlotVolume(s, core_.master_attenuation);
    if (other_playing) core_.CloseSlot(o);
  }
  // Started only after the volume is set, so a fade-in begins from silence.
  core_.StartSlot(s);
  position_event_.Set();
  if (fade_ms > 0) fade_event_.Set();
}

void CStreamPlayer::Stop(uint32_t fade_ms) {
  clock_.Settle();
  std::lock_guard<std::mutex> l(core_.mutex());
  if (fade_ms == 0) {
    core_.fade_state = CStreamCore::kFadeNone;
    core_.CloseSlot(core_.current);
    core_.CloseSlot(core_.other);
    return;
  }
  if (core_.IsSlotPlaying(core_.current)) {
    core_.BeginFade(CStreamCore::kFadeOut, clock_.Now(), fade_ms);
    core_.TakeFadeReference(core_.current);
    // The fade thread needs the lock held here before it can step, so it finds cross_fade and both
    // references already set.
    fade_event_.Set();
  }
  core_.cross_fade = core_.IsSlotPlaying(core_.other) ? 1 : 0;
  if (core_.cross_fade) core_.TakeFadeReference(core_.other);
}

uint32_t CStreamPlayer::GetPositionMs() {
  return Locked([&] { return core_.PositionMs(); });
}

void CStreamPlayer::FeederThread() {
  constexpr int kEvents = CStreamCore::kEvents;
  plat::ClockEvent* events[kEvents];
  core_.QuarterEventPointers(events);
  for (;;) {
    int e = plat::WaitAny(clock_, events, kEvents);
    if (stopping_ || e < 0) return;
    std::lock_guard<std::mutex> l(core_.mutex());
    // A new play of the slot has reset its events: this one is stale.
    if (!events[e]->IsSet()) continue;
    int s = e / CStreamCore::kQuarters;
    // Event 6 gives slot 1, quarter 2; the fill then asks for quarter 4, which wraps to 0.
    uint32_t k = static_cast<uint32_t>(e % CStreamCore::kQuarters);
    // Slot s left quarter k: the quarter after next gets the next data.
    if (core_.HasTrack(s)) core_.FillQuarters(s, k + 2, 1);
    // Reset even when the slot has no track, or the next wait would return for the same event at
    // once.
    events[e]->Reset();
  }
}

void CStreamPlayer::FadeThread() {
  uint32_t wait = plat::kWaitForever;
  for (;;) {
    fade_event_.Wait(clock_, wait);
    if (stopping_) return;
    std::lock_guard<std::mutex> l(core_.mutex());
    wait = core_.StepFade(clock_.Now());
    // Play and Stop set this event under the same lock, so their wake-up cannot fall between the
    // step and this reset and be lost.
    fade_event_.Reset();
  }
}

void CStreamPlayer::PositionThread() {
  uint32_t wait = plat::kWaitForever;
  for (;;) {
    position_event_.Wait(clock_, wait);
    if (stopping_) return;
    std::lock_guard<std::mutex> l(core_.mutex());
    // Becomes an endless wait once no slot plays; the event set by Play starts the stepping again.
    wait = core_.StepPosition();
    position_event_.Reset();
  }
}

}  // namespace engine
