/*
 * A queue of messages behind one mutex, where Post adds at the back, Take removes from the front,
 * and WaitReal sleeps until something is there without taking it.
 */
#include "platform/messages.h"

#include <chrono>
#include <utility>

namespace plat {

void MessageQueue::Post(const Message& m) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    q_.push_back(m);
    if (wake_) wake_();
  }
  cv_.notify_one();
}

void MessageQueue::SetWakeHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mu_);
  wake_ = std::move(hook);
}

bool MessageQueue::Take(Message& out) {
  std::lock_guard<std::mutex> lock(mu_);
  if (q_.empty()) return false;
  out = q_.front();
  q_.pop_front();
  return true;
}

bool MessageQueue::Empty() const {
  std::lock_guard<std::mutex> lock(mu_);
  return q_.empty();
}

void MessageQueue::WaitReal(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mu_);
  // The predicate ends the wait at once when a message is already queued, and sleeps on through a
  // spurious wake-up.
  cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !q_.empty(); });
}

void MessageQueue::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  q_.clear();
}

}  // namespace plat
