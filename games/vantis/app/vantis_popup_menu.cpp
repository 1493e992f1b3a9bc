#include "games/vantis/app/vantis_popup_menu.h"

#include <vector>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/vantis/app/main_window.h"
#include "platform/ui/menu.h"

namespace vantis {

namespace {

using namespace engine;

constexpr char kAutoModeText[] = "ハンズフリーモード(&A)";

// VANTIS's items are SORBE's without the read-message skip and the read
// messages shown again (the separators they leave side by side made one),
// the automatic mode under VANTIS's name.
const std::vector<PopupMenuItem>& VantisItems() {
  static const std::vector<PopupMenuItem> items = [] {
    std::vector<PopupMenuItem> v;
    for (PopupMenuItem item : sorbe::SorbePopupMenu::SorbeItems()) {
      if (item.command == kCmdReadSkip || item.command == kCmdShowReadText) continue;
      if (item.command == 0 && !v.empty() && v.back().command == 0) continue;
      if (item.command == kCmdAutoMode) item.text = kAutoModeText;
      v.push_back(item);
    }
    return v;
  }();
  return items;
}

}  // namespace

VantisPopupMenu::VantisPopupMenu() : SorbePopupMenu(VantisItems().data(), VantisItems().size()) {}

void VantisPopupMenu::Apply(const sorbe::SorbeMenuState& st) {
  SorbePopupMenu::Apply(st);
  SetText(kCmdAutoMode, Sjis(kAutoModeText));
  if (plat::ui::Menu* menu = popup()) menu->Check(kCmdAutoMode, st.auto_mode);
}

void VantisPopupMenu::Show() {
  EngineContext* ctx = EngineContext::Current();
  if (auto* w = ctx ? dynamic_cast<CMainWnd*>(ctx->host) : nullptr) w->ShowScriptPopupMenu();
}

}  // namespace vantis
