// The calendar time of the desktop, as the save slots record it.
#pragma once
#include <cstdint>

namespace plat {

// Field by field as the save file stores it.
struct SystemTime {
  uint16_t year = 0;
  uint16_t month = 0;        // 1..12
  uint16_t day_of_week = 0;  // 0 Sunday .. 6 Saturday
  uint16_t day = 0;          // 1..31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

// The local time now.
SystemTime LocalTimeNow();
// `start` moved on by `ms` milliseconds, calendar-correct (no time zone).
SystemTime AddMilliseconds(const SystemTime& start, uint64_t ms);

}  // namespace plat
