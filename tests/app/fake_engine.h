// Fake engine objects for the main window's tests: each writes what is done
// to it into one shared log (creation, the calls the main window makes,
// deletion), and the factory can refuse any object or fail any start-up step.
#pragma once
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/engine_factory.h"
#include "app/main_window.h"
#include "graphics/surface.h"
#include "platform/clock.h"
#include "storage/save_file.h"
#include "platform/window.h"
#include "windows/cursor_set.h"

namespace engine::testing {

// Objects keep this log by reference and write to it when they are destroyed as well, so it must
// outlive the window, the factory and the fakes. Lines stay in call order across all objects,
// which lets a test compare the order in which different objects were used.
struct EngineLog {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  // The lines that start with `prefix`, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    // A reverse search from position 0 can match only at the very start, so With("movie") finds
    // "movie play" but not "make movie" or "delete movie". An empty prefix matches every line.
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // Compares whole lines: after "save file open a.dat" was logged, Has("save file open") is false.
  // With is the one for partial lines.
  bool Has(const std::string& s) const {
    for (const std::string& l : lines)
      if (l == s) return true;
    return false;
  }
};

// What the fakes answer.
struct FakeConfig {
  // Compared whole with the name given to FakeFactory::Make, so an archive set is refused as
  // "archives SE" and a popup as "text popup 2". One configuration can refuse only one name.
  std::string refuse;          // the factory makes no object of this name ("movie", "midi", ...)
  // The low four bits also decide whether FakeSound hands out its manager: 0x02 and 0x12 both make
  // manager() answer null.
  uint8_t sound_status = 0;    // what the sound system's Init answers
  uint32_t sound_result = 0;
  bool midi_device = true;
  bool layers_init = true;
  // Zero makes the image set report itself empty, yet its Open still succeeds, because the factory
  // passes it a fixed true.
  int32_t image_archives = 1;  // archives the image set finds
  // Holds for the sets from CreateArchiveSet, all of them alike; the image set does not look at
  // it.
  bool archives_open = true;
  bool save_open = true;
  bool script_code_block = true;
  bool screens_init = true;
  bool mixer_midi_line = true;
  // The program's own popup menu and MIDI player in place of the fakes.
  bool real_popup_menu = false;
  bool real_midi = false;
  bool real_mixer = false;
};

// Shows `area` (all of the screen for none) in one flat colour.
inline void PresentFlat(plat::Window& w, const plat::Rect* area, uint32_t colour) {
  // The buffer covers the full screen even when the area is small, because the width passed with
  // it is the screen's. The cast comes before the multiplication, so the size is computed in
  // size_t.
  std::vector<uint32_t> pic(static_cast<size_t>(plat::kScreenWidth) * plat::kScreenHeight, colour);
  w.Present(pic.data(), plat::kScreenWidth, area ? *area : plat::kScreenRect);
}

// Brackets an object's life with a "make" and a "delete" line and puts its name before each line
// in between. The fakes inherit it after their interface or real base class, so "make" is written
// once that base is built.
class Logged {
 public:
  // The line uses name_, since the parameter has already been moved from.
  Logged(EngineLog& log, std::string name) : log_(log), name_(std::move(name)) { log_.Add("make " + name_); }
  // Runs after the fake's own members are gone but before its first base is destroyed, so for the
  // save file and the cursor set the line comes ahead of the real base's clean-up.
  ~Logged() { log_.Add("delete " + name_); }
  // A copy would write a second "delete" line with no "make" to match it.
  Logged(const Logged&) = delete;
  Logged& operator=(const Logged&) = delete;

 protected:
  void Note(const std::string& s) { log_.Add(name_ + " " + s); }
  EngineLog& log_;
  std::string name_;
};

// A small state machine: 255 before anything is opened, 0 after Open or Stop, 1 after Play or
// Resume, 2 after Pause. Tests may also set the state directly.
class FakeMovie : public IMoviePlayer, public Logged {
 public:
  explicit FakeMovie(EngineLog& log) : Logged(log, "movie") {}
  int32_t State() const override { return state; }
  void SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
    Note("rect " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h));
  }
  bool Open(const std::filesystem::path& path) override {
    // Only the file name is logged, so expected lines do not depend on the folder a test runs in.
    // A failed opening is logged too and leaves the state as it was.
    Note("open " + path.filename().string());
    if (!open_ok) return false;
    state = 0;
    return true;
  }
  void SetVolume(uint8_t v) override { Note("volume " + std::to_string(v)); }
  bool Play() override { Note("play"); state = 1; return true; }
  bool Pause() override {
    Note("pause");
    // The call is already in the log here, so a refused pause leaves a line as well; the return
    // value and state tell the two apart. Resume works the same way from state 2.
    if (state != 1) return false;
    state = 2;
    return true;
  }
  bool Resume() override {
    Note("resume");
    if (state != 2) return false;
    state = 1;
    return true;
  }
  bool Stop() override { Note("stop"); state = 0; return true; }
  int32_t HandleEvents() override {
    Note("events");
    // Hands out one queued event per call, oldest first, and 0 once the queue is empty, so a
    // queued 0 looks the same as no event.
    if (events.empty()) return 0;
    int32_t e = events.front();
    events.erase(events.begin());
    return e;
  }
  int32_t state = 255;
  bool open_ok = true;
  std::vector<int32_t> events;
};

class FakeMidi : public IMidiPlayer, public Logged {
 public:
  FakeMidi(EngineLog& log, bool device) : Logged(log, "midi"), device_(device) {}
  bool IsDeviceAvailable() const override { return device_; }
  bool IsPlaying() override { return playing; }
  // Ends playing but leaves fading alone; a test that wants the fade over must clear that itself.
  void Stop() override { Note("stop"); playing = false; }
  void ClearCurrentSong() override { Note("clear"); }
  void SetPaused(uint8_t p) override { Note(p ? "pause" : "resume"); }
  bool IsFading() override { return fading; }
  bool playing = false;
  bool fading = false;

 private:
  bool device_;
};

class FakeMixer : public IMixerVolume, public Logged {
 public:
  FakeMixer(EngineLog& log, bool midi_line) : Logged(log, "mixer"), midi_line_(midi_line) {}
  bool HasLine(int32_t line) const override { return line == 0 || (line == 1 && midi_line_); }
  uint8_t ReadVolume(int32_t line) override { Note("read " + std::to_string(line)); return 0; }
  bool SetVolume(int32_t line, uint8_t v) override {
    Note("set " + std::to_string(line) + " " + std::to_string(v));
    return true;
  }
  // The volume handed in is left out of the log, so a test sees which line was restored but not to
  // what value.
  bool RestoreLine(int32_t line, uint8_t) override { Note("restore " + std::to_string(line)); return true; }
  void Close() override { Note("close"); }

 private:
  bool midi_line_;
};

// Lives inside FakeSound and is not a Logged itself: it has no "make" or "delete" line, and its
// lines start with "sound" like its owner's, so With("sound") returns both.
class FakeSoundManager : public ISoundManager {
 public:
  explicit FakeSoundManager(EngineLog& log) : log_(log) {}
  void UpdateFades(uint32_t) override { ++fades; }
  // Channels must lie in 0 to 40, as the index is not checked.
  bool IsChannelPlaying(int32_t c) override { return playing[static_cast<size_t>(c)]; }
  uint32_t IdleDue() override { return due; }
  void StopChannel(int32_t c, bool release) override {
    // Packs both arguments into one number: channel 7 with release is 15, without it 14. The
    // playing flag stays set, so a test clears it to let the channel really end.
    stopped.push_back(c * 2 + (release ? 1 : 0));
    log_.Add("sound stop " + std::to_string(c) + (release ? " release" : ""));
  }
  void SetEffectMute(bool mute) override { log_.Add(std::string("sound mute effects ") + (mute ? "1" : "0")); }
  void SetOutputPaused(bool paused) override { log_.Add(std::string("sound output ") + (paused ? "paused" : "on")); }
  std::array<bool, 41> playing{};
  std::vector<int> stopped;  // channel x 2 + release
  int fades = 0;
  uint32_t due = kIdleNothingDue;

 private:
  EngineLog& log_;
};

class FakeSound : public ISoundSystem, public Logged {
 public:
  FakeSound(EngineLog& log, uint8_t status, uint32_t result)
      : Logged(log, "sound"), status_(status), result_(result), manager_(log) {}
  uint8_t Init(uint32_t* result) override {
    Note("init");
    // The caller may pass null when it does not want the result; otherwise it is written whatever
    // the status.
    if (result) *result = result_;
    return status_;
  }
  // Without a running manager (own status 2) there is none.
  ISoundManager* manager() override { return (status_ & 0x0F) == 2 ? nullptr : &manager_; }
  // Reaches the manager regardless of the status, also when manager() answers null.
  FakeSoundManager& fake_manager() { return manager_; }

 private:
  uint8_t status_;
  uint32_t result_;
  FakeSoundManager manager_;
};

class FakeLayers : public ILayerManager, public Logged {
 public:
  FakeLayers(EngineLog& log, bool init) : Logged(log, "layers"), init_(init) {}
  bool Init() override { Note("init"); return init_; }
  void Paint(plat::Window& w, const plat::Rect* area) override {
    ++paints;
    // Keeps the last partial area; a paint of the whole screen counts in paints but leaves this
    // value standing.
    if (area) painted = *area;
    PresentFlat(w, area, colour);
  }
  void HideAllMessageWindows(bool hide) override { Note(hide ? "hide windows" : "show windows"); }
  void StopAnimation() override { Note("stop animation"); }
  void CloseMessageWindow(int32_t i) override { Note("close window " + std::to_string(i)); }
  void ShowMessageText(int32_t i, const uint8_t*, int32_t length) override {
    // Logs the length but not the text itself.
    Note("show text " + std::to_string(i) + " " + std::to_string(length));
  }
  bool DrawSaveThumbnail(int32_t slot, int32_t layer, int32_t x, int32_t y) override {
    Note("thumbnail " + std::to_string(slot) + " " + std::to_string(layer) + " " + std::to_string(x) + " " +
         std::to_string(y));
    return true;
  }
  int32_t GetMessageWindowsState() override { return windows_state; }
  uint32_t GetMessageWindowStatus() override { return visible_count; }
  void SetMessageWindowStatus(uint32_t v) override { visible_count = v; }
  void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) override {
    Note("style " + std::to_string(window) + " " + std::to_string(which) + " " + (value ? "1" : "0") +
         (recreate ? " recreate" : ""));
  }
  void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) override {
    char c[16];
    // Six upper-case hex digits with leading zeros, so 0x12AB becomes "0012AB". A value above
    // 0xFFFFFF prints up to eight digits, which still fit the buffer.
    std::snprintf(c, sizeof c, "%06X", colour);
    Note("colour " + std::to_string(window) + " " + std::to_string(slot) + " " + c);
  }
  void UpdateScrollAndShake(uint32_t) override {}
  bool IsGsfPlaying() override { return gsf; }
  bool IsScrollViewSetUp() override { return false; }
  bool ScrollViewRightButtonUsed() override { return false; }
  bool MakeThumbnail(int32_t layer, int32_t w, int32_t h, uint8_t* bgr) override {
    // Shares its first word with DrawSaveThumbnail: this line carries one number, the other four.
    Note("thumbnail " + std::to_string(layer));
    // Fills a recognisable pattern that restarts after 251 bytes: byte 250 is 250, byte 251 is 0.
    // The caller's buffer must hold w * h * 3 bytes, with no padding between rows.
    for (int32_t i = 0; i < w * h * 3; ++i) bgr[i] = static_cast<uint8_t>(i % 251);
    return true;
  }
  void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) override {
    Note("text " + std::to_string(layer) + " " + std::to_string(x) + "," + std::to_string(y) + " " + text);
  }
  void SetTextLayout(int32_t a, int32_t b, int32_t c, int32_t d, bool e) override {
    Note("text layout " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
         std::to_string(d) + (e ? " 1" : " 0"));
  }
  bool RunGsf(uint32_t) override { return true; }
  void UpdateMessageWindows() override { ++typed; }
  bool IsMessageWindowWaitingForClick() override { return false; }
  bool IsAnyMessageWindowBusy() override { return busy_any; }
  bool IsMessageWindowBusy() override { return busy_window0; }
  // The presses the message windows were given (not logged).
  void MessageWindowsLButtonDown(uint32_t, int32_t x, int32_t y) override { presses.push_back(plat::Point{x, y}); }
  uint32_t IdleDue(uint32_t game_clock) override {
    // Kept so a test can check that the loop asks with the game clock, which leaves out paused
    // time, and not with the platform's clock.
    due_asked_at = game_clock;
    return due;
  }
  bool gsf = false;
  uint32_t due = kIdleNothingDue;
  uint32_t due_asked_at = 0;
  int typed = 0;
  int paints = 0;
  plat::Rect painted;
  uint32_t colour = 0x123456;
  int32_t windows_state = 0;
  uint32_t visible_count = 0;
  bool busy_any = false;
  bool busy_window0 = false;
  std::vector<plat::Point> presses;

 private:
  bool init_;
};

// Archives that log their opening and hold nothing.
class FakeArchives : public IImageArchive, public Logged {
 public:
  FakeArchives(EngineLog& log, std::string kind, int32_t count, bool open_ok)
      : Logged(log, "archives " + kind), count_(count), open_ok_(open_ok) {}
  bool Open(const std::string& folder, const std::string& base, const std::string& ext) override {
    Note("open " + folder + " " + base + " " + ext);
    return open_ok_;
  }
  // Depends on the count alone; whether Open succeeds is set separately, so a set can open and
  // still be empty.
  bool IsEmpty() const override { return count_ == 0; }
  bool OpenFile(std::string_view, bool) override { return false; }
  void CloseFile() override {}
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Skip(int32_t) override { return -1; }
  int32_t GetFileSize() override { return -1; }
  std::unique_ptr<IEntryStream> Locate(std::string_view) override { return nullptr; }
  int32_t GetLocatedSize() override { return 0; }
  std::unique_ptr<CSurface> LoadImage(std::string_view, bool) override { return nullptr; }
  std::unique_ptr<CSurface> LoadIndexedImage(std::string_view) override { return nullptr; }

 private:
  int32_t count_;
  bool open_ok_;
};

// The real save file in memory; its opening is logged.
class FakeSaveFile : public CSaveFile, public Logged {
 public:
  FakeSaveFile(EngineLog& log, bool ok) : Logged(log, "save file"), ok_(ok) {}
  bool Open(const std::filesystem::path& path) override {
    Note("open " + path.filename().string());
    // Stored before the outcome is known, so a refused opening also leaves its full path here,
    // while the log has just the file name.
    opened = path;
    // When the opening is to fail, the && stops before a backend is made and the base class stays
    // unopened.
    return ok_ && OpenOn(std::make_unique<MemorySaveBackend>());
  }
  uint32_t HeaderFirstField() const override { return header_first; }
  uint8_t AutoModeWait() const override { return auto_wait; }
  bool IsSaveSlotUsed(int32_t slot) override { return slot == used_slot; }
  std::filesystem::path opened;
  int32_t used_slot = 3;
  uint32_t header_first = 3344;
  uint8_t auto_wait = 13;

 private:
  bool ok_;
};

class FakeScript : public IScriptContext, public Logged {
 public:
  FakeScript(EngineLog& log, bool code) : Logged(log, "script"), code_(code) {}
  void Connect(const ScriptLinks& l) override {
    Note("connect");
    links = l;
  }
  // Ready from `ready_at` on (0: as `ready` says).
  uint32_t ResumeWait(uint32_t now) override { return ready || (ready_at && plat::TimeDiff(now, ready_at) >= 0); }
  // Must agree with ResumeWait, or the loop would sleep past a wait that is over. With ready 0,
  // ready_at 1250 and the clock at 1000, it reports 250 ms. A ready_at of 0 means no timed wait,
  // and then due is the answer.
  uint32_t IdleDue(uint32_t now) override {
    if (ready) return kIdleEveryCall;
    return ready_at ? IdleDueAt(now, ready_at) : due;
  }
  uint32_t Step() override {
    ++steps;
    // With ends_after 3, the first two calls answer 1 and the third and later ones 0, which ends
    // the script. With ends_after 0 it does not end.
    return ends_after && steps >= ends_after ? 0 : 1;
  }
  void EndWait() override { ++end_waits; }
  void ClearCtrlHeldSkip() override { ctrl_skip = 0; }
  void SetShiftHeldSkip(uint8_t on) override { shift_skip = on; }
  int32_t GetWaitedSeChannel() override { return waited; }
  void ClearWaitedSeChannel() override { waited = -1; }
  uint8_t GetMusicKind() override { return 2; }
  uint8_t GetChannelState(int32_t c) override { return state[static_cast<size_t>(c)]; }
  void SetChannelState(int32_t c, uint8_t s) override { state[static_cast<size_t>(c)] = s; }
  uint8_t GetVoiceState() override { return voice; }
  void SetVoiceState(uint8_t s) override { voice = s; }
  bool HasCodeBlock() const override { return code_; }
  void WritePersistentData() override { Note("persist"); }
  void PausePlayTimer(bool pause) override { Note(pause ? "timer pause" : "timer resume"); }
  uint32_t FlagCount() const override { return flags; }
  uint32_t VariableCount() const override { return variables; }
  int32_t GetWaitState() const override { return wait_state; }
  void ArmWaitInput() override { ++armed; }

  int armed = 0;
  uint32_t ready = 1;
  uint32_t ready_at = 0;
  uint32_t due = kIdleNothingDue;
  int steps = 0;
  int ends_after = 0;
  int end_waits = 0;
  // The skips start at 1 so that a test can see them being cleared.
  uint8_t ctrl_skip = 1, shift_skip = 1, voice = 0;
  int32_t waited = -1;
  // One state per channel, the same 41 entries as the sound manager's playing flags; the tests set
  // both to describe one channel.
  std::array<uint8_t, 41> state{};
  uint32_t flags = 2048, variables = 2048;
  int32_t wait_state = 0;
  ScriptLinks links;

 private:
  bool code_;
};

class FakeCursors : public CCursorSet, public Logged {
 public:
  // The real cursor set is built first, so "make cursors" appears only after its constructor has
  // finished.
  FakeCursors(EngineLog& log, plat::Window& w, IDataSet* data) : CCursorSet(w, data), Logged(log, "cursors") {}
  void SetDefaultCursor(int32_t n) override {
    Note("default " + std::to_string(n));
    // Naming the class runs the real method, so the cursor does change; without it the call would
    // come back here without end.
    CCursorSet::SetDefaultCursor(n);
  }
};

class FakePopupMenu : public IPopupMenu, public Logged {
 public:
  explicit FakePopupMenu(EngineLog& log) : Logged(log, "popup menu") {}
  // Logged apart from the "delete popup menu" line, so a test can tell whether the menu was
  // destroyed before its object went.
  void Destroy() override { Note("destroy"); }
};

class FakeScreens : public IScreenManager, public Logged {
 public:
  FakeScreens(EngineLog& log, bool init) : Logged(log, "screens"), init_(init) {}
  bool Init() override { Note("init"); return init_; }
  void PaintBackBuffer(plat::Window& w, const plat::Rect* area) override {
    ++paints;
    // A different colour from the layers' default, so the picture shown tells which of the two
    // painted it.
    PresentFlat(w, area, 0xABCDEF);
  }
  bool IsAnyScreenOpen() override { return open; }
  void RestoreTopScreenCursor() override {}
  void Step(uint32_t) override {}
  uint32_t IdleDue() override { return open ? kIdleEveryCall : kIdleNothingDue; }
  void CommitAll() override { Note("commit"); }
  uint32_t JoystickButtons() override { return joystick; }
  void SetScreenVariant(int32_t n, int32_t v) override { Note("variant " + std::to_string(n) + " " + std::to_string(v)); }
  void SetScreenString(int32_t n, int32_t i, const std::string& t) override {
    Note("string " + std::to_string(n) + " " + std::to_string(i) + " " + t);
  }
  bool OpenConfirm(const char* text, ConfirmCallback cb, uintptr_t arg) override {
    Note("open confirm");
    // A std::string must not be built from a null pointer, so null is stored as an empty text.
    confirm_text = text ? text : "";
    callback = cb;
    argument = arg;
    // The request is recorded even when the screen is set to refuse. Once open, both flags stay
    // set until the test clears them, and the callback is only kept: the test calls it with
    // argument to play the user's answer.
    if (confirm_opens) open = confirm_open = true;
    return confirm_opens;
  }
  // Only screen 3 can be reported open; setting open alone affects IsAnyScreenOpen and IdleDue but
  // not this answer.
  bool IsOpen(int32_t n) override { return n == 3 && confirm_open; }
  // Keys and clicks go to a list of their own and stay out of the shared log.
  void OnKeyDown(uint32_t key, uint32_t, uint32_t) override { input.push_back("key " + std::to_string(key)); }
  void OnLButtonDown(uint32_t, const plat::Point*) override { input.push_back("left"); }
  void OnRButtonDown(uint32_t, const plat::Point*) override { input.push_back("right"); }
  bool open = false;
  uint32_t joystick = 0;
  int paints = 0;
  bool confirm_opens = true;
  bool confirm_open = false;
  std::string confirm_text;
  ConfirmCallback callback = nullptr;
  uintptr_t argument = 0;
  std::vector<std::string> input;

 private:
  bool init_;
};

class FakeScreenImageExport : public IScreenImageExport, public Logged {
 public:
  explicit FakeScreenImageExport(EngineLog& log) : Logged(log, "screen image export") {}
  void HandleRequest(const ScreenImageRequest& r) override { requests.push_back(r); }
  std::vector<ScreenImageRequest> requests;
};

// One class stands for the item popup, the text popups and the log window; the name given to it
// keeps their lines apart.
class FakePopup : public IItemPopup, public Logged {
 public:
  FakePopup(EngineLog& log, std::string name) : Logged(log, std::move(name)) {}
  bool HasWindow() const override { return has_window; }
  plat::Rect ScreenRect() const override { return rect; }
  bool IsVisible() const override { return visible; }
  void SetValueByte(uint8_t v) override { Note("value " + std::to_string(v)); }
  void ClearHighlights() override { Note("clear highlights"); }
  bool has_window = false;
  bool visible = false;
  plat::Rect rect;
};

// Makes the fakes and keeps a pointer to each for the test.
class FakeFactory : public EngineFactory {
 public:
  // The configuration is held by reference and read at each creation, so a change made before an
  // object is created still counts. Log and configuration must both outlive the factory.
  FakeFactory(EngineLog& log, const FakeConfig& cfg) : log_(log), cfg_(cfg) {}

  // T is deduced from keep. The log goes in front of the other arguments, so a fake built here
  // must take it as its first constructor parameter. On refusal a "refuse" line is logged, null is
  // returned and keep is not written.
  template <typename T, typename... A>
  std::unique_ptr<T> Make(const char* name, T** keep, A&&... args) {
    if (cfg_.refuse == name) {
      log_.Add(std::string("refuse ") + name);
      return nullptr;
    }
    auto p = std::make_unique<T>(log_, std::forward<A>(args)...);
    // The caller owns the object; this plain pointer is valid only as long as that owner keeps it.
    if (keep) *keep = p.get();
    return p;
  }

  std::unique_ptr<IMoviePlayer> CreateMoviePlayer(plat::Window&) override { return Make("movie", &movie); }
  std::unique_ptr<IMidiPlayer> CreateMidiPlayer() override { return Make("midi", &midi, cfg_.midi_device); }
  std::unique_ptr<IMixerVolume> CreateMixer() override { return Make("mixer", &mixer, cfg_.mixer_midi_line); }
  std::unique_ptr<ISoundSystem> CreateSoundSystem(ISoundHost*) override {
    return Make("sound", &sound, cfg_.sound_status, cfg_.sound_result);
  }
  std::unique_ptr<ILayerManager> CreateLayerManager() override { return Make("layers", &layers, cfg_.layers_init); }
  std::unique_ptr<IImageArchive> CreateImageArchive() override {
    return Make("archives GGD", &image, std::string("GGD"), cfg_.image_archives, true);
  }
  std::unique_ptr<IArchiveSet> CreateArchiveSet(ArchiveKind kind) override {
    // Indexed by the kind, so the order must match the values of ArchiveKind.
    static const char* kNames[kArchiveKinds] = {"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "DATA"};
    std::string name = std::string("archives ") + kNames[kind];
    // A local pointer that starts at null, so a refused set puts null into sets instead of leaving
    // an earlier pointer there.
    FakeArchives* keep = nullptr;
    auto p = Make(name.c_str(), &keep, std::string(kNames[kind]), 1, cfg_.archives_open);
    sets[kind] = keep;
    return p;
  }
  std::unique_ptr<ISaveFile> CreateSaveFile() override { return Make("save file", &save, cfg_.save_open); }
  std::unique_ptr<IScriptContext> CreateScriptContext() override {
    return Make("script", &script, cfg_.script_code_block);
  }
  std::unique_ptr<CCursorSet> CreateCursorSet(plat::Window& w, IDataSet* data) override {
    return Make("cursors", &cursors, w, data);
  }
  std::unique_ptr<IPopupMenu> CreatePopupMenu() override { return Make("popup menu", &popup_menu); }
  std::unique_ptr<IScreenManager> CreateScreenManager() override {
    return Make("screens", &screens, cfg_.screens_init);
  }
  std::unique_ptr<IScreenImageExport> CreateScreenImageExport() override {
    return Make("screen image export", &screen_export);
  }
  std::unique_ptr<IItemPopup> CreateItemPopup() override {
    return Make("item popup", &item_popup, std::string("item popup"));
  }
  std::unique_ptr<IPopupWindow> CreateTextPopup(int32_t n) override {
    std::string name = "text popup " + std::to_string(n);
    // n must lie in 0 to 4, the size of text_popups. The same text serves as the name to refuse
    // and as the name in the log.
    return Make(name.c_str(), &text_popups[static_cast<size_t>(n)], name);
  }
  std::unique_ptr<IPopupWindow> CreateLogWindow() override {
    return Make("log window", &log_window, std::string("log window"));
  }

  // These pointers own nothing. Each is null until its object is made and stays null if the object
  // was refused.
  FakeMovie* movie = nullptr;
  FakeMidi* midi = nullptr;
  FakeMixer* mixer = nullptr;
  FakeSound* sound = nullptr;
  FakeLayers* layers = nullptr;
  FakeArchives* image = nullptr;
  std::array<FakeArchives*, kArchiveKinds> sets{};
  FakeSaveFile* save = nullptr;
  FakeScript* script = nullptr;
  FakeCursors* cursors = nullptr;
  FakePopupMenu* popup_menu = nullptr;
  FakeScreens* screens = nullptr;
  FakeScreenImageExport* screen_export = nullptr;
  FakePopup* item_popup = nullptr;
  std::array<FakePopup*, 5> text_popups{};
  FakePopup* log_window = nullptr;

 private:
  EngineLog& log_;
  const FakeConfig& cfg_;
};

// An application whose main window is built from a FakeFactory; the factory
// stays reachable through `fakes` while the window lives.
class FakeEngineApp : public CEngineApp {
 public:
  FakeEngineApp(EngineContext& ctx, std::filesystem::path folder, EngineLog& log, const FakeConfig& cfg,
                StartOptions start = {})
      : CEngineApp(ctx, std::move(folder), start), log_(log), cfg_(cfg) {}
  std::unique_ptr<CMainWnd> CreateMainWindow() override {
    auto f = MakeFactory();
    // Taken before the move below, which leaves f empty.
    fakes = f.get();
    return MakeWindow(std::move(f));
  }
  // MakeFactory and MakeWindow can be overridden separately: a test may swap the window class, as
  // the idle loop's counting application does, and keep these fakes.
  virtual std::unique_ptr<FakeFactory> MakeFactory() { return std::make_unique<FakeFactory>(log_, cfg_); }
  virtual std::unique_ptr<CMainWnd> MakeWindow(std::unique_ptr<FakeFactory> f) {
    // The window takes ownership of the factory, so the fakes pointer is good only until the
    // window lets go of it.
    return std::make_unique<CMainWnd>(*this, std::move(f));
  }
  FakeFactory* fakes = nullptr;

 protected:
  EngineLog& log_;
  const FakeConfig& cfg_;
};

}  // namespace engine::testing
