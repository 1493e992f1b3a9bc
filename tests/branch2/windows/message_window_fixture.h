// The second branch's message window over recording links and a fake image
// loader: the fixture its tests share.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "branch2/windows/message_window.h"
#include "windows/window_world.h"

namespace branch2 {

// One hand-off from the window to its log.
struct LogHandOff {
  // A kMessageEnd record sets only its kind; the other fields keep their defaults and say nothing
  // about the message.
  enum Kind : uint8_t { kPiece, kMessageEnd };
  Kind kind = kPiece;
  std::string text;  // "\n" for a line break
  int32_t fontHeight = 0;
  uint8_t italic = 0;
  int32_t face = 0;
  uint8_t speaker = 0;
  std::string voiceName;  // at most 13 characters
};

// The window with every hand-off to its log kept as it came.
class HandOffWindow final : public CMessageWindow {
 public:
  using CMessageWindow::CMessageWindow;
  void Append(std::string_view text, int32_t font_height, uint8_t italic, int32_t face, uint8_t speaker,
              const char* voice_name) override {
    LogHandOff h;
    // The text is cut at its first NUL. Without one, find gives npos and substr keeps the whole
    // text.
    h.text = std::string(text.substr(0, text.find('\0')));
    h.fontHeight = font_height;
    h.italic = italic;
    h.face = face;
    h.speaker = speaker;
    // strnlen stops at the limit, so a longer name is cut without looking for its end. A null name
    // leaves the field empty, which makes it look the same as an empty name.
    if (voice_name) h.voiceName.assign(voice_name, strnlen(voice_name, kVoiceNameLength));
    handOffs.push_back(std::move(h));
    // The record is made first and the call then passed on with its original arguments, so the
    // real log fills as it would without this class.
    CMessageWindow::Append(text, font_height, italic, face, speaker, voice_name);
  }
  void EndMessage() override {
    LogHandOff h;
    h.kind = LogHandOff::kMessageEnd;
    handOffs.push_back(std::move(h));
    CMessageWindow::EndMessage();
  }
  // The log emptied, and what it was handed with it.
  void ClearLog() {
    // Both sides are emptied together; clearing only one would leave the record and the ring
    // describing different texts.
    handOffs.clear();
    CMessageWindow::ClearLog();
  }
  std::vector<LogHandOff> handOffs;
};

// What the window asks, answered from fields and noted.
class FakeLinks final : public IMessageWindowLinks {
 public:
  // held_skip counts only for a caller that is not strict, while skipping answers true to both.
  bool IsSkipping(bool strict) override { return skipping || (!strict && held_skip); }
  bool CanSkipMessage() override { return read_skip; }
  uint8_t GetReadSkipFlags() override { return read_bits; }
  void SetReadSkipFlags(uint8_t bits) override { read_bits = bits; }
  // The operand is its own value, so a test can put plain numbers in a stream without any script
  // variables behind them.
  int32_t EvalValue(uint32_t operand) override { return static_cast<int32_t>(operand); }
  bool IsMessageRead(int32_t n) override { return read.count(n) != 0; }
  void MarkMessageRead(int32_t n) override { read.insert(n); }
  // Looks before reading, because operator[] would insert a zero. Tests rely on an absent entry to
  // show that nothing was written.
  int32_t GetVariable(int32_t i) override { return variables.count(i) ? variables[i] : 0; }
  void EndTextWait() override { ++ended; }
  void SetSaveText(const char* text) override { save_text = text; }
  void SetSaveTitle(const char* text) override { save_title = text; }
  void SetSlideDone(bool done) override { slide_done = done; }
  void StopVoice() override { ++voice_stops; }
  // Loading always succeeds, and the names are kept in the order asked, repeats included.
  bool LoadVoice(std::string_view name) override {
    loaded.emplace_back(name);
    return true;
  }
  void PlayVoice() override { ++played; }
  uint8_t VoiceOption(int32_t k) override { return voice_options.count(k) ? voice_options[k] : 0; }
  bool VoicesOff() override { return voices_off; }
  int32_t EffectSpeed() override { return effect_speed; }
  bool IsSystemScreenOpen() override { return false; }
  bool CtrlHeld() override { return ctrl; }
  bool LeftButtonHeld() override { return false; }
  bool IsVoicePlaying() override { return voice_playing; }
  bool IsWaitSoundPlaying() override { return false; }
  void SetMouseCapture(bool capture) override { captured = capture; }
  bool IsKeyClick() override { return key_click; }
  void ClickEndedWait() override { ++click_ends; }
  void SetOverrideCursor(int32_t n) override { override_cursor = n; }
  // -1 stands for no cursor set, both here and in shown_cursor, and is also their starting value.
  void ClearOverrideCursor() override { override_cursor = -1; }
  void ShowCursor(int32_t n) override { shown_cursor = n; }
  void RestoreCursor() override { shown_cursor = -1; }
  // With the origin at zero, screen and client points are the same, so a test can use one point
  // for both the cursor and a mouse message.
  plat::Point ClientOrigin() override { return plat::Point{0, 0}; }
  plat::Point CursorPos() override { return cursor; }
  void SetVariable(int32_t i, int32_t value) override { variables[i] = value; }
  bool RightButtonHeld() override { return right_button; }

  bool skipping = false, held_skip = false, read_skip = false, ctrl = false, voices_off = false;
  bool voice_playing = false, captured = false, slide_done = true, key_click = false, right_button = false;
  plat::Point cursor{0, 0};
  uint8_t read_bits = 0;
  std::set<int32_t> read;
  std::map<int32_t, int32_t> variables;
  std::map<int32_t, uint8_t> voice_options;
  int32_t effect_speed = 50;
  int ended = 0, voice_stops = 0, played = 0, click_ends = 0;
  int32_t override_cursor = -1, shown_cursor = -1;
  std::string save_text, save_title;
  std::vector<std::string> loaded;
};

// Images by name: flat surfaces of the given sizes; every name asked noted.
class FakeSurfaces final : public IPanelSurfaces {
 public:
  CAlphaSurface* LayerSurface(int32_t) override { return nullptr; }
  CAlphaSurface* MessageWindowSurface() override { return nullptr; }
  CAlphaSurface* CapturedScreen() override { return nullptr; }
  CAlphaSurface* ThumbnailStrip() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> CaptureScreen() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) override {
    // Noted before the lookup, so names that have no image appear in the list too.
    asked.emplace_back(name);
    auto it = images.find(std::string(name));
    // An unlisted name answers null, the way a test makes an image fail to load. A listed one
    // gives a new surface that the caller owns.
    if (it == images.end()) return nullptr;
    auto s = std::make_unique<CAlphaSurface>();
    if (!s->Create(it->second.x, it->second.y, 0)) return nullptr;
    s->Fill(0x40, 0x80, 0xC0, 255);
    return s;
  }
  std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view) override { return nullptr; }

  // FRAME gives the window its 600 by 120 size; placed at (20, 340) it ends at (620, 460), inside
  // a 640 by 480 screen. Tests may add or remove entries before loading.
  std::map<std::string, plat::Point> images{{"FRAME", {600, 120}}, {"FW000", {40, 40}}, {"FW007", {50, 50}}};
  std::vector<std::string> asked;
};

constexpr int32_t kFont = 16;  // the frame layer's font height
constexpr uint32_t kDelay = 10;

class Branch2MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.ctx().app.m_idleClock = 1000;
    world.ctx().app.m_textLogEnabled = 1;
    win.SetLinks(&links);
    // The frame comes first because a window without one ignores being moved. A fatal failure in
    // SetUp also keeps the test's body from running.
    ASSERT_TRUE(win.LoadFrameImages("FRAME", nullptr, nullptr, nullptr, nullptr));
    // Each line takes the font height plus 4, so the area is (16, 16) to (176, 80).
    win.SetTextArea(16, 16, 16 + 10 * kFont, 16 + 3 * (kFont + 4) + 4);  // ten characters, three lines
    win.MoveWindow(20, 340);
    win.SetCharacterDelay(kDelay);
    ASSERT_TRUE(win.OpenWindow());
    ASSERT_EQ(win.IsActive(), 1);
  }
  void Tick(uint32_t ms = 4) {
    // The clock moves before the update so that the window sees the time as passed. The default
    // step of 4 is shorter than the character delay of 10, so one tick alone does not cover it.
    world.ctx().app.m_idleClock += ms;
    win.Update();
  }
  // Updates while typing (at most `limit`): their count.
  int TypeOn(int limit = 2000) {
    int n = 0;
    // The limit keeps a text that never finishes from hanging the test. A return equal to the
    // limit may therefore mean that it is still typing.
    while (win.GetMode() == CMessageWindow::kTyping && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }
  void Show(const std::vector<uint8_t>& stream) { win.ShowText(stream.data(), static_cast<int32_t>(stream.size())); }
  void Click() {
    // This point is (80, 60) inside the window, and press and release share it so that they make
    // one click.
    win.OnLButtonDown(0, 100, 400);
    win.OnLButtonUp(0, 100, 400);
  }
  std::vector<LogHandOff> Log() const { return win.handOffs; }
  std::string LoggedText() const {
    std::string out;
    // Message ends become "|", so "AB", a line break and an end read as "AB\n|". Height, face,
    // speaker and voice are left out.
    for (const LogHandOff& h : win.handOffs) out += h.kind == LogHandOff::kPiece ? h.text : "|";
    return out;
  }

  engine::testing::WindowWorld world;
  FakeLinks links;
  FakeSurfaces surfaces;
  // Declared last so that it is destroyed first: it holds pointers to the surfaces and the links,
  // which must outlive it.
  HandOffWindow win{&surfaces};
};

}  // namespace branch2
