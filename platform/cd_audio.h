// The compact-disc audio drive of our platform: the disc is a folder of the
// game folder holding one file per track (the folder and the name pattern
// are the program's settings), each decoded as it plays into one source of
// the sound output. The drive offers typed operations: open (with whether a
// disc is there), a track's length, play from one position to another with a
// completion notice posted to the main window, pause, stop, the position.
// Positions count 75 frames a second, as a disc's do; a track's length is its
// decoded duration. What it plays is scaled by the mixer's CD line.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace plat {

class MessageQueue;
class Platform;

// Frames of a disc position in a second.
constexpr uint32_t kCdFramesPerSecond = 75;

// The codes of a play's notice (in the message's wparam; the device's id in
// lparam): the end was reached, another play took its place, it was stopped.
constexpr uint32_t kCdNotifySuccessful = 1;
constexpr uint32_t kCdNotifySuperseded = 2;
constexpr uint32_t kCdNotifyAborted = 4;

// A device id that no other device of the process was given (never 0): the
// drive's and the sequencer's notices go to one window, which tells them
// apart by it.
uint32_t NewMciDeviceId();

// Minutes, seconds and frames.
struct CdMsf {
  uint32_t minutes = 0;
  uint32_t seconds = 0;
  uint32_t frames = 0;
  uint64_t TotalFrames() const { return (uint64_t{minutes} * 60 + seconds) * kCdFramesPerSecond + frames; }
  static CdMsf FromFrames(uint64_t f);
};

// The formats of a position: milliseconds from the disc's start; minutes,
// seconds and frames from the disc's start packed as m | s << 8 | f << 16;
// track, minutes, seconds and frames within it packed as
// t | m << 8 | s << 16 | f << 24.
enum class CdTimeFormat { kMilliseconds = 0, kMsf = 1, kTmsf = 2 };

// A track file decoded to 16-bit samples.
class CdTrackDecoder {
 public:
  virtual ~CdTrackDecoder() = default;
  virtual uint32_t rate() const = 0;
  virtual uint16_t channels() const = 0;
  // The decoded length in sample frames.
  virtual uint64_t frames() const = 0;
  virtual bool Seek(uint64_t frame) = 0;
  // Up to `frames` frames into `out` (channels() samples each); the frames
  // given, 0 at the end or on an error.
  virtual size_t Read(int16_t* out, size_t frames) = 0;
};
// Opens a track file; null when it cannot be decoded.
using CdTrackOpener = std::function<std::unique_ptr<CdTrackDecoder>(const std::filesystem::path&)>;

// Where the tracks are: `folder` of the game folder (any case), track n the
// file `stem` formatted with n (as "%02d" would) plus one of `extensions`,
// any case, the first that is there.
struct CdTrackFolder {
  std::filesystem::path game_folder;
  std::string folder = "CDDA";
  std::string stem = "TRACK%02d";
  std::vector<std::string> extensions = {".OGG", ".WAV"};
};

class CdAudioDevice final : public AudioSource {
 public:
  // `notify_code` is the private message a play's notice is posted as to
  // `queue`.
  CdAudioDevice(Platform& platform, CdTrackFolder tracks, CdTrackOpener opener, uint32_t notify_code);
  ~CdAudioDevice() override;

  // A new device id (never 0) and whether the folder holds a track; 0 when
  // there is no sound output to play on. The drive index is kept, unused.
  uint32_t Open(int32_t drive, bool* media_present);
  // Stops a play this id started and forgets the id.
  void Close(uint32_t id);
  // The length of `track`; false when it is not on the disc or the id is not open.
  bool TrackLength(uint32_t id, int32_t track, CdMsf* length);
  // Plays `track` from `from` to `to` (positions within it); with `notify`
  // the play's end or replacement is posted. A play in progress is replaced.
  bool Play(uint32_t id, int32_t track, CdMsf from, CdMsf to, bool notify);
  // Pause keeps the position (a later Play goes from wherever it is asked);
  // Stop ends the play, the position kept as well.
  bool Pause(uint32_t id);
  bool Stop(uint32_t id);
  // The position in `format` (see CdTimeFormat); false when the id is not open.
  bool Position(uint32_t id, CdTimeFormat format, uint32_t* packed);
  // The track the position is on (0 before any play).
  bool CurrentTrack(uint32_t id, int32_t* track);
  bool IsPlaying() const;
  // Where the play in progress (or the last one) ends within its track.
  CdMsf PlayEnd() const;
  int32_t drive() const { return drive_; }

  // The sound output's side.
  void MixInto(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) override;
  void Detached(AudioDevice* device) override;

  // The path of track n, null when it is not there.
  std::optional<std::filesystem::path> TrackPath(int32_t track) const;

 private:
  struct Length {
    bool known = false;
    uint64_t frames = 0;  // of the decoder
    uint32_t rate = 0;
  };
  bool IsOpenLocked(uint32_t id) const;
  bool LengthLocked(int32_t track, Length* out);
  void EndPlayLocked();
  // Mixes and returns the notice to post (0 none).
  uint32_t MixLocked(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels);
  uint64_t PositionFramesLocked() const;

  Platform& platform_;
  CdTrackFolder tracks_;
  CdTrackOpener opener_;
  uint32_t notify_code_;
  int32_t drive_ = -1;
  AudioDevice* audio_ = nullptr;

  mutable std::mutex mu_;
  std::vector<uint32_t> open_ids_;
  std::vector<Length> lengths_;  // by track, as they were asked
  // The play: its track's decoder, the position in the decoder's frames
  // (pos_num_ / pos_den_: the fraction of the rate conversion kept exact),
  // where it ends.
  std::unique_ptr<CdTrackDecoder> decoder_;
  int32_t track_ = 0;
  uint64_t pos_num_ = 0;
  uint64_t pos_den_ = 1;
  uint64_t end_ = 0;
  CdMsf end_msf_;  // as it was asked
  bool playing_ = false;
  bool notify_ = false;
  uint32_t owner_ = 0;
  // Decoded frames from frame `buf_start_` on.
  std::vector<int16_t> buf_;
  uint64_t buf_start_ = 0;
};

}  // namespace plat
