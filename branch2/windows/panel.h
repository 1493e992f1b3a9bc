// The second branch's panel: the root of MASTOV's system screens and of its
// message-window chain. Over the shared input component (items, hit plane
// and rectangles, focus, held bytes, dirty rectangle, string slots and the
// default mouse and key handlers) it adds 32 slots of CAlphaSurface
// surfaces, a per-frame state machine with opening, running, animating and
// finishing states, button records composed once into a work surface, and
// 32 moving sprites on the canvas (slot 0 while a screen is open).
//
// Coordinates are main-window client coordinates of the 640x480 screen.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "branch2/media/alpha_surface.h"
#include "branch2/windows/panel_surfaces.h"
#include "engine/window_services.h"
#include "platform/types.h"
#include "windows/panel.h"
#include "windows/panel_input.h"

namespace branch2 {

using engine::CPanelButtonRecord;
using engine::CPanelPart;
using engine::kNoItem;

constexpr int32_t kPanelSprites = 32;
constexpr int32_t kScreenSoundChannel = 35;  // 35 + index 0-5

// What a surface slot holds.
enum PanelSlotKind : int32_t {
  kSlotOwned = -1,         // an image or empty surface the slot owns
  kSlotCanvas = 0,         // the screen manager's captured screen
  kSlotThumbnails = 1,     // the screen manager's thumbnail strip
  kSlotCapture = 2,        // a fresh capture of the game screen (owned)
  kSlotMessageWindow = 3,  // the layer manager's message-window surface
  kSlotLayer0 = 4,         // 4-11: layers 0-7
  kSlotExternal = 13,      // bound from outside (not owned)
};

// A picture moving across the canvas.
struct CPanelSprite {
  int32_t src_slot = 0;
  plat::Rect src;
  int32_t width = 0;
  int32_t height = 0;
  int32_t dist_x = 0;
  int32_t dist_y = 0;
  plat::Point start;
  plat::Point end;
  plat::Point current;
  uint32_t duration = 0;
  uint32_t start_time = 0;
  std::unique_ptr<CAlphaSurface> background;  // what lay under the whole path
  plat::Point background_at;
  uint8_t active = 0;
};

// Each state with its own backdrop slot, image slot and part (three numbers
// per state, four states); a part of -1 leaves that state invalid.
void SetButtonStateParts4(CPanelButtonRecord* record, const std::array<int32_t, 12>& states);

class CPanel : private engine::IPanelInputOwner, public engine::CPanelInput {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 2, kRunning = 3, kAnimating = 4, kFinishing = 5 };

  // `surfaces` may be null (no shared surface binds) and may be set later.
  explicit CPanel(IPanelSurfaces* surfaces = nullptr);
  virtual ~CPanel();
  CPanel(const CPanel&) = delete;
  CPanel& operator=(const CPanel&) = delete;
  void SetSurfaces(IPanelSurfaces* surfaces) { surfaces_ = surfaces; }

  // --- The virtual operations, in the class's order ----------------------------
  virtual void ReleaseSurfaces();
  virtual bool OpenWith(int32_t argument) { return Open(); }
  virtual bool Open();
  // One frame: `time` the frame time (ms), `point` the cursor. False once the
  // panel is in no state of its own; the screen manager then pops it.
  virtual bool Frame(uint32_t time, const plat::Point* point);
  virtual bool Commit() { return true; }
  virtual bool OnOpening();
  virtual void OnRunning() {}
  virtual void OnAnimating() {}
  virtual void OnFinish();
  virtual bool Invalidate();
  virtual void SetCursorPoint(const plat::Point* point);
  virtual int32_t HitTest(const plat::Point* point);
  virtual void MoveFocus(uint32_t key);
  virtual int32_t FilterItem(int32_t item) { return item; }
  virtual void OnLButtonDown(uint32_t flags, const plat::Point* point);
  virtual void OnLButtonUp(uint32_t flags, const plat::Point* point);
  virtual void OnRButtonDown(uint32_t flags, const plat::Point* point);
  virtual void OnRButtonUp(uint32_t flags, const plat::Point* point) {}
  virtual void OnMButtonDown(uint32_t flags, const plat::Point* point) {}
  virtual void OnMButtonUp(uint32_t flags, const plat::Point* point) {}
  virtual void OnMouseMove(uint32_t flags, const plat::Point* point);
  virtual void OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) {}
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnEscapeKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnLeftKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnRightKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnEnterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnEnterKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnPageUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnPageUpKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnPageDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnPageDownKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnF4KeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnTabKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnCtrlKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnHomeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnEndKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnUpKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnDownKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnLeftKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnRightKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnTabKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnCtrlKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnHomeKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnEndKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnClick(int32_t item) {}
  // `sound`: 1 when the state change is the player's own (a sound may go
  // with it), 0 when a state is only restored.
  virtual void DrawNormal(int32_t item, int32_t sound) {}
  virtual void DrawHighlighted(int32_t item, int32_t sound) {}
  virtual void DrawPressed(int32_t item, int32_t sound) {}
  virtual void Spare() {}

  // --- Surface slots (slots outside 0-31 and unbound slots are refused) -----------
  // Kinds 0-11: a shared surface (kind 2 a new owned capture); false when
  // it does not exist.
  bool BindSurface(int32_t slot, int32_t kind);
  bool BindExternalSurface(int32_t slot, CAlphaSurface* surface);
  // On failure "%s の読み込みに失敗しました。" with the name in the main
  // window's message box.
  bool LoadSurfaceImage(int32_t slot, std::string_view name);
  // An owned surface with an alpha plane, colour and alpha 0.
  bool CreateSurface(int32_t slot, int32_t width, int32_t height);
  CAlphaSurface* SlotSurface(int32_t slot) const;
  int32_t SlotKind(int32_t slot) const;

  // --- Drawing (every copy clipped to both surfaces) ---------------------------------
  // Mode 0 copies the colour (and the alpha where both have a plane), mode 1
  // blends through the source's alpha. Destinations of kinds 0 and 3 mark
  // the rectangle dirty. A width or height below 1 does nothing.
  bool CopySurfaceRect(int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                       int32_t dest_slot, int32_t dest_x, int32_t dest_y);
  bool DrawPart(int32_t dest_slot, const CPanelPart* part);
  bool DrawPartAt(const CPanelPart* part, int32_t dest_slot, int32_t x, int32_t y);
  bool DrawImagePart(int32_t dest_slot, int32_t mode, int32_t src_slot, int32_t n);
  // Part n (0-511) of the image table of slot 1-31, as a copy of mode 0.
  bool GetImagePart(CPanelPart* out, int32_t src_slot, int32_t n) const;
  // `flags` bit 0: smoothed; `colour` a colour reference (0x00BBGGRR);
  // `extra` non-zero: bold. The drawn bounds widen the dirty rectangle.
  bool DrawTextInSlot(int32_t slot, int32_t x, int32_t y, const char* text, uint32_t flags, int32_t size,
                      uint32_t colour, int32_t extra);
  // A rectangle of a slot shown on the screen over duration x (100 - effect
  // speed) / 100 ms: the surfaces' part fade onto slot 0 (a skip ends it
  // unless `no_skip`), or at once into slot 0 (and invalidated) when that is
  // 0 or there is no such fade. The effect speed is the save header's read
  // through the surfaces, else the game link's, else 0.
  // The effect-speed setting (0-100) FadeBlit scales by.
  int32_t EffectSpeed() const;
  bool FadeBlit(int32_t src_slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dest_x, int32_t dest_y,
                uint32_t duration, int32_t extra);
  // The source rectangle scaled by the halftone stretch onto the
  // destination rectangle, written only inside it.
  bool StretchRect(int32_t src_slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dest_slot,
                   int32_t dest_x, int32_t dest_y, int32_t dest_width, int32_t dest_height);

  // --- Hit plane and buttons ------------------------------------------------------------
  // The plane from an 8-bit image (at most 640 x 480 of it, the rest item 0).
  bool LoadHitMask(std::string_view name);
  bool ClearHitMask() { return ClearHitPlane(); }
  // The states of `button` laid left to right in the work slot at the next
  // free row; each valid state's part then points at its place there.
  bool ComposeButton(int32_t work_slot, CPanelButtonRecord* button);

  // --- Sprites ------------------------------------------------------------------------
  // The rectangle of a slot moves on the canvas from `from` to `to` over
  // `duration` ms, starting `delay` ms after this frame. False when all 32
  // records are in use, without a canvas, or when the saved background
  // cannot be made.
  bool StartSpriteMove(int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width, int32_t height, int32_t from_x,
                       int32_t from_y, int32_t to_x, int32_t to_y, uint32_t duration, uint32_t delay);
  void UpdateSprites();
  // Every sprite drawn at its end point and freed.
  void FinishSprites();
  void FreeSprite(int32_t index);

  // --- Sounds on the screen channels (35 + index 0-5) ------------------------------------
  // Loads the file only when the name differs from the last one loaded
  // there; the same name again only sets the volume and plays (false).
  bool PlayScreenSound(int32_t index, std::string_view name, bool skip_if_busy, int32_t volume);

  // --- Fields ---------------------------------------------------------------------------------
  uint8_t m_open = 0;
  int32_t m_state = kClosed;
  int32_t m_mode = 0;
  uint32_t m_frameTime = 0;
  uint8_t m_allowUpdate = 1;
  uint8_t m_allowUpdate2 = 1;
  int32_t m_savedCursor = 0;
  uint8_t m_savedInputActive = 0;
  int32_t m_messageWindowState = 0;
  std::array<int32_t, 4> m_stateBanks{};
  std::array<CPanelSprite, kPanelSprites> m_sprites;
  uint8_t m_spritesMoving = 0;
  int32_t m_composeX = 0;  // the widest row composed
  int32_t m_composeY = 0;  // the next free row
  std::array<std::string, 6> m_soundNames;

 protected:
  // Open, in state 3 or 4.
  bool TakesInput() const { return m_open && m_state >= kRunning && m_state != kFinishing; }
  IPanelSurfaces* Surfaces() const { return surfaces_; }
  // A destination the player sees: the canvas or the message-window surface.
  bool IsScreenSlot(int32_t slot) const;

 private:
  struct Slot {
    int32_t kind = kSlotOwned;
    std::unique_ptr<CAlphaSurface> owned;  // kinds -1 and 2
    CAlphaSurface* external = nullptr;     // kind 13
  };
  Slot* SlotAt(int32_t slot);
  static void DropSlot(Slot& s);
  // Draws onto the canvas, widening the dirty rectangle.
  void DrawOnCanvas(CAlphaSurface& canvas, plat::Point at, const CAlphaSurface& source, const plat::Rect& area,
                    bool blend);

  bool InputAccepted() override { return TakesInput(); }
  int32_t InputHitTest(const plat::Point* point) override { return HitTest(point); }
  int32_t InputFilter(int32_t item) override { return FilterItem(item); }
  void InputMoveFocus(uint32_t key) override { MoveFocus(key); }
  void InputDrawNormal(int32_t item, int32_t flag) override { DrawNormal(item, flag); }
  void InputDrawHighlighted(int32_t item, int32_t flag) override { DrawHighlighted(item, flag); }
  void InputDrawPressed(int32_t item, int32_t flag) override { DrawPressed(item, flag); }
  void InputClick(int32_t item) override { OnClick(item); }
  bool InputInvalidate() override { return Invalidate(); }
  void InputKey(engine::PanelKey key, bool down, uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void InputRepaint(const plat::Rect& area) override;

  IPanelSurfaces* surfaces_;
  std::array<Slot, engine::kPanelSlots> m_slots;
};

// --- Free functions of the screens --------------------------------------------------------
// `volume` -1 takes the setting's volume. With `skip_if_busy` a channel
// still playing is left alone (true). False without a sound manager; a file
// that cannot be loaded shows the effect (or test) failure message.
bool PlaySystemSound(std::string_view name, bool skip_if_busy, int32_t volume);  // channel 35
bool PlayEffectTest(std::string_view name, bool skip_if_busy, int32_t volume);   // channel 39
bool PlayVoiceTest(std::string_view name, bool skip_if_busy, int32_t volume);    // channel 40
// One of the numbered voice-test files base + k (k from the clock), else
// the base name; false without a message when neither is there.
bool PlayRandomVoiceTest(std::string_view base, bool skip_if_busy, int32_t volume);
void StopScreenChannel(int32_t index);
void MuteEffects(bool on);
// The sound manager's music mute and the mixer's CD mute.
void MuteMusic(bool on);
void MuteVoices(bool on);
using engine::SetBgmVolume;
using engine::SetEffectVolume;
using engine::SetGameInputActive;
using engine::SetVoiceVolume;
// The save-slot readers are the shared ones (slot -1: now, or the current
// game's information block; false for an empty slot).
using engine::ReadSaveSlotText;
using engine::ReadSaveSlotTime;
using engine::ReadSaveSlotTitle;

}  // namespace branch2
