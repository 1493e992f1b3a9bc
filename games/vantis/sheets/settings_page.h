// VANTIS's settings sheet "プロパティ": the shared system page on the larger
// dialog 109 (three message modes, the speed, the voice, the effects and the
// music), then the scenario's five option pages, which write their bound
// variables only (SORBE's option pages, as VANTIS's context inherits them).
// Construction, exchange, scrolling, the checks, the tests and Cancel are
// the shared page's; OK is VANTIS's own: what it turns off falls silent at
// once, what it turns on plays again, and the new text speed reaches each
// text window that follows the player's speed.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "games/sorbe/app/child_window.h"
#include "screens/sheet_objects.h"
#include "screens/system_property_sheet.h"
#include "screens/system_settings_page.h"

namespace vantis {

class CScriptContext;

struct SettingsPageObjects {
  engine::SheetObjects base;
  CScriptContext* script = nullptr;  // the text windows' text-speed bytes
  // Text window n (0-4), or null.
  std::function<sorbe::IChildWindow*(int32_t)> text_window;
};

class CSystemSettingsPage final : public engine::CSystemSettingsPage {
 public:
  static constexpr int32_t kTextWindows = 5;
  // The mixer's synthesizer line.
  static constexpr int32_t kMidiLine = 1;

  explicit CSystemSettingsPage(const SettingsPageObjects& objects);

  void OnOK() override;

 private:
  CScriptContext* script_;
  std::function<sorbe::IChildWindow*(int32_t)> text_window_;
};

// The page maker of the shared settings sheet for VANTIS's system page.
engine::CVNQPropertySheetSystem::SystemPageMaker MakeSystemPageMaker(CScriptContext* script,
                                                                     std::function<sorbe::IChildWindow*(int32_t)> text_window);

}  // namespace vantis
