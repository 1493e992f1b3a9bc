// TRENK2's profile. The program is built twice (as TRENK2 and as TRENK) from
// the same code; its setup, save and registry files are named after the
// program file's base name, so each build, and each link to it under another
// name, keeps files of its own.
#pragma once
#include <string>
#include <string_view>

#include "engine/program_profile.h"

namespace trenk2 {

// The profile of the program whose file is named `base` (its stem, any case):
// "<BASE>.SUF", "<BASE>.SAV" and "<BASE>.REG" of the upper-cased name.
engine::ProgramProfile MakeProfile(std::string_view base);

// The base name of the program started as `argv0` (its file stem; "TRENK2"
// when there is none).
std::string ProgramBaseName(const char* argv0);

}  // namespace trenk2
