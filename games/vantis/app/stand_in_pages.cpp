// STAND-IN: V06 replaces this file with VANTIS's thumbnail save/load pages
// (template 185) and its settings page (template 109). Until then the
// save/load sheet's pages are blank pages that neither save nor load (a
// page of SORBE's would write SORBE's 27-slot records into "VANTIS.SAV"),
// and the settings sheet's first page is KOLVEN's system page.
#include "games/vantis/app/sheet_pages.h"

#include "engine/text_helpers.h"
#include "platform/ui/dialog_template.h"
#include "screens/system_settings_page.h"

namespace vantis {

namespace {

class BlankDataPage final : public plat::ui::PropertyPage {
 public:
  explicit BlankDataPage(uint8_t mode) : PropertyPage(Template(mode)) {}

 private:
  static plat::ui::DialogTemplate Template(uint8_t mode) {
    plat::ui::DialogTemplate t;
    t.id = 185;
    t.caption = mode == 1 ? "   Load   " : "   Save   ";
    t.font_face = engine::Sjis("ＭＳ ゴシック");
    t.cx = 236;
    t.cy = 183;
    return t;
  }
};

}  // namespace

sorbe::CVNQPSData::PageMaker MakeDataPageMaker(const sorbe::DataSheetObjects&) {
  return [](uint8_t mode, uint32_t) { return std::make_unique<BlankDataPage>(mode); };
}

std::unique_ptr<engine::CSystemSettingsPage> MakeSettingsPageFor(CMainWnd&, const engine::SheetObjects& base) {
  return std::make_unique<engine::CSystemSettingsPage>(base);
}

}  // namespace vantis
