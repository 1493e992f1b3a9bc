// Writes KOLVEN's demo game folder. Files that exist already are left alone,
// so the settings a player changed survive a rebuild.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/text.h"
#include "script/scenario_file.h"

namespace fs = std::filesystem;

namespace {

bool WriteIfMissing(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(path, ec)) return true;
  return plat::WriteWholeFile(path, bytes.data(), bytes.size());
}

// The demo's start scenario until its story comes: it waits for a click
// (op 141, plain mode) and ends (op 0). An 8-byte header (no labels), then
// the code, scrambled by the complement tag.
std::string StartScenario() {
  const uint8_t code[] = {141, 7, 0, 0, 0, 0, 0, 0, 2};
  std::string file = {8, 0, 0, 0, static_cast<char>(engine::kTagComplement >> 8),
                      static_cast<char>(engine::kTagComplement & 0xFF), 0, 0};
  for (uint8_t b : code) file.push_back(static_cast<char>(engine::ScrambleByte(engine::kTagComplement, 0, b)));
  return file;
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
  fs::create_directories(out / "ISF", ec);
  if (!WriteIfMissing(out / "ISF" / "START.ISF", StartScenario())) {
    std::fprintf(stderr, "cannot write the demo scenario in %s\n", out.c_str());
    return 1;
  }
  if (!WriteIfMissing(out / "KOLVEN.SUF", setup)) {
    std::fprintf(stderr, "cannot write the demo setup file in %s\n", out.c_str());
    return 1;
  }
  return 0;
}
