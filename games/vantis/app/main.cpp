// VANTIS: the shared engine with VANTIS's game code over SORBE's.
#include "app/runner.h"
#include "games/vantis/app/engine_app.h"

int main(int argc, char** argv) {
  return engine::RunProgram(argc, argv, engine::ProgramProfile::Vantis(),
                            [](engine::EngineContext& ctx, std::filesystem::path folder, engine::StartOptions o) {
                              return std::make_unique<vantis::CEngineApp>(ctx, std::move(folder), std::move(o));
                            });
}
