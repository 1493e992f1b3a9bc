// MASTOV's title screen (screen 6): the script opens it with the number of
// a variable; it fades the title picture in and shows five buttons. Items 0
// and 2 write 0 or 2 into the variable and close, leaving the picture with
// its buttons in layer 0; item 1 opens the load screen and item 3 the
// options screen on top of it; item 4 asks the main window to close. F4
// loads the newest quick save.
#pragma once
#include <array>
#include <cstdint>

#include "branch2/windows/panel.h"

namespace branch2 {

class CTitleScreen : public CPanel {
 public:
  static constexpr int32_t kItems = 5;
  static constexpr int32_t kFirstShowing = 5;

  explicit CTitleScreen(IPanelSurfaces* surfaces);

  // Opens writing its choice into script variable `variable`; false (the
  // surfaces let go) when the hit plane or the records cannot be set.
  bool OpenWith(int32_t variable) override;
  bool OnOpening() override;
  void OnAnimating() override;
  void OnFinish() override;
  void OnF4KeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnClick(int32_t item) override;
  void DrawNormal(int32_t item, int32_t sound) override;
  void DrawHighlighted(int32_t item, int32_t sound) override;
  void DrawPressed(int32_t item, int32_t sound) override;

  std::array<CPanelButtonRecord, kItems> m_buttons{};
  int32_t m_variable = 0;
  int32_t m_choice = 0;

 private:
  void FadeIn();
  bool BuildButtons();
  void DrawState(int32_t item, int32_t state);
};

}  // namespace branch2
