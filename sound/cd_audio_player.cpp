/*
 * Plays one disc track on a drive opened for that play, and fades it by moving a mixer line.
 * SetTrack only chooses the track; Play opens the drive, works out the span and starts it, and
 * OnPlayNotify later replays or closes. FadeOut and FadeIn only arm a fade: UpdateFade does the
 * steps from the time it is given, and needs one more call after the last step to finish the fade.
 * When the drive fails, Drop closes it and leaves the fade fields alone, while Close resets them.
 */
#include "sound/cd_audio_player.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine_objects.h"
#include "engine/private_messages.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace engine {

namespace {

// The pause after closing the drive once a fade has finished.
constexpr uint32_t kCloseAfterFadeMs = 1000;

// Drops the track in the low byte: 0x1E2D0203 (track 3) gives minute 2, second 45, frame 30.
plat::CdMsf TmsfOf(uint32_t packed) {
  return plat::CdMsf{packed >> 8 & 0xFF, packed >> 16 & 0xFF, packed >> 24 & 0xFF};
}

}  // namespace

CCdAudioPlayer::CCdAudioPlayer(plat::MessageQueue& notify, plat::CdAudioDevice* device, IMixerVolume* mixer,
                               plat::Clock& clock, int32_t drive, int32_t first_track, int32_t last_track)
    : m_notify(&notify),
      m_device(device),
      m_mixer(mixer),
      m_clock(&clock),
      m_firstTrack(first_track),
      m_lastTrack(last_track),
      m_driveIndex(drive) {
  // Drive 3 gives "D:"; the default drive leaves the element empty.
  if (drive != -1) {
    m_driveElement.push_back(static_cast<char>('A' + drive));
    m_driveElement.push_back(':');
  }
}

CCdAudioPlayer::~CCdAudioPlayer() {
  if (m_playing) Close();
}

void CCdAudioPlayer::SetTrackRange(int32_t first, int32_t last) {
  m_firstTrack = first;
  m_lastTrack = last;
}

void CCdAudioPlayer::SetTrack(int32_t track, bool loop) {
  // A running play is not touched. A new loop flag counts when that play ends, a new track at the
  // next play, replay or resume.
  if (m_track == track && (m_loop != 0) == loop) return;
  m_track = track;
  m_loop = loop ? 1 : 0;
}

bool CCdAudioPlayer::Open() {
  char alias[32];
  // The alias is renewed even when opening then fails; the device is opened by its drive index,
  // not by this name.
  std::snprintf(alias, sizeof alias, "CD%lu:", static_cast<unsigned long>(m_clock->Now()));
  m_alias = alias;
  if (!m_device) return false;
  bool media = false;
  const uint32_t id = m_device->Open(m_driveIndex, &media);
  if (id == 0) return false;
  // A drive without a disc was opened all the same, so its id is given back here; m_deviceId is
  // set only when everything succeeded.
  if (!media) {
    m_device->Close(id);
    return false;
  }
  m_deviceId = id;
  return true;
}

bool CCdAudioPlayer::TrackSpan(int32_t track, plat::CdMsf* from, plat::CdMsf* to) {
  plat::CdMsf len;
  // On failure the outputs keep what they held. The start is zero because positions here count
  // from the start of the track.
  if (!m_device || !m_device->TrackLength(m_deviceId, track, &len)) return false;
  *from = plat::CdMsf{};
  *to = TrackEnd(len);
  return true;
}

plat::CdMsf CCdAudioPlayer::TrackEnd(const plat::CdMsf& len) {
  plat::CdMsf end = len;
  // Two seconds short of the end; a track under two seconds keeps its length.
  if (len.seconds >= 2) {
    end.seconds = len.seconds - 2;
  } else if (len.minutes > 0) {
    // Borrows from the minutes: 3:01 becomes 2:59.
    end.seconds = len.seconds + 58;
    end.minutes = len.minutes - 1;
  }
  return end;
}

bool CCdAudioPlayer::GetTrackEnd(int32_t* out_track, uint32_t* tmsf, int32_t track) {
  if (!m_device) return false;
  // Asked between plays, the drive is opened for the question alone.
  uint32_t id = m_deviceId;
  bool media = false;
  if (id == 0 && (id = m_device->Open(m_driveIndex, &media)) == 0) return false;
  plat::CdMsf len;
  const bool known = m_device->TrackLength(id, track, &len);
  // The ids differ only when the drive was opened above; a drive that is in use stays open.
  if (id != m_deviceId) m_device->Close(id);
  if (!known) return false;
  const plat::CdMsf end = TrackEnd(len);
  if (out_track) *out_track = track;
  if (tmsf)
    *tmsf = (static_cast<uint32_t>(track) & 0xFF) | (end.minutes & 0xFF) << 8 | (end.seconds & 0xFF) << 16 |
            (end.frames & 0xFF) << 24;
  return true;
}

void CCdAudioPlayer::Drop() {
  if (m_device && m_deviceId) m_device->Close(m_deviceId);
  m_deviceId = 0;
  m_playing = 0;
}

void CCdAudioPlayer::Play() {
  if (m_track <= 0) return;
  if (m_playing) Close();
  // Without a disc the track is forgotten, as after a failed play.
  if (!Open()) {
    m_track = 0;
    return;
  }
  plat::CdMsf from, to;
  if (!TrackSpan(m_track, &from, &to) || !m_device->Play(m_deviceId, m_track, from, to, true)) {
    Drop();
    m_track = 0;
    return;
  }
  m_paused = 0;
  m_playing = 1;
  // m_fading and m_fadingIn are kept, because FadeIn is refused while playing and so comes before
  // Play. Clearing m_fadeStarted lets that fade count its time from the first UpdateFade after
  // this start.
  m_fadingOut = 0;
  m_fadeDone = 0;
  m_fadeStarted = 0;
  m_lastVolume = 0;
  uint32_t ms = 0;
  // The position at the start is subtracted in GetPosition; when it cannot be read, the
  // milliseconds are reported as 0.
  m_startKnown = m_device->Position(m_deviceId, plat::CdTimeFormat::kMilliseconds, &ms) ? 1 : 0;
  m_startPosition = ms;
}

void CCdAudioPlayer::Close() {
  if (!m_playing) return;
  // Read before the flags are cleared below. It is set when a fade has reached its last step, and
  // makes the caller wait a second once the drive is closed.
  const bool after_fade = m_fadeDone != 0;
  if (m_device && m_deviceId) {
    m_device->Stop(m_deviceId);
    m_device->Close(m_deviceId);
  }
  if (after_fade) m_clock->Sleep(kCloseAfterFadeMs);
  m_deviceId = 0;
  m_playing = 0;
  m_paused = 0;
  m_fading = m_fadingOut = m_fadingIn = m_fadeDone = m_fadeStarted = 0;
  // No real volume equals -1, so the next fade's first step always reaches the mixer.
  m_lastVolume = -1;
  m_startPosition = 0;
  m_startKnown = 0;
}

void CCdAudioPlayer::SetPaused(bool pause) {
  if (m_track <= 0) return;
  if (pause) {
    // While paused a completion notice is ignored and GetPosition fails. The drive stays open so
    // that resuming can ask where it stood.
    m_playing = 0;
    m_paused = 1;
    if (m_device && m_deviceId) m_device->Pause(m_deviceId);
    return;
  }
  int32_t on_disc = 0;
  plat::CdMsf from, to;
  if (!m_device || !m_device->CurrentTrack(m_deviceId, &on_disc) || !TrackSpan(m_track, &from, &to)) {
    Drop();
    return;
  }
  // From where it stood while the disc is still on the track, else from the track's start.
  uint32_t packed = 0;
  if (on_disc == m_track && m_device->Position(m_deviceId, plat::CdTimeFormat::kTmsf, &packed)) from = TmsfOf(packed);
  if (!m_device->Play(m_deviceId, m_track, from, to, true)) {
    Drop();
    return;
  }
  // m_startPosition is left as it was: a resumed track is still measured from its first start.
  m_playing = 1;
  m_paused = 0;
}

void CCdAudioPlayer::OnPlayNotify() {
  if (m_track <= 0 || !m_playing) return;
  plat::CdMsf from, to;
  // A looping track whose span cannot be read ends like one that does not loop.
  if (m_loop && TrackSpan(m_track, &from, &to)) {
    if (!m_device->Play(m_deviceId, m_track, from, to, true)) Drop();
    return;
  }
  Close();
}

bool CCdAudioPlayer::GetPosition(int32_t format, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  for (uint32_t* p : {a, b, c, d})
    if (p) *p = 0;
  if (!m_playing || !m_device) return false;
  const plat::CdTimeFormat f = format == 1   ? plat::CdTimeFormat::kMsf
                               : format == 2 ? plat::CdTimeFormat::kTmsf
                                             : plat::CdTimeFormat::kMilliseconds;
  uint32_t pos = 0;
  if (!m_device->Position(m_deviceId, f, &pos)) return false;
  if (f == plat::CdTimeFormat::kMilliseconds) {
    if (a) *a = m_startKnown ? pos - m_startPosition : 0;
    return true;
  }
  if (a) *a = pos & 0xFF;
  if (b) *b = pos >> 8 & 0xFF;
  if (c) *c = pos >> 16 & 0xFF;
  if (d) *d = pos >> 24 & 0xFF;
  return true;
}

bool CCdAudioPlayer::FadeOut(uint32_t ms) {
  if (!m_playing) return false;
  // With no line to move there is nothing to fade, so the music ends at once and the call still
  // succeeds.
  if (!m_mixer || !m_mixer->HasLine(kCdLine)) {
    Close();
    return true;
  }
  m_fadeLevel = m_mixer->PeekVolume(kCdLine);
  m_fadeStart = 0;
  m_fadeLength = ms;
  m_fading = m_fadingOut = 1;
  m_fadingIn = m_fadeDone = m_fadeStarted = 0;
  m_lastVolume = -1;
  return true;
}

bool CCdAudioPlayer::FadeIn(uint32_t ms) {
  if (m_playing) return false;
  if (!m_mixer || !m_mixer->HasLine(kCdLine)) return true;
  // The line's present volume is the level the fade rises to.
  m_fadeLevel = m_mixer->PeekVolume(kCdLine);
  m_fadeStart = 0;
  m_fadeLength = ms;
  m_fading = m_fadingIn = 1;
  m_fadingOut = m_fadeDone = m_fadeStarted = 0;
  m_lastVolume = -1;
  return true;
}

void CCdAudioPlayer::UpdateFade(uint32_t now) {
  if (!m_fading) return;
  if (!m_fadeStarted) {
    m_fadeStarted = 1;
    m_fadeStart = now;
  }
  // Reached one call after the last volume step. After a fade-out m_fadeDone stays set for Close
  // to see; after a fade-in the exact old level is put back.
  if (m_fadeDone) {
    if (m_fadingOut) {
      m_notify->Post(plat::Message{plat::MsgKind::kPrivate, kMsgCdFadeOutDone});
    } else if (m_fadingIn && m_mixer) {
      m_mixer->SetVolume(kCdLine, m_fadeLevel);
    }
    m_fading = m_fadingOut = m_fadingIn = 0;
    return;
  }
  // The unsigned difference stays right when the clock wraps around.
  uint32_t elapsed = now - m_fadeStart;
  if (elapsed >= m_fadeLength) {
    elapsed = m_fadeLength;
    m_fadeDone = 1;
  }
  int64_t volume = 0;
  if (m_fadeLength) {
    // With level 200 and length 1000, 250 ms in, a fade-out gives 750 * 200 / 1000 = 150 and a
    // fade-in 50. The products are 64-bit so that long fades do not overflow.
    volume = m_fadingOut ? int64_t{m_fadeLength - elapsed} * m_fadeLevel / m_fadeLength
                         : int64_t{m_fadeLevel} * elapsed / m_fadeLength;
  }
  volume = std::clamp<int64_t>(volume, 0, 255);
  // The mixer is called only when the rounded volume changes.
  if (volume != m_lastVolume && m_mixer) {
    m_mixer->SetVolume(kCdLine, static_cast<uint8_t>(volume));
    m_lastVolume = static_cast<int32_t>(volume);
  }
}

}  // namespace engine
