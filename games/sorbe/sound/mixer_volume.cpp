/*
 * Scales music levels by the user's percentage, then maps 0-255 linearly onto each line's recorded
 * minimum-to-maximum range.
 */
#include "games/sorbe/sound/mixer_volume.h"

#include <algorithm>

#include "engine/engine_context.h"

namespace sorbe {

CMixerVolume::CMixerVolume(plat::SoftMixer& mixer, engine::EngineContext* ctx) : engine::CMixerVolume(mixer, ctx) {}

bool CMixerVolume::SetVolume(int32_t line, uint8_t level) {
  uint32_t v = level;
  if (line == 1 || line == 2) v = std::min<uint32_t>((ctx_ ? ctx_->settings.m_musicMasterPercent : 100u) * v / 100, 255);
  bool ok = false;
  if (mixer_ && (line == 0 || line == 1 || line == 2)) {
    ForEachLine(line, [&](int32_t l) {
      const LineRecord& r = lines_[static_cast<size_t>(l)];
      // SetOne stands left of || so that a line already set does not short-circuit the ones after
      // it.
      ok = SetOne(l, static_cast<uint32_t>(uint64_t{r.maximum - r.minimum} * v / 255 + r.minimum)) || ok;
      return true;
    });
  }
  Settle();
  return ok;
}

}  // namespace sorbe
