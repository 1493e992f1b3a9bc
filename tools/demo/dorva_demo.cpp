#include "tools/demo/dorva_demo.h"

#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "games/dorva/script/dorva_cipher.h"
#include "graphics/image.h"
#include "tools/demo/demo_media.h"
#include "tools/demo/trenk2_demo_script.h"

namespace dorva_demo {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::Picture;
// DORVA's byte code is TRENK2's where the two share a command.
using trenk2_demo::Script;
using trenk2_demo::Text;

namespace {

constexpr uint8_t kWindow = 0, kSpeakerSlot = 1;
constexpr const char* kSpeaker = "【リオ】";
// The window's own text colour, which a message in another colour gives back.
constexpr uint32_t kTextColour = 0xFFFFFF;
// Op 87's effect bytes: the cross-fade, the mosaic from the centre.
constexpr uint8_t kCrossFade = 19, kMosaic = 14;
constexpr int32_t kEffectChannel = 1;
// DORVA's own commands and those the shared builder has no call for.
constexpr uint8_t kOpLineWidth = 36, kOpSetFlags = 50, kOpSaveFlags = 56, kOpLoadFlags = 57, kOpLoadRange = 74,
                  kOpMusicPosition = 124, kOpInputText = 176, kOpCopyText = 177, kOpSlot = 239,
                  kOpMenuItemText = 208, kOpMenuItemState = 209, kOpMenuItemPlace = 210, kOpPopupReturn = 212,
                  kOpDefinePage = 224, kOpGroup = 225, kOpRadio = 226, kOpCheckBox = 227;
// Op 112's once mode.
constexpr uint8_t kMusicOnce = 2;

// Each message is marked read in the container's read marks once its text
// has run past its last click (text code 8 at its end), and those marks,
// kept from run to run, give its read state before it is shown (op 167),
// which the menu's read-text skip follows: a message read in this or an
// earlier run passes, the first not read stops it. Ops 163 and 164 keep
// the run's own marks; the menu's save is offered at each message.
void Message(Script& s, int32_t mark, Text text) {
  s.EnableSaveLoad().NoteRead(mark).ReadState(kReadVariable, mark);
  s.Say(kWindow, text.Mark(static_cast<uint32_t>(mark))).StoreRead();
}

Bytes Build(const Script& s) { return s.Build(dorva::DorvaCipher()); }

Bytes Start() {
  Script s;
  s.ReserveRecords(kPersistentFlags, kPersistentVariables).ReadMarks(kReadFlagCount - 1);
  // What earlier runs kept: the flag range and the variable at position 0.
  s.Op(kOpLoadFlags, Operands().U16(kKeptFirstFlag).U16(kKeptLastFlag));
  s.Op(kOpLoadRange, Operands().Val(0).Val(kReturnVariable).Val(1).U8(1));
  s.Switch(15, 1).RightClickMenu();
  // The popup menu's two scenario items (PPMENU1, PPMENU2).
  s.Op(kOpMenuItemText, Operands().U8(0).Text(engine::Sjis("ひとこと")));
  s.Op(kOpMenuItemText, Operands().U8(1).Text(engine::Sjis("ひとやすみ")));
  s.Op(kOpMenuItemState, Operands().U8(0).U8(1)).Op(kOpMenuItemState, Operands().U8(1).U8(1));
  s.Op(kOpMenuItemPlace, Operands().U8(4));
  // The option page of the settings sheet: two radios and a check box.
  s.Op(kOpDefinePage, Operands().U8(0).Name(engine::Sjis("デモ")))
      .Op(kOpGroup, Operands().U8(0).U8(0).Text(engine::Sjis("呼び方")))
      .Op(kOpRadio, Operands().U8(0).U8(0).U8(0).U16(kRadioVariable).Text(engine::Sjis("なまえ")))
      .Op(kOpRadio, Operands().U8(0).U8(0).U8(1).U16(kRadioVariable).Text(engine::Sjis("あだな")))
      .Op(kOpGroup, Operands().U8(0).U8(1).Text(engine::Sjis("表示")))
      .Op(kOpCheckBox, Operands().U8(0).U8(1).U8(0).U16(kCheckVariable).Text(engine::Sjis("星を出す")));
  s.JumpTo("TITLE");
  return Build(s);
}

// The title closes window 0, which the end's page and SAVESYS leave open.
Bytes Title() {
  Script s;
  const int first = s.NewLabel();
  s.CloseWindow(kWindow).ShowScreen().Picture(2, "TITLE").Transition(kCrossFade, 2, 800);
  s.TextSize(24);
  s.IfEqual(kReturnVariable, 0, first);
  s.LayerText(0, kGreetingX, kGreetingY, kGreetingColour, "おかえりなさい");
  s.Here(first);
  s.Title({kItemX, kItemY, kItemW, kItemH, kItemGap, 52, kItemTextColour, kItemHighlight, kSeenVariable, kAreaVariable,
           kButtonVariable},
          "はじめる", "おわる", "STORY");
  return Build(s);
}

// The story's opening: the looping music, the story's picture, the hero's
// name in window 0's item lines of kNameChars, then the same entry again
// with it as the preset; STORY1 goes on.
Bytes Story() {
  Script s;
  s.Music("BGM01");
  s.Picture(2, "STORY").Transition(kMosaic, 2, 600);
  s.Op(kOpLineWidth, Operands().U8(kNameWindow).U8(kNameChars));
  s.Op(kOpInputText, Operands().U8(kNameWindow).U8(kNameLine));
  s.Op(kOpCopyText, Operands().U8(kNameWindow).U8(kNameLine).U8(kNameWindow).U8(kPresetLine));
  s.Op(kOpInputText, Operands().U8(kNameWindow).U8(kPresetLine));
  s.JumpTo("STORY1");
  return Build(s);
}

// The story up to the choice (scene 0): window 0's pages, a returning
// player's message, the choice; the route it picks plays in STORY2.
Bytes Story1() {
  Script s;
  s.Set(kSceneVariable, kSceneStory);
  s.SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker);
  Message(s, 0,
          Text().Page().Speaker(kSpeakerSlot).Run("ようこそ、ドルヴァの町へ。").Wait().Line().Run("ここは港の町です。")
              .Wait());
  Message(s, 1, Text().Page().Run("船は朝に出ます。").Wait());
  // A returning player's message, which no earlier run has read: the
  // read-text skip stops at it.
  const int new_player = s.NewLabel();
  s.IfEqual(kReturnVariable, 0, new_player);
  Message(s, kReturnMessage,
          Text().Page().Colour(kGreetingColour).Run("また来てくれましたね。").Colour(kTextColour).Wait());
  s.Here(new_player);
  // The choice with its heading, a click item of op 28 (drawn in the
  // choice's item colours by DORVA's window).
  s.Choose(kWindow, "どこへ行きますか？", "海へ行く", "山へ行く", kRouteVariable, 56);
  s.Set(kSceneVariable, kSceneRoute).JumpTo("STORY2");
  return Build(s);
}

// The story after the choice (scene 1), from the route's picture (a slot
// saved here comes back to it, LOAD having set up the window and the music
// again).
Bytes Story2() {
  Script s;
  const int second = s.NewLabel(), joined = s.NewLabel();
  s.IfEqual(kRouteVariable, 1, second);
  s.Picture(2, "ROUTE1").GoTo(joined);
  s.Here(second).Picture(2, "ROUTE2");
  s.Here(joined).Transition(kCrossFade, 2, 500);
  Message(s, 2, Text().Page().Run("道を進みました。").Wait());
  // The sounds: the cue once (the looping music gives way to it), its end
  // read back; the MIDI song; an effect stored as PCM and one as IMA
  // ADPCM; the voice.
  s.Picture(2, "SOUND").Transition(kCrossFade, 2, 300);
  s.Set(kCueVariable, kCueUnread).Wait(1500);
  s.Music("CUE01", kMusicOnce).Wait(1500);
  s.Op(kOpMusicPosition, Operands().U8(1).U16(kCueVariable));
  s.Music("DSONG01").Wait(1500);
  s.Effect("SE01", kEffectChannel).Wait(800).Effect("SE02", kEffectChannel + 1).Wait(800);
  s.Voice("V001");
  Message(s, 3, Text().Page().Voice("V001").Run("また会いましょう。").Wait());
  // What later runs take back, and a slot the scenario saves with its time.
  s.Op(kOpSetFlags, Operands().U16(kSetFlagA).U16(kSetFlagA).U8(1));
  s.Op(kOpSetFlags, Operands().U16(kSetFlagB).U16(kSetFlagB).U8(1));
  s.Op(kOpSaveFlags, Operands().U16(kKeptFirstFlag).U16(kKeptLastFlag));
  s.Set(kKeptVariable, kKeptValue).StoreVariables(0, kKeptVariable, 1);
  Message(s, 4, Text().Page().Run("記録を残しました。").Wait());
  s.CloseWindow(kWindow).JumpTo("ENDING");
  return Build(s);
}

// The demo's end (scene 2): the menu saves, loads, opens the settings and
// runs its scenario items there.
Bytes Ending() {
  Script s;
  AddEnding(s, {kWindow, kWindowX, kWindowY, kSpeakerSlot, kSpeaker, kSceneVariable, kReadVariable, kSceneEnd,
                kEndMessage});
  return Build(s);
}

// After a load: the scenario's own load and save from now on, and the scene
// the slot was saved in again (kSceneVariable): the story from its first
// page, the route from its picture, or the end.
Bytes Load() {
  Script s;
  const int route = s.NewLabel(), end = s.NewLabel();
  s.Switch(18, 1).ShowScreen().Music("BGM01");
  s.IfEqual(kSceneVariable, kSceneRoute, route).IfEqual(kSceneVariable, kSceneEnd, end);
  s.Picture(2, "STORY").Transition(kCrossFade, 2, 300).JumpTo("STORY1");
  s.Here(route).SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker).JumpTo("STORY2");
  s.Here(end).JumpTo("ENDING");
  return Build(s);
}

// Op 239: the slot saved, its time read into six variables and kept at
// positions 1 to 6 of the persistent variables; then the title.
Bytes SaveSys() {
  Script s;
  s.Op(kOpSlot, Operands().U8(1).Val(kSysSlot).Val(0));
  Operands time;
  time.U8(4).Val(kSysSlot);
  for (int32_t i = 0; i < 6; ++i) time.Val(kTimeVariable + i);
  s.Op(kOpSlot, time).StoreVariables(1, kTimeVariable, 6);
  s.JumpTo("TITLE");
  return Build(s);
}

Bytes LoadSys() {
  Script s;
  s.Op(kOpSlot, Operands().U8(2).Val(kSysSlot)).JumpTo("TITLE");
  return Build(s);
}

// The popup menu's items: item n sets variable kMenuItemVariable + n - 1
// to n and plays an effect, then the script goes on where the menu was
// opened.
Bytes MenuItem(int32_t n) {
  Script s;
  s.Set(static_cast<uint16_t>(kMenuItemVariable + n - 1), n).Effect("SE01", kEffectChannel).Op(kOpPopupReturn);
  return Build(s);
}

// Diagonal bands of each picture's own hues: no black pixel, and each
// picture easy to tell from the others.
uint32_t Bands(int32_t x, int32_t y, int32_t n) {
  const int32_t band = ((x + 2 * y) / (24 + 6 * n)) % 4;
  const uint32_t r = static_cast<uint32_t>(0x40 + (n * 37 + band * 29 + x / 16) % 0xA0);
  const uint32_t g = static_cast<uint32_t>(0x38 + (n * 53 + band * 17 + y / 12) % 0x90);
  const uint32_t b = static_cast<uint32_t>(0x48 + (n * 71 + band * 41 + (x + y) / 20) % 0x88);
  return r << 16 | g << 8 | b;
}

Picture Frame() { return fixtures::FlatPicture(kWindowW, kWindowH, 0xFF000000u | kFrameColour); }

}  // namespace

void AddEnding(Script& s, const EndingPage& e) {
  s.Set(e.scene_variable, e.scene);
  s.Picture(2, "LAST").Transition(kCrossFade, 2, 500);
  s.SetUpWindow(e.window, "FRAME", e.x, e.y, e.speaker_slot, e.speaker);
  s.EnableSaveLoad().ReadState(e.read_variable, e.message);
  s.Say(e.window, Text().Page().Run(kEndLines[0]).Line().Run(kEndLines[1]).Line().Run(kEndLines[2]).Wait());
  s.JumpTo("TITLE");
}

Picture Background(int32_t n) {
  // The title's two item boxes.
  if (n == 0)
    return demo::DrawnBackground(n, Bands, {{kItemX, kItemY, kItemW, kItemH}, {kItemX, kItemY + kItemGap, kItemW, kItemH}},
                                 0x382818u);
  return demo::DrawnBackground(n, Bands);
}

std::map<std::string, Bytes> Scenarios() {
  return {{"START", Start()},         {"TITLE", Title()},     {"STORY", Story()},       {"STORY1", Story1()},
          {"STORY2", Story2()},       {"ENDING", Ending()},   {"LOAD", Load()},         {"LOADSYS", LoadSys()},
          {"SAVESYS", SaveSys()},     {"PPMENU1", MenuItem(1)}, {"PPMENU2", MenuItem(2)}};
}

bool WriteGame(const fs::path& folder, const fs::path& media) {
  if (!demo::BeginGameFolder(folder, {"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "DATA"}, "DORVA.SUF", "ドルヴァ デモ",
                             Scenarios()))
    return false;
  const std::vector<engine::ImagePart> parts = {{0, 0, 0, 0, 640, 480}};
  const std::vector<fixtures::ArchiveItem> pictures = {
      {"TITLE.GGD", fixtures::EncodeFormat2(Background(0), false, &parts)},
      {"STORY.GGD", fixtures::EncodeFull(Background(1))},
      {"ROUTE1.GGD", fixtures::EncodeFull(Background(2))},
      {"ROUTE2.GGD", fixtures::EncodeFormat2(Background(3), false)},
      {"SOUND.GGD", fixtures::EncodeFull(Background(4))},
      {"LAST.GGD", fixtures::EncodeFull(Background(5))},
      {"FRAME.GGD", fixtures::EncodeFull(Frame())},
  };
  return fixtures::WriteFolder(folder / "GGD", pictures) &&
         // The MIDI song: a falling phrase of four notes.
         fixtures::WriteBytes(folder / "MIDI" / "DSONG01.MID", demo::PhraseSong(11, {76, 72, 69, 64}, 360)) &&
         demo::CopyMedia(media, folder,
                         {{"DBGM01.WAV", "WMSC/BGM01.WAV"},
                          {"DCUE01.WAV", "WMSC/CUE01.WAV"},
                          {"DSE01.WAV", "SE/SE01.WAV"},
                          {"DSE02.WAV", "SE/SE02.WAV"},
                          {"DV001.WAV", "VOICE/V001.WAV"},
                          {"DSETEST.WAV", "SE/SETEST.WAV"}});
}

}  // namespace dorva_demo
