// What a player made in a demo game folder, kept across the build writing
// the folder again: the save file byte for byte, and the window place and
// user settings the program wrote into its setup file (the rest of that
// file is the demo's own, as the build writes it).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini_file.h"

namespace demo {

class PlayerFiles {
 public:
  // Reads what `folder` holds of the save file `save_name` and the setup
  // file `setup_name`; a missing file keeps nothing.
  PlayerFiles(std::filesystem::path folder, std::string save_name, std::string setup_name);
  // Puts the kept save file and setup lines back into the written folder;
  // false when a file cannot be read or written.
  bool PutBack() const;

 private:
  std::filesystem::path folder_;
  std::string save_name_;
  std::string setup_name_;
  bool has_save_ = false;
  std::vector<uint8_t> save_;
  plat::IniFile setup_;
};

// A demo writer's whole run: `program OUTPUT_FOLDER MEDIA_FOLDER`, the
// folder written by `write` with the player's files kept. The exit status:
// 0, 1 when the folder cannot be written, 2 on a wrong command line.
using GameWriter = bool (*)(const std::filesystem::path& folder, const std::filesystem::path& media);
int RunWriter(int argc, char** argv, const char* save_name, const char* setup_name, GameWriter write);

}  // namespace demo
