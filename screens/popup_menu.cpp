/*
 * Builds the game's popup command menu and keeps its texts, check mark and enabled states in step
 * with the engine's state. Texts and enable flags for the two scenario items are stored first and
 * reach the menu only when Load builds it and calls PlaceItems. Update then runs on the loaded
 * menu, writing the table texts and after them the ones that depend on state. The setters that act
 * on the menu itself do nothing until Load has succeeded, and a new Load discards what they wrote,
 * while the scenario items, placement and item data stay in the object.
 */
#include "screens/popup_menu.h"

#include <iterator>

#include "engine/text_cut.h"
#include "engine/text_helpers.h"

namespace engine {

namespace {

// Menu 131 in order; 0 is a separator.
constexpr PopupMenuItem kMenu131[] = {
    {kCmdShowHideWindows, "ウィンドウの消去"},
    {kCmdScreenMode, "ウィンドウモード"},
    {0, nullptr},
    {kCmdProperties, "プロパティ(&P)"},
    {kCmdLoad, "LOAD(&L)"},
    {kCmdSave, "SAVE(&S)"},
    {0, nullptr},
    {kCmdMessageSkip, "メッセージスキップ(&M)"},
    {kCmdReadSkip, "既読メッセージスキップ(&F)"},
    {0, nullptr},
    {kCmdAutoMode, "ハンズフリーモード(&A)"},
    {0, nullptr},
    {kCmdShowReadText, "既読文の再表示(&R)"},
    {0, nullptr},
    {kCmdHelp, "HELP(&H)"},
    {0, nullptr},
    {kCmdBackToTitle, "タイトルに戻る(&T)"},
    {kCmdQuit, "ゲーム終了(&Q)"},
};

// The texts each preparation gives the items (a command the menu lacks is skipped).
struct TextEntry {
  int32_t command;
  uint32_t string;
};
constexpr TextEntry kItemTexts[] = {
    {kCmdProperties, 30024},   {kCmdLoad, 30025},         {kCmdSave, 30026},        {kCmdHelp, 30027},
    {kCmdBackToTitle, 30028},  {kCmdQuit, 30029},         {kCmdShowHideWindows, 30030},
    {kCmdScreenMode, 30031},   {kCmdScreenMode2, 30032},  {kCmdInitialPlacement, 30033},
    {kCmdMessageSkip, 30040},  {kCmdReadSkip, 30034},     {kCmdAutoMode, 30035},
    {kCmdShowReadText, 30036}, {kCmdPhone, 30037},        {kCmdEvidence, 30038},    {kCmdPeople, 30039},
};

// Several numbers share one text, such as 30022, 30031 and 30032. A number without a case gives
// null, which PopupMenuString turns into an empty string.
const char* StringUtf8(uint32_t id) {
  switch (id) {
    case 30020: return "ウィンドウの表示";
    case 30021: return "ウィンドウの消去";
    case 30022: return "ウィンドウモード";
    case 30023: return "フルスクリーンモード";
    case 30024: return "プロパティ(&P)";
    case 30025: return "LOAD(&L)";
    case 30026: return "SAVE(&S)";
    case 30027: return "HELP(&H)";
    case 30028: return "タイトルに戻る(&T)";
    case 30029: return "ゲーム終了(&Q)";
    case 30030: return "ウィンドウの消去";
    case 30031: return "ウィンドウモード";
    case 30032: return "ウィンドウモード";
    case 30033: return "ウィンドウ初期配置(&I)";
    case 30034: return "既読メッセージスキップ(&F)";
    case 30035: return "自動送りモード(&A)";
    case 30036: return "既読メッセージの再表示(&R)";
    case 30037: return "携帯電話";
    case 30038: return "証拠品";
    case 30039: return "人物情報";
    case 30040: return "メッセージスキップ(&M)";
    case 30041: return "メッセージスキップ実行(&M)";
    case 30042: return "メッセージスキップ中断(&M)";
    case 30043: return "オートクリック";
    case 30044: return "オートクリック解除";
    default: return nullptr;
  }
}

// Bit 3, value 8, of the last enable byte. Its sense is the reverse of the other bytes: a set bit
// greys the item.
constexpr uint8_t kBackToTitleBlocked = 1u << 3;

}  // namespace

std::string PopupMenuString(uint32_t id) {
  const char* s = StringUtf8(id);
  return s ? Sjis(s) : std::string();
}

// The old menu goes before the number is checked, so a call with an unknown number returns null
// and also leaves no menu loaded. Pointers from an earlier Load or popup() are invalid after this
// call.
plat::ui::Menu* CPopupMenu::Load(int32_t id) {
  Destroy();
  if (id != kMenuId) return nullptr;
  m_menu = std::make_unique<plat::ui::Menu>(id);
  const PopupMenuItem* items = m_data ? m_data : kMenu131;
  const size_t count = m_data ? m_dataCount : std::size(kMenu131);
  for (size_t i = 0; i < count; ++i) {
    const PopupMenuItem& it = items[i];
    if (it.command == 0)
      m_menu->AppendSeparator();
    else
      m_menu->Append(it.command, Sjis(it.text));
  }
  m_menuId = id;
  m_popup = m_menu.get();
  // The fixed items must already be in the menu, because some placements insert in front of the
  // screen mode item.
  PlaceItems();
  return m_popup;
}

void CPopupMenu::Destroy() {
  m_popup = nullptr;
  m_menu.reset();
}

// Only stores the text; a menu already loaded doesn't change until the next Load. An empty text
// still marks the item as present.
bool CPopupMenu::SetItemText(int32_t i, std::string_view text) {
  if (i != 0 && i != 1) return false;
  ScenarioItem& it = m_items[static_cast<size_t>(i)];
  it.present = 1;
  it.text = CutCp932(text, kItemTextBytes);
  return true;
}

bool CPopupMenu::SetItemText(int32_t position, uint32_t string_id) {
  if (!m_popup || position < 0) return false;
  return m_popup->SetTextAt(static_cast<size_t>(position), PopupMenuString(string_id));
}

// enableSet records that a state was given at all, so PlaceItems can leave an item that was never
// set in the state the menu gave it.
bool CPopupMenu::SetItemEnabled(int32_t i, int32_t v) {
  if ((i != 0 && i != 1) || (v != 0 && v != 1)) return false;
  ScenarioItem& it = m_items[static_cast<size_t>(i)];
  it.enableSet = 1;
  it.enabled = v == 1 ? 1 : 0;
  return true;
}

void CPopupMenu::PlaceItems() {
  if (!m_popup) return;
  plat::ui::Menu& m = *m_popup;
  const ScenarioItem& a = m_items[0];
  const ScenarioItem& b = m_items[1];
  // Each insertion lands directly before the screen mode item, so successive calls keep their
  // order and the separator ends up under its item.
  auto above = [&](const ScenarioItem& it, int32_t command, bool separator) {
    m.InsertBefore(kCmdScreenMode, command, it.text);
    if (separator) m.InsertSeparatorBefore(kCmdScreenMode);
  };
  auto below = [&](const ScenarioItem& it, int32_t command, bool separator) {
    if (separator) m.AppendSeparator();
    m.Append(command, it.text);
  };
  // With both items present, mode 4 gives item 1, separator, item 2, separator, screen mode. Mode
  // 5 gives item 1, item 2, separator, screen mode, as item 1 brings its own separator only when
  // item 2 is absent. Mode 0 and values above 5 place neither item.
  switch (m_placement) {
    case 1:
      if (a.present) above(a, kCmdScenarioItem1, true);
      if (b.present) below(b, kCmdScenarioItem2, true);
      break;
    case 2:
      if (a.present) below(a, kCmdScenarioItem1, true);
      if (b.present) below(b, kCmdScenarioItem2, true);
      break;
    case 3:
      if (a.present) below(a, kCmdScenarioItem1, true);
      if (b.present) below(b, kCmdScenarioItem2, a.present != 0);
      break;
    case 4:
      if (a.present) above(a, kCmdScenarioItem1, true);
      if (b.present) above(b, kCmdScenarioItem2, true);
      break;
    case 5:
      if (a.present) above(a, kCmdScenarioItem1, b.present == 0);
      if (b.present) above(b, kCmdScenarioItem2, true);
      break;
    default:
      break;
  }
  // Runs after the insertions so the commands exist by then; index 1 gives command 2006.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].enableSet) m.Enable(kCmdScenarioItem1 + static_cast<int32_t>(i), m_items[i].enabled == 1);
}

void CPopupMenu::Enable(int32_t command, int32_t v) {
  if (m_popup) m_popup->Enable(command, v == 1);
}

void CPopupMenu::SetText(int32_t command, std::string_view text) {
  if (m_popup) m_popup->SetText(command, text);
}

void CPopupMenu::SetScreenModeText(int32_t mode) {
  SetText(kCmdScreenMode, mode == 1 ? PopupMenuString(30023) : mode == 0 ? PopupMenuString(30022) : std::string());
}

void CPopupMenu::SetShowWindowText(int32_t mode) {
  SetText(kCmdShowHideWindows,
          mode == 1 ? PopupMenuString(30021) : mode == 0 ? PopupMenuString(30020) : std::string());
}

void CPopupMenu::SetSkipText(bool not_skipping) {
  SetText(kCmdMessageSkip, PopupMenuString(not_skipping ? 30041 : 30042));
}

void CPopupMenu::SetAutoModeText(bool not_auto) { SetText(kCmdAutoMode, PopupMenuString(not_auto ? 30043 : 30044)); }

void CPopupMenu::SetReadSkipCheck(bool on) {
  SetText(kCmdReadSkip, Sjis("既読メッセージスキップ(&F)"));
  if (m_popup) m_popup->Check(kCmdReadSkip, on);
}

void CPopupMenu::LoadTexts() {
  for (const TextEntry& e : kItemTexts) SetText(e.command, PopupMenuString(e.string));
}

// LoadTexts comes first because it resets every table text; the state setters below then replace
// those of the screen mode, show/hide, skip and automatic items.
void CPopupMenu::Update(const PopupMenuState& st) {
  const auto& en = st.enables;
  auto on = [](bool b) { return b ? 1 : 0; };
  LoadTexts();
  const bool large_desktop = (st.display_caps & 2) != 0;
  // The item names the mode to switch to. In a window with display_caps 3 it offers full screen
  // and is enabled, since bit 0 is set. With display_caps 1 it reads window mode and is greyed,
  // and in full screen it is enabled only when bit 1 is set.
  const bool window_on_large = !st.full_screen && large_desktop;
  SetScreenModeText(window_on_large ? 1 : 0);
  const bool can_switch = window_on_large ? (st.display_caps & 1) != 0 : large_desktop;
  EnableScreenMode(on(en[kEnableScreenMode] && can_switch));
  // State 2 (hidden) offers to show the windows; state 0 has the same text but is greyed.
  SetShowWindowText(st.windows_state == 1 ? 1 : 0);
  EnableShowWindow(on(en[kEnableShowWindows] && st.windows_state != 0));
  EnableProperties(on(en[kEnableProperties]));
  EnableLoad(on(en[kEnableLoad]));
  EnableSave(on(en[kEnableSave]));
  EnableHelp(on(en[kEnableHelp] && st.help_file));
  // Shift without Ctrl leaves the message skip item with its plain table text and its enabled
  // state untouched. Ctrl does likewise for the read skip item below.
  if (!st.shift_held || st.ctrl_held) {
    SetSkipText(!st.skipping);
    EnableSkip(on(en[kEnableMessageSkip]));
  }
  if (!st.ctrl_held) {
    SetReadSkipCheck(st.read_skip);
    EnableReadSkip(on(en[kEnableReadSkip]));
  }
  EnableReplayRead(on(st.log_history && st.backlog_allowed));
  SetAutoModeText(!st.auto_mode);
  EnableAutoMode(on(en[kEnableAutoMode] && st.auto_allowed));
  EnableBackToTitle(on((en[kEnableBackToTitleMask] & kBackToTitleBlocked) == 0));
  EnableQuit(on(en[kEnableQuit]));
}

// Refreshes only the text and the check mark; whether the items are enabled stays as Update left
// it.
void CPopupMenu::UpdateSkipItems(bool skipping, bool read_skip) {
  SetSkipText(!skipping);
  SetReadSkipCheck(read_skip);
}

}  // namespace engine
