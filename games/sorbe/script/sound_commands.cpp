// SORBE's music, voice and sound-effect commands and the script context's
// music routines. The background music is a MIDI song on the sequencer
// (kind 1) or a wave or Ogg file streamed on channel 33 (kind 2), by its
// name; the voice plays on channel 32, the effects on channels 0-31. The
// CD-audio kind (4) is understood here, though no SORBE command sets it.
// Every command keeps the script's record (channel states, music bytes)
// even when the object it would drive is missing.
#include <cstdio>
#include <limits>
#include <string>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/sorbe/script/script_context.h"
#include "script/music_fades.h"
#include "script/sound_rules.h"
#include "sound/cd_audio_player.h"

namespace sorbe {

namespace {

using namespace engine::sound_rules;

constexpr const char* kMidiOpenFailed = "MIDI デバイスのオープンに失敗しました。";
constexpr const char* kMusicPlayFailed = "音楽の再生に失敗しました。";

// Op 117's bound argument: whether a message that may be skipped keeps a
// waited effect from playing, as a running skip does.
constexpr int32_t kSkippableMessageMutes = 1;

bool PlaysNow(uint8_t mode) { return mode == kModeLoop || mode == kModeOnce; }

// The file title of a CP932 path: drive, folders and extension dropped.
std::string FileTitle(std::string_view path) {
  std::string_view name = engine::PathFileName(path);
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace

std::pair<bool, int32_t> ParseTrackNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] < '0' || text[at] > '9')) ++at;
  if (at == text.size()) return {false, 0};
  int64_t n = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    n = std::min<int64_t>(n * 10 + (text[at] - '0'), std::numeric_limits<int32_t>::max());
  return {true, static_cast<int32_t>(n)};
}

uint8_t CScriptContext::MusicKindOf(std::string_view name) const {
  return engine::PathHasExtension(name, ".WAV") || engine::PathHasExtension(name, ".ogg") ? kMusicStreamed
                                                                                          : kMusicMidi;
}

engine::IMidiPlayer* CScriptContext::Sequencer() const { return m_links.midi; }

void CScriptContext::PlayMusic(std::string_view name, uint8_t mode) {
  const MusicLoad r = ChangeMusic(name, mode);
  // A song the MIDI set does not have leaves channel 33 free; only music
  // that loaded and started counts as playing.
  if (r == MusicLoad::kSongMissing) SetChannelState(kMusic, kFree);
  if (r == MusicLoad::kLoaded && PlaysNow(mode)) m_musicPlaying = 1;
}

CScriptContext::MusicLoad CScriptContext::ChangeMusic(std::string_view name_in, uint8_t mode) {
  const std::string name(name_in);
  m_musicName = name;
  SetChannelName(*this, kMusic, name);
  SetChannelState(kMusic, MusicStateOfMode(mode));
  Sound snd(*this);
  if (!snd.ctx) return MusicLoad::kNoPlayer;
  engine::IMidiPlayer* seq = Sequencer();
  StopMusicInForce();
  m_musicKind = MusicKindOf(name);
  if (m_musicKind == kMusicStreamed) {
    if (!snd.manager) return MusicLoad::kNoPlayer;
    return LoadStreamMusic(*this, snd, name, mode) ? MusicLoad::kLoaded : MusicLoad::kFailed;
  }
  if (!seq || !seq->IsDeviceAvailable()) return MusicLoad::kNoPlayer;
  engine::IDataSet* set = snd.host ? snd.host->ArchiveSetOf(engine::kArchiveMidi) : nullptr;
  if (!set || !set->OpenFile(name, false)) return MusicLoad::kSongMissing;
  const int32_t size = set->GetFileSize();
  if (size < 0 || !seq->LoadSongFrom(*set, static_cast<uint32_t>(size), name.c_str())) {
    ShowFailure(kMidiOpenFailed);
    set->CloseFile();
    SetChannelState(kMusic, kFree);
    return MusicLoad::kFailed;
  }
  MusicLoad r = MusicLoad::kLoaded;
  if (PlaysNow(mode)) {
    SetMusicLoop(mode == kModeLoop ? 1 : 0);
    if (snd.settings().m_musicOn) {
      snd.SetMixer(1, snd.settings().m_musicVolume);
      if (!seq->Play(snd.host, GetMusicLoop(), 0)) {
        ShowFailure(kMusicPlayFailed);
        SetChannelState(kMusic, kFree);
        r = MusicLoad::kPlayFailed;
      }
    }
  }
  set->CloseFile();
  return r;
}

void CScriptContext::StopMusicInForce() {
  Sound snd(*this);
  if (m_musicKind == kMusicMidi) {
    engine::IMidiPlayer* seq = Sequencer();
    if (seq && seq->IsPlaying()) {
      seq->Stop();
      seq->ClearCurrentSong();
    }
  } else if (m_musicKind == kMusicStreamed && snd.manager) {
    snd.manager->StopChannel(kMusic, false);
    if (m_musicEntryOpen) {
      m_musicEntryOpen = 0;
      snd.CloseMusicEntry();
    }
    snd.manager->ReleaseChannel(kMusic);
  }
}

void CScriptContext::RestartMusic(uint8_t loop) {
  SetMusicLoop(loop);
  Sound snd(*this);
  if (snd.ctx && snd.settings().m_musicOn) {
    const uint8_t volume = snd.settings().m_musicVolume;
    engine::IMidiPlayer* seq = Sequencer();
    if (m_musicKind == kMusicMidi && seq && seq->IsDeviceAvailable()) {
      seq->Stop();
      snd.SetMixer(1, volume);
      if (!seq->Play(snd.host, loop == 1 ? 1 : 0, 0)) ShowFailure(kMusicPlayFailed);
    } else if (m_musicKind == kMusicStreamed && m_musicEntryOpen && snd.manager) {
      snd.SetMixer(1, volume);
      snd.manager->SetChannelVolume(kMusic, volume);
      snd.manager->Play(kMusic, loop == 1 ? 1 : 0, 0);
    }
  }
  m_musicPlaying = 1;
}

void CScriptContext::FadeOutMusic(int32_t ms) {
  m_musicPlaying = 0;
  Sound snd(*this);
  if (m_musicKind == kMusicMidi) {
    if (engine::IMidiPlayer* seq = Sequencer()) {
      if (ms < 1)
        seq->Stop();
      else
        seq->FadeOut(SequencerFadeLength(ms));
    }
  } else if (m_musicKind == kMusicStreamed && snd.manager) {
    if (ms > 0)
      snd.manager->FadeOutChannel(kMusic, static_cast<uint32_t>(ms));
    else
      snd.manager->StopChannel(kMusic, false);
  }
}

void CScriptContext::StopMusic() {
  Sound snd(*this);
  engine::IMidiPlayer* seq = Sequencer();
  if (m_musicKind == kMusicMidi && seq)
    seq->Stop();
  else if (m_musicKind == kMusicStreamed && snd.manager)
    snd.manager->StopChannel(kMusic, false);
  m_musicPlaying = 0;
}

uint32_t CScriptContext::MusicPosition() {
  Sound snd(*this);
  // The player gives 0 while the CD does not play.
  uint32_t cd_ms = 0;
  if (m_musicKind == kMusicCd && m_cdAudio) m_cdAudio->GetPosition(0, &cd_ms);
  return MusicPositionOfKind(snd, Sequencer(), m_musicKind, cd_ms);
}

namespace {

// The transitions' music through the context's own routines.
class SorbeMusicFades final : public engine::IMusicFades {
 public:
  void StartMusic(engine::ScriptCore& s, int32_t ms, uint8_t loop, int32_t) override {
    engine::StartMusicWithFadeIn(s, ms, loop);
  }
  void FadeMusic(engine::ScriptCore& s, int32_t ms) override {
    if (CScriptContext* c = SorbeContext(s)) c->FadeOutMusic(ms);
  }
  void StopMusic(engine::ScriptCore& s) override {
    if (CScriptContext* c = SorbeContext(s)) c->StopMusic();
  }
  bool FadePass(engine::ScriptCore& s, uint8_t mode, uint32_t now) override {
    return engine::MusicFadePass(s, mode, now);
  }
};

// Op 112: name, u8 mode. Always the streamed Ogg file of the name's title.
uint32_t CmdLoadMusic(engine::ScriptCore& s, int32_t) {
  char raw[engine::ScriptCore::kNameSize + 1];
  s.ReadName(raw);
  const uint8_t mode = s.ReadByte();
  if (CScriptContext* c = SorbeContext(s); c && !s.m_stopped) c->PlayMusic(FileTitle(raw) + ".OGG", mode);
  return engine::Completed(s);
}

// Op 113: u8 b (0 looping). A track the stream player let go is loaded
// again first.
uint32_t CmdRestartMusic(engine::ScriptCore& s, int32_t) {
  const uint8_t b = s.ReadByte();
  CScriptContext* c = SorbeContext(s);
  if (!c || s.m_stopped) return engine::Completed(s);
  engine::ISoundManager* manager = s.links().soundSystem ? s.links().soundSystem->manager() : nullptr;
  // Before any music there is nothing to load again.
  if (manager && !manager->IsChannelPlaying(kMusic) && !c->m_musicName.empty())
    c->PlayMusic(c->m_musicName, kModeLoadOnly);
  c->RestartMusic(b == 0 ? 1 : 0);
  return engine::Completed(s);
}

// Ops 114 and 146: value ms.
uint32_t CmdFadeOutMusic(engine::ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  if (CScriptContext* c = SorbeContext(s); c && !s.m_stopped) c->FadeOutMusic(ms);
  return engine::Completed(s);
}

// Op 115.
uint32_t CmdStopMusic(engine::ScriptCore& s, int32_t) {
  if (CScriptContext* c = SorbeContext(s)) c->StopMusic();
  return engine::Completed(s);
}

// Op 117: value n (0-95; 0-31 once and waited for, 32-63 once, 64-95
// looping, each on channel n mod 32). The argument: kSkippableMessageMutes
// or 0.
uint32_t CmdPlayEffect(engine::ScriptCore& s, int32_t arg) {
  const int32_t n = s.ReadValue();
  if (s.m_stopped || n < 0 || n > 95) return engine::Completed(s);
  const int32_t ch = n % kEffectChannels;
  const uint8_t looping = n >= 64 ? 1 : 0;
  const bool waited = n < 32;
  s.SetChannelState(ch, looping ? kStarted : kOnce);
  Sound snd(s);
  if (!snd.manager || !snd.ctx) return engine::Completed(s);
  snd.manager->SetChannelLooping(ch, looping);
  if (snd.settings().m_effectsOn == 0) return engine::Completed(s);
  // Nothing waits while skipping: a waited effect is not heard then.
  if (waited && (s.IsSkipping(false) || (arg == kSkippableMessageMutes && s.CanSkipMessage(false))))
    return engine::Completed(s);
  snd.manager->SetChannelVolume(ch, snd.settings().m_effectVolume);
  snd.manager->Play(ch, looping, waited ? 1 : 0);
  s.SetWaitedSeChannel(-1);
  if (!waited) return engine::Completed(s);
  // The slow update ends the wait when the channel stops.
  s.SetWaitedSeChannel(ch);
  ShowWaitMark(s);
  return 1;
}

// Op 119: name, u8 mode (1: nobody waits for it).
uint32_t CmdPlayVoice(engine::ScriptCore& s, int32_t) {
  char name[engine::ScriptCore::kNameSize + 1];
  s.ReadName(name);
  const uint8_t mode = s.ReadByte();
  if (s.m_stopped) return engine::Completed(s);
  Sound snd(s);
  EndVoice(s, snd);
  if (snd.manager) snd.manager->ReleaseChannel(kVoice);
  if (!snd.ctx || !snd.manager || !snd.system || snd.settings().m_voiceOn == 0 || IsSkippingNow(s))
    return engine::Completed(s);
  bool loaded = false;
  if (engine::IDataSet* entry = snd.host ? snd.host->FindVoiceFile(name, false) : nullptr) {
    const int32_t size = entry->GetFileSize();
    loaded = size >= 0 && snd.system->LoadSoundFrom(*entry, static_cast<uint32_t>(size), kVoice);
    entry->CloseFile();
  }
  if (!loaded) {
    ShowFailure(kVoiceLoadFailed);
    s.SetChannelState(kVoice, kFree);
    return engine::Completed(s);
  }
  s.SetChannelState(kVoice, kLoaded);
  snd.manager->SetChannelVolume(kVoice, snd.settings().m_voiceVolume);
  snd.manager->Play(kVoice, 0, 0);
  ShowWaitMark(s);
  if (mode == 1) {
    s.SetVoiceState(1);
    s.SetChannelState(kVoice, kStarted);
    return engine::Completed(s);
  }
  // The main window ends the wait when the voice has stopped.
  s.SetVoiceState(2);
  s.SetChannelState(kVoice, kOnce);
  return 1;
}

// Op 124: u8 target (0 a flag), u16 number.
uint32_t CmdMusicPosition(engine::ScriptCore& s, int32_t) {
  const uint8_t target = s.ReadByte();
  const uint16_t number = s.ReadWord();
  if (CScriptContext* c = SorbeContext(s); c && !s.m_stopped) StorePosition(s, target, number, c->MusicPosition());
  return engine::Completed(s);
}

// Op 145: value n, u8 b (not 0: looping). The numbered wave file "Mnn.WAV".
uint32_t CmdPlayNumberedMusic(engine::ScriptCore& s, int32_t) {
  const int32_t n = s.ReadValue();
  const uint8_t b = s.ReadByte();
  CScriptContext* c = SorbeContext(s);
  if (!c || s.m_stopped) return engine::Completed(s);
  char name[16];
  std::snprintf(name, sizeof name, "M%02d.WAV", n);
  c->PlayMusic(name, kModeLoadOnly);
  c->RestartMusic(b != 0 ? 1 : 0);
  return engine::Completed(s);
}

}  // namespace

engine::IMusicFades& CScriptContext::MusicFades() {
  static SorbeMusicFades fades;
  return fades;
}

void AddSorbeSoundCommands(engine::OpcodeTable& t) {
  t.Set(112, CmdLoadMusic)
      .Set(113, CmdRestartMusic)
      .Set(114, CmdFadeOutMusic)
      .Set(115, CmdStopMusic)
      .Set(117, CmdPlayEffect, kSkippableMessageMutes)
      .Set(119, CmdPlayVoice)
      .Set(124, CmdMusicPosition)
      .Set(145, CmdPlayNumberedMusic)
      .Set(146, CmdFadeOutMusic);
}

}  // namespace sorbe
