// The setup file: any bytes read, asked for the keys the program reads, then
// rewritten with the keys it writes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/engine_app.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  plat::IniFile ini(bytes);
  for (const char* key : {"KEY", "ICON", "HELP", "TITLE", "BGMTYPE"}) {
    std::string v = ini.GetString("StartUpInfo", key, "", 260);
    int32_t n[9];
    engine::ParseSetupNumbers(v, n, 9);
  }
  std::string user = ini.GetString("GameInfo", "UserSetup", "", 256);
  int32_t n[9];
  engine::ParseSetupNumbers(user, n, 9);
  ini.SetString("GameInfo", "WndPos", "1,2");
  ini.SetString("GameInfo", "UserSetup", "0,1,1,1,128,128,128,3,1");
  std::string out = ini.Bytes();
  // Writing keeps every byte before the first changed section.
  plat::IniFile again(out);
  if (again.GetString("GameInfo", "WndPos", "", 16) != "1,2" && ini.HasKey("GameInfo", "WndPos")) __builtin_trap();
  return 0;
}
