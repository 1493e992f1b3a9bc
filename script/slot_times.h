// The order of save slots by their save times.
#pragma once

#include "platform/local_time.h"

namespace engine {

// `a` after `b`, compared field by field to the second.
inline bool SavedLaterToTheSecond(const plat::SystemTime& a, const plat::SystemTime& b) {
  const uint16_t x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const uint16_t y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  for (int i = 0; i < 6; ++i)
    if (x[i] != y[i]) return x[i] > y[i];
  return false;
}

}  // namespace engine
