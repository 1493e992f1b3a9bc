// The skinned popups as the main window reaches them: the script commands'
// side, the game picture's repaints (the popups are overlay windows drawn
// over it) and the input over them.
#pragma once
#include <cstdint>

#include "platform/messages.h"
#include "platform/types.h"

namespace engine {

class IScriptPopups;

class IPopupService {
 public:
  virtual ~IPopupService() = default;
  virtual IScriptPopups* script() = 0;
  // The game repainted `area` of the window: the visible popups are drawn
  // over it again.
  virtual void GamePainted(const plat::Rect& area) = 0;
  // A frame of the game picture put straight onto the window at `area` (a
  // transition's step; 0x00RRGGBB pixels of a 640-wide picture, `pitch` in
  // pixels): shown with the visible popups over it, in one present.
  virtual void PresentGamePicture(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) = 0;
  // Input for the popups (over one, or for the one holding the capture or
  // the focus); true when a popup took it.
  virtual bool HandleInput(const plat::Message& m) = 0;
};

}  // namespace engine
