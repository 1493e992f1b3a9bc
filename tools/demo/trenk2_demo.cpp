#include "tools/demo/trenk2_demo.h"

#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/gsf_writer.h"
#include "fixtures/rule_writer.h"
#include "games/trenk2/script/trenk2_cipher.h"
#include "graphics/image.h"
#include "platform/files.h"
#include "tools/demo/demo_media.h"
#include "tools/demo/trenk2_demo_script.h"

namespace trenk2_demo {

namespace fs = std::filesystem;
using fixtures::Picture;

namespace {

constexpr uint8_t kWindow = 0, kSpeakerSlot = 1;
constexpr const char* kSpeaker = "【ミナ】";
// Op 87's effect bytes: the cross-fade, the mosaic from the centre,
// horizontal stripes (their width the first extra).
constexpr uint8_t kCrossFade = 19, kMosaic = 14, kStripes = 15;
constexpr int32_t kStripeWidth = 40;
// Op 240's kind of the effect set.
constexpr uint8_t kEffectSet = 2;
constexpr int32_t kEffectChannel = 1;
constexpr int32_t kMusicMs = 1500;

// The scenario's messages: each marked read once shown (ops 163 and 164)
// and in the save file's read marks (code 8), which op 167 reads back, so
// the menu's read-text skip passes the messages read in an earlier play
// too.
// The menu's SAVE is offered at each of them, the save sheet showing the
// scene's caption.
void Message(Script& s, int32_t mark, Text text, const char* caption) {
  s.EnableSaveLoad().SaveCaption(caption).NoteRead(mark).ReadState(kReadVariable, mark);
  s.Say(kWindow, text.Mark(static_cast<uint32_t>(mark))).StoreRead();
}

constexpr const char* kFirstScene = "トレンク２　ふたつの道";
constexpr const char* kSecondScene = "トレンク２　道の先";


Bytes Start() {
  Script s;
  s.ReserveRecords(2048, 2048).ReadMarks(kReadFlagCount);
  s.Switch(15, 1).RightClickMenu().Cursor(0, "C00.CUR").CdTracks(2, 3);
  // The option page of the settings sheet: a radio group, a check box and
  // a slider with its enable box.
  s.OptionPage(0, "デモ")
      .OptionGroup(0, 0, "呼び方")
      .OptionRadio(0, 0, 0, kRadioVariable, "なまえ")
      .OptionRadio(0, 0, 1, kRadioVariable, "あだな")
      .OptionGroup(0, 1, "表示")
      .OptionCheck(0, 1, 0, kCheckVariable, "星を出す")
      .OptionGroup(0, 2, "波")
      .OptionSlider(0, 2, 0, kSliderVariable, kSliderOnVariable, "波の高さ", 10, 100, kSliderStart);
  s.JumpTo("TITLE");
  return s.Build(trenk2::Trenk2Cipher());
}

// The title closes window 0, which SAVESYS leaves open from the end's page,
// and gives the right button its menu again (the end of a click wait takes
// it away).
Bytes Title() {
  Script s;
  s.CloseWindow(kWindow).RightClickMenu().ShowScreen().Picture(2, "TITLE").Transition(kCrossFade, 2, 1000);
  s.TextSize(24);
  s.Title({kItemX, kItemY, kItemW, kItemH, kItemGap, 32, kItemTextColour, kItemHighlight, kSeenVariable, kAreaVariable,
           kButtonVariable},
          "はじめる", "おわる", "STORY");
  return s.Build();
}

Bytes Story() {
  Script s;
  s.Music("SONG01");
  s.Picture(2, "STORY").Transition(kMosaic, 2, 800);
  s.SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker);
  s.Set(kSceneVariable, 0).Set(kNumberVariable, kNumberValue).Voice("V001");
  Message(s, 0,
          Text().Voice("V001").Page().Speaker(kSpeakerSlot).Run("こんにちは、").Colour(kWordColour).Run("赤い").Colour(0xFFFFFF)
              .Number(kNumberVariable, 3).Run("番の道です。").Wait().Line().Run("ふたつの道があります。").Line()
              .Run("どちらも海へ出ます。").Wait(),
          kFirstScene);
  Message(s, 1, Text().Page().Run("どちらへ行きますか？"), kFirstScene);
  s.Choose(kWindow, "どちらへ行きますか？", "右の道", "左の道", kRouteVariable, 30);
  s.Set(kSceneVariable, 1).JumpTo("STORY2");
  return s.Build();
}

// The story after the choice (a load of a slot saved there comes back to
// its start, LOAD having set up the window and the song again).
Bytes Story2() {
  Script s;
  const int second = s.NewLabel(), joined = s.NewLabel();
  s.IfEqual(kRouteVariable, 1, second);
  s.Picture(2, "ROUTE1").GoTo(joined);
  s.Here(second).Picture(2, "ROUTE2");
  s.Here(joined).Transition(kStripes, 2, 600, Operands().Val(kStripeWidth).Val(0));
  Message(s, 2, Text().Page().Run("道を進みました。").Wait(), kSecondScene);
  s.Ask(kAnswerVariable, "寄り道しますか？\\n（いいえで先へ）", 2);
  const int no = s.NewLabel(), on = s.NewLabel();
  s.IfEqual(kAnswerVariable, 3, no);
  Message(s, 3, Text().Page().Run("寄り道しました。").Wait(), kSecondScene);
  s.GoTo(on);
  s.Here(no);
  Message(s, 3, Text().Page().Run("まっすぐ進みました。").Wait(), kSecondScene);
  s.Here(on).CloseWindow(kWindow);
  // A slot the scenario saves, its caption drawn wrapped over the route.
  s.SaveCaption(kCaption).SaveInto(kCaptionSlot);
  s.TextSize(20).TextLayout(kCaptionWrap, 1, 2, 255).DrawSlotCaption(0, kCaptionX, kCaptionY, kCaptionSlot);
  s.Wait(1000);
  // The frame animation.
  s.LoadAnimation("ANIM").PlayAnimation().Wait(1000).StopAnimation().FreeAnimation();
  // The music of each kind: streamed PCM, ADPCM, a CD track faded in and out.
  s.Music("BGM01").Wait(kMusicMs).Music("BGM02").Wait(kMusicMs);
  s.CdTrack(2, 500).Wait(kMusicMs).StopCd(500).Wait(kMusicMs);
  s.Picture(2, "RULEBG").RuleTransition(2, -600, "RULE.BMP").Wait(400);
  s.Picture(2, "LAST").TransitionWithTrack(kCrossFade, 2, 1000, 3).Wait(500);
  // An effect, then the same name from the other effect set.
  s.Effect("SE01", kEffectChannel).Wait(800).ArchiveSet(kEffectSet, "SE2").Effect("SE01", kEffectChannel).Wait(800);
  // A page that ends at the game's message wait, not inside its text: with
  // automatic reading on it goes on by itself.
  s.SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker);
  s.RightClickMenu().EnableSaveLoad().ReadState(kReadVariable, kAutoMessage);
  s.Say(kWindow, Text().Page().Run(kAutoLines[0]).Line().Run(kAutoLines[1])).MessageWait();
  s.JumpTo("ENDING");
  return s.Build();
}

// The demo's end (scene 2): window 0's page says so and what the menu
// offers there (save, load, the settings and the rest; the right button
// opens it, which the story's click waits took away); a click keeps the
// option page's variables in the persistent variable record and goes back
// to the title. The page is never marked read, so the read-text skip stops
// on it.
Bytes Ending() {
  Script s;
  s.Set(kSceneVariable, kSceneEnd);
  s.SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker);
  s.RightClickMenu().EnableSaveLoad().SaveCaption("トレンク２　最後の場面").ReadState(kReadVariable, kEndMessage);
  s.Say(kWindow, Text().Page().Run(kEndLines[0]).Line().Run(kEndLines[1]).Line().Run(kEndLines[2]).Wait());
  s.StoreVariables(0, kRadioVariable, 4).CloseWindow(kWindow).JumpTo("TITLE");
  return s.Build();
}

// After a load: the scenario's own load and save from now on; a slot saved
// before the choice plays the story from its start, one saved after it
// from the choice's route, one saved at the end shows its picture and
// its page again.
Bytes Load() {
  Script s;
  const int first = s.NewLabel(), last = s.NewLabel();
  s.Switch(18, 1).ShowScreen();
  s.IfEqual(kSceneVariable, 0, first).IfEqual(kSceneVariable, kSceneEnd, last);
  s.Music("SONG01");
  s.SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker);
  s.JumpTo("STORY2");
  s.Here(first).JumpTo("STORY");
  s.Here(last).Picture(2, "LAST").Transition(kCrossFade, 2, 300).JumpTo("ENDING");
  return s.Build();
}

Bytes SaveSys() {
  Script s;
  s.SaveCaption("SAVESYS").SaveInto(kSysSlot).JumpTo("TITLE");
  return s.Build();
}

// The scenario's own load: the load sheet (op 229); a slot loaded there
// goes on in LOAD, a cancelled sheet plays the current scene again.
Bytes LoadSys() {
  Script s;
  s.LoadSheet().JumpTo("LOAD");
  return s.Build();
}

uint32_t Gradient(int32_t x, int32_t y, int32_t n) {
  const uint32_t r = static_cast<uint32_t>(0x30 + ((x * (n + 2) + y) / 8) % 0xA0);
  const uint32_t g = static_cast<uint32_t>(0x30 + ((y * (n + 1)) / 5 + n * 23) % 0xA0);
  const uint32_t b = static_cast<uint32_t>(0x40 + ((x + y * (n + 3)) / 9 + n * 41) % 0x90);
  return r << 16 | g << 8 | b;
}

fixtures::GsfPicture AnimationFrame(int32_t n) {
  const Picture ground = Background(4);
  fixtures::GsfPicture p(fixtures::kGsfPixels);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const bool block = x >= AnimBlockX(n) && x < AnimBlockX(n) + kAnimBlock && y >= kAnimBlockY &&
                         y < kAnimBlockY + kAnimBlock;
      p[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] =
          block ? AnimBlockColour(n) : (ground.At(x, y) & 0xFFFFFFu);
    }
  return p;
}

// Whole frames, each held a third of a second (8 ticks of 24 a second);
// the last held for good.
Bytes Animation() {
  fixtures::GsfWriter w;
  for (int32_t n = 1; n <= kAnimFrames; ++n)
    w.Frame(static_cast<uint32_t>(n), fixtures::EncodeGsfFullFrame(AnimationFrame(n)));
  for (int32_t n = 1; n < kAnimFrames; ++n) w.Then(fixtures::kGsfShow, static_cast<uint32_t>(n)).Then(fixtures::kGsfPresent, 8);
  const uint32_t hold = 2 * kAnimFrames - 1;
  w.Then(fixtures::kGsfShow, kAnimFrames).Then(fixtures::kGsfPresent, 24).Then(fixtures::kGsfJump, hold);
  return w.Finish();
}

Picture Frame() { return fixtures::FlatPicture(kWindowW, kWindowH, 0xFF000000u | kFrameColour); }

}  // namespace

Picture Background(int32_t n) {
  // The title's two item boxes.
  if (n == 0)
    return demo::DrawnBackground(n, Gradient, {{kItemX, kItemY, kItemW, kItemH}, {kItemX, kItemY + kItemGap, kItemW, kItemH}},
                                 0x283850u);
  return demo::DrawnBackground(n, Gradient);
}

Picture AnimFrame(int32_t n) {
  const fixtures::GsfPicture f = AnimationFrame(n);
  Picture p = fixtures::FlatPicture(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) p.At(x, y) = 0xFF000000u | f[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
  return p;
}

int32_t AnimBlockX(int32_t n) { return 100 + 160 * (n - 1); }
uint32_t AnimBlockColour(int32_t n) {
  const uint32_t colours[kAnimFrames] = {0xE04040, 0x40E040, 0x4040E0};
  return colours[(n - 1) % kAnimFrames];
}

uint8_t RuleValue(int32_t x, int32_t y) { return static_cast<uint8_t>((x * 2 + y) * 255 / (639 * 2 + 479)); }

std::map<std::string, Bytes> Scenarios() {
  return {{"START", Start()}, {"TITLE", Title()},     {"STORY", Story()},        {"STORY2", Story2()},
          {"ENDING", Ending()}, {"LOAD", Load()},     {"LOADSYS", LoadSys()}, {"SAVESYS", SaveSys()}};
}

bool WriteGame(const fs::path& folder, const fs::path& media, const std::string& base) {
  if (!demo::BeginGameFolder(folder, {"ISF", "GGD", "MIDI", "WMSC", "SE", "SE2", "VOICE", "DATA", "CDDA"}, base + ".SUF",
                             base == "TRENK" ? "トレンク デモ" : "トレンク２ デモ", Scenarios()))
    return false;
  const std::vector<engine::ImagePart> parts = {{0, 0, 0, 0, 640, 480}};
  const std::vector<fixtures::ArchiveItem> pictures = {
      {"TITLE.GGD", fixtures::EncodeFormat2(Background(0), false, &parts)},
      {"STORY.GGD", fixtures::EncodeFull(Background(1))},
      {"ROUTE1.GGD", fixtures::EncodeFull(Background(2))},
      {"ROUTE2.GGD", fixtures::EncodeFormat2(Background(3), false)},
      {"RULEBG.GGD", fixtures::EncodeFull(Background(5))},
      {"LAST.GGD", fixtures::EncodeFull(Background(6))},
      {"FRAME.GGD", fixtures::EncodeFull(Frame())},
      {"FACE.GGD", fixtures::EncodeFull(fixtures::FlatPicture(96, 96, 0xFF000000u | kFaceColour))},
      {"ANIM.Gan", Animation()},
  };
  return fixtures::WriteFolder(folder / "GGD", pictures) &&
         // The MIDI song: a rising phrase of four notes.
         fixtures::WriteBytes(folder / "MIDI" / "SONG01.MID", demo::PhraseSong(0, {60, 64, 67, 72}, 480)) &&
         fixtures::WriteBytes(folder / "DATA" / "RULE.BMP", fixtures::RuleImage(640, 480, RuleValue)) &&
         fixtures::WriteBytes(folder / "DATA" / "C00.CUR",
                              fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0x30C050, 4, 4))) &&
         demo::CopyMedia(media, folder,
                         {{"T2BGM01.WAV", "WMSC/BGM01.WAV"},
                          {"T2BGM02.WAV", "WMSC/BGM02.WAV"},
                          {"TRACK02.OGG", "CDDA/TRACK02.OGG"},
                          {"TRACK03.WAV", "CDDA/TRACK03.WAV"},
                          {"T2SE01.WAV", "SE/SE01.WAV"},
                          {"T2SE02.WAV", "SE2/SE01.WAV"},
                          {"T2SETEST.WAV", "SE/SETEST.WAV"},
                          {"T2VTEST.WAV", "VOICE/VTEST.WAV"},
                          {"T2V001.WAV", "VOICE/V001.WAV"}});
}

}  // namespace trenk2_demo
