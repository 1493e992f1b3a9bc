/*
 * Holds SORBE's menu items and fits them to a snapshot of the frame's state. The constructors only
 * hand an item table to the base class; Apply then sets texts, checks and enabling from the state
 * it is given and keeps none of it. Most items need their enable byte, and several need a further
 * condition as well.
 */
#include "games/sorbe/app/sorbe_popup_menu.h"

#include <iterator>

#include "engine/text_helpers.h"
#include "platform/ui/menu.h"

namespace sorbe {

namespace {

using namespace engine;

constexpr PopupMenuItem kSorbeMenu131[] = {
    {kCmdScreenMode, "ウィンドウモード"},
    {kCmdShowHideWindows, "ウィンドウの消去"},
    {0, nullptr},
    {kCmdProperties, "プロパティ(&P)"},
    {kCmdLoad, "LOAD(&L)"},
    {kCmdSave, "SAVE(&S)"},
    {0, nullptr},
    {kCmdMessageSkip, "メッセージスキップ(&M)"},
    {kCmdReadSkip, "既読メッセージスキップ(&F)"},
    {0, nullptr},
    {kCmdAutoMode, "ＴＥ－ＢＵＲＡモード(&A)"},
    {0, nullptr},
    {kCmdShowReadText, "既読メッセージの再表示(&R)"},
    {0, nullptr},
    {kCmdHelp, "HELP(&H)"},
    {0, nullptr},
    {kCmdBackToTitle, "タイトルに戻る(&T)"},
    {kCmdQuit, "ゲーム終了(&Q)"},
};

}  // namespace

std::span<const PopupMenuItem> SorbePopupMenu::SorbeItems() { return kSorbeMenu131; }

// The table has static storage, so it meets the rule that the items outlive the menu.
SorbePopupMenu::SorbePopupMenu() : SorbePopupMenu(kSorbeMenu131, std::size(kSorbeMenu131)) {}

SorbePopupMenu::SorbePopupMenu(const PopupMenuItem* items, size_t count) { SetMenuData(items, count); }

void SorbePopupMenu::Apply(const SorbeMenuState& st) {
  plat::ui::Menu* menu = popup();
  if (!menu) return;
  const auto& en = st.enables;
  // Turns any nonzero byte into exactly 1: an enable byte of 2 still gives 1.
  auto on = [](bool b) { return b ? 1 : 0; };
  LoadTexts();
  // With a window allowed the item names the mode it switches to; else it
  // keeps the window text.
  const bool window_allowed = (st.display_modes & 2) != 0;
  SetScreenModeText(window_allowed && !st.full_screen ? 1 : 0);
  const bool can_switch = st.full_screen ? (st.display_modes & 1) != 0 : window_allowed;
  EnableScreenMode(on(en[kMenuScreenMode] && can_switch));
  // State 1 passes 1; states 2 and 0 both pass 0, but the next line disables the item for 0, when
  // there is no window to act on.
  SetShowWindowText(st.windows_state == 1 ? 1 : 0);
  EnableShowWindow(on(en[kMenuShowWindows] && st.windows_state != 0));
  EnableProperties(on(en[kMenuProperties]));
  EnableLoad(on(en[kMenuLoad] && st.save_file));
  EnableSave(on(en[kMenuSave]));
  EnableHelp(on(en[kMenuHelp] && st.help_file));
  SetText(kCmdMessageSkip, PopupMenuString(30040));
  // The check follows the running state alone, so it is set even when the enable byte turns the
  // item off.
  menu->Check(kCmdMessageSkip, st.skipping);
  EnableSkip(on(en[kMenuSkip]));
  menu->Check(kCmdReadSkip, st.read_skip);
  EnableReadSkip(on(en[kMenuReadSkip]));
  // No enable byte governs this item; it needs both log lines and the right-click flag.
  EnableReplayRead(on(st.log_lines && st.right_click));
  SetAutoModeText(!st.auto_mode);
  EnableAutoMode(on(en[kMenuAutoMode] && st.property_sheet));
  EnableBackToTitle(on(en[kMenuBackToTitle]));
  EnableQuit(on(en[kMenuQuit]));
}

}  // namespace sorbe
