// The run-length block of a flag set (CFlagSet::RunLengthBlock and its
// readers). The walk goes 64 flags at a time to the next change of value,
// so a set costs about one step per run and per 64 flags.
#include <algorithm>
#include <bit>
#include <cstring>
#include <cerrno>

#include "platform/file_ops.h"
#include "script/flag_set.h"

namespace engine {

namespace {

constexpr uint64_t kPieceMax = 0x1FFFFFFF;

void PutRun(std::vector<uint8_t>& out, bool v, uint64_t d) {
  const uint8_t bit = v ? 0x80 : 0x00;
  if (d < 32) {
    out.push_back(static_cast<uint8_t>(bit | d));
  } else if (d <= 0x1FFF) {
    out.push_back(static_cast<uint8_t>(bit | 0x20 | (d >> 8)));
    out.push_back(static_cast<uint8_t>(d));
  } else if (d <= 0x1FFFFF) {
    out.push_back(static_cast<uint8_t>(bit | 0x40 | (d >> 16)));
    out.push_back(static_cast<uint8_t>(d >> 8));
    out.push_back(static_cast<uint8_t>(d));
  } else {
    while (d > 0) {
      const uint64_t k = std::min(d, kPieceMax);
      out.push_back(static_cast<uint8_t>(bit | 0x60 | (k >> 24)));
      out.push_back(static_cast<uint8_t>(k >> 16));
      out.push_back(static_cast<uint8_t>(k >> 8));
      out.push_back(static_cast<uint8_t>(k));
      d -= k;
    }
  }
}

// Sets bits [from, from + d) of `bits`, cut at the end.
void SetRun(std::vector<uint8_t>& bits, uint64_t from, uint64_t d) {
  const uint64_t total = static_cast<uint64_t>(bits.size()) * 8;
  if (from >= total) return;
  uint64_t to = std::min(total, from + std::min<uint64_t>(d, total));
  while (from < to && from % 8) {
    bits[from / 8] |= static_cast<uint8_t>(1u << (from % 8));
    ++from;
  }
  if (to - from >= 8) {
    std::fill(bits.begin() + static_cast<ptrdiff_t>(from / 8), bits.begin() + static_cast<ptrdiff_t>(to / 8), 0xFF);
    from = to / 8 * 8;
  }
  for (; from < to; ++from) bits[from / 8] |= static_cast<uint8_t>(1u << (from % 8));
}

void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> CFlagSet::RunLengthBlock() const {
  std::vector<uint8_t> out(4, 0);
  const size_t bytes = std::min(m_bits.size(), static_cast<size_t>(std::max(m_byteCount, 0)));
  const uint64_t total = static_cast<uint64_t>(bytes) * 8;
  // 64 flags at a time: the bits equal to the run's value are made 0, so
  // the run goes on to the lowest 1 (or past the word).
  auto word = [&](uint64_t i) {
    uint64_t w = 0;
    const size_t from = static_cast<size_t>(i * 8);
    if constexpr (std::endian::native == std::endian::little) {
      if (from + 8 <= bytes) {
        std::memcpy(&w, m_bits.data() + from, 8);
        return w;
      }
    }
    for (size_t k = 0; k < 8 && from + k < bytes; ++k) w |= static_cast<uint64_t>(m_bits[from + k]) << (8 * k);
    return w;
  };
  bool v = false;
  uint64_t run = 0;
  for (uint64_t p = 0; p < total;) {
    const unsigned off = static_cast<unsigned>(p % 64);
    uint64_t w = word(p / 64);
    if (v) w = ~w;
    w >>= off;
    const uint64_t rest = 64 - off;
    uint64_t step = w == 0 ? rest : static_cast<uint64_t>(__builtin_ctzll(w));
    step = std::min(step, total - p);
    run += step;
    p += step;
    // A bit of the other value ends the run (the padding past the last
    // byte is no bit of the store).
    if (step < rest && p < total) {
      if (run > 0) PutRun(out, v, run);  // none before a first set flag
      v = !v;
      run = 0;
    }
  }
  if (run > 0) PutRun(out, v, run);
  PutLe32(out, 0, static_cast<uint32_t>(out.size() - 4));
  return out;
}

bool CFlagSet::SaveRunLength(IStoreFile& f) const {
  const std::vector<uint8_t> block = RunLengthBlock();
  return f.Write(block.data(), block.size());
}

bool CFlagSet::SaveRunLengthToHandle(plat::FileOps& ops, int fd) const {
  const std::vector<uint8_t> block = RunLengthBlock();
  return plat::WriteAll(ops, fd, block.data(), block.size());
}

bool CFlagSet::DecodeRunLength(const uint8_t* codes, size_t n) {
  std::vector<uint8_t> bits(static_cast<size_t>(std::max(m_byteCount, 0)), 0);
  uint64_t at = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t x = codes[i];
    const size_t extra = (x >> 5) & 3;
    if (n - i < extra + 1) return false;
    uint64_t d = x & 0x1F;
    for (size_t k = 1; k <= extra; ++k) d = (d << 8) | codes[i + k];
    i += extra + 1;
    if (x & 0x80) SetRun(bits, at, d);
    at += d;
  }
  m_bits = std::move(bits);
  return true;
}

bool CFlagSet::LoadRunLength(IStoreFile& f) {
  uint32_t raw = 0;
  if (!ReadU32(f, raw) || static_cast<int32_t>(raw) < 0) return false;
  // N comes from the file: read piece by piece, so a damaged count fails at
  // the file's end instead of asking for gigabytes first.
  std::vector<uint8_t> codes;
  for (uint64_t left = raw; left > 0;) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, 65536));
    const size_t have = codes.size();
    codes.resize(have + piece);
    if (!f.Read(codes.data() + have, piece)) return false;
    left -= piece;
  }
  return DecodeRunLength(codes.data(), codes.size());
}

}  // namespace engine
