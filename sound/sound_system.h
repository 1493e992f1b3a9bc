// The sound front object: starts the channel manager, checks that the IMA
// ADPCM codec is there, and loads whole sound files into channels. The
// content decides the kind: Ogg Vorbis is decoded in memory, PCM RIFF WAVE
// is used as it is, compressed RIFF WAVE is converted to PCM by the codecs.
// How an Ogg Vorbis file becomes a channel's sound is the manager's.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_objects.h"
#include "sound/read_stream.h"
#include "sound/sound_manager.h"
#include "sound/wave_reader.h"

namespace engine {

class EngineContext;
class ISoundHost;

// Makes the channel manager of a program (its own form of CSoundManager).
using SoundManagerMaker = std::function<std::unique_ptr<CSoundManager>(EngineContext& ctx, ISoundHost* host)>;

class CSoundSystem : public ISoundSystem {
 public:
  // `make_manager` gives the program's channel manager; KOLVEN's without one.
  CSoundSystem(EngineContext& ctx, ISoundHost* host, SoundManagerMaker make_manager = nullptr);
  ~CSoundSystem() override;
  CSoundSystem(const CSoundSystem&) = delete;
  CSoundSystem& operator=(const CSoundSystem&) = delete;

  // (manager status << 4) + own status. Own status: 0 ready; 1 the manager
  // runs but the IMA ADPCM codec was not accepted by name; 2 the manager
  // could not start (no sound at all). `result` gets the last device result.
  uint8_t Init(uint32_t* result) override;
  ISoundManager* manager() override { return m_manager.get(); }
  // Shuts the manager down and deletes it (a movie has the sound device
  // meanwhile); the next Init makes it again.
  void DropManager();
  // 2 without a manager, else 0 with the codec and 1 without.
  uint8_t GetStatus() const override;
  // Reads `size` bytes of `file` and loads them into channel `ch` (0..40, not 33).
  bool LoadSound(IReadStream* file, uint32_t size, int32_t ch);
  bool LoadSoundFrom(IDataSet& set, uint32_t size, int32_t ch) override {
    DataSetReadStream in(set);
    return LoadSound(&in, size, ch);
  }
  // ReadWaveHeader over the current file copy.
  int32_t ReadWaveHeader(WaveHeader& record) const;

  // The codec search by name also takes drivers marked disabled (TRENK2's).
  bool m_countDisabledCodecs = false;

  std::unique_ptr<CSoundManager> m_manager;
  uint8_t m_managerReady = 0;
  uint8_t m_acmReady = 0;
  int32_t m_conversionResult = 0;

 private:
  bool ConvertToPcm(const WaveHeader& header, plat::WaveFormat& format, std::vector<uint8_t>& out);

  EngineContext& ctx_;
  ISoundHost* host_;
  SoundManagerMaker make_manager_;
  std::vector<uint8_t> copy_;  // the file being loaded (size + 1 bytes, zero-filled)
  uint32_t copy_size_ = 0;
};

}  // namespace engine
