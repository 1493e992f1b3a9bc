// DORVA's MIDI song slot: the sixth and seventh characters of the song's
// name, when both are digits, as a two-digit number plus one; else 0. The
// sequencer's load refuses 32 and above, so names numbered 31 to 99 there
// do not load, and slot 0 loads but plays nothing. The rule lives with the
// program's profile, which hands it to the sequencer.
#pragma once
#include <cstdint>

#include "engine/song_slot_rules.h"

namespace dorva {

using engine::MidiSlotFromSixthSeventh;

}  // namespace dorva
