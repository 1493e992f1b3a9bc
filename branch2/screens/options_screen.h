// The options screen (screen 0), as a stand-in until its own class comes.
#pragma once
#include <cstdint>

#include "branch2/screens/stand_in_screen.h"

namespace branch2 {

class COptionsScreen : public CStandInScreen {
 public:
  explicit COptionsScreen(IPanelSurfaces* surfaces) : CStandInScreen(surfaces) {}
  // Set when the player chose to go back to the title; the screen manager
  // clears it when the last screen has closed.
  uint8_t m_backToTitle = 0;
};

}  // namespace branch2
