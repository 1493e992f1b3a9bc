// A thread of the engine's own (the stream player's feeder, fade and
// position threads) that its clock knows of: under the virtual clock time
// does not move while the thread runs, only while it waits through the clock
// (ClockEvent waits, the clock's Sleep), so a headless run does the same
// work at the same virtual moments every time.
#pragma once
#include <functional>
#include <thread>

#include "platform/clock.h"

namespace plat {

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `body` on a new thread; false when none could be made.
  bool Start(Clock& clock, std::function<void()> body);
  // Waits until the thread has ended (nothing when none runs).
  void Join();
  bool Started() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace plat
