// The song-slot rules a program's profile can hand the MIDI sequencer
// besides KOLVEN's (sound/midi_player.h, MidiSlotFromName).
#pragma once
#include <cstdint>

namespace engine {

// DORVA's: the sixth and seventh characters of the name, when both are
// digits, as a two-digit number plus one; else 0.
int32_t MidiSlotFromSixthSeventh(const char* name);

}  // namespace engine
