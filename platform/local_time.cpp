/*
 * Fills a SystemTime from the system clock, or from another SystemTime with milliseconds added.
 * Both paths end in FromTm, which undoes the offsets of std::tm: years from 1900 and months from
 * 0.
 */
#include "platform/local_time.h"

#include <sys/time.h>

#include <ctime>

namespace plat {

namespace {

SystemTime FromTm(const std::tm& t, uint32_t ms) {
  SystemTime s;
  s.year = static_cast<uint16_t>(t.tm_year + 1900);
  s.month = static_cast<uint16_t>(t.tm_mon + 1);
  s.day_of_week = static_cast<uint16_t>(t.tm_wday);
  s.day = static_cast<uint16_t>(t.tm_mday);
  s.hour = static_cast<uint16_t>(t.tm_hour);
  s.minute = static_cast<uint16_t>(t.tm_min);
  s.second = static_cast<uint16_t>(t.tm_sec);
  s.milliseconds = static_cast<uint16_t>(ms);
  return s;
}

}  // namespace

SystemTime LocalTimeNow() {
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::tm t{};
  time_t secs = tv.tv_sec;
  ::localtime_r(&secs, &t);
  return FromTm(t, static_cast<uint32_t>(tv.tv_usec / 1000));
}

SystemTime AddMilliseconds(const SystemTime& start, uint64_t ms) {
  std::tm t{};
  t.tm_year = start.year - 1900;
  t.tm_mon = start.month - 1;
  t.tm_mday = start.day;
  t.tm_hour = start.hour;
  t.tm_min = start.minute;
  t.tm_sec = start.second;
  const uint64_t total = start.milliseconds + ms;
  // timegm and gmtime_r both work without a time zone, so no daylight-saving change shifts the
  // result. With 900 ms at the start and 250 added, total is 1150: one second is carried and 150
  // ms stay.
  time_t secs = ::timegm(&t) + static_cast<time_t>(total / 1000);
  std::tm out{};
  ::gmtime_r(&secs, &out);
  return FromTm(out, static_cast<uint32_t>(total % 1000));
}

}  // namespace plat
