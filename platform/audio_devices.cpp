/*
 * Records MIDI output with clock times, turns the record into Standard MIDI File bytes, and keeps
 * the mixer's line values within their ranges. RecordingMidiOut stamps a message and adds it to
 * the MidiLog before passing it to the next output, if there is one. ToSmf encodes a copy of the
 * events, so the log's mutex is held only for the copying and new messages can arrive meanwhile.
 * SoftMixer takes no lock.
 */
#include "platform/audio_devices.h"

#include "platform/clock.h"
#include "platform/files.h"

namespace plat {

int MidiDataBytes(uint8_t status) {
  switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0:
      return 2;
    case 0xC0: case 0xD0:
      return 1;
    default:
      return 0;
  }
}

// Seven-bit groups are gathered lowest first and written highest first. `n` has already dropped
// when the byte is built, so every byte but the last gets the 0x80 continuation bit: 200 becomes
// 0x81 0x48.
void PutMidiVarLen(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value && n < 5);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

void MidiLog::Add(uint32_t at, std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> l(mu_);
  events_.push_back(MidiEvent{at, std::move(bytes)});
}

std::vector<MidiEvent> MidiLog::Events() const {
  std::lock_guard<std::mutex> l(mu_);
  return events_;
}

void MidiLog::Clear() {
  std::lock_guard<std::mutex> l(mu_);
  events_.clear();
}

std::vector<uint8_t> MidiLog::ToSmf() const {
  std::vector<MidiEvent> events = Events();
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};  // a quarter is one second
  uint32_t last = 0;
  for (const MidiEvent& e : events) {
    // An event stamped earlier than `last` gets delta 0 and leaves `last` alone, so time never
    // runs backwards: after one at 100, events at 90 and 120 get 0 and 20.
    PutMidiVarLen(track, static_cast<uint32_t>(TimeDiff(e.at, last) > 0 ? e.at - last : 0));
    if (TimeDiff(e.at, last) > 0) last = e.at;
    const std::vector<uint8_t>& b = e.bytes;
    if (!b.empty() && b[0] >= 0x80 && b[0] < 0xF0 && b.size() == 1u + MidiDataBytes(b[0])) {
      track.insert(track.end(), b.begin(), b.end());
    } else if (!b.empty() && b[0] == 0xF0) {
      track.push_back(0xF0);
      // The length leaves out the 0xF0 already written.
      PutMidiVarLen(track, static_cast<uint32_t>(b.size() - 1));
      track.insert(track.end(), b.begin() + 1, b.end());
    } else {
      track.push_back(0xF7);
      PutMidiVarLen(track, static_cast<uint32_t>(b.size()));
      track.insert(track.end(), b.begin(), b.end());
    }
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8, 'M', 'T', 'r', 'k'};
  // The chunk length precedes the data, big-endian, so the track must be complete first.
  uint32_t n = static_cast<uint32_t>(track.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

bool MidiLog::WriteSmf(const std::filesystem::path& path) const {
  std::vector<uint8_t> bytes = ToSmf();
  return WriteWholeFile(path, bytes.data(), bytes.size());
}

RecordingMidiOut::RecordingMidiOut(Clock& clock, std::shared_ptr<MidiLog> log, std::unique_ptr<MidiOut> next)
    : clock_(clock), log_(std::move(log)), next_(std::move(next)) {}

void RecordingMidiOut::ShortMessage(uint32_t message) {
  uint8_t status = static_cast<uint8_t>(message);
  std::vector<uint8_t> bytes = {status};
  // Only the data bytes the status calls for are logged: 0x05C0 gives C0 05.
  for (int i = 1; i <= MidiDataBytes(status); ++i) bytes.push_back(static_cast<uint8_t>(message >> (8 * i)));
  log_->Add(clock_.Now(), std::move(bytes));
  if (next_) next_->ShortMessage(message);
}

void RecordingMidiOut::LongMessage(const uint8_t* data, size_t size) {
  log_->Add(clock_.Now(), std::vector<uint8_t>(data, data + size));
  if (next_) next_->LongMessage(data, size);
}

void RecordingMidiOut::Reset() {
  log_->Add(clock_.Now(), {});
  if (next_) next_->Reset();
}

bool SoftMixer::Read(int line, uint32_t& value) const {
  if (!available || refuse_reads || line < 0 || line >= kLines || !lines[static_cast<size_t>(line)].has_control)
    return false;
  value = lines[static_cast<size_t>(line)].value;
  return true;
}

bool SoftMixer::Set(int line, uint32_t value) {
  if (!available || refuse_writes || line < 0 || line >= kLines || !lines[static_cast<size_t>(line)].has_control)
    return false;
  Line& l = lines[static_cast<size_t>(line)];
  l.value = value < l.minimum ? l.minimum : value > l.maximum ? l.maximum : value;
  // Runs after the clamped value is stored, so a callback that reads the line sees the new value;
  // it also runs when the value stays the same.
  if (on_change) on_change(line);
  return true;
}

}  // namespace plat
