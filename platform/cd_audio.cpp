/*
 * Plays one track file at a time as a source of the sound output, resampling it to the output's
 * rate, and posts a notice when a play that asked for one ends. Open hands out ids and attaches
 * the source, Play chooses decoder and range, and from then on the output's MixInto calls pull
 * decoded frames and move the position. Callers and the output share the play state under mu_,
 * which the functions ending in Locked expect to be held. Notices are chosen under that lock but
 * posted after its release.
 */
#include "platform/cd_audio.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace plat {

namespace {

// Tracks a disc may hold.
constexpr int32_t kMaxTrack = 99;
// Frames decoded at a time.
constexpr size_t kDecodeFrames = 4096;

// Multiplying before dividing loses less than one frame: 150 disc frames at 44100 Hz give 150 *
// 44100 / 75 = 88200.
uint64_t ToDecoderFrames(uint64_t cd_frames, uint32_t rate) { return cd_frames * rate / kCdFramesPerSecond; }
uint64_t ToCdFrames(uint64_t frames, uint32_t rate) { return rate ? frames * kCdFramesPerSecond / rate : 0; }

}  // namespace

uint32_t NewMciDeviceId() {
  static std::atomic<uint32_t> next{1};
  // The counter yields 0 once it wraps, and 0 means no device, so the loop below draws again.
  uint32_t id = next.fetch_add(1);
  while (id == 0) id = next.fetch_add(1);
  return id;
}

// 4585 frames are 61 s and 10 frames, so 1:01:10. Minutes stop at 255 because Position packs them
// into one byte.
CdMsf CdMsf::FromFrames(uint64_t f) {
  CdMsf m;
  m.frames = static_cast<uint32_t>(f % kCdFramesPerSecond);
  const uint64_t s = f / kCdFramesPerSecond;
  m.seconds = static_cast<uint32_t>(s % 60);
  m.minutes = static_cast<uint32_t>(std::min<uint64_t>(s / 60, 255));
  return m;
}

CdAudioDevice::CdAudioDevice(Platform& platform, CdTrackFolder tracks, CdTrackOpener opener, uint32_t notify_code)
    : platform_(platform), tracks_(std::move(tracks)), opener_(std::move(opener)), notify_code_(notify_code) {}

CdAudioDevice::~CdAudioDevice() {
  AudioDevice* audio = nullptr;
  {
    std::lock_guard<std::mutex> l(mu_);
    audio = audio_;
    audio_ = nullptr;
  }
  // Called with mu_ released: the output holds its own lock while MixInto waits for mu_, so
  // nesting the two the other way round could deadlock.
  if (audio) audio->RemoveSource(this);
}

// Reads only the settings kept since construction, so it works with or without mu_ held. With the
// default settings track 7 is looked for as CDDA/TRACK07.OGG, then as CDDA/TRACK07.WAV.
std::optional<std::filesystem::path> CdAudioDevice::TrackPath(int32_t track) const {
  if (track < 1 || track > kMaxTrack) return std::nullopt;
  char stem[64];
  std::snprintf(stem, sizeof stem, tracks_.stem.c_str(), track);
  for (const std::string& ext : tracks_.extensions) {
    if (auto p = ResolveInFolder(tracks_.game_folder, tracks_.folder + "/" + stem + ext)) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(*p, ec)) return p;
    }
  }
  return std::nullopt;
}

uint32_t CdAudioDevice::Open(int32_t drive, bool* media_present) {
  if (media_present) *media_present = false;
  AudioDevice* audio = platform_.OpenAudio();
  if (!audio) return 0;
  AudioDevice* old = nullptr;
  bool attach = false;
  {
    std::lock_guard<std::mutex> l(mu_);
    // A further Open on the same output only adds an id; attaching again would register the source
    // twice.
    if (audio_ != audio) {
      old = audio_;
      audio_ = audio;
      attach = true;
    }
  }
  // The output's lock is taken outside ours: the output calls MixInto with it held.
  if (attach) {
    if (old) old->RemoveSource(this);
    audio->AddSource(this);
  }
  bool media = false;
  // One track under any number is enough, and the search runs without mu_ so that file lookups do
  // not hold up the mixing.
  for (int32_t t = 1; t <= kMaxTrack && !media; ++t) media = TrackPath(t).has_value();
  std::lock_guard<std::mutex> l(mu_);
  drive_ = drive;
  const uint32_t id = NewMciDeviceId();
  open_ids_.push_back(id);
  if (media_present) *media_present = media;
  return id;
}

bool CdAudioDevice::IsOpenLocked(uint32_t id) const {
  return id != 0 && std::find(open_ids_.begin(), open_ids_.end(), id) != open_ids_.end();
}

void CdAudioDevice::Close(uint32_t id) {
  uint32_t code = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = std::find(open_ids_.begin(), open_ids_.end(), id);
    if (it == open_ids_.end()) return;
    open_ids_.erase(it);
    // Only the id that started the play ends it by closing; closing another id leaves the sound
    // running.
    if (owner_ == id && playing_) {
      code = notify_ ? kCdNotifyAborted : 0;
      playing_ = false;
      notify_ = false;
    }
    if (owner_ == id) owner_ = 0;
  }
  if (code) platform_.queue().Post(Message{MsgKind::kPrivate, notify_code_, 0, 0, 0, code, static_cast<intptr_t>(id)});
}

// Lengths are cached by track number, entry 0 unused. Failures are not cached, so a missing track
// is looked up again at the next request.
bool CdAudioDevice::LengthLocked(int32_t track, Length* out) {
  if (track < 1 || track > kMaxTrack) return false;
  if (lengths_.size() <= static_cast<size_t>(track)) lengths_.resize(static_cast<size_t>(track) + 1);
  Length& len = lengths_[static_cast<size_t>(track)];
  if (!len.known) {
    std::optional<std::filesystem::path> p = TrackPath(track);
    std::unique_ptr<CdTrackDecoder> d = p && opener_ ? opener_(*p) : nullptr;
    if (!d || d->rate() == 0) return false;
    len.known = true;
    len.frames = d->frames();
    len.rate = d->rate();
  }
  *out = len;
  return true;
}

bool CdAudioDevice::TrackLength(uint32_t id, int32_t track, CdMsf* length) {
  std::lock_guard<std::mutex> l(mu_);
  Length len;
  if (!IsOpenLocked(id) || !LengthLocked(track, &len)) return false;
  *length = CdMsf::FromFrames(ToCdFrames(len.frames, len.rate));
  return true;
}

bool CdAudioDevice::Play(uint32_t id, int32_t track, CdMsf from, CdMsf to, bool notify) {
  uint32_t code = 0;
  uint32_t replaced = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    Length len;
    if (!IsOpenLocked(id) || !LengthLocked(track, &len)) return false;
    const uint64_t start = ToDecoderFrames(from.TotalFrames(), len.rate);
    // An end beyond the track is cut to its length, so a start beyond the track fails the next
    // check. Equal start and end are accepted, and the next mix finishes that play at once.
    const uint64_t end = std::min(ToDecoderFrames(to.TotalFrames(), len.rate), len.frames);
    if (start > end) return false;
    // A replay of the same track reuses the open decoder and only seeks.
    if (!decoder_ || track_ != track) {
      std::optional<std::filesystem::path> p = TrackPath(track);
      std::unique_ptr<CdTrackDecoder> d = p ? opener_(*p) : nullptr;
      if (!d) return false;
      decoder_ = std::move(d);
    }
    if (!decoder_->Seek(start)) return false;
    if (playing_ && notify_) {
      code = kCdNotifySuperseded;
      // The notice carries the id of the play being replaced, so it must be read before owner_
      // changes below.
      replaced = owner_;
    }
    // Reads append to the buffer, so it has to restart empty at the frame the decoder was just
    // moved to.
    buf_.clear();
    buf_start_ = start;
    track_ = track;
    pos_num_ = start;
    pos_den_ = 1;
    end_ = end;
    end_msf_ = to;
    playing_ = true;
    notify_ = notify;
    owner_ = id;
  }
  if (code)
    platform_.queue().Post(Message{MsgKind::kPrivate, notify_code_, 0, 0, 0, code, static_cast<intptr_t>(replaced)});
  return true;
}

void CdAudioDevice::EndPlayLocked() {
  playing_ = false;
  notify_ = false;
}

// Any open id may pause, but the aborted notice goes to the id that started the play. The decoder
// and position stay, so Position still answers afterwards.
bool CdAudioDevice::Pause(uint32_t id) {
  uint32_t code = 0;
  uint32_t owner = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (!IsOpenLocked(id)) return false;
    if (playing_ && notify_) {
      code = kCdNotifyAborted;
      owner = owner_;
    }
    EndPlayLocked();
  }
  if (code) platform_.queue().Post(Message{MsgKind::kPrivate, notify_code_, 0, 0, 0, code, static_cast<intptr_t>(owner)});
  return true;
}

bool CdAudioDevice::Stop(uint32_t id) { return Pause(id); }

uint64_t CdAudioDevice::PositionFramesLocked() const {
  return decoder_ ? ToCdFrames(pos_num_ / pos_den_, decoder_->rate()) : 0;
}

bool CdAudioDevice::Position(uint32_t id, CdTimeFormat format, uint32_t* packed) {
  std::lock_guard<std::mutex> l(mu_);
  *packed = 0;
  if (!IsOpenLocked(id)) return false;
  const uint64_t in_track = PositionFramesLocked();
  if (format == CdTimeFormat::kTmsf) {
    // Track 2 at 1:30:10 packs to 0x0A1E0102.
    const CdMsf m = CdMsf::FromFrames(in_track);
    *packed = static_cast<uint32_t>(track_ & 0xFF) | m.minutes << 8 | m.seconds << 16 | m.frames << 24;
    return true;
  }
  // From the disc's start: the tracks before this one (those on the disc) first.
  uint64_t before = 0;
  // Tracks without a readable file count as zero length. The first call may open each earlier
  // track to learn its length.
  for (int32_t t = 1; t < track_; ++t) {
    Length len;
    if (LengthLocked(t, &len)) before += ToCdFrames(len.frames, len.rate);
  }
  const uint64_t total = before + in_track;
  if (format == CdTimeFormat::kMsf) {
    const CdMsf m = CdMsf::FromFrames(total);
    *packed = m.minutes | m.seconds << 8 | m.frames << 16;
  } else {
    *packed = static_cast<uint32_t>(std::min<uint64_t>(total * 1000 / kCdFramesPerSecond, 0xFFFFFFFFu));
  }
  return true;
}

bool CdAudioDevice::CurrentTrack(uint32_t id, int32_t* track) {
  std::lock_guard<std::mutex> l(mu_);
  *track = 0;
  if (!IsOpenLocked(id)) return false;
  *track = track_;
  return true;
}

bool CdAudioDevice::IsPlaying() const {
  std::lock_guard<std::mutex> l(mu_);
  return playing_;
}

CdMsf CdAudioDevice::PlayEnd() const {
  std::lock_guard<std::mutex> l(mu_);
  return end_msf_;
}

void CdAudioDevice::Detached(AudioDevice* device) {
  std::lock_guard<std::mutex> l(mu_);
  // An output that Open has already replaced must not clear the new one.
  if (audio_ == device) audio_ = nullptr;
}

void CdAudioDevice::MixInto(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) {
  uint32_t code = 0;
  uint32_t owner = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Taken under the same lock as the mix, since another Play could change the owner before the
    // notice is posted.
    owner = owner_;
    code = MixLocked(mix, frames, rate, channels);
  }
  if (code) platform_.queue().Post(Message{MsgKind::kPrivate, notify_code_, 0, 0, 0, code, static_cast<intptr_t>(owner)});
}

uint32_t CdAudioDevice::MixLocked(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) {
  if (!playing_ || !decoder_ || rate == 0 || channels == 0) return 0;
  const uint16_t sch = std::max<uint16_t>(decoder_->channels(), 1);
  // The position counts in 1/rate of a source frame: each output frame moves it by the source's rate.
  if (pos_den_ != rate) {
    // Play leaves the denominator at 1, so frame 10 becomes 441000 / 44100 at a 44100 Hz output.
    // The numerator must be rescaled while pos_den_ still holds the old value.
    pos_num_ = pos_num_ * rate / pos_den_;
    pos_den_ = rate;
  }
  const uint64_t step = decoder_->rate();
  const int64_t gain = platform_.CdLineGainQ16();
  // The sample of frame f, channel c of the source (the last frame held at the file's end).
  auto sample = [&](uint64_t f, uint16_t c) -> int32_t {
    const size_t have = buf_.size() / sch;
    if (have == 0) return 0;
    const size_t i = static_cast<size_t>(std::min<uint64_t>(f - buf_start_, have - 1));
    return buf_[i * sch + c];
  };
  for (size_t i = 0; i < frames; ++i) {
    const uint64_t f = pos_num_ / pos_den_;
    // The end frame itself is not played. The rest of the block keeps what other sources mixed, as
    // this code only adds.
    if (f >= end_) {
      const bool notify = notify_;
      EndPlayLocked();
      return notify ? kCdNotifySuccessful : 0;
    }
    // Frames f and f + 1 decoded.
    if (f < buf_start_) {
      decoder_->Seek(f);
      buf_.clear();
      buf_start_ = f;
    }
    while (buf_start_ + buf_.size() / sch < f + 2) {
      // Frames before f are no longer needed. With frames 0 to 4095 buffered and f = 4095, one
      // frame is kept and the next read follows it; if f lies past the buffer, everything is
      // dropped and reading goes on until f is reached.
      const uint64_t keep_from = std::min<uint64_t>(f, buf_start_ + buf_.size() / sch);
      if (keep_from > buf_start_) {
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<ptrdiff_t>((keep_from - buf_start_) * sch));
        buf_start_ = keep_from;
      }
      const size_t at = buf_.size();
      buf_.resize(at + kDecodeFrames * sch);
      const size_t got = decoder_->Read(buf_.data() + at, kDecodeFrames);
      buf_.resize(at + got * sch);
      // At the file's end or on an error the loop must stop here; sample then repeats the last
      // frame.
      if (got == 0) break;
    }
    // A 22050 Hz source on a 44100 Hz output advances half a frame each time, so the fraction
    // alternates between 0 and 0.5.
    const double frac = static_cast<double>(pos_num_ % pos_den_) / static_cast<double>(pos_den_);
    for (uint16_t c = 0; c < channels; ++c) {
      auto at = [&](uint64_t ff) {
        // Mono output averages the first two source channels. Otherwise output channels beyond the
        // source's repeat its last one, so a mono track sounds on both sides.
        if (channels == 1 && sch >= 2) return (sample(ff, 0) + sample(ff, 1)) / 2;
        return sample(ff, static_cast<uint16_t>(std::min<uint16_t>(c, static_cast<uint16_t>(sch - 1))));
      };
      const double a = at(f), b = at(f + 1);
      // Linear interpolation: samples 100 and 200 at fraction 0.5 give 150, and a gain of 32768
      // (half of 65536) then adds 75. The product needs 64 bits.
      const int64_t v = static_cast<int64_t>(a + (b - a) * frac);
      mix[i * channels + c] += static_cast<int32_t>((v * gain) >> 16);
    }
    pos_num_ += step;
  }
  return 0;
}

}  // namespace plat
