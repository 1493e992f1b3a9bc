// Recording stand-ins for the objects around the script: the main window
// (IScriptHost), the message windows, the sound channels, the cursors, the
// movie player and the save file's header. Each call is written to one log;
// the answers are plain fields a test sets.
#pragma once
#include <array>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/idle_services.h"
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "engine/script_links.h"

namespace engine::testing {

struct StandInLog {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  bool Has(const std::string& s) const {
    for (const std::string& l : lines)
      if (l == s) return true;
    return false;
  }
};

class StandInHost : public IScriptHost {
 public:
  explicit StandInHost(StandInLog& log) : log_(log) {}
  bool IsButtonDown() const override { return button; }
  bool IsKeyDown() const override { return key; }
  uint32_t JoystickButtons() override { return joystick; }
  void ClearInputBytes() override {
    button = false;
    key = false;
    ++input_clears;
  }
  int32_t GetMessageWindowsState() override { return windows_state; }
  bool IsSystemScreenOpen() override { return screen_open; }
  void CommitScreens() override { log_.Add("commit screens"); }
  bool IsMidiFading() override { return midi_fading; }
  void SetRightButtonActive(bool on) override {
    right_button = on;
    log_.Add(std::string("right button ") + (on ? "1" : "0"));
  }
  void SetMenuEnable(MenuEnable item, bool on) override {
    enables[static_cast<size_t>(item)] = on;
    log_.Add("menu " + std::to_string(item) + (on ? " 1" : " 0"));
  }
  int32_t RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) override {
    std::string line = "run " + program.filename().string();
    for (const std::string& a : args) line += " " + a;
    log_.Add(line);
    runs.push_back({program});
    runs.back().insert(runs.back().end(), args.begin(), args.end());
    return run_result;
  }
  void OpenWithDesktop(const std::string& target) override { log_.Add("open " + target); }
  uint32_t NativeWindowId() override { return window_id; }
  bool ReopenArchiveSet(ArchiveKind kind, std::string_view base) override {
    log_.Add("reopen " + std::to_string(kind) + " " + std::string(base));
    return reopen_result;
  }
  void BringToTop() override { log_.Add("to top"); }
  void RequestScreenImage(const ScreenImageRequest& r) override { requests.push_back(r); }

  bool button = false;
  bool key = false;
  uint32_t joystick = 0;
  int32_t windows_state = 1;
  bool screen_open = false;
  bool midi_fading = false;
  bool right_button = true;
  std::array<bool, 13> enables{};
  int input_clears = 0;
  int32_t run_result = 0;
  uint32_t window_id = 0x1234;
  bool reopen_result = true;
  std::vector<std::vector<std::string>> runs;  // program path, then the arguments
  std::vector<ScreenImageRequest> requests;

 private:
  StandInLog& log_;
};

class StandInMessages : public IMessageWindowService {
 public:
  explicit StandInMessages(StandInLog& log) : log_(log) {}
  void HideAllMessageWindows(bool hide) override { log_.Add(hide ? "hide windows" : "show windows"); }
  int32_t GetMessageWindowsState() override { return 1; }
  uint32_t GetMessageWindowStatus() override { return visible; }
  void SetMessageWindowStatus(uint32_t v) override { visible = v; }
  void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) override {
    log_.Add("style " + std::to_string(window) + " " + std::to_string(which) + (value ? " 1" : " 0") +
             (recreate ? " recreate" : ""));
  }
  void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) override {
    char c[16];
    std::snprintf(c, sizeof c, "%06X", colour);
    log_.Add("colour " + std::to_string(window) + " " + std::to_string(slot) + " " + c);
  }
  uint32_t visible = 0;

 private:
  StandInLog& log_;
};

class StandInChannels : public ISoundIdle {
 public:
  void UpdateFades(uint32_t) override {}
  bool IsChannelPlaying(int32_t c) override { return c >= 0 && c < 41 && playing[static_cast<size_t>(c)]; }
  void StopChannel(int32_t c, bool) override {
    if (c >= 0 && c < 41) playing[static_cast<size_t>(c)] = false;
  }
  std::array<bool, 41> playing{};
};

class StandInCursors : public ICursorIdle {
 public:
  void SetDefaultCursor(int32_t n) override { defaults.push_back(n); }
  void ShowCursorNow(int32_t n) override { shown.push_back(n); }
  void SetOverrideCursor(int32_t) override {}
  void ClearOverrideCursor() override {}
  std::vector<int32_t> defaults;
  std::vector<int32_t> shown;
};

class StandInMovie : public IMoviePlayer {
 public:
  explicit StandInMovie(StandInLog& log) : log_(log) {}
  int32_t State() const override { return state; }
  void SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
    log_.Add("movie rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
             std::to_string(h));
  }
  bool Open(const std::filesystem::path& path) override {
    log_.Add("movie open " + path.filename().string());
    return open_ok;
  }
  void SetVolume(uint8_t v) override { log_.Add("movie volume " + std::to_string(v)); }
  bool Play() override {
    log_.Add("movie play");
    if (play_ok) state = 1;
    return play_ok;
  }
  bool Pause() override { return false; }
  bool Resume() override { return false; }
  bool Stop() override { return false; }
  int32_t HandleEvents() override { return 0; }
  int32_t state = 255;
  bool open_ok = true;
  bool play_ok = true;

 private:
  StandInLog& log_;
};

class StandInSaveHeader : public ISaveFile {
 public:
  bool Open(const std::filesystem::path&) override { return true; }
  uint32_t HeaderFirstField() const override { return 6736; }
  uint8_t AutoModeWait() const override { return auto_wait; }
  uint8_t auto_wait = 13;
};

// All of them, linked the way the main window links them.
struct StandIns {
  StandInLog log;
  StandInHost host{log};
  StandInMessages messages{log};
  StandInChannels channels;
  StandInCursors cursors;
  StandInMovie movie{log};
  StandInSaveHeader save;

  ScriptLinks Links() {
    ScriptLinks l;
    l.sound = &channels;
    l.cursors = &cursors;
    l.host = &host;
    l.messages = &messages;
    l.movie = &movie;
    l.save = &save;
    return l;
  }
};

}  // namespace engine::testing
