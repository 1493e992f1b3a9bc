/*
 * Creates TRENK2's sound system and channel manager, and runs the music's fade-in on the channel's
 * own record. The manager supplies the timer-refilled ring as its stream player; channels other
 * than the music's keep the base class's fade routines.
 */
#include "games/trenk2/sound/sound_manager.h"

#include <utility>

#include "engine/engine_context.h"
#include "platform/platform.h"

namespace trenk2 {

using engine::kMusicChannel;

engine::SoundManagerOptions CSoundManager::Options() {
  engine::SoundManagerOptions o;
  o.music_fades_as_channel = true;
  return o;
}

std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host) {
  return std::make_unique<CSoundManager>(ctx, host);
}

std::unique_ptr<engine::CSoundSystem> MakeSoundSystem(engine::EngineContext& ctx, engine::ISoundHost* host,
                                                      engine::SoundManagerMaker make_manager) {
  auto system = std::make_unique<engine::CSoundSystem>(ctx, host, std::move(make_manager));
  system->m_countDisabledCodecs = true;
  return system;
}

std::unique_ptr<engine::IStreamPlayer> CSoundManager::MakeStreamPlayer() {
  return std::make_unique<CTimerStreamPlayer>(platform_.clock(), platform_.queue(), platform_.codecs());
}

// Also null when the stream is some other kind of player.
CTimerStreamPlayer* CSoundManager::ring_player() const { return dynamic_cast<CTimerStreamPlayer*>(stream_.get()); }

uint8_t CSoundManager::Init(int32_t* result, uint8_t rate_kind) {
  // The base start-up runs only while no device is open. After that, result reports success even
  // if the return value is 1 for a missing codec.
  if (!device_) return engine::CSoundManager::Init(result, rate_kind);
  if (result) *result = plat::kAudioOk;
  return FindImaAdpcmDriver(&m_imaDriver) && m_imaDriver ? 0 : 1;
}

bool CSoundManager::PrepareFadeIn(int32_t ch, uint32_t ms) {
  if (ch != kMusicChannel) return engine::CSoundManager::PrepareFadeIn(ch, ms);
  // A playing music channel refuses the fade, so the caller must stop it first.
  if (IsChannelPlaying(ch)) return false;
  // With a stored volume of 80 and ms of 500, the channel is asked to rise to 80 over 500 ms.
  FadeInChannel(ch, channels_[kMusicChannel].volume, ms);
  return true;
}

bool CSoundManager::IsFadingIn(int32_t ch) const {
  if (ch == kMusicChannel) return channels_[kMusicChannel].fading_in != 0;
  return engine::CSoundManager::IsFadingIn(ch);
}

}  // namespace trenk2
