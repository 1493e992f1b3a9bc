/*
 * Fits a timer-driven music ring into the shared channel manager: the overrides of Init, Play and
 * the stops add a step for start-up or for the music channel and leave the rest, other channels
 * included, to the base class.
 */
#include "games/vantis/sound/sound_manager.h"

#include "engine/engine_context.h"
#include "platform/platform.h"

namespace vantis {

using engine::kMusicChannel;

engine::SoundManagerOptions CSoundManager::Options() {
  engine::SoundManagerOptions o = engine::SoundManagerOptions::Sorbe();
  o.music_fades_as_channel = true;
  return o;
}

CSoundManager::CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host,
                             engine::SoundManagerOptions options)
    : engine::CSoundManager(ctx, host, options) {}

CSoundManager::~CSoundManager() = default;

std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host) {
  return std::make_unique<CSoundManager>(ctx, host);
}

std::unique_ptr<engine::IStreamPlayer> CSoundManager::MakeStreamPlayer() {
  return std::make_unique<CTimerStreamPlayer>(platform_.clock(), platform_.queue());
}

// The cast gives null before a stream exists and for a player of another kind, so callers test the
// result.
CTimerStreamPlayer* CSoundManager::player() const { return dynamic_cast<CTimerStreamPlayer*>(stream_.get()); }

uint8_t CSoundManager::Init(int32_t* result, uint8_t rate_kind) {
  if (device_) {
    if (result) *result = plat::kAudioOk;
    return 0;
  }
  return engine::CSoundManager::Init(result, rate_kind);
}

void CSoundManager::Play(int32_t ch, uint8_t loop, uint8_t wait) {
  if (ch == kMusicChannel) {
    CTimerStreamPlayer* p = player();
    // The player ignores a Play while its ring runs, so the channel keeps the bytes of the play
    // that started it; a ring at rest takes the new ones.
    if (p && p->ring() && !p->IsPlaying()) {
      Channel& c = channels_[kMusicChannel];
      c.loop = loop;
      c.wait = wait;
    }
  }
  engine::CSoundManager::Play(ch, loop, wait);
}

void CSoundManager::StopChannel(int32_t ch, bool release) {
  if (ch == kMusicChannel) {
    Channel& c = channels_[kMusicChannel];
    c.fading_out = 0;
    c.fading_in = 0;
  }
  engine::CSoundManager::StopChannel(ch, release);
  // The player's Stop keeps its stream, so the release is asked for here. Repeating one does no
  // harm: the player then finds neither file nor buffers.
  if (ch == kMusicChannel && release) ReleaseChannel(ch);
}

void CSoundManager::ReleaseChannel(int32_t ch) {
  engine::CSoundManager::ReleaseChannel(ch);
  if (ch != kMusicChannel) return;
  if (CTimerStreamPlayer* p = player()) p->Release();
}

}  // namespace vantis
