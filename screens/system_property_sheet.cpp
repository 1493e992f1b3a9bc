/*
 * Builds the settings sheet from pages it owns itself. The base sheet is given plain pointers, so
 * the destructor takes the pages out before it frees them.
 */
#include "screens/system_property_sheet.h"

#include "screens/option_pages.h"

namespace engine {

CVNQPropertySheetSystem::CVNQPropertySheetSystem(const SheetObjects& objects, const SystemPageMaker& make_page)
    : PropertySheet({}, 0) {
  SetId(kSheetId);
  for (int32_t n = 0; n < kOptionPages; ++n)
    m_optionPages[static_cast<size_t>(n)] = MakeScenarioOptionPage(n, objects.script_context);
  m_systemPage = make_page ? make_page(objects)
                           : std::make_unique<CSystemSettingsPage>(objects, CSystemSettingsPage::kTemplateId);
  // Added first, so it has index 0; an option page that is null leaves no gap, the next one moves
  // up.
  AddPage(m_systemPage.get());
  for (auto& page : m_optionPages)
    if (page) AddPage(page.get());
}

CVNQPropertySheetSystem::~CVNQPropertySheetSystem() {
  // The pages leave the sheet before they go: the system page first.
  for (int32_t i = GetPageCount() - 1; i >= 0; --i) RemovePage(i);
  m_systemPage.reset();
  for (auto& page : m_optionPages) page.reset();
}

}  // namespace engine
