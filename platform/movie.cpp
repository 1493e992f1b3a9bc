/*
 * Decodes a movie file with FFmpeg and plays it against the platform clock. A periodic timer
 * drives TickLocked, which reads packets until a picture later than the current position and
 * enough sound are waiting, then gives the latest due picture to the window and the new samples to
 * a mixer source. Open comes before Run, Pause freezes the position, and Stop takes away the timer
 * and the source before it frees what they use. One mutex covers the playback's state and the
 * decoding; the sound has its own, which the mixer's side takes.
 */
#include "platform/movie.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat {

namespace {

// Containers a game's movie may come in; anything else is not opened.
constexpr const char* kFormats = "avi,asf,mpeg,mpegts,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
// How far the sound is decoded ahead of the mixer.
constexpr uint32_t kSoundAheadMs = 300;
constexpr uint32_t kTickMs = 10;
// Bounds the work of one tick, which is done with the playback's mutex held; what is left waits
// for the next tick.
constexpr int32_t kMaxPacketsPerTick = 400;
// At four bytes a pixel, a 4096 x 4096 picture already takes 64 MiB.
constexpr int32_t kMaxSide = 4096;

// The time counts in milliseconds of the movie; the pixels are rows without padding, at the size
// asked for when the picture was decoded.
struct MovieFrame {
  int64_t ms = 0;
  std::vector<uint32_t> pixels;
};

}  // namespace

// One file's streams and decoders.
class MovieDecoder {
 public:
  // Also right after an Open that stopped half way: the members start null, and FFmpeg's free
  // calls accept that.
  ~MovieDecoder() {
    sws_freeContext(sws_);
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
  }

  bool Open(const std::filesystem::path& path, std::string* error) {
    format_ = avformat_alloc_context();
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!format_ || !packet_ || !frame_) return Fail(error, "out of memory");
    // The format context frees this string itself, so it has to come from FFmpeg's allocator.
    format_->format_whitelist = av_strdup(kFormats);
    format_->protocol_whitelist = av_strdup("file");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a path with a colon in it from being read as another protocol.
    int r = avformat_open_input(&format_, ("file:" + path.string()).c_str(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, which is still ours to
    // free.
    av_dict_free(&options);
    if (r < 0) {
      format_ = nullptr;  // freed by the failed open
      return Fail(error, "cannot open " + path.string() + ": " + ErrorText(r));
    }
    if ((r = avformat_find_stream_info(format_, nullptr)) < 0) return Fail(error, "no stream information: " + ErrorText(r));
    video_index_ = OpenStream(AVMEDIA_TYPE_VIDEO, &video_);
    audio_index_ = OpenStream(AVMEDIA_TYPE_AUDIO, &audio_);
    // One stream that decodes is enough: a movie may have pictures without sound or sound without
    // pictures.
    if (video_index_ < 0 && audio_index_ < 0) return Fail(error, "no stream that can be decoded");
    return true;
  }

  // Decoded pictures not yet shown, in time order.
  std::deque<MovieFrame> frames;

  bool has_video() const { return video_index_ >= 0; }
  bool has_audio() const { return audio_index_ >= 0; }
  bool finished() const { return drained_; }

  // Reads and decodes one packet (at the end, drains the decoders): decoded
  // pictures scaled to `w` x `h` go to `video` (none when the size is
  // empty), sound converted to `rate` Hz and `channels` 16-bit channels to
  // `audio` (none when null). False once everything has been decoded.
  bool Step(int32_t w, int32_t h, std::deque<MovieFrame>& video, std::vector<int16_t>* audio, uint32_t rate,
            uint16_t channels) {
    if (drained_) return false;
    int r = av_read_frame(format_, packet_);
    if (r < 0) {
      // The end (or a read error, which ends the movie the same way).
      if (video_) Decode(video_, nullptr, w, h, video, audio, rate, channels);
      if (audio_) Decode(audio_, nullptr, w, h, video, audio, rate, channels);
      // Flushed after the sound decoder, whose last frames have just gone through the converter.
      // swr_ is null when no sound was converted.
      if (audio && swr_) Convert(nullptr, 0, audio, channels);
      drained_ = true;
      // Still true, since draining may have produced pictures or sound; the next call returns
      // false.
      return true;
    }
    if (packet_->stream_index == video_index_) {
      Decode(video_, packet_, w, h, video, audio, rate, channels);
    } else if (packet_->stream_index == audio_index_) {
      Decode(audio_, packet_, w, h, video, audio, rate, channels);
    }
    // Packets of other streams are skipped, but their data has to be released as well.
    av_packet_unref(packet_);
    return true;
  }

 private:
  static bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
  }
  static std::string ErrorText(int r) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(r, buf, sizeof buf);
    return buf;
  }

  // Returns -1 when there is no such stream, no decoder for it, or the decoder does not open.
  // `out` is then left untouched, so the context stays null.
  int OpenStream(AVMediaType type, AVCodecContext** out) {
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(format_, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) return -1;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return -1;
    // One thread: the same frames come out in the same order every run.
    c->thread_count = 1;
    if (avcodec_parameters_to_context(c, format_->streams[index]->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
      avcodec_free_context(&c);
      return -1;
    }
    *out = c;
    return index;
  }

  void Decode(AVCodecContext* c, const AVPacket* packet, int32_t w, int32_t h, std::deque<MovieFrame>& video,
              std::vector<int16_t>* audio, uint32_t rate, uint16_t channels) {
    // A damaged packet is dropped; decoding goes on with the next.
    if (avcodec_send_packet(c, packet) < 0 && packet) return;
    // A packet may give no frame or several. Taking them out until none is left keeps the decoder
    // ready to accept the next packet.
    while (avcodec_receive_frame(c, frame_) >= 0) {
      if (c == video_)
        TakePicture(w, h, video);
      else if (audio)
        TakeSound(audio, rate, channels);
      av_frame_unref(frame_);
    }
  }

  void TakePicture(int32_t w, int32_t h, std::deque<MovieFrame>& video) {
    const AVStream* s = format_->streams[video_index_];
    int64_t pts = frame_->best_effort_timestamp;
    int64_t ms = pts == AV_NOPTS_VALUE ? last_video_ms_ + 1 : av_rescale_q(pts, s->time_base, AVRational{1, 1000});
    // For a stamped picture, time counts from the stream's own start: with a time base of 1/90000,
    // a stamp of 180000 and a start of 90000 give 2000 - 1000 = 1000 ms.
    if (s->start_time != AV_NOPTS_VALUE) ms -= av_rescale_q(s->start_time, s->time_base, AVRational{1, 1000});
    last_video_ms_ = ms;
    if (w <= 0 || h <= 0 || frame_->width <= 0 || frame_->height <= 0) return;
    // The scaler is kept while sizes and format stay the same and replaced when they change, so a
    // stream may change its picture size midway.
    sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format), w, h,
                                AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return;
    MovieFrame f;
    f.ms = ms;
    f.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(f.pixels.data()), nullptr, nullptr, nullptr};
    int dst_stride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, dst_stride);
    // The fourth byte of BGR0 carries no picture data, so it is cleared to give each pixel a fixed
    // value.
    for (uint32_t& p : f.pixels) p &= 0x00FFFFFFu;
    video.push_back(std::move(f));
  }

  void TakeSound(std::vector<int16_t>* audio, uint32_t rate, uint16_t channels) {
    // Built from the first sound frame and then kept, so `rate` and `channels` must stay the same
    // for the decoder's whole life.
    if (!swr_) {
      AVChannelLayout out_layout;
      av_channel_layout_default(&out_layout, channels);
      AVChannelLayout in_layout;
      // Some streams give a channel count without a layout; the default layout for that count
      // stands in, with at least one channel.
      if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame_->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in_layout, std::max(1, frame_->ch_layout.nb_channels));
      else
        av_channel_layout_copy(&in_layout, &frame_->ch_layout);
      int r = swr_alloc_set_opts2(&swr_, &out_layout, AV_SAMPLE_FMT_S16, static_cast<int>(rate), &in_layout,
                                  static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr);
      // A mono track is the same signal at full level on every speaker, as
      // the engine's own mono sounds play: the resampler's own up-mix puts
      // it 3 dB down on each side.
      if (r >= 0 && in_layout.nb_channels == 1 && channels > 0) {
        const std::vector<double> full(channels, 1.0);
        // One row per output speaker and a single input column, so the stride is 1. The matrix has
        // to be set before swr_init.
        r = swr_set_matrix(swr_, full.data(), 1);
      }
      av_channel_layout_uninit(&in_layout);
      av_channel_layout_uninit(&out_layout);
      if (r < 0 || swr_init(swr_) < 0) {
        // swr_free also nulls swr_: this frame's sound is dropped, and the next frame tries to
        // build the converter again.
        swr_free(&swr_);
        return;
      }
    }
    Convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples, audio, channels);
  }

  // Appends interleaved samples to `audio`. A null input with 0 samples draws out what the
  // resampler still holds.
  void Convert(const uint8_t** in, int samples, std::vector<int16_t>* audio, uint16_t channels) {
    int room = swr_get_out_samples(swr_, samples);
    if (room <= 0) return;
    const size_t at = audio->size();
    // Grown to the upper bound first and cut to the real count afterwards: room for 1100 frames in
    // stereo adds 2200 samples, and 1024 converted frames keep 2048. An error keeps none.
    audio->resize(at + static_cast<size_t>(room) * channels);
    // Taken after the resize, which may have moved the buffer.
    uint8_t* out = reinterpret_cast<uint8_t*>(audio->data() + at);
    int got = swr_convert(swr_, &out, room, in, samples);
    audio->resize(at + static_cast<size_t>(std::max(got, 0)) * channels);
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  int video_index_ = -1;
  int audio_index_ = -1;
  int64_t last_video_ms_ = 0;
  bool drained_ = false;
};

// The movie's sound as a source of the mixer: samples at the output's rate
// and channels, played from the front while the playback runs.
class MoviePlayback::Sound final : public AudioSource {
 public:
  Sound(uint32_t rate, uint16_t channels) : rate_(rate), channels_(channels) {}
  void MixInto(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) override {
    std::lock_guard<std::mutex> l(mu_);
    // While paused nothing is consumed, so the sound resumes at the very next sample. Samples made
    // for another rate or channel count are not mixed.
    if (!playing_ || rate != rate_ || channels != channels_) return;
    // Counts single samples, not frames. When fewer are waiting than asked for, the rest of the
    // mix stays as it was.
    const size_t n = std::min(frames * channels, samples_.size() - read_);
    const int64_t gain = gain_;
    // The gain is 16.16 fixed point with 65536 as full level: a sample of 10000 at gain 32768 adds
    // 5000.
    for (size_t i = 0; i < n; ++i) mix[i] += static_cast<int32_t>((samples_[read_ + i] * gain) >> 16);
    read_ += n;
    // Erasing moves the unread tail, so it waits until more than half is read: with 70000 of
    // 100000 samples played, 30000 are moved. The queue does not grow with the movie's length.
    if (read_ > (size_t{1} << 16) && read_ * 2 > samples_.size()) {
      samples_.erase(samples_.begin(), samples_.begin() + static_cast<ptrdiff_t>(read_));
      read_ = 0;
    }
  }
  void Append(const std::vector<int16_t>& s) {
    std::lock_guard<std::mutex> l(mu_);
    samples_.insert(samples_.end(), s.begin(), s.end());
  }
  // Milliseconds decoded and not yet mixed.
  uint32_t PendingMs() {
    std::lock_guard<std::mutex> l(mu_);
    // Whole samples per millisecond, rounded down: 44100 Hz stereo gives 88. Less than a
    // millisecond of sound counts as 0 pending.
    const uint64_t per_ms = uint64_t{rate_} * channels_ / 1000;
    return per_ms ? static_cast<uint32_t>((samples_.size() - read_) / per_ms) : 0;
  }
  void SetPlaying(bool on) {
    std::lock_guard<std::mutex> l(mu_);
    playing_ = on;
  }
  void SetGain(int32_t q16) {
    std::lock_guard<std::mutex> l(mu_);
    gain_ = q16;
  }
  uint32_t rate() const { return rate_; }
  uint16_t channels() const { return channels_; }

 private:
  const uint32_t rate_;
  const uint16_t channels_;
  std::mutex mu_;
  std::vector<int16_t> samples_;
  size_t read_ = 0;
  bool playing_ = false;
  int32_t gain_ = 65536;
};

// The clock, the window and the device are borrowed and must outlive the playback, whose
// destructor still uses them through Stop. `audio` may be null, and the movie then plays without
// sound.
MoviePlayback::MoviePlayback(Clock& clock, Window& window, AudioDevice* audio)
    : clock_(clock), window_(window), audio_(audio) {}

MoviePlayback::~MoviePlayback() { Stop(); }

bool MoviePlayback::Open(const std::filesystem::path& path, std::string* error) {
  // The old movie goes first, so a failed Open leaves nothing open.
  Stop();
  auto d = std::make_unique<MovieDecoder>();
  if (!d->Open(path, error)) return false;
  std::lock_guard<std::mutex> l(mu_);
  // Asks the new decoder before it is moved into decoder_ below. The output's rate and channels
  // are fixed here for the whole movie.
  if (audio_ && d->has_audio()) sound_ = std::make_unique<Sound>(audio_->OutputRate(), audio_->OutputChannels());
  decoder_ = std::move(d);
  started_ = running_ = ended_ = false;
  last_shown_ = -1;
  sound_ms_ = 0;
  events_.clear();
  return true;
}

void MoviePlayback::SetVideoRect(const Rect& area) {
  std::lock_guard<std::mutex> l(mu_);
  Rect a = area;
  // Cuts the right and bottom edges and keeps the corner: left 10 with width 5000 becomes right
  // 4106.
  if (a.Width() > kMaxSide) a.right = a.left + kMaxSide;
  if (a.Height() > kMaxSide) a.bottom = a.top + kMaxSide;
  if (a.Width() != area_.Width() || a.Height() != area_.Height()) last_shown_ = -1;
  area_ = a;
}

void MoviePlayback::SetVolume(int32_t hundredths_db) {
  std::lock_guard<std::mutex> l(mu_);
  // Acts on the sound of the open movie. The value is not kept, and a new Sound starts at full
  // gain, so the volume has to be set after Open.
  if (sound_) sound_->SetGain(GainQ16(hundredths_db));
}

void MoviePlayback::SetNotify(MessageQueue* queue, uint32_t code) {
  std::lock_guard<std::mutex> l(mu_);
  queue_ = queue;
  notify_code_ = code;
}

bool MoviePlayback::Run() {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (!decoder_) return false;
    if (running_) return true;
    const uint32_t now = clock_.Now();
    if (!started_) {
      start_ = now;
      started_ = true;
    } else {
      // Moves the start by the length of the pause: started at 1000, paused at 5000 and resumed at
      // 8000, start_ becomes 4000 and the position is still 4000.
      start_ += now - paused_at_;
    }
    running_ = true;
    // Decodes a first stretch before the sound is switched on, so the mixer finds samples waiting.
    TickLocked(now);
    if (sound_) sound_->SetPlaying(true);
  }
  if (sound_ && audio_) audio_->AddSource(sound_.get());
  // The timer lives on through Pause, when its ticks return at once, so a resume does not start a
  // second one.
  if (!timer_) timer_ = clock_.StartTimer(kTickMs, [this] { Tick(); });
  return true;
}

bool MoviePlayback::Pause() {
  std::lock_guard<std::mutex> l(mu_);
  if (!decoder_ || !running_) return false;
  running_ = false;
  // The position is measured from this moment until the next Run, which also uses it to shift the
  // start.
  paused_at_ = clock_.Now();
  if (sound_) sound_->SetPlaying(false);
  return true;
}

// May be called with nothing open. The steps must keep their order: ticks end, the mixer lets go
// of the sound, and then the objects are freed.
void MoviePlayback::Stop() {
  {
    std::lock_guard<std::mutex> l(mu_);
    running_ = false;
  }
  if (timer_) {
    // Killed without mu_ held, because Tick takes that mutex; waiting here for a running tick with
    // it locked would deadlock.
    timer_->Kill();
    timer_.reset();
  }
  // The device was given a plain pointer to the sound, so it has to drop it before the reset
  // below.
  if (sound_ && audio_) audio_->RemoveSource(sound_.get());
  std::lock_guard<std::mutex> l(mu_);
  sound_.reset();
  decoder_.reset();
  window_.ClearOverlay();
  started_ = false;
}

// Pending events outlast Stop and are cleared by the next successful Open.
bool MoviePlayback::GetEvent(int32_t* code) {
  std::lock_guard<std::mutex> l(mu_);
  if (events_.empty()) return false;
  *code = events_.front();
  events_.pop_front();
  return true;
}

bool MoviePlayback::running() const {
  std::lock_guard<std::mutex> l(mu_);
  return running_;
}

uint32_t MoviePlayback::Position() const {
  std::lock_guard<std::mutex> l(mu_);
  return PositionLocked(clock_.Now());
}

uint32_t MoviePlayback::PositionLocked(uint32_t now) const {
  if (!started_) return 0;
  // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFF00 and a now of
  // 0x100 give 512 ms.
  return running_ ? now - start_ : paused_at_ - start_;
}

// Call with mu_ held. The event is queued before the message goes out, so whoever receives the
// message finds it with GetEvent; the message itself carries just the notify code.
void MoviePlayback::PostEvent(int32_t code) {
  events_.push_back(code);
  if (queue_) {
    Message m;
    m.kind = MsgKind::kPrivate;
    m.code = notify_code_;
    queue_->Post(m);
  }
}

void MoviePlayback::Tick() {
  std::lock_guard<std::mutex> l(mu_);
  TickLocked(clock_.Now());
}

// Call with mu_ held. Run calls it directly for the first picture and sound, and the timer does so
// from then on.
void MoviePlayback::TickLocked(uint32_t now) {
  if (!running_ || !decoder_ || ended_) return;
  const int64_t pos = PositionLocked(now);
  std::deque<MovieFrame>& pending = decoder_->frames;
  std::vector<int16_t> samples;
  const uint64_t per_second = sound_ ? uint64_t{sound_->rate()} * sound_->channels() : 0;
  for (int32_t i = 0; i < kMaxPacketsPerTick; ++i) {
    // Reads on until the last waiting picture lies after the current position; until then a later
    // one might also be due.
    const bool need_video = decoder_->has_video() && (pending.empty() || pending.back().ms <= pos);
    // Counts the samples of this tick too, which are not appended yet: at 48000 Hz stereo, 19200
    // of them are 200 ms, and with 150 ms pending the 300 ms are covered.
    const bool need_sound = per_second && sound_->PendingMs() + samples.size() * 1000 / per_second < kSoundAheadMs;
    if (!need_video && !need_sound) break;
    if (!decoder_->Step(area_.Width(), area_.Height(), pending, sound_ ? &samples : nullptr,
                        sound_ ? sound_->rate() : 0, sound_ ? sound_->channels() : 0))
      break;
  }
  if (per_second && !samples.empty()) {
    // Handed over in one go after decoding, so the mixer is not kept waiting on the sound's mutex
    // meanwhile.
    sound_->Append(samples);
    sound_ms_ += samples.size() * 1000 / per_second;
  }
  // The latest picture whose time has come.
  bool have = false;
  MovieFrame due;
  // Late pictures are passed over: with 0, 40, 80 and 120 waiting at position 100, the one at 80
  // is shown and 120 stays.
  while (!pending.empty() && pending.front().ms <= pos) {
    due = std::move(pending.front());
    pending.pop_front();
    have = true;
  }
  if (have && !area_.Empty()) {
    last_shown_ = due.ms;
    window_.PostOverlay(area_, std::move(due.pixels));
  }
  // Complete once every picture was shown and the sound has been mixed (or
  // its time is well past, when no output takes it).
  if (decoder_->finished() && pending.empty() &&
      (!sound_ || sound_->PendingMs() == 0 || pos > static_cast<int64_t>(sound_ms_) + 1000)) {
    // Makes later ticks return early, so completion is reported once per Open. running_ stays
    // true, and the position goes on counting.
    ended_ = true;
    PostEvent(kMovieEventComplete);
  }
}

}  // namespace plat
