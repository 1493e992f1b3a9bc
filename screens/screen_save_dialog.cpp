/*
 * Lets the player pick where a copied screen picture is written and then writes it. The
 * constructor copies the layer, so what happens to the layer while the dialog is open does not
 * reach the file. Each of the three destination choices puts a newly proposed file name into the
 * path field through ProposeIn, and the field's text is what OnOK finally uses. m_chosenPath
 * remembers the player's own path, so that coming back to the chosen-folder choice starts from its
 * folder. The image has to be written before the wallpaper is set from it.
 */
#include "screens/screen_save_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/ui_host.h"
#include "screens/folder_dialog.h"
#include "screens/screen_image.h"

namespace engine {

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

using D = CScreenSaveDialog;

ui::DialogTemplate ScreenSaveTemplate() {
  ui::DialogTemplate t;
  t.id = D::kTemplateId;
  t.caption = Sjis("画面保存");
  t.font_face = Sjis("ＭＳ Ｐゴシック");
  t.font_points = 9;
  t.cx = 187;
  t.cy = 159;
  t.controls = {
      ui::GroupBox(D::kIdMethodGroup, Sjis("保存方法"), 7, 5, 173, 82),
      ui::AutoRadioButton(D::kIdWallpaper, Sjis("壁紙として保存"), 15, 18, 100, 10, ui::kGroup),
      ui::AutoRadioButton(D::kIdGameFolder, Sjis("ゲームフォルダに保存"), 15, 32, 100, 10),
      ui::AutoRadioButton(D::kIdChosenFolder, Sjis("保存先指定"), 15, 46, 70, 10),
      ui::PushButton(D::kIdBrowse, Sjis("参照"), 130, 44, 42, 14, ui::kGroup),
      ui::EditText(D::kIdPath, 15, 64, 157, 13),
      ui::GroupBox(D::kIdCornerGroup, Sjis("著作権表示の位置"), 7, 93, 173, 33),
      ui::AutoRadioButton(D::kIdLowerLeft, Sjis("左下"), 20, 107, 50, 10, ui::kGroup),
      ui::AutoRadioButton(D::kIdLowerRight, Sjis("右下"), 95, 107, 50, 10),
      ui::DefPushButton(ui::kIdOk, "OK", 66, 136, 53, 15, ui::kGroup),
      ui::PushButton(ui::kIdCancel, Sjis("ｷｬﾝｾﾙ"), 127, 136, 53, 15),
  };
  return t;
}

// A field filled to its last byte has no terminator, so the length is bounded by the array's 260
// bytes.
std::string FieldText(const char (&text)[260]) { return std::string(text, ::strnlen(text, sizeof text)); }

}  // namespace

// The snapshot may come out null, which OnOK checks before it writes. The image archive is kept as
// a plain pointer and used again in OnOK, so it has to outlive the dialog.
CScreenSaveDialog::CScreenSaveDialog(EngineContext& ctx, std::string game_folder, const CSurface* layer,
                                     const ScreenImageRequest& request, IImageArchive* images)
    : Dialog(ScreenSaveTemplate()),
      ctx_(ctx),
      m_snapshot(CopySurfaceForSave(layer)),
      m_imageArchive(images),
      m_request(request),
      m_gameFolder(WithSlash(std::move(game_folder))) {}

CScreenSaveDialog::~CScreenSaveDialog() = default;

// Replaces the whole text of the field: a file name typed by the player gives way to the proposed
// one.
void CScreenSaveDialog::ProposeIn(const std::string& folder, bool editable) {
  // Edit(kIdPath) is there as long as the template is.
  ui::EditControl* path = Edit(kIdPath);
  path->SetLimitText(0);
  SetItemText(kIdPath, ChooseNumberedName(WithSlash(folder), m_request));
  path->SetReadOnly(!editable);
}

bool CScreenSaveDialog::OnInitDialog() {
  // The first two arguments bound a group and the third is the button checked: 1071 to 1073 with
  // 1072 on. The ids of a group must therefore stay consecutive.
  CheckRadioButton(kIdWallpaper, kIdChosenFolder, kIdGameFolder);
  CheckRadioButton(kIdLowerLeft, kIdLowerRight, kIdLowerLeft);
  EnableControl(kIdBrowse, false);
  // Where the desktop's wallpaper cannot be set, there is no such choice.
  if (!ctx_.platform->wallpaper().Available()) EnableControl(kIdWallpaper, false);
  ProposeIn(m_gameFolder, false);
  // Gives the chosen-folder choice a starting point: until the player names another path, it opens
  // in the game folder.
  m_chosenPath = GetItemText(kIdPath);
  return true;
}

// OK and Cancel match none of the cases and go on to Dialog::OnCommand.
bool CScreenSaveDialog::OnCommand(int32_t id, uint32_t code) {
  if (code == ui::kBnClicked) {
    switch (id) {
      case kIdWallpaper:
        OnWallpaper();
        return true;
      case kIdGameFolder:
        OnGameFolder();
        return true;
      case kIdChosenFolder:
        OnChosenFolder();
        return true;
      case kIdBrowse:
        OnBrowse();
        return true;
      default:
        break;
    }
  }
  if (id == kIdPath && code == ui::kEnKillFocus) {
    OnKillFocusFolder();
    return true;
  }
  return Dialog::OnCommand(id, code);
}

// Leaves m_chosenPath alone, as OnGameFolder does, so that the player's folder is still known when
// the third choice is taken again.
void CScreenSaveDialog::OnWallpaper() {
  EnableControl(kIdBrowse, false);
  ProposeIn(TextOfPath(plat::WallpaperFolder(ctx_.profile.name)), false);
}

void CScreenSaveDialog::OnGameFolder() {
  EnableControl(kIdBrowse, false);
  ProposeIn(m_gameFolder, false);
}

void CScreenSaveDialog::OnChosenFolder() {
  EnableControl(kIdBrowse, true);
  // Just the folder of the remembered path is used again; the file name is proposed anew. A path
  // without a folder part falls back to the game folder.
  std::string folder = FolderOfText(m_chosenPath);
  ProposeIn(folder.empty() ? m_gameFolder : folder, true);
  m_chosenPath = GetItemText(kIdPath);
}

void CScreenSaveDialog::OnKillFocusFolder() { m_chosenPath = GetItemText(kIdPath); }

void CScreenSaveDialog::OnBrowse() {
  std::vector<fs::path> places;
  // An unset or empty HOME adds no entry, so the list may start with the program folder.
  if (const char* home = std::getenv("HOME"); home && *home) places.emplace_back(home);
  places.push_back(ctx_.app.m_programFolder);
  places.emplace_back("/");
  CFolderDialog dialog(std::move(places));
  // Goes in as the field's full path and is used as a folder afterwards. Any answer but OK leaves
  // the field and m_chosenPath as they were.
  std::string folder = GetItemText(kIdPath);
  if (dialog.BrowseFrom(*host(), folder) != ui::kIdOk) return;
  // The field stays editable or read-only, whichever it was before browsing.
  ProposeIn(folder, !Edit(kIdPath)->read_only());
  m_chosenPath = GetItemText(kIdPath);
}

bool CScreenSaveDialog::ConfirmOverwrite(const std::string& path) {
  // The box's text is "%s\n\rこのファイルは存在します．上書きますか？" with the path.
  const std::string text = path + Sjis("\n\rこのファイルは存在します．上書きますか？");
  const std::string caption = Sjis("上書き確認");
  const uint32_t flags = plat::kBoxYesNo | plat::kBoxIconExclamation;
  // The engine's host shows the box when there is one, otherwise the dialog's own host does. An
  // answer other than yes counts as a refusal.
  const int32_t answer = ctx_.host ? ctx_.host->ShowMessageWithCaption(text, caption, flags)
                                   : host()->ShowMessageBox(text, caption, flags);
  return answer == plat::kAnswerYes;
}

plat::WallpaperStyle WallpaperStyleFor(bool c, bool n, bool t, bool s) {
  // N is folded into C first, so the two held together count as one key: C and N give kCentred,
  // while C and T fail all three tests and give kKeep.
  c = c || n;
  if (c && !t && !s) return plat::WallpaperStyle::kCentred;
  if (t && !c && !s) return plat::WallpaperStyle::kTiled;
  if (s && !c && !t) return plat::WallpaperStyle::kStretched;
  return plat::WallpaperStyle::kKeep;
}

// The keys are read at the moment the wallpaper is set, after any overwrite question and after the
// writing, so the key must still be down then.
plat::WallpaperStyle CScreenSaveDialog::HeldStyle() const {
  plat::Platform& p = *ctx_.platform;
  return WallpaperStyleFor(p.KeyHeld('C'), p.KeyHeld('N'), p.KeyHeld('T'), p.KeyHeld('S'));
}

bool CScreenSaveDialog::SetWallpaper(const std::string& path) {
  return ctx_.platform->wallpaper().Set(PathOfText(path), HeldStyle());
}

void CScreenSaveDialog::OnOK() {
  const bool lower_right = IsButtonChecked(kIdLowerRight);
  const bool wallpaper = IsButtonChecked(kIdWallpaper);
  const std::string path = GetItemText(kIdPath);
  std::error_code ec;
  // With an error code passed, a lookup that fails does not throw but counts as "not there", and
  // no question is asked.
  const bool exists = !path.empty() && fs::exists(PathOfText(path), ec);
  if (exists && !ConfirmOverwrite(path)) {
    // The file stays as it is; as the wallpaper it is still wanted.
    if (wallpaper) SetWallpaper(path);
    EndDialog(ui::kIdOk);
    return;
  }
  bool written = false;
  // The refusals are tested in turn, and the last branch alone can set `written`. Each failure is
  // reported to stderr.
  if (path.empty()) {
    std::fprintf(stderr, "screen image: no file name, nothing written\n");
  } else if (!m_snapshot) {
    std::fprintf(stderr, "screen image: the layer is empty, nothing written\n");
  } else if (plat::LeadsOutOf(ctx_.app.m_programFolder, PathOfText(path).parent_path())) {
    // A folder of the game's (its "BMP") that is a link elsewhere would
    // have the game's pictures written into a folder of the player's.
    std::fprintf(stderr, "screen image: %s lies in a folder that is a link out of the game folder; nothing written\n",
                 plat::Cp932ToUtf8(path).c_str());
  } else {
    written = SaveComposedImage(PathOfText(path), m_snapshot.get(), lower_right, FieldText(m_request.overlay),
                                FieldText(m_request.mask), m_imageArchive);
    if (!written) std::fprintf(stderr, "screen image: could not write %s\n", plat::Cp932ToUtf8(path).c_str());
  }
  // Only a file that is there becomes the wallpaper.
  if (wallpaper && written) SetWallpaper(path);
  // The dialog ends with OK even when nothing was written, so its result does not tell whether
  // there is a file.
  EndDialog(ui::kIdOk);
}

}  // namespace engine
