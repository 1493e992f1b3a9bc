// The backlog screen (screen 5), as a stand-in until its own class comes.
#pragma once
#include "branch2/screens/stand_in_screen.h"

namespace branch2 {

class CBacklogScreen : public CStandInScreen {
 public:
  explicit CBacklogScreen(IPanelSurfaces* surfaces) : CStandInScreen(surfaces) {}
};

}  // namespace branch2
