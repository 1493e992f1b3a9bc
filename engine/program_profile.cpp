#include "engine/program_profile.h"
#include "engine/song_slot_rules.h"

#include "engine/app_state.h"

namespace engine {

ProgramProfile ProgramProfile::Kolven() {
  ProgramProfile p;
  p.name = "KOLVEN";
  p.setup_file = "KOLVEN.SUF";
  p.save_file = "KOLVEN.SAV";
  p.registry_file = "KOLVEN.REG";
  p.archive_names = {"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "DATA"};
  return p;
}

ProgramProfile ProgramProfile::Pelim() {
  ProgramProfile p = Kolven();
  p.name = "PELIM";
  p.setup_file = "PELIM.SUF";
  p.save_file = "PELIM.SAV";
  p.registry_file = "PELIM.REG";
  p.start_scenario = "START";
  // The container's 30 slots and 33 index entries; 160 x 120 thumbnails.
  p.slot_count = 30;
  p.directory_entries = 33;
  p.thumb_width = 160;
  p.thumb_height = 120;
  p.scenario_name_length = 9;
  p.flag_count = 2048;
  p.variable_count = 2048;
  // A backslash in a text is a character like the others.
  p.backslash_escapes = false;
  // Music: a name with an extension as it stands, one without as ".WAV",
  // then ".OGG"; effects and voices exactly as the script gives them.
  p.wav_names_as_ogg = false;
  p.bare_sound_name_retry[kArchiveEffect] = false;
  p.bare_sound_name_retry[kArchiveVoice] = false;
  p.new_save_file_defaults = false;
  p.options_after_failed_load = false;
  return p;
}

ProgramProfile ProgramProfile::Mastov() {
  ProgramProfile p;
  p.name = "MASTOV";
  p.setup_file = "MASTOV.SUF";
  p.save_file = "MASTOV.SAV";
  p.start_scenario = "START";
  p.scenario_name_length = 13;
  // Slots 0-49, the quick slots 50-59, then the persistent flag and
  // variable records (60, 61) and the system record (62).
  p.slot_count = 60;
  p.directory_entries = 63;
  // The 96 x 72 thumbnails; the screens' strip is slot_count x thumb_height high.
  p.thumb_width = 96;
  p.thumb_height = 72;
  // The tail of a slot: 41 channel names of 13 bytes, 41 loop states and
  // the thumbnail image name.
  p.quick_slots = 10;
  p.slot_tail_bytes = 533 + 41 + 260;
  p.sized_save_entries = true;
  p.new_file_skip_mode = 1;
  p.stream_buffer_seconds = 12;
  p.voice_test_count = 7;
  // The music volume drives the CD line.
  p.bgm_mixer_line = 2;
  p.start_backlog_allowed = 1;
  p.start_save_enabled = 1;
  return p;
}

ProgramProfile ProgramProfile::Sorbe() {
  ProgramProfile p;
  p.name = "SORBE";
  p.setup_file = "SORBE.SUF";
  p.save_file = "SORBE.SAV";
  p.registry_file = "SORBE.REG";
  p.start_scenario = "START";
  p.slot_count = 27;
  p.directory_entries = 27;
  p.thumb_width = 160;
  p.thumb_height = 120;
  // A new context's stores: 1024 flags and 256 variables, which fix the
  // save file's slot size (224 + 128 + 4 x 256 = 1376 bytes).
  p.flag_count = 1024;
  p.variable_count = 256;
  p.stream_buffer_seconds = 8;
  // Sound names are looked up as the script gives them.
  p.wav_names_as_ogg = false;
  p.archive_names = {"QVSNR", "QVGRP", "QVMIDI", "QVMSC", "QVSE", "VOICE", "DATA"};
  p.start_backlog_allowed = 1;
  return p;
}

ProgramProfile ProgramProfile::Vantis() {
  ProgramProfile p;
  p.name = "VANTIS";
  p.setup_file = "VANTIS.SUF";
  p.save_file = "VANTIS.SAV";
  p.registry_file = "VANTIS.REG";
  p.start_scenario = "START";
  // 30 slots, each with a 160 x 120 thumbnail (its 40-byte bitmap header
  // and the pixels) after the time; the header holds 32 offsets.
  p.slot_count = 30;
  p.directory_entries = 30;
  p.thumb_width = 160;
  p.thumb_height = 120;
  p.slot_thumbnail_bytes = 40 + 160 * 120 * 3;
  // The stores of a new context are SORBE's: 1024 flags, 256 variables.
  p.flag_count = 1024;
  p.variable_count = 256;
  // Sound names are looked up exactly as the script gives them.
  p.wav_names_as_ogg = false;
  p.bare_sound_name_retry.fill(false);
  // The sets' default extensions: graphics "GGD", MIDI songs "MID", wave
  // music, effects and voices "WAV", none for the data.
  p.archive_extensions = {"", "GGD", "MID", "WAV", "WAV", "WAV", ""};
  p.start_backlog_allowed = 1;
  return p;
}

int32_t MidiSlotFromSixthSeventh(const char* name) {
  if (!name) return 0;
  // A shorter name ends before the sixth or seventh character.
  for (int i = 0; i < 6; ++i)
    if (!name[i]) return 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(name[5]) || !digit(name[6])) return 0;
  return (name[5] - '0') * 10 + (name[6] - '0') + 1;
}

ProgramProfile ProgramProfile::Dorva() {
  ProgramProfile p = Kolven();
  p.name = "DORVA";
  p.setup_file = "DORVA.SUF";
  p.save_file = "DORVA.SAV";
  p.registry_file = "DORVA.REG";
  p.start_scenario = "START";
  // The container's 30 slots and 33 index entries (the persistent flags,
  // the variables and the read marks after the slots); 160 x 120 thumbnails.
  p.slot_count = 30;
  p.directory_entries = 33;
  p.thumb_width = 160;
  p.thumb_height = 120;
  p.scenario_name_length = 9;
  p.flag_count = 2048;
  p.variable_count = 2048;
  // TRENK2's: a ".WAV" name looked up as ".WAV" first, then as ".OGG", the
  // sets' default extensions those of TRENK2's window.
  p.wav_names_as_ogg = false;
  p.archive_extensions = {"", "GGD", "MID", "WAV", "WAV", "WAV", ""};
  p.new_save_file_defaults = false;
  p.options_after_failed_load = false;
  p.midi_song_slot = &MidiSlotFromSixthSeventh;
  return p;
}

}  // namespace engine
