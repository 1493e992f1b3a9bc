// The rules of the sound commands that every program's handlers share: the
// objects they use, a value's effect channel, the channel records' names,
// the streamed music's load, an effect's load, the voice's end, a channel's
// play position and the reload of everything the record holds after the
// sound device restarted (a change of the output rate).
#pragma once
#include <cstdint>
#include <string>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "platform/platform.h"
#include "script/script_core.h"

namespace engine {

namespace sound_rules {

constexpr int32_t kVoice = 32;
constexpr int32_t kMusic = 33;
constexpr int32_t kEffectChannels = 32;
constexpr const char* kMusicLoadFailed = "音楽ファイルの読み込みに失敗しました。";
constexpr const char* kEffectLoadFailed = "効果音ファイルの読み込みに失敗しました。";

// Channel states of the script's record.
constexpr uint8_t kFree = 0;
constexpr uint8_t kLoaded = 1;
constexpr uint8_t kStarted = 2;  // looping, or not waited for
constexpr uint8_t kOnce = 4;     // released at its end

// The arguments ops 119 and 120 may be bound with (0 is KOLVEN's form):
// op 119 without the skip by a held Ctrl key; op 120 looking the voice up
// quietly and showing its own message when it is missing or unloadable.
constexpr int32_t kVoiceWithoutCtrlSkip = 1;
constexpr int32_t kVoiceLoadShowsFailure = 1;
constexpr const char* kVoiceLoadFailed = "音声ファイルの読み込みに失敗しました。";

// Music modes of opcode 112 (and of the reload).
constexpr uint8_t kModeLoop = 0;
constexpr uint8_t kModeLoadOnly = 1;
constexpr uint8_t kModeOnce = 2;

void ShowFailure(const char* text);

// The objects the sound commands use; any may be null.
struct Sound {
  EngineContext* ctx = nullptr;
  ISoundSystem* system = nullptr;
  ISoundManager* manager = nullptr;
  IMidiPlayer* midi = nullptr;
  IMixerVolume* mixer = nullptr;
  IScriptHost* host = nullptr;

  explicit Sound(ScriptCore& s)
      : ctx(EngineContext::Current()),
        system(s.links().soundSystem),
        manager(system ? system->manager() : nullptr),
        midi(s.links().midi),
        mixer(s.links().mixer),
        host(s.links().host) {}
  bool HasMidiDevice() const { return midi && midi->IsDeviceAvailable(); }
  const EngineSettings& settings() const { return ctx->settings; }
  void SetMixer(int32_t line, uint8_t volume) {
    if (mixer) mixer->SetVolume(line, volume);
  }
  void Sleep(uint32_t ms) {
    if (ctx && ctx->platform) ctx->platform->clock().Sleep(ms);
  }
  // The music set's open entry is closed (the stream keeps its own).
  void CloseMusicEntry() {
    if (IDataSet* set = host ? host->ArchiveSetOf(kArchiveMusic) : nullptr) set->CloseFile();
  }
};

// An effect channel from a value: the remainder of a signed division by 32;
// a negative one means none (-1).
int32_t EffectChannel(int32_t value);
// The channel's name in the record: all 13 bytes a name has, and the
// terminator the record keeps after them.
void SetChannelName(ScriptCore& s, int32_t ch, const std::string& name);
std::string ChannelName(const ScriptCore& s, int32_t ch);
bool IsSkippingNow(const ScriptCore& s);
void ShowWaitMark(ScriptCore& s);
// A play position into a variable, or into a flag (set when not 0).
void StorePosition(ScriptCore& s, uint8_t target, uint16_t number, uint32_t ms);
uint8_t MusicStateOfMode(uint8_t mode);
// Loads the streamed music `name` on channel 33 and, for the play modes with
// the music on, starts it. False (after the message, the record of channel
// 33 cleared) when the track cannot be had.
bool LoadStreamMusic(ScriptCore& s, Sound& snd, const std::string& name, uint8_t mode);
// Plays the loaded music again, looping when `loop` is 1: a MIDI song
// from its start (from silence with a fade-in over `ms` when above 0, the
// device's 400 ms settle either way), the streamed track held on channel
// 33 (a fade-in when ms > 0); muted with the music off. It counts as
// playing in every case. Op 113 and the programs' transitions share it.
void RestartMusic(ScriptCore& s, Sound& snd, int32_t ms, uint8_t loop);
// Loads the effect `name` into channel `ch` (after releasing it); the
// message when it cannot be loaded, and with `missing_fails` also when no
// set has it. True when loaded.
bool LoadEffect(Sound& snd, int32_t ch, const std::string& name, bool missing_fails = false);
// A voice that plays or is waited for stops.
void EndVoice(ScriptCore& s, Sound& snd);
// The play position of a channel while it plays, else 0.
uint32_t ChannelPosition(Sound& snd, int32_t ch);
// The music's play position by its kind while it plays, else 0: kind 1 the
// song's on `midi`, kind 2 channel 33's; any other kind's (a CD's) is
// `other_ms`, which the program's own player gives.
uint32_t MusicPositionOfKind(Sound& snd, IMidiPlayer* midi, uint8_t kind, uint32_t other_ms);
// After the device restarted: the effects and the streamed music the record
// holds are loaded again, and those that played are started again. The MIDI
// song does not use the device; the voice is not reloaded. With
// `streamed_only` the music is always the streamed kind (a program without
// MIDI), else its name tells.
void ReloadSounds(ScriptCore& s, Sound& snd, bool streamed_only = false);

}  // namespace sound_rules

// What a program's own music and timing add to the shared handlers of ops
// 123, 124, 159 and 180; its script context gives its own
// (ScriptCore::SoundHooks). The defaults are KOLVEN's: the script's
// durations as they stand, and the music a MIDI song (kind 1) or a track
// streamed on channel 33 (kind 2) as its name tells.
class ISoundHooks {
 public:
  virtual ~ISoundHooks() = default;
  // A fade's duration as the program takes it (op 123); below 1 the
  // channel stops at once.
  virtual int32_t FadeDuration(ScriptCore& s, int32_t ms) { return ms; }
  // Music of a kind besides 1 and 2 (a CD): its play position (op 124; 0
  // while it does not play) and the mixer line its volume drives (op 159;
  // -1 none).
  virtual uint32_t OtherMusicPosition(ScriptCore& s) { return 0; }
  virtual int32_t OtherMusicLine(const ScriptCore& s) { return -1; }
  // The music reloaded after the device restarted (op 180) is always the
  // streamed kind (a program without MIDI songs); else its name tells.
  virtual bool StreamedMusicOnly() const { return false; }
  // The music of the record reloaded after the device restarted, in `mode`
  // (op 180), by the program's own music routine, its kind kept; false
  // leaves it to the shared reload (the kind by the name).
  virtual bool ReloadMusic(ScriptCore& s, uint8_t mode) { return false; }
};

}  // namespace engine
