#include "platform/worker_thread.h"

#include <system_error>

namespace plat {

bool WorkerThread::Start(Clock& clock, std::function<void()> body) {
  Join();
  // Counted from now, so the clock cannot move before the thread first waits.
  clock.AddWorker();
  try {
    thread_ = std::thread([&clock, body = std::move(body)] {
      clock.EnterWorker();
      body();
      clock.RemoveWorker();
    });
  } catch (const std::system_error&) {
    clock.RemoveWorker();
    return false;
  }
  return true;
}

void WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace plat
