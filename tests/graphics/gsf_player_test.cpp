// The frame-animation player: its counts and run decoders against the
// fixture writer, the command interpreter's pacing on the virtual clock, its
// branches and sound cues, and the files it refuses.
#include <gtest/gtest.h>

#include "fixtures/gsf_writer.h"
#include "graphics/gsf_player.h"
#include "layer_fixture.h"

namespace engine {
namespace {

using fixtures::Bytes;
using fixtures::GsfPicture;
using fixtures::GsfWriter;
using testing::PixelAt;

// Writes each cue as one line of text in the order of the calls. The tests compare the whole log,
// so a cue that is missing, extra or out of order fails them.
class RecordingCues final : public IGsfSoundCues {
 public:
  void SetChannelState(int32_t ch, uint8_t state) override { log.push_back("state " + Str(ch) + " " + Str(state)); }
  void SetWaitedSeChannel(int32_t ch) override { log.push_back("waited " + Str(ch)); }
  // Answered from a flag the test sets. With false the expected logs hold neither a volume nor a
  // play line, while the channel state and the waited channel are still reported.
  bool HasSoundManager() override { return sound; }
  void SetChannelVolume(int32_t ch, uint8_t v) override { log.push_back("volume " + Str(ch) + " " + Str(v)); }
  void Play(int32_t ch, bool looping) override { log.push_back("play " + Str(ch) + (looping ? " loop" : " once")); }
  static std::string Str(int64_t v) { return std::to_string(v); }
  bool sound = true;
  std::vector<std::string> log;
};

// A clock whose every reading moves it on by `step` ms (a slow decoder).
class SteppingClock final : public plat::Clock {
 public:
  // Returns the time after the step, so two readings in a row differ by exactly `step`. With step
  // 0 the clock stands still.
  uint32_t Now() override { return now += step; }
  void Sleep(uint32_t ms) override { now += ms; }
  // Does not wait: the condition is evaluated once and its answer returned, whatever the timeout.
  bool TimedWait(std::unique_lock<std::mutex>&, std::condition_variable&, uint32_t, const std::function<bool()>& d,
                 plat::WaitTicket*) override {
    return d();
  }
  std::unique_ptr<plat::PeriodicTimer> StartTimer(uint32_t, std::function<void()>) override { return nullptr; }
  uint32_t now = 0;
  uint32_t step = 0;
};

// Decodes `stream` into a `w` x `h` picture that starts as `start`.
std::vector<uint32_t> Decode(const Bytes& stream, int32_t w, int32_t h, bool delta, bool* ok,
                             uint32_t start = 0x123456) {
  // The start colour shows which pixels a delta frame skipped, because those keep it. Rows are
  // packed at w * 4 bytes, with no padding.
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, start);
  *ok = delta ? DecodeGsfFrameDelta(reinterpret_cast<uint8_t*>(px.data()), w * 4, stream, w, h)
              : DecodeGsfFrame(reinterpret_cast<uint8_t*>(px.data()), w * 4, stream, w, h);
  return px;
}

TEST(GsfCounts, VariableLengthCounts) {
  // `value` is compared only where `ok` is true. A byte below 0x80 is the count itself; otherwise
  // its low seven bits are the high part of a two-byte count, so 85 10 gives 0x05 * 256 + 0x10 =
  // 0x510. Two FF bytes announce four more bytes, lowest first: 70 11 01 00 is 0x00011170.
  struct Case {
    Bytes bytes;
    uint32_t value;
    bool ok;
  } cases[] = {
      {{0x05}, 5, true},
      {{0x7F}, 127, true},
      {{0x85, 0x10}, 0x510, true},
      {{0x80, 0x05}, 5, true},
      {{0xFF, 0xFE}, 0x7FFE, true},
      {{0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, 0x11170, true},
      {{0xFF, 0xFF, 0x01}, 0, false},
      {{0x85}, 0x500, false},
      {{}, 0, false},
  };
  for (const Case& c : cases) {
    // A new reader for each case, because failure is reported in the reader's own flag and not in
    // the returned count.
    GsfReader r{c.bytes};
    uint32_t v = r.Count();
    EXPECT_EQ(r.ok, c.ok) << c.bytes.size();
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  Bytes writer;
  // 1296 is 0x510, so the writer has to give the same two bytes that the third case above reads.
  fixtures::AppendGsfCount(writer, 1296);
  EXPECT_EQ(writer, (Bytes{0x85, 0x10}));
}

TEST(GsfDecode, RunsOfEqualPixels) {
  const uint32_t a = 0x112233, b = 0x445566;
  Bytes s;
  // a, a with count 2 (no copies), b, b with count 5 (three copies), a.
  fixtures::AppendGsfPixel(s, a);
  fixtures::AppendGsfPixel(s, a);
  // The count follows two equal pixels and includes both of them: 2 adds nothing and 5 adds three
  // more. The whole stream is 2 + 5 + 1 = 8 pixels, the width asked for below.
  fixtures::AppendGsfCount(s, 2);
  fixtures::AppendGsfPixel(s, b);
  fixtures::AppendGsfPixel(s, b);
  fixtures::AppendGsfCount(s, 5);
  fixtures::AppendGsfPixel(s, a);
  bool ok = false;
  std::vector<uint32_t> px = Decode(s, 8, 1, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(px, (std::vector<uint32_t>{a, a, b, b, b, b, b, a}));
  // A run longer than what is left is cut at the frame's end.
  Bytes run;
  fixtures::AppendGsfPixel(run, a);
  fixtures::AppendGsfPixel(run, a);
  fixtures::AppendGsfCount(run, 1000, true);
  // The picture holds 4 * 2 = 8 pixels, so the run also crosses from the first row into the second
  // before 992 of its 1000 pixels are dropped.
  px = Decode(run, 4, 2, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(px, std::vector<uint32_t>(8, a));
  // Too short: the frame is not complete.
  Decode(Bytes(s.begin(), s.end() - 3), 8, 1, false, &ok);
  // Without its last three bytes the stream cannot supply the eighth pixel.
  EXPECT_FALSE(ok);
}

TEST(GsfDecode, WriterFramesRoundTrip) {
  const GsfPicture before = fixtures::PatternGsfPicture(7);
  // The changes are a block in the middle, one that ends at 600 + 40 = 640 and 470 + 10 = 480, and
  // the second pixel alone, so the delta has to deal with both ends of the picture and with a very
  // short stretch.
  GsfPicture after = fixtures::WithGsfBlock(before, 10, 10, 300, 5, 0x00FF00);
  after = fixtures::WithGsfBlock(after, 600, 470, 40, 10, 0x0000FF);  // changes up to the last pixel
  after[1] = 0x010203;
  bool ok = false;
  EXPECT_EQ(Decode(fixtures::EncodeGsfFullFrame(before), 640, 480, false, &ok), before);
  EXPECT_TRUE(ok);
  // A delta frame holds only the changes, so it is decoded over a copy of the picture it was made
  // from.
  std::vector<uint32_t> px = before;
  ASSERT_TRUE(DecodeGsfFrameDelta(reinterpret_cast<uint8_t*>(px.data()), 640 * 4,
                                  fixtures::EncodeGsfDeltaFrame(before, after), 640, 480));
  EXPECT_EQ(px, after);
  // Unchanged frame: one empty copy, one skip of everything.
  px = before;
  ASSERT_TRUE(DecodeGsfFrameDelta(reinterpret_cast<uint8_t*>(px.data()), 640 * 4,
                                  fixtures::EncodeGsfDeltaFrame(before, before), 640, 480));
  EXPECT_EQ(px, before);
}

TEST(GsfDecode, DeltaRunsCarryOverCopyCounts) {
  const uint32_t a = 0xA0A0A0, b = 0xB0B0B0, keep = 0x777777;
  Bytes pixels;
  fixtures::AppendGsfPixel(pixels, a);
  fixtures::AppendGsfPixel(pixels, a);
  fixtures::AppendGsfCount(pixels, 5);  // five a's: three in the first copy, two in the next
  fixtures::AppendGsfPixel(pixels, b);
  bool ok = false;
  // The counts alternate between copied and kept pixels: copy 3, keep 2, copy 3. The six copied
  // pixels are the run of five a's and one b, so the run goes on after the gap instead of starting
  // again. The last two pixels keep the start colour.
  std::vector<uint32_t> px = Decode(fixtures::GsfDeltaFrame({3, 2, 3, 0, 0}, pixels), 10, 1, true, &ok, keep);
  ASSERT_TRUE(ok);
  EXPECT_EQ(px, (std::vector<uint32_t>{a, a, a, keep, keep, a, a, b, keep, keep}));
  // A zero copy count copies nothing; a run stream that ends early is refused.
  px = Decode(fixtures::GsfDeltaFrame({0, 10}, {}), 10, 1, true, &ok, keep);
  EXPECT_TRUE(ok);
  EXPECT_EQ(px, std::vector<uint32_t>(10, keep));
  // These counts cover only 3 + 2 = 5 of the 10 pixels before they run out.
  Decode(fixtures::GsfDeltaFrame({3, 2}, pixels), 10, 1, true, &ok, keep);
  EXPECT_FALSE(ok);
  Bytes bad_offset = fixtures::GsfDeltaFrame({10}, pixels);
  // Overwrites the first four bytes of the frame with a value far beyond the few bytes that
  // follow.
  fixtures::PutU32(bad_offset, 0, 0x7FFFFFFF);
  Decode(bad_offset, 10, 1, true, &ok, keep);
  EXPECT_FALSE(ok);
}

// Runs the player inside a real layer manager, so presents reach the screen that FramePixel reads.
// The manager owns the player; `player_` only borrows it and is valid as long as the manager keeps
// it.
class GsfPlayerTest : public testing::LayerFixture {
 protected:
  void SetUp() override {
    // The base set-up has to come first: the context and the layers used below come from it.
    LayerFixture::SetUp();
    ctx()->settings.m_effectsOn = 1;
    // This volume comes back in the expected cue logs, as in "volume 5 200".
    ctx()->settings.m_effectVolume = 200;
    auto p = std::make_unique<CGsfPlayer>(*ctx(), *layers_, &cues_);
    // The plain pointer is taken before the move below empties `p`.
    player_ = p.get();
    layers_->SetFramePlayer(std::move(p));
    layers_->ShowLayer(0, 0, 0);
  }
  plat::VirtualClock& clock() { return engine_.platform()->vclock(); }
  // Steps once a millisecond until `until`; the times of the presents with
  // the frame then on screen and its pixel at (120, 110).
  struct Present {
    uint32_t at;
    int32_t frame;
    uint32_t pixel;
  };
  // Polls once per millisecond, so a present is recorded at the exact millisecond it falls due.
  // The end is exclusive: a present due at `until` itself is not seen.
  std::vector<Present> RunUntil(uint32_t until) {
    std::vector<Present> out;
    while (plat::TimeDiff(clock().Now(), until) < 0) {
      if (layers_->RunGsf(clock().Now()))
        out.push_back({clock().Now(), layers_->GetGsfFrameNumber(), FramePixel(120, 110)});
      clock().Advance(1);
    }
    return out;
  }
  // An animation of frames 1 and 2 (red, green) with these records from 1.
  static Bytes TwoFrames(const std::vector<std::pair<uint32_t, uint32_t>>& records) {
    GsfWriter w;
    w.Frame(1, fixtures::EncodeGsfFullFrame(fixtures::FlatGsfPicture(0xFF0000)))
        .Frame(2, fixtures::EncodeGsfFullFrame(fixtures::FlatGsfPicture(0x00FF00)));
    // The first pair becomes record 1, which is where playing starts.
    for (auto [op, arg] : records) w.Then(op, arg);
    return w.Finish();
  }

  RecordingCues cues_;
  CGsfPlayer* player_ = nullptr;
};

TEST_F(GsfPlayerTest, PlaysToItsEndOnTheClock) {
  clock().Set(1000);
  ASSERT_TRUE(player_->OpenBytes(fixtures::SampleGsf()));
  EXPECT_TRUE(player_->IsLoaded());
  EXPECT_FALSE(player_->IsPlaying());
  // Opening only loads the animation; nothing runs until Play.
  player_->Play(0);
  // The last present is due at 1124, so running to 1400 also shows that no fourth one follows.
  std::vector<Present> got = RunUntil(1400);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].at, 1000u);
  EXPECT_EQ(got[0].frame, 1);
  EXPECT_EQ(got[0].pixel, 0xFF0000u);
  // The hold is (argument + 1) * 1000 / 24 in whole milliseconds: 41 for argument 0 and 2000 / 24
  // = 83 for argument 1, which gives 1041 and then 1041 + 83 = 1124.
  EXPECT_EQ(got[1].at, 1041u);  // argument 0 holds 1000 / 24 ms
  EXPECT_EQ(got[1].frame, 2);
  EXPECT_EQ(got[1].pixel, 0x00FF00u);
  EXPECT_EQ(got[2].at, 1124u);  // argument 1 holds 83 ms
  EXPECT_EQ(got[2].frame, 3);
  EXPECT_EQ(got[2].pixel, 0x0000FFu);  // the delta's block over frame 1
  // Outside the delta's block the picture is still the red of frame 1 and not the green shown just
  // before: the two buffers take turns, and the delta went into the one that held frame 1.
  EXPECT_EQ(FramePixel(5, 5), 0xFF0000u);
  // The sound cue after the last present, then the end (argument 1).
  EXPECT_EQ(cues_.log, (std::vector<std::string>{"state 5 4", "volume 5 200", "play 5 once", "waited -1"}));
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_TRUE(player_->IsLoaded());
  // The animation stopped: the screen shows the visible layer again.
  layers_->Repaint(plat::kScreenRect);
  EXPECT_EQ(FramePixel(120, 110), 0u);
}

TEST_F(GsfPlayerTest, PresentsHoldFramesOnTheTwentyFourFrameClock) {
  // The wait is the hold less the time spent decoding, and not below 0: 83 - 50 = 33, 1000 - 999 =
  // 1, while 41 - 50 gives 0.
  struct Case {
    uint32_t argument;
    uint32_t decode_ms;
    uint32_t wait;
  } cases[] = {{0, 0, 41}, {1, 0, 83}, {23, 0, 1000}, {0, 50, 0}, {1, 50, 33}, {23, 999, 1}};
  for (const Case& c : cases) {
    SteppingClock slow;
    CGsfPlayer p(*ctx(), *layers_, &cues_, &slow);
    ASSERT_TRUE(p.OpenBytes(TwoFrames({{fixtures::kGsfShow, 2}, {fixtures::kGsfPresent, c.argument}})));
    p.Play(0);
    // Set only after Play, so the clock readings made while opening and starting take no time and
    // only those inside Step count as decoding.
    slow.step = c.decode_ms;
    EXPECT_TRUE(p.Step(slow.now));
    EXPECT_EQ(p.m_wait, c.wait) << c.argument << " " << c.decode_ms;
    // The present has used up the measured decoding time, so it is not charged to the next hold.
    EXPECT_EQ(p.m_decodeTime, 0u);
  }
}

TEST_F(GsfPlayerTest, BranchesOnThePlayParameter) {
  // Operation 6 needs a parameter of at least 1 and operation 14 at least 9, hence op - 5. The
  // values tried lie on both sides of that bound.
  for (uint32_t op = 6; op <= 14; ++op) {
    const int32_t need = static_cast<int32_t>(op) - 5;
    for (int32_t parameter : {0, need - 1, need, 20, -1}) {
      // Record 1 branches to 10; records 2 and 10 present.
      Bytes file = TwoFrames({{op, 10}, {fixtures::kGsfPresent, 0}});
      file.resize(std::max<size_t>(file.size(), 16 + 8 * 11));
      // Record n starts at byte 16 + 8 * n with its operation first, so record 10 is at 96. The
      // resize above makes sure the file reaches that far and never shortens it.
      fixtures::PutU32(file, 16 + 8 * 10, fixtures::kGsfPresent);
      ASSERT_TRUE(player_->OpenBytes(file));
      player_->Play(parameter);
      ASSERT_TRUE(player_->Step(clock().Now()));
      // -1 counts as unsigned: above every bound.
      const bool jumps = parameter < 0 || parameter >= need;
      // The index already points past the present that ended the step: 11 after record 10, 3 after
      // record 2.
      EXPECT_EQ(player_->m_commandIndex, jumps ? 11u : 3u) << op << " " << parameter;
    }
  }
}

TEST_F(GsfPlayerTest, SoundCuesChooseTheChannelAndLooping) {
  // 64 in the argument means looping, and the channel is in the low bits: 70 is 64 + 6, a loop on
  // channel 6, and 37 is 32 + 5, channel 5 played once. The channel state is 2 for a loop and 4
  // otherwise. With effects off or no sound manager only the volume and play cues drop out.
  struct Case {
    uint32_t argument;
    bool effects_on;
    bool sound;
    std::vector<std::string> log;
  } cases[] = {
      {70, true, true, {"state 6 2", "volume 6 200", "play 6 loop", "waited -1"}},
      {37, true, true, {"state 5 4", "volume 5 200", "play 5 once", "waited -1"}},
      {64, false, true, {"state 0 2", "waited -1"}},
      {3, true, false, {"state 3 4", "waited -1"}},
  };
  for (const Case& c : cases) {
    // The log is shared by the cases, so each one starts it afresh.
    cues_.log.clear();
    cues_.sound = c.sound;
    ctx()->settings.m_effectsOn = c.effects_on ? 1 : 0;
    ASSERT_TRUE(player_->OpenBytes(TwoFrames({{fixtures::kGsfSound, c.argument}, {fixtures::kGsfPresent, 0}})));
    player_->Play(0);
    EXPECT_TRUE(player_->Step(clock().Now()));
    EXPECT_EQ(cues_.log, c.log) << c.argument;
  }
}

TEST_F(GsfPlayerTest, EndWithZeroPausesUntilReloaded) {
  // A colour found in neither frame, so the checks below can tell the layer's own picture from the
  // animation.
  layers_->FillLayer(0, 0, 0, 9);
  ASSERT_TRUE(player_->OpenBytes(TwoFrames({{fixtures::kGsfShow, 2}, {fixtures::kGsfPresent, 0}, {fixtures::kGsfEnd, 0}})));
  player_->Play(0);
  EXPECT_TRUE(player_->Step(clock().Now()));
  // Longer than the 41 ms hold, so the next step gets past the present and reaches the end record.
  clock().Advance(100);
  EXPECT_FALSE(player_->Step(clock().Now()));
  EXPECT_EQ(player_->m_paused, 1);
  EXPECT_FALSE(player_->IsPlaying());
  player_->Finish();  // nothing: the visible layer keeps its own picture
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 10, 10) & 0xFFFFFF, 9u);
  // Play alone does not lift the pause, and the screen goes on showing the layer.
  player_->Play(0);
  EXPECT_FALSE(player_->IsPlaying());
  layers_->Repaint(plat::kScreenRect);
  EXPECT_EQ(FramePixel(10, 10), 9u);
}

TEST_F(GsfPlayerTest, EndWithOtherArgumentsCanGoOnAndFinishKeepsTheLastFrame) {
  ASSERT_TRUE(player_->OpenBytes(TwoFrames({{fixtures::kGsfShow, 2},
                                            {fixtures::kGsfPresent, 0},
                                            {fixtures::kGsfEnd, 1},
                                            {fixtures::kGsfShow, 2},
                                            {fixtures::kGsfPresent, 0}})));
  player_->Play(0);
  EXPECT_TRUE(player_->Step(clock().Now()));
  EXPECT_EQ(player_->ShownFrameNumber(), 2);  // decoded into buffer 0 over frame 1
  EXPECT_EQ(player_->m_shownIndex, 0);
  clock().Advance(50);
  // The hold is over, so this step runs the end record, which stops playing but leaves the
  // position behind it.
  EXPECT_FALSE(player_->Step(clock().Now()));
  EXPECT_FALSE(player_->IsPlaying());
  // Goes on with record 4 instead of starting over.
  player_->Play(0);
  EXPECT_TRUE(player_->IsPlaying());
  EXPECT_FALSE(player_->Step(clock().Now()));  // the hold counts from the new start
  clock().Advance(41);
  EXPECT_TRUE(player_->Step(clock().Now()));
  EXPECT_EQ(player_->ShownFrameNumber(), 2);  // buffer 1 already held it
  EXPECT_EQ(player_->m_shownIndex, 1);
  // Cleared so that the count below holds only the repaint made by Finish.
  host_.repaints.clear();
  // Called while playing, Finish copies the shown frame into the visible layer and repaints the
  // whole screen once. After a pause, as in the test before, it leaves the layer alone.
  player_->Finish();
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(PixelAt(*layers_->Layer(0), 10, 10) & 0xFFFFFF, 0x00FF00u);
  ASSERT_EQ(host_.repaints.size(), 1u);
  EXPECT_EQ(host_.repaints[0].Width(), 640);
  EXPECT_EQ(host_.repaints[0].Height(), 480);
  EXPECT_EQ(FramePixel(10, 10), 0x00FF00u);
  player_->Stop();
  EXPECT_FALSE(player_->IsLoaded());
  EXPECT_EQ(player_->ShownFrame(), nullptr);
}

TEST_F(GsfPlayerTest, CommandsThatNeverPresentAreCutOff) {
  // None of these lists reaches a present that can be carried out, so Step has to give up by
  // itself instead of looping. Record 1022 would start at 16 + 8 * 1022 = 8192, just behind the
  // record area, and the file holds only frames 1 and 2.
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> records;
  } cases[] = {
      {"jump loop", {{fixtures::kGsfJump, 2}, {fixtures::kGsfJump, 1}}},
      {"jump past the records", {{fixtures::kGsfJump, 1022}}},
      {"a missing frame", {{fixtures::kGsfShow, 9}, {fixtures::kGsfPresent, 0}}},
      {"frame 0", {{fixtures::kGsfShow, 0}, {fixtures::kGsfPresent, 0}}},
      {"unknown operations to the end", {{0, 0}, {15, 0}, {99, 7}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(player_->OpenBytes(TwoFrames(c.records)));
    player_->Play(0);
    EXPECT_FALSE(player_->Step(clock().Now())) << c.what;
    EXPECT_FALSE(player_->IsPlaying()) << c.what;
    // A further step must not take up the broken list again.
    EXPECT_FALSE(player_->Step(clock().Now())) << c.what;
  }
}

TEST_F(GsfPlayerTest, MalformedFilesAreRefused) {
  Bytes good = fixtures::SampleGsf();
  // Both buffers are filled while opening, so a file without a usable frame 2 is refused at once
  // and not halfway through playing.
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"records only", Bytes(good.begin(), good.begin() + 8192)},
      {"no second frame", GsfWriter().Frame(1, fixtures::EncodeGsfFullFrame(fixtures::FlatGsfPicture(1))).Finish()},
      {"cut in frame 2", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(8192 + 16 * 4 + 12))},
      {"frame offset outside", [&] {
         Bytes b = good;
         // So close to the top of 32 bits that adding a small length to it would wrap round to a
         // low offset.
         fixtures::PutU32(b, 8192 + 16 + 8, 0xFFFFFFF0u);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(player_->OpenBytes(c.file)) << c.what;
    EXPECT_FALSE(player_->IsLoaded()) << c.what;
    // Playing after a refused file must do nothing.
    player_->Play(0);
    EXPECT_FALSE(player_->Step(clock().Now())) << c.what;
  }
  EXPECT_FALSE(player_->Load("MISSING.Gan"));  // the archive has no animations
}

TEST_F(GsfPlayerTest, LoadsFromTheGraphicsArchive) {
  archive_.PutEntry("OPENING.Gan", fixtures::SampleGsf());
  EXPECT_FALSE(player_->Load("OTHER.Gan"));
  ASSERT_TRUE(player_->Load("OPENING.Gan"));
  EXPECT_EQ(player_->m_commandIndex, 1u);
  // Frames 1 and 2 are decoded while loading, before Play is called.
  EXPECT_EQ(player_->m_buffers[0].frame, 1);
  EXPECT_EQ(player_->m_buffers[1].frame, 2);
  player_->Play(0);
  EXPECT_TRUE(layers_->IsGsfPlaying());
  // While the animation plays, the screen is taken from the player's current buffer and not from
  // the layers.
  EXPECT_EQ(layers_->GetScreenSurface(), player_->ShownFrame());
  player_->Close();
  EXPECT_FALSE(layers_->IsGsfPlaying());
}

}  // namespace
}  // namespace engine
