// Recording stand-ins for the objects around the script: the main window
// (IScriptHost), the message windows, the sound channels, the cursors, the
// movie player and the save file's header. Each call is written to one log;
// the answers are plain fields a test sets.
#pragma once
#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/idle_services.h"
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "engine/script_links.h"
#include "storage/save_file.h"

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

// Answers the script's questions to the main window from public fields and records its requests.
// Setters with a matching question, such as the right button's, also store the value, so the
// script reads back what it set.
class StandInHost : public IScriptHost {
 public:
  explicit StandInHost(StandInLog& log) : log_(log) {}
  bool IsButtonDown() const override { return button; }
  bool IsKeyDown() const override { return key; }
  uint32_t JoystickButtons() override { return joystick; }
  // Clears the button and the key but leaves the joystick as the test set it. Input a test sets
  // thus counts until the script clears it, and input_clears tells how often that happened.
  void ClearInputBytes() override {
    button = false;
    key = false;
    ++input_clears;
  }
  int32_t GetMessageWindowsState() override { return windows_state; }
  bool IsSystemScreenOpen() override { return screen_open; }
  void CommitScreens() override { log_.Add("commit screens"); }
  bool IsMidiFading() override { return midi_fading; }
  bool IsMidiDeviceOpen() override { return midi_open; }
  bool IsScriptBlocked() override { return script_blocked; }
  bool IsLogWindowOpen() override { return log_window_open; }
  // The answer is fixed at -1, so a test can see that the sheet was asked for and in which mode,
  // but no chosen slot ever comes back.
  int32_t ShowSaveLoadSheet(int32_t mode) override {
    log_.Add("save/load sheet " + std::to_string(mode));
    return -1;
  }
  void SetRightButtonActive(bool on) override {
    right_button = on;
    log_.Add(std::string("right button ") + (on ? "1" : "0"));
  }
  bool IsRightButtonActive() const override { return right_button; }
  // Stored without a log line, so a test checks the field and cannot place this call among the
  // others.
  void SetBacklogAllowed(bool on) override { backlog_allowed = on; }
  bool IsBacklogAllowed() const override { return backlog_allowed; }
  void Reactivate(int32_t mode) override { log_.Add("reactivate " + std::to_string(mode)); }
  void SetTextPopupValue(uint8_t v) override { log_.Add("text popups " + std::to_string(v)); }
  void SetScreenVariant(int32_t n, int32_t v) override {
    log_.Add("screen variant " + std::to_string(n) + " " + std::to_string(v));
  }
  void SetScreenString(int32_t n, int32_t i, const std::string& text) override {
    log_.Add("screen string " + std::to_string(n) + " " + std::to_string(i) + " " + text);
  }
  // The item's number is the index into enables and is not checked, so it must stay below the
  // array's 13 entries. A new, higher menu item needs a larger array first.
  void SetMenuEnable(MenuEnable item, bool on) override {
    enables[static_cast<size_t>(item)] = on;
    log_.Add("menu " + std::to_string(item) + (on ? " 1" : " 0"));
  }
  // The log gets the file name alone, which keeps it independent of the temporary folder; runs
  // keeps the full path. For /tmp/x/setup with the arguments a and b the log line is "run setup a
  // b" and the entry in runs is the path, a, b.
  int32_t RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) override {
    std::string line = "run " + program.filename().string();
    for (const std::string& a : args) line += " " + a;
    log_.Add(line);
    // Opens the entry with the path, converted to its string; the arguments are then appended to
    // that same entry.
    runs.push_back({program});
    runs.back().insert(runs.back().end(), args.begin(), args.end());
    return run_result;
  }
  void OpenWithDesktop(const std::string& target) override { log_.Add("open " + target); }
  uint32_t NativeWindowId() override { return window_id; }
  // The kind is logged as its number. A test sets reopen_result to false to see how the script
  // takes a set that does not open.
  bool ReopenArchiveSet(ArchiveKind kind, std::string_view base) override {
    log_.Add("reopen " + std::to_string(kind) + " " + std::string(base));
    return reopen_result;
  }
  void BringToTop() override { log_.Add("to top"); }
  void RequestScreenImage(const ScreenImageRequest& r) override { requests.push_back(r); }
  void RunSlowTick(uint32_t now) override {
    ++slow_ticks;
    // Calling an empty std::function throws, so the hook runs only when a test has set one. The
    // tick is counted before it, so the hook already sees the new count.
    if (slow_tick) slow_tick(now);
  }
  bool IsQuitting() override { return quitting; }
  // The state is saved before it is cleared; the other order would save false each time. A second
  // hold without a new SetRightButtonActive in between saves the already cleared state. Nothing
  // here puts the saved value back.
  void HoldRightButton() override {
    saved_right_button = right_button;
    right_button = false;
    log_.Add("hold right button");
  }
  void SetColorFadeRunning(bool on) override {
    colour_fade_running = on;
    log_.Add(std::string("colour fade ") + (on ? "1" : "0"));
  }
  void SetMusicStopPending() override {
    music_stop_pending = true;
    log_.Add("music stop pending");
  }

  bool button = false;
  bool key = false;
  uint32_t joystick = 0;
  int32_t windows_state = 1;
  bool screen_open = false;
  bool midi_fading = false;
  bool midi_open = true;
  bool script_blocked = false;
  bool log_window_open = false;
  bool right_button = true;
  bool backlog_allowed = false;
  // Indexed by the menu item's number. Entries start false, so a false one does not show whether
  // the item was disabled or not touched; the log does.
  std::array<bool, 13> enables{};
  int input_clears = 0;
  int32_t run_result = 0;
  uint32_t window_id = 0x1234;
  std::function<void(uint32_t)> slow_tick;  // what the window's slow tick does
  int slow_ticks = 0;
  bool quitting = false;
  bool saved_right_button = false;
  bool colour_fade_running = false;
  bool music_stop_pending = false;
  bool reopen_result = true;
  std::vector<std::vector<std::string>> runs;  // program path, then the arguments
  std::vector<ScreenImageRequest> requests;

 private:
  // A reference, not a copy: the log must outlive the host.
  StandInLog& log_;
};

// Keeps the visible count as a plain value and logs the hiding, style and colour calls. The class
// stays open for derivation because the opening, closing and speed calls are overridden further
// down.
class StandInMessages : public IMessageWindowService {
 public:
  explicit StandInMessages(StandInLog& log) : log_(log) {}
  void HideAllMessageWindows(bool hide) override { log_.Add(hide ? "hide windows" : "show windows"); }
  int32_t GetMessageWindowsState() override { return 1; }
  uint32_t GetMessageWindowStatus() override { return visible; }
  // Not logged; the last value written wins and is also what GetMessageWindowStatus returns to the
  // script.
  void SetMessageWindowStatus(uint32_t v) override { visible = v; }
  void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) override {
    log_.Add("style " + std::to_string(window) + " " + std::to_string(which) + (value ? " 1" : " 0") +
             (recreate ? " recreate" : ""));
  }
  void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) override {
    char c[16];
    // At least six upper-case hex digits with leading zeros, so 0xFF00 is logged as "00FF00". A
    // value above 24 bits prints up to eight digits, which still fits the 16 bytes.
    std::snprintf(c, sizeof c, "%06X", colour);
    log_.Add("colour " + std::to_string(window) + " " + std::to_string(slot) + " " + c);
  }
  uint32_t visible = 0;

 private:
  StandInLog& log_;
};

// The message windows' speed, open and close calls, recorded apart.
class RecordingMessages final : public StandInMessages {
 public:
  using StandInMessages::StandInMessages;
  void SetMessageWindowTextSpeed(int32_t i, int32_t delay) override {
    calls.push_back("speed " + std::to_string(i) + " " + std::to_string(delay));
  }
  void OpenMessageWindow(int32_t i) override { calls.push_back("open " + std::to_string(i)); }
  void OpenMessageWindowWithSlide(int32_t i, int32_t d) override {
    calls.push_back("slide open " + std::to_string(i) + " " + std::to_string(d));
  }
  void CloseMessageWindow(int32_t i) override { calls.push_back("close " + std::to_string(i)); }
  void CloseMessageWindowWithSlide(int32_t i, int32_t d) override {
    calls.push_back("slide close " + std::to_string(i) + " " + std::to_string(d));
  }
  // Separate from the shared log, so these calls can be compared as one exact sequence. Style,
  // colour and hide calls still go to the log through the base class, and the order between the
  // two lists is not kept.
  std::vector<std::string> calls;
};

// Holds one playing flag per channel. A channel plays because a test set its flag and goes quiet
// when the script stops it or the test clears it; no time passes here.
class StandInChannels : public ISoundIdle {
 public:
  void UpdateFades(uint32_t) override {}
  // The range test comes first, so the array is not indexed with a number outside 0 to 40. Such a
  // channel reads as silent.
  bool IsChannelPlaying(int32_t c) override { return c >= 0 && c < 41 && playing[static_cast<size_t>(c)]; }
  // Takes effect at once whatever the second argument is, so a wait for the channel ends at its
  // next question. Numbers outside the array are ignored.
  void StopChannel(int32_t c, bool) override {
    if (c >= 0 && c < 41) playing[static_cast<size_t>(c)] = false;
  }
  std::array<bool, 41> playing{};
};

// Keeps the cursor numbers in call order, default and shown ones in separate lists. The override
// calls leave no trace.
class StandInCursors : public ICursorIdle {
 public:
  void SetDefaultCursor(int32_t n) override { defaults.push_back(n); }
  void ShowCursorNow(int32_t n) override { shown.push_back(n); }
  void SetOverrideCursor(int32_t) override {}
  void ClearOverrideCursor() override {}
  std::vector<int32_t> defaults;
  std::vector<int32_t> shown;
};

// A player whose state changes by itself only through a successful Play. To let a film end, a test
// writes the state field.
class StandInMovie : public IMoviePlayer {
 public:
  explicit StandInMovie(StandInLog& log) : log_(log) {}
  int32_t State() const override { return state; }
  void SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
    log_.Add("movie rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
             std::to_string(h));
  }
  // Logs the file name without its folder and leaves the state alone, whether or not open_ok lets
  // the opening succeed.
  bool Open(const std::filesystem::path& path) override {
    log_.Add("movie open " + path.filename().string());
    return open_ok;
  }
  void SetVolume(uint8_t v) override { log_.Add("movie volume " + std::to_string(v)); }
  bool Play() override {
    log_.Add("movie play");
    // A refused Play is still logged but keeps the former state, so a script that waits on the
    // state sees no film running.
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

// The layer manager reduced to what scripts ask of it: two scroll view answers, the GSF answer,
// thumbnails and text. The message window calls are empty here because StandInMessages is linked
// for them.
class StandInLayers : public ILayerManager {
 public:
  explicit StandInLayers(StandInLog& log) : log_(log) {}
  bool Init() override { return true; }
  void Paint(plat::Window&, const plat::Rect*) override {}
  void HideAllMessageWindows(bool) override {}
  int32_t GetMessageWindowsState() override { return 0; }
  uint32_t GetMessageWindowStatus() override { return 0; }
  void SetMessageWindowStatus(uint32_t) override {}
  void SetMessageWindowStyleFlag(int32_t, int32_t, bool, bool) override {}
  void SetMessageWindowTextColor(int32_t, int32_t, uint32_t) override {}
  void UpdateScrollAndShake(uint32_t) override {}
  bool IsGsfPlaying() override { return gsf; }
  bool RunGsf(uint32_t) override { return false; }
  void UpdateMessageWindows() override {}
  bool IsMessageWindowWaitingForClick() override { return false; }
  bool IsScrollViewSetUp() override { return scroll_view; }
  bool ScrollViewRightButtonUsed() override { return scroll_right; }
  // A thumbnail whose every byte is `thumbnail_byte` (none when negative).
  bool MakeThumbnail(int32_t layer, int32_t w, int32_t h, uint8_t* bgr) override {
    log_.Add("thumbnail " + std::to_string(layer));
    // The request is already logged at this point, and the caller's buffer is left untouched on
    // this path.
    if (thumbnail_byte < 0) return false;
    // Three bytes per pixel without row padding: 4 by 2 pixels fill 24 bytes, and the caller must
    // provide that many. The casts come before the multiplication so that it is done in size_t.
    std::fill(bgr, bgr + static_cast<size_t>(w) * static_cast<size_t>(h) * 3, static_cast<uint8_t>(thumbnail_byte));
    return true;
  }
  void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) override {
    log_.Add("layer text " + std::to_string(layer) + " " + std::to_string(x) + " " + std::to_string(y) + " " + text);
  }
  void SetTextLayout(int32_t a, int32_t b, int32_t c, int32_t d, bool e) override {
    log_.Add("text layout " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
             std::to_string(d) + (e ? " 1" : " 0"));
  }
  bool gsf = false;
  bool scroll_view = false;
  bool scroll_right = false;
  int thumbnail_byte = -1;

 private:
  StandInLog& log_;
};

// All of them, linked the way the main window links them.
struct StandIns {
  StandInLog log;
  StandInHost host{log};
  StandInMessages messages{log};
  StandInChannels channels;
  StandInCursors cursors;
  StandInMovie movie{log};
  // The real save file, in memory.
  CSaveFile save;
  // Not owned: it points at the backend that save takes over in the constructor, and is valid as
  // long as save keeps that backend.
  MemorySaveBackend* save_bytes = nullptr;
  StandInLayers layers{log};

  // The save file in memory with the program's layout (KOLVEN's by default).
  explicit StandIns(const SaveLayout& layout = {}) : save(layout) {
    auto backend = std::make_unique<MemorySaveBackend>();
    // The raw pointer has to be taken before the move, because the move leaves backend null.
    save_bytes = backend.get();
    save.OpenOn(std::move(backend));
  }

  // The links are plain pointers to this object's members, so it must stay in place and outlive
  // each context connected to it. Fields of ScriptLinks not named here keep their defaults.
  ScriptLinks Links() {
    ScriptLinks l;
    l.sound = &channels;
    l.cursors = &cursors;
    l.host = &host;
    l.messages = &messages;
    l.movie = &movie;
    l.save = &save;
    l.layers = &layers;
    return l;
  }
};

}  // namespace engine::testing
