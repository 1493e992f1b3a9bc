#include "games/vantis/app/vantis_popup_menu.h"

#include <iterator>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/vantis/app/main_window.h"
#include "platform/ui/menu.h"

namespace vantis {

namespace {

using namespace engine;

constexpr PopupMenuItem kVantisMenu131[] = {
    {kCmdScreenMode, "ウィンドウモード"},
    {kCmdShowHideWindows, "ウィンドウの消去"},
    {0, nullptr},
    {kCmdProperties, "プロパティ(&P)"},
    {kCmdLoad, "LOAD(&L)"},
    {kCmdSave, "SAVE(&S)"},
    {0, nullptr},
    {kCmdMessageSkip, "メッセージスキップ(&M)"},
    {0, nullptr},
    {kCmdAutoMode, "ハンズフリーモード(&A)"},
    {0, nullptr},
    {kCmdHelp, "HELP(&H)"},
    {0, nullptr},
    {kCmdBackToTitle, "タイトルに戻る(&T)"},
    {kCmdQuit, "ゲーム終了(&Q)"},
};

}  // namespace

VantisPopupMenu::VantisPopupMenu() : SorbePopupMenu(kVantisMenu131, std::size(kVantisMenu131)) {}

void VantisPopupMenu::Apply(const sorbe::SorbeMenuState& st) {
  SorbePopupMenu::Apply(st);
  SetText(kCmdAutoMode, Sjis("ハンズフリーモード(&A)"));
  if (plat::ui::Menu* menu = popup()) menu->Check(kCmdAutoMode, st.auto_mode);
}

void VantisPopupMenu::Show() {
  EngineContext* ctx = EngineContext::Current();
  if (auto* w = ctx ? dynamic_cast<CMainWnd*>(ctx->host) : nullptr) w->ShowScriptPopupMenu();
}

}  // namespace vantis
