// The scenario's sound commands: the music (a MIDI song, or a track streamed
// on channel 33), the sound effects (channels 0..31) and the voice (channel
// 32): load, play, fade, stop, their play positions, the output rate, and
// the save thumbnail command that shares their range. Each keeps the
// script's record of what is loaded (channel states and names, music kind,
// voice state), from which the sounds are loaded again after the device
// restarts.
//
// Without a sound manager every command only updates the records; without
// a MIDI device the MIDI commands do the same.
#include <cstring>
#include <string>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "script/opcode_table.h"
#include "script/script_context.h"
#include "script/script_context_base.h"
#include "script/script_core.h"
#include "script/music_fades.h"
#include "script/sound_rules.h"

namespace engine {

namespace {

using namespace sound_rules;

constexpr size_t kNameBuffer = ScriptCore::kNameSize + 1;
constexpr const char* kMidiLoadFailed = "MIDI デバイスのオープンに失敗しました。";

// Loads the MIDI song `name`; for the play modes with the music on, starts
// it. False when the command ends here.
bool LoadMidiMusic(ScriptCore& s, Sound& snd, const std::string& name, uint8_t mode) {
  if (!snd.HasMidiDevice()) return true;
  IDataSet* set = snd.host ? snd.host->ArchiveSetOf(kArchiveMidi) : nullptr;
  if (!set || !set->OpenFile(name, false)) return false;
  const int32_t size = set->GetFileSize();
  if (size < 0 || !snd.midi->LoadSongFrom(*set, static_cast<uint32_t>(size), name.c_str())) {
    ShowFailure(kMidiLoadFailed);
    set->CloseFile();
    s.SetChannelState(kMusic, kFree);
    return false;
  }
  if (mode == kModeLoop || mode == kModeOnce) {
    s.SetMusicLoop(mode == kModeLoop ? 1 : 0);
    if (snd.settings().m_musicOn) {
      if (snd.mixer) snd.mixer->SetMidiMute(0);
      snd.SetMixer(1, snd.settings().m_musicVolume);
      snd.midi->Play(nullptr, s.GetMusicLoop(), 0);
    }
  }
  set->CloseFile();
  return true;
}

// Opcode 111: val slot, val layer, val x, val y.
uint32_t CmdShowSaveThumbnail(ScriptCore& s, int32_t) {
  const int32_t slot = s.ReadValue();
  const int32_t layer = s.ReadValue();
  const int32_t x = s.ReadValue();
  const int32_t y = s.ReadValue();
  ISaveFile* save = s.links().save;
  ILayerManager* layers = s.links().layers;
  if (!s.m_stopped && save && layers && slot >= 0 &&
      static_cast<uint32_t>(slot) < ScriptCore::SaveFileLayout().slots && save->IsSaveSlotUsed(slot))
    layers->DrawSaveThumbnail(slot, layer, x, y);
  return Completed(s);
}

// Opcode 112: name, u8 mode (0 loop, 1 load only, 2 once).
uint32_t CmdLoadMusic(ScriptCore& s, int32_t) {
  char raw[kNameBuffer];
  s.ReadName(raw);
  const uint8_t mode = s.ReadByte();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  if (!snd.ctx) return Completed(s);
  std::string name = snd.ctx->profile.wav_names_as_ogg ? WavNameAsOgg(raw) : std::string(raw);
  SetChannelName(s, kMusic, name);
  s.SetChannelState(kMusic, MusicStateOfMode(mode));
  // The music that plays now stops.
  if (s.m_musicKind == 1) {
    if (snd.midi && snd.midi->IsPlaying()) {
      snd.midi->Stop();
      snd.midi->ClearCurrentSong();
    }
  } else if (s.m_musicKind == 2 && snd.manager) {
    snd.manager->StopChannel(kMusic, false);
    if (s.m_musicEntryOpen) {
      s.m_musicEntryOpen = 0;
      snd.CloseMusicEntry();
    }
    snd.manager->ReleaseChannel(kMusic);
  }
  s.m_musicKind = HasExtension(name, ".WAV") || HasExtension(name, ".ogg") ? 2 : 1;
  const bool go_on =
      s.m_musicKind == 2 ? LoadStreamMusic(s, snd, name, mode) : LoadMidiMusic(s, snd, name, mode);
  if (go_on && (mode == kModeLoop || mode == kModeOnce)) s.m_musicPlaying = 1;
  return Completed(s);
}

// Opcode 113: u8 mode (0 loop), val fade-in ms.
uint32_t CmdPlayMusic(ScriptCore& s, int32_t) {
  const uint8_t loop = s.ReadByte() == 0 ? 1 : 0;
  const int32_t ms = s.ReadValue();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  if (snd.ctx) RestartMusic(s, snd, ms, loop);
  return Completed(s);
}

// Opcode 114: val ms. The program's own music routine fades it.
uint32_t CmdFadeOutMusic(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  if (s.m_stopped) return Completed(s);
  s.MusicFades().FadeMusic(s, ms);
  return Completed(s);
}

// Opcode 115.
uint32_t CmdStopMusic(ScriptCore& s, int32_t) {
  Sound snd(s);
  if (s.m_musicKind == 1 && snd.midi)
    snd.midi->Stop();
  else if (s.m_musicKind == 2 && snd.manager)
    snd.manager->StopChannel(kMusic, false);
  s.m_musicPlaying = 0;
  return Completed(s);
}

// Opcode 116: name, val channel. With `missing_fails` (a program whose sets
// say nothing of a missing name) a file no set has is a failed load too.
uint32_t CmdLoadEffect(ScriptCore& s, int32_t missing_fails) {
  char name[kNameBuffer];
  s.ReadName(name);
  const int32_t ch = EffectChannel(s.ReadValue());
  if (s.m_stopped || ch < 0) return Completed(s);
  SetChannelName(s, ch, name);
  s.SetChannelState(ch, kLoaded);
  Sound snd(s);
  if (snd.system && snd.manager) LoadEffect(snd, ch, name, missing_fails != 0);
  return Completed(s);
}

// Opcode 117: val code (0..31 once and waited for, 32..63 once, 64..95
// looping), val fade-in ms.
uint32_t CmdPlayEffect(ScriptCore& s, int32_t) {
  const int32_t code = s.ReadValue();
  const int32_t ms = s.ReadValue();
  if (s.m_stopped || code < 0 || code > 95) return Completed(s);
  const int32_t ch = code % kEffectChannels;
  const bool waited = code < 32;
  const uint8_t looping = code >= 64 ? 1 : 0;
  s.SetChannelState(ch, looping ? kStarted : kOnce);
  Sound snd(s);
  if (!snd.manager || !snd.ctx) return Completed(s);
  snd.manager->SetChannelLooping(ch, looping);
  snd.manager->SetEffectMute(snd.settings().m_effectsOn == 0);
  // While skipping, nothing is waited for: a waited effect is not heard.
  if (waited && IsSkippingNow(s)) return Completed(s);
  const uint8_t volume = snd.settings().m_effectVolume;
  snd.manager->SetChannelVolume(ch, volume);
  const bool fade_in = ms > 0 && !snd.manager->IsChannelPlaying(ch);
  if (fade_in) snd.manager->SetChannelVolume(ch, 0);
  snd.manager->Play(ch, looping, waited ? 1 : 0);
  if (fade_in) snd.manager->FadeInChannel(ch, volume, static_cast<uint32_t>(ms));
  s.SetWaitedSeChannel(-1);
  if (!waited) return Completed(s);
  // The slow update ends the wait when the channel stops; a click earlier.
  s.SetWaitedSeChannel(ch);
  ShowWaitMark(s);
  return 1;
}

// Opcode 118: val channel.
uint32_t CmdFreeEffect(ScriptCore& s, int32_t) {
  const int32_t ch = EffectChannel(s.ReadValue());
  if (s.m_stopped || ch < 0) return Completed(s);
  Sound snd(s);
  if (snd.manager) snd.manager->ReleaseChannel(ch);
  s.SetChannelState(ch, kFree);
  return Completed(s);
}

bool CtrlHeld(Sound& snd) { return snd.ctx && snd.ctx->platform && snd.ctx->platform->AsyncKeyHeld(plat::kVkControl); }

// Opcode 119: u8 mode (1: nobody waits for it). With kVoiceWithoutCtrlSkip
// a held Ctrl key does not keep the voice from playing.
uint32_t CmdPlayVoice(ScriptCore& s, int32_t form) {
  const uint8_t mode = s.ReadByte();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  EndVoice(s, snd);
  if (!snd.ctx || !snd.manager || snd.settings().m_voiceOn == 0 || IsSkippingNow(s) ||
      (form != kVoiceWithoutCtrlSkip && CtrlHeld(snd)))
    return Completed(s);
  snd.manager->SetChannelVolume(kVoice, snd.settings().m_voiceVolume);
  snd.manager->Play(kVoice, 0, 0);
  ShowWaitMark(s);
  if (mode == 1) {
    s.SetVoiceState(1);
    s.SetChannelState(kVoice, kStarted);
    return Completed(s);
  }
  // The main window ends the wait when the voice has stopped.
  s.SetVoiceState(2);
  s.SetChannelState(kVoice, kOnce);
  return 1;
}

// The voice names every program's context keeps (null on a bare core).
ScriptContextBase* VoiceRecord(ScriptCore& s) { return dynamic_cast<ScriptContextBase*>(&s); }

// Opcode 120: name. With kVoiceLoadShowsFailure the voice is looked up
// quietly and one message tells that it is missing or cannot be loaded.
uint32_t CmdLoadVoice(ScriptCore& s, int32_t form) {
  char name[kNameBuffer];
  s.ReadName(name);
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  EndVoice(s, snd);
  if (snd.manager) snd.manager->ReleaseChannel(kVoice);
  ScriptContextBase* record = VoiceRecord(s);
  if (record) std::memset(record->m_voiceName, 0, sizeof record->m_voiceName);
  if (!snd.system || snd.system->GetStatus() == 2) return Completed(s);
  // KOLVEN's own form adds no message of its own (its set reports a
  // missing entry); a voice that cannot be loaded is left out.
  const bool shows_failure = form == kVoiceLoadShowsFailure;
  bool loaded = false;
  if (IDataSet* entry = snd.host ? snd.host->FindVoiceFile(name, shows_failure) : nullptr) {
    const int32_t size = entry->GetFileSize();
    loaded = size >= 0 && snd.system->LoadSoundFrom(*entry, static_cast<uint32_t>(size), kVoice);
    if (loaded && record) std::strncpy(record->m_voiceName, name, sizeof record->m_voiceName - 1);
    entry->CloseFile();
  }
  if (!loaded && shows_failure) ShowFailure(kVoiceLoadFailed);
  return Completed(s);
}

// Opcode 121: val ms.
uint32_t CmdFadeOutVoice(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  if (snd.manager) {
    if (ms > 0) {
      snd.manager->FadeOutChannel(kVoice, static_cast<uint32_t>(ms));
    } else {
      snd.manager->StopChannel(kVoice, true);
      s.SetVoiceState(0);
    }
  }
  return Completed(s);
}

// Opcode 122: waits for the voice that plays (the main window ends it).
uint32_t CmdWaitVoice(ScriptCore& s, int32_t) {
  if (s.GetVoiceState() == 0) return Completed(s);
  s.SetVoiceState(2);
  return 1;
}

// Opcode 123: val channel, val ms (the program's duration; below 1 the
// channel stops).
uint32_t CmdFadeOutEffect(ScriptCore& s, int32_t) {
  const int32_t ch = EffectChannel(s.ReadValue());
  const int32_t t = s.ReadValue();
  if (s.m_stopped || ch < 0) return Completed(s);
  Sound snd(s);
  if (snd.manager) {
    const int32_t ms = s.SoundHooks().FadeDuration(s, t);
    if (ms < 1)
      snd.manager->StopChannel(ch, false);
    else
      snd.manager->FadeOutChannel(ch, static_cast<uint32_t>(ms));
  }
  return Completed(s);
}

// Opcode 124: u8 target (0 flag), u16 number.
uint32_t CmdMusicPosition(ScriptCore& s, int32_t) {
  const uint8_t target = s.ReadByte();
  const uint16_t number = s.ReadWord();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  StorePosition(s, target, number,
                MusicPositionOfKind(snd, snd.midi, s.m_musicKind, s.SoundHooks().OtherMusicPosition(s)));
  return Completed(s);
}

// Opcode 125: val channel, u8 target, u16 number.
uint32_t CmdEffectPosition(ScriptCore& s, int32_t) {
  const int32_t ch = s.ReadValue();
  const uint8_t target = s.ReadByte();
  const uint16_t number = s.ReadWord();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  StorePosition(s, target, number, ChannelPosition(snd, ch));
  return Completed(s);
}

// Opcode 126: u8 target, u16 number. A voice that has just started is at 1.
uint32_t CmdVoicePosition(ScriptCore& s, int32_t) {
  const uint8_t target = s.ReadByte();
  const uint16_t number = s.ReadWord();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  uint32_t ms = ChannelPosition(snd, kVoice);
  if (ms == 0 && snd.manager && snd.manager->IsChannelPlaying(kVoice)) ms = 1;
  StorePosition(s, target, number, ms);
  return Completed(s);
}

// Opcode 127.
uint32_t CmdKeepVoiceName(ScriptCore& s, int32_t) {
  s.KeepVoiceName();
  return Completed(s);
}

// Opcode 180: val rate (0 22050 Hz, 1 44100 Hz). The music entry the reload
// has just opened stays open: the music plays on from it.
uint32_t CmdSetOutputRate(ScriptCore& s, int32_t) {
  const int32_t value = s.ReadValue();
  if (s.m_stopped || (value != 0 && value != 1)) return Completed(s);
  const uint8_t kind = static_cast<uint8_t>(value);
  Sound snd(s);
  if (!snd.manager || !snd.ctx || snd.manager->RateKind() == kind) return Completed(s);
  snd.Sleep(300);
  snd.manager->Shutdown();
  snd.Sleep(300);
  snd.manager->Init(nullptr, kind);
  ReloadSounds(s, snd, s.SoundHooks().StreamedMusicOnly());
  return Completed(s);
}

}  // namespace

ISoundHooks& ScriptCore::SoundHooks() {
  static ISoundHooks kolven;
  return kolven;
}

void ScriptContextBase::KeepVoiceName() { std::memcpy(m_savedVoiceName, m_voiceName, sizeof m_savedVoiceName); }

void AddSoundCommands(OpcodeTable& t) {
  t.Set(111, CmdShowSaveThumbnail)
      .Set(112, CmdLoadMusic)
      .Set(113, CmdPlayMusic)
      .Set(114, CmdFadeOutMusic)
      .Set(115, CmdStopMusic)
      .Set(116, CmdLoadEffect)
      .Set(117, CmdPlayEffect)
      .Set(118, CmdFreeEffect)
      .Set(119, CmdPlayVoice)
      .Set(120, CmdLoadVoice)
      .Set(121, CmdFadeOutVoice)
      .Set(122, CmdWaitVoice)
      .Set(123, CmdFadeOutEffect)
      .Set(124, CmdMusicPosition)
      .Set(125, CmdEffectPosition)
      .Set(126, CmdVoicePosition)
      .Set(127, CmdKeepVoiceName)
      .Set(180, CmdSetOutputRate);
}

}  // namespace engine
