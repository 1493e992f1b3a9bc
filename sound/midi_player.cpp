/*
 * Plays MIDI songs kept in slots, on a timer that skips the periods in which nothing is due.
 * LoadSong fills a slot and selects it, and Play starts the selected one. OnPeriod runs TickLocked
 * on working periods and only moves the song's clock on idle ones. Whoever changes the song or a
 * fade in between calls CatchUpLocked first, then WorkChangedLocked. The player's state is under
 * mu_ and the timer pointer under timer_mu_; killing a timer whose tick may be running must be
 * done without mu_, because the tick takes it.
 */
#include "sound/midi_player.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace engine {

namespace {

// The timer a tick runs for on this thread (so Kill knows it is called
// from inside the tick).
thread_local const CMmTimer* t_ticking = nullptr;

// MIDI's default main volume, until a song sets its own.
constexpr uint8_t kDefaultChannelVolume = 100;
// Counted in steps of the 0 to 127 channel volume, to which it is added: the default 100 becomes
// 10.
constexpr float kFullAttenuation = -90.0f;
// The longest the timer sleeps between two events: it counts the periods
// it let pass when it ticks, so this is only how often it looks.
constexpr uint64_t kMostIdlePeriods = 250;

}  // namespace

// ---------------------------------------------------------------------------
// Timer.

CMmTimer::CMmTimer(plat::Clock& clock) : clock_(clock) {}

// A derived class whose ticks use its own members must kill the timer in its own destructor, since
// those members are gone by now.
CMmTimer::~CMmTimer() { Kill(); }

// The timer's tick runs marked as this timer's (Kill from inside it).
template <class F>
static auto AsTick(const CMmTimer* timer, F f) {
  // The outer mark is put back afterwards, so a nested tick does not erase it.
  const CMmTimer* outer = t_ticking;
  t_ticking = timer;
  auto r = f();
  t_ticking = outer;
  return r;
}

// Without a callback the virtual OnTick runs. A period below m_minPeriod is raised to it.
bool CMmTimer::Start(uint32_t period_ms, void (*callback)(void*), void* user) {
  Kill();
  std::lock_guard<std::mutex> l(timer_mu_);
  killed_in_tick_ = false;
  timer_ = clock_.StartTimer(std::max(period_ms, m_minPeriod), [this, callback, user] {
    AsTick(this, [&] {
      if (callback) {
        callback(user);
      } else {
        OnTick();
      }
      // Only there because AsTick hands back a result.
      return 0;
    });
  });
  return timer_ != nullptr;
}

// OnPeriod's result tells the clock the next period to call for; the ones before it pass without a
// call.
bool CMmTimer::StartSkipping(uint32_t period_ms) {
  Kill();
  std::lock_guard<std::mutex> l(timer_mu_);
  killed_in_tick_ = false;
  timer_ = clock_.StartSkippingTimer(std::max(period_ms, m_minPeriod),
                                     [this](uint64_t period) { return AsTick(this, [&] { return OnPeriod(period); }); });
  return timer_ != nullptr;
}

uint64_t CMmTimer::PeriodsPassed() const {
  std::lock_guard<std::mutex> l(timer_mu_);
  // Zero without a live timer, so CatchUpLocked then moves nothing.
  return timer_ && !killed_in_tick_ ? timer_->PeriodsPassed() : 0;
}

void CMmTimer::Poke() {
  std::lock_guard<std::mutex> l(timer_mu_);
  if (timer_ && !killed_in_tick_) timer_->Poke();
}

void CMmTimer::Kill() {
  std::unique_ptr<plat::PeriodicTimer> t;
  {
    std::lock_guard<std::mutex> l(timer_mu_);
    if (!timer_) return;
    if (t_ticking == this) {
      // The timer object stays until the next Start or Kill from outside:
      // it is running this very tick.
      timer_->Kill();
      killed_in_tick_ = true;
      return;
    }
    // Taken out under the lock but killed after it is released: a running tick may need timer_mu_
    // itself, and the kill waits for that tick.
    t = std::move(timer_);
  }
  t->Kill();
}

bool CMmTimer::IsRunning() const {
  std::lock_guard<std::mutex> l(timer_mu_);
  return timer_ && !killed_in_tick_;
}

// ---------------------------------------------------------------------------
// Player.

int32_t MidiSlotFromName(const char* name) {
  if (!name) return 0;
  int32_t slot = 0;
  for (const char* p = name; p[0] && p[1]; ++p) {
    // The last pair of digits wins, plus one: "song07" gives 8 and "song123" gives 24. A name
    // without a pair gives 0, which Play does not start.
    if (p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9') slot = (p[0] - '0') * 10 + (p[1] - '0') + 1;
  }
  return slot;
}

CMidiPlayer::CMidiPlayer(plat::Platform& platform, MidiSongSlotRule slot_rule)
    : CMmTimer(platform.clock()), platform_(platform), slot_rule_(slot_rule ? slot_rule : &MidiSlotFromName) {
  channel_volume_.fill(kDefaultChannelVolume);
  // Opened only to learn whether there is an output; it is released when the constructor ends.
  // Without one, LoadSong and Play report success and do nothing.
  std::unique_ptr<plat::MidiOut> probe = platform_.OpenMidiOut();
  m_deviceAvailable = probe ? 1 : 0;
}

CMidiPlayer::~CMidiPlayer() {
  Stop();
  // Stop returns early when nothing plays, so a timer that ended its own song is still to be
  // killed, before mu_ is taken.
  Kill();
  std::lock_guard<std::mutex> l(mu_);
  for (Song& s : songs_) s = Song{};
  CloseOutput();
}

bool CMidiPlayer::LoadSong(IReadStream* file, uint32_t size, const char* name, uint8_t reserved) {
  if (!m_deviceAvailable) return true;
  int32_t slot = slot_rule_(name);
  if (slot < 0 || slot >= kMidiSongSlots) return false;
  std::lock_guard<std::mutex> l(mu_);
  // The slot is selected before the file is read, so after a failed read Play starts on an empty
  // slot and sends no notes.
  m_loadedSong = slot;
  Song& song = songs_[static_cast<size_t>(slot)];
  // A filled slot is not read again; FreeSong empties it.
  if (song.track_count > 0) return true;
  if (!file) return false;
  // Read into a local song, so a failure leaves the slot as it was.
  Song s;
  if (!s.smf.Read([file](uint8_t* out, uint32_t wanted) { return file->Read(out, wanted); }, size)) return false;
  s.track_count = static_cast<int32_t>(s.smf.track_count());
  s.name = name ? name : "";
  // The empty slot a play stands on gets its song: the next period plays it.
  const bool played = slot == m_currentSong && m_playing;
  // The periods gone by are settled while the slot is still empty; afterwards they would move the
  // new song's clock past its beginning.
  if (played) CatchUpLocked();
  song = std::move(s);
  if (played) WorkChangedLocked();
  return true;
}

void CMidiPlayer::Send(uint32_t message) {
  if (out_) out_->ShortMessage(message);
}

void CMidiPlayer::OpenOutput() {
  if (!out_) out_ = platform_.OpenMidiOut();
}

void CMidiPlayer::SendCloseSequence() {
  if (!out_) return;
  // Controller 123 is all notes off; for channel 3 the message is 0x7BB3. Stop and system reset
  // follow.
  for (uint32_t ch = 0; ch < 16; ++ch) Send(0xB0 | ch | 123u << 8);
  Send(0xFC);
  Send(0xFF);
  out_->Reset();
}

void CMidiPlayer::CloseOutput() {
  SendCloseSequence();
  out_.reset();
}

void CMidiPlayer::ResendVolumes(int32_t delta) {
  int32_t att = static_cast<int32_t>(attenuation_);
  for (uint32_t ch = 0; ch < 16; ++ch) {
    // The stored volume is not changed, so a delta of -255 silences every channel and a later call
    // with 0 brings it back. A stored 100 at attenuation -45.9 is sent as 55, as the cast cuts the
    // fraction.
    int32_t v = std::clamp(channel_volume_[ch] + delta + att, 0, 127);
    Send(0xB0 | ch | 7u << 8 | static_cast<uint32_t>(v) << 16);
  }
}

bool CMidiPlayer::Play(void* window, uint8_t loop, uint8_t restart) {
  if (!m_deviceAvailable || m_loadedSong < 1) return true;
  // A song that is fading out is ended at once, so that the code below starts the selected song
  // instead of finding one still playing.
  if (m_fadeOutPending) {
    {
      std::lock_guard<std::mutex> l(mu_);
      attenuation_ = 0;
    }
    Stop();
  }
  {
    std::lock_guard<std::mutex> l(mu_);
    // While a song plays, a newly loaded one does not replace it; `restart` only rewinds the
    // current song.
    if (m_playing) {
      if (restart && m_currentSong > 0) {
        // Periods already passed belong to the old position, so they are counted before the
        // rewind.
        CatchUpLocked();
        songs_[static_cast<size_t>(m_currentSong)].smf.Rewind();
        WorkChangedLocked();
      }
      return true;
    }
  }
  // A tick that ended the song may still hold the old timer.
  Kill();
  std::lock_guard<std::mutex> l(mu_);
  m_currentSong = m_loadedSong;
  songs_[static_cast<size_t>(m_currentSong)].smf.Rewind();
  OpenOutput();
  loop_ = loop;
  m_playing = 1;
  StartTicksLocked();
  return true;
}

// The caller holds mu_, and StartSkipping kills any old timer, so no tick may be running here:
// Play kills it beforehand, and SetPaused comes here only when none is running.
void CMidiPlayer::StartTicksLocked() {
  periods_done_ = 0;
  next_work_ = 1;
  StartSkipping(kMidiTickMs);
}

void CMidiPlayer::CatchUpLocked() {
  if (!m_playing) return;
  const uint64_t passed = PeriodsPassed();
  // Stops short of next_work_, which is left to the tick. With 10 done and work due at 50, 30
  // passed periods bring it to 30, and 60 only to 49.
  while (periods_done_ < passed && periods_done_ + 1 < next_work_) {
    ++periods_done_;
    PassIdlePeriodLocked();
  }
}

void CMidiPlayer::WorkChangedLocked() {
  // Call after CatchUpLocked; otherwise this could name a period that has already passed.
  next_work_ = periods_done_ + 1;
  Poke();
}

bool CMidiPlayer::PlayFromSilence(void* window, uint8_t loop, uint8_t restart) {
  {
    std::lock_guard<std::mutex> l(mu_);
    attenuation_ = kFullAttenuation;
  }
  return Play(window, loop, restart);
}

void CMidiPlayer::Stop() {
  if (!m_deviceAvailable) return;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (m_currentSong == 0 || !m_playing) return;
    attenuation_ = 0;
    // A tick that waits for the lock finds the song stopped and does nothing.
    m_playing = 0;
  }
  // Called without mu_, as it waits for a running tick that may itself be waiting for mu_.
  Kill();
  std::lock_guard<std::mutex> l(mu_);
  CloseOutput();
  m_playing = 0;
  m_fadeOutPending = 0;
}

void CMidiPlayer::StopLocked() {
  Kill();  // from inside the tick: only the next ticks stop
  CloseOutput();
  m_fadeOutPending = 0;
  m_playing = 0;
}

void CMidiPlayer::ClearCurrentSong() {
  std::lock_guard<std::mutex> l(mu_);
  // Settled while the song is still current, so its clock gets the time it played. Later ticks
  // find no song and send nothing.
  CatchUpLocked();
  m_currentSong = 0;
}

void CMidiPlayer::FreeSong(int32_t slot) {
  if (slot < 0 || slot >= kMidiSongSlots) return;
  std::lock_guard<std::mutex> l(mu_);
  if (slot == m_currentSong && m_playing) return;  // the ticks read it
  songs_[static_cast<size_t>(slot)] = Song{};
}

void CMidiPlayer::SetPaused(uint8_t paused) {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (m_currentSong == 0 || !m_playing) return;
  }
  if (paused && IsRunning()) {
    {
      // The song's clock holds where the periods up to now have moved it.
      std::lock_guard<std::mutex> l(mu_);
      // Must come before the kill, after which the timer no longer tells the passed periods.
      CatchUpLocked();
    }
    Kill();  // waits for a tick that runs
    std::lock_guard<std::mutex> l(mu_);
    // Silences the notes still sounding. m_playing stays set, so a pause is a playing song without
    // a running timer.
    ResendVolumes(-255);
  } else if (!paused && !IsRunning()) {
    std::lock_guard<std::mutex> l(mu_);
    // The period count begins anew, while the song's clock goes on from where it was held.
    StartTicksLocked();
    ResendVolumes(0);
  }
}

void CMidiPlayer::FadeOut(int32_t length) {
  std::lock_guard<std::mutex> l(mu_);
  if (!m_playing) return;
  CatchUpLocked();
  attenuation_ = 0;
  fade_elapsed_ = 0;
  // The length counts ticks, not milliseconds; with 0 the song ends on the next tick.
  fade_length_ = length;
  m_fadeOutPending = 1;
  WorkChangedLocked();
}

void CMidiPlayer::FadeIn(int32_t length) {
  std::lock_guard<std::mutex> l(mu_);
  CatchUpLocked();
  attenuation_ = kFullAttenuation;
  fade_length_ = length;
  fade_elapsed_ = 0;
  // There is no check for a playing song: the fade can be armed before Play and waits for the
  // first ticks.
  m_fadeInPending = 1;
  WorkChangedLocked();
}

bool CMidiPlayer::GetPlayPosition(uint32_t reserved, uint32_t* ms, uint32_t* sixtieths, uint32_t* ms2) {
  std::lock_guard<std::mutex> l(mu_);
  // Brings the song's clock up to now; between two events it would otherwise lag by the skipped
  // periods.
  CatchUpLocked();
  uint32_t t = 0;
  bool ok = m_currentSong > 0 && m_playing;
  if (ok) t = static_cast<uint32_t>(songs_[static_cast<size_t>(m_currentSong)].smf.TimeMs());
  if (ms) *ms = t;
  if (ms2) *ms2 = t;
  // 1500 ms are 90 sixtieths; the product is 64-bit so that long times do not overflow.
  if (sixtieths) *sixtieths = static_cast<uint32_t>(uint64_t{t} * 60 / 1000);
  return ok;
}

void CMidiPlayer::Sink::Short(uint32_t message) {
  uint32_t status = message & 0xFF;
  if ((status & 0xF0) == 0xB0 && (message >> 8 & 0xFF) == 7) {
    int32_t d2 = static_cast<int32_t>(message >> 16 & 0xFF);
    // The song's own value is stored and only the sent one is lowered, so a volume change during a
    // fade does not break the fade. At attenuation -30 a volume of 100 is stored as 100 and sent
    // as 70.
    player_.channel_volume_[status & 0x0F] = static_cast<uint8_t>(d2);
    d2 = std::clamp(d2 + static_cast<int32_t>(player_.attenuation_), 0, 127);
    message = (message & 0xFFFF) | static_cast<uint32_t>(d2) << 16;
  }
  player_.Send(message);
}

void CMidiPlayer::Sink::Long(const uint8_t* data, size_t size) {
  if (player_.out_) player_.out_->LongMessage(data, size);
}

void CMidiPlayer::OnTick() {
  std::lock_guard<std::mutex> l(mu_);
  TickLocked();
}

uint64_t CMidiPlayer::OnPeriod(uint64_t period) {
  std::lock_guard<std::mutex> l(mu_);
  // A late call makes up every period it missed, in order. A song that ends on the way stops the
  // loop.
  while (periods_done_ < period && m_playing) {
    ++periods_done_;
    if (periods_done_ < next_work_) {
      PassIdlePeriodLocked();
      continue;
    }
    TickLocked();
    // After work in period 10 with the next event 40 steps away, this is 50, and periods 11 to 49
    // only move the clock.
    next_work_ = periods_done_ + PeriodsToWorkLocked();
  }
  return next_work_;
}

void CMidiPlayer::PassIdlePeriodLocked() {
  if (!m_playing || m_currentSong <= 0 || songs_[static_cast<size_t>(m_currentSong)].track_count == 0) return;
  songs_[static_cast<size_t>(m_currentSong)].smf.Advance(kMidiTickMs);
}

uint64_t CMidiPlayer::PeriodsToWorkLocked() {
  // Fades count ticks, so they need each period.
  if (!m_playing || m_fadeOutPending || m_fadeInPending) return 1;
  // An empty slot has nothing due; LoadSong wakes the timer when it fills the slot.
  if (m_currentSong <= 0 || songs_[static_cast<size_t>(m_currentSong)].track_count == 0) return kMostIdlePeriods;
  return songs_[static_cast<size_t>(m_currentSong)].smf.StepsUntilDue(kMidiTickMs, kMostIdlePeriods);
}

void CMidiPlayer::TickLocked() {
  if (!m_playing) return;
  m_inTick = 1;
  if (m_currentSong <= 0 || songs_[static_cast<size_t>(m_currentSong)].track_count == 0) {
    m_inTick = 0;
    return;
  }
  plat::SmfSong& s = songs_[static_cast<size_t>(m_currentSong)].smf;
  if (m_fadeOutPending) {
    if (fade_elapsed_ < fade_length_) {
      // With length 900 each tick takes 0.1 off. The channels are told only every 50 ticks, here
      // in steps of 5, which keeps the message traffic low.
      attenuation_ -= 90.0f / static_cast<float>(fade_length_);
      if (fade_elapsed_ % 50 == 49) ResendVolumes(0);
      ++fade_elapsed_;
    } else {
      ResendVolumes(-255);
      // Back to full volume for the next play, after the channels have been silenced.
      attenuation_ = 0;
      StopLocked();
      m_inTick = 0;
      return;
    }
  } else if (m_fadeInPending) {
    if (fade_elapsed_ < fade_length_) {
      attenuation_ += 90.0f / static_cast<float>(fade_length_);
      if (fade_elapsed_ % 50 == 49) ResendVolumes(0);
      ++fade_elapsed_;
    } else {
      // Set outright, so the rounding of the many small steps leaves nothing behind.
      attenuation_ = 0;
      ResendVolumes(0);
      m_fadeInPending = 0;
    }
  }
  // The due events go out before the clock moves on. A false result is taken as the end of the
  // song.
  bool any = s.PlayDue(sink_);
  s.Advance(kMidiTickMs);
  if (!any) {
    if (!loop_) {
      StopLocked();
    } else {
      // The loop restart closes the output as the end of a song does, then
      // plays again from the start on the same timer.
      SendCloseSequence();
      // Comes after the advance above, so the next tick begins at the song's start.
      s.Rewind();
    }
  }
  m_inTick = 0;
}

}  // namespace engine
