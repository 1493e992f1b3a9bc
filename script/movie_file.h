// Where a scenario's movie is: the name with ".AVI" added when it has no
// extension (one with any extension is used as it is), one plain file name
// looked up without regard to case in the movie folder (the second data
// folder). A name with a folder part or ".." finds nothing.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class EngineContext;

struct MovieFile {
  // The folder and file as the failure message gives them.
  std::string shown;
  // The file found (none when it is not there or the name is not plain).
  std::optional<std::filesystem::path> path;
};

MovieFile FindMovieFile(const EngineContext& ctx, const char* name);

}  // namespace engine
