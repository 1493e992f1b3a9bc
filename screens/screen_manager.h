// The engine-drawn system screens (0 options, 1 save, 2 load, 3 confirmation,
// 5 backlog) and the stack of those that are open. While one is open the game
// stands still: the script executes nothing and the main window shows the
// copy of the screen taken when the first one opened, over which the screens
// draw. The top screen gets the main window's input and is stepped once per
// 50 ms step until it reports that it has closed. The manager also turns the
// joystick into key messages and lets go of the system sound channels 35 to
// 40 once their sounds have ended while no screen is open.
#pragma once
#include <string>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/engine_objects.h"
#include "engine/screen_host.h"
#include "engine/window_services.h"
#include "graphics/surface.h"
#include "windows/panel.h"

namespace engine {

class EngineContext;

// What every program's screen manager does while no screen is open: the
// system channels 35-40 let go once their sounds have ended (`playing` marks
// those heard playing since).
void ReleaseEndedScreenSounds(ISoundManager* sound, std::array<uint8_t, 6>& playing);
// And once the last screen has closed: the script's pending input drained,
// one mouse move posted at `cursor` so that the game's hover states catch
// up, the message windows given the pointer, the whole window repainted.
void AfterLastScreenClosed(EngineContext& ctx, IScreenManagerHost* host, plat::Point cursor);

class CScreenManager : public IScreenManager {
 public:
  enum Screen : int32_t { kOptions = 0, kSave = 1, kLoad = 2, kConfirm = 3, kBacklog = 5 };
  static constexpr int32_t kScreens = 8;
  static constexpr int32_t kThumbnailWidth = 96;
  static constexpr int32_t kThumbnailHeight = 72;
  static constexpr int32_t kThumbnailSlots = 50;

  // Makes screen n for Init; null leaves the entry empty. The default makes
  // the screens the engine has.
  using ScreenMaker = std::function<std::unique_ptr<CPanel>(int32_t n)>;

  explicit CScreenManager(EngineContext& ctx, ScreenMaker maker = {});
  ~CScreenManager() override;
  CScreenManager(const CScreenManager&) = delete;
  CScreenManager& operator=(const CScreenManager&) = delete;

  void ConnectHost(IScreenManagerHost* host) override { m_host = host; }
  bool Init() override;

  bool OpenOptions() override { return OpenScreen(kOptions, nullptr, nullptr, 0); }
  bool OpenSave() override { return OpenScreen(kSave, nullptr, nullptr, 0); }
  bool OpenLoad() override { return OpenScreen(kLoad, nullptr, nullptr, 0); }
  bool OpenBacklog() override { return OpenScreen(kBacklog, nullptr, nullptr, 0); }
  bool OpenConfirm(const char* text, ConfirmCallback callback, uintptr_t argument) override {
    return OpenScreen(kConfirm, text, callback, argument);
  }
  // The step: true while the top screen runs or another has just become the
  // top, false when none is open or the last one has just closed.
  bool OnFrame(uint32_t time);
  // Every existing screen commits, screen 0 first, until one answers false.
  void CommitAll() override;
  void SetScreenVariant(int32_t n, int32_t value) override;
  void SetScreenString(int32_t n, int32_t i, const std::string& text) override;
  bool IsOpen(int32_t n) override;
  bool IsAnyOpen();
  // True when no screen is open or every open screen is opening or closing.
  bool AllowsHideWindows();
  CPanel* GetTopScreen();
  CPanel* Screen(int32_t n) const;
  int32_t Depth() const { return m_depth; }

  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnLButtonUp(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnRButtonUp(uint32_t flags, const plat::Point* point) override;
  void OnMButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMButtonUp(uint32_t flags, const plat::Point* point) override;
  void OnMouseMove(uint32_t flags, const plat::Point* point) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;

  void PaintBackBuffer(plat::Window& window, const plat::Rect* area) override;
  bool GrabBackBuffer();
  CSurface* BackBuffer() const { return m_backBuffer.get(); }
  CSurface* ThumbnailStrip() const { return m_thumbnails.get(); }

  bool JoystickAvailable();
  // Bits 0..3 up, down, left, right; bits 4..11 buttons 0..7.
  uint16_t ReadJoystick();
  uint32_t JoystickButtons() override;

  // IScreenIdle
  bool IsAnyScreenOpen() override { return IsAnyOpen(); }
  void RestoreTopScreenCursor() override;
  void Step(uint32_t game_clock) override { OnFrame(game_clock); }
  // Every call while a screen is open, the joystick is polled or a system
  // sound waits to be released at its end; else nothing.
  uint32_t IdleDue() override;

  std::array<int32_t, kScreens> m_stack{};
  int32_t m_depth = -1;
  std::array<uint8_t, 6> m_soundMarks{};
  plat::Point m_cursor;
  uint8_t m_joystickPresent = 0;
  uint16_t m_joystickPressed = 0;
  uint32_t m_nextJoystickPost = 0;

 private:
  // What the panels reach through the engine context.
  class PanelSide final : public IPanelScreens {
   public:
    explicit PanelSide(CScreenManager& m) : m_(m) {}
    CSurface* BackBuffer() override { return m_.BackBuffer(); }
    CSurface* ThumbnailStrip() override { return m_.ThumbnailStrip(); }
    void OpenSave() override { m_.OpenSave(); }
    void OpenLoad() override { m_.OpenLoad(); }
    void OpenOptions() override { m_.OpenOptions(); }
    void OpenBacklog() override { m_.OpenBacklog(); }
    IScreenManager* Manager() override { return &m_; }
    IScreenManagerHost* ManagerHost() override { return m_.m_host; }

   private:
    CScreenManager& m_;
  };

  bool OpenScreen(int32_t n, const char* text, ConfirmCallback callback, uintptr_t argument);
  void PollJoystick(uint32_t time);
  void ReleaseEndedSystemSounds();
  void AfterLastClose();
  void PostKey(bool down, uint32_t key);

  EngineContext& ctx_;
  ScreenMaker m_maker;
  IScreenManagerHost* m_host = nullptr;
  PanelSide m_panelSide{*this};
  std::array<std::unique_ptr<CPanel>, kScreens> m_screens;
  std::unique_ptr<CSurface> m_backBuffer;
  std::unique_ptr<CSurface> m_thumbnails;
};

}  // namespace engine
