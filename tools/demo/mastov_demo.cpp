#include "tools/demo/mastov_demo.h"

#include <string>
#include <system_error>

#include "branch2/script/mastov_cipher.h"
#include "engine/text_helpers.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/image_container_writer.h"
#include "fixtures/png_writer.h"
#include "fixtures/rule_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/system_screen_art.h"
#include "platform/files.h"

namespace mastov_demo {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::Picture;
using fixtures::ScenarioWriter;

namespace {

constexpr uint8_t kOpMoveWindow = 32, kOpWindowImages = 33, kOpWindowString = 37, kOpFacePosition = 173, kOpOpenWindow = 41, kOpCloseWindow = 42,
                  kOpShowText = 43, kOpSystemSwitch = 55, kOpSetVariable = 65, kOpIf = 71, kOpShowLayer = 81,
                  kOpFadeToColourStopMusic = 85, kOpLoadImage = 86, kOpDrawLayer = 87, kOpRuleTransition = 96, kOpShake = 99,
                  kOpLoadMusic = 112, kOpLoadEffect = 116, kOpPlayEffect = 117,
                  kOpLoadCursor = 128, kOpWaitClick = 141, kOpTitle = 233, kOpTimedWait = 241,
                  kOpEnableRightButton = 244;
constexpr uint8_t kOpJumpScenario = 1, kOpPlayCd = 145, kOpPlayMovie = 243, kOpTransitionWithMusic = 94;
// Op 71's relation: not equal.
constexpr uint8_t kNotEqual = 5;
constexpr uint8_t kOpChoiceColours = 19, kOpChoiceItem = 21, kOpBeginChoice = 22, kOpEndChoice = 23, kOpChoiceInput = 24,
                  kOpClearChoices = 26;
// Op 55's kinds: the right button hides the windows (off: it opens the
// system menu).
constexpr int32_t kSwitchRightClickHides = 21, kSwitchBacklog = 15;
// Op 117: channel + 32 plays once.
constexpr int32_t kEffectOnce = 32, kEffectChannel = 5;
// Op 87's codes: the cross-fade, the bands from both sides, the staggered
// strips, the wipe from the left.
constexpr uint8_t kCrossFade = 19, kBands = 25, kStrips = 28, kWipe = 3;
// Op 94's loop switch: 0 loops.
constexpr int32_t kLoopSwitchOn = 0;
constexpr int32_t kRuleMs = 600, kHoldMs = 1000, kShakeMs = 600, kMusicFadeMs = 600;

Picture Of(uint32_t (*pixel)(int32_t, int32_t)) {
  Picture p{640, 480, std::vector<uint32_t>(640 * 480)};
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) p.At(x, y) = 0xFF000000u | pixel(x, y);
  return p;
}

// A picture as PNG in the scrambled container.
Bytes Png(const Picture& p) { return fixtures::ScrambledContainer(fixtures::EncodePng(p, {})); }
Bytes Picture640(uint32_t (*pixel)(int32_t, int32_t)) { return Png(Of(pixel)); }

Bytes Enciphered(ScenarioWriter& w) {
  fixtures::ScenarioOptions o;
  o.encipher = true;
  o.cipher = &branch2::MastovCipher();
  return w.Build(o);
}

// One page of the message window: a page step (code 3), the speaker's name
// from string slot kSpeakerSlot (code 4) and face kFace (code 17) when
// `speaker`, the voice (code 19) when one is named, the text as one run of
// full-width CP932 characters and a click wait (code 2).
Bytes Page(const char* utf8, bool speaker, const char* voice) {
  Bytes b{3};
  if (speaker) {
    b.insert(b.end(), {4, static_cast<uint8_t>(kSpeakerSlot), 17, static_cast<uint8_t>(kFace), 0, 0, 0});
  }
  if (voice) {
    b.push_back(19);
    b.insert(b.end(), voice, voice + std::char_traits<char>::length(voice));
    b.push_back(0);
  }
  b.push_back(0xFF);
  const std::string s = engine::Sjis(utf8);
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  b.push_back(2);
  return b;
}

void Wait(ScenarioWriter& w, int32_t ms) { w.Op(kOpTimedWait, Operands().Val(ms)); }

void Say(ScenarioWriter& w, const char* utf8, bool speaker = false, const char* voice = nullptr) {
  w.Op(kOpShowText, Operands().U8(0).Raw(Page(utf8, speaker, voice)).U8(0));
}

// The end's page: the lines of kEndLines without a speaker (code 17's
// face 0, the blank square), each on a line of its own (code 6). No click
// wait: the message wait after it takes the click that goes back to the
// title.
void SayEnd(ScenarioWriter& w) {
  Bytes b{3, 17, 0, 0, 0, 0};
  for (int32_t i = 0; i < kEndLineCount; ++i) {
    if (i > 0) b.push_back(6);
    b.push_back(0xFF);
    const std::string s = engine::Sjis(kEndLines[i]);
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }
  w.Op(kOpShowText, Operands().U8(0).Raw(b).U8(0));
}

// A message wait of the script (op 141 mode 1), where F3 and the system
// menu are open to the player.
void MessageWait(ScenarioWriter& w) { w.Op(kOpWaitClick, Operands().U8(1).Val(0)); }

void Transition(ScenarioWriter& w, uint8_t code, int32_t ms, std::vector<int32_t> extras = {}) {
  Operands o;
  o.U8(code).Val(2).Val(0).Val(0).Val(640).Val(480).Val(ms).Val(0).Val(0);
  for (int32_t v : extras) o.Val(v);
  w.Op(kOpDrawLayer, o);
}

// The right button opens the system menu (not hiding the windows) and the
// wheel the backlog.
void MenuAndBacklog(ScenarioWriter& w) {
  w.Op(kOpSystemSwitch, Operands().Val(kSwitchRightClickHides).Val(0)).Op(kOpEnableRightButton, Operands().U8(1));
  w.Op(kOpSystemSwitch, Operands().Val(kSwitchBacklog).Val(1));
}

// A jump that always happens.
void Always(ScenarioWriter& w, int label) { w.Op(kOpIf, Operands().Val(0).U8(0).Val(0).U8(0).Label(label)); }

void OpenWindow(ScenarioWriter& w);

// The colour fade with the music, then START from its start (the title).
void FadeAndRestart(ScenarioWriter& w) {
  w.Op(kOpFadeToColourStopMusic, Operands().Val(1000).U8(0).U8(0).U8(0).U8(1));
  Wait(w, 500);
  w.Op(kOpJumpScenario, Operands().Name("START"));
}

// START: the title, then the scene and back to the title.
Bytes Start() {
  ScenarioWriter w;
  const int title = w.NewLabel(), scene = w.NewLabel(), second = w.NewLabel(), joined = w.NewLabel();
  w.Bind(title).Op(kOpSetVariable, Operands().U16(kTitleVariable).Val(-1)).Op(kOpTitle, Operands().Val(kTitleVariable));
  w.Op(kOpIf, Operands().Var(kTitleVariable).U8(0).Val(0).U8(0).Label(scene));
  // Any other item comes back to the title.
  w.Op(kOpIf, Operands().Var(kTitleVariable).U8(kNotEqual).Val(0).U8(0).Label(title));
  w.Bind(scene);
  // From the scene on, the right button opens the system menu and the
  // wheel the backlog.
  MenuAndBacklog(w);
  // The first background, the window with the speaker's two voiced lines
  // (the second in IMA ADPCM), then the music.
  w.Op(kOpLoadImage, Operands().Val(0).Name("BG01"))
      .Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0))
      .Op(kOpLoadCursor, Operands().U8(0).Name(kCursorFile));
  Wait(w, 500);
  OpenWindow(w);
  Say(w, "「ようこそ、デモの世界へ。」", true, "V001");
  Say(w, "「右ボタンでメニュー、Ｆ３でクイックセーブです。」", true, "V002");
  w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0));
  MessageWait(w);
  // The choice: two answers, the route into its variable.
  w.Op(kOpChoiceColours, Operands().U8(0).Raw({255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 128}))
      .Op(kOpClearChoices);
  const char* answers[] = {"海へ行く", "町へ行く"};
  for (int32_t i = 0; i < 2; ++i)
    w.Op(kOpChoiceItem, Operands().U8(0).U8(i).Val(40).Val(kChoiceTop + 30 * i).Val(300).Val(24).Text(engine::Sjis(answers[i])));
  w.Op(kOpBeginChoice, Operands().U8(0).Val(2).U8(2)).Op(kOpChoiceInput, Operands().U8(0).U16(kRouteVariable).U8(0))
      .Op(kOpEndChoice, Operands().U8(0));
  w.Op(kOpIf, Operands().Var(kRouteVariable).U8(0).Val(1).U8(0).Label(second));
  w.Op(kOpSetVariable, Operands().U16(kRouteMarkVariable).Val(10));
  Say(w, "海へ向かった。");
  Always(w, joined);
  w.Bind(second).Op(kOpSetVariable, Operands().U16(kRouteMarkVariable).Val(11));
  Say(w, "町へ向かった。");
  w.Bind(joined).Op(kOpCloseWindow, Operands().U8(0));
  // An effect, then the transitions: each brings the second background in
  // over the first.
  w.Op(kOpLoadEffect, Operands().Name("SE01").Val(kEffectChannel))
      .Op(kOpPlayEffect, Operands().Val(kEffectOnce + kEffectChannel).Val(0));
  // The CD's track 2 takes over from the streamed music.
  w.Op(kOpPlayCd, Operands().Val(2).U8(1).Val(0));
  struct Step {
    uint8_t code;
    int32_t ms;
    std::vector<int32_t> extras;
  };
  for (const Step& s : {Step{kCrossFade, 600, {}}, Step{kBands, 500, {}}, Step{kStrips, 500, {0, 48, 0, 100}},
                        Step{kWipe, 500, {}}}) {
    w.Op(kOpLoadImage, Operands().Val(0).Name("BG01")).Op(kOpLoadImage, Operands().Val(2).Name("BG02"));
    Wait(w, 300);
    Transition(w, s.code, s.ms, s.extras);
    // The transition runs beside the script: the wait outlasts it, and its
    // end stays on the screen for a while.
    Wait(w, s.ms + kHoldMs);
    w.Op(kOpSetVariable, Operands().U16(kSceneVariable).Val(0));
  }
  // The rule transition: the second background in the order of the rule
  // image's diagonal.
  w.Op(kOpLoadImage, Operands().Val(0).Name("BG01")).Op(kOpLoadImage, Operands().Val(2).Name("BG02"));
  Wait(w, 300);
  w.Op(kOpRuleTransition, Operands().Val(0).Val(2).Val(kRuleMs).Val(16).Val(0).Name("RULE.BMP"));
  Wait(w, kHoldMs);
  // A shake of the second background.
  w.Op(kOpShake, Operands().Val(6).Val(8).Val(4).Val(kShakeMs));
  Wait(w, 300);
  // The movie, which a click cuts; the streamed music again (op 112 makes
  // the stream the music), started afresh and faded in by op 94 beside a
  // cross-fade to the second background (looped; the stream, not a CD
  // track).
  w.Op(kOpPlayMovie, Operands().Val(0).Val(0).Val(640).Val(480).Name("XMOVIE"));
  w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0)).Op(kOpLoadImage, Operands().Val(2).Name("BG02"));
  w.Op(kOpTransitionWithMusic, Operands()
                                   .U8(kCrossFade)
                                   .Val(2)
                                   .Val(0)
                                   .Val(0)
                                   .Val(640)
                                   .Val(480)
                                   .Val(kMusicFadeMs)
                                   .Val(0)
                                   .Val(0)
                                   .Val(kLoopSwitchOn)
                                   .Val(0));
  // The demo's end: its page says so and what the system menu offers, in
  // a message wait with the system menu, the backlog and F3 (the end of
  // every click wait takes the right button away again); a click goes on
  // to the title.
  MenuAndBacklog(w);
  w.Op(kOpOpenWindow, Operands().U8(0));
  SayEnd(w);
  MessageWait(w);
  w.Op(kOpCloseWindow, Operands().U8(0));
  // The colour fade with the music, then back to the title.
  FadeAndRestart(w);
  return Enciphered(w);
}

// The window in its place, opened.
void OpenWindow(ScenarioWriter& w) {
  w.Op(kOpWindowImages, Operands().U8(0).U8(0).Name("FRAME").Name("").Name("").Name("").Name("").Name(""))
      .Op(kOpMoveWindow, Operands().U8(0).Val(kFrameX).Val(kFrameY).Val(0).Val(0).U8(0))
      .Op(kOpWindowString, Operands().U8(0).U8(kSpeakerSlot).Text(engine::Sjis(kSpeaker)))
      .Op(kOpFacePosition, Operands().Val(0).Val(kFaceX).Val(kFaceY))
      .Op(kOpOpenWindow, Operands().U8(0));
}

// LOAD, after a load: the route's background (the second after the
// town's mark, else the first), the window with a line, the demo's end,
// the colour fade with the music and START again.
Bytes Load() {
  ScenarioWriter w;
  const int town = w.NewLabel(), shown = w.NewLabel();
  w.Op(kOpIf, Operands().Var(kRouteMarkVariable).U8(0).Val(11).U8(0).Label(town))
      .Op(kOpLoadImage, Operands().Val(0).Name("BG01"));
  Always(w, shown);
  w.Bind(town).Op(kOpLoadImage, Operands().Val(0).Name("BG02"));
  w.Bind(shown).Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0)).Op(kOpLoadMusic, Operands().Name("BGM01").U8(0));
  OpenWindow(w);
  Say(w, "「つづきから始めます。」", true);
  // The demo's end again, in a message wait where the right button opens
  // the system menu too (the page's click wait took it away).
  MenuAndBacklog(w);
  SayEnd(w);
  MessageWait(w);
  w.Op(kOpCloseWindow, Operands().U8(0));
  FadeAndRestart(w);
  return w.Build();
}

// The scenarios the engine starts by name: TITLE (a return to the title)
// runs START again; the script's load and save screens' own scenarios
// (none here) return at once.
Bytes Restart() {
  ScenarioWriter w;
  w.Op(kOpJumpScenario, Operands().Name("START"));
  return w.Build();
}

Bytes Plain(uint8_t last) {
  ScenarioWriter w;
  w.Op(last);
  return w.Build();
}

bool CopyMedia(const fs::path& media, const fs::path& folder) {
  const struct {
    const char* from;
    const char* to;
  } files[] = {{"BGM01.OGG", "WMSC/BGM01.OGG"}, {"SE01.OGG", "SE/SE01.OGG"},   {"SE001.OGG", "SE/SE001.OGG"},
               {"SE002.OGG", "SE/SE002.OGG"},   {"SE003.OGG", "SE/SE003.OGG"}, {"V001.OGG", "VOICE/V001.OGG"}, {"V002.WAV", "VOICE/V002.WAV"},
               {"XMOVIE.AVI", "XMOVIE.AVI"},   {"TRACK02.OGG", "CDDA/TRACK02.OGG"},
               // The options screen's test sounds: the effect's chime and
               // the first voice for every character.
               {"SE01.OGG", "SE/SETEST.OGG"},  {"V001.OGG", "VOICE/VTEST.OGG"}, {"V001.OGG", "VOICE/VTEST1.OGG"},
               {"V001.OGG", "VOICE/VTEST2.OGG"}, {"V001.OGG", "VOICE/VTEST3.OGG"}, {"V001.OGG", "VOICE/VTEST4.OGG"},
               {"V001.OGG", "VOICE/VTEST5.OGG"}, {"V001.OGG", "VOICE/VTEST6.OGG"}, {"V001.OGG", "VOICE/VTEST7.OGG"}};
  for (const auto& f : files) {
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(media / f.from, bytes) || !fixtures::WriteBytes(folder / f.to, bytes)) return false;
  }
  return true;
}

}  // namespace

uint32_t FirstBackground(int32_t x, int32_t y) {
  return static_cast<uint32_t>((((x * 3 + y) / 8) & 0x3F) + 0x40) << 16 | static_cast<uint32_t>(0x60 + y / 4) << 8 |
         static_cast<uint32_t>(0x80 + ((x / 5) & 0x7F));
}

uint32_t SecondBackground(int32_t x, int32_t y) {
  return static_cast<uint32_t>(0xC0 - y / 4) << 16 | static_cast<uint32_t>(0x90 + ((x / 7) & 0x3F)) << 8 |
         static_cast<uint32_t>((((x + y * 2) / 9) & 0x3F) + 0x20);
}

uint8_t RuleValue(int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) * 255 / (639 + 479)); }

Picture Face() {
  Picture p = fixtures::FlatPicture(kFaceSize, kFaceSize, 0xFF000000u | kFaceBack);
  for (int32_t y = 0; y < kFaceSize; ++y)
    for (int32_t x = 0; x < kFaceSize; ++x) {
      const int32_t dx = x - kFaceSize / 2, dy = y - kFaceSize / 2;
      if (dx * dx + dy * dy < 36 * 36) p.At(x, y) = 0xFF000000u | kFaceSkin;
    }
  return p;
}

Picture Background(int32_t n) { return Of(n == 0 ? FirstBackground : SecondBackground); }

bool Screen(const std::string& moment, Picture& out) {
  if (moment == "title") {
    out = fixtures::FlatPicture(640, 480, 0xFF000000u | fixtures::MastovScreenArtLayout::kTitle);
    PaintScreenArt("tit_b.ggp", 0, out, plat::Rect{0, 0, 640, 480});
  } else if (moment == "first") out = Background(0);
  else if (moment == "second") out = Background(1);
  else if (moment == "black") out = fixtures::FlatPicture(640, 480, 0xFF000000u);
  else return false;
  return true;
}

std::map<std::string, Bytes> Scenarios() {
  return {{"START", Start()},
          {"TITLE", Restart()},
          {"LOAD", Load()},
          {"LOADSYS", Plain(3)},
          {"SAVESYS", Plain(3)}};
}

bool WriteGame(const fs::path& folder, const fs::path& media) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  for (const char* sub : {"GGD", "WMSC", "SE", "VOICE", "DATA", "CDDA"}) {
    fs::create_directories(folder / sub, ec);
    if (ec) return false;
  }
  const std::string setup = "[StartUpInfo]\r\nTITLE=" + engine::Sjis("マストフ デモ") +
                            "\r\nBGMTYPE=0\r\n[GameInfo]\r\nUserSetup=\r\n";
  if (!fixtures::WriteBytes(folder / "MASTOV.SUF", Bytes(setup.begin(), setup.end()))) return false;
  if (!fixtures::WriteFolder(folder / "GGD", ScreenArt())) return false;
  // The scene's pictures in the first continuation "GGD1", an "SM2MPX10"
  // archive beside the folder "GGD" of the screens' art.
  const std::vector<fixtures::ArchiveItem> scene = {
      {"BG01", Picture640(FirstBackground)},
      {"BG02", Picture640(SecondBackground)},
      {"FW000", Png(fixtures::FlatPicture(kFaceSize, kFaceSize, 0xFF000000u | kFaceBack))},
      {"FW001", Png(Face())},
      {"FRAME", Png(fixtures::FlatPicture(kFrameW, kFrameH, kFrameColour))},
  };
  if (!fixtures::WriteBytes(folder / "GGD1", fixtures::Sm2Archive(scene)) ||
      !fixtures::WriteBytes(folder / "DATA" / "RULE.BMP", fixtures::RuleImage(640, 480, RuleValue)) ||
      !fixtures::WriteBytes(folder / "DATA" / kCursorFile,
                            fixtures::CursorFile(fixtures::FramedCursor(32, 32, kCursorColour, kCursorHotX, kCursorHotY))))
    return false;
  return fixtures::WriteScenarioFolder(folder, Scenarios()) && CopyMedia(media, folder);
}

}  // namespace mastov_demo
