/*
 * Plays a song held in memory by turning the periods of a timer into steps of the song's clock.
 * Open reads the song and gets an output, Play starts the timer, and its ticks run OnPeriod, which
 * sends what is due through a Sink. Stop, Pause, SeekToStart, Close and a new Play go through
 * Interrupt, which ends a running play. mu_ guards the shared state: the methods named Locked
 * expect it held, while Interrupt and its callers take it themselves and must not be called with
 * it held.
 */
#include "platform/midi_sequencer.h"

#include <algorithm>
#include <utility>

#include "platform/audio_devices.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace plat {

class MidiSequencerDevice::Sink final : public SmfSink {
 public:
  explicit Sink(MidiOut& out) : out_(out) {}
  void Short(uint32_t message) override { out_.ShortMessage(message); }
  void Long(const uint8_t* data, size_t size) override { out_.LongMessage(data, size); }

 private:
  MidiOut& out_;
};

MidiSequencerDevice::MidiSequencerDevice(Platform& platform, uint32_t notify_code)
    : platform_(platform), notify_code_(notify_code) {}

MidiSequencerDevice::~MidiSequencerDevice() {
  uint32_t id = 0;
  {
    // Close takes mu_ itself, so the id is read in a scope of its own; with id 0 Close does
    // nothing.
    std::lock_guard<std::mutex> l(mu_);
    id = id_;
  }
  Close(id);
}

bool MidiSequencerDevice::CanPlay() const { return platform_.OpenMidiOut() != nullptr; }

uint32_t MidiSequencerDevice::Open(const uint8_t* data, size_t size) {
  uint32_t old = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    old = id_;
  }
  // The old song goes before the new bytes are checked, so a failed Open leaves nothing open.
  if (old) Close(old);
  SmfSong song(kSmfStandardTempo);
  // A song without a time base cannot be timed: its clock would never move.
  if (!data || !song.ReadMemory(data, size) || !song.CanBeTimed()) return 0;
  std::unique_ptr<MidiOut> out = platform_.OpenMidiOut();
  if (!out) return 0;
  song.Rewind();
  std::lock_guard<std::mutex> l(mu_);
  length_ms_ = song.LengthMs();
  song_ = std::move(song);
  out_ = std::move(out);
  format_ = CdTimeFormat::kMilliseconds;
  at_end_ = false;
  id_ = NewMciDeviceId();
  return id_;
}

// The longest the timer sleeps between two events.
constexpr uint64_t kMostIdlePeriods = 250;

std::unique_ptr<PeriodicTimer> MidiSequencerDevice::EndPlayLocked(uint32_t notice, uint32_t* code) {
  *code = playing_ && notify_ ? notice : 0;
  // The position stays where the periods up to now have moved it.
  if (playing_) song_.Advance(static_cast<uint32_t>(IdlePeriodsLocked() * kSequencerTickMs));
  if (playing_) SilenceLocked();
  playing_ = false;
  notify_ = false;
  // The timer is given up last, since IdlePeriodsLocked above reads it. It can still be there
  // after a play that reached its end by itself.
  return std::move(timer_);
}

// Notes that sound stop with the play.
void MidiSequencerDevice::SilenceLocked() {
  if (!out_) return;
  // Control change 123, all notes off, on each of the 16 channels; for ch = 2 the message is
  // 0x7BB2.
  for (uint32_t ch = 0; ch < 16; ++ch) out_->ShortMessage(0xB0 | ch | 123u << 8);
}

bool MidiSequencerDevice::Interrupt(uint32_t id, uint32_t notice) {
  std::unique_ptr<PeriodicTimer> timer;
  uint32_t code = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (!IsOpenLocked(id)) return false;
    // Kill waits for a running tick, and that tick needs mu_, so killing under the lock could
    // block both for good. The timer is taken out here and killed once the lock is released.
    timer = EndPlayLocked(notice, &code);
  }
  // Waits for a tick that runs; the tick finds the play ended and sends nothing.
  if (timer) timer->Kill();
  if (code) platform_.queue().Post(Message{MsgKind::kPrivate, notify_code_, 0, 0, 0, code, static_cast<intptr_t>(id)});
  return true;
}

bool MidiSequencerDevice::Close(uint32_t id) {
  if (!Interrupt(id, kCdNotifyAborted)) return false;
  std::lock_guard<std::mutex> l(mu_);
  if (out_) out_->Reset();
  out_.reset();
  song_ = SmfSong(kSmfStandardTempo);
  length_ms_ = 0;
  id_ = 0;
  return true;
}

bool MidiSequencerDevice::SetTimeFormat(uint32_t id, CdTimeFormat format) {
  std::lock_guard<std::mutex> l(mu_);
  if (!IsOpenLocked(id) || format == CdTimeFormat::kTmsf) return false;
  format_ = format;
  return true;
}

uint32_t MidiSequencerDevice::InFormatLocked(uint64_t ms) const {
  if (format_ == CdTimeFormat::kMilliseconds) return static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX));
  // 2500 ms give 187 frames, the half frame cut off.
  const CdMsf m = CdMsf::FromFrames(ms * kCdFramesPerSecond / 1000);
  return m.minutes | m.seconds << 8 | m.frames << 16;
}

bool MidiSequencerDevice::Length(uint32_t id, uint32_t* value) const {
  std::lock_guard<std::mutex> l(mu_);
  *value = 0;
  if (!IsOpenLocked(id)) return false;
  *value = InFormatLocked(length_ms_);
  return true;
}

bool MidiSequencerDevice::Position(uint32_t id, uint32_t* value) const {
  std::lock_guard<std::mutex> l(mu_);
  *value = 0;
  if (!IsOpenLocked(id)) return false;
  // The song's clock lags while the timer sleeps: at 100 ms with 5 idle periods of 2 ms, the
  // position is 110 ms.
  const uint64_t now = song_.TimeMs() + (playing_ ? IdlePeriodsLocked() * kSequencerTickMs : 0);
  *value = InFormatLocked(at_end_ ? length_ms_ : std::min(now, length_ms_));
  return true;
}

// A seek stops a play, as a sequencer's seek does.
bool MidiSequencerDevice::SeekToStart(uint32_t id) {
  if (!Interrupt(id, kCdNotifyAborted)) return false;
  std::lock_guard<std::mutex> l(mu_);
  song_.Rewind();
  at_end_ = false;
  return true;
}

bool MidiSequencerDevice::Play(uint32_t id, bool notify) {
  if (!Interrupt(id, kCdNotifySuperseded)) return false;
  std::lock_guard<std::mutex> l(mu_);
  // The lock was free for a moment after Interrupt, so the id is checked again.
  if (!IsOpenLocked(id) || !out_) return false;
  playing_ = true;
  notify_ = notify;
  periods_done_ = 0;
  next_work_ = 1;
  timer_ = platform_.clock().StartSkippingTimer(kSequencerTickMs, [this](uint64_t period) { return OnPeriod(period); });
  if (!timer_) {
    playing_ = false;
    notify_ = false;
    return false;
  }
  return true;
}

bool MidiSequencerDevice::Stop(uint32_t id) { return Interrupt(id, kCdNotifyAborted); }

bool MidiSequencerDevice::Pause(uint32_t id) { return Stop(id); }

bool MidiSequencerDevice::IsPlaying() const {
  std::lock_guard<std::mutex> l(mu_);
  return playing_;
}

uint64_t MidiSequencerDevice::IdlePeriodsLocked() const {
  // The count stops short of the next work, which is left to OnPeriod: with 3 periods done, work
  // due at 8 and 10 passed, it is 7 - 3 = 4.
  const uint64_t passed = timer_ ? std::min(timer_->PeriodsPassed(), next_work_ - 1) : 0;
  return passed > periods_done_ ? passed - periods_done_ : 0;
}

uint64_t MidiSequencerDevice::OnPeriod(uint64_t period) {
  uint32_t code = 0;
  uint32_t id = 0;
  uint64_t next = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    bool more = true;
    for (; periods_done_ < period && more; ++periods_done_) {
      if (!playing_ || !out_) return next_work_;
      if (periods_done_ + 1 < next_work_) {
        song_.Advance(kSequencerTickMs);
        continue;
      }
      Sink sink(*out_);
      // at_end_ is cleared by SeekToStart and Open but not by Play, so a Play after the end
      // finishes at its first period.
      more = at_end_ ? false : song_.PlayDue(sink);
      song_.Advance(kSequencerTickMs);
      // When period 1 has done its work and the next is 5 steps off, next_work_ becomes 6, and
      // periods 2 to 5 only move the song's clock.
      next_work_ = periods_done_ + 1 + (more ? song_.StepsUntilDue(kSequencerTickMs, kMostIdlePeriods) : 1);
    }
    if (more) return next_work_;
    at_end_ = true;
    code = notify_ ? kCdNotifySuccessful : 0;
    id = id_;
    SilenceLocked();
    playing_ = false;
    notify_ = false;
    // From inside the tick only the next ticks stop; the timer object stays
    // until the main thread's next operation takes it.
    if (timer_) timer_->Kill();
    next = next_work_;
  }
  if (code) platform_.queue().Post(Message{MsgKind::kPrivate, notify_code_, 0, 0, 0, code, static_cast<intptr_t>(id)});
  return next;
}

}  // namespace plat
