/*
 * Adds the CD track to SORBE's music routines: a CD is handled before or after SORBE's version
 * runs or, for a restart, in its place. The two commands read their operands from the script and
 * then act through its context.
 */
#include "games/pelim/sound/music_routines.h"

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "script/opcode_table.h"
#include "script/sound_rules.h"
#include "sound/cd_audio_player.h"

namespace pelim {

namespace {

using namespace engine::sound_rules;
using sorbe::CScriptContext;

constexpr int32_t kCdLine = engine::CCdAudioPlayer::kCdLine;

void CloseCd(engine::CCdAudioPlayer* cd) {
  if (cd && cd->deviceId() != 0) cd->Close();
}

}  // namespace

void PlayMusic(CScriptContext& c, std::string_view name, uint8_t mode) {
  if (c.GetMusicKind() == CScriptContext::kMusicCd) CloseCd(c.cdAudio());
  // The qualified call runs SORBE's routine; a virtual one would reach PELIM's override, which
  // calls this function again.
  c.CScriptContext::PlayMusic(name, mode);
}

void RestartMusic(CScriptContext& c, uint8_t loop) {
  if (c.GetMusicKind() != CScriptContext::kMusicCd) {
    c.CScriptContext::RestartMusic(loop);
    return;
  }
  c.SetMusicLoop(loop);
  Sound snd(c);
  engine::CCdAudioPlayer* cd = c.cdAudio();
  if (snd.ctx && snd.settings().m_musicOn && cd) {
    snd.SetMixer(kCdLine, snd.settings().m_musicVolume);
    // Only a loop byte of 1 repeats the track here: 2 plays it once, though op 145 would loop it.
    cd->SetTrack(sorbe::ParseTrackNumber(c.m_musicName).second, loop == 1);
    cd->Play();
  }
  c.m_musicPlaying = 1;
}

void FadeOutMusic(CScriptContext& c, int32_t ms) {
  c.CScriptContext::FadeOutMusic(ms);
  // The kind is tested after SORBE's routine has run, so this relies on that routine leaving the
  // kind in place.
  if (c.GetMusicKind() == CScriptContext::kMusicCd) c.StopCdMusic(ms);
}

void StopMusic(CScriptContext& c) {
  c.CScriptContext::StopMusic();
  if (c.GetMusicKind() == CScriptContext::kMusicCd) c.StopCdMusic(0);
}

uint32_t CmdLoadMusic(engine::ScriptCore& s, int32_t) {
  char raw[engine::ScriptCore::kNameSize + 1];
  s.ReadName(raw);
  // The mode is read before the checks, so the script position moves past it even when nothing is
  // played.
  const uint8_t mode = s.ReadByte();
  if (CScriptContext* c = sorbe::SorbeContext(s); c && !s.m_stopped) c->PlayMusic(engine::WavNameAsOgg(raw), mode);
  return engine::Completed(s);
}

uint32_t CmdPlayCdTrack(engine::ScriptCore& s, int32_t) {
  const int32_t track = s.ReadValue();
  const uint8_t loop = s.ReadByte();
  CScriptContext* c = sorbe::SorbeContext(s);
  if (!c || s.m_stopped) return engine::Completed(s);
  // The old music is stopped by its kind, so this must come before the kind is overwritten on the
  // next line.
  c->StopMusicInForce();
  c->m_musicKind = CScriptContext::kMusicCd;
  Sound snd(s);
  if (engine::CCdAudioPlayer* cd = c->cdAudio(); cd && snd.ctx) {
    snd.SetMixer(kCdLine, snd.settings().m_musicVolume);
    cd->SetTrack(track, loop != 0);
    // With the music off the track is still set, and only the playing is left out.
    if (snd.settings().m_musicOn) cd->Play();
  }
  c->m_musicPlaying = 1;
  return engine::Completed(s);
}

}  // namespace pelim
