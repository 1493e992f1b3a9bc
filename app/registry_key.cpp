/*
 * Keeps one key at a time as a full path plus its access mask, where a nonzero mask means open,
 * and passes writes on to the store under that path.
 */
#include "app/registry_key.h"

namespace engine {

int32_t CRegistryKey::Open(std::string_view subkey, uint32_t access) {
  Close();
  std::string path = root_ + "\\" + std::string(subkey);
  int32_t r = plat::kRegOk;
  // Opening for write makes the key when it is missing; a reader gets "not found".
  if (access & kRegAccessWrite & ~kRegAccessRead) {
    // The two masks share 0x20000, so the read bits are taken out first: 0x20006 leaves 0x6 and
    // creates, 0x20019 leaves 0 and only looks.
    r = store_->CreateKey(path);
  } else if (!store_->KeyExists(path)) {
    r = plat::kRegNotFound;
  }
  if (r != plat::kRegOk) return r;
  access_ = access;
  key_ = path;
  return plat::kRegOk;
}

void CRegistryKey::Close() {
  access_ = 0;
  key_.clear();
}

int32_t CRegistryKey::SetValue(std::string_view name, uint32_t type, const void* data, uint32_t size) {
  if (!access_) return plat::kRegNotFound;
  return store_->SetValue(key_, name, type, data, size);
}

int32_t CRegistryKey::WriteValue(std::string_view subkey, std::string_view name, uint32_t type, const void* data,
                                 uint32_t size) {
  // Remembers who opened the key: one already open is used in place of `subkey` and stays open.
  bool opened_here = false;
  if (!access_) {
    int32_t r = OpenForWrite(subkey);
    if (r != plat::kRegOk) {
      Close();
      return r;
    }
    opened_here = true;
  }
  int32_t r = SetValue(name, type, data, size);
  if (opened_here) Close();
  return r;
}

}  // namespace engine
