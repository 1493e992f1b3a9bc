/*
 * Turns the bytes of a cursor file into pictures and timed steps. The entry point looks at the
 * leading tag and hands the data to the animated or the static parser; the animated one passes
 * each frame's chunk back to the static one, so both share the same directory and image handling.
 * All offsets are relative to a bounded view, and the result is written only once parsing has
 * succeeded, so a failure leaves the caller's object as it was.
 */
#include "windows/cursor_file.h"

#include <cstring>

#include "platform/ico.h"

namespace engine {

namespace {

// Every field is read through this bounded view.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  // Subtracting from the size instead of adding to the offset means a huge length from the file
  // cannot wrap round and pass.
  bool Has(size_t at, size_t len) const { return at <= n_ && len <= n_ - at; }
  // The readers here, At and Sub do no checking of their own, so call Has for the span first. Sub
  // borrows the same memory, which must outlive the view.
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(d_[at] | d_[at + 1] << 8); }
  uint32_t U32(size_t at) const {
    return static_cast<uint32_t>(d_[at]) | static_cast<uint32_t>(d_[at + 1]) << 8 |
           static_cast<uint32_t>(d_[at + 2]) << 16 | static_cast<uint32_t>(d_[at + 3]) << 24;
  }
  bool Tag(size_t at, const char* tag) const { return Has(at, 4) && std::memcmp(d_ + at, tag, 4) == 0; }
  const uint8_t* At(size_t at) const { return d_ + at; }
  size_t size() const { return n_; }
  Bytes Sub(size_t at, size_t len) const { return Bytes(d_ + at, len); }

 private:
  const uint8_t* d_;
  size_t n_;
};

// One entry's image, decoded as the icon reader does.
bool DecodeImage(const Bytes& b, CursorPicture& out) {
  plat::IconImage img;
  if (!plat::DecodeIconDib(b.At(0), b.size(), img)) return false;
  out.width = img.width;
  out.height = img.height;
  out.argb = std::move(img.argb);
  return true;
}

// A static cursor (or icon) file: the image closest to 32x32 that decodes.
bool ParseStatic(const Bytes& b, CursorFrames& out) {
  if (!b.Has(0, 6) || b.U16(0) != 0) return false;
  uint16_t type = b.U16(2);
  uint16_t count = b.U16(4);
  if ((type != 1 && type != 2) || count == 0 || !b.Has(6, size_t{16} * count)) return false;
  int best = -1;
  for (int i = 0; i < count; ++i) {
    size_t e = 6 + size_t{16} * static_cast<size_t>(i);
    // A size byte of 0 stands for 256 in the icon directory format.
    int w = b.At(e)[0] ? b.At(e)[0] : 256;
    int h = b.At(e + 1)[0] ? b.At(e + 1)[0] : 256;
    // Entry 0 is kept unless an entry is exactly 32 x 32; other sizes are not compared. Sizes 16,
    // 48, 32 pick the third.
    if (best < 0 || (w == 32 && h == 32)) best = i;
    if (w == 32 && h == 32) break;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      // Pass 0 tries only the preferred entry and pass 1 the others in file order, so one damaged
      // image does not reject the file.
      if ((pass == 0) != (i == best)) continue;
      size_t e = 6 + size_t{16} * static_cast<size_t>(i);
      uint32_t len = b.U32(e + 8);
      uint32_t off = b.U32(e + 12);
      if (!b.Has(off, len)) continue;
      CursorPicture pic;
      if (!DecodeImage(b.Sub(off, len), pic)) continue;
      // Only cursors keep a hot spot in these two fields; icons use them for other data, so theirs
      // is 0, 0.
      int32_t hx = type == 2 ? b.U16(e + 4) : 0;
      int32_t hy = type == 2 ? b.U16(e + 6) : 0;
      // A hot spot outside the picture is pulled to its last column or row: 40 on a width of 32
      // becomes 31.
      pic.hot = plat::Point{hx < pic.width ? hx : pic.width - 1, hy < pic.height ? hy : pic.height - 1};
      out.frames.assign(1, std::move(pic));
      out.steps.assign(1, plat::CursorStep{0, 0});
      return true;
    }
  }
  return false;
}

// Walks the chunks of [begin, end) of a RIFF body; `f` gets each chunk's tag
// offset, payload offset and payload size and answers true to stop.
template <typename F>
bool WalkChunks(const Bytes& b, size_t begin, size_t end, F f) {
  size_t at = begin;
  while (at + 8 <= end) {
    uint32_t len = b.U32(at + 4);
    // The loop condition guarantees end - at >= 8, so this cannot underflow. `end` must not exceed
    // the view's size.
    if (len > end - at - 8) return false;
    if (f(at, at + 8, static_cast<size_t>(len))) return true;
    // Chunks are padded to even length: a payload of 5 advances 8 + 5 + 1 = 14 bytes.
    at += 8 + static_cast<size_t>(len) + (len & 1);
  }
  return false;
}

bool ParseAnimated(const Bytes& b, CursorFrames& out) {
  if (!b.Tag(0, "RIFF") || !b.Has(0, 12) || !b.Tag(8, "ACON")) return false;
  // The RIFF size counts from byte 8; a size larger than the data is cut to what is there.
  size_t end = 8 + static_cast<size_t>(b.U32(4));
  if (end > b.size()) end = b.size();
  bool icon_frames = false;
  bool have_header = false;
  uint32_t header_steps = 0;
  uint32_t default_rate = 0;
  size_t seq_at = 0, seq_len = 0, rate_at = 0, rate_len = 0;
  bool have_seq = false;
  // This first walk only gathers the header and tables, so they may stand before or after the
  // frame list. A repeated chunk replaces the earlier one.
  WalkChunks(b, 12, end, [&](size_t tag, size_t body, size_t len) {
    if (b.Tag(tag, "anih") && len >= 36) {
      have_header = true;
      header_steps = b.U32(body + 8);
      default_rate = b.U32(body + 28);
      icon_frames = (b.U32(body + 32) & 1) != 0;
    } else if (b.Tag(tag, "seq ")) {
      have_seq = true;
      seq_at = body;
      seq_len = len / 4;
    } else if (b.Tag(tag, "rate")) {
      rate_at = body;
      rate_len = len / 4;
    }
    return false;
  });
  if (!have_header || !icon_frames) return false;
  std::vector<CursorPicture> frames;
  bool bad_frame = false;
  WalkChunks(b, 12, end, [&](size_t tag, size_t body, size_t len) {
    if (!b.Tag(tag, "LIST") || len < 4 || !b.Tag(body, "fram")) return false;
    WalkChunks(b, body + 4, body + len, [&](size_t t, size_t fb, size_t flen) {
      if (!b.Tag(t, "icon")) return false;
      CursorFrames one;
      if (!ParseStatic(b.Sub(fb, flen), one)) {
        bad_frame = true;
        return true;
      }
      frames.push_back(std::move(one.frames.front()));
      return false;
    });
    // Stops at the first frame list; one frame that fails to parse rejects the whole animation.
    return true;
  });
  if (bad_frame || frames.empty()) return false;
  // The steps: the sequence when there is one (as many as the header says
  // when it has that many), else every frame in turn.
  size_t steps = frames.size();
  // With 6 sequence entries, a header count of 4 gives 4 steps, while 0 or 8 gives all 6.
  if (have_seq) steps = header_steps > 0 && header_steps <= seq_len ? header_steps : seq_len;
  if (steps == 0) return false;
  std::vector<plat::CursorStep> order;
  order.reserve(steps);
  for (size_t i = 0; i < steps; ++i) {
    uint32_t frame = have_seq ? b.U32(seq_at + 4 * i) : static_cast<uint32_t>(i);
    if (frame >= frames.size()) return false;
    // Rates go by step, not by frame, so a frame shown twice can have two durations. Steps past
    // the table's end use the header's rate.
    uint32_t rate = i < rate_len ? b.U32(rate_at + 4 * i) : default_rate;
    order.push_back(plat::CursorStep{static_cast<int32_t>(frame), JiffiesToMs(rate)});
  }
  out.frames = std::move(frames);
  out.steps = std::move(order);
  return true;
}

}  // namespace

uint32_t JiffiesToMs(uint32_t jiffies) {
  // Rounds to the nearest millisecond: 1 gives 17 and 60 gives 1000. The 64-bit product cannot
  // overflow, and results too large for 32 bits are capped.
  uint64_t ms = (static_cast<uint64_t>(jiffies) * 1000 + 30) / 60;
  return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

bool ParseCursorFile(const uint8_t* data, size_t size, CursorFrames& out) {
  if (!data) return false;
  Bytes b(data, size);
  if (b.Tag(0, "RIFF")) return ParseAnimated(b, out);
  return ParseStatic(b, out);
}

}  // namespace engine
