/*
 * Lets the user pick a folder by walking the directory tree in a modal dialog. BrowseFrom chooses
 * the starting folder and runs the dialog, OnInitDialog fills the controls, and OnCommand turns
 * choices in the folder list and the combo box into calls to GoTo. The rows of the folder list
 * match entries_ index for index, so GoTo rebuilds both together.
 */
#include "screens/folder_dialog.h"

#include <algorithm>
#include <system_error>

#include "engine/text_helpers.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"
#include "screens/screen_image.h"

namespace engine {

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

ui::DialogTemplate FolderTemplate() {
  ui::DialogTemplate t;
  t.id = CFolderDialog::kTemplateId;
  t.caption = Sjis("フォルダの参照");
  t.font_face = Sjis("ＭＳ Ｐゴシック");
  t.font_points = 9;
  t.cx = 159;
  t.cy = 129;
  t.controls = {
      ui::LText(ui::kIdStatic, Sjis("フォルダ"), 6, 6, 60, 8),
      ui::LText(CFolderDialog::kIdFolderLabel, "", 6, 16, 147, 8),
      ui::ListBox(CFolderDialog::kIdFolderList, 6, 27, 98, 68),
      ui::LText(ui::kIdStatic, Sjis("ドライブ"), 6, 98, 60, 8),
      ui::ComboBox(CFolderDialog::kIdPlaceList, 6, 108, 98, 60),
      ui::DefPushButton(ui::kIdOk, "OK", 110, 27, 43, 14),
      ui::PushButton(ui::kIdCancel, Sjis("ｷｬﾝｾﾙ"), 110, 45, 43, 14),
  };
  return t;
}

// The nearest folder at or above `p` that exists; empty when there is none.
fs::path ExistingFolder(fs::path p) {
  std::error_code ec;
  while (!p.empty()) {
    if (fs::is_directory(p, ec)) return p;
    // A root is its own parent, so without this break a missing drive would keep the loop going
    // forever.
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return {};
}

}  // namespace

CFolderDialog::CFolderDialog(std::vector<fs::path> places) : Dialog(FolderTemplate()), places_(std::move(places)) {}

bool CFolderDialog::GoTo(const fs::path& folder) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(folder, ec);
  if (ec || !fs::is_directory(target, ec)) return false;
  // The subfolders are gathered in a local list, so a folder that cannot be read leaves the
  // members and the dialog as they were.
  std::vector<fs::path> subfolders;
  for (fs::directory_iterator it(target, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    // A separate error code, so that an entry that cannot be examined is skipped without ending
    // the listing.
    std::error_code e2;
    if (it->is_directory(e2)) subfolders.push_back(it->path());
  }
  if (ec) return false;
  std::sort(subfolders.begin(), subfolders.end());
  current_ = target;
  entries_.clear();
  // Except at a root, entry 0 is the parent, shown as ".." in the list.
  if (target.has_relative_path()) entries_.push_back(target.parent_path());
  entries_.insert(entries_.end(), subfolders.begin(), subfolders.end());
  if (!IsCreated()) return true;
  ui::ListBoxControl* list = List(kIdFolderList);
  list->ResetContent();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const bool up = i == 0 && target.has_relative_path();
    list->AddString(up ? std::string("..") : TextOfPath(entries_[i].filename()));
  }
  SetItemText(kIdFolderLabel, TextOfPath(current_));
  return true;
}

bool CFolderDialog::OnInitDialog() {
  ui::ComboBoxControl* combo = Combo(kIdPlaceList);
  for (const fs::path& p : places_) combo->AddString(TextOfPath(p));
  // Copied because GoTo takes a reference and current_ is cleared next. If this start cannot be
  // opened, the first place is tried.
  fs::path start = current_;
  current_.clear();
  if (!GoTo(start) && !places_.empty()) GoTo(places_.front());
  return true;
}

void CFolderDialog::EnterSelected() {
  const int32_t sel = List(kIdFolderList)->GetCurSel();
  // The path is copied out because GoTo clears entries_, which holds it.
  if (sel >= 0 && static_cast<size_t>(sel) < entries_.size()) GoTo(fs::path(entries_[static_cast<size_t>(sel)]));
}

bool CFolderDialog::OnCommand(int32_t id, uint32_t code) {
  if (id == kIdFolderList && code == ui::kLbnDblClk) {
    EnterSelected();
    return true;
  }
  if (id == kIdPlaceList && code == ui::kCbnSelChange) {
    const int32_t sel = Combo(kIdPlaceList)->GetCurSel();
    if (sel >= 0 && static_cast<size_t>(sel) < places_.size()) GoTo(places_[static_cast<size_t>(sel)]);
    return true;
  }
  return Dialog::OnCommand(id, code);
}

int32_t CFolderDialog::BrowseFrom(ui::UiHost& host, std::string& folder) {
  current_ = ExistingFolder(PathOfText(folder));
  if (current_.empty() && !places_.empty()) current_ = places_.front();
  const int32_t result = host.DoModal(*this);
  // The caller's string changes only on OK, to the folder last reached; after a cancel it keeps
  // its old value.
  if (result == ui::kIdOk) folder = WithSlash(TextOfPath(current_));
  return result;
}

}  // namespace engine
