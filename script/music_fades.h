// The music as the transitions that change it at the same time start, fade
// and stop it: MIDI songs through the MIDI player, streamed music on sound
// channel 33, by the script's music kind. Every object may be missing; the
// routines then leave that part out.
#pragma once
#include <cstdint>

namespace engine {

class ScriptCore;

// The bound argument of the handler of ops 94 and 95: op 94 starts the
// music (op 95 fades it); a program whose forms end with one more value, a
// CD track, has the second bit (op 94 starts that track).
constexpr int32_t kTransitionStartsMusic = 1;
constexpr int32_t kTransitionEndsWithTrack = 2;

// Starts the loaded music with a fade-in of `ms` (none when ms <= 0),
// looped when `loop` is 1; the music counts as playing in every case.
void StartMusicWithFadeIn(ScriptCore& s, int32_t ms, uint8_t loop);
// Fades the music out over `ms` (stops it when ms <= 0); it no longer
// counts as playing.
void FadeOutMusic(ScriptCore& s, int32_t ms);
// Stops the music at once.
void StopMusic(ScriptCore& s);

// One pass of the loop that keeps the music's fade going while a transition
// holds the thread: the window's slow tick, then whether the fade of `mode`
// (1 fading in, 2 fading out) is still under way. False: the loop is over
// (the quit was confirmed, no window, no music, no player, a MIDI song that
// does not play, or the fade is done).
bool MusicFadePass(ScriptCore& s, uint8_t mode, uint32_t now);

// How a program's transitions with music (ops 94 and 95) start, fade and
// wait on its music: its script context gives its own (ScriptCore::MusicFades).
class IMusicFades {
 public:
  virtual ~IMusicFades() = default;
  // `track` is the CD track of a program with CD music (unused otherwise).
  virtual void StartMusic(ScriptCore& s, int32_t ms, uint8_t loop, int32_t track) = 0;
  virtual void FadeMusic(ScriptCore& s, int32_t ms) = 0;
  // Stops the music at once (the colour fade's stop without time).
  virtual void StopMusic(ScriptCore& s) { engine::StopMusic(s); }
  // One pass of the wait beside the transition; false once it is over.
  virtual bool FadePass(ScriptCore& s, uint8_t mode, uint32_t now) = 0;
  // Whether the command waits for the fade once the picture is done; else
  // it ends with the transition and the fade goes on in the slow update.
  virtual bool WaitsForFadeAfterPicture() const { return true; }
};

// The first branch's: the routines above.
IMusicFades& KolvenMusicFades();

}  // namespace engine
