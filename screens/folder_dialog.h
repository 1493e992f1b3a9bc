// The folder dialog: the player picks a folder by moving through the folder
// tree (the list holds ".." and the subfolders; a double click on one goes
// there) or by choosing a start place in the drop-down list (the
// home folder, the game folder, the root). OK takes the folder shown. The
// process's working folder is never changed: the dialog keeps its own.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace engine {

class CFolderDialog final : public plat::ui::Dialog {
 public:
  enum : int32_t {
    kTemplateId = 135,
    kIdFolderLabel = 1088,
    kIdFolderList = 1121,
    kIdPlaceList = 1137,
  };

  // `places`: the start places the drop-down list offers, in order.
  explicit CFolderDialog(std::vector<std::filesystem::path> places);

  // Runs the dialog on `host` from `folder` (CP932 text; the nearest folder
  // that exists when it names none). On OK `folder` becomes the folder the
  // player went to, with a '/' at its end. The dialog's result.
  int32_t BrowseFrom(plat::ui::UiHost& host, std::string& folder);

  const std::filesystem::path& current() const { return current_; }
  // Goes to `folder` (which must exist); false when it cannot be listed.
  bool GoTo(const std::filesystem::path& folder);

  bool OnInitDialog() override;
  bool OnCommand(int32_t id, uint32_t code) override;

 private:
  void EnterSelected();
  std::vector<std::filesystem::path> places_;
  std::filesystem::path current_;
  std::vector<std::filesystem::path> entries_;  // the list's folders, in its order
};

}  // namespace engine
