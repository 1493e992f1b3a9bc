// MASTOV's screen manager: its seven system screens (0 options, 1 save,
// 2 load, 3 confirmation, 4 system menu, 5 backlog, 6 title; 7 stays empty),
// the stack of the open ones (eight at most), the captured screen the open
// screens draw over and the main window shows meanwhile, and the 96 x 4320
// strip of the 60 save-slot thumbnails. The top screen gets the main
// window's input and one frame per slow update until it reports that it has
// closed; the next one down then gets the cursor again. While no screen is
// open, the system sound channels 35-40 are let go once their sounds end.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "branch2/media/alpha_surface.h"
#include "branch2/script/screen_requests.h"
#include "branch2/windows/panel.h"
#include "branch2/windows/panel_surfaces.h"
#include "engine/engine_objects.h"
#include "engine/screen_host.h"
#include "engine/window_services.h"

namespace engine {
class EngineContext;
}

namespace branch2 {

class IScreensGame;

// What MASTOV's screens ask of its main window beyond the shared services.
class IScreenWindow {
 public:
  virtual ~IScreenWindow() = default;
  // One of the quick slots 50-59 holds a save.
  virtual bool HasQuickSave() = 0;
  // The save header's quick save and load without a question.
  virtual bool QuickWithoutConfirm() = 0;
  // The newest quick save loaded now; true when it loaded.
  virtual bool LoadNewestQuickSave() = 0;
  // The routine that answers the quick-load question, with its argument.
  virtual engine::ConfirmCallback QuickLoadAnswer(uintptr_t* argument) = 0;
  // The quick-save and quick-load permissions (the system menu's save and
  // load entries follow them too) cleared until the script sets them.
  virtual void ClearQuickPermissions() = 0;
  // The 60 slots' thumbnails read into the strip (slot n at y = 72 n).
  virtual void ReadThumbnails(CAlphaSurface& strip) = 0;
};

class CScreenManager : public engine::IScreenManager, public IScriptScreens {
 public:
  enum Screen : int32_t {
    kOptions = 0,
    kSave = 1,
    kLoad = 2,
    kConfirm = 3,
    kSystemMenu = 4,
    kBacklog = 5,
    kTitle = 6,
  };
  static constexpr int32_t kScreens = 8;
  static constexpr int32_t kStripWidth = 96;
  static constexpr int32_t kStripHeight = 4320;

  // Makes screen n (over the manager's surfaces); null leaves it empty.
  // The default makes MASTOV's screens.
  using ScreenMaker = std::function<std::unique_ptr<CPanel>(int32_t n, IPanelSurfaces* surfaces)>;

  // `surfaces`: the layers, captures and images the screens draw with; the
  // manager adds its captured screen and strip to them.
  CScreenManager(engine::EngineContext& ctx, IPanelSurfaces* surfaces, ScreenMaker maker = {});
  ~CScreenManager() override;
  CScreenManager(const CScreenManager&) = delete;
  CScreenManager& operator=(const CScreenManager&) = delete;

  void ConnectHost(engine::IScreenManagerHost* host) override { m_host = host; }
  void ConnectWindow(IScreenWindow* window) { m_window = window; }
  IScreenWindow* Window() const { return m_window; }
  // The game side of the load and save screens (null: none).
  void ConnectGame(IScreensGame* game) { m_game = game; }
  IScreensGame* Game() const { return m_game; }
  engine::IScreenManagerHost* Host() const { return m_host; }

  // The screens in the order options, save, load, confirmation, system
  // menu, backlog, title; the strip made, cleared and filled from the save
  // file; the joystick probed. False when the strip cannot be made.
  bool Init() override;

  // --- Opening: true when the screen is on the stack ----------------------------------
  // A new capture when no screen is open; a screen not yet open gets the
  // cursor point and opens; one already open is pushed again as it is. A
  // full stack refuses (the script stops with its overflow message).
  bool OpenOptions() override { return OpenScreen(kOptions, [](CPanel& s) { return s.Open(); }); }
  bool OpenSave() override { return OpenScreen(kSave, [](CPanel& s) { return s.Open(); }); }
  bool OpenLoad() override { return OpenScreen(kLoad, [](CPanel& s) { return s.Open(); }); }
  bool OpenBacklog() override { return OpenScreen(kBacklog, [](CPanel& s) { return s.Open(); }); }
  bool OpenSystemMenu() override { return OpenScreen(kSystemMenu, [](CPanel& s) { return s.Open(); }); }
  bool OpenConfirm(const char* text, engine::ConfirmCallback callback, uintptr_t argument) override;
  // The title, writing its choice into script variable `variable`.
  bool OpenTitle(int32_t variable) override;

  // One frame of the top screen; true while a screen stays open after it.
  bool Frame(uint32_t time);

  // --- Queries and settings ---------------------------------------------------------------
  // Every existing screen commits, screen 0 first, until one answers false.
  void CommitAll() override;
  bool IsAnyOpen() const { return m_top >= 0; }
  bool IsOpen(int32_t n) override;
  // The load screen's slot-loaded byte; the options screen's back-to-title byte.
  bool IsLoadDone() const;
  bool IsTitleRequested() const;
  // Every existing screen lets the game update behind it (stops at the first that does not).
  bool AllScreensAllowUpdate() const;
  void SetScreenMode(int32_t n, int32_t value);
  void SetScreenVariant(int32_t n, int32_t value) override { SetScreenMode(n, value); }
  void SetScreenString(int32_t n, int32_t i, const std::string& text) override;
  void ReleaseScreen(int32_t n);
  // `area` of the captured screen into the window (nothing without one).
  void PaintCaptured(plat::Window& window, const plat::Rect& area);
  void PaintBackBuffer(plat::Window& window, const plat::Rect* area) override {
    if (area) PaintCaptured(window, *area);
  }
  // MASTOV reads no joystick buttons into keys.
  uint32_t JoystickButtons() override { return 0; }
  // The system sound, only while the options screen exists.
  bool PlaySystemSound(std::string_view name, bool skip_if_busy, int32_t volume);
  // The notice timer of the confirmation screen, taken on the main thread.
  void OnNoticeExpired(uintptr_t token);

  CPanel* Screen(int32_t n) const;
  CPanel* TopScreen() const;
  CAlphaSurface* CapturedScreen() const { return m_captured.get(); }
  CAlphaSurface* ThumbnailStrip() const { return m_strip.get(); }
  IPanelSurfaces* ScreenSurfaces() { return &m_surfaces; }

  // --- Input for the top screen (nothing while none is open) -------------------------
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

  // IScreenIdle
  bool IsAnyScreenOpen() override { return IsAnyOpen(); }
  void RestoreTopScreenCursor() override;
  void Step(uint32_t game_clock) override { Frame(game_clock); }
  // Every call while a screen is open or a system sound waits to be let go.
  uint32_t IdleDue() override;
  // How often a screen that waits on the player is looked at (one frame).
  static constexpr uint32_t kWaitingScreenDueMs = 16;

  std::array<int32_t, kScreens> m_stack{};
  int32_t m_top = -1;
  std::array<uint8_t, 6> m_soundPlaying{};
  plat::Point m_cursor{-1, -1};
  uint8_t m_joystickPresent = 0;

 private:
  // The screens' surfaces: the manager's captured screen and strip, the
  // rest from the main window's.
  class Surfaces final : public IPanelSurfaces {
   public:
    Surfaces(CScreenManager& m, IPanelSurfaces* base) : m_(m), base_(base) {}
    CAlphaSurface* LayerSurface(int32_t n) override { return base_ ? base_->LayerSurface(n) : nullptr; }
    CAlphaSurface* MessageWindowSurface() override { return base_ ? base_->MessageWindowSurface() : nullptr; }
    CAlphaSurface* CapturedScreen() override { return m_.CapturedScreen(); }
    CAlphaSurface* ThumbnailStrip() override { return m_.ThumbnailStrip(); }
    std::unique_ptr<CAlphaSurface> CaptureScreen() override { return base_ ? base_->CaptureScreen() : nullptr; }
    std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) override {
      return base_ ? base_->LoadImage(name) : nullptr;
    }
    std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view name) override {
      return base_ ? base_->LoadPalette(name) : nullptr;
    }
    int32_t MessageWindowState() override { return base_ ? base_->MessageWindowState() : 0; }
    plat::Font* TextFont(int32_t height, bool bold) override { return base_ ? base_->TextFont(height, bold) : nullptr; }
    int32_t EffectSpeed() override { return base_ ? base_->EffectSpeed() : -1; }
    bool HasLogHistory() override { return base_ && base_->HasLogHistory(); }
    bool HasPartFade() override { return base_ && base_->HasPartFade(); }
    bool FadePart(CAlphaSurface& shown, const CAlphaSurface& source, int32_t x, int32_t y, int32_t width,
                  int32_t height, int32_t dest_x, int32_t dest_y, int32_t duration, bool no_skip) override {
      return base_ && base_->FadePart(shown, source, x, y, width, height, dest_x, dest_y, duration, no_skip);
    }
    void RelayoutLog() override {
      if (base_) base_->RelayoutLog();
    }
    int32_t LogPageCount() override { return base_ ? base_->LogPageCount() : 0; }
    bool LogPageVoice(int32_t page, std::string& out) override { return base_ && base_->LogPageVoice(page, out); }
    int32_t LogPageSpeaker(int32_t page) override { return base_ ? base_->LogPageSpeaker(page) : 0; }
    bool DrawLogPage(int32_t page, int32_t x, int32_t y, CAlphaSurface& target, uint32_t colour,
                     uint32_t shadow) override {
      return base_ && base_->DrawLogPage(page, x, y, target, colour, shadow);
    }

   private:
    CScreenManager& m_;
    IPanelSurfaces* base_;
  };

  // What the panels reach through the engine context.
  class PanelSide final : public engine::IPanelScreens {
   public:
    explicit PanelSide(CScreenManager& m) : m_(m) {}
    engine::CSurface* BackBuffer() override { return nullptr; }
    engine::CSurface* ThumbnailStrip() override { return nullptr; }
    void OpenSave() override { m_.OpenSave(); }
    void OpenLoad() override { m_.OpenLoad(); }
    void OpenOptions() override { m_.OpenOptions(); }
    void OpenBacklog() override { m_.OpenBacklog(); }
    engine::IScreenManager* Manager() override { return &m_; }
    engine::IScreenManagerHost* ManagerHost() override { return m_.m_host; }

   private:
    CScreenManager& m_;
  };

  bool OpenScreen(int32_t n, const std::function<bool(CPanel&)>& open);
  void AfterLastClose();
  void ReleaseEndedSystemSounds();
  template <typename F>
  void ToTop(F f) {
    if (CPanel* s = TopScreen()) f(*s);
  }

  engine::EngineContext& ctx_;
  ScreenMaker m_maker;
  engine::IScreenManagerHost* m_host = nullptr;
  IScreenWindow* m_window = nullptr;
  IScreensGame* m_game = nullptr;
  Surfaces m_surfaces;
  PanelSide m_panelSide{*this};
  std::array<std::unique_ptr<CPanel>, kScreens> m_screens;
  std::unique_ptr<CAlphaSurface> m_captured;
  std::unique_ptr<CAlphaSurface> m_strip;
};

// The manager the screens belong to (null when the engine context holds another).
CScreenManager* ScreenManager();

// --- Steps the screens share ---------------------------------------------------------------
// The cursor 3, the game input off and both background-update flags
// cleared: the screen holds the game.
void HoldGame(CPanel& screen);
// Both flags set again, the saved cursor and game-input byte given back.
void ReleaseGame(CPanel& screen);
// The navigation records of items 0 to n - 1 from rows of {Up, Down, Left,
// Right}, the second set the same as the first; false when one is refused.
bool SetNavTable(CPanel& screen, const uint8_t (*rows)[4], int32_t n);
// "SE001", "SE002", "SE003" on the system channel (skip if busy, the setting's volume).
void PlayClickSound();
void PlayCancelSound();
void PlayHoverSound();

}  // namespace branch2
