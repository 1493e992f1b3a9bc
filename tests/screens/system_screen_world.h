// The options and backlog screens' test world: the panels' world with the
// sound manager's switches and channel states logged beside the channel
// events, a mixer that logs, message window 0's text log as the layer
// manager forwards it (a real log, filled through its own API, or a bare
// page count), the main window's side of the options screen recorded, and
// a screen manager making the engine's screens.
#pragma once
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/message_window_service.h"
#include "screen_world.h"
#include "screens/backlog_screen.h"
#include "screens/confirm_screen.h"
#include "screens/options_screen.h"
#include "windows/message_log_layer.h"

namespace engine::testing {

class LoggingMixer final : public IMixerVolume {
 public:
  explicit LoggingMixer(std::vector<SoundEvent>& log) : log_(log) {}
  bool HasLine(int32_t) const override { return true; }
  uint8_t ReadVolume(int32_t) override { return 0; }
  bool SetVolume(int32_t line, uint8_t v) override {
    log_.push_back({"mixer", line, "", v});
    return true;
  }
  bool RestoreLine(int32_t, uint8_t) override { return true; }
  void Close() override {}
  void SetMidiMute(uint8_t mute) override { log_.push_back({"midi-mute", 1, "", mute}); }

 private:
  std::vector<SoundEvent>& log_;
};

class SystemScreenWorld : public WindowWorld {
 public:
  SystemScreenWorld() {
    for (const char* n : {"TITLE01.WAV", "TITLE02.WAV", "TITLE03.WAV", "EFCTEST"}) sound_files[Key(SoundArchive::kEffect, n)] = 1;
  }

  // The sound manager's side.
  bool HasSoundManager() override { return has_sound_manager; }
  void SetEffectMute(bool m) override {
    effect_muted = m;
    sound_events.push_back({"effect-mute", 0, "", m});
  }
  void SetBgmMute(bool m) override { sound_events.push_back({"music-mute", 33, "", m}); }
  void SetVoiceMute(bool m) override { sound_events.push_back({"voice-mute", 32, "", m}); }
  bool IsChannelPlaying(int32_t c) override { return playing.count(c) != 0; }
  bool IsChannelLooping(int32_t c) override { return looping.count(c) != 0; }
  void PauseChannel(int32_t c) override {
    sound_events.push_back({"pause", c, "", 0});
    playing.erase(c);
  }
  void ResumeChannel(int32_t c) override {
    sound_events.push_back({"resume", c, "", 0});
    playing.insert(c);
  }
  void StopChannel(int32_t c) override { sound_events.push_back({"stop", c, "", 0}); }
  IMixerVolume* Mixer() override { return &mixer; }
  // Fades end on the screen manager's copy, which the frame shows.
  void CrossFadeToBackBuffer(const CSurface& source, const plat::Rect& area, plat::Point dest, uint32_t ms,
                             int32_t no_skip) override {
    fades.push_back({static_cast<int32_t>(ms), no_skip});
    IPanelScreens* screens = ctx().windows.screens;
    if (CSurface* back = screens ? screens->BackBuffer() : nullptr) back->Blit(dest, source, area);
    RepaintRect(plat::Rect{dest.x, dest.y, dest.x + area.Width(), dest.y + area.Height()});
  }

  // Message window 0's log.
  void RelayoutLog() override { log.Relayout(); }
  int32_t GetLogPageCount() override { return page_count >= 0 ? page_count : log.GetPageCount(); }
  bool GetLogVoiceName(int32_t page, std::string& out) override { return log.GetVoiceName(page, out); }
  bool GetLogRecord(int32_t page, LogPageRecord& out) override {
    CTextLogLine line;
    if (!log.GetLine(page, line)) return false;
    out = LogPageRecord{line.speaker, line.face};
    return true;
  }
  bool DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                      uint32_t color, uint32_t shadow, int32_t bold, int32_t spacing) override {
    drawn_pages.push_back(n);
    return log.DrawMessage(n, x, y, target, bounds, size, color, shadow, bold, spacing);
  }
  // Message n, one line "m<n>", by `speaker`, voiced when `voice` is given.
  void AddMessage(int32_t n, uint8_t speaker, const char* voice) {
    log.BeginMessage();
    log.AppendLog(("m" + std::to_string(n) + "\n").c_str(), 16, 0, 0, speaker, voice);
  }

  bool has_sound_manager = true;
  std::set<int32_t> playing;
  std::set<int32_t> looping;
  LoggingMixer mixer{sound_events};
  CMessageLogLayer log;
  int32_t page_count = -1;  // -1: the log's own count
  std::vector<int32_t> drawn_pages;
};

class SystemScreenHost : public FakeScreenHost {
 public:
  void GoToTitle() override { ++titles; }
  void SwitchDisplayMode(int32_t full) override { display_modes.push_back(full); }
  bool ReadHeaderSettings(HeaderSettings& out) override {
    out = header;
    return true;
  }
  void WriteHeaderSettings(const HeaderSettings& in) override {
    header = in;
    ++header_writes;
  }
  void SetScriptVariable(int32_t i, int32_t v) override { variables[i] = v; }
  bool UsesUserTextSpeed() override { return true; }
  void SetMessageWindowTextSpeed(int32_t window, int32_t delay) override { text_speeds.push_back({window, delay}); }
  bool IsSkipping(bool strict) override { return skipping; }
  uint8_t GetReadSkipFlags() override { return read_skip_flags; }

  int titles = 0;
  std::vector<int32_t> display_modes;
  HeaderSettings header;
  int header_writes = 0;
  std::map<int32_t, int32_t> variables;
  std::vector<std::pair<int32_t, int32_t>> text_speeds;
  bool skipping = false;
  uint8_t read_skip_flags = 0;
};

// The art is drawn through its alpha, which may leave a channel one lower.
inline ::testing::AssertionResult NearColour(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
    if (d < -1 || d > 1) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%06X is not near 0x%06X", got, want);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// The events of the kinds named.
inline std::vector<SoundEvent> Only(const std::vector<SoundEvent>& events, std::initializer_list<std::string> what) {
  std::vector<SoundEvent> out;
  for (const SoundEvent& e : events)
    if (std::find(what.begin(), what.end(), e.what) != what.end()) out.push_back(e);
  return out;
}

inline std::unique_ptr<CPanel> MakeSystemScreen(int32_t n) {
  switch (n) {
    case CScreenManager::kOptions: return std::make_unique<COptionsScreen>();
    case CScreenManager::kConfirm: return std::make_unique<CConfirmScreen>();
    case CScreenManager::kBacklog: return std::make_unique<CBacklogScreen>();
    default: return nullptr;
  }
}

// The world with its manager, the art of `art` and a clock of its own.
struct SystemScreens : BasicScreenWorld<SystemScreenWorld, SystemScreenHost> {
  explicit SystemScreens(const std::vector<fixtures::ArchiveItem>& art)
      : BasicScreenWorld(&MakeSystemScreen) {
    world.AddImages(art);
    EXPECT_TRUE(manager.Init());
  }
  void Step() { manager.OnFrame(t += 50); }
  // Steps until the screens have closed and the last has gone from the stack.
  void StepUntilClosed() {
    for (int i = 0; i < 6 && manager.Depth() >= 0; ++i) Step();
  }
  void Key(uint32_t vk) {
    manager.OnKeyDown(vk, 0, 0);
    manager.OnKeyUp(vk, 0, 0);
  }
  void Move(int32_t x, int32_t y) {
    const plat::Point p{x, y};
    manager.OnMouseMove(0, &p);
  }
  // A left click: down and up at (x, y), the button held in between.
  void Click(int32_t x, int32_t y) {
    const plat::Point p{x, y};
    world.buttons[0] = true;
    manager.OnLButtonDown(1, &p);
    world.buttons[0] = false;
    manager.OnLButtonUp(0, &p);
  }
  uint32_t t = 1000;
};

}  // namespace engine::testing
