// The command line shared by the game programs:
//   PROGRAM [--headless] [--window] [--max-ms N] [--input FILE] [--answer A]
//           [--answers FILE] [--screenshot FILE] [--audio-out FILE]
//           [--midi-out FILE] [GAMEFOLDER]
#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "app/engine_app.h"
#include "engine/program_profile.h"

namespace engine {

using AppFactory =
    std::function<std::unique_ptr<CEngineApp>(EngineContext&, std::filesystem::path, StartOptions)>;

int RunProgram(int argc, char** argv, const ProgramProfile& profile, const AppFactory& make_app);

}  // namespace engine
