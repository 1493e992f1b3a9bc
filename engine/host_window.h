// What the shared engine code asks of the program's main window.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace engine {

class IHostWindow {
 public:
  virtual ~IHostWindow() = default;
  // A modal message box with the program's title as caption (texts CP932).
  virtual int32_t ShowMessage(std::string_view text, uint32_t flags) = 0;
  virtual int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) = 0;
  // Repaints `area` of the screen at once (nothing for an empty rectangle).
  virtual void RepaintRect(const plat::Rect& area) = 0;
  // A message box or modal dialog of the engine is up.
  virtual bool IsModal() const = 0;
};

}  // namespace engine
