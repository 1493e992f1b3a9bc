// SORBE's save/load sheet from the main frame: op 229's runner with its
// modes and the menu's LOAD and SAVE, the sheet run modally over disabled
// child windows, and the steps after a slot was loaded. The six windows
// reach the pages through the child windows the frame holds.
#include <algorithm>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/sorbe/script/script_context.h"
#include "platform/message_box.h"
#include "script/script_core.h"

namespace sorbe {

namespace {

// The record's order (the item popup, then text popups 0-4) over the
// frame's (text popups 0-4, then the item popup).
class FrameChildPlaces final : public IChildWindowPlaces {
 public:
  explicit FrameChildPlaces(const CMainWnd& w) : w_(w) {}
  // A popup's window: its place is saved and put back only while it has
  // one (a record holds 0, 0 for a popup without).
  bool Exists(int32_t i) const override {
    IChildWindow* c = Of(i);
    return c && c->HasWindow();
  }
  // A popup is shown while it has its window, whether the player hid it
  // (the middle button) or not.
  bool IsShown(int32_t i) const override { return Exists(i); }
  plat::Point Position(int32_t i) const override {
    if (!Exists(i)) return {0, 0};
    const plat::Rect r = Of(i)->ScreenRect();
    return {r.left, r.top};
  }
  void MoveTo(int32_t i, plat::Point at) override {
    if (!Exists(i)) return;
    const plat::Rect r = Of(i)->ScreenRect();
    Of(i)->Place(plat::Rect{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
  }
  // Closed, not only hidden: its items and the selection it awaited go
  // with its window, so the next selection shows a window of its own.
  void HideItemPopup() override {
    if (Exists(kItemPopup)) Of(kItemPopup)->Hide();
  }
  void RestoreTextPopup(int32_t n) override {
    if (!Exists(TextPopup(n))) return;
    // A text popup: its back buffer restored, its wait cancelled and its
    // mode left; a window of another kind leaves its mode.
    if (auto* t = dynamic_cast<CTextPopupWnd*>(Of(TextPopup(n)))) {
      t->RestoreBackBuffer();
      t->CancelWait();
    }
    Of(TextPopup(n))->LeaveMode();
  }

 private:
  IChildWindow* Of(int32_t i) const {
    if (i == kItemPopup) return w_.child(CMainWnd::kItemWindow);
    return i >= 1 && i <= 5 ? w_.child(i - 1) : nullptr;
  }
  const CMainWnd& w_;
};

}  // namespace

IChildWindowPlaces& CMainWnd::ChildPlaces() {
  if (!m_childPlaces) m_childPlaces = std::make_unique<FrameChildPlaces>(*this);
  return *m_childPlaces;
}

engine::SheetObjects CMainWnd::DataSheetBase() {
  engine::SheetObjects base;
  base.ctx = engine::EngineContext::Current();
  base.script_context = script();
  base.script = dynamic_cast<engine::ScriptCore*>(script());
  base.layers = layers();
  base.window = this;
  return base;
}

std::unique_ptr<CVNQPSData> CMainWnd::MakeDataSheet() {
  DataSheetObjects o;
  o.base = DataSheetBase();
  o.script = dynamic_cast<CScriptContext*>(script());
  o.windows = &ChildPlaces();
  auto sheet = std::make_unique<CVNQPSData>(o);
  sheet->SetTitle(engine::Sjis("データ"));
  return sheet;
}

int32_t CMainWnd::RunDataSheet(CVNQPSData& sheet) {
  EnableChildWindows(false);
  const int32_t result = RunAsSheet(false, [&] { return RunModalDialog(sheet); });
  EnableChildWindows(true);
  if (result == CPPSaveLoadStr::kLoaded) ResetForLoadedGame();
  return result;
}

int32_t CMainWnd::ShowSaveLoadSheet(int32_t mode) {
  // The frame's own GetSaveFilePath is the shared engine's file name: the
  // program's path is the save file's.
  if (mode != 0 && !sorbe::SaveFileExists() && !CreateSaveFile(sorbe::GetSaveFilePath())) {
    ShowMessage(engine::Sjis("セーブデータの作成に失敗しました。"), plat::kBoxOk);
    return -1;
  }
  std::unique_ptr<CVNQPSData> sheet = MakeDataSheet();
  for (int32_t p = 0; p < CVNQPSData::kGroupPages; ++p) {
    if (mode == 0) sheet->RemovePage(sheet->LoadPage(p));
    if (mode == 1) sheet->RemovePage(sheet->SavePage(p));
  }
  sheet->SetActivePage(mode >= 2 ? std::clamp(mode - 2, 0, sheet->GetPageCount() - 1) : 0);
  return RunDataSheet(*sheet);
}

int32_t CMainWnd::ShowSaveLoadSheetFromMenu(int32_t mode) {
  const bool load = sorbe::SaveFileExists();
  const bool save = m_menuEnables[engine::kMenuEnableSave] != 0;
  if (!load && !save) return -1;
  std::unique_ptr<CVNQPSData> sheet = MakeDataSheet();
  for (int32_t p = 0; p < CVNQPSData::kGroupPages; ++p) {
    if (!load) sheet->RemovePage(sheet->LoadPage(p));
    if (!save) sheet->RemovePage(sheet->SavePage(p));
  }
  // The first page of the command's group, when the sheet has it.
  sheet->SetActivePage(mode == 2 && load && save ? CVNQPSData::kGroupPages : 0);
  return RunDataSheet(*sheet);
}

void CMainWnd::OpenLoadSaveSheet(int32_t kinds, int32_t, int32_t) { ShowSaveLoadSheetFromMenu(kinds & 2 ? 2 : 1); }

}  // namespace sorbe
