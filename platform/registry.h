// A stand-in for the system registry: keys of typed values kept in one file.
// Error numbers are the ones the game code tests: 0 success, 2 not found.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

constexpr int32_t kRegOk = 0;
constexpr int32_t kRegNotFound = 2;
constexpr int32_t kRegAccessDenied = 5;
constexpr int32_t kRegWriteFault = 29;

class RegistryStore {
 public:
  explicit RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

  // Key paths use '\' and are matched without regard to ASCII case; the root
  // ("HKCU" ...) is part of the path.
  bool KeyExists(std::string_view key);
  int32_t CreateKey(std::string_view key);
  int32_t SetValue(std::string_view key, std::string_view name, uint32_t type, const void* data, size_t size);
  int32_t GetValue(std::string_view key, std::string_view name, uint32_t& type, std::vector<uint8_t>& data);

 private:
  struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> data;
  };
  using Key = std::map<std::string, Value>;
  bool LoadLocked();
  bool SaveLocked();
  static std::string Fold(std::string_view s);

  std::filesystem::path file_;
  std::mutex mu_;
  bool loaded_ = false;
  std::map<std::string, Key> keys_;  // folded key path -> values (folded names)
};

}  // namespace plat
