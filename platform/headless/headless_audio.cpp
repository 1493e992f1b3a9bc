#include "platform/headless/headless_audio.h"

#include <soxr.h>

#include "platform/files.h"

namespace plat {

namespace {

// The mix moves in steps of at most this many milliseconds, so a thread
// that refills a buffer at its position events keeps up with a long sleep.
constexpr uint64_t kStepMs = 10;

}  // namespace

bool WriteWav16(const std::filesystem::path& path, const std::vector<int16_t>& samples, uint32_t rate,
                uint16_t channels) {
  std::vector<uint8_t> out;
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out.reserve(44 + data);
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  PutLe32(out, 36 + data);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  PutLe32(out, 16);
  std::vector<uint8_t> fmt = WaveFormat::Pcm(channels, rate, 16).Bytes();
  out.insert(out.end(), fmt.begin(), fmt.end());
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  PutLe32(out, data);
  for (int16_t s : samples) PutLe16(out, static_cast<uint16_t>(s));
  return WriteWholeFile(path, out.data(), out.size());
}

HeadlessAudio::HeadlessAudio(VirtualClock& clock)
    : clock_(clock), capture_rate_(OutputRate()), capture_channels_(OutputChannels()), last_now_(clock.Now()) {
  observer_ = clock_.AddObserver([this](uint32_t now) { CatchUp(now); });
}

HeadlessAudio::~HeadlessAudio() { clock_.RemoveObserver(observer_); }

void HeadlessAudio::SetCapture(bool on) {
  std::lock_guard<std::mutex> l(mu_);
  capture_on_ = on;
}

std::vector<int16_t> HeadlessAudio::Capture() {
  std::lock_guard<std::mutex> l(mu_);
  return capture_;
}

uint64_t HeadlessAudio::FramesMixed() {
  std::lock_guard<std::mutex> l(mu_);
  return frames_;
}

bool HeadlessAudio::WriteWav(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> l(mu_);
  return WriteWav16(path, capture_, capture_rate_, capture_channels_);
}

void HeadlessAudio::CatchUp(uint32_t now) {
  uint32_t from = 0;
  uint32_t to = 0;
  const bool jumped = clock_.LastSuspension(&from, &to);
  std::unique_lock<std::mutex> l(mu_);
  if (jumped && TimeDiff(now, from) > 0 && TimeDiff(last_now_, to) < 0) {
    // The device sleeps through a jump of the clock: what lies before it is
    // mixed, the skipped span is not.
    if (TimeDiff(from, last_now_) > 0) CatchUpLocked(from, l);
    last_now_ = TimeDiff(now, to) < 0 ? now : to;
  }
  CatchUpLocked(now, l);
}

void HeadlessAudio::CatchUpLocked(uint32_t now, std::unique_lock<std::mutex>& l) {
  int32_t d = TimeDiff(now, last_now_);
  if (d <= 0) return;
  last_now_ = now;
  uint64_t target_ms = elapsed_ms_ + static_cast<uint32_t>(d);
  while (elapsed_ms_ < target_ms) {
    elapsed_ms_ = std::min(target_ms, elapsed_ms_ + kStepMs);
    uint64_t target = elapsed_ms_ * OutputRate() / 1000;
    if (target > frames_) MixLocked(target - frames_, l);
  }
}

void HeadlessAudio::MixFrames(size_t frames) {
  std::unique_lock<std::mutex> l(mu_);
  MixLocked(frames, l);
}

void HeadlessAudio::MixLocked(uint64_t frames, std::unique_lock<std::mutex>& lock) {
  const uint16_t ch = OutputChannels();
  scratch_.resize(static_cast<size_t>(frames) * ch);
  std::vector<ClockEvent*> fired;
  Render(scratch_.data(), static_cast<size_t>(frames), &fired);
  frames_ += frames;
  if (capture_on_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.end());
  if (fired.empty()) return;
  // A worker thread waits on these events to refill its buffer: let it do
  // so before the mix moves on, as a real device's period would.
  lock.unlock();
  clock_.Settle();
  lock.lock();
}

void HeadlessAudio::OnOutputFormat(uint32_t rate, uint16_t channels) {
  std::lock_guard<std::mutex> l(mu_);
  elapsed_ms_ = 0;
  frames_ = 0;
  uint32_t old_rate = capture_rate_;
  uint16_t old_channels = capture_channels_;
  capture_rate_ = rate;
  capture_channels_ = channels;
  if (capture_.empty()) return;
  // What was kept goes on at the new format, converted.
  std::vector<int16_t> in;
  if (old_channels == channels) {
    in.swap(capture_);
  } else if (channels == 2) {
    for (int16_t s : capture_) in.insert(in.end(), {s, s});
  } else {
    for (size_t i = 0; i + 1 < capture_.size(); i += 2) in.push_back(static_cast<int16_t>((capture_[i] + capture_[i + 1]) / 2));
  }
  capture_.clear();
  size_t in_frames = in.size() / channels;
  size_t out_frames = in_frames * rate / old_rate + 64;
  capture_.resize(out_frames * channels);
  // Undithered: libsoxr's dither draws on a time-based start value, and the
  // capture must be the same on every run.
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  size_t odone = 0;
  soxr_error_t err = soxr_oneshot(old_rate, rate, channels, in.data(), in_frames, nullptr, capture_.data(),
                                  out_frames, &odone, &io, &q, nullptr);
  capture_.resize(err ? 0 : odone * channels);
}

}  // namespace plat
