// The ".GAD" sprite animations of SORBE's layer manager (VANTIS takes them
// as they are). A ".GAD" entry of the image archive set holds up to 16
// animation definitions and one format-1 sheet with all their frames:
//
//   0   "GAD "            magic
//   4   u32               not used
//   8   u16 N             definition records (at most 16), back to back:
//       u8 spare, u8 overlay (non-zero: 1), u8 C frames (1-32), u8 not used,
//       u16 x, u16 y, u16 width, u16 height (the destination rectangle),
//       C x {u16 source x, u16 source y, u16 ms, u8 random (non-zero: 1),
//            u8 not used}
//   ... the sheet picture ("256G" or "FULL") to the entry's end
//
// Loading makes the sheet a layer's surface (the layer manager keeps it) and
// opens the definitions; while they are open they can be assigned to the
// 16 running slots, which play only once the definitions are closed. A
// playing slot shows its current frame on the visible layer, at its fixed
// destination, and steps on the 17 ms frame clock; each frame shown goes
// into the slot's script variable.
//
// All little-endian. All numbers from the file are checked against these
// records: a file with more than 16 definitions, a definition with no
// frames or more than 32, or a record cut short by the entry's end is
// refused whole with "%s の読み込みに失敗しました。".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace engine {
class CLayerManager;
class RuntimeRandom;
}  // namespace engine

namespace sorbe {

// What the set reaches besides the layer manager.
class ISpriteAnimHost {
 public:
  virtual ~ISpriteAnimHost() = default;
  // The script's variable `index` becomes `value`.
  virtual void SetVariable(int32_t index, int32_t value) = 0;
  // Each visible popup repainted (text popups 0 to 4, then the item popup),
  // so that windows over the picture stay on top of a new frame.
  virtual void RepaintPopups() = 0;
};

class CSpriteAnimSet;

struct SpriteFrame {
  uint16_t x = 0;  // top left in the sheet
  uint16_t y = 0;
  uint16_t time = 0;  // ms
  uint8_t random = 0;  // 1: shown 1 to `time` ms, drawn anew each time
};

// One record for the running slots and the loaded definitions.
class CSpriteAnimSlot {
 public:
  static constexpr int32_t kMaxFrames = 32;
  // Milliseconds a frame-clock period adds to the accumulator.
  static constexpr uint32_t kPeriodMs = 17;

  // Every field 0, the saved background deleted.
  void Reset();
  // The current frame's time; a random frame's is rand() % time + 1 (a
  // stored time of 0 counts as 1).
  void ChooseFrameTime(engine::RuntimeRandom& random);
  // The current frame onto the visible layer (see the .cpp), then the popups
  // repainted. Nothing without the sheet layer's surface.
  void Draw(CSpriteAnimSet& set);
  // Overlay slots: the destination rectangle of the visible layer into the
  // saved background (made when missing); false when it cannot be made.
  bool SaveBackground(CSpriteAnimSet& set);
  void PublishFrame(CSpriteAnimSet& set);
  // `frames` periods of the frame clock; at most one frame further.
  void Advance(CSpriteAnimSet& set, uint32_t frames);

  uint8_t m_inUse = 0;
  uint8_t m_playing = 0;
  uint8_t m_loop = 0;
  uint8_t m_startFrame = 0;
  uint8_t m_currentFrame = 0;
  uint8_t m_spare = 0;
  uint8_t m_overlay = 0;
  uint8_t m_frameCount = 0;
  uint16_t m_variable = 0;
  uint16_t m_elapsed = 0;  // ms since the current frame was shown, wrapping at 65536
  uint16_t m_frameTime = 0;
  uint16_t m_x = 0;
  uint16_t m_y = 0;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
  std::array<SpriteFrame, kMaxFrames> m_frames{};
  uint8_t m_layer = 0;
  std::unique_ptr<engine::CSurface> m_background;
};

class CSpriteAnimSet {
 public:
  static constexpr int32_t kSlots = 16;

  // All 32 records reset, definitions closed.
  explicit CSpriteAnimSet(engine::CLayerManager& layers);
  virtual ~CSpriteAnimSet();
  CSpriteAnimSet(const CSpriteAnimSet&) = delete;
  CSpriteAnimSet& operator=(const CSpriteAnimSet&) = delete;

  // The variables and popups (null: frames go nowhere, no popup is repainted).
  void SetHost(ISpriteAnimHost* host) { host_ = host; }

  // The ".GAD" entry for `name` into loaded definitions on `layer`: the
  // decoded sheet, or null (see the .cpp for each refusal).
  std::unique_ptr<engine::CSurface> Load(int32_t layer, std::string_view name);
  bool Assign(int32_t slot, int32_t definition, int32_t start_frame, int32_t variable);
  void CloseDefinitions();
  void Play(int32_t first, int32_t last);
  void Resume(int32_t first, int32_t last);
  void Stop(int32_t keep, int32_t first, int32_t last);
  void SetLoop(int32_t slot, int32_t flag);
  void Move(int32_t slot, int32_t x, int32_t y);
  bool IsLayerUsed(int32_t layer) const;
  // Every running slot naming the layer reset, in use or not.
  void ResetLayerSlots(int32_t layer);
  bool IsAnyPlaying() const;
  // Every playing slot advanced by `frames` periods, slot 0 first.
  void Tick(uint32_t frames);

  engine::CLayerManager& layers() { return layers_; }
  ISpriteAnimHost* host() { return host_; }

  uint8_t m_definitionsOpen = 0;
  std::array<CSpriteAnimSlot, kSlots> m_slots;
  std::array<CSpriteAnimSlot, kSlots> m_definitions;

 private:
  // Slots first..last, both 0..15 and first <= last, with definitions closed.
  bool SlotRange(int32_t first, int32_t last) const;
  void ResetDefinitions();
  // The records of `entry` into the definitions; false when the records
  // break the format's limits or the entry ends inside them. `sheet_at` is
  // where the sheet picture starts.
  bool ReadDefinitions(std::span<const uint8_t> entry, int32_t layer, size_t& sheet_at);

  engine::CLayerManager& layers_;
  ISpriteAnimHost* host_ = nullptr;
};

// `name` with its extension (from the last '.' of its last part) replaced
// by ".GAD"; a name without one gets it.
std::string GadEntryName(std::string_view name);

}  // namespace sorbe
