/*
 * Plays MIDI messages on a FluidSynth library opened at run time and adds the result to an audio
 * device's mix. Messages arrive on the callers' threads and wait for the load that Preload starts;
 * MixInto renders, and adds nothing until that load has succeeded. The loader thread fills the
 * function table, fluid_ and rate_ and then sets ok_, which the other methods check before they
 * touch FluidSynth. A count of messages tells the rendering side when to leave its rest.
 */
#include "platform/midi_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Where the timgm6mb-soundfont package puts its font.
const char* const kFontPlaces[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/soundfonts/TimGM6mb.sf2",
};

// FluidSynth's own gain at a full synthesizer line.
constexpr float kBaseGain = 0.6f;

// A second of output in which the synthesizer had no voice and added
// nothing to the mix: its reverb and chorus have died away below the
// output's least step, so it rests until the next message (on an output
// that plays in real time; a capture keeps every frame as rendered).
constexpr uint32_t kRestAfterSeconds = 1;

std::atomic<int> g_loads{0};

// Forwards by reference and owns nothing, so it must not outlive the MidiSynth. Outputs opened
// side by side share the same channels.
class SynthOut final : public MidiOut {
 public:
  explicit SynthOut(MidiSynth& synth) : synth_(synth) {}
  void ShortMessage(uint32_t m) override { synth_.ShortMessage(m); }
  void LongMessage(const uint8_t* d, size_t n) override { synth_.LongMessage(d, n); }
  void Reset() override { synth_.Reset(); }

 private:
  MidiSynth& synth_;
};

std::unique_ptr<MidiSynth>& Instance() {
  static std::unique_ptr<MidiSynth> synth;
  return synth;
}

std::mutex& InstanceMutex() {
  static std::mutex mu;
  return mu;
}

// Guarded by InstanceMutex. It is set before the font is looked for, so after a first call without
// a font Get keeps returning null with no new search.
bool g_tried = false;

// FluidSynth is opened when the synthesizer loads, on the loader's thread:
// the library brings some forty others with it, and linking them at start
// would cost the program's start-up a good part of its time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define VN_FLUID_FUNCTIONS(X)                                                                              \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint) X(fluid_settings_setnum)        \
  X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_set_log_function)                \
  X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_key_pressure) X(fluid_synth_cc)              \
  X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend)                 \
  X(fluid_synth_system_reset) X(fluid_synth_sysex) X(fluid_synth_all_notes_off) X(fluid_synth_set_gain)   \
  X(fluid_synth_set_sample_rate) X(fluid_synth_write_float) X(fluid_synth_get_active_voice_count)

// The pointers take their types from the header's declarations; decltype does not evaluate the
// names, so this needs no link to the library.
struct FluidApi {
#define VN_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
  VN_FLUID_FUNCTIONS(VN_FLUID_MEMBER)
#undef VN_FLUID_MEMBER
  bool Open() {
    for (const char* lib : {"libfluidsynth.so.3", "libfluidsynth.so.2", "libfluidsynth.so"}) {
      // RTLD_NOW makes a library with unresolved symbols fail here, not at some later call.
      handle = ::dlopen(lib, RTLD_NOW | RTLD_LOCAL);
      if (handle) break;
    }
    if (!handle) return false;
    bool all = true;
#define VN_FLUID_RESOLVE(name) \
  name = reinterpret_cast<decltype(name)>(::dlsym(handle, #name)); \
  all = all && name;
    // One function that does not resolve makes Open false. Load then stops before it makes fluid_,
    // so neither it nor ~Fluid calls a null pointer.
    VN_FLUID_FUNCTIONS(VN_FLUID_RESOLVE)
#undef VN_FLUID_RESOLVE
    return all;
  }
  void* handle = nullptr;
};
#pragma GCC diagnostic pop

FluidApi g_fl;

}  // namespace

struct MidiSynth::Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  // The synth goes before the settings it was made from. Either may be null after a Load that
  // stopped half way.
  ~Fluid() {
    if (synth) g_fl.delete_fluid_synth(synth);
    if (settings) g_fl.delete_fluid_settings(settings);
  }
};

std::string MidiSynth::FontPath() {
  for (const char* p : kFontPlaces) {
    if (::access(p, R_OK) == 0) return p;
  }
  return std::string();
}

int MidiSynth::Loads() { return g_loads.load(); }

MidiSynth* MidiSynth::Existing() {
  std::lock_guard<std::mutex> l(InstanceMutex());
  return Instance().get();
}

MidiSynth* MidiSynth::Get() {
  std::lock_guard<std::mutex> l(InstanceMutex());
  if (!Instance() && !g_tried) {
    g_tried = true;
    std::string font = FontPath();
    if (font.empty()) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<MidiSynth> s(new MidiSynth());
    s->font_ = font;
    Instance() = std::move(s);
  }
  return Instance().get();
}

static void QuietLog(int, const char*, void*) {}

// Runs on the loader's thread. After a failure ok_ stays false, and what was already made waits in
// fluid_ for the destructor.
bool MidiSynth::Load(const std::string& font) {
  if (!g_fl.Open()) return false;
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
    g_fl.fluid_set_log_function(level, level <= FLUID_ERR ? nullptr : &QuietLog, nullptr);
  fluid_ = std::make_unique<Fluid>();
  fluid_->settings = g_fl.new_fluid_settings();
  if (!fluid_->settings) return false;
  g_fl.fluid_settings_setint(fluid_->settings, "synth.cpu-cores", 1);
  // Messages and MixInto reach the same synth from different threads with no lock of this class
  // around the calls, so FluidSynth has to do the locking.
  g_fl.fluid_settings_setint(fluid_->settings, "synth.threadsafe-api", 1);
  g_fl.fluid_settings_setnum(fluid_->settings, "synth.sample-rate", 22050.0);
  g_fl.fluid_settings_setnum(fluid_->settings, "synth.gain", kBaseGain);
  fluid_->synth = g_fl.new_fluid_synth(fluid_->settings);
  if (!fluid_->synth) return false;
  rate_ = 22050.0f;
  if (g_fl.fluid_synth_sfload(fluid_->synth, font.c_str(), 1) == FLUID_FAILED) return false;
  // A line gain set before this point was merely stored; 0.5 gives 0.6 * 0.5 = 0.3 here.
  g_fl.fluid_synth_set_gain(fluid_->synth, kBaseGain * line_gain_.load());
  ++g_loads;
  return true;
}

// The mix lets go of the synthesizer first. The loader uses this object, and destroying a
// std::thread that is still joinable would end the program.
MidiSynth::~MidiSynth() {
  Attach(nullptr);
  if (loader_.joinable()) loader_.join();
}

void MidiSynth::Preload() {
  std::lock_guard<std::mutex> l(load_mu_);
  if (started_) return;
  started_ = true;
  loader_ = std::thread([this] {
    // Loads without load_mu_ held, so Preload returns at once; the lock is taken just to hand over
    // the result.
    bool ok = Load(font_);
    std::lock_guard<std::mutex> g(load_mu_);
    ok_ = ok;
    // Set after a failure too, or callers waiting in Ready would never wake. A failed load is not
    // tried again.
    loaded_ = true;
    load_cv_.notify_all();
  });
}

bool MidiSynth::Ready() {
  if (ok_.load(std::memory_order_acquire)) return true;
  // Preload locks load_mu_ itself, so it has to be called before the lock below.
  Preload();
  std::unique_lock<std::mutex> l(load_mu_);
  load_cv_.wait(l, [this] { return loaded_; });
  return ok_.load();
}

void MidiSynth::Attach(AudioDevice* device) {
  std::lock_guard<std::mutex> l(mu_);
  if (device_ == device) return;
  if (device_) device_->RemoveSource(this);
  device_ = device;
  // Stored before AddSource, so the device's first block already sees the right value.
  may_rest_.store(device_ && device_->PlaysInRealTime(), std::memory_order_release);
  if (device_) device_->AddSource(this);
}

// Forgets the pointer without calling RemoveSource; a device that is no longer the attached one
// changes nothing.
void MidiSynth::Detached(AudioDevice* device) {
  std::lock_guard<std::mutex> l(mu_);
  if (device_ == device) device_ = nullptr;
}

// Kept until the synthesizer is there, so asking for the line never waits
// for the soundfont.
void MidiSynth::SetLineGain(float gain) {
  line_gain_.store(std::clamp(gain, 0.0f, 1.0f));
  // Until ok_ is set the loader may still be building fluid_, so it is left alone.
  if (ok_.load(std::memory_order_acquire)) g_fl.fluid_synth_set_gain(fluid_->synth, kBaseGain * line_gain_.load());
}

std::unique_ptr<MidiOut> MidiSynth::Open() { return std::make_unique<SynthOut>(*this); }

void MidiSynth::ShortMessage(uint32_t m) {
  if (!Ready()) return;
  messages_.fetch_add(1, std::memory_order_acq_rel);
  fluid_synth_t* s = fluid_->synth;
  // The status is the lowest byte and the data bytes follow: 0x00643C90 is note-on, channel 0, key
  // 60, velocity 100.
  uint8_t status = static_cast<uint8_t>(m);
  int ch = status & 0x0F;
  int d1 = (m >> 8) & 0x7F;
  int d2 = (m >> 16) & 0x7F;
  switch (status & 0xF0) {
    case 0x80: g_fl.fluid_synth_noteoff(s, ch, d1); break;
    // In MIDI a note-on with velocity 0 means note-off.
    case 0x90: d2 ? g_fl.fluid_synth_noteon(s, ch, d1, d2) : g_fl.fluid_synth_noteoff(s, ch, d1); break;
    case 0xA0: g_fl.fluid_synth_key_pressure(s, ch, d1, d2); break;
    case 0xB0: g_fl.fluid_synth_cc(s, ch, d1, d2); break;
    case 0xC0: g_fl.fluid_synth_program_change(s, ch, d1); break;
    case 0xD0: g_fl.fluid_synth_channel_pressure(s, ch, d1); break;
    // Two 7-bit halves, the low one first: 0 and 64 make 8192, the centre.
    case 0xE0: g_fl.fluid_synth_pitch_bend(s, ch, d1 | d2 << 7); break;
    default:
      if (status == 0xFF) g_fl.fluid_synth_system_reset(s);
      break;
  }
}

void MidiSynth::LongMessage(const uint8_t* data, size_t size) {
  // Ready comes last, so a malformed message neither starts the load nor waits for it.
  if (size < 2 || data[0] != 0xF0 || !Ready()) return;
  messages_.fetch_add(1, std::memory_order_acq_rel);
  // The body goes without its F0 and F7 bytes: the six bytes F0 7E 7F 09 01 F7 leave n = 4.
  size_t n = size - 1;
  if (data[size - 1] == 0xF7) --n;
  g_fl.fluid_synth_sysex(fluid_->synth, reinterpret_cast<const char*>(data + 1), static_cast<int>(n), nullptr, nullptr,
                    nullptr, 0);
}

void MidiSynth::Reset() {
  if (!Ready()) return;
  messages_.fetch_add(1, std::memory_order_acq_rel);
  g_fl.fluid_synth_all_notes_off(fluid_->synth, -1);
  // Controller 64 is the sustain pedal; notes it holds would go on sounding after their note-off.
  for (int ch = 0; ch < 16; ++ch) g_fl.fluid_synth_cc(fluid_->synth, ch, 64, 0);
}

void MidiSynth::MixInto(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) {
  // The output's thread never waits for the soundfont: until it is there,
  // the synthesizer adds nothing.
  if (!ok_.load(std::memory_order_acquire)) return;
  if (static_cast<float>(rate) != rate_) {
    rate_ = static_cast<float>(rate);
    g_fl.fluid_synth_set_sample_rate(fluid_->synth, rate_);
  }
  // Rendering silence costs as much as rendering notes: once it has been
  // silent a while, the synthesizer is not asked for its zeros until the
  // next message.
  const uint32_t messages = messages_.load(std::memory_order_acquire);
  // Compared for inequality, so the count may wrap around.
  if (messages != messages_seen_) {
    messages_seen_ = messages;
    silent_frames_ = 0;
  }
  // At 44100 Hz with blocks of 1024 frames, 44 silent blocks make 45056 frames, and the 45th call
  // rests.
  const bool rest = may_rest_.load(std::memory_order_acquire) && silent_frames_ >= kRestAfterSeconds * rate;
  resting_.store(rest, std::memory_order_release);
  if (rest) return;
  left_.resize(frames);
  right_.resize(frames);
  g_fl.fluid_synth_write_float(fluid_->synth, static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0, 1);
  // Clamped before scaling, so loud passages saturate at 32767 or -32767 and do not wrap.
  auto to16 = [](float x) { return static_cast<int32_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); };
  bool heard = false;
  for (size_t i = 0; i < frames; ++i) {
    const int32_t l = to16(left_[i]), r = to16(right_[i]);
    heard = heard || l || r;
    if (channels == 2) {
      mix[2 * i] += l;
      mix[2 * i + 1] += r;
    } else {
      mix[i] += (l + r) / 2;
    }
  }
  // A voice that still sounds keeps the synthesizer awake even when its block rounds to zero.
  if (heard || g_fl.fluid_synth_get_active_voice_count(fluid_->synth) > 0)
    silent_frames_ = 0;
  else
    silent_frames_ += static_cast<uint32_t>(frames);
}

}  // namespace plat
