// The settings sheet: the system settings page first, then the scenario's
// five option pages (those it could make).
#pragma once
#include <array>
#include <functional>
#include <memory>

#include "platform/ui/property_sheet.h"
#include "screens/sheet_objects.h"
#include "screens/system_settings_page.h"

namespace engine {

class CVNQPropertySheetSystem final : public plat::ui::PropertySheet {
 public:
  static constexpr int32_t kOptionPages = 5;
  enum : int32_t { kSheetId = 1910 };

  // The program's system page over the sheet's objects (KOLVEN's on dialog
  // 191 when none is given).
  using SystemPageMaker = std::function<std::unique_ptr<CSystemSettingsPage>(const SheetObjects&)>;

  explicit CVNQPropertySheetSystem(const SheetObjects& objects, const SystemPageMaker& make_page = nullptr);
  ~CVNQPropertySheetSystem() override;

  CSystemSettingsPage* systemPage() { return m_systemPage.get(); }
  // Option page n (0..4), null when it could not be made.
  plat::ui::PropertyPage* optionPage(int32_t n) { return m_optionPages[static_cast<size_t>(n)].get(); }

  std::unique_ptr<CSystemSettingsPage> m_systemPage;
  std::array<std::unique_ptr<plat::ui::PropertyPage>, kOptionPages> m_optionPages;
};

}  // namespace engine
