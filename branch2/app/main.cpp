// MASTOV: the second branch of the engine.
#include "app/runner.h"
#include "branch2/app/engine_app.h"

// Hands the shared runner MASTOV's profile and a factory for its application object; the runner's
// result is the exit code.
int main(int argc, char** argv) {
  return engine::RunProgram(argc, argv, engine::ProgramProfile::Mastov(),
                            [](engine::EngineContext& ctx, std::filesystem::path folder, engine::StartOptions o) {
                              // The context's platform must be set by now, as the constructor
                              // takes its clock.
                              return std::make_unique<branch2::CEngineApp>(ctx, std::move(folder), std::move(o));
                            });
}
