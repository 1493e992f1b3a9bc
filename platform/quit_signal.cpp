#include "platform/quit_signal.h"

#include <signal.h>

#include <atomic>

namespace plat {

namespace {

// Lock-free, so the handler may set it.
std::atomic<bool> g_quit{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnQuitSignal(int) { g_quit.store(true, std::memory_order_relaxed); }

}  // namespace

void InstallQuitSignals() {
  struct sigaction sa = {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  // Interrupted waits come back, so the loop reads the flag soon.
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool QuitSignalled() { return g_quit.load(std::memory_order_relaxed); }

void ClearQuitSignal() { g_quit.store(false, std::memory_order_relaxed); }

}  // namespace plat
