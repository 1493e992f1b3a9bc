#include "games/vantis/script/window_anchors.h"

namespace vantis {

bool CWindowAnchors::SetAnchor(int32_t window, int32_t anchor) {
  if (window < 0 || window >= kTextWindows || anchor < -1 || anchor >= kTextWindows) return false;
  anchors_[static_cast<size_t>(window)] = anchor;
  return true;
}

void CWindowAnchors::PlaceByAnchor(int32_t w, int32_t anchor) {
  if (!windows_ || w < 0 || w >= kWindows) return;
  int32_t from = -1;
  if (anchor >= 0 && anchor < kTextWindows)
    from = anchor;
  else if (w == kItemWindow)
    from = kItemWindow;
  if (from < 0) return;
  sorbe::IChildWindow* window = windows_(w);
  sorbe::IChildWindow* place = windows_(from);
  if (!window || !place || !window->HasWindow() || !place->HasWindow()) return;
  // Our child windows share the main window's coordinates: the stored
  // client place is where the window goes.
  MoveChildTo(*window, place->StoredPosition());
}

bool CWindowAnchors::MoveChildTo(sorbe::IChildWindow& window, plat::Point at) {
  const plat::Rect r = window.ScreenRect();
  if (r.left == at.x && r.top == at.y) return false;
  // The main window moves its child itself: a window the player may not
  // drag moves too, and keeps the place the script asked for.
  window.MoveCorner(at);
  return true;
}

}  // namespace vantis
