// KOLVEN's popup menu as the main window shows it: the engine's state read
// from the main window and the script, the return point remembered, the
// backlog held back while the menu is up (the window turns Tab into Escape), and the menu
// drawn at (320, 200) of the game screen (in a window and full screen alike).
#pragma once
#include "screens/popup_menu.h"

namespace engine {

class CMainWnd;
class EngineContext;

class KolvenPopupMenu final : public CPopupMenu {
 public:
  explicit KolvenPopupMenu(EngineContext& ctx) : ctx_(ctx) {}
  void Show() override;

  // What the menu is prepared from.
  static PopupMenuState StateOf(CMainWnd& w);

 private:
  EngineContext& ctx_;
};

}  // namespace engine
