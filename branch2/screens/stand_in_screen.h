// The least a screen whose own class is not here yet does: it opens, shows
// the canvas as it is and closes again on a click, a right click or Escape.
#pragma once
#include "branch2/windows/panel.h"

namespace branch2 {

class CStandInScreen : public CPanel {
 public:
  explicit CStandInScreen(IPanelSurfaces* surfaces) : CPanel(surfaces) {}
  bool OnOpening() override {
    CPanel::OnOpening();
    m_state = kRunning;
    return true;
  }
  void OnLButtonDown(uint32_t, const plat::Point*) override { Close(); }
  void OnRButtonDown(uint32_t, const plat::Point*) override { Close(); }
  void OnEscapeKeyDown(uint32_t, uint32_t, uint32_t) override { Close(); }

 private:
  void Close() {
    if (TakesInput()) m_state = kFinishing;
  }
};

}  // namespace branch2
