// DORVA's MIDI song slot: the sixth and seventh characters of the song's
// name, when both are digits, as a two-digit number plus one; else 0. The
// sequencer's load refuses 32 and above, so names numbered 31 to 99 there
// do not load, and slot 0 loads but plays nothing.
#pragma once
#include <cstdint>

namespace dorva {

int32_t MidiSlotFromSixthSeventh(const char* name);

}  // namespace dorva
