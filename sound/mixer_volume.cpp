#include "sound/mixer_volume.h"

#include "engine/engine_context.h"

namespace engine {

CMixerVolume::CMixerVolume(plat::SoftMixer& mixer) : mixer_(mixer.available ? &mixer : nullptr) {
  if (!mixer_) return;
  for (int i = 0; i < plat::SoftMixer::kLines; ++i) {
    const plat::SoftMixer::Line& l = mixer_->lines[static_cast<size_t>(i)];
    LineRecord& r = lines_[static_cast<size_t>(i)];
    if (!l.has_control) continue;
    r.control = i;
    r.minimum = l.minimum;
    r.maximum = l.maximum;
    r.saved = l.value;
  }
}

CMixerVolume::~CMixerVolume() { Close(); }

bool CMixerVolume::Usable(int32_t line) const {
  if (line < 0 || line >= plat::SoftMixer::kLines) return false;
  const LineRecord& r = lines_[static_cast<size_t>(line)];
  return r.control >= 0 && r.saved >= 0;
}

bool CMixerVolume::HasLine(int32_t line) const {
  if (line == 2) return Usable(2) || Usable(3) || Usable(4);
  return Usable(line);
}

uint8_t CMixerVolume::GetSavedVolume(int32_t line) const {
  auto one = [this](int32_t l) -> uint8_t {
    if (!Usable(l)) return 0;
    const LineRecord& r = lines_[static_cast<size_t>(l)];
    if (r.maximum <= r.minimum) return 0;
    return static_cast<uint8_t>(static_cast<uint64_t>(r.saved) * 255 / (r.maximum - r.minimum));
  };
  if (line == 2) {
    for (int32_t l : {2, 3, 4})
      if (uint8_t v = one(l)) return v;
    return 0;
  }
  return one(line);
}

template <typename F>
bool CMixerVolume::ForLines(int32_t line, F f) {
  bool any = false;
  if (line == 2) {
    for (int32_t l : {2, 3, 4})
      if (Usable(l)) any = f(l, lines_[static_cast<size_t>(l)]) || any;
    return any;
  }
  if (!Usable(line)) return false;
  return f(line, lines_[static_cast<size_t>(line)]);
}

uint8_t CMixerVolume::ReadVolume(int32_t line) {
  if (!mixer_) return 0;
  uint8_t result = 0;
  auto read = [&](int32_t l, LineRecord& r) {
    r.saved = mixer_->lines[static_cast<size_t>(l)].value;
    if (r.maximum > r.minimum) result = static_cast<uint8_t>(static_cast<uint64_t>(r.saved) * 255 / (r.maximum - r.minimum));
    return result != 0;
  };
  if (line == 2) {
    for (int32_t l : {2, 3, 4})
      if (Usable(l) && read(l, lines_[static_cast<size_t>(l)])) break;
    return result;
  }
  if (Usable(line)) read(line, lines_[static_cast<size_t>(line)]);
  return result;
}

bool CMixerVolume::SetVolume(int32_t line, uint8_t volume) {
  if (line == 0) return true;
  if (!mixer_) return false;
  uint32_t v = static_cast<uint32_t>(volume) * Settings().m_musicMasterPercent / 100;
  return ForLines(line, [&](int32_t l, LineRecord& r) {
    mixer_->lines[static_cast<size_t>(l)].value = r.minimum + (r.maximum - r.minimum) * v / 255;
    return true;
  });
}

bool CMixerVolume::RestoreLine(int32_t line, uint8_t all) {
  if (!mixer_) return false;
  if (line == 2 && !all) line = Usable(2) ? 2 : Usable(3) ? 3 : 4;
  return ForLines(line, [&](int32_t l, LineRecord& r) {
    mixer_->lines[static_cast<size_t>(l)].value = static_cast<uint32_t>(r.saved);
    return true;
  });
}

void CMixerVolume::Close() {
  if (!mixer_) return;
  for (int i = 0; i < plat::SoftMixer::kLines; ++i) {
    if (Usable(i)) mixer_->lines[static_cast<size_t>(i)].value = static_cast<uint32_t>(lines_[static_cast<size_t>(i)].saved);
  }
  mixer_ = nullptr;
}

}  // namespace engine
