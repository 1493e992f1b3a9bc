// SORBE: the shared engine with SORBE's game code.
#include "app/runner.h"
#include "games/sorbe/app/engine_app.h"

// RunProgram calls the maker with its context, folder and options; the last two are moved on into
// the application. Its result becomes the exit code.
int main(int argc, char** argv) {
  return engine::RunProgram(argc, argv, engine::ProgramProfile::Sorbe(),
                            [](engine::EngineContext& ctx, std::filesystem::path folder, engine::StartOptions o) {
                              return std::make_unique<sorbe::CEngineApp>(ctx, std::move(folder), std::move(o));
                            });
}
