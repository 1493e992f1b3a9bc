#include "games/dorva/sound/song_slot.h"

namespace dorva {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int32_t MidiSlotFromSixthSeventh(const char* name) {
  if (!name) return 0;
  // A shorter name ends before the sixth or seventh character.
  for (int i = 0; i < 6; ++i)
    if (!name[i]) return 0;
  if (!IsDigit(name[5]) || !IsDigit(name[6])) return 0;
  return (name[5] - '0') * 10 + (name[6] - '0') + 1;
}

}  // namespace dorva
