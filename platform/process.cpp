/*
 * Runs child programs through posix_spawn and collects them with waitpid calls that never block.
 * Both ways of starting one end in Spawn. A child from Start is left to the caller, who polls it
 * through WaitForExit, while opener pids are kept in openers_ and collected at the next
 * OpenWithDesktop call or in the destructor.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace plat {

namespace {

// Spawns with an argument vector; `search` looks the program up in PATH.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path* working, bool search) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The spawn calls find the end of the arguments by this null. The pointers borrow the strings in
  // argv, which outlives the call.
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  bool ok = true;
  // The folder changes in the child only; the engine's own working directory stays as it was.
  if (working) ok = posix_spawn_file_actions_addchdir_np(&actions, working->c_str()) == 0;
  // Nothing but the standard streams goes to the child.
  if (ok) ok = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
  pid_t pid = -1;
  if (ok) {
    int r = search ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                   : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    if (r != 0) pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by signal 9 gives 137, as a shell would report it.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace

Processes::~Processes() { ReapOpeners(); }

pid_t Processes::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& working) {
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  started.push_back(argv);
  return Spawn(argv, &working, false);
}

bool Processes::WaitForExit(pid_t pid, uint32_t ms, int* code) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (code) *code = StatusCode(status);
      return true;
    }
    if (r < 0) {
      // Not our child (any more): nothing to wait for.
      if (code) *code = 0;
      return true;
    }
    // Tested after waitpid, so a wait of 0 ms still looks at the child once.
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool Processes::OpenWithDesktop(std::string_view target) {
  opened.emplace_back(target);
  ReapOpeners();
  if (record_only) return true;
  pid_t pid = Spawn({"xdg-open", std::string(target)}, nullptr, true);
  if (pid < 0) return false;
  openers_.push_back(pid);
  return true;
}

void Processes::ReapOpeners() {
  std::vector<pid_t> running;
  for (pid_t pid : openers_) {
    int status = 0;
    // Zero means still running. An ended child is collected by this very call, and its pid is
    // dropped along with those waitpid refuses.
    if (::waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
  }
  openers_.swap(running);
}

}  // namespace plat
