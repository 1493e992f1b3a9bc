// KOLVEN's two property sheets of the menu commands over the main window's
// objects: the settings sheet "プロパティ" and the save/load sheet "データ".
#pragma once
#include <cstdint>
#include <utility>

#include "engine/engine_objects.h"
#include "screens/sheet_objects.h"
#include "screens/system_property_sheet.h"

namespace engine {

class CMainWnd;

class CSystemSheets final : public ISystemSheets, public ISettingsSheet {
 public:
  explicit CSystemSheets(CMainWnd& window);
  ~CSystemSheets() override;

  int32_t RunSettingsSheet(int32_t page) override;
  int32_t RunLoadSaveSheet(bool save, bool load, int32_t first) override;
  ISettingsSheet* OpenSettingsSheet() override;
  // The overlay keeps every modal above the game picture: nothing to raise.
  void KeepOnTop() override {}

  // The objects the sheets work on, as the window has them now.
  SheetObjects Objects() const;
  // The settings sheet's first page from the program (KOLVEN's by default).
  void SetSystemPageMaker(CVNQPropertySheetSystem::SystemPageMaker make) { make_page_ = std::move(make); }

 private:
  CMainWnd& window_;
  CVNQPropertySheetSystem* running_ = nullptr;
  CVNQPropertySheetSystem::SystemPageMaker make_page_;
};

}  // namespace engine
