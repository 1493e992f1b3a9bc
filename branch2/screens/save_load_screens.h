// The save (screen 1) and load (screen 2) screens, as stand-ins until their
// own classes come: they open and close again without saving or loading.
#pragma once
#include <cstdint>

#include "branch2/screens/stand_in_screen.h"

namespace branch2 {

class CSaveScreen : public CStandInScreen {
 public:
  explicit CSaveScreen(IPanelSurfaces* surfaces) : CStandInScreen(surfaces) {}
};

class CLoadScreen : public CStandInScreen {
 public:
  explicit CLoadScreen(IPanelSurfaces* surfaces) : CStandInScreen(surfaces) {}
  // Set once a slot was loaded; the screen manager clears it when the last
  // screen has closed.
  uint8_t m_slotLoaded = 0;
};

}  // namespace branch2
