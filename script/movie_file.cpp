/*
 * Turns a scenario's movie name into the text shown on failure and, when the lookup succeeds, a
 * path on disk.
 */
#include "script/movie_file.h"

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "script/script_core.h"
#include "platform/files.h"

namespace engine {

MovieFile FindMovieFile(const EngineContext& ctx, const char* name) {
  std::string file = name ? name : "";
  if (PathHasExtension(file, "")) file += ".AVI";
  const std::string& folder = ctx.app.m_dataFolders[1];
  MovieFile out;
  out.shown = folder + file;
  // The folder is resolved first, then the file inside it; if either fails, path stays empty.
  if (plat::IsPlainFileName(file))
    if (std::optional<std::filesystem::path> dir = plat::ResolveInFolder(ctx.app.m_programFolder, folder))
      out.path = plat::ResolveInFolder(*dir, file);
  return out;
}

}  // namespace engine
