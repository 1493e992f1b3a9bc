#include "branch2/media/mixer_volume.h"

namespace branch2 {

CMixerVolume::CMixerVolume(plat::SoftMixer& mixer, engine::EngineContext* ctx) : engine::CMixerVolume(mixer, ctx) {}

// Closed here, so that the base's Close, which puts the wave line back too,
// finds nothing left to do.
CMixerVolume::~CMixerVolume() { Close(); }

void CMixerVolume::Close() {
  if (!mixer_) return;
  for (int32_t l = 1; l < plat::SoftMixer::kLines; ++l) {
    if (Usable(l)) SetOne(l, static_cast<uint32_t>(lines_[static_cast<size_t>(l)].saved));
  }
  mixer_ = nullptr;
}

uint8_t CMixerVolume::ReadVolume(int32_t line) {
  if (line == 0) return 1;
  uint32_t value = 0;
  int32_t l = ReadFirst(line, true, &value);
  return l < 0 ? 0 : ScaleValue(l, value);
}

bool CMixerVolume::RestoreLine(int32_t line, uint8_t all) {
  return line == 0 || engine::CMixerVolume::RestoreLine(line, all);
}

bool CMixerVolume::SetSavedVolume(int32_t line, uint8_t volume) {
  return line == 0 || engine::CMixerVolume::SetSavedVolume(line, volume);
}

void CMixerVolume::SetCdMute(uint8_t mute) {
  if (mute == cd_mute_) return;
  cd_mute_ = mute;
  SetVolume(2, last_cd_);
}

}  // namespace branch2
