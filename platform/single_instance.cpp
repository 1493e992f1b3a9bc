/*
 * Lets one running copy per title hold a file lock, and lets later copies ask the holder to come
 * to the front. Acquire takes the lock; if another process has it, it sends one byte over a local
 * socket and returns kOtherRuns. The holder runs Listen on its own thread, which turns such a byte
 * into a kRaise message on the queue. Release ends that thread and gives up the lock, so the queue
 * must outlive the call to it.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>

namespace plat {

namespace {

// Both processes must get the same text from the same title, or they would use different locks.
// Unsigned overflow wraps, and the result is 16 hex digits, which with the terminator fill the 17
// bytes.
std::string TitleHash(std::string_view title) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : title) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The raise socket lives in the abstract namespace (no file, no path-length
// limit), named from the lock file's full path; the peer's user is checked.
socklen_t FillAddress(const std::filesystem::path& lock_path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::string name = "vnengine-raise-" + TitleHash(lock_path.string());
  // Byte 0 stays zero from the memset, which marks an abstract name. The name is 15 + 16 = 31
  // bytes, and the returned length must be exact because trailing zeros would count as part of it.
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

constexpr char kRaiseRequest = 'R';

}  // namespace

std::filesystem::path SingleInstance::Folder() {
  if (const char* d = std::getenv("VN_INSTANCE_DIR"); d && *d) return d;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::filesystem::path(r) / "vnengine";
  return std::filesystem::path("/tmp") / ("vnengine-" + std::to_string(getuid()));
}

SingleInstance::Result SingleInstance::Acquire(std::string_view title, MessageQueue* queue) {
  Release();
  std::filesystem::path dir = Folder();
  // Creates only the last path component, so the parent must already exist.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Result::kError;
  struct stat st;
  // The folder must be ours and private; anything else could let another user
  // take the lock or the socket.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return Result::kError;
  std::string base = TitleHash(title);
  std::filesystem::path lock_path = dir / (base + ".lock");
  socket_path_ = lock_path;

  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Result::kError;
  // The kernel drops the lock when its holder dies, so a leftover file blocks nobody.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    // Another copy runs: ask it to come to the front.
    sockaddr_un addr;
    socklen_t len = FillAddress(socket_path_, addr);
    {
      int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (s >= 0) {
        if (::connect(s, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
          char c = kRaiseRequest;
          (void)!::write(s, &c, 1);
        }
        ::close(s);
      }
    }
    socket_path_.clear();
    return Result::kOtherRuns;
  }
  lock_fd_ = fd;
  queue_ = queue;
  sockaddr_un addr;
  socklen_t len = FillAddress(socket_path_, addr);
  // Without a queue, or if the socket setup fails, the lock still counts and only raise requests
  // are lost.
  if (queue_) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s >= 0 && stop >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(s, 4) == 0) {
      listen_fd_ = s;
      stop_fd_ = stop;
      // Release at the top of Acquire set this to true, so it must be cleared before the thread
      // starts.
      stop_ = false;
      listener_ = std::thread([this] { Listen(); });
    } else {
      if (s >= 0) ::close(s);
      if (stop >= 0) ::close(stop);
    }
  }
  return Result::kFirst;
}

void SingleInstance::Listen() {
  // Asleep until a request comes or Release signals the stop.
  while (!stop_.load()) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    int r = ::poll(p, 2, -1);
    if (r <= 0 || !(p[0].revents & POLLIN)) continue;
    int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    ucred cred{};
    socklen_t len = sizeof cred;
    bool same_user = ::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
    pollfd pc{c, POLLIN, 0};
    char byte = 0;
    // The 200 ms limit keeps a silent peer from holding up the loop.
    if (same_user && ::poll(&pc, 1, 200) > 0 && ::read(c, &byte, 1) == 1 && byte == kRaiseRequest && queue_) {
      queue_->Post(Message{MsgKind::kRaise});
    }
    ::close(c);
  }
}

// The flag is set before the eventfd write so the woken thread sees it, and the join comes before
// the closes so it never polls a closed descriptor.
void SingleInstance::Release() {
  stop_ = true;
  if (stop_fd_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(stop_fd_, &one, sizeof one);
  }
  if (listener_.joinable()) listener_.join();
  if (stop_fd_ >= 0) {
    ::close(stop_fd_);
    stop_fd_ = -1;
  }
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
  }
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
  queue_ = nullptr;
}

}  // namespace plat
