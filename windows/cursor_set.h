// The game's mouse cursors: fourteen of the desktop's shapes and up to 32
// cursors the scenario loads from cursor files in the "DATA" archives. It
// decides which one is on screen from the script's default, an override (the
// click-wait mark and similar temporary shapes) and one-off cursors shown at
// once, and asks the window to change the cursor only when the shape changes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/data_sets.h"
#include "engine/idle_services.h"

namespace plat {
class Window;
}

namespace engine {

class CCursorSet : public ICursorIdle {
 public:
  static constexpr int32_t kSlots = 46;
  static constexpr int32_t kSystemSlots = 14;

  // `data` is the "DATA" archive set (may be null: no file cursors).
  CCursorSet(plat::Window& window, IDataSet* data);
  ~CCursorSet() override;
  CCursorSet(const CCursorSet&) = delete;
  CCursorSet& operator=(const CCursorSet&) = delete;

  // Cursor numbers -14..-1 are the desktop's shapes (slots 0..13), 0..31 the
  // file cursors (slots 14..45): slot = (n + 14) mod 46; -1 below -14.
  static int32_t SlotOf(int32_t n);

  // Loads cursor file `name` from the "DATA" archives into number n. False,
  // with the slot as it was, when the entry is missing or not a cursor file.
  virtual bool LoadCursorFile(int32_t n, std::string_view name);
  // The script's default cursor; clears an override. An empty slot changes nothing.
  void SetDefaultCursor(int32_t n) override;
  void SetOverrideCursor(int32_t n) override;
  // Shows cursor n at once without changing the default or the override.
  void ShowCursorNow(int32_t n) override;
  // Shows the override, else the default, at once.
  virtual void RestoreCursor();
  void ClearOverrideCursor() override;
  // Gives the slot's cursor to the window when it is not the current one.
  virtual void ApplyCursor(int32_t slot);
  int32_t GetCurrentSlot() const { return m_currentSlot; }
  bool HasCursor(int32_t slot) const;

  int32_t m_defaultSlot = 1;
  int32_t m_overrideSlot = -1;
  // The slot last given to the window; negative forces the next change.
  int32_t m_currentSlot = -1;

 protected:
  // Gives the slot's cursor to the window whatever the current slot is.
  void GiveToWindow(int32_t slot);

  plat::Window& window_;
  IDataSet* data_;
  // Window cursor handles by slot, 0 for an empty slot. The set owns them.
  std::array<uint32_t, kSlots> m_cursors{};
  // Replaced cursors still on screen, freed once another one is shown.
  std::vector<uint32_t> retired_;
};

}  // namespace engine
