// DORVA: the shared engine with DORVA's game code.
#include "app/runner.h"
#include "games/dorva/app/engine_app.h"

int main(int argc, char** argv) {
  // RunProgram calls this maker with the context by reference; the folder and options arrive by
  // value and are moved into the application.
  return engine::RunProgram(argc, argv, engine::ProgramProfile::Dorva(),
                            [](engine::EngineContext& ctx, std::filesystem::path folder, engine::StartOptions o) {
                              return std::make_unique<dorva::CEngineApp>(ctx, std::move(folder), std::move(o));
                            });
}
