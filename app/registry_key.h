// A key of the registry stand-in, opened and closed like the system's keys.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace engine {

constexpr uint32_t kRegAccessRead = 0x20019;
constexpr uint32_t kRegAccessWrite = 0x20006;
constexpr uint32_t kRegTypeString = 1;
constexpr uint32_t kRegTypeDword = 4;

class CRegistryKey {
 public:
  // `root` names the root key ("HKEY_CURRENT_USER" ...).
  CRegistryKey(plat::RegistryStore& store, std::string root) : store_(&store), root_(std::move(root)) {}
  ~CRegistryKey() { Close(); }

  // 0 on success, else the error number (2 for a key that does not exist).
  int32_t Open(std::string_view subkey, uint32_t access);
  int32_t OpenForWrite(std::string_view subkey) { return Open(subkey, kRegAccessWrite); }
  void Close();
  int32_t SetValue(std::string_view name, uint32_t type, const void* data, uint32_t size);
  int32_t WriteValue(std::string_view subkey, std::string_view name, uint32_t type, const void* data, uint32_t size);
  int32_t WriteValueArgs(std::string_view subkey, std::string_view name, const void* data, uint32_t size,
                         uint32_t type) {
    return WriteValue(subkey, name, type, data, size);
  }
  bool IsOpen() const { return access_ != 0; }

 private:
  plat::RegistryStore* store_;
  std::string root_;
  uint32_t access_ = 0;
  std::string key_;
};

}  // namespace engine
