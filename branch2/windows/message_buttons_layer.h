// The first layer of the second branch's message window, just above the
// panel: the window's own buttons on its frame and the click-wait
// indicator. Item 4 opens the system menu, item 5 switches message
// skipping (read-text skipping when the save data's skip kind says so),
// item 6 automatic reading; their four state pictures are parts 1-4 of the
// frame's second image and of the two button images named with the frame
// images. The indicator runs parts 2-7 of the frame's third image while
// the script waits for a click or skips (a step every 200 ms, 100 ms while
// skipping), part 1 otherwise. The buttons are drawn in window coordinates
// into the frame, and the dirty rectangle reaches the screen moved by the
// window's origin. The keys are the window's own.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "branch2/windows/panel.h"

namespace engine {
class IScreenManager;
class ScriptCore;
}

namespace branch2 {

class CScriptContext;

// The system menu as the right click and the menu button open it: the
// script keeps its sound state for a save from the menu (null: none), then
// the screens open the menu. True when it opened.
bool OpenSystemMenuScreen(CScriptContext* script, engine::IScreenManager* screens);

// What the buttons read of the script and the save data, and whom they tell.
class IMessageButtonsLinks {
 public:
  virtual ~IMessageButtonsLinks() = default;
  // The script's held skip (Ctrl), its skip switch, read-skip bits,
  // automatic reading and wait state.
  virtual bool HeldSkip() = 0;
  virtual bool Skipping() = 0;
  virtual uint8_t ReadSkipFlags() = 0;
  virtual bool AutoMode() = 0;
  virtual int32_t WaitState() = 0;
  // The save data's skip kind: 1 read messages only.
  virtual uint32_t ReadSkipModeSetting() = 0;
  // The script keeps its sound state and the system menu opens.
  virtual void OpenSystemMenu() = 0;
  // A command of the main window, run at once.
  virtual void SendCommand(uint32_t command) = 0;
  virtual void PlaySystemSound(std::string_view name) = 0;
};

class CMessageButtonsLayer : public CPanel {
 public:
  static constexpr int32_t kMenuButton = 4;
  static constexpr int32_t kSkipButton = 5;
  static constexpr int32_t kAutoButton = 6;
  static constexpr int32_t kClickWaitState = -10;
  static constexpr uint32_t kIndicatorStepMs = 200;
  static constexpr uint32_t kIndicatorSkipStepMs = 100;
  static constexpr const char* kClickSound = "SE001";
  static constexpr const char* kHoverSound = "SE003";

  explicit CMessageButtonsLayer(IPanelSurfaces* surfaces = nullptr);
  ~CMessageButtonsLayer() override;

  // The buttons' two image names given with the frame images (null or
  // empty: none); kept until the next frame images.
  void SetButtonImageNames(const char* first, const char* second);
  // Name 0 or 1 (empty when none or out of range).
  const std::string& ButtonImageName(int32_t i) const;

  // Where the window's top left lies on the screen.
  void SetWindowOrigin(int32_t x, int32_t y) {
    m_originX = x;
    m_originY = y;
  }
  plat::Point WindowOrigin() const { return plat::Point{m_originX, m_originY}; }

  // The links the buttons use (not owned; null: the engine's over the
  // script given to SetButtonsScript).
  void SetButtonsLinks(IMessageButtonsLinks* links);
  void SetButtonsScript(engine::ScriptCore* script);

  // The panel opened and its opening state run: the buttons are drawn.
  void PrepareButtons();
  // The panel's surfaces and items let go.
  void ReleaseButtons();

  // --- The panel's operations -----------------------------------------------------
  bool Open() override;
  bool OnOpening() override;
  void OnRunning() override;
  void OnFinish() override;
  // The dirty rectangle (window coordinates) repainted on the screen.
  bool Invalidate() override;
  // Screen points, taken into the window's coordinates.
  int32_t HitTest(const plat::Point* point) override;
  int32_t FilterItem(int32_t item) override;
  void OnClick(int32_t item) override;
  void DrawNormal(int32_t item, int32_t sound) override;
  void DrawHighlighted(int32_t item, int32_t sound) override;
  void DrawPressed(int32_t item, int32_t sound) override;
  // The message window takes the keys itself.
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override {}

  // When the panel's frame next has a step of its own, in ms from `time` (the
  // clock its frames get): the sprites' moves and the states around running
  // on every call; while running, the turning indicator's next picture, and
  // nothing while it only waits on the player.
  uint32_t IdleDue(uint32_t time);

  bool SkipShown() const { return m_skipShown != 0; }
  bool AutoShown() const { return m_autoShown != 0; }
  int32_t IndicatorFrame() const { return m_indicatorFrame; }

 protected:
  // The pictures the layers above own: the frame the buttons are drawn
  // into and its second and third images (null: none).
  virtual CAlphaSurface* ButtonTarget() { return nullptr; }
  virtual CAlphaSurface* ButtonSecondImage() { return nullptr; }
  virtual CAlphaSurface* ButtonThirdImage() { return nullptr; }

  std::array<std::string, 2> m_buttonImageNames;
  int32_t m_originX = 0;
  int32_t m_originY = 0;

 private:
  enum Picture : int32_t { kNormal = 0, kHighlighted = 1, kPressed = 2 };
  IMessageButtonsLinks& Links() { return m_buttonLinks ? *m_buttonLinks : *m_engineLinks; }
  // The skip state as the buttons show it.
  bool SkipOn();
  // A button's picture drawn into the frame; false when it has none.
  bool DrawButton(int32_t item, int32_t picture);
  // Part n of the third image drawn into the frame.
  bool DrawIndicator(int32_t n);
  bool DrawSlotPart(const CPanelPart& part);

  std::unique_ptr<IMessageButtonsLinks> m_engineLinks;
  IMessageButtonsLinks* m_buttonLinks = nullptr;
  std::array<std::array<CPanelPart, 4>, 3> m_buttonParts{};  // items 4-6, four states
  uint8_t m_skipShown = 0;
  uint8_t m_autoShown = 0;
  uint32_t m_readSkipSetting = 0;
  int32_t m_lastWaitState = 0;
  int32_t m_indicatorFrame = 0;
  uint32_t m_indicatorNext = 0;
};

}  // namespace branch2
