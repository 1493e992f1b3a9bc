// The main window's click areas: up to 64 rectangles on the screen, each
// switched on by a script flag or variable, optionally shaped by the
// 640x480 choice-layout byte map; the click wait over them, the one-off poll
// of the input, the highlight that follows the pointer, the selection the
// arrow keys move, and the script's cursor commands.
//
// What it needs of the window's input handling comes through
// IClickAreaInput; the window's mouse and key handlers call the On...
// entries below.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/click_area_service.h"
#include "graphics/pixel_kernels.h"
#include "platform/types.h"

namespace plat {
class Platform;
}

namespace engine {

class CCursorSet;
class CKeyboardState;
class CLayerManager;
class CSurface;
class IImageArchive;
class IScriptHost;
class ScriptCore;

// The window's side of the input the areas read.
class IClickAreaInput {
 public:
  virtual ~IClickAreaInput() = default;
  // The pointer in client coordinates (may lie outside 640x480).
  virtual plat::Point PointerClient() = 0;
  virtual bool IsSystemScreenOpen() = 0;
  // Held joystick buttons 0..7 as bits 4..11.
  virtual uint32_t JoystickButtons() = 0;
  // The right button as the devices say now.
  virtual bool LiveRightButton() = 0;
  // Escape was released since the last poll.
  virtual bool CancelKey() = 0;
  virtual void ClearCancelKey() = 0;
  virtual void ClipCursor(const std::optional<plat::Rect>& client) = 0;
  virtual void MoveCursor(int32_t x, int32_t y) = 0;
  // The client point lies over one of the program's visible child windows,
  // where no area counts (KOLVEN has none).
  virtual bool OverChildWindow(plat::Point client) { return false; }
};

// The input over the platform: the pointer, the live right button, the
// cursor moves; the system screens and the joystick from the window
// (`host`, may be null); the cancel key is the byte given; the confinement
// goes to `clip` (the window keeps it), or straight to the platform window.
class PlatformClickAreaInput final : public IClickAreaInput {
 public:
  using ClipSink = std::function<void(const std::optional<plat::Rect>&)>;
  PlatformClickAreaInput(plat::Platform& platform, IScriptHost* host, uint8_t& cancel_key, ClipSink clip = {})
      : platform_(platform), host_(host), cancel_key_(cancel_key), clip_(std::move(clip)) {}
  plat::Point PointerClient() override;
  bool IsSystemScreenOpen() override;
  uint32_t JoystickButtons() override;
  bool LiveRightButton() override;
  bool CancelKey() override { return cancel_key_ != 0; }
  void ClearCancelKey() override { cancel_key_ = 0; }
  void ClipCursor(const std::optional<plat::Rect>& client) override;
  void MoveCursor(int32_t x, int32_t y) override;
  bool OverChildWindow(plat::Point client) override { return over_child_ && over_child_(client); }
  // The program's test for OverChildWindow (none: never).
  void SetChildWindowTest(std::function<bool(plat::Point)> test) { over_child_ = std::move(test); }

 private:
  plat::Platform& platform_;
  IScriptHost* host_;
  uint8_t& cancel_key_;
  ClipSink clip_;
  std::function<bool(plat::Point)> over_child_;
};

struct ClickArea {
  plat::Rect rect;  // right and bottom exclusive
  uint8_t kind = 0;  // 0 a flag, else a variable
  uint16_t number = 0;
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t highlighted = 0;
};

class CClickAreas : public IClickAreaService {
 public:
  static constexpr int32_t kAreas = 64;
  static constexpr int32_t kMapWidth = 640;
  static constexpr int32_t kMapHeight = 480;

  explicit CClickAreas(IClickAreaInput& input) : input_(input) {}
  ~CClickAreas() override;

  // The objects the areas work with (any may be null).
  void Connect(ScriptCore* script, CLayerManager* layers, IImageArchive* images, CCursorSet* cursors,
               CKeyboardState* keyboard);

  // IClickAreaService
  bool LoadCursorFile(int32_t n, std::string_view name) override;
  void SetDefaultCursor(int32_t n) override;
  int32_t CurrentCursorSlot() override;
  void SetCursorClip(const std::optional<plat::Rect>& client) override;
  void MoveCursor(int32_t x, int32_t y) override;
  void DefineArea(int32_t i, const plat::Rect& r, uint8_t kind, uint16_t number, uint8_t red, uint8_t green,
                  uint8_t blue) override;
  void StartClickAreaWait(uint32_t area_var, uint32_t button_var, uint8_t count, bool right_button,
                          bool click_mode) override;
  void PollClickAreas(uint32_t area_var, uint32_t button_var, uint8_t count, bool right_button,
                      bool click_mode) override;
  void ResetClickLatches() override;
  void SetAreaLinks(int32_t i, const std::array<int32_t, 8>& links) override;
  void SelectArea(int32_t n) override;
  bool LoadChoiceLayout(std::string_view name, int32_t x, int32_t y) override;
  void FreeChoiceLayout() override;
  void MarkChoiceLayout(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start_x,
                        int32_t start_y, int32_t mark, bool skip_empty) override;

  int32_t HitTest(int32_t x, int32_t y) const;
  bool IsClickAreaEnabled(int32_t i) const;
  bool IsClickAreaActive(int32_t i) const;
  // The highlight of area i on the visible layer: an inverting fill, which a
  // second draw removes.
  virtual void DrawClickArea(int32_t i);
  // Writes the answer, removes the highlight and finishes the script's
  // pending area wait (button 1 left, -1 right).
  void EndClickAreaWait(int32_t x, int32_t y, int32_t button);
  // Copies the pixel indices of an 8-bit picture into the map at (x, y);
  // false for another depth or x > 640, y > 480.
  bool CopyChoiceLayout(const CSurface& image, int32_t x, int32_t y);
  // The indices of an 8-bit plane into the map at (x, y), cut to the map;
  // false for x > 640 or y > 480.
  bool CopyChoiceLayoutPlane(const PixelPlane& plane, int32_t x, int32_t y);
  // The map byte at (x, y), -1 outside the map or without one.
  int32_t ChoiceLayoutAt(int32_t x, int32_t y) const;
  bool HasChoiceLayout() const { return m_choiceLayout != nullptr; }

  // The window's handlers. A pointer move: the wait's highlight follows and
  // the selection becomes the area under the pointer when it moved.
  void OnPointerMove(int32_t x, int32_t y);
  // A left release (a key acting as the button gives key_click): ends a
  // running wait; true when it did.
  bool OnLeftRelease(int32_t x, int32_t y, bool key_click);
  // A right release ends a wait that accepts the right button.
  bool OnRightRelease(int32_t x, int32_t y);
  // An arrow key (37-40) moves the selection.
  void OnArrowKey(uint32_t vk);
  // Ends any running wait as if nothing was hit (going to the title, loading).
  void CancelWait() { m_areaWaitMode = 0; }

  int32_t NavigateByLinks(int32_t c, uint32_t vk) const;
  int32_t NavigateGeometric(int32_t c, uint32_t vk) const;

  std::array<ClickArea, kAreas> m_clickAreas{};
  uint8_t m_areaWaitMode = 0;  // 0 none, 1 a click wait, 2 one that also takes the right button
  uint8_t m_areaCount = 0;
  uint32_t m_areaResultVar = 0;
  uint32_t m_buttonResultVar = 0;
  uint8_t m_keyStartArea = 0;
  int8_t m_selectedArea = -1;
  // Per area: up, down, left, right, the four alternates, valid flag.
  std::array<std::array<int8_t, 9>, kAreas> m_areaLinks{};
  uint8_t m_keyNavStarted = 0;
  std::array<int32_t, 2> m_lastMovePoint{-1, -1};
  std::unique_ptr<uint8_t[]> m_choiceLayout;

 protected:
  // The variation points of the other programs' areas. The poll's area when
  // the pointer is inside (or a selection exists): the selection when it is
  // enabled, else -1.
  virtual int32_t PollArea(plat::Point pointer) const;
  // The poll's button answer (2, -1 or 0) from the input of this moment.
  virtual int32_t PollButton(bool right_button, bool click_mode);
  // The pixels of layer `layer` that op 140 reads, with their depth (8 or
  // 32); false when the layer is absent.
  virtual bool LayerPixels(int32_t layer, PixelPlane& plane, uint8_t& bits) const;
  // The area whose highlight the pointer's move replaces: the lowest one in
  // use with its highlight byte set; -1 when none is.
  virtual int32_t HighlightedArea() const;
  // Whether the arrow keys may land on area i: here any switched-on area,
  // in use or not.
  virtual bool IsNavigable(int32_t i) const { return IsClickAreaActive(i); }
  IClickAreaInput& input() { return input_; }
  CKeyboardState* keyboard() const { return keyboard_; }
  ScriptCore* script() const { return script_; }

 private:
  int32_t Count() const { return m_areaCount < kAreas ? m_areaCount : kAreas; }
  bool IsOn(const ClickArea& a) const;
  uint8_t* LayoutMap();
  void SetVariable(uint32_t n, int32_t v);
  void MoveSelection(int32_t to);

  IClickAreaInput& input_;
  ScriptCore* script_ = nullptr;
  CLayerManager* layers_ = nullptr;
  IImageArchive* images_ = nullptr;
  CCursorSet* cursors_ = nullptr;
  CKeyboardState* keyboard_ = nullptr;
};

}  // namespace engine
