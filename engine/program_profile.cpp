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

ProgramProfile ProgramProfile::Mastov() {
  ProgramProfile p;
  p.name = "MASTOV";
  p.start_scenario = "START";
  p.scenario_name_length = 13;
  // Slots 0-49, the quick slots 50-59, then the persistent flag and
  // variable records (60, 61) and the system record (62).
  p.slot_count = 60;
  p.directory_entries = 63;
  return p;
}

}  // namespace engine
