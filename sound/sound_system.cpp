/*
 * Builds and starts a program's channel manager, looks for the IMA ADPCM codec by name, and turns
 * whole sound files into channel sounds. Init sets two flags that gate the rest: without
 * m_managerReady LoadSound refuses, and without m_acmReady it does not try ConvertToPcm. LoadSound
 * reads the entry into copy_, offers it to the manager as Ogg Vorbis, then falls back to
 * ReadWaveHeader and ConvertToPcm, which work on the same copy. The copy is emptied once the load
 * has been tried.
 */
#include "sound/sound_system.h"

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "platform/platform.h"

namespace engine {

namespace {

// The compressed tags the codecs are asked to convert; others load nothing.
bool IsConvertibleTag(uint16_t tag) {
  switch (tag) {
    case 2: case 3: case 16: case 17: case 18: case 19: case 20: case 32: case 64: case 512:
      return true;
    default:
      return false;
  }
}

}  // namespace

CSoundSystem::CSoundSystem(EngineContext& ctx, ISoundHost* host, SoundManagerMaker make_manager)
    : ctx_(ctx), host_(host), make_manager_(std::move(make_manager)) {}

// The manager goes first; by declaration order it would be destroyed after make_manager_ and
// copy_.
CSoundSystem::~CSoundSystem() { m_manager.reset(); }

// Packs both statuses into one byte: a manager status of 3 gives 3 * 16 + 2 = 50, a running
// manager without the codec gives 1. A maker that returns null counts as manager status 1, so 18.
uint8_t CSoundSystem::Init(uint32_t* result) {
  m_managerReady = 0;
  m_acmReady = 0;
  uint8_t own = 1;
  int32_t hr = plat::kAudioOk;
  m_manager = make_manager_ ? make_manager_(ctx_, host_) : std::make_unique<CSoundManager>(ctx_, host_);
  uint8_t mstatus = m_manager ? m_manager->Init(&hr, 0) : 1;
  if (mstatus != 0) {
    own = 2;
    m_manager.reset();
  } else {
    m_managerReady = 1;
    // The codec must carry the names and product of the IMA ADPCM codec.
    const plat::CodecRegistry& codecs = ctx_.platform->codecs();
    bool found = false;
    codecs.Enumerate([&](uint32_t id, uint32_t support) {
      found = false;
      if (!(support & plat::kCodecSupportCodec)) return true;
      if ((support & plat::kCodecSupportDisabled) && !m_countDisabledCodecs) return true;
      plat::CodecDriverDetails d;
      // A driver whose details cannot be read ends the search with no codec found.
      if (!codecs.Details(id, d)) return false;
      if (d.short_name == Sjis("Microsoft IMA ADPCM") && d.long_name == Sjis("Microsoft IMA ADPCM CODEC") &&
          d.product == 34) {
        found = true;
        return false;
      }
      return true;
    });
    // The codec version is at least 2.0 here; no notification window is
    // registered, since nothing handles its messages.
    if (found && (codecs.version >> 16) >= 0x0200) {
      own = 0;
      m_acmReady = 1;
    }
  }
  if (result) *result = static_cast<uint32_t>(hr);
  return static_cast<uint8_t>(mstatus * 16 + own);
}

void CSoundSystem::DropManager() {
  if (m_manager) m_manager->Shutdown();
  m_manager.reset();
  m_managerReady = 0;
}

// m_managerReady is tested first, since DropManager leaves m_acmReady as it was.
uint8_t CSoundSystem::GetStatus() const {
  if (!m_managerReady) return 2;
  return m_acmReady ? 0 : 1;
}

int32_t CSoundSystem::ReadWaveHeader(WaveHeader& record) const {
  return engine::ReadWaveHeader(copy_.data(), copy_size_, record);
}

bool CSoundSystem::ConvertToPcm(const WaveHeader& header, plat::WaveFormat& format, std::vector<uint8_t>& out) {
  const plat::CodecRegistry& codecs = ctx_.platform->codecs();
  const plat::WaveFormat& src = header.format;
  // The length below is divided by the block size: 1000 bytes in blocks of 256 become 768.
  if (src.block_align == 0) return false;
  plat::WaveFormat dest;
  if (!codecs.Suggest(src, dest)) dest = src;
  std::unique_ptr<plat::CodecStream> stream = codecs.Open(src, dest);
  if (!stream) {
    m_conversionResult = plat::kAudioBadFormat;
    return false;
  }
  // Whole source blocks only, in one pass; the output grows as it needs.
  uint32_t length = header.data_size / src.block_align * src.block_align;
  out.clear();
  out.reserve(stream->DestinationSize(length));
  stream->Convert(copy_.data() + header.data_offset, length, true, out);
  if (out.empty()) return false;
  format = dest;
  return true;
}

// Once a WAVE header with data is found, the channel's old sound is released before the new one is
// made, so a failed conversion leaves the channel empty.
bool CSoundSystem::LoadSound(IReadStream* file, uint32_t size, int32_t ch) {
  if (!m_managerReady || !m_manager || !file) return false;
  m_conversionResult = 0;
  copy_.clear();
  copy_size_ = 0;
  try {
    copy_.assign(static_cast<size_t>(size) + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A short entry leaves the rest zero; only what was read counts.
  copy_size_ = file->Read(copy_.data(), size);
  bool loaded = m_manager->LoadOggChannel(ch, copy_.data(), copy_size_);
  if (!loaded) {
    WaveHeader h;
    if (ReadWaveHeader(h) == kWaveOk && h.has_data) {
      plat::WaveFormat format;
      std::vector<uint8_t> pcm;
      bool have = false;
      if (h.format.tag == plat::kWaveTagPcm) {
        // Whole frames only: 1003 bytes with a block size of 4 give 1000. A block size of 0 counts
        // as 1, which avoids a division by zero.
        uint32_t align = h.format.block_align ? h.format.block_align : 1;
        uint32_t n = h.data_size / align * align;
        pcm.assign(copy_.begin() + h.data_offset, copy_.begin() + h.data_offset + n);
        format = h.format;
        have = true;
      } else if (IsConvertibleTag(h.format.tag) && m_acmReady) {
        have = ConvertToPcm(h, format, pcm);
      }
      m_manager->ReleaseChannel(ch);
      if (have) loaded = m_manager->CreateChannelBuffers(ch, &format, pcm.data(), static_cast<uint32_t>(pcm.size()));
    }
  }
  copy_.clear();
  copy_.shrink_to_fit();
  copy_size_ = 0;
  return loaded;
}

}  // namespace engine
