/*
 * Turns a script's screen-image request into a modal save dialog. HandleRequest checks the prefix,
 * finds the layer's surface and proposes the picture folder as the starting place. ConnectData has
 * to supply the layers first, otherwise the dialog gets a null surface.
 */
#include "screens/screen_image_export.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "platform/files.h"
#include "platform/text.h"
#include "screens/screen_image.h"
#include "screens/screen_save_dialog.h"

namespace engine {

namespace fs = std::filesystem;

bool AcceptablePrefix(std::string_view prefix) { return prefix.empty() || plat::IsPlainFileName(prefix); }

fs::path CScreenImageExport::PictureFolder() const {
  const AppState& a = ctx_.app;
  std::optional<fs::path> data = plat::ResolveInFolder(a.m_programFolder, a.m_dataFolders[0]);
  // The program folder stands in when the first data folder cannot be resolved.
  const fs::path folder = data ? *data : a.m_programFolder;
  std::optional<fs::path> pictures = plat::PathForWrite(folder, "BMP");
  return pictures ? *pictures : folder / "BMP";
}

void CScreenImageExport::HandleRequest(const ScreenImageRequest& request) {
  const std::string_view prefix(request.name, ::strnlen(request.name, sizeof request.name));
  // Checked before anything else, since the prefix becomes part of a path and must not lead out of
  // the chosen folder.
  if (!AcceptablePrefix(prefix)) {
    std::fprintf(stderr, "screen image: the prefix \"%s\" is not a plain file name; request refused\n",
                 plat::Cp932ToUtf8(prefix).c_str());
    return;
  }
  if (!ctx_.host) return;
  const int32_t layer = static_cast<int32_t>(request.value);
  const CSurface* surface = layers_ ? layers_->LayerSurface(layer) : nullptr;
  CScreenSaveDialog dialog(ctx_, WithSlash(TextOfPath(PictureFolder())), surface, request, images_);
  ctx_.host->RunModalDialog(dialog);
}

}  // namespace engine
