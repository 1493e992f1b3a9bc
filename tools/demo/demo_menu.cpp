// The demo's menus: the scenario's option page and the popup menu's two
// scenario items (OPTDEF, called once from START), the menu opened from the
// story (PMENU) and the two sub-scenarios behind the scenario items.
#include "tools/demo/demo_script.h"

namespace demo {

namespace {

// OPTDEF: the option page "ミナの設定" of the settings sheet, and the popup
// menu's items "あらすじ" (PPMENU1, placed above the screen-mode item) and
// "ひとやすみ" (PPMENU2, at the end of the menu).
Bytes OptionDefinitions() {
  Script s;
  s.OptionPage(kOptionPage, "ミナの設定");
  s.OptionGroup(kOptionPage, 0, "ミナの呼び方");
  s.Set(kCallNameVariable, kCallNameStart);
  s.OptionRadio(kOptionPage, 0, 0, kCallNameVariable, "ミナ");
  s.OptionRadio(kOptionPage, 0, 1, kCallNameVariable, "ミナさん");
  s.OptionRadio(kOptionPage, 0, 2, kCallNameVariable, "ミナちゃん");
  s.OptionGroup(kOptionPage, 1, "浜辺");
  s.Set(kStarsVariable, kStarsStart);
  s.OptionCheck(kOptionPage, 1, 0, kStarsVariable, "星空を見せる");
  s.OptionSlider(kOptionPage, 1, 1, kWavesVariable, "波の音", "静か", "大きい", kWavesPositions, 0, kWavesMaximum,
                 kWavesStart);
  s.MenuItemText(0, kMenuItemTexts[0]).MenuItemText(1, kMenuItemTexts[1]);
  s.MenuItemEnabled(0, true).MenuItemEnabled(1, true).MenuPlacement(kMenuPlacement);
  return s.Return().End().Build();
}

// PMENU: back to the story's next instruction, the popup menu opening there
// with its SAVE available.
Bytes OpenMenu() {
  Script s;
  return s.EnableSaveLoad().MenuReturn().End().Build();
}

// PPMENU1: the story so far, then the menu again.
Bytes Summary() {
  Script s;
  s.Say({{kSummaryText}});
  return s.MenuReturn().End().Build();
}

// PPMENU2: a pause. The menu emptied the call stacks before it came here;
// the return point it pushed is all there is, and the story goes on from
// there without the menu.
Bytes Pause() {
  Script s;
  s.Say({{"少し、ひと休みしましょう。波の音を聞きながら。"}});
  return s.MenuReturnQuiet().End().Build();
}

}  // namespace

bool AddMenus(ArchiveSets& sets) {
  const std::pair<const char*, Bytes> scenarios[] = {
      {"OPTDEF", OptionDefinitions()}, {"PMENU", OpenMenu()}, {"PPMENU1", Summary()}, {"PPMENU2", Pause()}};
  for (const auto& [name, code] : scenarios) sets["ISF"].push_back({std::string(name) + ".ISF", code});
  return true;
}

Bytes MenuPartStart() {
  Script s;
  s.NewLayer(kScreen).Fill(kScreen, 20, 30, 60).Show(kScreen);
  s.Call("OPTDEF");
  s.SetUpWindow("FRAME").OpenWindow();
  s.Say({{"メニューを開きます。"}});
  for (int i = 0; i < kMenuPartCalls; ++i) {
    s.Call("PMENU");
    s.Say({{kAfterMenuText}});
  }
  // What the settings sheet left in the option variables, for the test to read.
  return s.SaveInto(kMenuPartSlot).End().Build();
}

}  // namespace demo
