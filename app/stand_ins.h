// Stand-ins for the engine objects whose own classes are still to come. Each
// honours its interface and does nothing more; the factory swaps it for the
// real class when that exists (message windows,
// popup menu, screen manager, screenshot export,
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

// Sound that is ready and plays nothing.
class StandInSoundManager final : public ISoundManager {
 public:
  void UpdateFades(uint32_t) override {}
  bool IsChannelPlaying(int32_t) override { return false; }
  void StopChannel(int32_t, bool) override {}
  void SetEffectMute(bool) override {}
  void SetOutputPaused(bool) override {}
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
  uint32_t GetMessageWindowStatus() override { return 0; }
  void SetMessageWindowStatus(uint32_t) override {}
  void SetMessageWindowStyleFlag(int32_t, int32_t, bool, bool) override {}
  void SetMessageWindowTextColor(int32_t, int32_t, uint32_t) override {}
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
  void CommitAll() override {}
  uint32_t JoystickButtons() override { return 0; }
  void SetScreenVariant(int32_t, int32_t) override {}
  void SetScreenString(int32_t, int32_t, const std::string&) override {}
};

// Screen-image requests go nowhere until the screenshot export is there.
class StandInScreenImageExport final : public IScreenImageExport {
 public:
  void HandleRequest(const ScreenImageRequest&) override {}
};

class StandInPopup final : public IItemPopup {
 public:
  bool HasWindow() const override { return false; }
  plat::Rect ScreenRect() const override { return plat::Rect{}; }
  bool IsVisible() const override { return false; }
  void SetValueByte(uint8_t) override {}
  void ClearHighlights() override {}
};

}  // namespace engine
