// The popup windows as the script's commands reach them: popups 0..4 are the
// five text popups, any larger number the item popup. Loads answer false on
// failure (the popup reports its own failure; the script then stops).
#pragma once
#include <cstdint>

namespace engine {

class IScriptPopups {
 public:
  virtual ~IScriptPopups() = default;
  virtual void SetDraggable(int32_t popup, bool draggable) = 0;
  virtual void SetPosition(int32_t popup, int32_t x, int32_t y) = 0;
  virtual void MoveTo(int32_t popup, int32_t x, int32_t y) = 0;
  virtual void Resize(int32_t popup, int32_t width, int32_t height) = 0;
  virtual bool LoadSkin(int32_t popup, uint8_t framed, const char* name) = 0;
  virtual bool SetItemImage(int32_t popup, const char* name, uint8_t cell_size) = 0;
  virtual void SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) = 0;
  // The text popups alone (0..4).
  virtual bool SetWaitMarkImage(int32_t popup, const char* name) = 0;
  virtual void SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) = 0;
  virtual void ClearWaitMark(int32_t popup) = 0;
  virtual bool SetStringSlots(int32_t popup, int32_t count) = 0;
};

}  // namespace engine
