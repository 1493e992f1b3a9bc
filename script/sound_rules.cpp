#include "script/sound_rules.h"

#include <algorithm>
#include <cstring>

#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/message_box.h"
#include "script/script_core.h"

namespace engine::sound_rules {

void ShowFailure(const char* text) { ShowEngineMessage(Sjis(text), plat::kBoxIconStop); }

// An effect channel from a value: the remainder of a signed division by 32;
// a negative one means none (-1).
int32_t EffectChannel(int32_t value) {
  int32_t ch = value % kEffectChannels;
  return ch < 0 ? -1 : ch;
}

void SetChannelName(ScriptCore& s, int32_t ch, const std::string& name) {
  char* field = s.m_channelFile[ch];
  std::memset(field, 0, sizeof s.m_channelFile[ch]);
  std::memcpy(field, name.data(), std::min(name.size(), ScriptCore::kNameSize));
}

std::string ChannelName(const ScriptCore& s, int32_t ch) {
  const char* field = s.m_channelFile[ch];
  return std::string(field, strnlen(field, ScriptCore::kNameSize));
}

bool IsSkippingNow(const ScriptCore& s) { return s.IsSkipping(false) || s.CanSkipMessage(false); }

void ShowWaitMark(ScriptCore& s) {
  if (ICursorIdle* c = s.links().cursors) c->SetOverrideCursor(1);
}

// A play position into a variable, or into a flag (set when not 0).
void StorePosition(ScriptCore& s, uint8_t target, uint16_t number, uint32_t ms) {
  if (target != 0) {
    s.SetVariable(number, static_cast<int32_t>(ms));
  } else if (s.m_flags) {
    s.m_flags->SetBit(number, ms != 0 ? 1 : 0);
  }
}

uint8_t MusicStateOfMode(uint8_t mode) {
  switch (mode) {
    case kModeLoop: return kStarted;
    case kModeLoadOnly: return kLoaded;
    case kModeOnce: return kOnce;
    default: return kFree;
  }
}

// Loads the streamed music `name` on channel 33 and, for the play modes with
// the music on, starts it. False (after the message, the record of channel
// 33 cleared) when the track cannot be had.
bool LoadStreamMusic(ScriptCore& s, Sound& snd, const std::string& name, uint8_t mode) {
  s.m_musicEntryOpen = 0;
  if (!snd.manager) return true;
  IDataSet* entry = snd.host ? snd.host->FindBgmFile(name, false) : nullptr;
  if (!entry) {
    ShowFailure(kMusicLoadFailed);
    s.SetChannelState(kMusic, kFree);
    return false;
  }
  if (!snd.manager->LoadStreamTrack(name.c_str())) {
    ShowFailure(kMusicLoadFailed);
    entry->CloseFile();
    s.SetChannelState(kMusic, kFree);
    return false;
  }
  // The entry stays open until the next music change.
  s.m_musicEntryOpen = 1;
  if (mode == kModeLoop || mode == kModeOnce) {
    s.SetMusicLoop(mode == kModeLoop ? 1 : 0);
    if (snd.settings().m_musicOn) {
      snd.SetMixer(1, snd.settings().m_musicVolume);
      snd.manager->SetChannelVolume(kMusic, snd.settings().m_musicVolume);
      snd.manager->Play(kMusic, s.GetMusicLoop(), 0);
    }
  }
  return true;
}

void RestartMusic(ScriptCore& s, Sound& snd, int32_t ms, uint8_t loop) {
  const EngineSettings& set = snd.settings();
  s.SetMusicLoop(loop);
  if (s.m_musicKind == 2) {
    if (snd.manager) {
      snd.manager->SetBgmMute(set.m_musicOn == 0 ? 1 : 0);
      if (s.m_musicEntryOpen) {
        snd.SetMixer(1, set.m_musicVolume);
        snd.manager->SetChannelVolume(kMusic, set.m_musicVolume);
        if (ms > 0) snd.manager->PrepareFadeIn(kMusic, static_cast<uint32_t>(ms));
        snd.manager->Play(kMusic, loop, 0);
      }
    }
  } else if (s.m_musicKind == 1 && snd.HasMidiDevice()) {
    snd.midi->Stop();
    if (snd.mixer) snd.mixer->SetMidiMute(set.m_musicOn == 0 ? 1 : 0);
    if (ms > 0) {
      snd.midi->PlayFromSilence(nullptr, loop, 0);
      snd.SetMixer(1, set.m_musicVolume);
      snd.Sleep(400);
      snd.midi->FadeIn(ms);
    } else {
      snd.midi->Play(nullptr, loop, 0);
      snd.Sleep(400);
      snd.SetMixer(1, set.m_musicVolume);
    }
  }
  s.m_musicPlaying = 1;
}

// Loads the effect `name` into channel `ch` (after releasing it); the
// message when it cannot be loaded (with `missing_fails` also when no set
// has it). True when loaded.
bool LoadEffect(Sound& snd, int32_t ch, const std::string& name, bool missing_fails) {
  snd.manager->ReleaseChannel(ch);
  IDataSet* entry = snd.host ? snd.host->FindSeFile(name, false) : nullptr;
  if (!entry) {
    if (missing_fails) ShowFailure(kEffectLoadFailed);
    return false;
  }
  const int32_t size = entry->GetFileSize();
  const bool ok = size >= 0 && snd.system->LoadSoundFrom(*entry, static_cast<uint32_t>(size), ch);
  if (!ok) ShowFailure(kEffectLoadFailed);
  entry->CloseFile();
  return ok;
}

// A voice that plays or is waited for stops.
void EndVoice(ScriptCore& s, Sound& snd) {
  if (s.GetVoiceState() == 0) return;
  if (snd.manager) snd.manager->StopChannel(kVoice, false);
  s.SetVoiceState(0);
  s.SetChannelState(kVoice, kFree);
}

// The play position of a channel while it plays, else 0.
uint32_t ChannelPosition(Sound& snd, int32_t ch) {
  if (!snd.manager || ch < 0 || ch >= ScriptCore::kChannelCount || !snd.manager->IsChannelPlaying(ch)) return 0;
  return snd.manager->GetChannelPositionMs(ch);
}

uint32_t MusicPositionOfKind(Sound& snd, IMidiPlayer* midi, uint8_t kind, uint32_t other_ms) {
  uint32_t ms = 0;
  switch (kind) {
    case 1:
      if (midi && midi->IsPlaying() && !midi->GetPlayPosition(0, &ms, nullptr, nullptr)) ms = 0;
      return ms;
    case 2:
      return ChannelPosition(snd, kMusic);
    default:
      return other_ms;
  }
}

// After the device restarted: the effects and the streamed music the record
// holds are loaded again, and those that played are started again. The MIDI
// song does not use the device; the voice is not reloaded.
void ReloadSounds(ScriptCore& s, Sound& snd, bool streamed_only) {
  for (int32_t ch = 0; ch < kEffectChannels; ++ch) {
    const uint8_t state = s.GetChannelState(ch);
    if (state == kFree) continue;
    const std::string name = ChannelName(s, ch);
    snd.manager->ReleaseChannel(ch);
    IDataSet* entry = snd.host ? snd.host->FindSeFile(name, false) : nullptr;
    const int32_t size = entry ? entry->GetFileSize() : -1;
    if (!entry || size < 0 || !snd.system->LoadSoundFrom(*entry, static_cast<uint32_t>(size), ch)) {
      ShowFailure(kEffectLoadFailed);
    } else if (state == kStarted) {
      snd.manager->SetChannelLooping(ch, 1);
      snd.manager->SetChannelVolume(ch, snd.settings().m_effectVolume);
      snd.manager->Play(ch, 1, 0);
    }
    if (entry) entry->CloseFile();
  }
  uint8_t music = s.GetChannelState(kMusic);
  // The slow update clears the record of a track that is loaded but silent;
  // its entry still open says it is there, so it comes back loaded and a
  // later op 113 can start it.
  if (music == kFree && s.m_musicEntryOpen && s.m_musicKind == 2) music = kLoaded;
  if (music == kFree) return;
  const uint8_t mode = music == kLoaded ? kModeLoadOnly : music == kStarted ? kModeLoop : kModeOnce;
  if (s.SoundHooks().ReloadMusic(s, mode)) return;
  const std::string name = ChannelName(s, kMusic);
  s.m_musicKind = streamed_only || HasExtension(name, ".ogg") ? 2 : 1;
  if (s.m_musicKind != 2) return;
  if (LoadStreamMusic(s, snd, name, mode) && mode != kModeLoadOnly) s.m_musicPlaying = 1;
}

}  // namespace engine::sound_rules
