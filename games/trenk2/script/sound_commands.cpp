// TRENK2's music commands and the script context's music routines. The
// music is a MIDI song (kind 1), a wave track streamed on channel 33 (kind
// 2, found by the name with ".WAV" in the wave music sets) or a CD track
// through the main window's CD-audio player (kind 4). Every routine keeps
// the script's record (kind, playing and loop bytes, channel 33's state)
// even when the object it would drive is missing.
//
// The transitions with music (ops 94 and 95) run the 50 ms update between
// their frames on the main thread and end with their last frame; a fade
// still under way goes on in the window's update.
#include <string>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "games/trenk2/script/opcode_table.h"
#include "games/trenk2/script/script_context.h"
#include "platform/files.h"
#include "script/music_fades.h"
#include "script/opcode_table.h"
#include "script/sound_rules.h"
#include "sound/cd_audio_player.h"

namespace trenk2 {

namespace {

using namespace engine::sound_rules;
using engine::Completed;
using engine::ScriptCore;

constexpr const char* kMidiOpenFailed = "MIDI デバイスのオープンに失敗しました。";
constexpr const char* kMusicPlayFailed = "音楽の再生に失敗しました。";
constexpr int32_t kMidiLine = 1;
constexpr int32_t kCdLine = engine::CCdAudioPlayer::kCdLine;

bool PlaysNow(uint8_t mode) { return mode == kModeLoop || mode == kModeOnce; }

// Whether the wave music sets have `file` (its entry closed again).
bool HasStreamFile(Sound& snd, const std::string& file) {
  if (!snd.host || !plat::IsPlainFileName(file)) return false;
  engine::IDataSet* entry = snd.host->FindBgmFile(file, true);
  if (!entry) return false;
  entry->CloseFile();
  return true;
}

}  // namespace

void CScriptContext::StopCurrentMusic(bool cd_too) {
  Sound snd(*this);
  if (m_musicKind == kMusicMidi) {
    if (snd.midi) {
      snd.midi->Stop();
      snd.midi->ClearCurrentSong();
    }
  } else if (m_musicKind == kMusicStreamed) {
    if (snd.manager) snd.manager->StopChannel(kMusic, false);
    if (m_musicEntryOpen) {
      m_musicEntryOpen = 0;
      snd.CloseMusicEntry();
    }
    if (snd.manager) snd.manager->ReleaseChannel(kMusic);
  } else if (m_musicKind == kMusicCd && cd_too && m_cdAudio && m_cdAudio->deviceId() != 0) {
    m_cdAudio->Close();
  }
}

void CScriptContext::PlayMusic(const std::string& name, uint8_t mode) {
  m_musicName = name;
  SetChannelName(*this, kMusic, name);
  SetChannelState(kMusic, MusicStateOfMode(mode));
  Sound snd(*this);
  if (!snd.ctx) return;
  StopCurrentMusic(true);
  const std::string wave = name + ".WAV";
  m_musicKind = HasStreamFile(snd, wave) ? kMusicStreamed : kMusicMidi;
  if (m_musicKind == kMusicStreamed) {
    if (LoadStreamMusic(*this, snd, wave, mode) && PlaysNow(mode)) m_musicPlaying = 1;
    return;
  }
  if (!snd.HasMidiDevice()) {
    if (PlaysNow(mode)) m_musicPlaying = 1;
    return;
  }
  engine::IDataSet* set = snd.host ? snd.host->ArchiveSetOf(engine::kArchiveMidi) : nullptr;
  const bool opened = set && plat::IsPlainFileName(name) && set->OpenFile(name, false);
  const int32_t size = opened ? set->GetFileSize() : -1;
  if (size < 0 || !snd.midi->LoadSongFrom(*set, static_cast<uint32_t>(size), name.c_str())) {
    ShowFailure(kMidiOpenFailed);
    if (opened) set->CloseFile();
    SetChannelState(kMusic, kFree);
    return;
  }
  set->CloseFile();
  if (!PlaysNow(mode)) return;
  SetMusicLoop(mode == kModeLoop ? 1 : 0);
  if (snd.settings().m_musicOn) {
    snd.SetMixer(kMidiLine, snd.settings().m_musicVolume);
    if (!snd.midi->Play(nullptr, GetMusicLoop(), 0)) {
      ShowFailure(kMusicPlayFailed);
      SetChannelState(kMusic, kFree);
    }
  }
  m_musicPlaying = 1;
}

void CScriptContext::RestartMusic(int32_t ms, uint8_t loop) {
  Sound snd(*this);
  if (snd.ctx) {
    engine::sound_rules::RestartMusic(*this, snd, ms, loop);
  } else {
    SetMusicLoop(loop);
    m_musicPlaying = 1;
  }
}

void CScriptContext::PlayCdTrack(int32_t track, uint8_t loop, int32_t ms) {
  Sound snd(*this);
  engine::CCdAudioPlayer* cd = m_cdAudio;
  if (!cd || !snd.ctx) return;
  // The player prepares a fade-in only while nothing plays.
  if (ms > 0 && cd->IsPlaying()) cd->Close();
  snd.SetMixer(kCdLine, snd.settings().m_musicVolume);
  cd->SetTrack(track, loop != 0);
  if (!snd.settings().m_musicOn) return;
  // The line goes to 0 only under a fade that raises it again.
  if (ms > 0 && cd->FadeIn(static_cast<uint32_t>(ms)) && cd->IsFading()) snd.SetMixer(kCdLine, 0);
  cd->Play();
}

void CScriptContext::StartTransitionMusic(int32_t ms, uint8_t loop, int32_t track) {
  if (track > 0 && m_musicKind != kMusicCd) {
    // A song or stream in force would play on under the CD, out of reach
    // of every stop once the kind is 4.
    StopCurrentMusic(false);
    m_musicKind = kMusicCd;
  }
  if (m_musicKind == kMusicCd) {
    SetMusicLoop(loop);
    // Without a track of its own the CD plays the one it has.
    PlayCdTrack(track > 0 ? track : (m_cdAudio ? m_cdAudio->track() : 0), loop, ms);
    m_musicPlaying = 1;
    return;
  }
  Sound snd(*this);
  if (m_musicKind == kMusicStreamed && snd.manager && snd.manager->IsChannelPlaying(kMusic))
    snd.manager->StopChannel(kMusic, false);
  RestartMusic(ms, loop);
}

void CScriptContext::PlayCd(int32_t track, uint8_t loop, int32_t ms) {
  StopCurrentMusic(false);
  m_musicKind = kMusicCd;
  SetMusicLoop(loop != 0 ? 1 : 0);
  PlayCdTrack(track, loop, ms);
  m_musicPlaying = 1;
}

void CScriptContext::FadeOutMusic(int32_t ms) {
  Sound snd(*this);
  m_musicPlaying = 0;
  switch (m_musicKind) {
    case kMusicMidi:
      if (snd.midi) {
        if (ms < 1)
          snd.midi->Stop();
        else
          snd.midi->FadeOut(ms);
      }
      break;
    case kMusicStreamed:
      if (snd.manager) {
        if (ms < 1)
          snd.manager->StopChannel(kMusic, false);
        else
          snd.manager->FadeOutChannel(kMusic, static_cast<uint32_t>(ms));
      }
      break;
    case kMusicCd:
      StopCdMusic(ms);
      break;
    default:
      break;
  }
}

void CScriptContext::StopMusic() {
  engine::StopMusic(*this);
  if (m_musicKind == kMusicCd && m_cdAudio) m_cdAudio->Close();
  m_musicPlaying = 0;
}

namespace {

// The transitions' music through the context's routines. The pass is the
// 50 ms update with the time, then whether the music's fade of `mode` (1
// in, 2 out) still goes on; the command does not wait for it after the
// picture.
class Trenk2MusicFades final : public engine::IMusicFades {
 public:
  void StartMusic(ScriptCore& s, int32_t ms, uint8_t loop, int32_t track) override {
    if (CScriptContext* c = Trenk2Context(s)) c->StartTransitionMusic(ms, loop, track);
  }
  void FadeMusic(ScriptCore& s, int32_t ms) override {
    if (CScriptContext* c = Trenk2Context(s)) c->FadeOutMusic(ms);
  }
  void StopMusic(ScriptCore& s) override {
    if (CScriptContext* c = Trenk2Context(s)) c->StopMusic();
  }
  bool FadePass(ScriptCore& s, uint8_t mode, uint32_t now) override {
    const engine::ScriptLinks& l = s.links();
    CScriptContext* c = Trenk2Context(s);
    if (!c || !l.host || l.host->IsQuitting()) return false;
    l.host->RunSlowTick(now);
    Sound snd(s);
    switch (c->GetMusicKind()) {
      case 0:
        return false;
      case CScriptContext::kMusicMidi:
        if (!snd.midi) return false;
        if (mode == 1) return snd.midi->IsFadeInPending();
        if (mode == 2) return snd.midi->IsFadeOutPending();
        return true;
      case CScriptContext::kMusicStreamed:
        if (!snd.manager) return false;
        if (mode == 1) return snd.manager->IsFadingIn(kMusic);
        if (mode == 2) return snd.manager->IsFadingOut(kMusic);
        return true;
      case CScriptContext::kMusicCd:
        if (mode == 1 || mode == 2) return c->cdAudio() && c->cdAudio()->IsFading();
        return true;
      default:
        return true;
    }
  }
  bool WaitsForFadeAfterPicture() const override { return false; }
};

// The CD as the music's third kind for the shared ops 124 and 159.
class Trenk2SoundHooks final : public engine::ISoundHooks {
 public:
  // The player gives 0 while the CD does not play.
  uint32_t OtherMusicPosition(ScriptCore& s) override {
    uint32_t ms = 0;
    CScriptContext* c = Trenk2Context(s);
    if (c && c->GetMusicKind() == CScriptContext::kMusicCd && c->cdAudio()) c->cdAudio()->GetPosition(0, &ms);
    return ms;
  }
  int32_t OtherMusicLine(const ScriptCore& s) override {
    return s.GetMusicKind() == CScriptContext::kMusicCd ? kCdLine : -1;
  }
  // Its names carry no extension: the kind stays, and a stream is found
  // and loaded again by op 112's lookup; a MIDI song and a CD track do not
  // use the device.
  bool ReloadMusic(ScriptCore& s, uint8_t mode) override {
    CScriptContext* c = Trenk2Context(s);
    if (c && c->GetMusicKind() == CScriptContext::kMusicStreamed) c->PlayMusic(c->m_musicName, mode);
    return true;
  }
};

// Op 112: name, u8 mode (0 loop, 1 load only, 2 once).
uint32_t CmdLoadMusic(ScriptCore& s, int32_t) {
  char raw[ScriptCore::kNameSize + 1];
  s.ReadName(raw);
  const uint8_t mode = s.ReadByte();
  if (CScriptContext* c = Trenk2Context(s); c && !s.m_stopped) c->PlayMusic(raw, mode);
  return Completed(s);
}

// Op 113: u8 b (0 looping), value fade-in ms.
uint32_t CmdRestartMusic(ScriptCore& s, int32_t) {
  const uint8_t loop = s.ReadByte() == 0 ? 1 : 0;
  const int32_t ms = s.ReadValue();
  if (CScriptContext* c = Trenk2Context(s); c && !s.m_stopped) c->RestartMusic(ms, loop);
  return Completed(s);
}

// Op 144: value first, value last.
uint32_t CmdCdTrackRange(ScriptCore& s, int32_t) {
  const int32_t first = s.ReadValue();
  const int32_t last = s.ReadValue();
  if (CScriptContext* c = Trenk2Context(s); c && !s.m_stopped && c->cdAudio()) c->cdAudio()->SetTrackRange(first, last);
  return Completed(s);
}

// Op 145: value track, u8 loop, value fade-in ms.
uint32_t CmdPlayCd(ScriptCore& s, int32_t) {
  const int32_t track = s.ReadValue();
  const uint8_t loop = s.ReadByte();
  const int32_t ms = s.ReadValue();
  if (CScriptContext* c = Trenk2Context(s); c && !s.m_stopped) c->PlayCd(track, loop, ms);
  return Completed(s);
}

// Op 146: value ms (0 closes the CD at once).
uint32_t CmdStopCd(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  if (CScriptContext* c = Trenk2Context(s); c && !s.m_stopped) c->StopCdMusic(ms);
  return Completed(s);
}

}  // namespace

engine::IMusicFades& CScriptContext::MusicFades() {
  static Trenk2MusicFades fades;
  return fades;
}

engine::ISoundHooks& CScriptContext::SoundHooks() {
  static Trenk2SoundHooks hooks;
  return hooks;
}

void AddTrenk2SoundCommands(engine::OpcodeTable& t) {
  const engine::OpcodeTable& k = engine::KolvenOpcodeTable();
  t.Set(94, k[94].handler, engine::kTransitionStartsMusic | engine::kTransitionEndsWithTrack)
      .Set(95, k[95].handler, engine::kTransitionEndsWithTrack)
      // A name no effect set has fails as a file that cannot be read.
      .Set(116, k[116].handler, 1)
      .Set(112, CmdLoadMusic)
      .Set(113, CmdRestartMusic)
      .Set(144, CmdCdTrackRange)
      .Set(145, CmdPlayCd)
      .Set(146, CmdStopCd);
}

}  // namespace trenk2
