// The root of everything the engine draws itself and that takes mouse and
// keyboard input as a unit: the system screens and the message-window chain.
// A panel draws through 32 surface slots, hit-tests numbered items (255 is no
// item) through a 640x480 byte mask or 64 rectangles, highlights, presses and
// activates them, keeps a dirty rectangle that it repaints on the main
// window, and runs a small state machine stepped once per frame. Deriving
// panels supply the item drawing and actions through the virtual operations;
// this class supplies the mouse and keyboard behaviour they share.
//
// Coordinates are main-window client coordinates of the 640x480 screen.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/idle_services.h"
#include "engine/window_services.h"
#include "graphics/surface.h"
#include "platform/types.h"
#include "windows/panel_input.h"

namespace engine {

constexpr int32_t kPanelMotions = 32;

// What a surface slot refers to.
enum PanelSurfaceKind : int32_t {
  kSlotImage = -1,          // loaded by LoadSurfaceImage or made by CreateSlotSurface (owned)
  kSlotBackBuffer = 0,      // the screen manager's copy of the screen
  kSlotThumbnails = 1,      // the screen manager's thumbnail strip
  kSlotCapture = 2,         // a new capture of the screen (owned)
  kSlotMessageWindow0 = 3,  // message window 0's frame image
  kSlotLayer0 = 4,          // 4..11: layers 0..7
  kSlotExternal = 13,       // bound with BindExternalSurface
};

// One drawing instruction: mode (0 copy, 1 transparent), destination,
// source rectangle and source slot.
struct CPanelPart {
  int32_t mode = 0;
  int32_t dest_x = 0;
  int32_t dest_y = 0;
  int32_t src_x = 0;
  int32_t src_y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t src_slot = 0;
};
void SetPartRecord(CPanelPart* record, int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width,
                   int32_t height, int32_t dest_x, int32_t dest_y);
// Size and destination as pairs; nothing when a pointer is missing.
void SetPartRecordFromPoints(CPanelPart* record, int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y,
                             const plat::Point* size, const plat::Point* dest);

// The images of one button in its four states (normal, highlighted,
// pressed, fourth), as ComposeButtonStates lays them out.
struct CPanelButtonState {
  int32_t base_slot = -1;
  int32_t overlay_slot = -1;
  int32_t part = 0;
  int32_t valid = 0;
};
struct CPanelButtonRecord {
  std::array<CPanelPart, 4> parts{};
  std::array<CPanelButtonState, 4> states{};
};
// A part index of -1 leaves that state's entry as it is.
void SetButtonStateParts(CPanelButtonRecord* record, int32_t base_slot, int32_t overlay_slot, int32_t part0,
                         int32_t part1, int32_t part2, int32_t part3);

// A picture moving across the grabbed screen copy.
struct CPanelMotion {
  int32_t src_slot = 0;
  plat::Rect src;
  int32_t width = 0;
  int32_t height = 0;
  int32_t dist_x = 0;
  int32_t dist_y = 0;
  int32_t start_x = 0;
  int32_t start_y = 0;
  int32_t end_x = 0;
  int32_t end_y = 0;
  int32_t cur_x = 0;
  int32_t cur_y = 0;
  uint32_t duration = 0;
  uint32_t start_time = 0;
  std::unique_ptr<CSurface> background;  // what lay under the whole path
  plat::Point background_at;
  uint8_t running = 0;
};

// The items, hit tests, focus, held bytes, dirty rectangle, string slots
// and default handlers are the shared input component's (its fields keep
// their names here); this class gives it the surfaces, the states and the
// virtual operations.
class CPanel : private IPanelInputOwner, public CPanelInput {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 2, kActive = 3, kResuming = 4, kClosing = 5 };

  CPanel();
  virtual ~CPanel();
  CPanel(const CPanel&) = delete;
  CPanel& operator=(const CPanel&) = delete;

  // --- Virtual operations, in the engine's slot order ----------------------
  virtual void ReleaseSurfaces();
  virtual bool OpenWith(int32_t value) { return Open(); }
  virtual bool Open();
  // One frame: `time` is the game clock, `point` the pointer. False when the
  // panel is closed (its owner then drops it).
  virtual bool OnFrame(uint32_t time, const plat::Point* point);
  // When OnFrame next has something to do with no input meanwhile (`time`
  // the game clock now; see kIdleEveryCall): nothing once closed, every
  // frame while a picture moves or the panel opens, resumes or closes, and
  // while it is active unless the deriving panel knows its active step better.
  virtual uint32_t IdleDue(uint32_t time);
  virtual bool Commit() { return true; }
  virtual void OnStateOpening();
  virtual void OnStateActive() {}
  virtual void OnStateResuming() {}
  virtual void OnStateClosing();
  virtual bool Invalidate();
  virtual void ResetPointer(const plat::Point* point);
  virtual void RefreshPointer();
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
  virtual void OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnEscKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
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
  virtual void OnItemClick(int32_t item) {}
  // `flag` of DrawItemHighlight: 1 when the highlight follows the pointer or
  // a focus move to a new item, 0 when it restores one.
  virtual void DrawItemNormal(int32_t item, int32_t flag) {}
  virtual void DrawItemHighlight(int32_t item, int32_t flag) {}
  virtual void DrawItemPressed(int32_t item, int32_t flag) {}
  virtual void DrawItemSpare(int32_t item, int32_t flag) {}
  virtual void RefreshItems() {}
  virtual void RefreshItemsAndPointer() {}

  // --- Surface slots (an index outside 0..31 fails) ---------------------------
  bool BindSurface(int32_t i, int32_t kind);
  bool BindExternalSurface(int32_t i, CSurface* surface);
  bool LoadSurfaceImage(int32_t i, std::string_view name);
  bool CreateSlotSurface(int32_t i, int32_t width, int32_t height);
  bool LoadHitMask(std::string_view name);
  // The slot's surface now, null when unbound (surfaces of other objects are
  // looked up at each use, so a slot never outlives what it shows).
  CSurface* SlotSurface(int32_t i) const;
  int32_t SlotKind(int32_t i) const;
  bool IsScreenSlot(int32_t i) const;

  // --- Drawing ---------------------------------------------------------------
  bool Blit(int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
            int32_t dest_slot, int32_t dest_x, int32_t dest_y);
  bool DrawPart(int32_t dest_slot, const CPanelPart* part);
  bool DrawPartAt(const CPanelPart* part, int32_t dest_slot, int32_t x, int32_t y);
  bool DrawRegion(int32_t mode, int32_t src_slot, const plat::Point* src, const plat::Point* size, int32_t dest_slot,
                  int32_t x, int32_t y);
  bool GetImagePart(CPanelPart* out, int32_t slot, int32_t n) const;
  bool GetImagePartWithMode(CPanelPart* out, int32_t slot, int32_t n, int32_t mode) const;
  int32_t GetImagePartCount(int32_t slot) const;
  bool DrawImagePart(int32_t dest_slot, int32_t mode, int32_t src_slot, int32_t n);
  bool ScalePart(int32_t src_slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dest_slot, int32_t dx,
                 int32_t dy, int32_t dw, int32_t dh);
  // Texts widen the dirty rectangle but do not mark it dirty.
  bool DrawTextPlain(int32_t slot, int32_t x, int32_t y, const char* text, bool antialias, int32_t height);
  // `rgb`: red in bits 16..23, green 8..15, blue 0..7.
  bool DrawTextInSlot(int32_t slot, int32_t x, int32_t y, const char* text, bool antialias, int32_t height,
                      uint32_t rgb, bool bold);
  int32_t MeasureText(int32_t slot, const char* text, int32_t height, int32_t spacing, bool bold) const;
  bool DrawLogLine(int32_t page, int32_t x, int32_t y, int32_t slot, int32_t size, uint32_t color,
                   uint32_t shadow_color, int32_t bold, int32_t spacing);
  bool FadeBlit(int32_t src_slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                uint32_t duration, int32_t effect);
  bool ComposeButtonStates(int32_t work_slot, CPanelButtonRecord* record);
  // Draws onto the grabbed screen copy; mode 0 copies, 1 draws transparently.
  bool DrawSurfaceAt(const plat::Point* point, const CSurface* surface, const plat::Rect* rect, int32_t mode,
                     bool invalidate);

  // --- Motions ------------------------------------------------------------------
  // Starts motion i (0..31): the source rectangle of a slot moves from
  // `from` to `to` over `duration` ms from `start_time` (game clock) on the
  // grabbed screen copy, whose picture under the path is kept and put back.
  bool StartMotion(int32_t i, int32_t src_slot, const plat::Rect& src, plat::Point from, plat::Point to,
                   uint32_t duration, uint32_t start_time);
  void StopMotion(int32_t i);

  // --- Sounds on the system channels (35 + i, i 0..5) with a name cache ----------
  bool PlayPanelSound(int32_t i, std::string_view name, bool respect_mute, int32_t volume);

  // --- Fields ---------------------------------------------------------------------
  uint8_t m_open = 0;
  int32_t m_state = kClosed;
  int32_t m_variant = 0;
  uint32_t m_frameTime = 0;
  uint8_t m_inTransition = 1;
  int32_t m_savedCursor = 0;
  uint8_t m_savedInputActive = 0;
  std::array<int32_t, 4> m_statePartBase{};
  std::array<CPanelMotion, kPanelMotions> m_motions;
  uint8_t m_motionsRunning = 0;
  int32_t m_composedWidth = 0;
  int32_t m_nextFreeRow = 0;
  std::array<std::string, 6> m_soundNames;

 protected:
  // The input guard: open and active or resuming.
  bool AcceptsInput() const { return m_open && (m_state == kActive || m_state == kResuming); }
  void StepMotions();
  // The slot lets go of its surface (deleting it when the panel owns it).
  void UnbindSlot(int32_t i);
  // Repaints `area` of the screen on the main window at once.
  static void RepaintOnHost(const plat::Rect& area);
 private:
  // The input component's calls, to the virtual operations.
  bool InputAccepted() override { return AcceptsInput(); }
  int32_t InputHitTest(const plat::Point* point) override { return HitTest(point); }
  int32_t InputFilter(int32_t item) override { return FilterItem(item); }
  void InputMoveFocus(uint32_t key) override { MoveFocus(key); }
  void InputDrawNormal(int32_t item, int32_t flag) override { DrawItemNormal(item, flag); }
  void InputDrawHighlighted(int32_t item, int32_t flag) override { DrawItemHighlight(item, flag); }
  void InputDrawPressed(int32_t item, int32_t flag) override { DrawItemPressed(item, flag); }
  void InputClick(int32_t item) override { OnItemClick(item); }
  bool InputInvalidate() override { return Invalidate(); }
  void InputKey(PanelKey key, bool down, uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void InputRepaint(const plat::Rect& area) override { RepaintOnHost(area); }

  struct Slot {
    int32_t kind = kSlotImage;
    std::unique_ptr<CSurface> owned;  // kinds -1 and 2
    CSurface* external = nullptr;     // kind 13
  };
  Slot* SlotAt(int32_t i);
  void DropSlot(Slot& s);

  std::array<Slot, kPanelSlots> m_slots;
};

// --- Free helpers of the panels --------------------------------------------------
// Effect and voice playback on the system channels. `volume` -1 takes the
// setting's volume. False without a sound manager, a name or the file; true
// (nothing played) while sound effects are muted and `respect_mute` is set.
bool PlayEffectSound(std::string_view name, bool respect_mute, int32_t volume);  // channel 35
bool PlayVoiceFile(std::string_view name, bool respect_mute, int32_t volume);    // channel 40
bool PlayEffectTestSound(std::string_view name, bool respect_mute, int32_t volume);  // channel 39
// A numbered voice file prefix + n (n from 1 to the program's voice-test
// count, starting from the clock), else the prefix alone, on channel 40.
bool PlayVoiceTestSound(std::string_view prefix, bool respect_mute, int32_t volume);
// Releases channel 35 + i; true also without a sound manager.
bool StopPanelSound(int32_t i);
bool SetEffectVolume(uint8_t v);  // channels 0..31 and 39
bool SetBgmVolume(uint8_t v);     // the music mixer line and channel 33
bool SetVoiceVolume(uint8_t v);   // channels 32 and 40
// The display capabilities let the player switch between window and full
// screen from the current mode (capability bit 0: full screen, bit 1: window).
bool CanSwitchDisplayMode();
// A save slot's time, or the second text field of its information block;
// slot -1: now, and the script's current information. False for an unused slot.
bool ReadSaveSlotTime(int32_t slot, SystemTime& out);
bool ReadSaveSlotText(int32_t slot, std::string& out);
// The first text field of the block likewise.
bool ReadSaveSlotTitle(int32_t slot, std::string& out);
void SetGameInputActive(bool flag);
void SetDefaultCursor(int32_t n);

}  // namespace engine
