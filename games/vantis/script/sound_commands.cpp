// VANTIS's music, voice and sound-effect commands and its context's music
// routines. The music is a MIDI song on KOLVEN's sequencer (kind 1) or a
// wave file streamed on channel 33 of VANTIS's sound manager (kind 2); the
// voice is loaded (op 120), played (op 119) and waited for (op 122) on
// channel 32; the effects play on channels 0-31. The fade, the stop, the
// position and the effects are SORBE's and KOLVEN's commands.
#include "games/vantis/script/sound_commands.h"

#include <string>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/vantis/script/script_context.h"
#include "script/sound_rules.h"

namespace vantis {

namespace {

using namespace engine::sound_rules;

constexpr int32_t kChannels = engine::ScriptCore::kChannelCount;

bool PlaysNow(uint8_t mode) { return mode == kModeLoop || mode == kModeOnce; }

// Op 112: name, u8 mode (0 looping, 1 load only, 2 once): the name as the
// script gives it.
uint32_t CmdLoadMusic(engine::ScriptCore& s, int32_t) {
  char name[engine::ScriptCore::kNameSize + 1];
  s.ReadName(name);
  const uint8_t mode = s.ReadByte();
  if (CScriptContext* c = VantisContext(s); c && !s.m_stopped) c->PlayMusic(name, mode);
  return engine::Completed(s);
}

// Op 113: u8 b (0 looping): the loaded music played again.
uint32_t CmdRestartMusic(engine::ScriptCore& s, int32_t) {
  const uint8_t b = s.ReadByte();
  if (CScriptContext* c = VantisContext(s); c && !s.m_stopped) c->RestartMusic(b == 0 ? 1 : 0);
  return engine::Completed(s);
}

// Op 122: waits for the voice. With voices on and the text hidden the
// voice is always waited for; else a skipping text window ends it.
uint32_t CmdWaitVoice(engine::ScriptCore& s, int32_t) {
  if (s.GetVoiceState() == 0) return engine::Completed(s);
  Sound snd(s);
  const bool voice_only = snd.ctx && snd.settings().m_voiceOn != 0 && snd.settings().m_textShown == 0;
  if (!voice_only && snd.host && snd.host->IsAnyTextWindowSkipping()) {
    if (snd.manager && snd.manager->IsChannelPlaying(kVoice)) snd.manager->StopChannel(kVoice, false);
    return engine::Completed(s);
  }
  // The main window ends the wait when the voice has stopped.
  s.SetVoiceState(2);
  return 1;
}

}  // namespace

uint8_t CScriptContext::MusicKindOf(std::string_view name) const {
  return engine::PathHasExtension(name, ".WAV") ? kMusicStreamed : kMusicMidi;
}

void CScriptContext::PlayMusic(std::string_view name, uint8_t mode) {
  const MusicLoad r = ChangeMusic(name, mode);
  if (PlaysNow(mode) && r != MusicLoad::kSongMissing && r != MusicLoad::kFailed) m_musicPlaying = 1;
}

void CScriptContext::StopMusicForMovie() {
  Sound snd(*this);
  if (!snd.manager) return;
  if (m_musicKind == kMusicStreamed) {
    if (snd.manager->IsChannelPlaying(kMusic)) {
      const uint8_t looping = snd.manager->IsChannelLooping(kMusic);
      snd.manager->StopChannel(kMusic, false);
      // The record says how the music plays again after the movie.
      SetChannelState(kMusic, looping ? kStarted : kOnce);
    }
    if (m_musicEntryOpen) {
      m_musicEntryOpen = 0;
      snd.CloseMusicEntry();
    }
    snd.manager->ReleaseChannel(kMusic);
  }
  for (int32_t ch = 0; ch < kChannels; ++ch) snd.manager->ReleaseChannel(ch);
}

void AddVantisSoundCommands(engine::OpcodeTable& t) {
  const engine::OpcodeTable& kolven = engine::KolvenOpcodeTable();
  const engine::OpcodeTable& sorbe = sorbe::SorbeOpcodeTable();
  // 114 (fade), 115 (stop), 116 (load an effect) and 124 (the position)
  // are SORBE's entries as they stand; 117 plays an effect as SORBE's does
  // without its test of a message that may be skipped.
  for (uint8_t code : {114, 115, 116, 124}) t.Set(code, sorbe[code].handler, sorbe[code].arg);
  t.Set(117, sorbe[117].handler, 0);
  t.Set(112, CmdLoadMusic).Set(113, CmdRestartMusic).Set(122, CmdWaitVoice);
  t.Set(119, kolven[119].handler, kVoiceWithoutCtrlSkip);
  t.Set(120, kolven[120].handler, kVoiceLoadShowsFailure);
  t.Set(127, kolven[127].handler, kolven[127].arg);
}

}  // namespace vantis
