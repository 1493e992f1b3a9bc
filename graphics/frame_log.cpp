/*
 * Measures one outermost Begin/End pair at a time and appends a summary line to the log file when
 * it closes. Begin clears the totals, Polled and Presented move the time marks that each step is
 * measured from, and End prints and flushes. Nested pairs only change depth_, so their presents
 * add to the outer line.
 */
#include "graphics/frame_log.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

double Ms(FrameLog::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

std::unique_ptr<FrameLog> FrameLog::Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return nullptr;
  return std::unique_ptr<FrameLog>(new FrameLog(f));
}

std::unique_ptr<FrameLog> FrameLog::FromEnvironment() {
  const char* path = std::getenv("VN_FRAME_LOG");
  if (!path || !*path) return nullptr;
  return Open(path);
}

FrameLog::~FrameLog() { std::fclose(file_); }

void FrameLog::Begin(const char* kind, int32_t number) {
  // A transition run inside another (none does today) counts as its steps.
  if (depth_++ > 0) return;
  kind_ = kind;
  number_ = number;
  start_ = last_poll_ = last_present_ = Clock::now();
  steps_ = 0;
  slowest_ms_ = total_work_ms_ = longest_gap_ms_ = 0;
}

void FrameLog::Presented() {
  if (depth_ == 0) return;
  const Clock::time_point now = Clock::now();
  // The later mark is where this step's work began: with the last present at 4 ms, a poll at 10
  // and this present at 13, work is 3 ms and the gap 9.
  const double work = Ms(now - std::max(last_poll_, last_present_));
  slowest_ms_ = std::max(slowest_ms_, work);
  total_work_ms_ += work;
  longest_gap_ms_ = std::max(longest_gap_ms_, Ms(now - last_present_));
  last_present_ = now;
  ++steps_;
}

void FrameLog::End() {
  if (depth_ == 0 || --depth_ > 0) return;
  std::fprintf(file_, "transition %s %d steps %lld slowest %.3f mean %.3f longest-gap %.3f total %.3f\n",
               kind_.c_str(), number_, static_cast<long long>(steps_), slowest_ms_,
               steps_ ? total_work_ms_ / static_cast<double>(steps_) : 0.0, longest_gap_ms_,
               Ms(Clock::now() - start_));
  std::fflush(file_);
}

}  // namespace engine
