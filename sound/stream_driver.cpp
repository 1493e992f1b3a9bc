/*
 * Passes volume, mute and state calls to the shared core under its lock, and remembers the last
 * opened track so that a play can open it again. An open records its result through
 * KeepOpenedTrack, and TakeTrackForPlay uses that record up before a play. These two and
 * ForgetTrack take no lock themselves, because their callers already hold the core's.
 */
#include "sound/stream_driver.h"

namespace engine {

void CStreamDriver::SetMute(uint8_t mute) {
  Locked([&] { core_.SetMute(mute); });
}

void CStreamDriver::SetSlotVolume(uint8_t slot, int32_t attenuation) {
  Locked([&] { if (slot < CStreamCore::kSlots) core_.SetSlotVolume(slot, attenuation); });
}

void CStreamDriver::SetMasterAttenuation(int32_t attenuation) {
  Locked([&] {
    core_.master_attenuation = attenuation;
    // While a fade runs only the stored value changes, so the new volume does not break into the
    // fade.
    if (core_.fade_state == CStreamCore::kFadeNone) core_.SetSlotVolume(core_.current, attenuation);
  });
}

void CStreamDriver::ReapplyVolume() {
  Locked([&] {
    if (core_.fade_state == CStreamCore::kFadeNone) core_.SetSlotVolume(core_.current, core_.master_attenuation);
  });
}

void CStreamDriver::KeepOpenedTrack(bool ok, const char* intro_name, const char* loop_name) {
  opened_ = ok;
  last_intro_ = ok && intro_name ? intro_name : "";
  last_loop_ = ok && loop_name ? loop_name : "";
}

void CStreamDriver::TakeTrackForPlay(int s) {
  // Two plays after one open: the first finds opened_ true and keeps the slot's track; the second
  // finds it false and opens the kept names again.
  const bool reopen = (!opened_ || !core_.HasTrack(s)) && !last_loop_.empty();
  opened_ = false;
  if (!reopen) return;
  // The slot is taken for the track again: a fade-out it was part of no
  // longer reaches it.
  core_.cross_fade = 0;
  core_.OpenSlot(s, last_intro_.c_str(), last_loop_.c_str());
}

void CStreamDriver::ForgetTrack() { KeepOpenedTrack(false, nullptr, nullptr); }

bool CStreamDriver::IsPlaying() {
  return Locked([&] { return core_.IsSlotPlaying(0) || core_.IsSlotPlaying(1); });
}

bool CStreamDriver::MayStopByItself() {
  return Locked([&] { return core_.MayStopByItself(); });
}

uint8_t CStreamDriver::CurrentSlot() {
  std::lock_guard<std::mutex> l(core_.mutex());
  return core_.current;
}

int32_t CStreamDriver::SlotVolume(int slot) {
  return Locked([&] { return core_.SlotVolume(slot); });
}

int32_t CStreamDriver::FadeState() {
  return Locked([&] { return core_.fade_state; });
}

bool CStreamDriver::IsSlotPlaying(int slot) {
  return Locked([&] { return core_.IsSlotPlaying(slot); });
}

}  // namespace engine
