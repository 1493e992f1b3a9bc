// PELIM: the shared engine with PELIM's game code.
#include "app/runner.h"
#include "games/pelim/app/engine_app.h"

int main(int argc, char** argv) {
  return engine::RunProgram(argc, argv, engine::ProgramProfile::Pelim(),
                            [](engine::EngineContext& ctx, std::filesystem::path folder, engine::StartOptions o) {
                              // The caller owns the app through the returned pointer; folder and
                              // options arrive by value, so they are moved on instead of copied
                              // again.
                              return std::make_unique<pelim::CEngineApp>(ctx, std::move(folder), std::move(o));
                            });
}
