// The settings sheet's side of SORBE's main frame.
#include "games/sorbe/app/main_window.h"

namespace sorbe {

int32_t CMainWnd::ShowSettingsSheet() {
  return -1;
}

}  // namespace sorbe
