// Writes KOLVEN's demo game folder. Files that exist already are left alone,
// so the settings a player changed survive a rebuild.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

bool WriteIfMissing(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(path, ec)) return true;
  return plat::WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot make %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  // The image archive as a plain folder (the pictures come with the demo's script).
  fs::create_directories(out / "GGD", ec);
  std::string setup = "[StartUpInfo]\r\nTITLE=" + plat::Utf8ToCp932("KOLVEN 体験版") + "\r\nBGMTYPE=2\r\n";
  if (!WriteIfMissing(out / "KOLVEN.SUF", setup)) {
    std::fprintf(stderr, "cannot write the demo setup file in %s\n", out.c_str());
    return 1;
  }
  return 0;
}
