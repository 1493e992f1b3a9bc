// One running copy per title: a lock file named from the title's bytes in the
// user's runtime folder, and a local socket beside it on which a second copy
// asks the first to raise its window.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/messages.h"

namespace plat {

class SingleInstance {
 public:
  enum class Result { kFirst, kOtherRuns, kError };

  SingleInstance() = default;
  ~SingleInstance() { Release(); }
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the title's lock. kFirst: this is the one copy, and raise requests
  // arrive in `queue` as kRaise. kOtherRuns: another copy holds it; it has
  // been asked to raise its window.
  Result Acquire(std::string_view title_cp932, MessageQueue* queue);
  void Release();

  // The folder of the lock files: $VN_INSTANCE_DIR, else $XDG_RUNTIME_DIR/vnengine,
  // else a private folder under /tmp.
  static std::filesystem::path Folder();

 private:
  void Listen();

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_fd_ = -1;  // signalled by Release: the listener's sleep ends
  std::filesystem::path socket_path_;  // the lock file, which names the raise socket
  MessageQueue* queue_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace plat
