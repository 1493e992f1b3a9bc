// SORBE's ".GAD" sprite animations on the layer manager: the reader and its
// refusals, the slots on the virtual frame clock (17 ms periods), the
// frames drawn over a known background, and the layer operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/gad_writer.h"
#include "fixtures/temp_folder.h"
#include "games/sorbe/graphics/image_archive.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "graphics/layer_fixture.h"

namespace sorbe {
namespace {

using engine::CSurface;
using engine::testing::MaskBit;
using engine::testing::PixelAt;
using engine::testing::SetPixel;
using fixtures::GadDefinition;
using fixtures::GadFrame;

// The script's variables and the popups' repaints, as the set reports them.
struct FakeHost final : ISpriteAnimHost {
  // Appends instead of overwriting, so a test can compare the whole sequence of published frame
  // numbers, repeats included.
  void SetVariable(int32_t index, int32_t value) override { published.push_back({index, value}); }
  void RepaintPopups() override {
    ++popup_repaints;
    // Notes how many screen repaints had happened when the popups were repainted; comparing that
    // number with the later total shows which of the two came first. Skipped while no list is
    // attached.
    if (screen_repaints) repaints_before_popups.push_back(screen_repaints->size());
  }
  struct Set {
    int32_t index, value;
    bool operator==(const Set&) const = default;
  };
  std::vector<Set> published;
  int popup_repaints = 0;
  // The screen's repaints so far, at each repaint of the popups.
  const std::vector<plat::Rect>* screen_repaints = nullptr;
  std::vector<size_t> repaints_before_popups;
};

// Builds a definition whose frames lie side by side on the sheet's top row, one for each entry of
// `times`: with w = 4 the third frame starts at x = 8. None of them has a random time.
GadDefinition Definition(std::vector<uint16_t> times, uint8_t overlay = 0, uint16_t w = 4, uint16_t h = 4) {
  GadDefinition d;
  d.overlay = overlay;
  d.x = 20;
  d.y = 10;
  d.width = w;
  d.height = h;
  for (size_t i = 0; i < times.size(); ++i) d.frames.push_back(GadFrame{static_cast<uint16_t>(i * w), 0, times[i], 0});
  return d;
}

// The fixture joins a headless engine, a recording host and a layer manager whose animations
// report to `sprites_`. The usual path is load, assign, close, play: assigning needs the
// definitions open, playing needs them closed.
class SpriteAnims : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::testing::AttachHost(engine_, host_, keyboard_));
    layers_ = std::make_unique<CLayerManager>(*ctx());
    ASSERT_TRUE(layers_->Init());
    // A repaint paints the layers into the platform's window, which is where the drawing tests
    // read the screen's pixels.
    host_.paint = [this](const plat::Rect& r) { layers_->Paint(engine_.platform()->window(), &r); };
    layers_->animations().SetHost(&sprites_);
    sprites_.screen_repaints = &host_.repaints;
  }
  void TearDown() override {
    // The layer manager goes first, while its host still exists. The context belongs to `engine_`,
    // which outlives `host_` and `keyboard_`, so its pointers to them are cleared before those
    // members are destroyed.
    layers_.reset();
    ctx()->host = nullptr;
    ctx()->keyboard = nullptr;
  }
  engine::EngineContext* ctx() { return engine_.context(); }
  CSpriteAnimSet& set() { return layers_->animations(); }
  // The index is not checked here; a caller has to stay within the sixteen slots.
  CSpriteAnimSlot& slot(int32_t i) { return set().m_slots[static_cast<size_t>(i)]; }

  // The files of the graphics folder, then the image set over it.
  void PutFiles(const std::vector<fixtures::ArchiveItem>& items) {
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "G" / "QVGRP", items));
    // Replacing `images_` destroys the archive an earlier call linked to the layer manager, so the
    // Connect below has to follow before the next load. A failing ASSERT leaves this helper, not
    // the calling test.
    images_ = std::make_unique<CImageArchive>(folder_.path());
    ASSERT_TRUE(images_->Open("G", "QVGRP", "GGD"));
    ASSERT_FALSE(images_->IsEmpty());
    layers_->Connect(engine::LayerLinks{images_.get(), nullptr, nullptr, nullptr});
  }
  // A sheet wide enough for the definitions' frames, then the file.
  void PutGad(const std::vector<GadDefinition>& defs, const fixtures::GadOptions& options = {}) {
    PutFiles({{"ANIM.GAD", fixtures::GadFile(defs, SheetBytes(), options)}});
  }
  // 160 pixels hold forty frames of width 4, more than the 33 of the longest definition in these
  // tests.
  static fixtures::Bytes SheetBytes() { return fixtures::EncodeFull(fixtures::FlatPicture(160, 8, 0xFF808080)); }
  // Loaded on layer 5, definition d into slot 0 (start frame, variable 7), closed.
  void Ready(const std::vector<GadDefinition>& defs, int32_t start = 0, int32_t d = 0) {
    PutGad(defs);
    ASSERT_TRUE(layers_->LoadAnimationLayer(5, "ANIM"));
    ASSERT_TRUE(set().Assign(0, d, start, 7));
    set().CloseDefinitions();
  }
  // The frame numbers published for variable 7, in order.
  std::vector<int32_t> Shown() const {
    std::vector<int32_t> out;
    // The list is not cleared here, so a test that runs several cases on one fixture reads its
    // last entry or clears it first.
    for (const FakeHost::Set& s : sprites_.published)
      if (s.index == 7) out.push_back(s.value);
    return out;
  }

  // Members are destroyed in reverse order: `engine_` outlasts all those below it, and `layers_`,
  // declared last, goes before the archive and the host it was given.
  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Sorbe()};
  engine::testing::RecordingHost host_;
  std::unique_ptr<engine::CKeyboardState> keyboard_;
  fixtures::TempFolder folder_{"gad"};
  std::unique_ptr<CImageArchive> images_;
  FakeHost sprites_;
  std::unique_ptr<CLayerManager> layers_;
};

// ---------------------------------------------------------------------------
// The reader.

TEST(GadEntryNameTest, ReplacesTheExtensionOfTheLastPart) {
  EXPECT_EQ(GadEntryName("ANIM.BMP"), "ANIM.GAD");
  EXPECT_EQ(GadEntryName("ANIM"), "ANIM.GAD");
  EXPECT_EQ(GadEntryName("A.B.C"), "A.B.GAD");
  // The dot before the backslash belongs to the folder part. The last part has no extension, so
  // one is appended instead of cutting the name after `D`.
  EXPECT_EQ(GadEntryName("D.X\\ANIM"), "D.X\\ANIM.GAD");
  EXPECT_EQ(GadEntryName("ANIM."), "ANIM.GAD");
  // 0x95 0x5C is one character: its trail byte is no separator.
  EXPECT_EQ(GadEntryName("\x95\x5C.X"), "\x95\x5C.GAD");
}

TEST_F(SpriteAnims, LoadReadsTheRecordsAndTheSheetAfterThem) {
  GadDefinition a = Definition({10, 20, 30}, 5, 6, 3);
  a.spare = 9;
  // The random field is 3 and must read back as 1, a flag like the overlay's 5.
  a.frames[1] = GadFrame{100, 2, 20, 3};
  GadDefinition b = Definition({40});
  PutGad({a, b});
  // 5 + 128 = 133 has to land on layer 5, and the definition must record 5 as well. The .BMP name
  // has to find the entry ANIM.GAD.
  ASSERT_TRUE(layers_->LoadAnimationLayer(5 + 128, "ANIM.BMP"));
  ASSERT_NE(layers_->Layer(5), nullptr);
  // The sheet's width shows that the reader found the picture right after two records of different
  // lengths, one with three frames and one with a single frame.
  EXPECT_EQ(layers_->Layer(5)->GetSize().x, 160);
  EXPECT_EQ(set().m_definitionsOpen, 1);
  const CSpriteAnimSlot& d = set().m_definitions[0];
  EXPECT_EQ(d.m_inUse, 1);
  EXPECT_EQ(d.m_spare, 9);
  EXPECT_EQ(d.m_overlay, 1);  // 5 counts as 1
  EXPECT_EQ(d.m_frameCount, 3);
  EXPECT_EQ(d.m_x, 20);
  EXPECT_EQ(d.m_y, 10);
  EXPECT_EQ(d.m_width, 6);
  EXPECT_EQ(d.m_height, 3);
  EXPECT_EQ(d.m_layer, 5);
  EXPECT_EQ(d.m_frames[1].x, 100);
  EXPECT_EQ(d.m_frames[1].y, 2);
  EXPECT_EQ(d.m_frames[1].time, 20);
  EXPECT_EQ(d.m_frames[1].random, 1);
  EXPECT_EQ(set().m_definitions[1].m_frameCount, 1);
  EXPECT_EQ(set().m_definitions[2].m_inUse, 0);
  EXPECT_TRUE(host_.messages.empty());
}

// Every way a file can fail: what the layer gets, the message, whether the
// definitions stay open and how many are loaded.
TEST_F(SpriteAnims, MalformedFilesAreRefusedAsTheirCaseSays) {
  const std::string failed = engine::Sjis("ANIM.GAD の読み込みに失敗しました。");
  const std::string missing = engine::Sjis("ANIM.GAD がオープンできません。");
  const fixtures::Bytes sheet = SheetBytes();
  const std::vector<GadDefinition> two = {Definition({17, 17}), Definition({17})};
  // Writes a frame count that disagrees with the single frame the record really holds.
  auto with_count = [](int32_t c) {
    GadDefinition d = Definition({17});
    d.count_field = c;
    return d;
  };
  auto frames = [](size_t n) { return Definition(std::vector<uint16_t>(n, 17)); };
  fixtures::Bytes cut = fixtures::GadFile(two, sheet);
  // Ends the file three bytes before the sheet would begin, so the second record is incomplete
  // while the first is whole.
  cut.resize(fixtures::GadSheetOffset(two) - 3);
  fixtures::Bytes cut_header = fixtures::GadFile({}, sheet);
  cut_header.resize(9);
  fixtures::GadOptions seventeen;
  seventeen.count_field = 17;
  fixtures::GadOptions magic;
  magic.magic = "GAF ";
  struct Case {
    const char* what;
    fixtures::Bytes file;  // empty: no entry at all
    bool sheet;
    std::string message;
    uint8_t open;
    int loaded;
  };
  // A bad count or a short record shows the message, closes the definitions and keeps none, not
  // even those before it: C = 0 follows a valid record and still leaves 0. Another magic or a
  // three-byte file fails silently and leaves them open but empty. A bad sheet keeps both
  // definitions, though no layer results. "C above its records" has no sheet behind it, so no
  // sheet bytes can pass for the frames it lacks.
  const std::vector<Case> cases = {
      {"sixteen definitions", fixtures::GadFile(std::vector<GadDefinition>(16, frames(1)), sheet), true, "", 1, 16},
      {"32 frames", fixtures::GadFile({frames(32)}, sheet), true, "", 1, 1},
      {"N = 17", fixtures::GadFile(std::vector<GadDefinition>(17, frames(1)), sheet, seventeen), false, failed, 0, 0},
      {"N = 17 over fewer records", fixtures::GadFile(two, sheet, seventeen), false, failed, 0, 0},
      {"C = 0", fixtures::GadFile({Definition({17}), with_count(0)}, sheet), false, failed, 0, 0},
      {"C = 33", fixtures::GadFile({frames(33)}, sheet), false, failed, 0, 0},
      {"C above its records", fixtures::GadFile({with_count(3)}, {}), false, failed, 0, 0},
      {"a record cut short", cut, false, failed, 0, 0},
      {"the header cut short", cut_header, false, failed, 0, 0},
      {"another magic", fixtures::GadFile(two, sheet, magic), false, "", 1, 0},
      {"three bytes", fixtures::Bytes{'G', 'A', 'D'}, false, "", 1, 0},
      {"a sheet that does not decode", fixtures::GadFile(two, fixtures::BytesOf("HIGHxxxx")), false, "", 1, 2},
      {"no entry", {}, false, missing, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "No entry" still needs some other file, because PutFiles insists on an archive that is not
    // empty.
    if (c.file.empty()) PutFiles({{"OTHER.GAD", fixtures::Bytes{1}}});
    else PutFiles({{"ANIM.GAD", c.file}});
    set().CloseDefinitions();
    // The case before may have left a message behind. It may also have left its definitions open,
    // which would get this load refused for that reason alone; hence the close just above.
    host_.messages.clear();
    // An existing layer 5 shows that a failed load removes it: the check below expects null, not
    // this 8 x 8 layer.
    layers_->CreateLayer(5, 8, 8);
    EXPECT_EQ(layers_->LoadAnimationLayer(5, "ANIM"), c.sheet);
    EXPECT_EQ(layers_->Layer(5) != nullptr, c.sheet);
    EXPECT_EQ(host_.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(set().m_definitionsOpen, c.open);
    int loaded = 0;
    for (const CSpriteAnimSlot& d : set().m_definitions) loaded += d.m_inUse;
    EXPECT_EQ(loaded, c.loaded);
    // Clears the case's files, so that the last case really has no ANIM.GAD to find.
    std::filesystem::remove_all(folder_ / "G");
  }
}

TEST_F(SpriteAnims, ASecondLoadWhileOpenShowsItsMessageAndKeepsTheOpenDefinitions) {
  PutGad({Definition({17, 17})});
  ASSERT_TRUE(layers_->LoadAnimationLayer(5, "ANIM"));
  EXPECT_FALSE(layers_->LoadAnimationLayer(6, "ANIM"));
  EXPECT_EQ(host_.messages, std::vector<std::string>{engine::Sjis("アニメーションの多重オープンが発生しました。")});
  EXPECT_EQ(set().m_definitionsOpen, 1);
  EXPECT_EQ(set().m_definitions[0].m_inUse, 1);
  // The layer is still 5, so the refused load of layer 6 has not touched the open definition.
  EXPECT_EQ(set().m_definitions[0].m_layer, 5);
  set().CloseDefinitions();
  EXPECT_TRUE(layers_->LoadAnimationLayer(6, "ANIM"));
}

TEST_F(SpriteAnims, AnotherMagicLeavesTheDefinitionsOpenUntilClosed) {
  fixtures::GadOptions magic;
  magic.magic = "GADX";
  PutGad({Definition({17})}, magic);
  EXPECT_FALSE(layers_->LoadAnimationLayer(5, "ANIM"));
  // The same file gives another result: the first load failed quietly but left the definitions
  // open, so this one is reported as a second opening. Two loads, one message.
  EXPECT_FALSE(layers_->LoadAnimationLayer(5, "ANIM"));
  EXPECT_EQ(host_.messages, std::vector<std::string>{engine::Sjis("アニメーションの多重オープンが発生しました。")});
  set().CloseDefinitions();
  host_.messages.clear();
  EXPECT_FALSE(layers_->LoadAnimationLayer(5, "ANIM"));
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(SpriteAnims, LayerZeroAndLayer128AreRefusedWithTheDefinitionsClosed) {
  PutGad({Definition({17})});
  // 128 comes down to 0 as 133 comes down to 5. The refusal is as quiet as for another magic, but
  // here the definitions end up closed.
  for (int32_t layer : {0, 128}) {
    EXPECT_FALSE(layers_->LoadAnimationLayer(layer, "ANIM")) << layer;
    EXPECT_EQ(set().m_definitionsOpen, 0);
    EXPECT_EQ(set().m_definitions[0].m_inUse, 0);
  }
  EXPECT_TRUE(host_.messages.empty());
}

// ---------------------------------------------------------------------------
// The slots on the frame clock.

TEST_F(SpriteAnims, ANonLoopingThreeFrameAnimationShowsEachFrameAndStopsOnTheLast) {
  Ready({Definition({17, 17, 17})});
  set().Play(0, 0);
  // A frame passes when its elapsed time exceeds its own: 17 is not above 17, 34 is, so frame 0
  // changes on the second tick. Ten ticks are more than three frames need, so anything published
  // after the stop would show in the list.
  for (int i = 0; i < 10; ++i) layers_->TickAnimations(1);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(slot(0).m_playing, 0);
  EXPECT_EQ(slot(0).m_currentFrame, 2);
  EXPECT_FALSE(set().IsAnyPlaying());
}

TEST_F(SpriteAnims, AFrameOf34MsChangesOnTheThirdTickAndOneTickAdvancesOneFrameAtMost) {
  Ready({Definition({34, 34, 34, 34})});
  set().SetLoop(0, 1);
  set().Play(0, 0);
  std::vector<size_t> counts;
  for (int i = 0; i < 3; ++i) {
    layers_->TickAnimations(1);
    counts.push_back(Shown().size());
  }
  // The sums are 17, 34 and 51 ms, and 51 is the first above 34.
  EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2}));
  // 100 periods are 1700 ms, fifty times the frame's length, and still move the slot by a single
  // frame.
  layers_->TickAnimations(100);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(SpriteAnims, ResumeRestartsALastFrameAtZeroAndGoesOnFromAnyOther) {
  struct Case {
    int32_t stop_at;
    int32_t resumes_at;
  };
  // Frame 3 is the last of four and restarts at 0; the others go on where they stopped. The loop
  // flag keeps the slot playing until the wanted frame is reached, and each tick of two periods,
  // 34 ms, passes one 17 ms frame.
  for (const Case& c : {Case{3, 0}, Case{1, 1}, Case{0, 0}, Case{2, 2}}) {
    SCOPED_TRACE(c.stop_at);
    set().CloseDefinitions();
    Ready({Definition({17, 17, 17, 17})});
    set().SetLoop(0, 1);
    set().Play(0, 0);
    while (slot(0).m_currentFrame != c.stop_at) layers_->TickAnimations(2);
    set().Stop(1, 0, 0);
    EXPECT_EQ(slot(0).m_currentFrame, c.stop_at);
    set().Resume(0, 0);
    EXPECT_EQ(slot(0).m_playing, 1);
    EXPECT_EQ(slot(0).m_currentFrame, c.resumes_at);
    // The list grows from case to case, so its last entry is the one that speaks for this case.
    EXPECT_EQ(Shown().back(), c.resumes_at);
  }
}

TEST_F(SpriteAnims, StopWithoutKeepShowsTheStartFrameAndWithKeepTheFrameStays) {
  for (int32_t keep : {0, 1}) {
    SCOPED_TRACE(keep);
    set().CloseDefinitions();
    Ready({Definition({17, 17, 17, 17})}, 1);
    set().Play(0, 0);
    // One step from start frame 1 gives frame 2, so the two ways of stopping end on different
    // frames.
    layers_->TickAnimations(2);
    ASSERT_EQ(slot(0).m_currentFrame, 2);
    const int draws = sprites_.popup_repaints;
    set().Stop(keep, 0, 0);
    EXPECT_EQ(slot(0).m_playing, 0);
    EXPECT_EQ(slot(0).m_currentFrame, keep ? 2 : 1);
    EXPECT_EQ(Shown().back(), keep ? 2 : 1);
    // The kept frame is drawn and published again too, hence one more popup repaint in both cases.
    EXPECT_EQ(sprites_.popup_repaints, draws + 1);
    // A stopped slot is not stopped again.
    set().Stop(keep, 0, 0);
    EXPECT_EQ(sprites_.popup_repaints, draws + 1);
  }
}

TEST_F(SpriteAnims, ALoopingSlotWrapsToFrameZeroNotToItsStartFrame) {
  Ready({Definition({17, 17, 17})}, 2);
  set().SetLoop(0, 1);
  set().Play(0, 0);
  for (int i = 0; i < 3; ++i) layers_->TickAnimations(2);
  // The slot starts on the last frame, 2. A wrap to the start frame would publish 2 again where 0
  // is expected.
  EXPECT_EQ(Shown(), (std::vector<int32_t>{2, 0, 1, 2}));
  EXPECT_EQ(slot(0).m_playing, 1);
}

TEST_F(SpriteAnims, NothingPlaysBetweenLoadAndCloseAndNothingIsAssignedOutside) {
  PutGad({Definition({17, 17})});
  EXPECT_FALSE(set().Assign(0, 0, 0, 7));  // nothing loaded
  ASSERT_TRUE(layers_->LoadAnimationLayer(5, "ANIM"));
  EXPECT_FALSE(set().Assign(0, 1, 0, 7));  // definition 1 is not in use
  EXPECT_FALSE(set().Assign(16, 0, 0, 7));
  EXPECT_FALSE(set().Assign(0, -1, 0, 7));
  // A start frame past the definition's two frames does not refuse the assignment; it is replaced
  // by 0.
  ASSERT_TRUE(set().Assign(0, 0, 5, 7));
  EXPECT_EQ(slot(0).m_startFrame, 0);  // 5 is past the frames
  set().Play(0, 0);
  set().Resume(0, 0);
  // Play was refused while the definitions are open, so the flag is set by hand. That it stays 1
  // shows Stop being refused as well.
  slot(0).m_playing = 1;
  set().Stop(0, 0, 0);
  EXPECT_EQ(slot(0).m_playing, 1);
  slot(0).m_playing = 0;
  EXPECT_TRUE(Shown().empty());
  set().CloseDefinitions();
  EXPECT_FALSE(set().Assign(1, 0, 0, 7));
  // Out of range or reversed: nothing.
  for (auto [first, last] : {std::pair{1, 0}, {-1, 0}, {0, 16}}) set().Play(first, last);
  EXPECT_TRUE(Shown().empty());
  set().Play(0, 15);
  // The range covers all sixteen slots. Those without a definition are passed over, and slot 0
  // publishes its start frame once.
  EXPECT_EQ(Shown(), std::vector<int32_t>{0});
  set().SetLoop(0, 2);
  // 2 does not count as a loop flag, so the slot stays non-looping.
  EXPECT_EQ(slot(0).m_loop, 0);
}

TEST_F(SpriteAnims, ARandomFrameOfTimeZeroPassesOnTheNextTick) {
  GadDefinition d = Definition({0, 17});
  d.frames[0].random = 1;
  Ready({d});
  set().Play(0, 0);
  // A random length is a remainder by the frame's time, and zero cannot be a divisor, so such a
  // frame gets 1 ms. A single tick of 17 ms exceeds it.
  EXPECT_EQ(slot(0).m_frameTime, 1);
  layers_->TickAnimations(1);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0, 1}));
}

TEST_F(SpriteAnims, ARandomFrameLastsOneToItsTimeByTheRuntimeGenerator) {
  GadDefinition d = Definition({100, 17});
  d.frames[0].random = 1;
  Ready({d});
  // The state has to be set before Play, which draws the random length when it shows frame 0.
  ctx()->random.SetState(1);
  set().Play(0, 0);
  // From state 1 the generator's first number is 41, so the frame lasts 42 ms. The remainder runs
  // from 0 to 99, and the added 1 makes that 1 to 100.
  EXPECT_EQ(slot(0).m_frameTime, 41 % 100 + 1);
}

// Long frames are compared before the 16-bit accumulator wraps.
TEST_F(SpriteAnims, LongFramesPassWhenTheSumFirstPassesThem) {
  struct Case {
    uint16_t ms;
    uint32_t periods;
    int ticks;
  };
  // 65535 is 3855 x 17, and an equal sum does not pass, so it takes 3856 ticks, or 65552 ms. At 34
  // ms a tick, 1928 ticks reach the same 65552, the first sum above 65530. Cut to 16 bits it would
  // be 16, and the frame would stay.
  for (const Case& c : {Case{65535, 1, 3856}, Case{65530, 2, 1928}, Case{34, 1, 3}}) {
    SCOPED_TRACE(c.ms);
    set().CloseDefinitions();
    // The loop below waits for the second entry, so those of the case before have to go.
    sprites_.published.clear();
    Ready({Definition({c.ms, 17})});
    set().Play(0, 0);
    int ticks = 0;
    // The limit ends the loop if the frame does not pass at all; the largest case needs 3856
    // ticks.
    while (Shown().size() < 2 && ticks < 5000) {
      layers_->TickAnimations(c.periods);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
  }
}

// ---------------------------------------------------------------------------
// Drawing.

class SpriteDrawing : public SpriteAnims {
 protected:
  // A background of known pixels on layer 1, shown from (2, 3); a "256G"
  // sheet (black cells transparent) on layer 5.
  void SetUp() override {
    SpriteAnims::SetUp();
    sample_ = fixtures::SampleGad();
    PutFiles({{"ANIM.GAD", fixtures::GadFile(sample_.definitions,
                                             fixtures::Encode256(fixtures::QuantizedPicture(sample_.sheet)))}});
    ASSERT_TRUE(layers_->CreateLayer(1, 80, 40));
    // The grey depends on both coordinates, for instance 3 x 20 + 5 x 10 = 110 at (20, 10), so a
    // background restored from a shifted place is noticed.
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 80; ++x) SetPixel(*layers_->Layer(1), x, y, 0x00010101u * static_cast<uint32_t>((x * 3 + y * 5) & 0x7F));
    background_ = Copy(*layers_->Layer(1));
    layers_->ShowLayer(1, 2, 3);
    ASSERT_TRUE(layers_->LoadAnimationLayer(5, "ANIM"));
    // Borrowed from the layer manager to read the sheet's pixels and mask; it holds while layer 5
    // keeps this surface.
    sheet_ = layers_->Layer(5);
    ASSERT_NE(sheet_, nullptr);
    // Slot 0 gets the overlay definition and variable 7, slot 1 the opaque one and variable 8, so
    // `Shown` sees slot 0 alone.
    ASSERT_TRUE(set().Assign(0, 0, 0, 7));
    ASSERT_TRUE(set().Assign(1, 1, 0, 8));
    set().CloseDefinitions();
  }
  static std::vector<uint32_t> Copy(const CSurface& s) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.m_height; ++y)
      for (int32_t x = 0; x < s.m_width; ++x) out.push_back(PixelAt(s, x, y) & 0xFFFFFF);
    return out;
  }
  uint32_t Background(int32_t x, int32_t y) const { return background_[static_cast<size_t>(y) * 80 + x]; }
  // The rectangle of layer 1 at the definition's place against frame i over
  // the background, through the sheet's mask (or without it).
  void ExpectFrame(const GadDefinition& d, int32_t i, bool masked) {
    int32_t mismatches = 0, sprite_pixels = 0;
    for (int32_t y = 0; y < d.height; ++y)
      for (int32_t x = 0; x < d.width; ++x) {
        // The sheet row is `y` itself, so this check holds for frames that start on the sheet's
        // top row.
        const int32_t sx = d.frames[static_cast<size_t>(i)].x + x, sy = y;
        // A set mask bit means transparent: there the background must show, not the sheet's
        // colour.
        const bool clear = masked && MaskBit(*sheet_, sx, sy);
        sprite_pixels += clear ? 0 : 1;
        const uint32_t want = clear ? Background(d.x + x, d.y + y) : PixelAt(*sheet_, sx, sy) & 0xFFFFFF;
        mismatches += (PixelAt(*layers_->Layer(1), d.x + x, d.y + y) & 0xFFFFFF) != want;
      }
    EXPECT_EQ(mismatches, 0) << "frame " << i;
    // A wholly transparent frame would match a background nothing was drawn on, so at least one
    // pixel must come from the sheet.
    EXPECT_GT(sprite_pixels, 0);
  }
  // Layer 1 outside `d`'s rectangle is the background still.
  void ExpectRestUntouched(const std::vector<GadDefinition>& drawn) {
    int32_t changed = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 80; ++x) {
        bool inside = false;
        for (const GadDefinition& d : drawn)
          inside |= x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height;
        if (!inside) changed += (PixelAt(*layers_->Layer(1), x, y) & 0xFFFFFF) != Background(x, y);
      }
    EXPECT_EQ(changed, 0);
  }
  // Takes screen coordinates, which are those of layer 1 less (2, 3), the position it is shown
  // from.
  uint32_t FramePixel(int32_t x, int32_t y) {
    return engine_.platform()->window().Frame()[static_cast<size_t>(y) * plat::kScreenWidth + x] & 0xFFFFFF;
  }

  fixtures::GadSample sample_;
  std::vector<uint32_t> background_;
  CSurface* sheet_ = nullptr;
};

TEST_F(SpriteDrawing, AnOverlayFrameIsDrawnThroughTheMaskAndTheNextOneErasesIt) {
  const GadDefinition& d = sample_.definitions[0];
  // Without this, repaints from the set-up could satisfy the check that Play caused one.
  host_.repaints.clear();
  set().Play(0, 0);
  ExpectFrame(d, 0, true);
  ExpectRestUntouched({d});
  // The screen shows it at the destination less the visible position.
  ASSERT_FALSE(host_.repaints.empty());
  EXPECT_EQ(host_.repaints.back().left, d.x - 2);
  EXPECT_EQ(host_.repaints.back().top, d.y - 3);
  EXPECT_EQ(host_.repaints.back().right, d.x + d.width - 2);
  EXPECT_EQ(FramePixel(d.x - 2 + 3, d.y - 3 + 3), PixelAt(*sheet_, 3, 3) & 0xFFFFFF);
  // The popups are repainted after the frame reached the screen.
  EXPECT_EQ(sprites_.repaints_before_popups, std::vector<size_t>{host_.repaints.size()});
  for (int32_t i = 1; i < 3; ++i) {
    // Three periods, 51 ms, pass one frame. Frame i is compared with the original background, so
    // remains of frame i - 1 under its transparent cells count as mismatches.
    layers_->TickAnimations(3);
    ExpectFrame(d, i, true);
  }
  ExpectRestUntouched({d});
  // One repaint for Play and one for each of the two ticks.
  EXPECT_EQ(sprites_.popup_repaints, 3);
}

TEST_F(SpriteDrawing, AnOpaqueFrameCopiesItsRectangleAsItIs) {
  const GadDefinition& d = sample_.definitions[1];
  set().SetLoop(1, 1);
  set().Play(1, 1);
  ExpectFrame(d, 0, false);
  layers_->TickAnimations(2);
  ExpectFrame(d, 1, false);
  // The layer manager's copy repaints the screen, then the popups follow.
  ASSERT_EQ(sprites_.repaints_before_popups.size(), 2u);
  EXPECT_EQ(sprites_.repaints_before_popups[1], host_.repaints.size());
  // Equal numbers would mean that the second frame repainted the popups without a screen repaint
  // of its own.
  EXPECT_GT(sprites_.repaints_before_popups[1], sprites_.repaints_before_popups[0]);
  layers_->TickAnimations(2);
  ExpectFrame(d, 0, false);
  ExpectRestUntouched({d});
  EXPECT_EQ(Shown(), std::vector<int32_t>{});  // slot 1 publishes variable 8
  EXPECT_EQ(sprites_.published.back(), (FakeHost::Set{8, 0}));
}

TEST_F(SpriteDrawing, MoveSavesTheBackgroundAtTheNewPlaceAndDrawsNothing) {
  const GadDefinition& d = sample_.definitions[0];
  set().Play(0, 0);
  // Copied after frame 0 was drawn, so equality shows that Move neither erases that frame nor
  // draws it at the new place.
  const std::vector<uint32_t> before = Copy(*layers_->Layer(1));
  set().Move(0, 50, 20);
  EXPECT_EQ(Copy(*layers_->Layer(1)), before);
  // The expected picture needs the new coordinates, because `d` still describes the old place.
  GadDefinition moved = d;
  moved.x = 50;
  moved.y = 20;
  layers_->TickAnimations(3);
  ExpectFrame(moved, 1, true);
}

TEST_F(SpriteDrawing, NothingIsDrawnWithoutTheSheet) {
  // With layer 5 empty the slot still plays and publishes its frame number, but layer 1 and the
  // popups are left alone. `sheet_` must not be read after this.
  layers_->SetLayer(5, nullptr);
  set().Play(0, 1);
  EXPECT_EQ(Copy(*layers_->Layer(1)), background_);
  EXPECT_EQ(sprites_.popup_repaints, 0);
  EXPECT_EQ(Shown(), std::vector<int32_t>{0});
}

// ---------------------------------------------------------------------------
// The layers.

TEST_F(SpriteAnims, FreeingLayersResetsTheirSlotsAndDeletesTheirSheets) {
  PutGad({Definition({17, 17})});
  ASSERT_TRUE(layers_->LoadAnimationLayer(5, "ANIM"));
  ASSERT_TRUE(set().Assign(0, 0, 0, 7));
  set().CloseDefinitions();
  // Slot 0 keeps layer 5 from the first load while slots 1 and 2 name layer 6, so freeing one
  // layer can be seen to spare the other.
  ASSERT_TRUE(layers_->LoadAnimationLayer(6, "ANIM"));
  ASSERT_TRUE(set().Assign(1, 0, 0, 8));
  ASSERT_TRUE(set().Assign(2, 0, 0, 9));
  set().CloseDefinitions();
  layers_->CreateLayer(7, 8, 8);
  EXPECT_TRUE(set().IsLayerUsed(5));
  EXPECT_TRUE(set().IsLayerUsed(6));
  EXPECT_FALSE(set().IsLayerUsed(7));
  // 6 + 128 = 134 names layer 6, by the same rule as in loading.
  layers_->FreeAnimationLayer(6 + 128);
  EXPECT_EQ(layers_->Layer(6), nullptr);
  EXPECT_EQ(slot(1).m_inUse, 0);
  EXPECT_EQ(slot(2).m_inUse, 0);
  EXPECT_EQ(slot(0).m_inUse, 1);
  set().Play(0, 15);
  EXPECT_TRUE(set().IsAnyPlaying());
  // The layers to free are those the slots in use name, so layers 1 and 7 stay.
  layers_->FreeAllAnimationLayers();
  EXPECT_EQ(layers_->Layer(5), nullptr);
  EXPECT_NE(layers_->Layer(7), nullptr);  // no slot names it
  EXPECT_NE(layers_->Layer(1), nullptr);
  EXPECT_FALSE(set().IsAnyPlaying());
  EXPECT_EQ(slot(0).m_inUse, 0);
  EXPECT_FALSE(layers_->TickAnimations(1));
}

TEST_F(SpriteAnims, TheTextCodesReachTheSetThroughTheLayerManagersInterface) {
  Ready({Definition({17, 17, 17})}, 1);
  ISpriteAnimations* text = layers_->sprite_animations();
  set().SetLoop(0, 1);
  text->Play(0, 0);
  EXPECT_EQ(slot(0).m_playing, 1);
  layers_->TickAnimations(2);
  text->Stop(0, 0, 0);
  EXPECT_EQ(slot(0).m_currentFrame, 1);
  // Frame 1 is not the last of three, so Resume goes on from it and publishes 1 again, after Stop
  // had published it as the start frame.
  text->Resume(0, 0);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 2, 1, 1}));
}

}  // namespace
}  // namespace sorbe
