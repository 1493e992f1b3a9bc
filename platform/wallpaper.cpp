/*
 * Sets the background of a GNOME-family desktop by running gsettings, and works out the folder and
 * the URI of wallpaper pictures. A request is recorded first; unless record_only is set, the
 * desktop name and a PATH search for the tool must then both succeed before a process is started.
 * The picture's style goes in ahead of its address, and the answer to the caller rests on the last
 * setting alone.
 */
#include "platform/wallpaper.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/process.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A GNOME-family desktop: its background lives in org.gnome.desktop.background.
bool GnomeFamilyDesktop() {
  // The variable can hold several names joined by colons, so a lower-case substring search is
  // used: "ubuntu:GNOME" matches "gnome".
  const char* d = std::getenv("XDG_CURRENT_DESKTOP");
  if (!d) return false;
  std::string names = Lower(d);
  for (const char* n : {"gnome", "unity", "budgie", "pantheon"})
    if (names.find(n) != std::string::npos) return true;
  return false;
}

std::optional<fs::path> FindInPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    // An empty entry, which a shell reads as the current directory, is passed over:
    // "/usr/bin::/bin" tries two folders.
    if (dir.empty()) continue;
    std::error_code ec;
    fs::path p = fs::path(std::string(dir)) / std::string(program);
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

// The value of picture-options for a style; null for kKeep, on which Set leaves that option as it
// is.
const char* StyleName(WallpaperStyle s) {
  switch (s) {
    case WallpaperStyle::kCentred:
      return "centered";
    case WallpaperStyle::kTiled:
      return "wallpaper";
    case WallpaperStyle::kStretched:
      return "stretched";
    case WallpaperStyle::kKeep:
      break;
  }
  return nullptr;
}

}  // namespace

bool Wallpaper::Available() const { return record_only || (GnomeFamilyDesktop() && FindInPath("gsettings")); }

// True only when the tool started, its end was seen within the wait and it returned 0.
bool Wallpaper::RunSetting(const fs::path& tool, const std::vector<std::string>& args) {
  pid_t pid = processes_.Start(tool, args, fs::path("/"));
  int code = 1;
  return pid >= 0 && processes_.WaitForExit(pid, 5000, &code) && code == 0;
}

bool Wallpaper::Set(const fs::path& file, WallpaperStyle style) {
  set.push_back({file, style});
  if (record_only) return true;
  if (!GnomeFamilyDesktop()) return false;
  std::optional<fs::path> tool = FindInPath("gsettings");
  if (!tool) return false;
  std::error_code ec;
  // A file URI needs a full path, so a relative name is resolved against the current directory.
  fs::path absolute = fs::absolute(file, ec);
  if (ec) return false;
  const std::string schema = "org.gnome.desktop.background";
  if (const char* name = StyleName(style)) RunSetting(*tool, {"set", schema, "picture-options", name});
  const std::string uri = FileUri(absolute);
  // The dark variant exists only on newer desktops; its failure is no failure.
  RunSetting(*tool, {"set", schema, "picture-uri-dark", uri});
  return RunSetting(*tool, {"set", schema, "picture-uri", uri});
}

fs::path WallpaperFolder(std::string_view program) {
  fs::path base;
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and HOME is tried next.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    base = x;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  return base / Lower(program) / "wallpaper";
}

std::string FileUri(const fs::path& absolute) {
  std::string out = "file://";
  for (unsigned char c : absolute.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the closing zero; c is unsigned, so a byte above 0x7F
      // still gives two digits. A space becomes "%20".
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

}  // namespace plat
