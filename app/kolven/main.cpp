// KOLVEN: the engine in its fullest form.
#include "app/runner.h"

int main(int argc, char** argv) {
  // KOLVEN uses CEngineApp as it is; the folder and options arrive by value and are moved on into
  // it.
  return engine::RunProgram(argc, argv, engine::ProgramProfile::Kolven(),
                            [](engine::EngineContext& ctx, std::filesystem::path folder, engine::StartOptions o) {
                              return std::make_unique<engine::CEngineApp>(ctx, std::move(folder), std::move(o));
                            });
}
