/*
 * Carries a player's data across a rewrite of the demo folder by holding it in memory. RunWriter
 * takes the snapshot, runs the given writer, and only when that succeeds merges the snapshot into
 * the new files.
 */
#include "tools/demo/player_files.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace demo {

namespace {

namespace fs = std::filesystem;

// The lines of the setup file the program writes at its end.
constexpr const char* kPlayerKeys[] = {"WndPos", "UserSetup"};

}  // namespace

PlayerFiles::PlayerFiles(fs::path folder, std::string save_name, std::string setup_name)
    : folder_(std::move(folder)), save_name_(std::move(save_name)), setup_name_(std::move(setup_name)) {
  std::error_code ec;
  if (fs::is_regular_file(folder_ / save_name_, ec)) has_save_ = plat::ReadWholeFile(folder_ / save_name_, save_);
  // A failed load leaves an empty setup, so PutBack finds no keys to carry over.
  if (!plat::IniFile::Load(folder_ / setup_name_, setup_)) setup_ = plat::IniFile();
}

bool PlayerFiles::PutBack() const {
  if (has_save_ && !plat::WriteWholeFile(folder_ / save_name_, save_.data(), save_.size())) return false;
  // Starts from the newly written setup, so every line but the player's keys keeps its new value.
  plat::IniFile setup;
  if (!plat::IniFile::Load(folder_ / setup_name_, setup)) return false;
  bool changed = false;
  for (const char* key : kPlayerKeys) {
    if (!setup_.HasKey("GameInfo", key)) continue;
    setup.SetString("GameInfo", key, setup_.GetString("GameInfo", key, "", 256));
    changed = true;
  }
  return !changed || setup.Save(folder_ / setup_name_);
}

int RunWriter(int argc, char** argv, const char* save_name, const char* setup_name, GameWriter write) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER MEDIA_FOLDER\n", argv[0]);
    return 2;
  }
  // Must come before write, which may clear the folder, as sorbe_demo::WriteGame does with
  // remove_all.
  const PlayerFiles kept(argv[1], save_name, setup_name);
  if (!write(argv[1], argv[2]) || !kept.PutBack()) {
    std::fprintf(stderr, "cannot write the demo game into %s\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace demo
