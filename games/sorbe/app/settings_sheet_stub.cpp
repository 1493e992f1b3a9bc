// The settings sheet's command until the sheet itself is built.
#include "games/sorbe/app/main_window.h"

namespace sorbe {

void CMainWnd::ShowSettingsSheet() {}

}  // namespace sorbe
