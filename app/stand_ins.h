// Stand-ins for the engine objects whose own classes are still to come. Each
// honours its interface and does nothing more; the factory swaps it for the
// real class when that exists (movie player, sound system, message windows,
// image decoder, save file, script context, popup menu, screen manager,
// popups).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/message_window_set.h"

namespace engine {

class EngineContext;

class StandInMoviePlayer final : public IMoviePlayer {
 public:
  int32_t State() const override { return 255; }
  bool Play() override { return false; }
  bool Pause() override { return false; }
  bool Resume() override { return false; }
  bool Stop() override { return false; }
  int32_t HandleEvents() override { return 0; }
};

// Sound that is ready and plays nothing.
class StandInSoundManager final : public ISoundManager {
 public:
  void UpdateFades(uint32_t) override {}
  bool IsChannelPlaying(int32_t) override { return false; }
  void StopChannel(int32_t, bool) override {}
  void SetEffectMute(bool) override {}
};

class StandInSoundSystem final : public ISoundSystem {
 public:
  uint8_t Init(uint32_t* result) override;
  ISoundManager* manager() override { return &manager_; }

 private:
  StandInSoundManager manager_;
};

// Eight message windows that are never open and draw nothing.
class StandInMessageWindowSet final : public IMessageWindowSet {
 public:
  bool CreateWindows() override { return true; }
  void DrawAll(CSurface&, plat::Point, const plat::Rect&) override {}
  void HideAll(bool) override {}
  int32_t WindowsState() override { return 0; }
  void UpdateAll() override {}
  bool IsAnyInClickWait() override { return false; }
};

class StandInSaveFile final : public ISaveFile {
 public:
  bool Open(const std::filesystem::path&) override { return true; }
  uint32_t HeaderFirstField() const override { return 0; }
};

// A script that never becomes ready: the program runs its idle loop until closed.
class StandInScriptContext final : public IScriptContext {
 public:
  uint32_t ResumeWait(uint32_t) override { return 0; }
  uint32_t Step() override { return 1; }
  void EndWait() override {}
  void ClearCtrlHeldSkip() override {}
  void SetShiftHeldSkip(uint8_t) override {}
  int32_t GetWaitedSeChannel() override { return -1; }
  void ClearWaitedSeChannel() override {}
  uint8_t GetMusicKind() override { return 0; }
  uint8_t GetChannelState(int32_t) override { return 0; }
  void SetChannelState(int32_t, uint8_t) override {}
  uint8_t GetVoiceState() override { return 0; }
  void SetVoiceState(uint8_t) override {}
  bool HasCodeBlock() const override { return true; }
  void WritePersistentData() override {}
  void PausePlayTimer(bool) override {}
  uint32_t FlagCount() const override { return 2048; }
  uint32_t VariableCount() const override { return 2048; }
  int32_t GetWaitState() const override { return 0; }
};

class StandInPopupMenu final : public IPopupMenu {
 public:
  void Destroy() override {}
};

class StandInScreenManager final : public IScreenManager {
 public:
  bool Init() override { return true; }
  void PaintBackBuffer(plat::Window&, const plat::Rect*) override {}
  bool IsAnyScreenOpen() override { return false; }
  void RestoreTopScreenCursor() override {}
  void Step(uint32_t) override {}
};

class StandInPopup final : public IItemPopup {
 public:
  bool HasWindow() const override { return false; }
  plat::Rect ScreenRect() const override { return plat::Rect{}; }
  bool IsVisible() const override { return false; }
  void ClearHighlights() override {}
};

}  // namespace engine
