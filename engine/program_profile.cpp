#include "engine/program_profile.h"

namespace engine {

ProgramProfile ProgramProfile::Kolven() {
  ProgramProfile p;
  p.name = "KOLVEN";
  p.setup_file = "KOLVEN.SUF";
  p.save_file = "KOLVEN.SAV";
  p.registry_file = "KOLVEN.REG";
  return p;
}

}  // namespace engine
