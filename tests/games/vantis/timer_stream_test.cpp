// Channel 33's timer-refilled ring on the headless mixer: music longer than
// the ring heard sample for sample and ended by one notice after the drain,
// loops with exact seams and a position that counts on, and the edge cases
// of the ring (short files, silence bytes, short clips, a second play, a
// stop and a play, a lost ring, odd headers, the timer service refused,
// the program inactive).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "vantis_sound_fixture.h"

namespace vantis::testing {
namespace {

using engine::kMusicChannel;
using fixtures::Chunk;
using fixtures::DataChunk;
using fixtures::FmtChunk;
using fixtures::RiffWave;

// Whole frames in `ms`, rounded down. The product is widened to 64 bits first, so long runs at
// high rates cannot overflow it.
uint64_t Frames(uint32_t ms) { return uint64_t{kRate} * ms / 1000; }

TEST_F(VantisSound, MusicLongerThanTheRingPlaysOnceSampleForSampleThenOneEndNotice) {
  host_.music.Add("RAMP.WAV", RampWave(25000));
  auto m = Started();
  ASSERT_TRUE(m->LoadStreamTrack("RAMP.WAV"));
  // The ring is capped at ten seconds, so the 25 s file passes through it two and a half times and
  // must be refilled while it plays.
  EXPECT_EQ(m->player()->ring_size(), 10 * kStereoBytesPerSecond) << "nSamplesPerSec x 40 bytes";
  EXPECT_EQ(m->player()->BufferCount(), 4);
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel)) << "loading does not play";
  PlayMusic(*m, 0);
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
  Run(25000);
  EXPECT_TRUE(notices.empty()) << "the drain reaches 0 at the tick of the music's end";
  Run(3000);
  // The expected times rest on ticks 500 ms apart. The tick at 25000 only brings the drain to 0
  // and the next one posts the notice, hence 25000 + 500 = 25500.
  EXPECT_EQ(notices, std::vector<uint32_t>{25500}) << "one notice, at the first tick after";
  const std::vector<int16_t> heard = Heard();
  // 25 s of music and 3 s after it, with two samples to a frame because the capture is interleaved
  // stereo.
  ASSERT_EQ(heard.size(), Frames(28000) * 2);
  EXPECT_EQ(FirstMismatch(heard, 0, Frames(25000), 0), -1);
  EXPECT_EQ(FirstSound(heard, Frames(25000)), -1) << "then silence";
}

TEST_F(VantisSound, LoopingMusicHasExactSeamsNoNoticeAndAPositionPastItsLength) {
  host_.music.Add("LOOP.WAV", RampWave(12000));
  auto m = Started();
  ASSERT_TRUE(m->LoadStreamTrack("LOOP.WAV"));
  PlayMusic(*m, 1);
  uint32_t now = 0;
  // With a 12 s loop these points lie before the first seam, then after the seams at 12, 24 and 36
  // s. A position taken modulo the file would read 1000 at 13000.
  for (uint32_t at : {6000u, 13000u, 25500u, 40000u}) {
    Run(at - now);
    now = at;
    SCOPED_TRACE(at);
    EXPECT_EQ(m->GetChannelPositionMs(kMusicChannel), at);
    EXPECT_EQ(m->player()->played_bytes() * 1000 / kStereoBytesPerSecond, at);
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
  // The last argument is the loop length in frames: what is heard must equal the file repeated
  // every 12 s, with no frame lost or doubled at a seam.
  EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(40000), 0, Frames(12000)), -1);
}

// One of the ring's edge cases: the file, the loop byte, the ring it gets
// (0: the load fails), what is set on the ring before the load, and what
// happens from the play on.
struct EdgeCase {
  const char* what;
  // Called only when its case runs, so the table does not hold the bytes of all the files at once.
  std::function<std::vector<uint8_t>()> file;
  uint8_t loop;
  // In bytes. The cases show the limits: a 3 s file gets a ring of its own length, a 0.3 s clip
  // gets two seconds and a 25 s file gets ten.
  uint32_t ring;
  // Runs after the manager has started and before the load, since the hooks set here must already
  // hold when the file is opened and the ring made.
  std::function<void(CTimerStreamPlayer&)> before;
  // The message the load shows (UTF-8), if any.
  const char* box;
  // Runs just after PlayMusic, so its times count from the play. It is null for the cases whose
  // load fails, and the loop below leaves those before calling it.
  std::function<void(CSoundManager&, CTimerStreamPlayer&)> run;
};

std::vector<uint8_t> EightBitMono(uint32_t ms) {
  Chunk data{"data", {}};
  // The bytes step by 5 and wrap, so the pattern repeats only after 256 frames and a shift of a
  // few frames shows up as a mismatch.
  for (uint64_t i = 0; i < Frames(ms); ++i) data.body.push_back(static_cast<uint8_t>(i * 5 + 1));
  return RiffWave({FmtChunk(plat::WaveFormat::Pcm(1, kRate, 8)), data});
}

// Each row is run on a platform, host and manager of its own by the loop at the end. The rows
// share nothing but the fixture members their lambdas reach through `this`.
TEST_F(VantisSound, TheRingsEdgeCases) {
  const auto none = [](CTimerStreamPlayer&) {};
  const std::vector<EdgeCase> cases = {
      {"a file shorter than the ring: the ring is its data, 16 bits end in zeros", [] { return RampWave(3000); }, 0,
       3 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager&, CTimerStreamPlayer& p) {
         Run(5000);
         EXPECT_EQ(notices, std::vector<uint32_t>{3500});
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(3000), 0), -1);
         EXPECT_EQ(FirstSound(Heard(), Frames(3000)), -1);
         const std::vector<uint8_t> ring = RingBytes(p);
         // Each refill writes silence over what has just been played, so once the data has run out
         // and been heard, no music is left anywhere in the ring.
         EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](uint8_t b) { return b == 0x00; }));
       }},
      {"8-bit mono ends in 0x80", [] { return EightBitMono(3000); }, 0, 3 * kRate, none, nullptr,
       [this](CSoundManager&, CTimerStreamPlayer& p) {
         Run(4000);
         EXPECT_EQ(notices, std::vector<uint32_t>{3500});
         const std::vector<int16_t> heard = Heard();
         // 997 is odd, so each step lands at another place in the 256-frame pattern instead of
         // testing the same byte again.
         for (uint64_t i = 0; i < Frames(3000); i += 997) {
           // Unsigned 8-bit samples have their middle at 128. Frame 0 holds byte 1, so (1 - 128) x
           // 256 = -32512 is expected, and the mono value in both output channels.
           const int16_t want = static_cast<int16_t>((static_cast<int32_t>(static_cast<uint8_t>(i * 5 + 1)) - 128) << 8);
           ASSERT_EQ(heard[2 * i], want) << i;
           ASSERT_EQ(heard[2 * i + 1], want) << i;
         }
         EXPECT_EQ(FirstSound(heard, Frames(3000)), -1);
         const std::vector<uint8_t> ring = RingBytes(p);
         EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](uint8_t b) { return b == 0x80; }));
       }},
      {"a 0.3 s clip once is heard once in a two-second ring", [] { return RampWave(300); }, 0,
       2 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager&, CTimerStreamPlayer&) {
         Run(3000);
         // The clip is over at 300 ms, the tick at 500 finds it drained and the one at 1000 posts
         // the notice.
         EXPECT_EQ(notices, std::vector<uint32_t>{1000});
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(300), 0), -1);
         EXPECT_EQ(FirstSound(Heard(), Frames(300)), -1);
       }},
      {"a 0.3 s clip looping follows itself", [] { return RampWave(300); }, 1, 2 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager&, CTimerStreamPlayer&) {
         Run(5000);
         EXPECT_TRUE(notices.empty());
         // The ring is no whole number of clips: its first wrap, at 2000 ms, falls 200 ms into the
         // seventh pass. The refill must therefore go on from its place in the file, not from the
         // clip's start.
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(5000), 0, Frames(300)), -1);
       }},
      {"a second play makes no second timer and no restart", [] { return RampWave(25000); }, 0,
       10 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer& p) {
         Run(1000);
         // Called on the manager directly, not through PlayMusic, so that the capture and the
         // position still count from the first play.
         m.Play(kMusicChannel, 0, 0);
         Run(1000);
         EXPECT_EQ(p.timers_started(), 1u);
         EXPECT_EQ(m.GetChannelPositionMs(kMusicChannel), 2000u);
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(2000), 0), -1);
       }},
      {"a stop keeps the stream: the next play starts at data start", [] { return RampWave(25000); }, 0,
       10 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer& p) {
         Run(1500);
         m.StopChannel(kMusicChannel, false);
         EXPECT_FALSE(m.IsChannelPlaying(kMusicChannel));
         EXPECT_FALSE(p.timer_active());
         EXPECT_TRUE(p.has_stream());
         Run(1000);
         EXPECT_EQ(FirstSound(Heard(), Frames(1500)), -1);
         PlayMusic(m, 0);
         Run(1000);
         // Frame 0 is now the second play's first frame, so this shows the music starting over
         // instead of going on from 1500 ms.
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(1000), 0), -1);
         // The stop ended the first timer, so the second play has to start one of its own.
         EXPECT_EQ(p.timers_started(), 2u);
       }},
      {"a lost ring is restored with a quarter ring at 0 and plays on", [] { return RampWave(25000); }, 0,
       10 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer& p) {
         Run(1200);
         audio().LoseBuffer(*p.ring());
         // The tick at 1500 meets this failure. The next one, at 2000, comes after the fault is
         // cleared and restores the ring.
         audio().faults.restore_fails = true;
         Run(300);
         EXPECT_FALSE(m.IsChannelPlaying(kMusicChannel)) << "a restore that fails is tried at the next tick";
         audio().faults.restore_fails = false;
         Run(500);
         EXPECT_TRUE(m.IsChannelPlaying(kMusicChannel));
         // The ring had taken the file up to 11 s; the quarter holds what follows.
         const std::vector<uint8_t> ring = RingBytes(p);
         const std::vector<uint8_t> file = RampWave(25000);
         const size_t quarter = p.ring_size() / 4;
         // Ten seconds were filled at first and half a second more at each of the ticks at 500 and
         // 1000, which makes 11 s. The 44 skips the file's headers.
         EXPECT_TRUE(std::equal(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(quarter),
                                file.begin() + 44 + 11 * kStereoBytesPerSecond));
         Run(1000);
         EXPECT_EQ(FirstSound(Heard(), Frames(1200), Frames(800)), -1) << "silent while lost";
         // Music resumes at 2000 ms with the file's 11th second. What lay unheard in the lost
         // ring, from 1.2 s to 11 s, is not read again.
         EXPECT_EQ(FirstMismatch(Heard(), Frames(2000), Frames(1000), Frames(11000)), -1);
       }},
      {"a play on a lost ring restores it and starts at data start with one timer", [] { return RampWave(25000); },
       0, 10 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer& p) {
         Run(1200);
         audio().LoseBuffer(*p.ring());
         audio().faults.restore_fails = true;
         m.Play(kMusicChannel, 0, 0);
         EXPECT_FALSE(m.IsChannelPlaying(kMusicChannel));
         EXPECT_TRUE(p.timer_active()) << "its timer tries again";
         audio().faults.restore_fails = false;
         PlayMusic(m, 0);
         EXPECT_TRUE(m.IsChannelPlaying(kMusicChannel));
         Run(2000);
         // Three plays but two timers: one of the two later plays kept the timer that was already
         // running.
         EXPECT_EQ(p.timers_started(), 2u);
         EXPECT_EQ(m.GetChannelPositionMs(kMusicChannel), 2000u);
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(2000), 0), -1);
       }},
      {"a data chunk longer than the entry is cut to what it holds", [] {
         Chunk data = DataChunk(RampSamples(Frames(3000)));
         // The header claims 25 s over a body of 3 s. Ring size and end notice must both follow
         // the bytes that are there, so the notice comes at 3500 and not at 25500.
         data.declared = 25 * kStereoBytesPerSecond;
         return RiffWave({FmtChunk(plat::WaveFormat::Pcm(2, kRate, 16)), data});
       }, 0, 3 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager&, CTimerStreamPlayer&) {
         Run(4000);
         EXPECT_EQ(notices, std::vector<uint32_t>{3500});
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(3000), 0), -1);
         EXPECT_EQ(FirstSound(Heard(), Frames(3000)), -1);
       }},
      {"with the output paused the cursor stands and the ticks write nothing", [] { return RampWave(25000); }, 0,
       10 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer& p) {
         Run(1000);
         m.SetOutputPaused(true);
         // Taken after the pause. The two seconds that follow hold four ticks, and any of them
         // writing to the ring would change these bytes.
         const std::vector<uint8_t> ring = RingBytes(p);
         Run(2000);
         EXPECT_EQ(RingBytes(p), ring);
         EXPECT_EQ(m.GetChannelPositionMs(kMusicChannel), 1000u);
         EXPECT_TRUE(m.IsChannelPlaying(kMusicChannel));
         m.SetOutputPaused(false);
         Run(1000);
         EXPECT_EQ(FirstSound(Heard(), Frames(1000), Frames(2000)), -1);
         // The output's fourth second carries the file's second one: the pause delays the music by
         // 2 s and drops nothing.
         EXPECT_EQ(FirstMismatch(Heard(), Frames(3000), Frames(1000), Frames(1000)), -1);
         EXPECT_EQ(m.GetChannelPositionMs(kMusicChannel), 2000u);
       }},
      {"a 40-byte fmt with the PCM tag loads", [] {
         // The longer fmt chunk moves the samples 24 bytes further on, so a reader that took them
         // from a fixed offset of 44 would play header bytes.
         return RiffWave({FmtChunk(plat::WaveFormat::Pcm(2, kRate, 16), 40), DataChunk(RampSamples(Frames(3000)))});
       }, 0, 3 * kStereoBytesPerSecond, none, nullptr,
       [this](CSoundManager&, CTimerStreamPlayer&) {
         Run(1000);
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(1000), 0), -1);
       }},
      {"data before fmt fails", [] {
         return RiffWave({DataChunk(RampSamples(Frames(3000))), FmtChunk(plat::WaveFormat::Pcm(2, kRate, 16))});
       }, 0, 0, none, nullptr, nullptr},
      {"a 24-bit file fails", [] {
         // 60000 bytes are 10000 whole frames of 6 bytes, so the sample width is the one thing odd
         // about this file.
         return RiffWave({FmtChunk(plat::WaveFormat::Pcm(2, kRate, 24)), Chunk{"data", std::vector<uint8_t>(60000, 1)}});
       }, 0, 0, none, nullptr, nullptr},
      {"no memory for the staging block", [] { return RampWave(3000); }, 0, 0,
       [](CTimerStreamPlayer& p) { p.hooks.no_staging = true; }, "メモリ不足のためデータが読み込めません。", nullptr},
      {"a refused timer resolution stops the ring", [] { return RampWave(25000); }, 0, 10 * kStereoBytesPerSecond,
       [](CTimerStreamPlayer& p) { p.hooks.refuse_period = true; }, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer& p) {
         // The load has succeeded and the ring has its full size; it is the play that ends
         // stopped, before any time has passed.
         EXPECT_FALSE(m.IsChannelPlaying(kMusicChannel));
         EXPECT_FALSE(p.timer_active());
         Run(1000);
         EXPECT_EQ(FirstSound(Heard(), 0), -1);
       }},
      {"without a timer the first ring loops", [] { return RampWave(25000); }, 0, 10 * kStereoBytesPerSecond,
       [](CTimerStreamPlayer& p) { p.hooks.refuse_timer = true; }, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer&) {
         Run(21000);
         EXPECT_TRUE(notices.empty());
         EXPECT_TRUE(m.IsChannelPlaying(kMusicChannel));
         // With no ticks nothing is refilled and the end is not counted, so the file's first 10 s
         // come round again, here past two wraps.
         EXPECT_EQ(FirstMismatch(Heard(), 0, Frames(21000), 0, Frames(10000)), -1);
       }},
      {"inactive, the ring is silent and its position rises", [] { return RampWave(25000); }, 0,
       10 * kStereoBytesPerSecond, [this](CTimerStreamPlayer&) { audio().SetActive(false); }, nullptr,
       [this](CSoundManager& m, CTimerStreamPlayer&) {
         Run(3000);
         EXPECT_EQ(FirstSound(Heard(), 0), -1);
         EXPECT_EQ(m.GetChannelPositionMs(kMusicChannel), 3000u);
         audio().SetActive(true);
         Run(500);
         // The cursor ran on in silence, so the sound comes in at the file's 3 s mark and not at
         // its start.
         EXPECT_EQ(FirstMismatch(Heard(), Frames(3000), Frames(500), Frames(3000)), -1);
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    // A fresh host, so that no case can open the file of the one before.
    host_ = engine::testing::FakeSoundHost{};
    host_.music.Add("MUSIC.WAV", c.file());
    auto m = Started();
    CTimerStreamPlayer& p = *m->player();
    c.before(p);
    const bool loaded = m->LoadStreamTrack("MUSIC.WAV");
    EXPECT_EQ(loaded, c.ring != 0);
    EXPECT_EQ(p.ring_size(), c.ring);
    const std::vector<plat::BoxRecord>& boxes = platform_->boxes();
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
    if (c.box) EXPECT_EQ(boxes[0].text_cp932, engine::Sjis(c.box));
    if (!loaded) {
      EXPECT_EQ(p.BufferCount(), 0);
      // A play after a failed load must do nothing. The loop then goes on to the next case, as
      // `run` is null here and calling it would throw.
      m->Play(kMusicChannel, c.loop, 0);
      EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
      continue;
    }
    PlayMusic(*m, c.loop);
    c.run(*m, p);
  }
}

// An entry whose reads give nothing once it is switched off (a file cut
// short under the player).
class FailingEntry final : public engine::IEntryStream {
 public:
  // Keeps a reference to the flag, not a copy, so a test can cut off a file that is already open.
  // The flag's owner must outlive the entry.
  FailingEntry(std::vector<uint8_t> bytes, const bool& dead) : bytes_(std::move(bytes)), dead_(dead) {}
  uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
  size_t ReadAt(uint32_t offset, void* out, size_t n) const override {
    // A read at or past the end gives 0 as a dead file does, and one that reaches over the end is
    // cut to the bytes left.
    if (dead_ || offset >= bytes_.size()) return 0;
    n = std::min(n, bytes_.size() - offset);
    std::copy_n(bytes_.data() + offset, n, static_cast<uint8_t*>(out));
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
  const bool& dead_;
};

class FailingOpener final : public engine::IStreamFileOpener {
 public:
  bool OpenStreamFiles(engine::StreamPartFile&, engine::StreamPartFile& loop) override {
    loop.file = std::make_unique<FailingEntry>(RampWave(12000), dead);
    loop.end = loop.file->Size();
    return true;
  }
  bool dead = false;
};

// Looping music whose file stops giving data: the refill fills silence
// rather than seeking to data start for ever, and a stop returns.
TEST_F(VantisSound, ALoopingPassThatReadsNothingFillsSilence) {
  auto m = Started();
  // Declared before the player, so it is destroyed after it: the open entry refers to this
  // object's `dead`.
  FailingOpener opener;
  CTimerStreamPlayer p(clock(), platform_->queue());
  ASSERT_TRUE(p.Start(m->device(), kRate, 2, 16, &opener, 0, 0));
  ASSERT_TRUE(p.OpenTrack(nullptr, "MUSIC.WAV"));
  // This player is started without PlayMusic, so the frame its sound begins at is noted by hand,
  // as captured samples over two channels.
  const size_t from = audio().Capture().size() / 2;
  p.Play(0, 1);
  // Set only after the play, when the ring already holds real music. From here on each refill's
  // read gives nothing.
  opener.dead = true;
  Run(1000);
  EXPECT_TRUE(p.IsPlaying());
  const std::vector<uint8_t> ring = RingBytes(p);
  // The ticks at 500 and 1000 each replace the half second just played, so exactly the ring's
  // first second must be zeros by now.
  EXPECT_TRUE(std::all_of(ring.begin(), ring.begin() + kStereoBytesPerSecond, [](uint8_t b) { return b == 0; }))
      << "what was played is written with silence";
  // The silence is written behind the cursor, so the second that was heard is still the file's
  // own.
  EXPECT_EQ(FirstMismatch(audio().Capture(), from, Frames(1000), 0), -1);
  p.Stop();
  EXPECT_FALSE(p.timer_active());
}

}  // namespace
}  // namespace vantis::testing
