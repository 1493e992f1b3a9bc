// TRENK2's save/load sheet: SORBE's sheet of three load and three save
// pages, each an image page on template 183 with ten slots and the
// 240 x 180 thumbnail, over the system save file the window holds open.
// The menus run it through the shared runner (the group of three pages);
// op 229 runs it by its mode. The script takes no step while it is open.
#include <algorithm>
#include <filesystem>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/trenk2/app/main_window.h"
#include "platform/message_box.h"
#include "screens/save_load_sheet.h"
#include "screens/save_slot_store.h"
#include "script/script_core.h"

namespace trenk2 {

namespace {

// The sheet owns the store its pages work on.
class DataSheet final : public sorbe::CVNQPSData {
 public:
  DataSheet(const engine::SheetObjects& objects, std::unique_ptr<engine::CDirectorySlotStore> store)
      : CVNQPSData(PageMaker([objects, s = store.get()](uint8_t mode, uint32_t index) {
          return std::make_unique<engine::CPPSaveLoadImg>(
              objects, *s, engine::CPPSaveLoadImg::MakeTemplate(CMainWnd::kImagePageTemplate), mode,
              static_cast<int32_t>(index), CMainWnd::kSheetSlotsPerPage, CMainWnd::kSheetSlotsPerPage);
        })),
        store_(std::move(store)) {}

 private:
  std::unique_ptr<engine::CDirectorySlotStore> store_;
};

}  // namespace

int32_t CMainWnd::LoadSaveGroupPages() const { return sorbe::CVNQPSData::kGroupPages; }

std::unique_ptr<sorbe::CVNQPSData> CMainWnd::MakeSaveLoadSheet() {
  engine::SheetObjects o;
  o.ctx = &ctx_;
  o.script_context = script();
  o.script = dynamic_cast<engine::ScriptCore*>(script());
  o.save = saveFile();
  o.sound = sound();
  o.host = this;
  o.layers = layers();
  o.window = this;
  // A save writes its slot and nothing else: TRENK2 keeps no thumbnail strip.
  auto store = std::make_unique<engine::CDirectorySlotStore>(o, false);
  auto sheet = std::make_unique<DataSheet>(o, std::move(store));
  sheet->SetTitle(engine::Sjis("データ"));
  return sheet;
}

int32_t CMainWnd::RunLoadSaveSheet(bool save, bool load, int32_t first) {
  // A sheet without a page could only be cancelled: none opens.
  if (!save && !load) return -1;
  std::unique_ptr<sorbe::CVNQPSData> sheet = MakeSaveLoadSheet();
  if (!sheet) return -1;
  for (int32_t p = 0; p < sorbe::CVNQPSData::kGroupPages; ++p) {
    if (!save) sheet->RemovePage(sheet->SavePage(p));
    if (!load) sheet->RemovePage(sheet->LoadPage(p));
  }
  sheet->SetActivePage(std::clamp(first, 0, sheet->GetPageCount() - 1));
  const uint8_t blocked = m_scriptBlocked;
  m_scriptBlocked = 1;
  const int32_t result = RunModalDialog(*sheet);
  m_scriptBlocked = blocked;
  return result;
}

int32_t CMainWnd::ShowSaveLoadSheet(int32_t mode) {
  if (mode != 0 && m_saveFile) {
    const std::filesystem::path path = SaveFileWritePath();
    std::error_code ec;
    // A missing file is made as a new one (header and directory); one
    // that is there is never cut.
    if (!std::filesystem::is_regular_file(path, ec) && !m_saveFile->Open(path)) {
      ShowMessage(engine::Sjis("セーブデータの作成に失敗しました。"), plat::kBoxOk);
      return -1;
    }
  }
  const bool save = mode != 1, load = mode != 0;
  const int32_t first = mode >= 2 ? mode - 2 : 0;
  const int32_t result = RunAsSheet(false, [&] { return RunLoadSaveSheet(save, load, first); });
  if (result == 10) ResetForLoadedGame();
  return result;
}

void CMainWnd::ResetWindowsForLoadedGame() {
  if (!m_layers) return;
  m_layers->CancelAllMessageWindowWaits();
  m_layers->EndAllChoices();
  m_layers->CloseAllMessageWindows();
}

}  // namespace trenk2
