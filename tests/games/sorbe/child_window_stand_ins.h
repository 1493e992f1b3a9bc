// The frame's tests' stand-ins for SORBE's child windows: a child window
// that keeps its place, visibility, value byte and the bytes the frame
// reads and records the choice commands (nothing drawn), and the six places
// a save/load page sees, kept as given and logged.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "games/sorbe/app/child_window.h"
#include "games/sorbe/screens/child_window_places.h"

namespace sorbe::testing {

// Plain state behind the interface: the setters write the public fields and the getters read them
// back, so a test can preset what the frame will see and afterwards check what the frame did.
class CChildWindowStandIn final : public IChildWindow {
 public:
  bool HasWindow() const override { return has_window; }
  plat::Rect ScreenRect() const override { return rect; }
  bool IsVisible() const override { return visible; }
  void SetValueByte(uint8_t v) override { value = v; }
  void ClearHighlights() override { highlights_cleared++; }
  void Place(const plat::Rect& r) override { rect = r; }
  void SetShown(bool shown) override { visible = shown; }
  // Closed: the window gone (counted).
  bool Hide() override {
    // Read before the flags are cleared, so a first close returns true and a second returns false,
    // while the closed count goes up both times.
    const bool had = has_window;
    has_window = visible = false;
    ++closed;
    return had;
  }
  void SetPaintMode(int32_t mode) override { paint_mode = mode; }
  int32_t PaintMode() const override { return paint_mode; }
  void SetEnabled(bool on) override { enabled = on; }
  bool IsEnabled() const override { return enabled; }
  bool IsBusy() const override { return busy; }
  bool IsScriptShown() const override { return script_shown; }
  int32_t Mode() const override { return mode; }
  void LeaveMode() override { mode = 0; }
  void FrameStep() override { ++frames; }
  // Returned as it stands and not used up: the same number answers every call until a test changes
  // the field.
  uint32_t IdleFrames() override { return idle_frames; }
  void SkipFrames(uint32_t n) override { skipped.push_back(n); }
  // The choice commands are recorded, one line each; none waits.
  void SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6) override {
    // Large enough for any input: %06X pads to six digits but can grow to eight, so the longest
    // line is 8 + 6 * 8 + 5 = 61 characters plus the terminator.
    char line[96];
    std::snprintf(line, sizeof line, "colours %06X %06X %06X %06X %06X %06X", c1, c2, c3, c4, c5, c6);
    choice_calls.push_back(line);
  }
  void SetTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width, int32_t height) override {
    // Item 3 at 10,20 sized 30 x 40 with "AB" becomes "item 3 10,20,30,40 AB". A null text is
    // logged as an empty one, since adding a null pointer to the string would be undefined.
    choice_calls.push_back("item " + std::to_string(i) + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                           std::to_string(width) + "," + std::to_string(height) + " " + (text ? text : ""));
  }
  bool EnterSelection(int32_t count, uint8_t flags) override {
    choice_calls.push_back("enter " + std::to_string(count) + " " + std::to_string(flags));
    return true;
  }
  bool SelectChoice(int32_t variable, int32_t mode) override {
    choice_calls.push_back("select " + std::to_string(variable) + " " + std::to_string(mode));
    // False means no wait was begun. Nothing in this class would ever end one, so a script must
    // not be held here.
    return false;
  }
  void EndSelection() override { choice_calls.push_back("end"); }
  void OnFrameLButtonDown(plat::Point p) override { presses.push_back(p); }
  void OnFrameLButtonUp(plat::Point p) override { releases.push_back(p); }
  void EndDrag(bool) override { ++drags_ended; }
  bool HasClickTarget() const override { return click_target; }
  void SetTypingDelay(int32_t d) override { typing_delay = d; }
  int32_t TypingDelay() const override { return typing_delay; }

  bool has_window = true;
  plat::Rect rect{};
  bool visible = false;
  uint8_t value = 0;
  int32_t paint_mode = 0;
  bool enabled = true;
  bool busy = false;
  bool script_shown = false;
  int32_t mode = 0;
  uint32_t frames = 0;
  uint32_t idle_frames = 0;  // answered for the coming ticks
  std::vector<uint32_t> skipped;
  uint32_t highlights_cleared = 0;
  uint32_t closed = 0;
  std::vector<std::string> choice_calls;
  std::vector<plat::Point> presses, releases;
  uint32_t drags_ended = 0;
  bool click_target = false;
  // Stays -1 until a delay is set, which keeps a delay of 0 distinguishable from none.
  int32_t typing_delay = -1;
};

// Every call that changes something is logged ("hide item", "restore n",
// "move i x y").
class CChildWindowPlacesStandIn final : public IChildWindowPlaces {
 public:
  // The range check must come first: -1 cast to size_t would index far outside the array.
  bool Exists(int32_t i) const override { return Valid(i) && exists[static_cast<size_t>(i)]; }
  bool IsShown(int32_t i) const override { return Exists(i) && shown[static_cast<size_t>(i)]; }
  plat::Point Position(int32_t i) const override {
    return Exists(i) ? positions[static_cast<size_t>(i)] : plat::Point{0, 0};
  }
  void MoveTo(int32_t i, plat::Point at) override {
    // A move of a missing window leaves no log line either.
    if (!Exists(i)) return;
    positions[static_cast<size_t>(i)] = at;
    log.push_back("move " + std::to_string(i) + " " + std::to_string(at.x) + " " + std::to_string(at.y));
  }
  void HideItemPopup() override {
    shown[kItemPopup] = false;
    log.push_back("hide item");
  }
  void RestoreTextPopup(int32_t n) override {
    // The range guards only the flag; an n outside 0 to 4 is still logged. The shown flags are not
    // touched.
    if (n >= 0 && n < 5) waiting[static_cast<size_t>(n)] = false;
    log.push_back("restore " + std::to_string(n));
  }

  // All six windows exist by default; a test clears an entry to make that window read as hidden
  // and at 0,0.
  std::array<bool, kWindows> exists{true, true, true, true, true, true};
  std::array<bool, kWindows> shown{};
  std::array<bool, 5> waiting{};
  std::array<plat::Point, kWindows> positions{};
  std::vector<std::string> log;

 private:
  static bool Valid(int32_t i) { return i >= 0 && i < kWindows; }
};

}  // namespace sorbe::testing
