// The music player of compact-disc tracks: one track of the playable range
// from its start to two seconds before its end, a completion notice to the
// main window (the window calls OnPlayNotify for a successful one), replayed
// when looping; paused and resumed with the program's activation; faded by
// moving the mixer's CD line. A finished fade-out posts kMsgCdFadeOutDone
// to the main window, which then closes the player. Each play opens the
// drive anew. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/cd_audio.h"

namespace plat {
class Clock;
class MessageQueue;
}  // namespace plat

namespace engine {

class IMixerVolume;

class CCdAudioPlayer {
 public:
  // The mixer line the fades move.
  static constexpr int32_t kCdLine = 2;

  // `drive` -1 is the default drive; `device` null plays nothing; `mixer`
  // null fades at once.
  CCdAudioPlayer(plat::MessageQueue& notify, plat::CdAudioDevice* device, IMixerVolume* mixer, plat::Clock& clock,
                 int32_t drive, int32_t first_track, int32_t last_track);
  ~CCdAudioPlayer();
  CCdAudioPlayer(const CCdAudioPlayer&) = delete;
  CCdAudioPlayer& operator=(const CCdAudioPlayer&) = delete;

  // The mixer, when it is made after the player.
  void SetMixer(IMixerVolume* mixer) { m_mixer = mixer; }
  void SetTrackRange(int32_t first, int32_t last);
  void SetTrack(int32_t track, bool loop);
  void Play();
  void Close();
  void SetPaused(bool pause);
  void OnPlayNotify();
  // The position: format 0 the milliseconds since the play started (outputs
  // a), 1 minutes, seconds, frames (a, b, c), 2 track, minutes, seconds,
  // frames (a, b, c, d). False, everything 0, unless playing.
  bool GetPosition(int32_t format, uint32_t* a, uint32_t* b = nullptr, uint32_t* c = nullptr, uint32_t* d = nullptr);
  bool IsPlaying() const { return m_playing != 0; }
  bool IsFading() const { return m_fading != 0; }
  // The position two seconds before the end of `track` (a track under two
  // seconds: its end) as track | minutes << 8 | seconds << 16 | frames << 24,
  // and the track; false when the drive cannot tell the track's length.
  bool GetTrackEnd(int32_t* out_track, uint32_t* tmsf, int32_t track);
  bool FadeOut(uint32_t ms);
  bool FadeIn(uint32_t ms);
  void UpdateFade(uint32_t now);

  // For the main window and tests.
  uint32_t deviceId() const { return m_deviceId; }
  int32_t track() const { return m_track; }
  bool loop() const { return m_loop != 0; }
  int32_t firstTrack() const { return m_firstTrack; }
  int32_t lastTrack() const { return m_lastTrack; }
  const std::string& driveElement() const { return m_driveElement; }
  const std::string& alias() const { return m_alias; }

 private:
  bool Open();
  bool TrackSpan(int32_t track, plat::CdMsf* from, plat::CdMsf* to);
  // Two seconds short of `length`.
  static plat::CdMsf TrackEnd(const plat::CdMsf& length);
  // Closes the device without the rest of Close's work.
  void Drop();

  plat::MessageQueue* m_notify;
  plat::CdAudioDevice* m_device;
  IMixerVolume* m_mixer;
  plat::Clock* m_clock;
  uint32_t m_deviceId = 0;
  uint8_t m_loop = 0;
  int32_t m_firstTrack;
  int32_t m_lastTrack;
  int32_t m_track = 0;
  uint8_t m_playing = 0;
  uint8_t m_startKnown = 0;
  uint32_t m_startPosition = 0;
  uint8_t m_paused = 0;
  uint8_t m_fadeLevel = 0;
  uint32_t m_fadeStart = 0;
  uint32_t m_fadeLength = 0;
  uint8_t m_fading = 0;
  uint8_t m_fadingOut = 0;
  uint8_t m_fadingIn = 0;
  uint8_t m_fadeDone = 0;
  uint8_t m_fadeStarted = 0;
  int32_t m_lastVolume = -1;
  std::string m_driveElement;
  int32_t m_driveIndex;
  std::string m_alias;
};

}  // namespace engine
