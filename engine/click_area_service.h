// What the script's click-area, choice-layout and cursor commands ask of the
// main window: areas the player picks with the pointer or the arrow keys,
// the 640x480 byte map that shapes them, and the mouse cursor. The main
// window owns the object that carries them out (app/click_areas.h); tests
// give the script a recording stand-in.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/types.h"

namespace engine {

class IClickAreaService {
 public:
  virtual ~IClickAreaService() = default;

  // --- Cursor --------------------------------------------------------------
  virtual bool LoadCursorFile(int32_t n, std::string_view name) = 0;
  virtual void SetDefaultCursor(int32_t n) = 0;
  // The cursor set's current slot (-1 none).
  virtual int32_t CurrentCursorSlot() = 0;
  // Confines the pointer to `client` (client coordinates); none frees it.
  virtual void SetCursorClip(const std::optional<plat::Rect>& client) = 0;
  virtual void MoveCursor(int32_t x, int32_t y) = 0;

  // --- Areas ---------------------------------------------------------------
  // Area i (0..63): right and bottom exclusive; kind 0 switched by flag
  // `number`, else by variable `number` (on when nonzero).
  virtual void DefineArea(int32_t i, const plat::Rect& r, uint8_t kind, uint16_t number, uint8_t red,
                          uint8_t green, uint8_t blue) = 0;
  // Waits for a click over areas 0..count-1; the answer goes to the two
  // variables and the script's pending instruction finishes then.
  virtual void StartClickAreaWait(uint32_t area_var, uint32_t button_var, uint8_t count, bool right_button,
                                  bool click_mode) = 0;
  // Reads the input once into the two variables.
  virtual void PollClickAreas(uint32_t area_var, uint32_t button_var, uint8_t count, bool right_button,
                              bool click_mode) = 0;
  virtual void ResetClickLatches() = 0;
  // Area i's neighbours: up, down, left, right, then the alternates in the
  // same order; each -63..63 (negative: none).
  virtual void SetAreaLinks(int32_t i, const std::array<int32_t, 8>& links) = 0;
  // Key navigation starts at n (-1 keeps the start); nothing is selected.
  virtual void SelectArea(int32_t n) = 0;

  // --- Choice layout -------------------------------------------------------
  virtual bool LoadChoiceLayout(std::string_view name, int32_t x, int32_t y) = 0;
  virtual void FreeChoiceLayout() = 0;
  virtual void MarkChoiceLayout(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start_x,
                                int32_t start_y, int32_t mark, bool skip_empty) = 0;
};

}  // namespace engine
