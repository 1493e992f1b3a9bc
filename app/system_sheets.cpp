/*
 * Builds a property sheet as a local object for each menu command, removes the pages that do not
 * apply and runs it as a modal dialog of the main window. Both sheets work on a fresh snapshot of
 * the window's objects and return -1 without opening when there is no current engine context.
 * While the settings sheet runs, a pointer to it is held for OpenSettingsSheet and a flag is
 * raised on the window.
 */
#include "app/system_sheets.h"

#include <algorithm>

#include "app/main_window.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "screens/save_load_sheet.h"
#include "screens/system_property_sheet.h"
#include "script/script_core.h"

namespace engine {

CSystemSheets::CSystemSheets(CMainWnd& window) : window_(window) {}

CSystemSheets::~CSystemSheets() = default;

SheetObjects CSystemSheets::Objects() const {
  CMainWnd& w = window_;
  SheetObjects o;
  o.ctx = EngineContext::Current();
  o.script_context = w.script();
  o.script = dynamic_cast<ScriptCore*>(w.script());
  o.save = w.saveFile();
  o.sound = w.sound();
  // The sound system is reached through the concrete script class, so it stays null when the
  // window's script is missing or of another class.
  o.sound_system = o.script ? o.script->links().soundSystem : nullptr;
  o.midi = w.midi();
  o.mixer = w.mixer();
  o.host = &w;
  o.layers = w.layers();
  o.window = &w;
  return o;
}

int32_t CSystemSheets::RunSettingsSheet(int32_t page) {
  const SheetObjects objects = Objects();
  if (!objects.ctx) return -1;
  CVNQPropertySheetSystem sheet(objects, make_page_);
  sheet.SetTitle(Sjis("プロパティ"));
  // The option pages whose model the scenario has not described go.
  for (int32_t n = 0; n < CVNQPropertySheetSystem::kOptionPages; ++n) {
    plat::ui::PropertyPage* option = sheet.optionPage(n);
    if (option && !(objects.script_context && objects.script_context->HasOptionPage(n))) sheet.RemovePage(option);
  }
  // Clamped only after the removals, because they shrink the page count: a request for page 5 with
  // three pages left opens index 2.
  sheet.SetActivePage(std::clamp(page, 0, sheet.GetPageCount() - 1));
  // The earlier value is put back after the dialog, not a plain 0.
  const uint8_t was_open = window_.m_inSettingsSheet;
  window_.m_inSettingsSheet = 1;
  running_ = &sheet;
  const int32_t result = window_.RunModalDialog(sheet);
  // The sheet is a local, so the pointer must not outlive this call.
  running_ = nullptr;
  window_.m_inSettingsSheet = was_open;
  return result;
}

int32_t CSystemSheets::RunLoadSaveSheet(bool save, bool load, int32_t first) {
  const SheetObjects objects = Objects();
  // Asking for neither side would remove every save and load page, so it is refused before a sheet
  // is built.
  if (!objects.ctx || (!save && !load)) return -1;
  CVNQPSData sheet(objects);
  sheet.SetTitle(Sjis("データ"));
  for (int32_t p = 0; p < CVNQPSData::kGroupPages; ++p) {
    if (!save) sheet.RemovePage(sheet.SavePage(p));
    if (!load) sheet.RemovePage(sheet.LoadPage(p));
  }
  sheet.SetActivePage(std::clamp(first, 0, sheet.GetPageCount() - 1));
  return window_.RunModalDialog(sheet);
}

ISettingsSheet* CSystemSheets::OpenSettingsSheet() {
  return running_ ? this : nullptr;
}

}  // namespace engine
