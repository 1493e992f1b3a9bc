/*
 * Converts between the callers' volumes of 0..255 and the controls of a software mixer, each with
 * its own minimum and maximum. The constructor reads ranges and starting values into the line
 * records. A record's saved value is what RestoreLine and Close write back, and at -1 it marks the
 * line as out of use. SetVolume moves only the control and so leaves the saved value intact, while
 * ReadVolume and SetSavedVolume replace it.
 */
#include "sound/mixer_volume.h"

#include "engine/engine_context.h"
#include "platform/platform.h"

namespace engine {

CMixerVolume::CMixerVolume(plat::SoftMixer& mixer, EngineContext* ctx)
    : mixer_(mixer.available ? &mixer : nullptr), ctx_(ctx ? ctx : EngineContext::Current()) {
  if (!mixer_) return;
  for (int i = 0; i < plat::SoftMixer::kLines; ++i) {
    const plat::SoftMixer::Line& l = mixer_->lines[static_cast<size_t>(i)];
    LineRecord& r = lines_[static_cast<size_t>(i)];
    // A skipped line keeps control and saved at -1, which Usable turns down from then on.
    if (!l.has_control) continue;
    r.control = i;
    r.minimum = l.minimum;
    r.maximum = l.maximum;
    uint32_t v = 0;
    if (mixer_->Read(i, v)) r.saved = v;
  }
}

CMixerVolume::~CMixerVolume() { Close(); }

bool CMixerVolume::Usable(int32_t line) const {
  if (line < 0 || line >= plat::SoftMixer::kLines) return false;
  const LineRecord& r = lines_[static_cast<size_t>(line)];
  return mixer_ && r.control >= 0 && r.saved >= 0;
}

bool CMixerVolume::HasLine(int32_t line) const {
  bool any = false;
  ForEachLine(line, [&](int32_t) { return !(any = true); });
  return any;
}

// value x 255 / range; a control whose range is empty gives 0.
uint8_t CMixerVolume::ScaleValue(int32_t line, uint64_t value) const {
  // With a range of 0..65535, a value of 32768 gives 32768 x 255 / 65535 = 127, the fraction
  // dropped.
  const LineRecord& r = lines_[static_cast<size_t>(line)];
  if (r.maximum <= r.minimum) return 0;
  return static_cast<uint8_t>(value * 255 / (r.maximum - r.minimum));
}

uint8_t CMixerVolume::Scaled(int32_t line) const {
  const LineRecord& r = lines_[static_cast<size_t>(line)];
  return r.saved < 0 ? 0 : ScaleValue(line, static_cast<uint64_t>(r.saved));
}

uint8_t CMixerVolume::GetSavedVolume(int32_t line) const {
  uint8_t v = 0;
  ForEachLine(line, [&](int32_t l) { return (v = Scaled(l)) == 0; });
  return v;
}

uint8_t CMixerVolume::ReadVolume(int32_t line) {
  uint8_t v = 0;
  ForEachLine(line, [&](int32_t l) {
    LineRecord& r = lines_[static_cast<size_t>(l)];
    // Cleared first, so a control that fails to answer drops out of use instead of keeping an
    // outdated value.
    r.saved = -1;
    uint32_t value = 0;
    if (!mixer_->Read(l, value)) return true;
    r.saved = value;
    return (v = Scaled(l)) == 0;
  });
  return v;
}

int32_t CMixerVolume::ReadFirst(int32_t line, bool keep, uint32_t* value) {
  int32_t found = -1;
  ForEachLine(line, [&](int32_t l) {
    LineRecord& r = lines_[static_cast<size_t>(l)];
    if (keep) r.saved = -1;
    if (!mixer_->Read(l, *value)) return true;
    if (keep) r.saved = *value;
    found = l;
    return false;
  });
  return found;
}

uint8_t CMixerVolume::PeekVolume(int32_t line) {
  uint32_t value = 0;
  int32_t l = ReadFirst(line, false, &value);
  return l < 0 ? 0 : ScaleValue(l, value);
}

bool CMixerVolume::SetOne(int32_t line, uint32_t value) { return mixer_ && mixer_->Set(line, value); }

bool CMixerVolume::SetVolume(int32_t line, uint8_t volume) {
  if (line == 0) return true;
  uint32_t v = volume;
  if (line == 1) {
    // The wish is remembered before mute and master percentage apply, so SetMidiMute can send it
    // again unchanged.
    last_synth_ = volume;
    if (synth_mute_) v = 0;
  } else if (line == 2) {
    last_cd_ = volume;
    if (cd_mute_) v = 0;
  }
  uint32_t percent = ctx_ ? ctx_->settings.m_musicMasterPercent : 100;
  v = v * percent / 100;
  if (!mixer_) return false;
  bool ok = false;
  ForEachLine(line, [&](int32_t l) {
    const LineRecord& r = lines_[static_cast<size_t>(l)];
    // Volume 200 at a master of 50 percent makes v 100, and a range of 0..65535 then gives 65535 x
    // 100 / 255 = 25700. The 64-bit product keeps wide ranges from overflowing.
    uint32_t value = r.minimum + static_cast<uint32_t>(static_cast<uint64_t>(r.maximum - r.minimum) * v / 255);
    ok = SetOne(l, value) || ok;
    return true;
  });
  Settle();
  return ok;
}

void CMixerVolume::Settle() {
  if (ctx_ && ctx_->platform) ctx_->platform->clock().Sleep(20);
}

bool CMixerVolume::RestoreLine(int32_t line, uint8_t all) {
  bool ok = false;
  auto restore = [&](int32_t l) {
    ok = SetOne(l, static_cast<uint32_t>(lines_[static_cast<size_t>(l)].saved)) || ok;
    return true;
  };
  if (line == 2 && !all) {
    if (Usable(2)) restore(2);
  } else {
    ForEachLine(line, restore);
  }
  return ok;
}

bool CMixerVolume::SetSavedVolume(int32_t line, uint8_t volume) {
  bool ok = false;
  ForEachLine(line, [&](int32_t l) {
    LineRecord& r = lines_[static_cast<size_t>(l)];
    int64_t before = r.saved;
    r.saved = r.minimum + static_cast<int64_t>(static_cast<uint64_t>(r.maximum - r.minimum) * volume / 255);
    if (SetOne(l, static_cast<uint32_t>(r.saved))) {
      ok = true;
    } else {
      // A control that refuses the value keeps its old saved one, so a later restore doesn't write
      // a level it never had.
      r.saved = before;
    }
    return true;
  });
  return ok;
}

void CMixerVolume::SetMidiMute(uint8_t mute) {
  if (mute == synth_mute_) return;
  synth_mute_ = mute;
  SetVolume(1, last_synth_);
}

void CMixerVolume::Close() {
  if (!mixer_) return;
  for (int i = 0; i < plat::SoftMixer::kLines; ++i) {
    if (Usable(i)) SetOne(i, static_cast<uint32_t>(lines_[static_cast<size_t>(i)].saved));
  }
  // Makes a second Close do nothing and every line unusable, so the destructor may follow an
  // explicit Close.
  mixer_ = nullptr;
}

}  // namespace engine
