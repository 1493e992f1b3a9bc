// Other programs the engine starts: a companion program of the game, waited
// for, and the desktop's opener for an address or a document. Both are
// started with an argument vector, never through a shell, and inherit
// nothing but the standard streams and the environment.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Processes {
 public:
  Processes() = default;
  ~Processes();
  Processes(const Processes&) = delete;
  Processes& operator=(const Processes&) = delete;

  // Starts `program` (a path) with `args` as its argv[1..] (argv[0] is the
  // program's path) in the folder `working`. The process id, or -1 when it
  // could not be started. Every start is also written to `started`.
  pid_t Start(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::filesystem::path& working);
  // Waits at most `ms` real milliseconds for the child to end: true once it
  // has (its exit status in `*code`: the exit code, or 128 + the signal).
  bool WaitForExit(pid_t pid, uint32_t ms, int* code);

  // Hands an address or a file path (UTF-8) to the desktop's opener
  // ("xdg-open"), which is reaped later without being waited for. With
  // `record_only` the call is only written to `opened`. False when the
  // opener could not be started.
  bool OpenWithDesktop(std::string_view target);

  bool record_only = false;
  std::vector<std::vector<std::string>> started;  // argv of every start
  std::vector<std::string> opened;                // every target handed to the opener

 private:
  // Collects the openers that have ended.
  void ReapOpeners();
  std::vector<pid_t> openers_;
};

}  // namespace plat
