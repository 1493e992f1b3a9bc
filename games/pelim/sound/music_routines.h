// PELIM's music: SORBE's routines (games/sorbe/script) with the music kind
// 4, CD audio, in real use. Kind 1 is the window's MIDI sequencer (KOLVEN's
// player, which counts a fade's length in its own unit, so SORBE's
// Sequencer() and SequencerFadeLength() already are PELIM's); kind 2 is the
// track streamed on channel 33; kind 4 the main window's CD-audio player.
//
// PELIM's script context overrides SORBE's virtual routines with these and
// puts the two commands in its opcode table. Each keeps the script's record
// (kind, playing and loop bytes) even when the object it would drive is
// missing.
#pragma once
#include <cstdint>
#include <string_view>

#include "games/sorbe/script/script_context.h"
#include "script/script_core.h"

namespace pelim {

// PlayMusic: a CD track in force is closed first (SORBE's routine never
// meets kind 4 and would start the new music over it), then SORBE's.
void PlayMusic(sorbe::CScriptContext& c, std::string_view name, uint8_t mode);
// RestartMusic: kinds 1 and 2 as SORBE's; kind 4 with the music on takes
// the track from the current music name (its first run of digits), sets
// mixer line 2 to the music volume, sets the track (looping for `loop` 1)
// and plays it. The music counts as playing in every case.
void RestartMusic(sorbe::CScriptContext& c, uint8_t loop);
// FadeOutMusic and StopMusic: SORBE's, and a CD track faded over `ms` (0
// closes it at once) or closed.
void FadeOutMusic(sorbe::CScriptContext& c, int32_t ms);
void StopMusic(sorbe::CScriptContext& c);

// Op 112: name, u8 mode. A name ending in ".WAV" (any case) is played as
// the ".OGG" file of its title; other names as they stand.
uint32_t CmdLoadMusic(engine::ScriptCore& s, int32_t);
// Op 145: value track, u8 loop. The music in force stopped by its kind, the
// CD track set (looping for loop not 0) and, with the music on, played.
uint32_t CmdPlayCdTrack(engine::ScriptCore& s, int32_t);

}  // namespace pelim
