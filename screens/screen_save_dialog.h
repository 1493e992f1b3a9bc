// The screen-save dialog: where a screen image goes (as the desktop's
// wallpaper, into the game's picture folder, or into a folder the player
// chooses, whose path the player may also edit), the file name proposed for
// it, and the lower corner the overlay (the rights notice) is drawn in. OK
// writes the picture as taken when the request arrived, asking before a file
// is overwritten, and makes it the wallpaper when that was chosen.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/script_host.h"
#include "platform/ui/dialog.h"
#include "platform/wallpaper.h"

namespace engine {

class CSurface;
class EngineContext;

// The wallpaper's style by the letter keys held: C or N centred, T tiled, S
// stretched, each alone; anything else leaves the style as it is.
plat::WallpaperStyle WallpaperStyleFor(bool c, bool n, bool t, bool s);
class IImageArchive;

class CScreenSaveDialog final : public plat::ui::Dialog {
 public:
  enum : int32_t {
    kTemplateId = 189,
    kIdBrowse = 4,
    kIdPath = 1068,
    kIdLowerLeft = 1069,
    kIdLowerRight = 1070,
    kIdWallpaper = 1071,
    kIdGameFolder = 1072,
    kIdChosenFolder = 1073,
    kIdCornerGroup = 1074,
    kIdMethodGroup = 1075,
  };

  // `game_folder`: CP932 text of the game's picture folder. The layer is
  // copied at once (null or empty: there is nothing to write).
  CScreenSaveDialog(EngineContext& ctx, std::string game_folder, const CSurface* layer,
                    const ScreenImageRequest& request, IImageArchive* images);
  ~CScreenSaveDialog() override;

  bool OnInitDialog() override;
  bool OnCommand(int32_t id, uint32_t code) override;
  void OnOK() override;

  void OnWallpaper();
  void OnGameFolder();
  void OnChosenFolder();
  void OnKillFocusFolder();
  void OnBrowse();

  const CSurface* snapshot() const { return m_snapshot.get(); }
  const std::string& chosen_path() const { return m_chosenPath; }

 private:
  // The path field: the name proposed in `folder`, editable or not.
  void ProposeIn(const std::string& folder, bool editable);
  bool ConfirmOverwrite(const std::string& path);
  bool SetWallpaper(const std::string& path);
  plat::WallpaperStyle HeldStyle() const;

  EngineContext& ctx_;
  std::unique_ptr<CSurface> m_snapshot;
  IImageArchive* m_imageArchive;
  ScreenImageRequest m_request;
  std::string m_gameFolder;
  std::string m_chosenPath;
};

}  // namespace engine
