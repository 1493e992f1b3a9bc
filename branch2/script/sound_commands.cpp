// MASTOV's sound commands: streamed music on channel 33 (music kind 2) or
// CD tracks through the CD-audio player (kind 4), sound effects on channels
// 0-31, the voice on channel 32, the category volumes, the output rate with
// the reload of every loaded sound, and the sounds restored after a load.
// Durations called scaled below are shortened by the effect speed e of the
// save header: t becomes (100 - e) * t / 100.
//
// The shared rules (a value's channel, the channel names, the loads, the
// reload) are script/sound_rules.h; ops 116, 117, 118, 119, 122, 125 and 126
// are the first branch's handlers unchanged, and ops 123, 124, 127, 159 and
// 180 the first branch's with MASTOV's hooks (the scaled fades, the CD).
#include <algorithm>
#include <cstring>
#include <string>

#include "branch2/script/opcode_table.h"
#include "branch2/script/script_context.h"
#include "platform/files.h"
#include "script/music_fades.h"
#include "script/opcode_table.h"
#include "script/script_core.h"
#include "script/sound_rules.h"
#include "sound/cd_audio_player.h"

namespace branch2 {

namespace {

using namespace engine::sound_rules;
using engine::Completed;
using engine::ScriptCore;

constexpr size_t kNameBuffer = ScriptCore::kNameSize + 1;
constexpr size_t kLongVoiceName = 28;
constexpr int32_t kStreamLine = 1;
constexpr int32_t kCdLine = 2;
constexpr uint8_t kMusicStreamed = 2;
constexpr uint8_t kMusicCd = 4;

bool HaveContext() { return engine::EngineContext::Current() != nullptr; }

// The main window's CD-audio player, kept by every program's context base
// (a handler of another program's table finds it there too).
engine::CCdAudioPlayer* CdPlayer(ScriptCore& s) {
  auto* c = dynamic_cast<engine::ScriptContextBase*>(&s);
  return c ? c->cdAudio() : nullptr;
}

// A duration shortened by the effect speed.
int32_t ScaledDuration(ScriptCore& s, int32_t t) {
  const int32_t e = s.links().save ? std::clamp<int32_t>(s.links().save->EffectSpeed(), 0, 100) : 0;
  return static_cast<int32_t>(int64_t{100 - e} * t / 100);
}

bool IsSkippingStrict(const ScriptCore& s) { return s.IsSkipping(true) || s.CanSkipMessage(true); }

void ClearChannelName(ScriptCore& s, int32_t ch) { SetChannelName(s, ch, std::string()); }

// Closes the CD device when it is open (a play in progress or paused).
void CloseCd(engine::CCdAudioPlayer* cd) {
  if (cd && cd->deviceId() != 0) cd->Close();
}

// Plays the CD track: line 2 at the music volume (at 0 first for a fade-in
// of `ms`, which rises to it), the track and its loop, then the play. The
// player prepares a fade-in only while nothing plays, so a track still
// playing is closed first (the play would close it anyway); and line 2 goes
// to 0 only under a fade that will raise it again, else the music would
// stay silent.
void PlayCdTrack(Sound& snd, engine::CCdAudioPlayer& cd, int32_t track, bool loop, int32_t ms) {
  if (ms > 0 && cd.IsPlaying()) cd.Close();
  snd.SetMixer(kCdLine, snd.settings().m_musicVolume);
  cd.SetTrack(track, loop);
  if (ms > 0 && cd.FadeIn(static_cast<uint32_t>(ms)) && cd.IsFading()) snd.SetMixer(kCdLine, 0);
  cd.Play();
}

// The streamed music at the music volume, with a fade-in of `ms` when above 0.
void PlayStream(Sound& snd, int32_t ms, uint8_t loop) {
  snd.SetMixer(kStreamLine, snd.settings().m_musicVolume);
  snd.manager->SetChannelVolume(kMusic, snd.settings().m_musicVolume);
  if (ms > 0) snd.manager->PrepareFadeIn(kMusic, static_cast<uint32_t>(ms));
  snd.manager->Play(kMusic, loop, 0);
}

// Opcode 112: name, byte mode (0 loop, 1 load only, 2 once).
uint32_t CmdLoadMusic(ScriptCore& s, int32_t) {
  char raw[kNameBuffer];
  s.ReadName(raw);
  const uint8_t mode = s.ReadByte();
  if (s.m_stopped || !HaveContext()) return Completed(s);
  Sound snd(s);
  const std::string name(raw);
  SetChannelName(s, kMusic, name);
  s.SetChannelState(kMusic, MusicStateOfMode(mode));
  if (s.m_musicKind == kMusicCd) CloseCd(CdPlayer(s));
  s.m_musicKind = kMusicStreamed;
  if (LoadStreamMusic(s, snd, name, mode) && snd.manager && (mode == kModeLoop || mode == kModeOnce))
    s.m_musicPlaying = 1;
  return Completed(s);
}

// Opcode 113: byte b (0 loop), value fade-in ms.
uint32_t CmdPlayMusic(ScriptCore& s, int32_t) {
  const uint8_t loop = s.ReadByte() == 0 ? 1 : 0;
  const int32_t ms = s.ReadValue();
  if (s.m_stopped || !HaveContext()) return Completed(s);
  Sound snd(s);
  if (s.m_musicKind == kMusicStreamed && snd.manager) {
    s.SetMusicLoop(loop);
    snd.manager->SetBgmMute(snd.settings().m_musicOn == 0 ? 1 : 0);
    if (s.m_musicEntryOpen) {
      PlayStream(snd, ms, loop);
      s.m_musicPlaying = 1;
    }
  }
  return Completed(s);
}

// A fade's duration as MASTOV takes it: scaled, 0 while skipping.
int32_t ScaledFade(ScriptCore& s, int32_t t) { return IsSkippingStrict(s) ? 0 : ScaledDuration(s, t); }

// Opcode 114: value ms (scaled; while skipping the music stops at once).
uint32_t CmdFadeOutMusic(ScriptCore& s, int32_t) {
  const int32_t t = s.ReadValue();
  if (s.m_stopped) return Completed(s);
  Sound snd(s);
  ClearChannelName(s, kMusic);
  s.m_musicPlaying = 0;
  if (s.m_musicKind == kMusicStreamed && snd.manager) {
    const int32_t ms = ScaledFade(s, t);
    if (ms < 1)
      snd.manager->StopChannel(kMusic, false);
    else
      snd.manager->FadeOutChannel(kMusic, static_cast<uint32_t>(ms));
  }
  return Completed(s);
}

// Opcode 115.
uint32_t CmdStopMusic(ScriptCore& s, int32_t) {
  Sound snd(s);
  ClearChannelName(s, kMusic);
  s.m_musicPlaying = 0;
  if (s.m_musicKind == kMusicStreamed && snd.manager) snd.manager->StopChannel(kMusic, false);
  return Completed(s);
}

// Opcode 120: name.
uint32_t CmdLoadVoice(ScriptCore& s, int32_t) {
  char name[kNameBuffer];
  s.ReadName(name);
  if (s.m_stopped) return Completed(s);
  if (CScriptContext* c = SecondBranch(s)) c->LoadVoiceByName(name);
  return Completed(s);
}

// Opcode 121: value ms.
uint32_t CmdFadeOutVoice(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  if (s.m_stopped) return Completed(s);
  CScriptContext* c = SecondBranch(s);
  if (!c) return Completed(s);
  c->FadeVoice(ms);
  if (ms <= 0) std::memset(c->m_voiceName, 0, sizeof c->m_voiceName);
  return Completed(s);
}

// Opcode 144: value first, value last.
uint32_t CmdCdTrackRange(ScriptCore& s, int32_t) {
  const int32_t first = s.ReadValue(), last = s.ReadValue();
  if (s.m_stopped) return Completed(s);
  if (engine::CCdAudioPlayer* cd = CdPlayer(s)) cd->SetTrackRange(first, last);
  return Completed(s);
}

// Opcode 145: value track, byte loop, value fade-in ms. The stream stops
// before the CD plays.
uint32_t CmdPlayCd(ScriptCore& s, int32_t) {
  const int32_t track = s.ReadValue();
  const uint8_t loop = s.ReadByte();
  const int32_t ms = s.ReadValue();
  if (s.m_stopped || !HaveContext()) return Completed(s);
  Sound snd(s);
  if (s.m_musicKind == kMusicStreamed && snd.manager) {
    snd.manager->StopChannel(kMusic, false);
    if (s.m_musicEntryOpen) snd.CloseMusicEntry();
    s.m_musicEntryOpen = 0;
    snd.manager->ReleaseChannel(kMusic);
  }
  s.m_musicKind = kMusicCd;
  engine::CCdAudioPlayer* cd = CdPlayer(s);
  if (!cd) return Completed(s);
  const uint8_t mute = snd.settings().m_musicOn == 0 ? 1 : 0;
  if (snd.manager) snd.manager->SetBgmMute(mute);
  if (snd.mixer) snd.mixer->SetCdMute(mute);
  PlayCdTrack(snd, *cd, track, loop != 0, ms);
  s.m_musicPlaying = 1;
  return Completed(s);
}

// Opcode 146: value ms (0 closes at once).
uint32_t CmdStopCd(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  if (s.m_stopped) return Completed(s);
  StopCdAudio(CdPlayer(s), ms);
  s.m_musicPlaying = 0;
  return Completed(s);
}

// Opcode 190: value fade-in ms. The looping channels of the saved state
// (the names and loop states a load leaves) are loaded and play again; the
// others fade out; the saved names become the live ones.
uint32_t CmdRestoreSounds(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !c || !HaveContext()) return Completed(s);
  Sound snd(s);
  if (!snd.manager) return Completed(s);
  // A saved name: at most 13 bytes, one plain file name.
  auto saved_name = [c](int32_t ch) {
    const char* field = reinterpret_cast<const char*>(c->m_savedChannelNames.data()) + ch * ScriptCore::kNameSize;
    return std::string(field, strnlen(field, ScriptCore::kNameSize));
  };
  for (int32_t ch = 0; ch < ScriptCore::kChannelCount; ++ch) {
    if (c->m_savedLoopStates[static_cast<size_t>(ch)] == 0) continue;
    const std::string name = saved_name(ch);
    if (!plat::IsPlainFileName(name)) {
      ShowFailure(ch == kMusic ? kMusicLoadFailed : kEffectLoadFailed);
      continue;
    }
    if (ch == kMusic) {
      engine::IDataSet* entry = snd.host ? snd.host->FindBgmFile(name, false) : nullptr;
      if (entry && snd.manager->LoadStreamTrack(name.c_str())) {
        s.m_musicKind = kMusicStreamed;
        s.m_musicEntryOpen = 1;
      } else {
        ShowFailure(kMusicLoadFailed);
        if (entry) entry->CloseFile();
      }
    } else {
      LoadEffect(snd, ch, name);
    }
  }
  for (int32_t ch = 0; ch < ScriptCore::kChannelCount; ++ch) {
    if (c->m_savedLoopStates[static_cast<size_t>(ch)] == 0) {
      snd.manager->FadeOutChannel(ch, static_cast<uint32_t>(std::max(ms, 0)));
      continue;
    }
    if (ch == kMusic) {
      PlayStream(snd, ms, 1);
      continue;
    }
    const uint8_t volume = snd.settings().m_effectVolume;
    snd.manager->SetChannelLooping(ch, 1);
    snd.manager->SetChannelVolume(ch, ms > 0 ? 0 : volume);
    snd.manager->Play(ch, 1, 0);
    if (ms > 0) snd.manager->FadeInChannel(ch, volume, static_cast<uint32_t>(ms));
  }
  for (int32_t ch = 0; ch < ScriptCore::kChannelCount; ++ch) SetChannelName(s, ch, saved_name(ch));
  return Completed(s);
}

// What MASTOV adds to the shared ops 123, 124, 159 and 180: the effect
// fades scaled (0 while skipping), the CD as the music's other kind (its
// position, mixer line 2), and the reloaded music always the streamed kind.
class MastovSoundHooks final : public engine::ISoundHooks {
 public:
  int32_t FadeDuration(ScriptCore& s, int32_t ms) override { return ScaledFade(s, ms); }
  uint32_t OtherMusicPosition(ScriptCore& s) override {
    uint32_t ms = 0;
    engine::CCdAudioPlayer* cd = CdPlayer(s);
    if (s.m_musicKind == kMusicCd && cd && cd->deviceId() != 0) cd->GetPosition(0, &ms);
    return ms;
  }
  int32_t OtherMusicLine(const ScriptCore& s) override { return s.m_musicKind == kMusicCd ? kCdLine : -1; }
  bool StreamedMusicOnly() const override { return true; }
};

// MASTOV's music beside the transitions of ops 94 and 95.
class MastovMusicFades final : public engine::IMusicFades {
 public:
  void StartMusic(ScriptCore& s, int32_t ms, uint8_t loop, int32_t track) override {
    if (CScriptContext* c = SecondBranch(s)) c->StartMusic(ms, loop, track);
  }
  void FadeMusic(ScriptCore& s, int32_t ms) override {
    if (CScriptContext* c = SecondBranch(s)) c->FadeMusic(ms);
  }
  // The slow update with the system time, then whether the fade of `mode`
  // (1 in, 2 out) still goes on; over once the quit is confirmed.
  bool FadePass(ScriptCore& s, uint8_t mode, uint32_t now) override {
    const engine::ScriptLinks& l = s.links();
    if (!l.host || l.host->IsQuitting()) return false;
    l.host->RunSlowTick(now);
    Sound snd(s);
    switch (s.GetMusicKind()) {
      case kMusicStreamed:
        if (!snd.manager) return false;
        return mode == 1 ? snd.manager->IsFadingIn(kMusic) : snd.manager->IsFadingOut(kMusic);
      case kMusicCd: {
        engine::CCdAudioPlayer* cd = CdPlayer(s);
        return cd && cd->IsFading();
      }
      default:
        // No music, or a kind without a fade to wait for: nothing holds the command.
        return false;
    }
  }
};

}  // namespace

bool CScriptContext::LoadVoiceByName(std::string_view name) {
  Sound snd(*this);
  EndVoice(*this, snd);
  if (snd.manager) snd.manager->ReleaseChannel(kVoice);
  std::memset(m_voiceName, 0, sizeof m_voiceName);
  if (!snd.system) return false;
  if (snd.system->GetStatus() == 2) return true;
  // Without voice data every voiced line goes without its voice, and
  // without a word.
  if (!snd.manager || !snd.ctx || !snd.ctx->app.m_voiceAvailable) return false;
  // Op 120's names have 13 characters; the message window's voice code
  // names its voice with up to 28. A voice that is not there is left out.
  const std::string file(name.substr(0, kLongVoiceName));
  engine::IDataSet* entry = snd.host ? snd.host->FindVoiceFile(file, true) : nullptr;
  if (!entry) return false;
  const int32_t size = entry->GetFileSize();
  const bool ok = size >= 0 && snd.system->LoadSoundFrom(*entry, static_cast<uint32_t>(size), kVoice);
  entry->CloseFile();
  if (ok) std::memcpy(m_voiceName, file.data(), file.size());
  return ok;
}

void CScriptContext::PlayVoice(uint8_t not_waited) {
  Sound snd(*this);
  EndVoice(*this, snd);
  if (!snd.ctx || !snd.manager || snd.settings().m_voiceOn == 0 || IsSkippingNow(*this)) return;
  snd.manager->SetChannelVolume(kVoice, snd.settings().m_voiceVolume);
  snd.manager->Play(kVoice, 0, 0);
  ShowWaitMark(*this);
  if (not_waited == 1) {
    SetVoiceState(1);
    SetChannelState(kVoice, kStarted);
  } else {
    SetVoiceState(2);
    SetChannelState(kVoice, kOnce);
  }
}

void CScriptContext::FadeVoice(int32_t ms) {
  Sound snd(*this);
  if (!snd.manager) return;
  if (ms > 0) {
    snd.manager->FadeOutChannel(kVoice, static_cast<uint32_t>(ms));
  } else {
    snd.manager->StopChannel(kVoice, true);
    SetVoiceState(0);
  }
}

void CScriptContext::StartMusic(int32_t ms, uint8_t loop, int32_t track) {
  if (!HaveContext()) return;
  Sound snd(*this);
  if (!snd.settings().m_musicOn) return;
  if (m_musicKind == kMusicCd && m_cdAudio) {
    PlayCdTrack(snd, *m_cdAudio, track, loop == 1, ms);
    m_musicPlaying = 1;
  } else if (m_musicKind == kMusicStreamed && snd.manager && m_musicEntryOpen) {
    if (snd.manager->IsChannelPlaying(kMusic)) snd.manager->StopChannel(kMusic, false);
    PlayStream(snd, ms, loop == 1 ? 1 : 0);
    m_musicPlaying = 1;
  }
}

void CScriptContext::FadeMusic(int32_t ms) {
  Sound snd(*this);
  m_musicPlaying = 0;
  if (m_musicKind == kMusicStreamed && snd.manager) {
    if (ms < 1)
      snd.manager->StopChannel(kMusic, false);
    else
      snd.manager->FadeOutChannel(kMusic, static_cast<uint32_t>(ms));
  } else if (m_musicKind == kMusicCd) {
    StopCd(ms);
  }
}

void CScriptContext::StopMusicAndCloseCd() {
  Sound snd(*this);
  ClearChannelName(*this, kMusic);
  m_musicPlaying = 0;
  if (m_musicKind == kMusicStreamed && snd.manager) snd.manager->StopChannel(kMusic, false);
  CloseCd(m_cdAudio);
}

void StopCdAudio(engine::CCdAudioPlayer* cd, int32_t ms) {
  if (!cd) return;
  if (ms == 0)
    CloseCd(cd);
  else
    cd->FadeOut(static_cast<uint32_t>(std::max(ms, 0)));
}

void CScriptContext::StopCd(int32_t ms) { StopCdAudio(m_cdAudio, ms); }

engine::IMusicFades& CScriptContext::MusicFades() {
  static MastovMusicFades fades;
  return fades;
}

engine::ISoundHooks& CScriptContext::SoundHooks() {
  static MastovSoundHooks hooks;
  return hooks;
}

void CScriptContext::KeepVoiceName() { std::memcpy(m_replayVoiceName, m_voiceName, sizeof m_replayVoiceName); }

void AddSoundCommands(engine::OpcodeTable& t) {
  // Op 116 is the shared load with a missing file reported as a failed
  // load: the sets say nothing of it themselves.
  t.Set(116, engine::KolvenOpcodeTable()[116].handler, 1);
  t.Set(112, CmdLoadMusic)
      .Set(113, CmdPlayMusic)
      .Set(114, CmdFadeOutMusic)
      .Set(115, CmdStopMusic)
      .Set(120, CmdLoadVoice)
      .Set(121, CmdFadeOutVoice)
      .Set(144, CmdCdTrackRange)
      .Set(145, CmdPlayCd)
      .Set(146, CmdStopCd)
      .Set(190, CmdRestoreSounds);
}

}  // namespace branch2
