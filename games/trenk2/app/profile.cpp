#include "games/trenk2/app/profile.h"

#include <filesystem>

namespace trenk2 {

engine::ProgramProfile MakeProfile(std::string_view base) {
  std::string upper(base);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper.empty()) upper = "TRENK2";
  // KOLVEN's defaults for the rest: its data names, the music on mixer
  // line 1, scenario names of 9 bytes, the CD track folder.
  engine::ProgramProfile p = engine::ProgramProfile::Kolven();
  p.name = upper;
  p.setup_file = upper + ".SUF";
  p.save_file = upper + ".SAV";
  p.registry_file = upper + ".REG";
  p.start_scenario = "START";
  // The system save file: 30 slots in a directory of 33 entries (the
  // persistent flags, the variables and the read messages after them),
  // 240 x 180 thumbnails.
  p.slot_count = 30;
  p.directory_entries = 33;
  p.thumb_width = 240;
  p.thumb_height = 180;
  p.flag_count = 2048;
  p.variable_count = 2048;
  // A new save file's header holds only its two counts; a slot that
  // cannot be read whole leaves the option pages' variables alone.
  p.new_save_file_defaults = false;
  // The persistent records start after the room of all 30 slots.
  p.persistent_records_after_slots = true;
  p.options_after_failed_load = false;
  // A ".WAV" name is looked up as ".WAV" first, then as ".OGG".
  p.wav_names_as_ogg = false;
  // The sets' default extensions: graphics, MIDI songs, wave music, sound
  // effects and voices as the window opens them; the data set none.
  p.archive_extensions = {"", "GGD", "MID", "WAV", "WAV", "WAV", ""};
  return p;
}

std::string ProgramBaseName(const char* argv0) {
  if (!argv0 || !*argv0) return "TRENK2";
  std::string stem = std::filesystem::path(argv0).stem().string();
  return stem.empty() ? "TRENK2" : stem;
}

}  // namespace trenk2
