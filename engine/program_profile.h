// The constants in which the game programs differ. Each program has one
// profile; code reads it instead of writing the values in.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace engine {

// The MIDI song slot a song file's name gives (the sequencer's load refuses
// 32 and above).
using MidiSongSlotRule = int32_t (*)(const char* name);

struct ProgramProfile {
  std::string name;            // program name, upper case ("KOLVEN")
  std::string setup_file;      // "KOLVEN.SUF"
  std::string save_file;       // "KOLVEN.SAV"
  std::string registry_file;   // where the registry stand-in keeps its keys
  std::string start_scenario = "START";
  uint32_t slot_count = 50;
  uint32_t directory_entries = 53;
  int32_t thumb_width = 96;
  int32_t thumb_height = 72;
  // The save file: the last `quick_slots` of the slots are quick-save
  // slots; each slot record ends in `slot_tail_bytes` after its variables;
  // directory entries carry the record's size and tag; a new file's byte
  // 2891 (the skip mode).
  uint32_t quick_slots = 0;
  uint32_t slot_tail_bytes = 48;
  bool sized_save_entries = false;
  uint8_t new_file_skip_mode = 0;
  // A new save file's header gets KOLVEN's default settings (the automatic
  // reading wait 13 at byte 2888, every voice switch 3); without them it
  // holds only its two counts.
  bool new_save_file_defaults = true;
  // The persistent flag and variable records, when first written, go after
  // the room of all the slots (the record start + slots x one slot's size
  // with the stores in force) while nothing of the file lies there yet;
  // otherwise, and without this, at the file's end.
  bool persistent_records_after_slots = false;
  // A slot that cannot be read whole still puts the header's option values
  // into the option pages' variables (KOLVEN's load does).
  bool options_after_failed_load = true;
  // The sizes a new script context's stores take: its flag set's flags and
  // its variable set's variables (the script's resize commands change them
  // later; a save slot holds the sizes in force).
  int32_t flag_count = 2048;
  int32_t variable_count = 2048;
  uint32_t stream_buffer_seconds = 8;
  uint32_t scenario_name_length = 9;
  int32_t voice_test_count = 1;
  // A backslash in a message window's text run and in op 91's layer text
  // escapes the character after it; without it a backslash is a one-byte
  // character like the others.
  bool backslash_escapes = true;
  // A sound name given with ".WAV" is looked up with ".OGG" instead.
  bool wav_names_as_ogg = true;
  // With `wav_names_as_ogg` off, a sound name without an extension is
  // looked up as ".WAV", then as ".OGG", in the sets of the kinds marked
  // here (ArchiveKind order); elsewhere it is taken as it stands.
  std::array<bool, 7> bare_sound_name_retry{true, true, true, true, true, true, true};
  // The bytes of a slot's thumbnail right after its save time, in the files
  // of slot offsets (SORBE's family; 0: none).
  uint32_t slot_thumbnail_bytes = 0;
  // The sequencer's song slot rule; null: the last two adjacent digits of
  // the name plus one (MidiSlotFromName, KOLVEN's).
  MidiSongSlotRule midi_song_slot = nullptr;
  // The mixer line the music volume setting drives.
  int32_t bgm_mixer_line = 1;
  // The CD drive's tracks: this folder of the game folder, track n named
  // as the stem formatted with n, ".OGG" or ".WAV" (any case).
  std::string cd_track_folder = "CDDA";
  std::string cd_track_stem = "TRACK%02d";
  // The data names, fixed by the program, in ArchiveKind order: scenarios,
  // graphics, MIDI songs, streamed music, sound effects, voices, other data.
  std::array<std::string, 7> archive_names{"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "DATA"};
  // The extension each kind's set adds to a name without one, in the same
  // order (the scenarios' entry unused).
  std::array<std::string, 7> archive_extensions{"", "GGD", "MID", "ogg", "ogg", "ogg", ""};
  // The main window's switches at construction: the backlog byte (op 55
  // option 15, op 58 query 15; MASTOV's backlog keys, SORBE's one
  // right-click-enabled byte) and the load and save permissions of the
  // menus (MASTOV's quick-load and quick-save permissions).
  uint8_t start_backlog_allowed = 0;
  uint8_t start_load_enabled = 1;
  uint8_t start_save_enabled = 0;

  static ProgramProfile Kolven();
  // KOLVEN's data names and song slots with TRENK2's stores, SORBE's sound
  // lookup for music and none for effects and voices, no backslash escape,
  // its saves in a container of 30 slots with 160 x 120 thumbnails.
  static ProgramProfile Pelim();
  // The second branch's program (the constants its code built so far uses).
  static ProgramProfile Mastov();
  // The first game program on the shared engine.
  static ProgramProfile Sorbe();
  // SORBE's family with its own interpreter and 30-slot save file.
  static ProgramProfile Vantis();
  // TRENK2's stores and sound lookup over KOLVEN's data names, its saves in
  // a container of 30 slots with 160 x 120 thumbnails.
  static ProgramProfile Dorva();
};

}  // namespace engine
