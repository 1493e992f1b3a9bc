// The game's command menu: built anew from menu 131 each time it is shown,
// its texts from the string table, up to two items the scenario names
// (commands 2005 and 2006) placed by one of six modes, and every item
// enabled, greyed, checked or re-titled by the engine's state at that
// moment. The menu is drawn by our toolkit over the game; the command taken
// arrives as a menu command of the main window.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine_objects.h"
#include "platform/ui/menu.h"

namespace engine {

// Menu commands of the popup menu.
enum PopupCommand : int32_t {
  kCmdShowHideWindows = 2002,
  kCmdScenarioItem1 = 2005,
  kCmdScenarioItem2 = 2006,
  kCmdInitialPlacement = 32772,
  kCmdLoad = 32773,
  kCmdSave = 32774,
  kCmdProperties = 32775,
  kCmdHelp = 32776,
  kCmdBackToTitle = 32800,
  kCmdQuit = 32801,
  kCmdMessageSkip = 32802,
  kCmdAutoMode = 32803,
  kCmdScreenMode = 32804,
  kCmdPhone = 32808,
  kCmdEvidence = 32809,
  kCmdPeople = 32810,
  kCmdReadSkip = 32811,
  kCmdShowReadText = 32812,
  kCmdScreenMode2 = 32813,
};

// The main window's 13 enable bytes (m_menuEnables), by position.
enum MenuEnableByte : size_t {
  kEnableScreenMode = 0,
  kEnableShowWindows = 1,
  kEnableProperties = 3,
  kEnableLoad = 4,
  kEnableSave = 5,
  kEnableHelp = 6,
  kEnableMessageSkip = 7,
  kEnableReadSkip = 8,
  kEnableAutoMode = 9,
  kEnableQuit = 11,
  kEnableBackToTitleMask = 12,
};

// The engine's state the menu is prepared from.
struct PopupMenuState {
  bool full_screen = false;
  // Bit 0: a 640x480 display mode exists; bit 1: the desktop is larger than 640x480.
  uint8_t display_caps = 3;
  std::array<uint8_t, 13> enables{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0};
  // 0 no message window open, 1 exactly one open and shown, 2 open but hidden.
  int32_t windows_state = 0;
  bool help_file = false;
  bool shift_held = false;
  bool ctrl_held = false;
  bool skipping = false;   // a message skip runs
  bool read_skip = false;  // read-text skip is on
  bool log_history = false;
  bool backlog_allowed = false;
  bool auto_mode = false;
  bool auto_allowed = true;
};

// One entry of a menu's data: a command and its text (UTF-8); command 0 is
// a separator.
struct PopupMenuItem {
  int32_t command;
  const char* text;
};

class CPopupMenu : public IPopupMenu {
 public:
  static constexpr int32_t kMenuId = 131;
  static constexpr size_t kItemTextBytes = 31;

  CPopupMenu() = default;
  ~CPopupMenu() override = default;

  // Loads menu `id` anew and places the scenario items; the menu that is
  // shown, or null (only menu 131 exists).
  plat::ui::Menu* Load(int32_t id);
  // The items menu 131 is built from (the shared ones unless a program
  // gives its own); `items` must outlive the menu.
  void SetMenuData(const PopupMenuItem* items, size_t count) {
    m_data = items;
    m_dataCount = count;
  }
  void Destroy() override;
  plat::ui::Menu* popup() const { return m_popup; }

  // IPopupMenu: the scenario items and their placement.
  bool SetItemText(int32_t i, std::string_view text) override;
  // The item at `position` of the loaded menu (separators counted) takes
  // the string-table text `string_id`; false (nothing changed) past the
  // end or before a menu is loaded.
  bool SetItemText(int32_t position, uint32_t string_id);
  bool SetItemEnabled(int32_t i, int32_t v) override;
  void SetPlacement(uint8_t mode) override { m_placement = mode; }
  uint8_t placement() const { return m_placement; }

  // The item setters: enabled when v is 1, greyed otherwise.
  void EnableScreenMode(int32_t v) { Enable(kCmdScreenMode, v); }
  void EnableShowWindow(int32_t v) { Enable(kCmdShowHideWindows, v); }
  void EnableProperties(int32_t v) { Enable(kCmdProperties, v); }
  void EnableLoad(int32_t v) { Enable(kCmdLoad, v); }
  void EnableSave(int32_t v) { Enable(kCmdSave, v); }
  void EnableSkip(int32_t v) { Enable(kCmdMessageSkip, v); }
  void EnableReadSkip(int32_t v) { Enable(kCmdReadSkip, v); }
  void EnableReplayRead(int32_t v) { Enable(kCmdShowReadText, v); }
  void EnableAutoMode(int32_t v) { Enable(kCmdAutoMode, v); }
  void EnableHelp(int32_t v) { Enable(kCmdHelp, v); }
  void EnableBackToTitle(int32_t v) { Enable(kCmdBackToTitle, v); }
  void EnableQuit(int32_t v) { Enable(kCmdQuit, v); }
  // The state texts: screen mode 1 "フルスクリーンモード", 0 "ウィンドウモード";
  // show/hide 1 "ウィンドウの消去", 0 "ウィンドウの表示" (another mode gives
  // an empty text); the skip and automatic-reading texts by their flags.
  void SetScreenModeText(int32_t mode);
  void SetShowWindowText(int32_t mode);
  void SetSkipText(bool not_skipping);
  void SetAutoModeText(bool not_auto);
  void SetReadSkipCheck(bool on);

  // The string-table texts of the items the menu has.
  void LoadTexts();
  // Every item by the state, in the engine's order (UpdatePopupMenu).
  void Update(const PopupMenuState& state);
  // The skip items while the menu is shown and Ctrl or Shift changes them.
  void UpdateSkipItems(bool skipping, bool read_skip) override;

 protected:
  struct ScenarioItem {
    uint8_t present = 0;
    uint8_t enableSet = 0;
    uint8_t enabled = 0;
    std::string text;
  };
  void PlaceItems();
  void Enable(int32_t command, int32_t v);
  void SetText(int32_t command, std::string_view text);

  std::unique_ptr<plat::ui::Menu> m_menu;
  plat::ui::Menu* m_popup = nullptr;
  int32_t m_menuId = 0;
  uint8_t m_placement = 0;
  std::array<ScenarioItem, 2> m_items;
  const PopupMenuItem* m_data = nullptr;
  size_t m_dataCount = 0;
};

// The string-table text of the menu (CP932); empty for a number it lacks.
std::string PopupMenuString(uint32_t id);

}  // namespace engine
