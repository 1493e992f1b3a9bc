// TRENK2 and TRENK: the shared engine with TRENK2's game code; the names of
// the setup and save files follow the program file's base name.
#include "app/runner.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/profile.h"

int main(int argc, char** argv) {
  const engine::ProgramProfile profile = trenk2::MakeProfile(trenk2::ProgramBaseName(argc > 0 ? argv[0] : nullptr));
  return engine::RunProgram(argc, argv, profile,
                            [](engine::EngineContext& ctx, std::filesystem::path folder, engine::StartOptions o) {
                              return std::make_unique<trenk2::CEngineApp>(ctx, std::move(folder), std::move(o));
                            });
}
