#include "tools/demo/pelim_demo.h"

#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "games/pelim/script/pelim_cipher.h"
#include "graphics/image.h"
#include "tools/demo/demo_media.h"
#include "tools/demo/dorva_demo.h"
#include "tools/demo/trenk2_demo_script.h"

namespace pelim_demo {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::Picture;
// Most of PELIM's byte code is KOLVEN's, as TRENK2's is: the shared
// builder's calls where PELIM runs the same command, PELIM's own forms below.
using trenk2_demo::Script;
using trenk2_demo::Text;

namespace {

constexpr uint8_t kWindow = 0, kClosedWindow = 1, kSpeakerSlot = 1, kShopSlot = 2;
constexpr const char* kSpeaker = "【ミオ】";
constexpr const char* kShopkeeper = "【店主】";
// The two prices: a backslash before the digits (drawn as the full-width
// yen sign, digits full width) and the same price written full width.
constexpr const char* kApples = "りんご　\\120";
constexpr const char* kOranges = "みかん　￥１２０";
// Op 87's effect bytes: the cross-fade, the mosaic from the centre.
constexpr uint8_t kCrossFade = 19, kMosaic = 14;
constexpr int32_t kEffectChannel = 1;
// PELIM's commands the shared builder has no call for, or has in another
// program's form.
constexpr uint8_t kOpChoiceColours = 19, kOpChoiceItem = 21, kOpBeginChoice = 22, kOpEndChoice = 23,
                  kOpChoiceInput = 24, kOpLineWidth = 36, kOpSetFlags = 50, kOpSaveFlags = 56, kOpLoadFlags = 57,
                  kOpLoadRange = 74, kOpStopMusic = 115, kOpPlayEffect = 117, kOpCdTrack = 145,
                  kOpInputText = 176, kOpCopyText = 177, kOpMenuItemText = 208, kOpMenuItemState = 209,
                  kOpMenuItemPlace = 210, kOpPopupReturn = 212;

Bytes Build(const Script& s) { return s.Build(pelim::PelimCipher()); }

// Each message is marked read in the container's read marks (code 8) once
// shown; op 167 reads whether an earlier run read it into the read-skip
// state, which the menu's read-text skip follows. The menu's save is
// offered at each.
void Message(Script& s, int32_t mark, Text text) {
  s.EnableSaveLoad().NoteRead(mark).ReadState(kReadVariable, mark);
  s.Say(kWindow, text.Mark(static_cast<uint32_t>(mark))).StoreRead();
}

// An effect loaded by its file's whole name (op 116) and played once on
// its channel without a wait (op 117's 32-63).
Script& Effect(Script& s, const char* file) {
  return s.Op(116, Operands().Name(file).Val(kEffectChannel)).Op(kOpPlayEffect, Operands().Val(32 + kEffectChannel));
}

// Op 145: CD track `track`, looping.
Script& CdTrack(Script& s, int32_t track) { return s.Op(kOpCdTrack, Operands().Val(track).U8(1)); }

// Two choices in window 0's text area, the pick's index into `variable`
// (ops 19, 21, 22, 24, 23: PELIM has no command to empty the records or to
// add a label, so the heading is layer text above the window).
Script& Choose(Script& s, const char* first, const char* second, uint16_t variable) {
  const uint8_t colours[18] = {230, 240, 230, 0, 0, 0, 40, 70, 50, 255, 240, 160, 0, 0, 0, 70, 110, 80};
  Operands c;
  c.U8(kWindow);
  for (uint8_t v : colours) c.U8(v);
  return s.Op(kOpChoiceColours, c)
      .Op(kOpChoiceItem, Operands().U8(kWindow).U8(0).Val(40).Val(kChoiceTop).Val(400).Val(28).Text(engine::Sjis(first)))
      .Op(kOpChoiceItem,
          Operands().U8(kWindow).U8(1).Val(40).Val(kChoiceTop + 36).Val(400).Val(28).Text(engine::Sjis(second)))
      .Op(kOpBeginChoice, Operands().U8(kWindow).Val(2).U8(0x02 | 0x08))
      .Op(kOpChoiceInput, Operands().U8(kWindow).U16(variable).U8(0))
      .Op(kOpEndChoice, Operands().U8(kWindow));
}

Bytes Start() {
  Script s;
  s.ReserveRecords(kPersistentFlags, kPersistentVariables).ReadMarks(kReadFlagCount - 1);
  // What earlier runs kept: the flag range and the variable at position 0.
  s.Op(kOpLoadFlags, Operands().U16(kKeptFirstFlag).U16(kKeptLastFlag));
  s.Op(kOpLoadRange, Operands().Val(0).Val(kReturnVariable).Val(1).U8(1));
  s.Switch(15, 1).RightClickMenu().CdTracks(2, 3);
  // The popup menu's two scenario items (PPMENU1, PPMENU2).
  s.Op(kOpMenuItemText, Operands().U8(0).Text(engine::Sjis("ひとこと")));
  s.Op(kOpMenuItemText, Operands().U8(1).Text(engine::Sjis("ひとやすみ")));
  s.Op(kOpMenuItemState, Operands().U8(0).U8(1)).Op(kOpMenuItemState, Operands().U8(1).U8(1));
  s.Op(kOpMenuItemPlace, Operands().U8(4));
  // The option page of the settings sheet: two radios, a check box and a
  // slider with its enable box.
  s.OptionPage(0, "デモ")
      .OptionGroup(0, 0, "呼び方")
      .OptionRadio(0, 0, 0, kRadioVariable, "なまえ")
      .OptionRadio(0, 0, 1, kRadioVariable, "あだな")
      .OptionGroup(0, 1, "表示")
      .OptionCheck(0, 1, 0, kCheckVariable, "値札を出す")
      .OptionGroup(0, 2, "にぎわい")
      .OptionSlider(0, 2, 0, kSliderVariable, kSliderOnVariable, "人の数", 10, 100, kSliderStart);
  s.JumpTo("TITLE");
  return Build(s);
}

// The title closes window 0, which the end's page and SAVESYS leave open.
Bytes Title() {
  Script s;
  const int first = s.NewLabel();
  s.CloseWindow(kWindow).ShowScreen().Picture(2, "TITLE").Transition(kCrossFade, 2, 800);
  s.TextSize(kTextHeight);
  s.IfEqual(kReturnVariable, 0, first);
  s.LayerText(0, kGreetingX, kGreetingY, kGreetingColour, "おかえりなさい");
  s.Here(first);
  s.Title({kItemX, kItemY, kItemW, kItemH, kItemGap, 32, kItemTextColour, kItemHighlight, kSeenVariable, kAreaVariable,
           kButtonVariable},
          "はじめる", "おわる", "STORY");
  return Build(s);
}

// The market's picture by mosaic with the price board written on it.
Script& Market(Script& s) {
  s.Picture(2, "MARKET").Transition(kMosaic, 2, 600);
  s.TextSize(kTextHeight);
  s.LayerText(0, kBoardTextX, kBoardLineY[0], kBoardTextColour, kApples);
  return s.LayerText(0, kBoardTextX, kBoardLineY[1], kBoardTextColour, kOranges);
}

// The story's opening: the streamed music (the ".wav" name plays the Ogg
// file of its title), the market, the hero's name in window 0's lines of
// kNameChars, then the same entry again with it as the preset; STORY1 goes
// on.
Bytes Story() {
  Script s;
  s.Music("BGM01.wav");
  Market(s);
  s.Op(kOpLineWidth, Operands().U8(kNameWindow).U8(kNameChars));
  s.Op(kOpInputText, Operands().U8(kNameWindow).U8(kNameLine));
  s.Op(kOpCopyText, Operands().U8(kNameWindow).U8(kNameLine).U8(kNameWindow).U8(kPresetLine));
  s.Op(kOpInputText, Operands().U8(kNameWindow).U8(kPresetLine));
  s.JumpTo("STORY1");
  return Build(s);
}

// The market up to the choice (scene 0).
Bytes Story1() {
  Script s;
  s.Set(kSceneVariable, kSceneStory);
  // A text to window 1, which is not open: dropped, and nothing waits.
  s.Say(kClosedWindow, Text().Page().Run("とどかない言葉").Wait());
  s.SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker);
  s.ItemText(kWindow, kShopSlot, kShopkeeper);
  Message(s, 0,
          Text().Page().Speaker(kSpeakerSlot).Run("ここがペリムの市場です。").Wait().Line().Run("朝から店が並びます。").Wait());
  Message(s, 1, Text().Page().Speaker(kShopSlot).Run(kApples).Line().Run(kOranges).Wait());
  // A pause between two messages (the market's bell).
  s.Wait(1000);
  Message(s, 2, Text().Page().Speaker(kSpeakerSlot).Run("どちらにしようかな。").Wait());
  s.LayerText(0, kHeadingX, kHeadingY, kHeadingColour, "どちらを買いますか？");
  Choose(s, "りんごを買う", "みかんを買う", kRouteVariable);
  s.Set(kSceneVariable, kSceneRoute).JumpTo("STORY2");
  return Build(s);
}

// The story after the choice (scene 1), from the route's picture (a slot
// saved here comes back to it, LOAD having set up the window and the music
// again).
Bytes Story2() {
  Script s;
  // Each route's picture and message, CD track 2 taking over from the
  // streamed music while it waits.
  const int second = s.NewLabel(), joined = s.NewLabel();
  s.IfEqual(kRouteVariable, 1, second);
  s.Picture(2, "ROUTE1").Transition(kCrossFade, 2, 500);
  CdTrack(s, 2);
  Message(s, 3, Text().Page().Run("赤いりんごを買いました。").Wait());
  s.GoTo(joined);
  s.Here(second).Picture(2, "ROUTE2").Transition(kCrossFade, 2, 500);
  CdTrack(s, 2);
  Message(s, 4, Text().Page().Run("甘いみかんを買いました。").Wait());
  // The sounds: track 3 after track 2, op 146 fades it out and closes it;
  // track 2 again, faded out by op 114; the MIDI song, stopped; an effect
  // stored as PCM, one as Ogg Vorbis, the voice.
  s.Here(joined).Picture(2, "SOUND").Transition(kCrossFade, 2, 300);
  s.Wait(1000);
  CdTrack(s, 3).Wait(1500);
  s.StopCd(800).Wait(1500);
  CdTrack(s, 2).Wait(1000);
  s.FadeOutMusic(800).Wait(1500);
  s.Music("PSONG01.mid").Wait(1500).Op(kOpStopMusic);
  Effect(s, "SE01.WAV").Wait(700);
  Effect(s, "SE02.OGG").Wait(700);
  s.Voice("V001.OGG");
  Message(s, 5, Text().Page().Voice("V001.OGG").Speaker(kShopSlot).Run("また来てくださいね。").Wait());
  // What later runs take back.
  s.Op(kOpSetFlags, Operands().U16(kSetFlagA).U16(kSetFlagA).U8(1));
  s.Op(kOpSetFlags, Operands().U16(kSetFlagB).U16(kSetFlagB).U8(1));
  s.Op(kOpSaveFlags, Operands().U16(kKeptFirstFlag).U16(kKeptLastFlag));
  s.Set(kKeptVariable, kKeptValue).StoreVariables(0, kKeptVariable, 1);
  Message(s, 6, Text().Page().Run("今日の買い物を書きとめました。").Wait());
  s.CloseWindow(kWindow).JumpTo("ENDING");
  return Build(s);
}

// The demo's end (scene 2), DORVA's: the menu saves, loads, opens the
// settings and runs its scenario items there.
Bytes Ending() {
  Script s;
  dorva_demo::AddEnding(s, {kWindow, kWindowX, kWindowY, kSpeakerSlot, kSpeaker, kSceneVariable, kReadVariable,
                            kSceneEnd, kEndMessage});
  return Build(s);
}

// After a load: the scenario's own load and save from now on, and the scene
// the slot was saved in again (kSceneVariable): the market from its first
// page, the route from its picture, or the end.
Bytes Load() {
  Script s;
  const int route = s.NewLabel(), end = s.NewLabel();
  s.Switch(18, 1).ShowScreen().Music("BGM01.wav");
  s.IfEqual(kSceneVariable, kSceneRoute, route).IfEqual(kSceneVariable, kSceneEnd, end);
  Market(s).JumpTo("STORY1");
  s.Here(route).SetUpWindow(kWindow, "FRAME", kWindowX, kWindowY, kSpeakerSlot, kSpeaker);
  s.ItemText(kWindow, kShopSlot, kShopkeeper).JumpTo("STORY2");
  s.Here(end).JumpTo("ENDING");
  return Build(s);
}

// The scenario's own save: the save sheet (op 229), then the title.
Bytes SaveSys() {
  Script s;
  s.SaveSheet().JumpTo("TITLE");
  return Build(s);
}

// The scenario's own load: the load sheet (op 229); a slot loaded there
// goes on in LOAD, a cancelled sheet plays the current scene again.
Bytes LoadSys() {
  Script s;
  s.LoadSheet().JumpTo("LOAD");
  return Build(s);
}

// The popup menu's items: item n sets variable kMenuItemVariable + n - 1
// to n and plays an effect, then the script goes on where the menu was
// opened.
Bytes MenuItem(int32_t n) {
  Script s;
  Effect(s.Set(static_cast<uint16_t>(kMenuItemVariable + n - 1), n), "SE01.WAV").Op(kOpPopupReturn);
  return Build(s);
}

// Soft waves of each picture's own hues: no black pixel, and each picture
// easy to tell from the others.
uint32_t Waves(int32_t x, int32_t y, int32_t n) {
  const int32_t wave = ((x / (20 + 4 * n) + y / (16 + 3 * n)) + n) % 5;
  const uint32_t r = static_cast<uint32_t>(0x38 + (n * 43 + wave * 23 + y / 10) % 0xA8);
  const uint32_t g = static_cast<uint32_t>(0x40 + (n * 61 + wave * 31 + x / 14) % 0x98);
  const uint32_t b = static_cast<uint32_t>(0x30 + (n * 29 + wave * 19 + (x + 2 * y) / 24) % 0x90);
  return r << 16 | g << 8 | b;
}

Picture Frame() { return fixtures::FlatPicture(kWindowW, kWindowH, 0xFF000000u | kFrameColour); }

}  // namespace

Picture Background(int32_t n) {
  if (n == 0)
    return demo::DrawnBackground(
        n, Waves, {{kItemX, kItemY, kItemW, kItemH}, {kItemX, kItemY + kItemGap, kItemW, kItemH}}, kItemBoxColour);
  if (n == 1) return demo::DrawnBackground(n, Waves, {{kBoardX, kBoardY, kBoardW, kBoardH}}, kBoardColour);
  return demo::DrawnBackground(n, Waves);
}

std::map<std::string, Bytes> Scenarios() {
  return {{"START", Start()},     {"TITLE", Title()},     {"STORY", Story()},         {"STORY1", Story1()},
          {"STORY2", Story2()},   {"ENDING", Ending()},   {"LOAD", Load()},           {"LOADSYS", LoadSys()},
          {"SAVESYS", SaveSys()}, {"PPMENU1", MenuItem(1)}, {"PPMENU2", MenuItem(2)}};
}

bool WriteGame(const fs::path& folder, const fs::path& media) {
  if (!demo::BeginGameFolder(folder, {"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "CDDA"}, "PELIM.SUF", "ペリム デモ",
                             Scenarios()))
    return false;
  const std::vector<engine::ImagePart> parts = {{0, 0, 0, 0, 640, 480}};
  const std::vector<fixtures::ArchiveItem> pictures = {
      {"TITLE.GGD", fixtures::EncodeFormat2(Background(0), false, &parts)},
      {"MARKET.GGD", fixtures::EncodeFull(Background(1))},
      {"ROUTE1.GGD", fixtures::EncodeFull(Background(2))},
      {"ROUTE2.GGD", fixtures::EncodeFormat2(Background(3), false)},
      {"SOUND.GGD", fixtures::EncodeFull(Background(4))},
      {"LAST.GGD", fixtures::EncodeFull(Background(5))},
      {"FRAME.GGD", fixtures::EncodeFull(Frame())},
  };
  return fixtures::WriteFolder(folder / "GGD", pictures) &&
         // The MIDI song: a phrase of four notes rising and falling.
         fixtures::WriteBytes(folder / "MIDI" / "PSONG01.MID", demo::PhraseSong(24, {67, 74, 71, 62}, 360)) &&
         demo::CopyMedia(media, folder,
                         {{"PBGM01.OGG", "WMSC/BGM01.OGG"},
                          {"PTRACK02.OGG", "CDDA/TRACK02.OGG"},
                          {"PTRACK03.WAV", "CDDA/TRACK03.WAV"},
                          {"PSE01.WAV", "SE/SE01.WAV"},
                          {"PSE02.OGG", "SE/SE02.OGG"},
                          {"PV001.OGG", "VOICE/V001.OGG"},
                          {"PSETEST.OGG", "SE/SETEST.OGG"},
                          {"PVTEST.OGG", "VOICE/VTEST.OGG"}});
}

}  // namespace pelim_demo
