// What SORBE's log commands ask of the main window's backlog.
#pragma once
#include <cstdint>

namespace sorbe {

class ILogWindowCommands {
 public:
  virtual ~ILogWindowCommands() = default;
  // Colours are colour references: red in the low byte.
  virtual void ClearLog() = 0;
  virtual void SetLogTextColors(uint32_t text, uint32_t shadow) = 0;
  virtual void SetLogPageLabel(uint32_t colour, uint32_t shadow, int32_t size, bool half_width, int32_t x,
                               int32_t y) = 0;
  virtual void SetLogExtra(uint8_t a, uint16_t b, uint16_t c) = 0;
};

}  // namespace sorbe
