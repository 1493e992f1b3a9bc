#include "games/sorbe/sound/mci_midi_player.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/midi_sequencer.h"
#include "platform/platform.h"

namespace sorbe {

namespace {

// The device's answer as the callers count it: 0 success.
uint32_t Result(bool ok) { return ok ? 0 : 1; }

constexpr uint32_t kReadChunk = 2048;

}  // namespace

CMciMidiPlayer::CMciMidiPlayer(plat::Platform& platform, uint32_t notify_code, MixerLookup mixer)
    : clock_(platform.clock()),
      seq_(std::make_unique<plat::MidiSequencerDevice>(platform, notify_code)),
      mixer_(std::move(mixer)) {
  m_usable = CanPlay();
}

CMciMidiPlayer::~CMciMidiPlayer() { Close(); }

uint32_t CMciMidiPlayer::CanPlay() { return seq_->CanPlay() ? 1 : 0; }

bool CMciMidiPlayer::Open(engine::IReadStream* entry, uint32_t size) {
  if (!m_usable) return true;
  Close();
  if (!entry) return false;
  // The bytes as the entry gives them: a size that says more than it holds
  // takes no more memory than the bytes that come.
  std::vector<uint8_t> song;
  while (song.size() < size) {
    const uint32_t want = std::min<uint32_t>(kReadChunk, size - static_cast<uint32_t>(song.size()));
    const size_t at = song.size();
    song.resize(at + want);
    const uint32_t got = entry->Read(song.data() + at, want);
    song.resize(at + std::min(got, want));
    if (got < want) break;
  }
  const uint32_t id = seq_->Open(song.data(), song.size());
  if (!id) return false;
  m_device = id;
  seq_->SetTimeFormat(id, plat::CdTimeFormat::kMilliseconds);
  seq_->Length(id, &m_length);
  return true;
}

uint32_t CMciMidiPlayer::Play(void* window, uint8_t loop) {
  if (!m_usable) return 1;
  if (!m_device) return 0;
  if (m_playing) return 1;
  m_loop = loop;
  seq_->SeekToStart(m_device);
  m_notifyWindow = window;
  if (!seq_->Play(m_device, true)) return 0;
  m_playing = 1;
  return 1;
}

uint32_t CMciMidiPlayer::StopSong() {
  if (!m_usable || !m_playing) return 0;
  const bool ok = seq_->Stop(m_device);
  m_playing = 0;
  m_fading = 0;
  return Result(ok);
}

void CMciMidiPlayer::Close() {
  if (!m_usable || !m_device) return;
  if (m_playing) StopSong();
  seq_->Close(m_device);
  m_device = 0;
}

void CMciMidiPlayer::Pause(uint8_t pause) {
  if (!m_usable || !m_playing) return;
  if (pause) {
    seq_->Pause(m_device);
    return;
  }
  // A paused song still counts as playing, and Play answers at once while
  // it does: the song is marked stopped first so that it starts again.
  m_playing = 0;
  Play(m_notifyWindow, static_cast<uint8_t>(m_loop));
}

void CMciMidiPlayer::OnPlayEnd() {
  if (!m_usable || !m_device || !m_playing || !m_loop) return;
  uint32_t position = 0;
  if (!seq_->Position(m_device, &position) || position < m_length) return;
  seq_->SeekToStart(m_device);
  m_playing = 0;
  Play(m_notifyWindow, static_cast<uint8_t>(m_loop));
}

uint32_t CMciMidiPlayer::BeginFadeOut(int32_t length) {
  if (!m_usable) return 1;
  if (!m_playing) return 0;
  engine::IMixerVolume* mixer = Mixer();
  if (mixer && mixer->HasLine(1)) {
    m_fadeStartVolume = mixer->PeekVolume(1);
    m_fadeLength = static_cast<uint32_t>(std::llabs(static_cast<long long>(length)));
    m_fadeStart = clock_.Now();
    m_fading = 1;
    m_fadeDone = 0;
    return 1;
  }
  // Without a synthesizer line there is nothing to fade with.
  StopSong();
  Close();
  return 1;
}

uint32_t CMciMidiPlayer::FadeStep(uint32_t now) {
  if (!m_usable || !m_fading || m_fadeDone) return 1;
  const uint32_t elapsed = now - m_fadeStart;
  const uint32_t remaining = elapsed >= m_fadeLength ? 0 : m_fadeLength - elapsed;
  uint32_t level = m_fadeLength ? static_cast<uint32_t>(uint64_t{m_fadeStartVolume} * remaining / m_fadeLength) : 0;
  level = std::min<uint32_t>(level, 255);
  engine::IMixerVolume* mixer = Mixer();
  if (mixer) mixer->SetVolume(1, static_cast<uint8_t>(level));
  if (level == 0) {
    m_fadeDone = 1;
    StopSong();
    // The song stays open; the line gets its level back for the next one.
    if (mixer) mixer->SetVolume(1, m_fadeStartVolume);
  }
  return 0;
}

bool CMciMidiPlayer::GetPosition(uint32_t mode, uint32_t* elapsed, uint32_t* seconds, uint32_t* frames) {
  if (elapsed) *elapsed = 0;
  if (seconds) *seconds = 0;
  if (frames) *frames = 0;
  if (!m_usable) return true;
  if (!m_playing) return false;
  seq_->SetTimeFormat(m_device, mode == 1 ? plat::CdTimeFormat::kMsf : plat::CdTimeFormat::kMilliseconds);
  uint32_t position = 0;
  const bool ok = seq_->Position(m_device, &position);
  if (ok && mode == 1) {
    if (seconds) *seconds = position >> 8 & 0xFF;
    if (frames) *frames = position >> 16 & 0xFF;
  } else if (ok && elapsed) {
    // The position itself, less the offset when one is set.
    *elapsed = m_positionOffsetSet ? position - m_positionOffset : position;
  }
  seq_->SetTimeFormat(m_device, plat::CdTimeFormat::kMilliseconds);
  return ok;
}

}  // namespace sorbe
