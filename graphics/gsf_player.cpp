/*
 * Decodes run-length coded frames and runs the command list that shows them. Opening fills both
 * buffers with frames 1 and 2; after that each Step executes records until one presents, must wait
 * or ends the animation. A show record decodes into the back buffer through ShowFrame and
 * DecodeFrame, and a later present record makes that buffer the shown one and swaps the roles.
 * Play must come before Step does anything, and once m_paused is set only a reload allows playing
 * again.
 */
#include "graphics/gsf_player.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "platform/platform.h"

namespace engine {

namespace {

uint32_t LoadU32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// Writes output pixels in order, top row first.
class PixelSink {
 public:
  PixelSink(uint8_t* pixels, ptrdiff_t stride, int32_t width) : pixels_(pixels), stride_(stride), width_(width) {}
  void Put(uint32_t rgb) {
    uint8_t* p = pixels_ + static_cast<ptrdiff_t>(y_) * stride_ + static_cast<ptrdiff_t>(x_) * 4;
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
    p[3] = 0;
    if (++x_ == width_) {
      x_ = 0;
      ++y_;
    }
  }
  // Moves on without writing, carrying over row ends: at x 630, y 2 in a 640-wide frame, skipping
  // 20 pixels gives 1930, which is x 10, y 3.
  void Skip(uint64_t n) {
    uint64_t at = static_cast<uint64_t>(y_) * static_cast<uint64_t>(width_) + static_cast<uint64_t>(x_) + n;
    y_ = static_cast<int32_t>(at / static_cast<uint64_t>(width_));
    x_ = static_cast<int32_t>(at % static_cast<uint64_t>(width_));
  }

 private:
  uint8_t* pixels_;
  ptrdiff_t stride_;
  int32_t width_;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

// Writes `want` pixels of the pixel stream (fewer than asked never: false
// when the stream ends first). `remaining` is what the whole frame still
// takes; a literal that fills the frame is not followed by a count.
bool CopyPixels(GsfReader& in, GsfPixelRun& run, PixelSink& out, uint64_t want, uint64_t& remaining) {
  while (want > 0) {
    // Copies left over from an earlier call are written before the stream is read again, so a run
    // in a delta frame can continue on the far side of a skip.
    if (run.outstanding > 0) {
      uint64_t n = std::min(run.outstanding, want);
      for (uint64_t i = 0; i < n; ++i) out.Put(run.previous);
      run.outstanding -= n;
      want -= n;
      remaining -= n;
      continue;
    }
    uint32_t p = in.Pixel();
    if (!in.ok) return false;
    out.Put(p);
    --want;
    --remaining;
    if (remaining == 0) return true;
    if (run.has_previous && p == run.previous) {
      uint32_t c = in.Count();
      if (!in.ok) return false;
      // The count includes the two equal pixels already written: A, A, 5 leaves 3 copies and makes
      // five in all. A count of 2 or less adds none, and the cap keeps a huge count inside the
      // frame.
      run.outstanding = c > 2 ? std::min<uint64_t>(c - 2, remaining) : 0;
    }
    run.previous = p;
    run.has_previous = true;
  }
  return true;
}

bool SizeOk(int32_t width, int32_t height) { return width > 0 && height > 0; }

}  // namespace

uint8_t GsfReader::Byte() {
  if (pos >= data.size()) {
    ok = false;
    return 0;
  }
  return data[pos++];
}

uint32_t GsfReader::U32() {
  // The size is tested first because data.size() - 4 is unsigned and would wrap for shorter data.
  // On failure pos moves to the end, so later reads fail too.
  if (data.size() < 4 || pos > data.size() - 4) {
    ok = false;
    pos = data.size();
    return 0;
  }
  uint32_t v = LoadU32(data, pos);
  pos += 4;
  return v;
}

uint32_t GsfReader::Count() {
  uint32_t c = Byte();
  if (c >= 0x80) {
    // Bytes 81 05 (hex) give 0x105, or 261. FF FF gives 0x7FFF, so the real count is taken from
    // the four bytes after them.
    c = ((c & 0x7F) << 8) | Byte();
    if (c >= 0x7FFF) c = U32();
  }
  return c;
}

uint32_t GsfReader::Pixel() {
  // Separate declarators are evaluated left to right, which fixes the byte order; the same three
  // calls inside one expression could run in any order.
  uint32_t b = Byte(), g = Byte(), r = Byte();
  return b | g << 8 | r << 16;
}

bool DecodeGsfFrame(uint8_t* pixels, ptrdiff_t stride, std::span<const uint8_t> data, int32_t width,
                    int32_t height) {
  if (!pixels || !SizeOk(width, height)) return false;
  GsfReader in{data};
  GsfPixelRun run;
  PixelSink out(pixels, stride, width);
  uint64_t remaining = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return CopyPixels(in, run, out, remaining, remaining);
}

bool DecodeGsfFrameDelta(uint8_t* pixels, ptrdiff_t stride, std::span<const uint8_t> data, int32_t width,
                         int32_t height) {
  if (!pixels || !SizeOk(width, height) || data.size() < 4) return false;
  const uint32_t pixel_offset = LoadU32(data, 0);
  // An offset equal to the size is accepted: the pixel stream is then empty, which still works for
  // a frame made up of skips alone.
  if (pixel_offset > data.size()) return false;
  // Two readers walk the same bytes independently, one over the counts and one over the pixels,
  // while run carries the pixel state between copies.
  GsfReader runs{data, 4};
  GsfReader in{data, pixel_offset};
  GsfPixelRun run;
  PixelSink out(pixels, stride, width);
  uint64_t remaining = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  while (remaining > 0) {
    // Both counts are clamped to what the frame still takes, so the sink cannot pass the last row.
    // Zero counts cannot loop forever, because each one uses up at least a byte and the reader
    // then fails.
    uint64_t copy = std::min<uint64_t>(runs.Count(), remaining);
    if (!runs.ok) return false;
    if (copy > 0 && !CopyPixels(in, run, out, copy, remaining)) return false;
    if (remaining == 0) break;
    uint64_t skip = std::min<uint64_t>(runs.Count(), remaining);
    if (!runs.ok) return false;
    out.Skip(skip);
    remaining -= skip;
  }
  return true;
}

// ---------------------------------------------------------------------------

CGsfPlayer::CGsfPlayer(EngineContext& ctx, IFramePlayerHost& layers, IGsfSoundCues* cues, plat::Clock* clock)
    : ctx_(ctx), layers_(layers), cues_(cues), clock_(clock) {
  Reset();
}

CGsfPlayer::~CGsfPlayer() { Reset(); }

plat::Clock& CGsfPlayer::clock() const { return clock_ ? *clock_ : ctx_.platform->clock(); }

void CGsfPlayer::Reset() {
  m_file.clear();
  m_file.shrink_to_fit();
  for (Buffer& b : m_buffers) b = Buffer{};
  m_loaded = m_paused = m_playing = 0;
  m_commandIndex = 0;
  m_backIndex = 0;
  m_parameter = 0;
  m_lastPresent = m_wait = m_decodeTime = 0;
  m_pending = nullptr;
  m_shownIndex = 0;
}

bool CGsfPlayer::Load(std::string_view name) {
  if (m_loaded) Reset();
  return Open(name);
}

bool CGsfPlayer::Open(std::string_view name) {
  Reset();
  IDataSet* images = layers_.FrameImages();
  if (!images) return false;
  std::unique_ptr<IEntryStream> entry = images->Locate(name);
  if (!entry) return false;
  const int32_t size = images->GetLocatedSize();
  // The located size and the stream's own size must agree before memory is allocated, and a short
  // read below also refuses the file.
  if (size <= 0 || static_cast<uint32_t>(size) != entry->Size()) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (entry->ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return false;
  return OpenBytes(std::move(bytes));
}

bool CGsfPlayer::OpenBytes(std::vector<uint8_t> bytes) {
  Reset();
  for (Buffer& b : m_buffers) {
    b.surface = std::make_unique<CSurface>();
    if (!b.surface->Create(kGsfWidth, kGsfHeight, 0)) {
      Reset();
      return false;
    }
    b.surface->Fill(0, 0, 0);
  }
  m_file = std::move(bytes);
  // The first two frames go into the two buffers as full frames, whatever
  // their decoder flags say.
  for (int32_t n : {1, 2}) {
    // Frame 1 lands in buffer 0, which is both the back and the shown buffer at this point, and
    // frame 2 in buffer 1. Records that show 1, present, then show 2 therefore find both already
    // decoded.
    Buffer& b = m_buffers[n - 1];
    PixelPlane plane = b.surface->ColorPlane();
    if (!DecodeGsfFrame(plane.bits, plane.stride, FrameData(n), kGsfWidth, kGsfHeight)) {
      Reset();
      return false;
    }
    b.ready = 1;
    b.frame = n;
  }
  m_loaded = 1;
  m_commandIndex = 1;  // record 0 is reached only by a jump
  return true;
}

CSurface* CGsfPlayer::ShownFrame() const {
  return m_loaded ? m_buffers[m_shownIndex].surface.get() : nullptr;
}

int32_t CGsfPlayer::ShownFrameNumber() const { return m_loaded ? m_buffers[m_shownIndex].frame : 0; }

void CGsfPlayer::Play(int32_t parameter) {
  if (!m_loaded || m_paused) return;
  // A call during playback changes only the branch parameter and leaves the timing alone. After an
  // end record with a nonzero argument, Play resumes at the record that follows it.
  if (!m_playing) {
    m_playing = 1;
    m_lastPresent = clock().Now();
  }
  m_parameter = parameter;
}

void CGsfPlayer::Finish() {
  if (!m_loaded || m_paused) return;
  if (const CSurface* frame = ShownFrame()) layers_.ShowFrameOnLayer(*frame);
  m_playing = 0;
}

void CGsfPlayer::Stop() {
  if (m_playing) Finish();
  Reset();
}

std::span<const uint8_t> CGsfPlayer::FrameData(int32_t n) const {
  std::span<const uint8_t> file(m_file);
  if (n < 1) return file;
  // The sum is made in 64 bits so that a large frame number from a record cannot wrap round to an
  // offset inside the file.
  const uint64_t entry = kGsfFrameTable + 16ull * static_cast<uint64_t>(n);
  if (entry + 16 > file.size()) return {};
  const uint32_t offset = LoadU32(file, static_cast<size_t>(entry + 8));
  if (offset >= file.size()) return {};
  return file.subspan(offset);
}

bool CGsfPlayer::ShowFrame(int32_t n) {
  Buffer& back = m_buffers[m_backIndex];
  if (back.ready && back.frame == n) return true;
  // Cleared before decoding, so a frame that fails halfway leaves a buffer that Flip refuses to
  // present.
  back.ready = 0;
  back.frame = n;
  m_pending = &back;
  return DecodeFrame();
}

bool CGsfPlayer::DecodeFrame() {
  Buffer* b = m_pending;
  if (!b || !b->surface) return false;
  const int32_t n = b->frame;
  const uint64_t entry = kGsfFrameTable + 16ull * static_cast<uint64_t>(n < 1 ? 0 : n);
  const bool delta = n >= 1 && entry + 16 <= m_file.size() && LoadU32(m_file, static_cast<size_t>(entry + 4)) != 0;
  std::span<const uint8_t> data = FrameData(n);
  if (n < 1 || data.empty()) return false;
  PixelPlane plane = b->surface->ColorPlane();
  const bool ok = delta ? DecodeGsfFrameDelta(plane.bits, plane.stride, data, kGsfWidth, kGsfHeight)
                        : DecodeGsfFrame(plane.bits, plane.stride, data, kGsfWidth, kGsfHeight);
  if (!ok) return false;
  b->ready = 1;
  return true;
}

bool CGsfPlayer::Flip() {
  if (!m_buffers[m_backIndex].ready) return false;
  // Set before the repaint, so that a host asking for ShownFrame while repainting gets the new
  // picture.
  m_shownIndex = m_backIndex;
  layers_.RepaintFrame(plat::kScreenRect);
  m_backIndex ^= 1;
  return true;
}

void CGsfPlayer::EndHere() {
  m_paused = 1;
  m_playing = 0;
}

void CGsfPlayer::PlayCue(uint32_t argument) {
  // Argument 70 means channel 6, looping; 35 means channel 3, played once. The channel state is
  // set even when effects are switched off.
  const int32_t channel = static_cast<int32_t>(argument % 32);
  const bool looping = argument >= 64;
  if (!cues_) return;
  cues_->SetChannelState(channel, looping ? 2 : 4);
  if (cues_->HasSoundManager() && ctx_.settings.m_effectsOn) {
    cues_->SetChannelVolume(channel, ctx_.settings.m_effectVolume);
    cues_->Play(channel, looping);
  }
  cues_->SetWaitedSeChannel(-1);
}

bool CGsfPlayer::Step(uint32_t now) {
  if (!m_loaded || !m_playing) return false;
  for (int32_t executed = 0; executed < kMaxRecordsPerStep; ++executed) {
    const uint32_t index = m_commandIndex;
    if (index >= kGsfMaxRecords || kGsfRecordBase + 8ull * index + 8 > m_file.size()) {
      EndHere();
      return false;
    }
    const size_t at = kGsfRecordBase + 8 * static_cast<size_t>(index);
    const uint32_t op = LoadU32(m_file, at);
    const uint32_t arg = LoadU32(m_file, at + 4);
    m_commandIndex = index + 1;
    switch (op) {
      case 1: {
        plat::Clock& c = clock();
        const uint32_t start = c.Now();
        const bool ok = ShowFrame(static_cast<int32_t>(arg));
        m_decodeTime = c.Now() - start;
        if (!ok) {
          EndHere();
          return false;
        }
        break;
      }
      case 2: {
        // Too early, or with no decoded back buffer, the index goes back to this record so the
        // next Step tries it again. The unsigned difference stays right when the millisecond clock
        // wraps.
        if (static_cast<uint32_t>(now - m_lastPresent) < m_wait || !PresentStep()) {
          m_commandIndex = index;
          return false;
        }
        m_lastPresent = now;
        // The hold is arg + 1 ticks of 1/24 second, less the time spent decoding: arg 2 gives 125
        // ms, and a 10 ms decode leaves a wait of 115. A decode longer than the hold leaves no
        // wait.
        const uint64_t hold = (uint64_t{arg} + 1) * 1000 / 24;
        m_wait = hold > m_decodeTime ? static_cast<uint32_t>(std::min<uint64_t>(hold - m_decodeTime, UINT32_MAX)) : 0;
        m_decodeTime = 0;
        return true;
      }
      case 3:
        if (arg == 0) m_paused = 1;
        m_playing = 0;
        return false;
      case 4:
        PlayCue(arg);
        break;
      case 5:
        m_commandIndex = arg;
        break;
      case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        // Operations 6 to 14 jump when the parameter is at least 1 to 9: with parameter 3,
        // operation 8 jumps and 9 falls through. A negative parameter becomes a huge unsigned
        // value and takes every such branch.
        if (static_cast<uint32_t>(m_parameter) >= op - 5) m_commandIndex = arg;
        break;
      default:
        break;
    }
  }
  // A loop of records without a present or an end.
  EndHere();
  return false;
}

}  // namespace engine
