// The frame times of the transitions, for measuring: with the environment
// variable VN_FRAME_LOG naming a file, each transition the layer manager runs
// appends one line to it when it ends:
//   transition <kind> <number> steps <n> slowest <ms> mean <ms> longest-gap <ms> total <ms>
// A step's time is its own work, from the clock poll that let it run (or
// the transition's start) to the end of its present on the window; the gap
// is the wall time between two presents (work and pacing). Off (no file),
// the layer manager only tests a null pointer.
#pragma once
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace engine {

class FrameLog {
 public:
  using Clock = std::chrono::steady_clock;

  // Appends to `path`; null when it cannot be opened.
  static std::unique_ptr<FrameLog> Open(const std::string& path);
  // From VN_FRAME_LOG; null when it is not set.
  static std::unique_ptr<FrameLog> FromEnvironment();
  ~FrameLog();

  void Begin(const char* kind, int32_t number);
  void Polled() { last_poll_ = Clock::now(); }
  void Presented();
  // Writes the line of the transition begun last (none when none is running).
  void End();

  // Begin and End around a scope; `log` may be null.
  class Scope {
   public:
    Scope(FrameLog* log, const char* kind, int32_t number) : log_(log) {
      if (log_) log_->Begin(kind, number);
    }
    ~Scope() {
      if (log_) log_->End();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    FrameLog* log_;
  };

 private:
  explicit FrameLog(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  int depth_ = 0;
  std::string kind_;
  int32_t number_ = 0;
  Clock::time_point start_, last_poll_, last_present_;
  int64_t steps_ = 0;
  double slowest_ms_ = 0, total_work_ms_ = 0, longest_gap_ms_ = 0;
};

}  // namespace engine
