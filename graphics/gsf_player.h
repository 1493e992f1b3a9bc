// The full-screen frame-animation player ("GSF" files, named with ".Gan").
//
// A file holds 640x480 frames as 24-bit run lengths (full frames and delta
// frames drawn over the frame two presents earlier) and a small command list
// that shows frames, holds them on a 24-per-second clock, jumps, branches on
// a number the script gives and starts sound effects. The layer manager
// holds the player; while an animation plays, the screen shows its frame.
//
// File layout (little-endian, offsets from the start of the file, which is
// read whole):
//   0     16 bytes not read
//   16    command records, record k at 16 + 8k: operation u32, argument u32;
//         records lie below 8192 (at most 1022)
//   8192  frame table, entry n at 8192 + 16n for n >= 1: +4 decoder flag
//         (0 full frame, else delta), +8 offset of the frame's data
//
// Anything outside that form (records at or past 8192, frames whose table
// entry or data lie outside the file, streams that end early or would write
// past 640x480 pixels) is refused: a file whose first two frames cannot be
// decoded does not load, and a later frame that cannot be decoded, a command
// past the record area or a command loop that never presents ends the
// animation where it stands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "graphics/frame_player.h"
#include "graphics/surface.h"

namespace plat {
class Clock;
}

namespace engine {

class EngineContext;
class IDataSet;

// What the player asks of the layer manager it plays in: the image set its
// files come from, the end picture, and repaints. Each program's layer
// manager implements it.
class IFramePlayerHost {
 public:
  virtual ~IFramePlayerHost() = default;
  // The set its files come from, the program's image set "GGD" (null:
  // nothing loads).
  virtual IDataSet* FrameImages() = 0;
  // The frame copied onto the visible layer at (0, 0) over the whole layer,
  // the rectangle copied repainted (nothing without a visible layer).
  virtual void ShowFrameOnLayer(const CSurface& frame) = 0;
  // Repaints a screen rectangle.
  virtual void RepaintFrame(const plat::Rect& screen_rect) = 0;
};

// Where the animation's sound commands go: the script's channel records and
// the sound manager (the sound played is whatever the script loaded on the
// channel before).
class IGsfSoundCues {
 public:
  virtual ~IGsfSoundCues() = default;
  virtual void SetChannelState(int32_t channel, uint8_t state) = 0;
  virtual void SetWaitedSeChannel(int32_t channel) = 0;
  // False when there is no sound manager.
  virtual bool HasSoundManager() = 0;
  virtual void SetChannelVolume(int32_t channel, uint8_t volume) = 0;
  virtual void Play(int32_t channel, bool looping) = 0;
};

constexpr int32_t kGsfWidth = 640;
constexpr int32_t kGsfHeight = 480;
constexpr uint32_t kGsfRecordBase = 16;
constexpr uint32_t kGsfFrameTable = 8192;
constexpr uint32_t kGsfMaxRecords = (kGsfFrameTable - kGsfRecordBase) / 8;  // 1022

// A bounded reader of the variable-length counts and 3-byte pixels.
struct GsfReader {
  std::span<const uint8_t> data;
  size_t pos = 0;
  bool ok = true;

  uint8_t Byte();
  uint32_t U32();
  // One byte c; c >= 0x80: ((c & 0x7F) << 8) | next byte; that >= 0x7FFF:
  // the next 32-bit value.
  uint32_t Count();
  // Blue, green, red as 0x00RRGGBB.
  uint32_t Pixel();
};

// The pixel stream's state, carried from one copy count to the next in a
// delta frame.
struct GsfPixelRun {
  bool has_previous = false;
  uint32_t previous = 0;
  uint64_t outstanding = 0;  // copies of `previous` still to write
};

// Decodes `width` x `height` pixels into `pixels` (4 bytes each: blue,
// green, red, 0; rows of `stride` bytes). False when the data ends early.
bool DecodeGsfFrame(uint8_t* pixels, ptrdiff_t stride, std::span<const uint8_t> data, int32_t width,
                    int32_t height);
// A delta frame: `data` starts with the 32-bit offset (from `data`) of its
// pixel stream, then the run stream of alternating copy and skip counts;
// skipped pixels keep what the buffer held.
bool DecodeGsfFrameDelta(uint8_t* pixels, ptrdiff_t stride, std::span<const uint8_t> data, int32_t width,
                         int32_t height);

class CGsfPlayer : public IFramePlayer {
 public:
  // `clock` null: the platform's.
  CGsfPlayer(EngineContext& ctx, IFramePlayerHost& layers, IGsfSoundCues* cues = nullptr, plat::Clock* clock = nullptr);
  ~CGsfPlayer() override;
  CGsfPlayer(const CGsfPlayer&) = delete;
  CGsfPlayer& operator=(const CGsfPlayer&) = delete;

  void SetSoundCues(IGsfSoundCues* cues) { cues_ = cues; }

  // IFramePlayer
  bool IsPlaying() const override { return m_loaded && m_playing; }
  bool IsLoaded() const override { return m_loaded != 0; }
  CSurface* ShownFrame() const override;
  int32_t ShownFrameNumber() const override;
  bool Step(uint32_t now) override;
  bool Load(std::string_view name) override;
  void Play(int32_t parameter) override;
  void Finish() override;
  void Close() override { Reset(); }
  void Stop() override;

  void Reset();
  // The entry `name` of the graphics archive set, whole; false (silently)
  // when it cannot be read or its first two frames cannot be decoded.
  bool Open(std::string_view name);
  // Opens an animation from bytes already in memory (tests, the fuzz target).
  bool OpenBytes(std::vector<uint8_t> bytes);
  // Decodes frame n into the back buffer unless it holds it already; false
  // when the frame cannot be decoded.
  bool ShowFrame(int32_t n);
  bool Flip();
  // The present record's step: the back buffer's frame becomes the shown
  // one (here Flip; a program's player may draw it elsewhere first). False
  // when the back buffer holds no decoded frame yet.
  virtual bool PresentStep() { return Flip(); }
  // The frame's data to the end of the file (empty when outside the file).
  std::span<const uint8_t> FrameData(int32_t n) const;

  struct Buffer {
    uint8_t ready = 0;
    int32_t frame = 0;
    std::unique_ptr<CSurface> surface;
  };

  // Fields, in the order the engine knows them.
  Buffer m_buffers[2];
  std::vector<uint8_t> m_file;
  uint8_t m_loaded = 0;
  uint8_t m_paused = 0;
  uint8_t m_playing = 0;
  uint32_t m_commandIndex = 0;
  int32_t m_backIndex = 0;
  int32_t m_parameter = 0;
  uint32_t m_lastPresent = 0;
  uint32_t m_wait = 0;
  uint32_t m_decodeTime = 0;
  Buffer* m_pending = nullptr;
  int32_t m_shownIndex = 0;

  // Records one Step may execute before the animation counts as a loop
  // without a present and is ended.
  static constexpr int32_t kMaxRecordsPerStep = 4096;

 private:
  bool DecodeFrame();
  // The animation stops where it stands and cannot be played again until it
  // is reloaded (what an end command with argument 0 does).
  void EndHere();
  void PlayCue(uint32_t argument);
  plat::Clock& clock() const;

  EngineContext& ctx_;
  IFramePlayerHost& layers_;
  IGsfSoundCues* cues_;
  plat::Clock* clock_;
};

}  // namespace engine
