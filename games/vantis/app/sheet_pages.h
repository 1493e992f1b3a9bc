// The pages VANTIS's sheets are made of, through the page makers of SORBE's
// sheet (CVNQPSData::PageMaker) and of the settings sheet's first page. One
// file defines them: the pages of the moment (stand_in_pages.cpp).
#pragma once
#include <memory>

#include "games/sorbe/screens/data_sheet.h"

namespace engine {
class CSystemSettingsPage;
struct SheetObjects;
}  // namespace engine

namespace vantis {

class CMainWnd;

// The save/load sheet's pages (mode 1 load, 2 save; index 0-2) over the
// sheet's objects.
sorbe::CVNQPSData::PageMaker MakeDataPageMaker(const sorbe::DataSheetObjects& objects);
// The settings sheet's system page.
std::unique_ptr<engine::CSystemSettingsPage> MakeSettingsPageFor(CMainWnd& window, const engine::SheetObjects& base);

}  // namespace vantis
