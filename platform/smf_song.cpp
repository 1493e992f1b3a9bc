#include "platform/smf_song.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/audio_devices.h"

namespace plat {

namespace {

uint32_t ReadBe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// An SMPTE division's frames a second as a fraction: its high byte is the
// negative frame count, -29 standing for drop-frame's 30000 / 1001.
struct FrameRate {
  uint64_t num, den;
};

FrameRate SmpteFrameRate(int32_t division) {
  const int32_t frames = -static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>(division >> 8)));
  return frames == 29 ? FrameRate{30000, 1001} : FrameRate{static_cast<uint64_t>(frames), 1};
}

uint64_t TicksPerFrame(int32_t division) { return static_cast<uint64_t>(division & 0xFF); }

}  // namespace

bool SmfSong::CanBeTimed() const { return smpte() ? TicksPerFrame(division_) != 0 : division_ > 0; }

uint64_t SmfSong::TicksIn(uint64_t ms, int32_t tempo) const {
  if (smpte()) {
    const FrameRate r = SmpteFrameRate(division_);
    return ms * r.num * TicksPerFrame(division_) / (1000 * r.den);
  }
  return ms * static_cast<uint64_t>(division_) * 1000 / static_cast<uint64_t>(tempo);
}

bool SmfSong::Read(const Reader& read, uint32_t size) {
  // Every length is held to what the file has left.
  uint64_t left = size;
  uint8_t head[8];
  if (left < 8 || read(head, 8) != 8) return false;
  left -= 8;
  uint32_t len = ReadBe32(head + 4);
  if (len < 6 || len > left) return false;
  std::vector<uint8_t> header(len);
  if (read(header.data(), len) != len) return false;
  left -= len;
  SmfSong s(default_tempo_);
  s.format_ = header[0] << 8 | header[1];
  int32_t count = header[2] << 8 | header[3];
  s.division_ = header[4] << 8 | header[5];
  for (int32_t i = 0; i < count && left >= 8; ++i) {
    if (read(head, 8) != 8) break;
    left -= 8;
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(ReadBe32(head + 4), left));
    SmfTrack t;
    t.data.resize(n);
    uint32_t got = read(t.data.data(), n);
    t.data.resize(got);
    left -= got;
    t.active = true;
    s.tracks_.push_back(std::move(t));
    if (got < n) break;
  }
  if (s.tracks_.empty()) return false;
  *this = std::move(s);
  return true;
}

bool SmfSong::ReadMemory(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return false;
  size_t pos = 0;
  return Read(
      [&](uint8_t* out, uint32_t wanted) {
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(wanted, size - pos));
        if (n) std::memcpy(out, data + pos, n);
        pos += n;
        return n;
      },
      static_cast<uint32_t>(size));
}

bool SmfSong::ReadVarLen(SmfTrack& t, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (t.pos >= t.data.size()) return false;
    uint8_t b = t.data[t.pos++];
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return true;
}

// Each play starts at the default tempo: a song whose first bars have no
// tempo of their own must not take the tempo its last play ended with.
void SmfSong::Rewind() {
  elapsed_ms_ = 0;
  tick_base_ = 0;
  time_ms_ = 0;
  tempo_ = default_tempo_;
  for (SmfTrack& t : tracks_) {
    t.pos = 0;
    t.running = 0;
    t.active = true;
    uint32_t delta = 0;
    if (!ReadVarLen(t, delta)) t.active = false;
    t.next_tick = delta;
  }
}

int64_t SmfSong::NowTick() const { return static_cast<int64_t>(TicksIn(elapsed_ms_, tempo_) + tick_base_); }

uint64_t SmfSong::StepsUntilDue(uint32_t step_ms, uint64_t most) const {
  bool any = false;
  int64_t next = 0;
  for (const SmfTrack& t : tracks_) {
    if (!t.active) continue;
    next = any ? std::min(next, t.next_tick) : t.next_tick;
    any = true;
  }
  if (!any) return 1;
  // No tempo changes before that event: the ticks follow the tempo now.
  for (uint64_t k = 1; k < most; ++k) {
    if (next <= static_cast<int64_t>(TicksIn(elapsed_ms_ + (k - 1) * step_ms, tempo_) + tick_base_)) return k;
  }
  return most;
}

bool SmfSong::PlayDue(SmfSink& sink) {
  const int64_t now_tick = NowTick();
  bool any = false;
  for (SmfTrack& t : tracks_) {
    if (!t.active) continue;
    any = true;
    while (t.active && t.next_tick <= now_tick) {
      int32_t tempo = ProcessEvent(t, &sink);
      // A tempo of zero would stop the song's clock dead: it is ignored, as
      // every tempo is in SMPTE time.
      if (tempo > 0 && !smpte()) {
        tick_base_ += TicksIn(elapsed_ms_, tempo_);
        elapsed_ms_ = 0;
        tempo_ = tempo;
      }
    }
  }
  return any;
}

int32_t SmfSong::ProcessEvent(SmfTrack& t, SmfSink* sink) {
  if (t.pos >= t.data.size()) {
    t.active = false;
    return 0;
  }
  int32_t tempo = 0;
  uint8_t status = t.data[t.pos];
  if (status < 0x80) {
    status = t.running;
  } else {
    ++t.pos;
  }
  auto remaining = [&t] { return t.data.size() - t.pos; };
  if (status >= 0x80 && status < 0xF0) {
    int n = MidiDataBytes(status);
    if (remaining() < static_cast<size_t>(n)) {
      t.active = false;
      return 0;
    }
    uint32_t d1 = t.data[t.pos++];
    uint32_t d2 = n == 2 ? t.data[t.pos++] : 0;
    if (sink) sink->Short(status | d1 << 8 | d2 << 16);
    t.running = status;
  } else if (status == 0xF0 || status == 0xF7) {
    uint32_t len = 0;
    if (!ReadVarLen(t, len) || len > remaining()) {
      t.active = false;
      return 0;
    }
    // 0xF0 is sent whole; an escaped 0xF7 packet is skipped.
    if (status == 0xF0 && sink) {
      std::vector<uint8_t> msg(size_t{len} + 1, 0xF0);
      if (len) std::memcpy(msg.data() + 1, t.data.data() + t.pos, len);
      sink->Long(msg.data(), msg.size());
    }
    t.pos += len;
  } else if (status == 0xFF) {
    uint32_t len = 0;
    if (remaining() < 1) {
      t.active = false;
      return 0;
    }
    uint8_t type = t.data[t.pos++];
    if (!ReadVarLen(t, len) || type == 0x2F || len > remaining()) {
      t.active = false;
      return 0;
    }
    if (type == 0x51) {
      for (uint32_t i = 0; i < len && i < 3; ++i) tempo = tempo << 8 | t.data[t.pos + i];
    }
    t.pos += len;
  }
  uint32_t delta = 0;
  if (!ReadVarLen(t, delta)) {
    t.active = false;
    return tempo;
  }
  t.next_tick += delta;
  return tempo;
}

uint64_t SmfSong::LengthMs() const {
  if (!CanBeTimed()) return 0;
  // Each track walked alone: the tick of its end and the tempo changes on the way.
  std::vector<std::pair<int64_t, int32_t>> tempos;
  int64_t end = 0;
  SmfSong walk(default_tempo_);
  walk.tracks_ = tracks_;
  walk.Rewind();
  for (SmfTrack& t : walk.tracks_) {
    int64_t last = 0;
    while (t.active) {
      last = t.next_tick;
      int32_t tempo = walk.ProcessEvent(t, nullptr);
      if (tempo > 0) tempos.emplace_back(last, tempo);
    }
    end = std::max(end, last);
  }
  if (smpte()) {
    // Ticks at the division's rate: ms = ticks x 1000 x den / (num x ticks a frame).
    const FrameRate r = SmpteFrameRate(division_);
    const unsigned __int128 ms = static_cast<unsigned __int128>(end) * 1000 * r.den / (r.num * TicksPerFrame(division_));
    return ms > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(ms);
  }
  std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Microseconds as ticks x tempo, summed exactly, then divided once.
  unsigned __int128 us_x_div = 0;
  int64_t at = 0;
  int32_t tempo = default_tempo_;
  for (const auto& [tick, next] : tempos) {
    if (tick >= end) break;
    us_x_div += static_cast<unsigned __int128>(tick - at) * static_cast<uint32_t>(tempo);
    at = tick;
    tempo = next;
  }
  us_x_div += static_cast<unsigned __int128>(end - at) * static_cast<uint32_t>(tempo);
  unsigned __int128 ms = us_x_div / (static_cast<unsigned __int128>(division_) * 1000);
  return ms > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(ms);
}

}  // namespace plat
