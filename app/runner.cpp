/*
 * Turns the command line into one run of the engine and returns the process exit status. Options
 * are read first, then the game folder is checked, then a headless or an SDL platform is built,
 * and the app made by the caller's factory runs on it. Sound and MIDI captures are written once
 * the app is gone. Bad arguments or unreadable input files give 2, a display that cannot be opened
 * gives 1, and otherwise the app's own status is returned.
 */
#include "app/runner.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/quit_signal.h"
#include "platform/sdl/sdl_platform.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

void Usage(const char* prog) {
  std::fprintf(stderr,
               "usage: %s [--headless] [--window] [--max-ms N] [--input FILE] [--answer yes|no|ok|cancel|retry|abort|ignore]\n"
               "          [--answers FILE] [--screenshot FILE.bmp] [--audio-out FILE.wav]\n"
               "          [--midi-out FILE.mid] [--no-sound-device] [--no-codecs] [GAMEFOLDER]\n",
               prog);
}

// Matches whole lower-case words only and leaves `out` alone on failure. It serves both --answer
// and the lines of the --answers file, so a new word added here works in both.
bool ParseAnswer(const std::string& s, int32_t& out) {
  if (s == "yes") out = plat::kAnswerYes;
  else if (s == "no") out = plat::kAnswerNo;
  else if (s == "ok") out = plat::kAnswerOk;
  else if (s == "cancel") out = plat::kAnswerCancel;
  else if (s == "retry") out = plat::kAnswerRetry;
  else if (s == "abort") out = plat::kAnswerAbort;
  else if (s == "ignore") out = plat::kAnswerIgnore;
  else return false;
  return true;
}

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Where the /proc link cannot be read, the current directory stands in for the program's folder.
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramProfile& profile, const AppFactory& make_app) {
  const char* prog = argc > 0 ? argv[0] : "engine";
  bool headless = false;
  StartOptions start;
  std::string input_file, answers_file, folder_arg, audio_out, midi_out;
  int32_t default_answer = plat::kAnswerNone;
  // The headless platform without its sound device, or without its codecs.
  bool no_sound_device = false, no_codecs = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read it again as an option. The argument is taken as it stands, even when it begins with a
    // dash.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", prog, a.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      headless = true;
    } else if (a == "--window") {
      start.force_window = true;
    } else if (a == "--max-ms") {
      if (!value(v)) return 2;
      char* end = nullptr;
      unsigned long n = std::strtoul(v.c_str(), &end, 10);
      // `*end` rejects trailing text such as "50ms", and an empty string fails as 0. 2147483647 is
      // the largest number accepted; strtoul's overflow result lies above it and is refused too.
      if (!end || *end || n == 0 || n > 0x7FFFFFFFul) {
        std::fprintf(stderr, "%s: --max-ms wants a positive number of milliseconds\n", prog);
        return 2;
      }
      start.max_ms = static_cast<uint32_t>(n);
    } else if (a == "--input") {
      if (!value(input_file)) return 2;
    } else if (a == "--answers") {
      if (!value(answers_file)) return 2;
    } else if (a == "--answer") {
      if (!value(v)) return 2;
      if (!ParseAnswer(v, default_answer)) {
        std::fprintf(stderr, "%s: --answer is yes, no, ok or cancel\n", prog);
        return 2;
      }
    } else if (a == "--screenshot") {
      if (!value(v)) return 2;
      start.screenshot = v;
    } else if (a == "--audio-out") {
      if (!value(audio_out)) return 2;
    } else if (a == "--midi-out") {
      if (!value(midi_out)) return 2;
    } else if (a == "--no-sound-device") {
      no_sound_device = true;
    } else if (a == "--no-codecs") {
      no_codecs = true;
    } else if (a == "--help" || a == "-h") {
      Usage(prog);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "%s: unknown option %s\n", prog, a.c_str());
      Usage(prog);
      return 2;
    } else if (folder_arg.empty()) {
      folder_arg = a;
    } else {
      std::fprintf(stderr, "%s: one game folder only\n", prog);
      return 2;
    }
  }

  // The game folder: data, setup file and save file live here.
  std::error_code ec;
  // If the path cannot be made absolute the result is empty, and the directory check below turns
  // it away.
  fs::path folder = folder_arg.empty() ? ExecutableFolder() : fs::absolute(folder_arg, ec);
  // The native path is measured in bytes, so a name with multi-byte characters reaches the limit
  // with fewer characters.
  if (folder.native().size() > plat::kMaxPathBytes) {
    std::fprintf(stderr, "%s: the game folder's path is too long (%zu bytes, at most %zu)\n", prog,
                 folder.native().size(), plat::kMaxPathBytes);
    return 2;
  }
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "%s: %s is not a readable game folder\n", prog, folder.c_str());
    return 2;
  }
  // A directory can exist and still deny reading its entries, so it is opened once as a trial and
  // closed again.
  if (DIR* d = ::opendir(folder.c_str())) {
    ::closedir(d);
  } else {
    std::fprintf(stderr, "%s: cannot read the game folder %s: %s\n", prog, folder.c_str(), std::strerror(errno));
    return 2;
  }
  // Fixed to an absolute path before the app starts, so a later change of working directory does
  // not move the picture.
  if (!start.screenshot.empty()) start.screenshot = fs::absolute(start.screenshot, ec);

  std::unique_ptr<plat::Platform> platform;
  // Tested only after the whole command line is read, so --headless may come before or after the
  // options that depend on it.
  if (headless) {
    plat::HeadlessOptions ho;
    ho.default_answer = default_answer;
    // Sound is captured only when a file was asked for.
    ho.audio_capture = !audio_out.empty();
    ho.audio_available = !no_sound_device;
    // What is heard includes the MIDI music, played on the synthesizer.
    ho.midi_synth = !audio_out.empty();
    if (!input_file.empty()) {
      std::string text, err;
      if (!plat::ReadWholeFile(input_file, text)) {
        std::fprintf(stderr, "%s: cannot read the input script %s\n", prog, input_file.c_str());
        return 2;
      }
      if (!plat::ParseInputScript(text, ho.events, &err)) {
        std::fprintf(stderr, "%s: %s\n", prog, err.c_str());
        return 2;
      }
    }
    if (!answers_file.empty()) {
      std::string text;
      if (!plat::ReadWholeFile(answers_file, text)) {
        std::fprintf(stderr, "%s: cannot read the answers %s\n", prog, answers_file.c_str());
        return 2;
      }
      // Each pass cuts one line and moves `pos` past its newline. For "yes\nno" the first pass
      // takes "yes" and sets pos to 4; the second finds no newline, takes "no" and sets pos to 6,
      // the size, which ends the loop.
      size_t pos = 0;
      while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // Blank lines add no answer, and # marks a comment only in the first column, since leading
        // spaces are not trimmed.
        if (line.empty() || line[0] == '#') continue;
        int32_t ans;
        if (!ParseAnswer(line, ans)) {
          std::fprintf(stderr, "%s: answers are yes, no, ok, cancel, retry, abort or ignore, not '%s'\n", prog, line.c_str());
          return 2;
        }
        // Answers keep the order of the file.
        ho.answers.push_back(ans);
      }
    }
    auto headless_platform = std::make_unique<plat::HeadlessPlatform>(std::move(ho));
    // Done while the pointer still has its concrete type, before it is moved into the general
    // Platform pointer.
    if (no_codecs) headless_platform->codecs().drivers.clear();
    platform = std::move(headless_platform);
  } else {
    // kAnswerNone doubles as the mark that --answer was not given. Options that only the headless
    // platform honours are refused here instead of being ignored.
    if (!input_file.empty() || !answers_file.empty() || default_answer != plat::kAnswerNone || !audio_out.empty() ||
        !midi_out.empty() || no_sound_device || no_codecs) {
      std::fprintf(stderr,
                   "%s: --input, --answer, --answers, --audio-out, --midi-out, --no-sound-device and --no-codecs go "
                   "with --headless\n",
                   prog);
      return 2;
    }
    std::string err;
    platform = plat::CreateSdlPlatform(&err);
    if (!platform) {
      std::fprintf(stderr, "%s: cannot open the display: %s\n", prog, err.c_str());
      return 1;
    }
  }

  // Interrupt and terminate quit the way a confirmed quit does.
  plat::InstallQuitSignals();
  // The context receives a bare pointer, so the platform must outlive it. Declaring platform,
  // context and app in this order makes them go away in reverse, on an exception as well.
  EngineContext ctx(platform.get(), profile);
  std::unique_ptr<CEngineApp> app = make_app(ctx, folder, start);
  int status = app->Run();
  // The app is destroyed before the captures are written, so whatever its shutdown still sends to
  // the platform comes ahead of the files.
  app.reset();
  if (headless) {
    // The cast holds because the same `headless` flag chose the platform's class above.
    auto& hp = static_cast<plat::HeadlessPlatform&>(*platform);
    // Everything the mixer produced during the run, at the output's format.
    if (!audio_out.empty() && !hp.haudio().WriteWav(fs::absolute(audio_out, ec))) {
      std::fprintf(stderr, "%s: could not write the sound of the run to %s\n", prog, audio_out.c_str());
    }
    // Every MIDI message sent, at its virtual time.
    if (!midi_out.empty() && !hp.midi_log().WriteSmf(fs::absolute(midi_out, ec))) {
      std::fprintf(stderr, "%s: could not write the MIDI of the run to %s\n", prog, midi_out.c_str());
    }
  }
  return status;
}

}  // namespace engine
