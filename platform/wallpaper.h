// The desktop's wallpaper. Set through the desktop's own setting where one is
// found (a GNOME-family desktop with "gsettings", started with an argument
// vector, never through a shell); elsewhere the engine offers no wallpaper
// choice. A headless run only records what it was asked.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Processes;

enum class WallpaperStyle { kKeep, kCentred, kTiled, kStretched };

class Wallpaper {
 public:
  explicit Wallpaper(Processes& processes) : processes_(processes) {}

  // Whether the wallpaper can be set on this desktop.
  bool Available() const;
  // Makes `file` the wallpaper, with `style` unless kKeep. True when the
  // desktop took it.
  bool Set(const std::filesystem::path& file, WallpaperStyle style);

  bool record_only = false;
  struct Record {
    std::filesystem::path file;
    WallpaperStyle style;
  };
  std::vector<Record> set;  // every request, in order

 private:
  bool RunSetting(const std::filesystem::path& tool, const std::vector<std::string>& args);
  Processes& processes_;
};

// The per-user folder a program keeps its wallpaper pictures in:
// $XDG_DATA_HOME (else ~/.local/share) / the program name in lower case /
// "wallpaper". Not created here.
std::filesystem::path WallpaperFolder(std::string_view program);

// "file://" and the path with the bytes a URI may not hold escaped.
std::string FileUri(const std::filesystem::path& absolute);

}  // namespace plat
