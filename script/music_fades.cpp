/*
 * Starts, fades and stops the script's music, choosing the sound manager or the MIDI player by the
 * script's music kind. Starting or fading only sets a fade going; repeated calls of MusicFadePass
 * then drive it through the host's slow tick and report whether it still runs. KolvenFades puts
 * these routines behind IMusicFades, which ScriptCore::MusicFades hands out.
 */
#include "script/music_fades.h"

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "script/script_core.h"

namespace engine {

namespace {

constexpr int32_t kMusicChannel = 33;
constexpr int32_t kMusicMixerLine = 1;

// Ctx() is reached only when a context exists; with null the caller starts no player.
const EngineSettings* SettingsOrNull() { return EngineContext::Current() ? &Ctx().settings : nullptr; }

}  // namespace

void StartMusicWithFadeIn(ScriptCore& s, int32_t ms, uint8_t loop) {
  // Stored before the settings are looked at, so the loop mode is kept even while music is off.
  s.SetMusicLoop(loop);
  const EngineSettings* set = SettingsOrNull();
  const ScriptLinks& l = s.links();
  if (set && set->m_musicOn) {
    const uint8_t volume = set->m_musicVolume;
    if (s.m_musicKind == 2 && l.sound_manager && s.m_musicEntryOpen == 1) {
      ISoundManager& sm = *l.sound_manager;
      if (sm.IsAnyChannelPlaying()) sm.StopChannel(kMusicChannel, false);
      if (l.mixer) l.mixer->SetVolume(kMusicMixerLine, volume);
      sm.SetChannelVolume(kMusicChannel, volume);
      // The fade is prepared before Play, after the volume is set: 500 arms a fade of 500 ms, 0
      // starts without one. Only a loop value of exactly 1 repeats the music; 2 plays it once.
      if (ms > 0) sm.PrepareFadeIn(kMusicChannel, static_cast<uint32_t>(ms));
      sm.Play(kMusicChannel, loop == 1 ? 1 : 0, 0);
    } else if (s.m_musicKind == 1 && l.midi && l.midi->IsDeviceAvailable()) {
      l.midi->Stop();
      if (l.mixer) l.mixer->SetVolume(kMusicMixerLine, volume);
      if (ms > 0) l.midi->FadeIn(ms);
      l.midi->Play(nullptr, loop == 1 ? 1 : 0, 0);
    }
  }
  // Outside the branches on purpose: the flag is set even when music is off or no player exists.
  s.m_musicPlaying = 1;
}

void FadeOutMusic(ScriptCore& s, int32_t ms) {
  s.m_musicPlaying = 0;
  const ScriptLinks& l = s.links();
  if (s.m_musicKind == 1 && l.midi) {
    if (ms <= 0)
      l.midi->Stop();
    else
      l.midi->FadeOut(ms);
  } else if (s.m_musicKind == 2 && l.sound_manager) {
    // Tested before the cast, since -1 would turn into 4294967295 ms.
    if (ms > 0)
      l.sound_manager->FadeOutChannel(kMusicChannel, static_cast<uint32_t>(ms));
    else
      l.sound_manager->StopChannel(kMusicChannel, false);
  }
}

void StopMusic(ScriptCore& s) {
  const ScriptLinks& l = s.links();
  if (s.m_musicKind == 1 && l.midi)
    l.midi->Stop();
  else if (s.m_musicKind == 2 && l.sound_manager)
    l.sound_manager->StopChannel(kMusicChannel, false);
  s.m_musicPlaying = 0;
}

bool MusicFadePass(ScriptCore& s, uint8_t mode, uint32_t now) {
  const ScriptLinks& l = s.links();
  // Without the window nothing moves the fades on.
  if (!l.host || l.host->IsQuitting()) return false;
  // The tick comes before the queries, so the answer describes the fade after this pass.
  l.host->RunSlowTick(now);
  switch (s.GetMusicKind()) {
    case 1:
      // A song that does not play (none loaded) never ends its fade.
      if (!l.midi || !l.midi->IsPlaying()) return false;
      // Any mode other than 1 asks about the fade-out.
      return mode == 1 ? l.midi->IsFadeInPending() : l.midi->IsFadeOutPending();
    case 2:
      if (!l.sound_manager) return false;
      return mode == 1 ? l.sound_manager->IsFadingIn(kMusicChannel) : l.sound_manager->IsFadingOut(kMusicChannel);
    default:
      // No music kind, or one without a fade to wait for: nothing keeps the
      // loop going (a kind the loop does not know would otherwise hold the
      // command for ever).
      return false;
  }
}

namespace {

class KolvenFades final : public IMusicFades {
 public:
  void StartMusic(ScriptCore& s, int32_t ms, uint8_t loop, int32_t) override { StartMusicWithFadeIn(s, ms, loop); }
  void FadeMusic(ScriptCore& s, int32_t ms) override { FadeOutMusic(s, ms); }
  bool FadePass(ScriptCore& s, uint8_t mode, uint32_t now) override { return MusicFadePass(s, mode, now); }
};

}  // namespace

IMusicFades& KolvenMusicFades() {
  // One object without state serves every script, and its reference stays valid between calls.
  static KolvenFades fades;
  return fades;
}

IMusicFades& ScriptCore::MusicFades() { return KolvenMusicFades(); }

}  // namespace engine
