// The popup windows as the script's commands reach them: popups 0..4 are the
// five text popups, any larger number the item popup. Loads answer false on
// failure (the popup reports its own failure; the script then stops).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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
  // A text popup's item text lines (the script's string variables): the
  // bytes a line holds (0 without a table), a line up to its first 0 byte
  // or that width, the byte stored with it, and a write of both (the text
  // cut at the width, the rest 0 bytes). A popup without a table has empty
  // lines; lines outside 0-255 are ignored.
  virtual int32_t ItemTextWidth(int32_t popup) const { return 0; }
  virtual std::string GetItemText(int32_t popup, int32_t line) const { return {}; }
  virtual uint8_t ItemTextByte(int32_t popup, int32_t line) const { return 0; }
  virtual void SetItemText(int32_t popup, int32_t line, std::string_view text, uint8_t byte) {}
};

}  // namespace engine
